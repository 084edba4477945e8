# Compiles the object library TARGET of the build tree BUILD and checks that
# it compiles, or is refused with a compiler's error (EXPECT: compiles or
# refused). With NINJA it runs the commands ninja would, without ninja, whose
# logs in the tree two builds cannot share, so that such tests run side by
# side; otherwise it builds the target (and the test holds the tree's lock).
if(NINJA)
    execute_process(COMMAND ${NINJA} -C ${BUILD} -t commands ${TARGET}
        RESULT_VARIABLE status OUTPUT_VARIABLE commands ERROR_VARIABLE error)
    if(NOT status STREQUAL "0" OR commands STREQUAL "" OR commands MATCHES ";")
        message(FATAL_ERROR "no commands for ${TARGET} from ${NINJA} (${status}):\n${commands}${error}")
    endif()
    set(build sh -ec "${commands}")
else()
    set(build ${CMAKE_COMMAND} --build ${BUILD} --target ${TARGET})
endif()
execute_process(COMMAND ${build} WORKING_DIRECTORY ${BUILD} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(EXPECT STREQUAL "compiles")
    if(NOT status STREQUAL "0")
        message(FATAL_ERROR "${TARGET} does not compile (${status}):\n${out}")
    endif()
elseif(EXPECT STREQUAL "refused")
    if(status STREQUAL "0" OR NOT out MATCHES "[0-9]: error: ")
        message(FATAL_ERROR "${TARGET} is not refused by the compiler (${status}):\n${out}")
    endif()
else()
    message(FATAL_ERROR "unknown EXPECT '${EXPECT}'")
endif()
