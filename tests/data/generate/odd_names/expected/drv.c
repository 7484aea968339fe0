/**
 * @file drv.c
 */
#include "drv.h"

/// @defgroup Function_Point
/// @brief Create-file function of every IP, indexed by EM_IP.
/// @{

fpCreateFile createFileInterface[emIP_COUNT] = {
    GPIO_CreateFile                 // 0
//  I2C-EX_CreateFile,              // 
//  3DES_CreateFile,                // 
//  SPI-2_CreateFile,               // 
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
