# cmake -DFUZZER=... -DCORPUS=... -DSEEDS=... -DSAMPLES=... -DRUNS=... -DSECONDS=... -P RunFuzzer.cmake
# Fuzzes one target for RUNS inputs from its seeds and the sample pictures; new inputs go to CORPUS, and
# an input that fails is saved beside it as failure-<hash>. A fixed seed and a count of runs (rather than a
# time) make a run in the tests repeatable: the same sources explore the same inputs on any machine.
# SECONDS only caps the run on a very slow machine.
# Leak checks are off: fontconfig's and Qt's caches live until exit and are not ours to free.
file(MAKE_DIRECTORY ${CORPUS} ${SEEDS})
set(ENV{ASAN_OPTIONS} "detect_leaks=0")
execute_process(COMMAND ${FUZZER} -seed=1 -runs=${RUNS} -max_total_time=${SECONDS} -timeout=10 -rss_limit_mb=2048 -max_len=100000
                        -detect_leaks=0 -print_final_stats=1 -artifact_prefix=${CORPUS}-failure- ${CORPUS} ${SEEDS} ${SAMPLES}
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${FUZZER} found a failing input (exit code ${result}); see ${CORPUS}-failure-*")
endif()
