# Runs the demonstration with arguments it must ignore and checks its whole
# standard output and its exit status.
execute_process(COMMAND ${DEMO} --ignored argument
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
set(expected "2024:10:10T12:57:34\n0001:01:01T12:00:00\n6737:11:18T12:57:34\n")
if(NOT status STREQUAL "0")
    message(FATAL_ERROR "demo exited with ${status}")
endif()
if(NOT out STREQUAL expected)
    message(FATAL_ERROR "demo printed:\n${out}\nexpected:\n${expected}")
endif()
if(NOT err STREQUAL "")
    message(FATAL_ERROR "demo wrote to standard error:\n${err}")
endif()
