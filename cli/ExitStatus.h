// The exit statuses of ravel_tool's commands.
#pragma once

constexpr int EXIT_OK = 0;
constexpr int EXIT_CHANGES = 1;  // --check: a generation would change a file
constexpr int EXIT_ERROR = 2;
// generate: the files were written, but a region of drv.c or inc/drv.h could
// not be generated
constexpr int EXIT_INCOMPLETE = 3;
