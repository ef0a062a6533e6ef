# make deb: the kit as one Debian package, am-kit, made by CPack from the install rules
# (programs, sample art, screen files, manual pages) and the Debian files below.
set(AM_DEB_MAINTAINER "AM kit maintainers <maintainers@users.noreply.c-seed-e93af88a.example>")

# The Debian files of /usr/share/doc/am-kit are the package's alone (make install leaves
# them out): the pre-build script puts them into the staged tree.
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in
               ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog @ONLY)
set(CPACK_AM_COPYRIGHT ${CMAKE_CURRENT_LIST_DIR}/copyright)
set(CPACK_AM_CHANGELOG ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME am-kit)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})  # the kit's one version
set(CPACK_PACKAGE_CONTACT ${AM_DEB_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "colour text-mode ANSI art viewer and application program")
set(CPACK_PACKAGE_DESCRIPTION
    "The AM kit ports two MS-DOS colour text-mode programs of an art group to the\n\
terminal: amview, a full-screen ANSI art viewer, and am-proj, the group's\n\
membership application program. am-render draws an art file as the viewer\n\
draws it and prints it as text, a cell dump or a PNG picture.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The programs are stripped by the pre-build script, as Debian's tools strip them.
set(CPACK_AM_STRIP ${CMAKE_STRIP})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # am-kit_VERSION_ARCH.deb
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The fonts of the console's raster (am-render's PNGs): the IBM VGA and BIOS fonts of
# fonts-pc and fonts-pc-extra, console-data's 8x16 font when they are missing.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-pc, fonts-pc-extra, console-data")
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/deb_prebuild.cmake)
include(CPack)
