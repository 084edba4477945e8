# Warnings every target of this project builds with; not part of the
# exported Datetime target, so consumers keep their own flags.
add_library(datetime_warnings INTERFACE)
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    set(DATETIME_WARNING_FLAGS -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow -Werror)
    target_compile_options(datetime_warnings INTERFACE ${DATETIME_WARNING_FLAGS})
endif()
