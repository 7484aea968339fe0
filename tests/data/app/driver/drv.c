/* Peripheral driver table of a small test library. */
#include "drv.h"

/// @defgroup Function_Point Create-file table
/// @{
/// @}

HANDLE DRV_Open(EM_IP ip)
{
    return createFileList[ip];
}
