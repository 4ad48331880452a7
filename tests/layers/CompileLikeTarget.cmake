# cmake -DCOMMANDS=<compile_commands.json> -DTARGET=<target> -DSEEN=<header> -DUNSEEN=<header>
#       -DPROBE=<file> -P CompileLikeTarget.cmake
#
# Compiles probes with the compile command of one of <target>'s own sources, as the build runs
# it: a probe that includes SEEN, a header <target> may see, must compile (so the command is
# sound), and one that also includes UNSEEN, a header of a folder it may not see, must fail
# because that header is not found. The probes are written to PROBE and PROBE's folder.
foreach(variable COMMANDS TARGET SEEN UNSEEN PROBE)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "${variable} is not given")
    endif()
endforeach()

file(READ ${COMMANDS} commands)
string(JSON count LENGTH "${commands}")
math(EXPR last "${count} - 1")
set(found "")
foreach(index RANGE ${last})
    string(JSON command GET "${commands}" ${index} command)
    if(command MATCHES "CMakeFiles/${TARGET}\\.dir/")
        string(JSON directory GET "${commands}" ${index} directory)
        set(found ${command})
        break()
    endif()
endforeach()
if(found STREQUAL "")
    message(FATAL_ERROR "${COMMANDS} holds no compile command of ${TARGET}")
endif()
# The command ends with its object and source: the probe takes their place, checked only.
string(REGEX REPLACE " -o [^ ]+ -c [^ ]+$" " -fsyntax-only " base "${found}")
if(base STREQUAL found)
    message(FATAL_ERROR "the compile command of ${TARGET} does not end as expected: ${found}")
endif()

function(compile_probe text output_result output_messages)
    file(WRITE ${PROBE} "${text}")
    execute_process(COMMAND sh -c "${base}${PROBE}" WORKING_DIRECTORY ${directory}
                    RESULT_VARIABLE result OUTPUT_VARIABLE messages ERROR_VARIABLE messages)
    set(${output_result} ${result} PARENT_SCOPE)
    set(${output_messages} "${messages}" PARENT_SCOPE)
endfunction()

compile_probe("#include \"${SEEN}\"\n" result messages)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${TARGET} cannot compile a probe that includes ${SEEN}:\n${messages}")
endif()

compile_probe("#include \"${SEEN}\"\n#include \"${UNSEEN}\"\n" result messages)
string(REPLACE "." "\\." unseen_pattern "${UNSEEN}")
if(result EQUAL 0)
    message(FATAL_ERROR "${TARGET} compiles a probe that includes ${UNSEEN}")
elseif(NOT messages MATCHES "${unseen_pattern}: No such file or directory|'${unseen_pattern}' file not found")
    message(FATAL_ERROR "${TARGET} fails on a probe that includes ${UNSEEN}, but not because "
                        "it is not found:\n${messages}")
endif()
message(STATUS "${TARGET} sees ${SEEN} and does not see ${UNSEEN}")
