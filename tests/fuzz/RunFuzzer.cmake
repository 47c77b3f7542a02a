# Runs one fuzz target for a fixed number of inputs from a fixed seed, starting each
# time from the committed seeds alone, so that every run does the same work.
# Expects FUZZER, SEEDS, CORPUS, RUNS and SEED.
file(REMOVE_RECURSE ${CORPUS})
file(MAKE_DIRECTORY ${CORPUS})

execute_process(COMMAND ${FUZZER} -runs=${RUNS} -seed=${SEED} -max_len=65536 -print_final_stats=1 ${CORPUS} ${SEEDS}
    RESULT_VARIABLE result)

if(NOT result EQUAL 0)
    message(FATAL_ERROR "${FUZZER} found a fault (exit code ${result})")
endif()
