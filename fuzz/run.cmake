# Runs one fuzz target (FUZZER) on CORPUS and SEEDS for SECONDS from
# RANDOM_SEED (0: libFuzzer picks one), keeps its output in LOG and prints
# how many inputs it ran; on a finding, the output.
execute_process(
    COMMAND ${FUZZER} -seed=${RANDOM_SEED} -max_total_time=${SECONDS} -timeout=10 -print_final_stats=1 ${CORPUS} ${SEEDS}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
file(WRITE ${LOG} "${out}")
if(NOT status STREQUAL "0")
    message(FATAL_ERROR "${FUZZER} failed (${status}):\n${out}")
endif()
get_filename_component(name ${FUZZER} NAME)
string(REGEX MATCH "Seed: ([0-9]+)" _ "${out}")
set(seed ${CMAKE_MATCH_1})
string(REGEX MATCH "stat::number_of_executed_units: *([0-9]+)" _ "${out}")
message(STATUS "${name}: ${CMAKE_MATCH_1} inputs in ${SECONDS} s from seed ${seed}, no finding")
