/**
 * @file drv.c
 */
#include "drv.h"

/// @defgroup Function_Point
/// @brief Create-file function of every IP, indexed by EM_IP.
/// @{

fpCreateFile createFileInterface[emIP_COUNT] = {
    KEYBOARD_CreateFile,            // 0
//  DISPLAY_CreateFile,             // 
    ADC_CreateFile,                 // 1
    AES_CreateFile                  // 2
};

HANDLE createFileList[emIP_COUNT];

/// @}

HANDLE DRV_Open(EM_IP ip)
{
    if (createFileList[ip] == 0) {
        createFileInterface[ip](&createFileList[ip]);
    }
    return createFileList[ip];
}
