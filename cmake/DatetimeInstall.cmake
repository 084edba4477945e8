# Installs the header as <prefix>/include/Datetime/Datetime.hpp, with the
# std::format and fmt adapters beside it (format.hpp, fmt.hpp) and the
# machinery all three include under detail/, and a CMake
# package (target Datetime::Datetime) and a pkg-config file, both in the
# architecture-independent data directory, and packages them with CPack.
include(CMakePackageConfigHelpers)

set(DATETIME_PACKAGE_DIR ${CMAKE_INSTALL_DATADIR}/cmake/Datetime)

install(DIRECTORY ${PROJECT_SOURCE_DIR}/libs/Datetime/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/Datetime
    FILES_MATCHING PATTERN "*.hpp")
install(TARGETS Datetime EXPORT DatetimeTargets)
install(EXPORT DatetimeTargets NAMESPACE Datetime:: DESTINATION ${DATETIME_PACKAGE_DIR})

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/DatetimeConfig.cmake.in
    ${PROJECT_BINARY_DIR}/DatetimeConfig.cmake
    INSTALL_DESTINATION ${DATETIME_PACKAGE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/DatetimeConfigVersion.cmake
    COMPATIBILITY SameMajorVersion
    ARCH_INDEPENDENT)
install(FILES ${PROJECT_BINARY_DIR}/DatetimeConfig.cmake ${PROJECT_BINARY_DIR}/DatetimeConfigVersion.cmake
    DESTINATION ${DATETIME_PACKAGE_DIR})

configure_file(${CMAKE_CURRENT_LIST_DIR}/datetime.pc.in ${PROJECT_BINARY_DIR}/datetime.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/datetime.pc DESTINATION ${CMAKE_INSTALL_DATADIR}/pkgconfig)

set(CPACK_PACKAGE_NAME datetime)
set(CPACK_PACKAGE_VENDOR "Datetime developers")
set(CPACK_PACKAGE_CONTACT "Datetime developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_GENERATOR TGZ DEB)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_DEBIAN_PACKAGE_NAME libdatetime-dev)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
include(CPack)
