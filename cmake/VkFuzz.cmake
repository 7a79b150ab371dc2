# The fuzz harnesses come from one clang++ build of their own (tests/fuzz), added to the
# test build as an external project. vk_fuzz_build() sets VK_FUZZ_DIR to its binary
# folder, or leaves it empty when there is no clang++; the suites then leave their fuzz
# runs out. The runs of the harnesses kept in tests/fuzz itself are added here too
# (tests/fuzz/runs), the others by their suites.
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
    set(VK_FUZZ_DIR ${dir})
    set(VK_FUZZ_DIR ${dir} PARENT_SCOPE)
    add_subdirectory(${CMAKE_SOURCE_DIR}/tests/fuzz/runs ${CMAKE_BINARY_DIR}/tests/fuzz)
endfunction()

# A seeded run of a harness: new inputs go to a scratch folder that every run starts
# empty, so each run does the same work from the same seeds, and the seeds in the tree
# stay as they are. SETUP names a program run first, with its own arguments, given then
# the first seed folder and the scratch folder; it writes the seeds and empties the
# scratch folder. Without it the scratch folder is emptied here. SEEDS may name several
# folders (the written seeds, then those kept in the tree). The arguments after ARGS go
# to libFuzzer.
function(vk_fuzz_run name)
    cmake_parse_arguments(F "" "LABEL;HARNESS" "SEEDS;SETUP;ARGS" ${ARGN})
    set(scratch ${CMAKE_CURRENT_BINARY_DIR}/${name}-scratch)
    if(F_SETUP)
        list(POP_FRONT F_SETUP program)
        list(GET F_SEEDS 0 written)
        add_test(NAME ${name}.Scratch COMMAND ${VK_FUZZ_DIR}/${program} ${F_SETUP} ${written} ${scratch})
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
