# Fails when a folder that must stay free of any toolkit includes one: Qt's
# headers or windows.h in the portable files of platform/ (its posix/ and
# win32/ sides are the place for the system's headers), ini/, config/,
# generator/, window/, cli/ or tui/ (which has ncursesw only). Which layer may call which is checked on the
# layers' archives and link lines (cmake/Layers.cmake); a header is seen only here.
# Run as: cmake -DSOURCE_DIR=<repo> -P CheckLayers.cmake
set(files "")
file(GLOB portable "${SOURCE_DIR}/platform/*.h" "${SOURCE_DIR}/platform/*.cpp")
list(APPEND files ${portable})
foreach(folder IN ITEMS ini config generator window cli tui)
    file(GLOB_RECURSE found "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
    list(APPEND files ${found})
endforeach()
set(failures "")
foreach(f IN LISTS files)
    file(STRINGS "${f}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*<(Q[A-Za-z]*[/>]|[Ww]indows\\.h>)")
    foreach(line IN LISTS lines)
        file(RELATIVE_PATH rel "${SOURCE_DIR}" "${f}")
        string(APPEND failures "${rel}: ${line}\n")
    endforeach()
endforeach()
if(NOT files)
    message(FATAL_ERROR "${SOURCE_DIR}: no sources found to check")
endif()
if(failures)
    message(FATAL_ERROR "A toolkit included where none may be:\n${failures}")
endif()
