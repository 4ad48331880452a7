# Writes PROBE, an Objective-C++ file that imports <Foundation/Foundation.h> and then includes
# every platform header that a source of the library (core/, log/, ui/, hook/) includes, and
# compiles it with COMPILER. The headers are found anew at each run, so a new include is checked
# without a list to keep.
file(GLOB_RECURSE sources RELATIVE ${SOURCE}
     ${SOURCE}/core/*.h ${SOURCE}/core/*.cpp ${SOURCE}/log/*.h ${SOURCE}/log/*.cpp
     ${SOURCE}/ui/*.h ${SOURCE}/ui/*.cpp ${SOURCE}/hook/*.h ${SOURCE}/hook/*.cpp)
set(headers)
foreach(source IN LISTS sources)
    file(STRINGS ${SOURCE}/${source} includes REGEX "^#include \"platform/[^\"]+\"")
    foreach(line IN LISTS includes)
        string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" header "${line}")
        list(APPEND headers ${header})
    endforeach()
endforeach()
list(REMOVE_DUPLICATES headers)
list(SORT headers)
list(LENGTH headers count)
if(count EQUAL 0)
    message(FATAL_ERROR "the library includes no platform header: the search is broken")
endif()

# The device's dispatch header, which an adapter includes first, defines the priorities, "now"
# and the debug-only assertion as macros; GNUstep has no dispatch header, so the probe defines
# them first as that header does.
set(text "#define DISPATCH_QUEUE_PRIORITY_HIGH 2
#define DISPATCH_QUEUE_PRIORITY_DEFAULT 0
#define DISPATCH_QUEUE_PRIORITY_LOW (-2)
#define DISPATCH_QUEUE_PRIORITY_BACKGROUND INT16_MIN
#define DISPATCH_TIME_NOW (0ull)
#define dispatch_assert_queue_debug(queue) ((void)0)
#import <Foundation/Foundation.h>\n\n")
foreach(header IN LISTS headers)
    string(APPEND text "#include \"${header}\"\n")
endforeach()
string(APPEND text "
// Both sides' classes of one name, each where it belongs.
NSError* realError(void);
kelvane::NSError standInError(void);
NSFileManager* realFileManager(void);
std::shared_ptr<kelvane::NSFileManager> standInFileManager(void);
")
file(WRITE ${PROBE} "${text}")

execute_process(COMMAND ${COMPILER} -x objective-c++ -std=c++2b -fobjc-runtime=gcc
                        -fconstant-string-class=NSConstantString -fsyntax-only
                        -I${SOURCE} -I${FOUNDATION} -I${OBJC} ${PROBE}
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the ${count} platform headers that the library includes do not compile "
                        "beside the real Foundation (${PROBE})")
endif()
message(STATUS "the ${count} platform headers that the library includes compile beside the real "
               "Foundation")
