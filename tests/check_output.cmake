# Runs PROGRAM with ARGS (a ;-list) and checks that it exits with status 0,
# writes nothing to standard error and exactly the contents of the file
# EXPECTED to standard output.
execute_process(COMMAND ${PROGRAM} ${ARGS} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
file(READ ${EXPECTED} expected)
if(NOT status STREQUAL "0")
    message(FATAL_ERROR "${PROGRAM} exited with ${status}")
endif()
if(NOT out STREQUAL expected)
    message(FATAL_ERROR "${PROGRAM} printed:\n${out}\nexpected:\n${expected}")
endif()
if(NOT err STREQUAL "")
    message(FATAL_ERROR "${PROGRAM} wrote to standard error:\n${err}")
endif()
