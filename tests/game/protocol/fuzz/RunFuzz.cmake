# cmake -DSOURCE=<fuzz folder> -DBINARY=<build folder> -DCOMPILER=<clang++> -DGENERATOR=<g>
#       -DRUNS=<n> -P RunFuzz.cmake
# Builds the harness with clang and runs it from the committed seeds with a fixed seed,
# so that every run tries the same inputs. New inputs go to a scratch corpus, never to
# the seeds.
foreach(var SOURCE BINARY COMPILER GENERATOR RUNS)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "RunFuzz.cmake needs -D${var}=...")
    endif()
endforeach()

execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${BINARY} -G ${GENERATOR}
                        -DCMAKE_CXX_COMPILER=${COMPILER} -DCMAKE_C_COMPILER=clang
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "configuring the fuzz build failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY} -j 4 RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "building the fuzz harness failed")
endif()

file(REMOVE_RECURSE ${BINARY}/corpus)
file(MAKE_DIRECTORY ${BINARY}/corpus)
execute_process(COMMAND ${BINARY}/fuzz_protocol -seed=1 -runs=${RUNS} -max_len=2048 -timeout=10
                        -rss_limit_mb=2048 -print_final_stats=1 ${BINARY}/corpus ${SOURCE}/seeds
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the fuzz harness found a fault (exit ${rc})")
endif()
