# KELVANE_SANITIZE selects a sanitizer build: "address" (with undefined behaviour, including
# out-of-range conversions of floating-point values) or "thread".
# Every report ends the process with a failure, so a test that triggers one fails.
# g++ 12 reports false -Wmaybe-uninitialized positives inside the standard library (std::regex,
# std::function) once sanitizer checks are inlined, so that one warning is off in these builds.
set(KELVANE_SANITIZE "" CACHE STRING "Sanitizer build: empty, address or thread")
if(KELVANE_SANITIZE STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all
                        -fno-omit-frame-pointer -Wno-maybe-uninitialized)
    add_link_options(-fsanitize=address,undefined,float-cast-overflow)
elseif(KELVANE_SANITIZE STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer -Wno-maybe-uninitialized)
    add_link_options(-fsanitize=thread)
elseif(NOT KELVANE_SANITIZE STREQUAL "")
    message(FATAL_ERROR "KELVANE_SANITIZE must be empty, address or thread")
endif()
