# The Debian packages, made by `cpack -G DEB` from the install rules
# (scripts/package.sh): ravel-tool, the executable alone, so that a headless
# machine needs no Qt, and ravel-tool-gui, the window program, desktop entry
# and icon. Configure with -DCMAKE_INSTALL_PREFIX=/usr, so that the window
# program goes under /usr/lib/<multiarch>/ravel_tool/ and the executable
# looks there.
# On Windows, `cpack` makes the zip and the per-user installer (ZIP and
# NSIS) from the same install rules:
#   ravel_tool-<version>-win64.zip        a folder of that name: the programs,
#                                         README.txt, the example library
#   ravel_tool-<version>-win64-setup.exe  packaging/windows/NSIS.template.in
if(WIN32)
    set(CPACK_GENERATOR ZIP NSIS)
    set(CPACK_PACKAGE_NAME ravel_tool)
    set(CPACK_PACKAGE_VENDOR Orvanta)
    set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
    set(CPACK_PACKAGE_FILE_NAME ravel_tool-${PROJECT_VERSION}-win64)
    set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
    set(CPACK_PACKAGE_INSTALL_DIRECTORY ravel_tool)
    # With the mingw-w64 strip the toolchain found (CMAKE_STRIP).
    set(CPACK_STRIP_FILES ON)
    # One tree of every component; the zip holds it under a folder of its
    # own name, the installer picks its files from it by name.
    set(CPACK_MONOLITHIC_INSTALL ON)
    set(CPACK_MODULE_PATH ${CMAKE_SOURCE_DIR}/packaging/windows)
    set(CPACK_NSIS_MUI_ICON ${CMAKE_BINARY_DIR}/res/ravel_tool.ico)
    # What the installed folder's README.txt says (cmake/Install.cmake).
    set(CPACK_RAVEL_SETUP_README ${CMAKE_BINARY_DIR}/packaging/README-setup.txt)
    # The installer's own name (-setup.exe) is set per generator.
    set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/cmake/CPackProjectConfig.cmake)
    include(CPack)
    return()
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ravel-tool)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${RAVEL_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
if(TARGET ravel_tool_window)
    set(CPACK_COMPONENTS_ALL cli gui)
else()
    set(CPACK_COMPONENTS_ALL cli)
endif()

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${RAVEL_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Dependencies from the libraries the binaries link, as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

set(CPACK_DEBIAN_CLI_PACKAGE_NAME ravel-tool)
set(CPACK_COMPONENT_CLI_DESCRIPTION
"configures the driver layer of a microcontroller library
ravel_tool picks an MCU series and the peripheral drivers (IPs) a firmware
needs, and rewrites the marked regions of the driver library's drv.c and
inc/drv.h: the create-file table, the IP enumeration and the prototypes.
.
This package holds the command line (list, set, generate, and a check for
continuous integration); it needs no display and no Qt. The window is in
ravel-tool-gui.")

set(CPACK_DEBIAN_GUI_PACKAGE_NAME ravel-tool-gui)
set(CPACK_DEBIAN_GUI_PACKAGE_DEPENDS "ravel-tool (= ${PROJECT_VERSION})")
set(CPACK_COMPONENT_GUI_DESCRIPTION
"window of ravel_tool, the microcontroller driver configurator
ravel_tool picks an MCU series and the peripheral drivers (IPs) a firmware
needs, and rewrites the marked regions of the driver library's drv.c and
inc/drv.h.
.
This package holds its window (Qt 6), which ravel_tool opens when it is run
without a command, with its desktop entry and icon.")

include(CPack)
