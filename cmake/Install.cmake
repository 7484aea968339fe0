# `cmake --install`: the executable, its icon and its desktop entry in the
# places desktops look for them; on POSIX also the man page, the bash
# completion and the package documents. Two components, for the two Debian
# packages (cmake/Package.cmake): `cli`, the executable that runs every
# command without Qt, and `gui`, the window program and what desktops show.
# On Windows everything goes into one folder, as the zip and the installer
# hold it: `cli`, the programs and the files beside them, and `example`, the
# example driver library (in the zip only).
include(GNUInstallDirs)

if(WIN32)
    set(RAVEL_INSTALL_PROGRAM_DIR .)
else()
    set(RAVEL_INSTALL_PROGRAM_DIR ${CMAKE_INSTALL_BINDIR})
endif()

set(RAVEL_PACKAGE_MAINTAINER "Orvanta ravel_tool maintainers <ravel-tool@orvanta.example>"
    CACHE STRING "Maintainer named in the packages and their changelog")

if(TARGET ravel_tool)
    install(TARGETS ravel_tool RUNTIME DESTINATION ${RAVEL_INSTALL_PROGRAM_DIR} COMPONENT cli)
endif()
if(TARGET ravel_tool_com)
    install(TARGETS ravel_tool_com RUNTIME DESTINATION ${RAVEL_INSTALL_PROGRAM_DIR} COMPONENT cli)
endif()
if(TARGET ravel_tool_window)
    # Started by ravel_tool, not by users: beside the package's other files
    # under lib/, not on the PATH.
    install(TARGETS ravel_tool_window RUNTIME DESTINATION ${CMAKE_INSTALL_LIBDIR}/ravel_tool COMPONENT gui)
    install(FILES ${CMAKE_SOURCE_DIR}/res/ravel_tool.svg
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT gui)
    install(FILES ${CMAKE_SOURCE_DIR}/res/ravel_tool.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT gui)
endif()

if(WIN32)
    # The README with Windows line ends, whatever the checkout has.
    # The zip's README is installed here; the installer puts its own,
    # README-setup.txt, in its place (cmake/Package.cmake).
    function(ravel_windows_readme in out)
        set(VERSION ${PROJECT_VERSION})
        configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/${in} ${out} @ONLY NEWLINE_STYLE CRLF)
    endfunction()
    ravel_windows_readme(README.txt ${CMAKE_BINARY_DIR}/packaging/README.txt)
    ravel_windows_readme(README-setup.txt ${CMAKE_BINARY_DIR}/packaging/README-setup.txt)
    install(FILES ${CMAKE_BINARY_DIR}/packaging/README.txt DESTINATION . COMPONENT cli)
    install(FILES ${CMAKE_SOURCE_DIR}/docs/list.schema.json DESTINATION . COMPONENT cli)
    install(FILES ${CMAKE_SOURCE_DIR}/completion/ravel_tool.ps1 DESTINATION . COMPONENT cli)
    install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/driver/ DESTINATION driver COMPONENT example)
else()
    # Compressed without a time stamp, so that two builds give the same bytes.
    find_program(RAVEL_GZIP gzip REQUIRED)
    set(docs ${CMAKE_BINARY_DIR}/docs)
    configure_file(${CMAKE_SOURCE_DIR}/packaging/debian/changelog ${docs}/changelog @ONLY)
    add_custom_command(OUTPUT ${docs}/ravel_tool.1.gz ${docs}/changelog.gz
        COMMAND ${RAVEL_GZIP} -9n -c ${CMAKE_SOURCE_DIR}/man/ravel_tool.1 > ${docs}/ravel_tool.1.gz
        COMMAND ${RAVEL_GZIP} -9n -c ${docs}/changelog > ${docs}/changelog.gz
        DEPENDS ${CMAKE_SOURCE_DIR}/man/ravel_tool.1 ${docs}/changelog
        COMMENT "Compressing the man page and the changelog")
    add_custom_target(ravel_docs ALL DEPENDS ${docs}/ravel_tool.1.gz ${docs}/changelog.gz)

    install(FILES ${docs}/ravel_tool.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT cli)
    install(FILES ${CMAKE_SOURCE_DIR}/completion/ravel_tool.bash
            DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME ravel_tool COMPONENT cli)
    install(FILES ${CMAKE_SOURCE_DIR}/docs/list.schema.json DESTINATION ${CMAKE_INSTALL_DATADIR}/ravel_tool COMPONENT cli)
    # Each package has its own copyright file and changelog.
    foreach(pair IN ITEMS "cli;ravel-tool" "gui;ravel-tool-gui")
        list(GET pair 0 component)
        list(GET pair 1 package)
        if(component STREQUAL "gui" AND NOT TARGET ravel_tool_window)
            continue()
        endif()
        install(FILES ${CMAKE_SOURCE_DIR}/packaging/debian/copyright ${docs}/changelog.gz
                DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
    endforeach()
    if(RAVEL_STATIC_PROGRAM)
        # ravel_tool is linked statically on purpose (start-up time).
        install(FILES ${CMAKE_SOURCE_DIR}/packaging/debian/ravel-tool.lintian-overrides
                DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME ravel-tool COMPONENT cli)
    endif()
    if(TARGET ravel_tool_window)
        # The desktop entry runs ravel_tool, which the package depends on.
        install(FILES ${CMAKE_SOURCE_DIR}/packaging/debian/ravel-tool-gui.lintian-overrides
                DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME ravel-tool-gui COMPONENT gui)
    endif()
endif()
