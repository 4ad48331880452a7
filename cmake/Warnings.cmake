# Warnings are errors: the build stays clean. -Wrestrict is off because g++ 12 reports false
# positives inside std::string at -O2 (GCC bug 105329). -Wnon-virtual-dtor is C++ only (the
# benchmarks' floor programs are C).
add_compile_options(-Wall -Wextra -Wpedantic -Wshadow $<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor>
                    -Wcast-qual -Wformat=2 -Wimplicit-fallthrough -Wno-restrict -Werror)
