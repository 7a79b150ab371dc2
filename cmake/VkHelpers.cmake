# Every source folder is an OBJECT library, so no static registration of a class is
# ever dropped by the linker. Object files do not travel through other libraries, so a
# program links the whole closure of its libraries, which vk_link_closure computes.

# vk_library(NAME name [SUBDIRS folder...] [DEPS lib...])
# One library from the *.cpp files of the current folder (not its sub-folders) and of the
# sub-folders named, for a library that keeps its files in rooms by role.
function(vk_library)
    cmake_parse_arguments(A "" "NAME" "SUBDIRS;DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    foreach(dir IN LISTS A_SUBDIRS)
        file(GLOB dir_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
        if(NOT dir_sources)
            message(FATAL_ERROR "vk_library(${A_NAME}): no sources in ${dir}/")
        endif()
        list(APPEND sources ${dir_sources})
    endforeach()
    add_library(${A_NAME} OBJECT ${sources})
    target_include_directories(${A_NAME} PUBLIC ${CMAKE_SOURCE_DIR})
    if(VK_UNITY)
        set_target_properties(${A_NAME} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    endif()
    if(A_DEPS)
        target_link_libraries(${A_NAME} PUBLIC ${A_DEPS})
    endif()
    set_property(GLOBAL PROPERTY VK_DEPS_${A_NAME} "${A_DEPS}")
endfunction()

function(_vk_closure out)
    set(result "")
    set(queue ${ARGN})
    while(queue)
        list(POP_FRONT queue lib)
        if(lib IN_LIST result)
            continue()
        endif()
        list(APPEND result ${lib})
        get_property(deps GLOBAL PROPERTY VK_DEPS_${lib})
        list(APPEND queue ${deps})
    endwhile()
    set(${out} ${result} PARENT_SCOPE)
endfunction()

# vk_link_closure(target lib...): links target with lib and everything lib needs.
function(vk_link_closure target)
    _vk_closure(all ${ARGN})
    target_link_libraries(${target} PRIVATE ${all})
endfunction()

# vk_sanitizer_defaults(target): the sanitizers' options and suppressions of the tree.
function(vk_sanitizer_defaults target)
    if(VK_SANITIZE)
        target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/sanitizer_defaults.cpp)
    endif()
endfunction()

# vk_program(NAME name DEPS lib...): a program from the *.cpp files of the folder.
function(vk_program)
    cmake_parse_arguments(A "" "NAME" "DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    add_executable(${A_NAME} ${sources})
    vk_link_closure(${A_NAME} ${A_DEPS})
    vk_sanitizer_defaults(${A_NAME})
endfunction()

# vk_test(LABEL label DEPS lib...)
# One GoogleTest program from the *.cpp files of the current test folder; its cases
# carry the label of the subsystem folder so that `ctest -L label` runs one folder.
function(vk_test)
    cmake_parse_arguments(A "" "LABEL" "DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    string(REPLACE "/" "_" name "test_${A_LABEL}")
    add_executable(${name} ${sources})
    vk_link_closure(${name} ${A_DEPS} vk_test_support)
    vk_sanitizer_defaults(${name})
    target_link_libraries(${name} PRIVATE GTest::gtest GTest::gmock GTest::gtest_main pthread)
    # GoogleTest's headers are half of a suite file's compile time: every suite takes
    # them from the test support library's one precompiled header.
    target_precompile_headers(${name} REUSE_FROM vk_test_support)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ${VK_UNITY} UNITY_BUILD_BATCH_SIZE 8)
    gtest_discover_tests(${name}
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
        PROPERTIES LABELS ${A_LABEL} ENVIRONMENT "VK_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
        DISCOVERY_TIMEOUT 60)
endfunction()
