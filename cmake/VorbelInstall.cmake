# The host developer's kit: `cmake --install` puts the platform library, Vorbel, the host's
# tool libraries (all in one folder, where the loader finds them), the headers a host needs,
# the help file, the database schemas, the example host's source, the workstation database call
# (Vorbel::database) and a CMake package (find_package(Vorbel)).
include(CMakePackageConfigHelpers)

set(VORBEL_INCLUDE_DIR ${CMAKE_INSTALL_INCLUDEDIR}/vorbel)
set(VORBEL_DATA_DIR ${CMAKE_INSTALL_DATADIR}/vorbel)
set(VORBEL_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Vorbel)

install(TARGETS vplatform Vorbel vorbel_demo_db EXPORT VorbelTargets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS Brenlo Quarrin HHCTRL LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES host_link/vorbel.h DESTINATION ${VORBEL_INCLUDE_DIR})
file(GLOB vorbel_platform_headers ${CMAKE_SOURCE_DIR}/platform/*.h)
install(FILES ${vorbel_platform_headers} DESTINATION ${VORBEL_INCLUDE_DIR}/platform)
install(FILES db/demo_database.h DESTINATION ${VORBEL_INCLUDE_DIR}/db)
install(FILES db/schema_sqlite.sql db/schema_sqlserver.sql db/schema_postgresql.sql DESTINATION ${VORBEL_DATA_DIR})
# The example host, to copy and build against the installed kit (README: "Writing a host").
install(DIRECTORY tests/kit/outside_host/ DESTINATION ${VORBEL_DATA_DIR}/myhost)
install(FILES ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/Help/ZelHelp.chm DESTINATION ${VORBEL_DATA_DIR}/Help)

install(EXPORT VorbelTargets NAMESPACE Vorbel:: DESTINATION ${VORBEL_PACKAGE_DIR})
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/VorbelConfig.cmake.in
    ${CMAKE_BINARY_DIR}/VorbelConfig.cmake
    INSTALL_DESTINATION ${VORBEL_PACKAGE_DIR}
    PATH_VARS VORBEL_DATA_DIR)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/VorbelConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/VorbelConfig.cmake ${CMAKE_BINARY_DIR}/VorbelConfigVersion.cmake
    DESTINATION ${VORBEL_PACKAGE_DIR})

# The installed libraries find each other beside themselves and nowhere else: the run path of
# the build tree (which the install step does not always rewrite) must not go along.
foreach(lib Vorbel Brenlo Quarrin HHCTRL)
    install(CODE "file(RPATH_SET FILE \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/$<TARGET_FILE_NAME:${lib}>\" NEW_RPATH \"\\\$ORIGIN\")")
endforeach()
