include(CMakePackageConfigHelpers)

set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/vornmod)

install(TARGETS vornmod halvomod EXPORT vornmod INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY include/ TYPE INCLUDE)
install(EXPORT vornmod NAMESPACE vorn:: FILE vornmod-config.cmake DESTINATION ${package_dir})

write_basic_package_version_file(vornmod-config-version.cmake COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/vornmod-config-version.cmake DESTINATION ${package_dir})

# The pkg-config file finds the prefix from its own place, so that an installed tree can be moved.
file(RELATIVE_PATH pkgconfig_to_prefix ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
configure_file(cmake/vornmod.pc.in vornmod.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/vornmod.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
