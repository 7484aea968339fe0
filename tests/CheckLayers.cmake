# Fails when a layer includes a header of a layer it must not depend on:
# ini/ sees only ini/ and platform/, the core never sees cli/ or a window, and
# neither window (app/, win32app/) sees the command line.
# Run as: cmake -DSOURCE_DIR=<repo> -P CheckLayers.cmake
set(rules
    "ini:config|generator|cli|app|win32app"
    "platform:ini|config|generator|cli|app|win32app"
    "config:generator|cli|app|win32app"
    "generator:cli|app|win32app"
    "app:cli"
    "win32app:cli")
set(failures "")
foreach(rule IN LISTS rules)
    string(REPLACE ":" ";" parts "${rule}")
    list(GET parts 0 layer)
    list(GET parts 1 forbidden)
    file(GLOB_RECURSE files "${SOURCE_DIR}/${layer}/*.h" "${SOURCE_DIR}/${layer}/*.cpp")
    foreach(f IN LISTS files)
        if(f MATCHES "/app/main\\.cpp$")
            continue()  # the executable's entry runs the command line or the window
        endif()
        file(STRINGS "${f}" lines REGEX "^#include \"(${forbidden})/")
        foreach(line IN LISTS lines)
            file(RELATIVE_PATH rel "${SOURCE_DIR}" "${f}")
            string(APPEND failures "${rel}: ${line}\n")
        endforeach()
    endforeach()
endforeach()
if(failures)
    message(FATAL_ERROR "Includes across the layers:\n${failures}")
endif()
