# The warnings every build shows. The presets make them errors (CMAKE_COMPILE_WARNING_AS_ERROR),
# so the build stays clean; a build by hand may do without. -Wrestrict is off in g++, which
# reports false positives inside std::string at -O2 (GCC bug 105329); clang has no such warning.
# -Wnon-virtual-dtor is C++ only (the benchmarks' floor programs are C).
add_compile_options(-Wall -Wextra -Wpedantic -Wshadow $<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor>
                    -Wcast-qual -Wformat=2 -Wimplicit-fallthrough
                    $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>)
