# The fuzz build (KELVANE_FUZZ, the "fuzz" preset): libFuzzer with AddressSanitizer and
# UndefinedBehaviorSanitizer, with clang. Every source of the build is instrumented, the library's
# folders as well as the targets, so that the fuzzer sees the coverage of the code it exercises;
# the fuzz targets link the fuzzer's own main (fuzz/CMakeLists.txt).
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "The fuzz targets need clang: configure with the fuzz preset "
                        "(cmake --preset fuzz), or with CC=clang CXX=clang++")
endif()
set(KELVANE_FUZZ_SANITIZERS address,undefined,float-cast-overflow,integer-divide-by-zero)
add_compile_options(-fsanitize=fuzzer-no-link,${KELVANE_FUZZ_SANITIZERS}
                    -fno-sanitize-recover=all -fno-omit-frame-pointer)
add_link_options(-fsanitize=${KELVANE_FUZZ_SANITIZERS})
