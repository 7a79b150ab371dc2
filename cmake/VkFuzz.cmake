# For the fuzzing sub-builds (projects of their own, built by clang++): the libraries of
# the tree up to the base library's XML, every object instrumented for libFuzzer with
# the sanitizers. Harnesses link with -fsanitize=fuzzer,address,undefined on top.
macro(vk_fuzz_base_libraries)
    add_compile_options(-Wall -Wextra -ffp-contract=off -fno-fast-math -g -O1
                        -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined)
    include_directories(${VK_ROOT})
    include(${VK_ROOT}/cmake/VkHelpers.cmake)
    add_subdirectory(${VK_ROOT}/platform/os platform_os)
    add_subdirectory(${VK_ROOT}/base base)
    add_subdirectory(${VK_ROOT}/base/xml base_xml)   # the base library writes its objects as XML
endmacro()
