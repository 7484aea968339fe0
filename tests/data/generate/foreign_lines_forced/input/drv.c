/**
 * @file drv.c
 */
#include "drv.h"

/// @defgroup Function_Point
/// @brief Create-file function of every IP, indexed by EM_IP.
/// @{

fpCreateFile createFileInterface[emIP_COUNT] = {
	KEYBOARD_CreateFile, // 7   
    LIN_CreateFile,
/* TODO: LIN once its driver is in */
    DISPLAY_CreateFile,             // 1
    ADC_CreateFile,                 // 2
//  AES_CreateFile,  //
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
