# The kit as a package: `cmake --install` puts both libraries, their public headers, the ten
# programs and the example configurations under the prefix, with a package configuration so
# another project can `find_package(KorvellStereoKit)` and link Korvell::camera_sdk and
# Korvell::xu_camera.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(KIT_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/korvell_stereo_kit)
set(KIT_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/KorvellStereoKit)

foreach(library camera_sdk xu_camera)
  target_include_directories(${library} INTERFACE $<INSTALL_INTERFACE:${KIT_INSTALL_INCLUDEDIR}>)
endforeach()

install(TARGETS camera_sdk xu_camera EXPORT KorvellStereoKitTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
if(KIT_PROGRAMS)
  install(TARGETS ${KIT_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# Only the headers a program includes: the camera classes and the extension-unit library's.
install(FILES
  ${PROJECT_SOURCE_DIR}/camera_sdk/stereo_camera.h
  ${PROJECT_SOURCE_DIR}/camera_sdk/rectify_table.h
  ${PROJECT_SOURCE_DIR}/camera_sdk/system_log.h
  ${PROJECT_SOURCE_DIR}/camera_sdk/korvell_camera.h
  DESTINATION ${KIT_INSTALL_INCLUDEDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/ DESTINATION ${KIT_INSTALL_INCLUDEDIR}
  FILES_MATCHING PATTERN "*.h")
install(FILES
  ${PROJECT_SOURCE_DIR}/examples/stereo_camera_config.yaml
  ${PROJECT_SOURCE_DIR}/examples/trans_rect_config.yaml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/korvell_stereo_kit)

install(EXPORT KorvellStereoKitTargets NAMESPACE Korvell:: DESTINATION ${KIT_INSTALL_CMAKEDIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/KorvellStereoKitConfig.cmake.in
  ${PROJECT_BINARY_DIR}/KorvellStereoKitConfig.cmake INSTALL_DESTINATION ${KIT_INSTALL_CMAKEDIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/KorvellStereoKitConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/KorvellStereoKitConfig.cmake
  ${PROJECT_BINARY_DIR}/KorvellStereoKitConfigVersion.cmake DESTINATION ${KIT_INSTALL_CMAKEDIR})
