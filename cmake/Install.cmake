# What `cmake --install` puts in place, and the Debian package CPack makes of
# it. Included from the top-level CMakeLists.txt once every target exists.
#
#   bin/varnick, bin/varnick-cli
#   share/applications/varnick.desktop              the menu entry; opens GXE files
#   share/icons/hicolor/NxN/apps/varnick.png        the main icon, drawn by whole pixels
#   share/mime/packages/varnick.xml                 application/x-gxe: *.gxe and the tag
#   share/metainfo/io.github.varnick.Varnick.metainfo.xml   for software centres
#   share/thumbnailers/varnick.thumbnailer          file managers' GXE thumbnails
#   share/man/man1/varnick.1.gz, varnick-cli.1.gz
#   share/bash-completion/completions/varnick-cli
#   share/doc/varnick/copyright, changelog.gz
include(GNUInstallDirs)

set(VARNICK_APP_ID io.github.varnick.Varnick)
set(VARNICK_PACKAGE_MAINTAINER "Varnick maintainers <maintainers@varnick.example>"
    CACHE STRING "The maintainer named in the Debian package")
find_program(GZIP_PROGRAM gzip REQUIRED)

# Compressed as Debian wants manuals and changelogs; -n keeps the name and
# time out of the file, so that a rebuild gives the same bytes.
function(varnick_gzip input output_var)
  get_filename_component(name ${input} NAME)
  set(output ${PROJECT_BINARY_DIR}/install/${name}.gz)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/install
    COMMAND ${GZIP_PROGRAM} -9nc ${input} > ${output}
    DEPENDS ${input}
    VERBATIM)
  set(${output_var} ${output} PARENT_SCOPE)
endfunction()

# The manuals' title lines carry the version.
foreach(page varnick.1 varnick-cli.1)
  configure_file(${PROJECT_SOURCE_DIR}/resources/man/${page} ${PROJECT_BINARY_DIR}/man/${page} @ONLY)
endforeach()
varnick_gzip(${PROJECT_BINARY_DIR}/man/varnick.1 man_varnick)
varnick_gzip(${PROJECT_BINARY_DIR}/man/varnick-cli.1 man_varnick_cli)
configure_file(${PROJECT_SOURCE_DIR}/resources/debian/changelog.in ${PROJECT_BINARY_DIR}/debian/changelog @ONLY)
varnick_gzip(${PROJECT_BINARY_DIR}/debian/changelog changelog_gz)
add_custom_target(varnick_install_files ALL DEPENDS ${man_varnick} ${man_varnick_cli} ${changelog_gz})

install(TARGETS varnick varnick-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/resources/varnick.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(side IN LISTS VARNICK_APP_ICON_SIZES)
  install(FILES ${PROJECT_BINARY_DIR}/icons/${side}/varnick.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${side}x${side}/apps)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/resources/varnick-mime.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME varnick.xml)
install(FILES ${PROJECT_SOURCE_DIR}/resources/varnick.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo RENAME ${VARNICK_APP_ID}.metainfo.xml)
install(FILES ${PROJECT_SOURCE_DIR}/resources/varnick.thumbnailer DESTINATION ${CMAKE_INSTALL_DATADIR}/thumbnailers)
install(FILES ${man_varnick} ${man_varnick_cli} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/resources/bash-completion/varnick-cli
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(FILES ${PROJECT_SOURCE_DIR}/resources/debian/copyright ${changelog_gz}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/varnick)

# The Debian package: scripts/package-deb.sh, or `cpack -G DEB` in a build.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME varnick)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${VARNICK_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VARNICK_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor for the header of GXE program files")
# CPack puts the summary on the first line (the synopsis); this is the rest.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Varnick shows the ID, title and company name in the header of a GXE program
file and its 32 x 32 icon of 256 colours with every animation frame. It
writes edited texts back into the file (only its first 108 bytes change) or
into a full copy, animates the icon and exports a frame as a Windows bitmap.
.
The command-line tool varnick-cli does the same for scripts, lists many files
at once and draws the thumbnails file managers show for GXE files.")
# The libraries come from the binaries; Qt's window system plugins are loaded
# at run time, so no binary names them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "bash-completion")
set(CPACK_STRIP_FILES ON)
include(CPack)
