# Fails when a layer includes a header of a layer it must not depend on:
# ini/ sees only ini/ and platform/, the core never sees window/, cli/ or a
# window (app/, win32app/), the window logic (window/) sees neither a window,
# cli/, Qt nor windows.h, and neither window sees the command line.
# Run as: cmake -DSOURCE_DIR=<repo> -P CheckLayers.cmake
# Each rule: the layer, the project folders it must not include (as
# "folder/..."), and optionally a pattern of system headers it must not
# include (as <...>).
set(rules
    "ini:config|generator|window|cli|app|win32app"
    "platform:ini|config|generator|window|cli|app|win32app"
    "config:generator|window|cli|app|win32app"
    "generator:window|cli|app|win32app"
    "window:cli|app|win32app:Q[A-Za-z]*[/>]|[Ww]indows\\.h>"
    "app:cli"
    "win32app:cli")
set(failures "")
foreach(rule IN LISTS rules)
    string(REPLACE ":" ";" parts "${rule}")
    list(GET parts 0 layer)
    list(GET parts 1 forbidden)
    set(system "")
    list(LENGTH parts n)
    if(n GREATER 2)
        list(GET parts 2 system)
    endif()
    file(GLOB_RECURSE files "${SOURCE_DIR}/${layer}/*.h" "${SOURCE_DIR}/${layer}/*.cpp")
    foreach(f IN LISTS files)
        if(f MATCHES "/app/main\\.cpp$")
            continue()  # the executable's entry runs the command line or the window
        endif()
        file(STRINGS "${f}" lines REGEX "^#include \"(${forbidden})/")
        if(system)
            file(STRINGS "${f}" system_lines REGEX "^#include <(${system})")
            list(APPEND lines ${system_lines})
        endif()
        foreach(line IN LISTS lines)
            file(RELATIVE_PATH rel "${SOURCE_DIR}" "${f}")
            string(APPEND failures "${rel}: ${line}\n")
        endforeach()
    endforeach()
endforeach()
if(failures)
    message(FATAL_ERROR "Includes across the layers:\n${failures}")
endif()
