#include "drv.h"

/// @defgroup Function_Point
/// @brief Create-file table.
/// @{

fpCreateFile createFileInterface[emIP_COUNT] = {
    KEYBOARD_CreateFile,            // 0
//  DISPLAY_CreateFile,             // 
    ADC_CreateFile                  // 1
};

HANDLE createFileList[emIP_COUNT];

/// @}

int unused;
