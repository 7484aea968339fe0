// Starts the window mode: the application object and the main dialog.
#pragma once

int RunWindow(int argc, char** argv);
