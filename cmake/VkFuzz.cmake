# The fuzz harnesses come from one clang++ build of their own (tests/fuzz), added to the
# test build as an external project. vk_fuzz_build() sets VK_FUZZ_DIR to its binary
# folder, or leaves it empty when there is no clang++; the suites then leave their fuzz
# runs out.
function(vk_fuzz_build)
    set(VK_FUZZ_DIR "" PARENT_SCOPE)
    find_program(VK_CLANGXX clang++)
    if(NOT VK_CLANGXX)
        message(STATUS "clang++ not found: the fuzz runs are left out")
        return()
    endif()
    include(ExternalProject)
    set(dir ${CMAKE_BINARY_DIR}/fuzz)
    ExternalProject_Add(vk_fuzz_build
        SOURCE_DIR ${CMAKE_SOURCE_DIR}/tests/fuzz
        BINARY_DIR ${dir}
        CMAKE_GENERATOR ${CMAKE_GENERATOR}
        CMAKE_ARGS -DCMAKE_CXX_COMPILER=${VK_CLANGXX} -DVK_ROOT=${CMAKE_SOURCE_DIR}
                   -DCMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER}
        BUILD_COMMAND ${CMAKE_COMMAND} --build ${dir} -j 2
        INSTALL_COMMAND ""
        BUILD_ALWAYS ON)
    set(VK_FUZZ_DIR ${dir} PARENT_SCOPE)
endfunction()

# A seeded run of a harness: new inputs go to a scratch folder that every run starts
# empty, so each run does the same work from the same seeds, and the seeds in the tree
# stay as they are. SETUP names a program run first (given the seeds and the scratch
# folder) that writes the seeds and empties the scratch folder; without it the scratch
# folder is emptied here. The arguments after ARGS go to libFuzzer.
function(vk_fuzz_run name)
    cmake_parse_arguments(F "" "LABEL;HARNESS;SEEDS;SETUP" "ARGS" ${ARGN})
    set(scratch ${CMAKE_CURRENT_BINARY_DIR}/${name}-scratch)
    if(F_SETUP)
        add_test(NAME ${name}.Scratch COMMAND ${VK_FUZZ_DIR}/${F_SETUP} ${F_SEEDS} ${scratch})
    else()
        add_test(NAME ${name}.Scratch COMMAND sh -c "rm -rf '${scratch}' && mkdir -p '${scratch}'")
    endif()
    add_test(NAME ${name}.SeededRun
             COMMAND ${VK_FUZZ_DIR}/${F_HARNESS} -seed=1 ${F_ARGS}
                     -artifact_prefix=${CMAKE_CURRENT_BINARY_DIR}/ ${scratch} ${F_SEEDS})
    set_tests_properties(${name}.Scratch PROPERTIES FIXTURES_SETUP ${name}_scratch LABELS ${F_LABEL})
    set_tests_properties(${name}.SeededRun PROPERTIES FIXTURES_REQUIRED ${name}_scratch
                         LABELS ${F_LABEL} TIMEOUT 600)
endfunction()
