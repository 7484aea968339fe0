// The window module's entry point, looked up by name by the executable.
#include "app/RunWindow.h"
#include "app/WindowEntry.h"

extern "C" __attribute__((visibility("default"))) int RavelRunWindow(int argc, char** argv)
{
    return RunWindow(argc, argv);
}
