# The headers reach each other by paths relative to themselves, so every
# include line a user might write works. Expects SOURCE (the source tree),
# WORK (a scratch directory), COMPILERS (separated by |), FLAGS (the strict
# warnings, separated by |), FMT (an fmt include root), PREFIX (an installed
# prefix, for WAY prefix) and WAY:
#   demo      the demonstration built from libs/Datetime/main.cpp alone
#   include   a user's file with "Datetime.hpp", "scales.hpp" and "fmt.hpp"
#             and only -I libs/Datetime
#   copied    the folder copied into a user's tree, included by a relative
#             path with no -I
#   prefix    the installed prefix, as <Datetime/...> under -I <prefix>/include
#             and as "..." under -I <prefix>/include/Datetime
set(expected "2024:10:10T12:57:34\n")
string(REPLACE "|" ";" COMPILERS "${COMPILERS}")
string(REPLACE "|" ";" FLAGS "${FLAGS}")

function(run)
    execute_process(COMMAND ${ARGV} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT status STREQUAL "0")
        string(REPLACE ";" " " command "${ARGV}")
        message(FATAL_ERROR "${command} failed (${status}):\n${out}")
    endif()
endfunction()

# Builds SOURCE_FILE with each compiler under C++11 and C++20 and the extra
# arguments, runs it and compares what it prints with EXPECTED_TEXT.
function(build_and_check source_file expected_text)
    foreach(compiler IN LISTS COMPILERS)
        get_filename_component(name ${compiler} NAME)
        foreach(std IN ITEMS c++11 c++20)
            set(program ${WORK}/${WAY}.${name}.${std})
            run(${compiler} -std=${std} ${FLAGS} ${ARGN} ${source_file} -o ${program})
            execute_process(COMMAND ${program} RESULT_VARIABLE status OUTPUT_VARIABLE out)
            if(NOT status STREQUAL "0" OR NOT out STREQUAL expected_text)
                message(FATAL_ERROR "${program} exited ${status} and printed '${out}', expected '${expected_text}'")
            endif()
        endforeach()
    endforeach()
endfunction()

file(MAKE_DIRECTORY ${WORK})
set(user_main "int main() {\n    const Datetime d(2024, 10, 10, 12, 57, 34);\n    std::cout << d << '\\n';\n    return tai_minus_utc(d) > 36 ? 0 : 1;\n}\n")

if(WAY STREQUAL "demo")
    build_and_check(${SOURCE}/libs/Datetime/main.cpp "2024:10:10T12:57:34\n0001:01:01T12:00:00\n6737:11:18T12:57:34\n")
elseif(WAY STREQUAL "include")
    file(WRITE ${WORK}/include.cpp
        "#include \"Datetime.hpp\"\n#include \"scales.hpp\"\n#include \"fmt.hpp\"\n#include <iostream>\n\n${user_main}")
    build_and_check(${WORK}/include.cpp "${expected}" -I${SOURCE}/libs/Datetime -isystem ${FMT} -DFMT_HEADER_ONLY)
elseif(WAY STREQUAL "copied")
    file(REMOVE_RECURSE ${WORK}/copied)
    file(COPY ${SOURCE}/libs/Datetime DESTINATION ${WORK}/copied/vendor)
    file(WRITE ${WORK}/copied/app.cpp
        "#include \"vendor/Datetime/Datetime.hpp\"\n#include \"vendor/Datetime/scales.hpp\"\n#include <iostream>\n\n${user_main}")
    build_and_check(${WORK}/copied/app.cpp "${expected}")
elseif(WAY STREQUAL "prefix")
    file(WRITE ${WORK}/prefix_angle.cpp
        "#include <Datetime/Datetime.hpp>\n#include <Datetime/scales.hpp>\n#include <iostream>\n\n${user_main}")
    build_and_check(${WORK}/prefix_angle.cpp "${expected}" -I${PREFIX}/include)
    file(WRITE ${WORK}/prefix_quote.cpp
        "#include \"Datetime.hpp\"\n#include \"scales.hpp\"\n#include <iostream>\n\n${user_main}")
    build_and_check(${WORK}/prefix_quote.cpp "${expected}" -I${PREFIX}/include/Datetime)
else()
    message(FATAL_ERROR "unknown WAY '${WAY}'")
endif()
