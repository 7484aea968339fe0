# `cmake --install`: the executable, its icon and its desktop entry in the
# places desktops look for them; on POSIX also the man page, the bash
# completion and the package documents. Two components, for the two Debian
# packages (cmake/Package.cmake): `cli`, the executable that runs every
# command without Qt, and `gui`, the window program and what desktops show.
include(GNUInstallDirs)

set(RAVEL_PACKAGE_MAINTAINER "Orvanta ravel_tool maintainers <ravel-tool@orvanta.example>"
    CACHE STRING "Maintainer named in the packages and their changelog")

if(TARGET ravel_tool)
    install(TARGETS ravel_tool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT cli)
endif()
if(TARGET ravel_tool_com)
    install(TARGETS ravel_tool_com RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT cli)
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

if(NOT WIN32)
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
    install(FILES ${CMAKE_SOURCE_DIR}/doc/list.schema.json DESTINATION ${CMAKE_INSTALL_DATADIR}/ravel_tool COMPONENT cli)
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
