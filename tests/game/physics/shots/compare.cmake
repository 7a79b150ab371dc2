# Builds the shot program with clang++ and compares its output with the reference build's.
# -DSHOTS_SOURCE, -DSHOTS_BUILD, -DCLANGXX, -DREFERENCE.
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SHOTS_SOURCE} -B ${SHOTS_BUILD} -G Ninja
                        -DCMAKE_CXX_COMPILER=${CLANGXX}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "configuring the clang++ build failed:\n${out}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${SHOTS_BUILD} -j 4
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
    # The short list of base files may have fallen behind the library: build all of it.
    message(STATUS "building with the whole base library:\n${out}")
    execute_process(COMMAND ${CMAKE_COMMAND} -DSHOTS_ALL_BASE=ON ${SHOTS_BUILD} RESULT_VARIABLE rc OUTPUT_QUIET)
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${SHOTS_BUILD} -j 4
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
endif()
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "building the shot program with clang++ failed:\n${out}")
endif()
execute_process(COMMAND ${REFERENCE} RESULT_VARIABLE rc OUTPUT_VARIABLE reference)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the reference shot program failed (${rc})")
endif()
execute_process(COMMAND ${SHOTS_BUILD}/physics_shots RESULT_VARIABLE rc OUTPUT_VARIABLE clang)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the clang++ shot program failed (${rc})")
endif()
if(NOT reference STREQUAL clang)
    message(FATAL_ERROR "the builds reach different balls\n--- g++:\n${reference}\n--- clang++:\n${clang}")
endif()
string(REGEX MATCHALL "shot [0-9]+ [^\n]*" shots "${reference}")
list(LENGTH shots count)
if(count LESS 10)
    message(FATAL_ERROR "only ${count} shots were played:\n${reference}")
endif()
message(STATUS "${count} shots, the same on both builds:\n${reference}")
