// The window program: ravel_tool starts it in its own place when the window
// is asked for, so that the commands never load Qt (and ravel_tool itself
// can be one self-contained file that starts fast).
#include "app/RunWindow.h"
#include "app/WindowProgram.h"
#include "platform/Platform.h"

#ifndef RAVEL_TOOL_FROM_WINDOW_DIR
#define RAVEL_TOOL_FROM_WINDOW_DIR "."
#endif

int main(int argc, char** argv)
{
    // The configuration file and the first-run folder are ravel_tool's:
    // this program takes the path of the ravel_tool beside it (a build
    // folder) or where installing puts it relative to this program.
    const std::string folder = RemoveLastComponent(ExecutablePath());
    for (const char* place : {".", RAVEL_TOOL_FROM_WINDOW_DIR}) {
        const std::string tool = NormalizePath(CombinePath(CombinePath(folder, place), TOOL_PROGRAM_FILE));
        if (PathExists(tool)) {
            SetExecutablePath(tool);
            break;
        }
    }
    PrepareStandardStreams();
    return RunWindow(argc, argv);
}
