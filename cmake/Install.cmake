# `cmake --install`: the executable, its icon and its desktop entry in the
# places desktops look for them.
include(GNUInstallDirs)

if(TARGET ravel_tool)
    install(TARGETS ravel_tool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
if(TARGET ravel_tool_com)
    install(TARGETS ravel_tool_com RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
if(TARGET ravel_tool_window)
    install(TARGETS ravel_tool_window LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/ravel_tool)
    install(FILES ${CMAKE_SOURCE_DIR}/res/ravel_tool.svg
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
    install(FILES ${CMAKE_SOURCE_DIR}/res/ravel_tool.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
endif()
