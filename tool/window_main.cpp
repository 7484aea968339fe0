// The window program: ravel_tool starts it in its own place when the window
// is asked for, so that the commands never load Qt (and ravel_tool itself
// can be one self-contained file that starts fast).
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "config/ConfigSession.h"
#include "qt/RunWindow.h"
#include "tool/WindowProgram.h"
#include "platform/Platform.h"

int main(int argc, char** argv)
{
    // ravel_tool names its own path (for the first-run folder and the file
    // beside it) and the file its --config named, if any: both programs then
    // decide alike which file they work on. Qt gets the rest.
    std::string tool;
    std::string config;
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && i + 1 < argc && std::strcmp(argv[i], WINDOW_TOOL_OPTION) == 0)
            tool = argv[++i];
        else if (i > 0 && i + 1 < argc && std::strcmp(argv[i], WINDOW_CONFIG_OPTION) == 0)
            config = argv[++i];
        else
            rest.push_back(argv[i]);
    }
    if (tool.empty()) {
        std::cerr << WINDOW_PROGRAM_FILE << ": ravel_tool starts this program and names itself; "
                  << "run ravel_tool to open the window" << std::endl;
        return 2;
    }
    ConfigSession session(tool);
    if (!config.empty())
        session.SetFilePath(config);
    PrepareStandardStreams();
    int count = static_cast<int>(rest.size());
    rest.push_back(nullptr);
    return RunWindow(count, rest.data(), session);
}
