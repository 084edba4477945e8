# What a user's file pays to compile, checked on what the compiler does
# rather than on times: the time scales include no <cmath>, and with g++ the
# exact quotient of a long fraction is compiled once, out of line, and the
# message of a text that does not read also optimised for size, in the cold
# section.
#   cmake -DCOMPILER=<c++> -DINCLUDE=<libs> -DWORK=<dir> -DCHECK=cmath|cold -P compile_cost.cmake
file(MAKE_DIRECTORY ${WORK})
get_filename_component(compiler_name ${COMPILER} NAME)  # a file per compiler, as the checks run side by side
if(CHECK STREQUAL "cmath")
    file(WRITE ${WORK}/scales_user.${compiler_name}.cpp "#include <Datetime/scales.hpp>\nint main() { return tdb_from_tt(Datetime(2024, 10, 10)).julian_date() > 0 ? 0 : 1; }\n")
    foreach(std IN ITEMS c++11 c++17 c++20)
        execute_process(COMMAND ${COMPILER} -std=${std} -I${INCLUDE} -M ${WORK}/scales_user.${compiler_name}.cpp
                        OUTPUT_VARIABLE dependencies RESULT_VARIABLE failed)
        if(failed)
            message(FATAL_ERROR "${COMPILER} -std=${std} -M failed")
        endif()
        if(dependencies MATCHES "[/\\\\]cmath[ \n\\\\]")
            message(FATAL_ERROR "${COMPILER} -std=${std}: scales.hpp includes <cmath>")
        endif()
    endforeach()
elseif(CHECK STREQUAL "cold")
    file(WRITE ${WORK}/read_user.${compiler_name}.cpp "#include <Datetime/Datetime.hpp>\n#include <iostream>\nint main() { std::cout << Datetime(\"2024-10-10T12:57:34.25Z\").julian_date() << '\\n'; }\n")
    execute_process(COMMAND ${COMPILER} -std=c++17 -O2 -I${INCLUDE} -S -o ${WORK}/read_user.${compiler_name}.s ${WORK}/read_user.${compiler_name}.cpp
                    RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "${COMPILER} -S failed")
    endif()
    file(STRINGS ${WORK}/read_user.${compiler_name}.s sections REGEX "^[ \t]*\\.section[ \t]+\\.text")
    if(NOT sections MATCHES "\\.text\\._ZN15datetime_detail14exact_quotient")
        message(FATAL_ERROR "datetime_detail::exact_quotient is not out of line")
    endif()
    foreach(function IN ITEMS 13reading_error 5quote)
        if(NOT sections MATCHES "\\.text\\.unlikely\\._ZN15datetime_detail${function}")
            message(FATAL_ERROR "datetime_detail ${function} is not out of line in .text.unlikely")
        endif()
    endforeach()
else()
    message(FATAL_ERROR "CHECK is cmath or cold")
endif()
