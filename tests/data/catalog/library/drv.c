/**
 * @file    drv.c
 * @brief   Peripheral driver layer: opening drivers through the create-file
 *          table and dispatching to the operations they fill in.
 */
#include <stdlib.h>

#include "drv.h"

/// @defgroup Function_Point
/// @brief Create-file function of every IP, indexed by EM_IP, and the handle
///        each IP has while it is open.
/// @{

fpCreateFile createFileInterface[emIP_COUNT] = {
    GPIO_CreateFile,                // 0
    UART_CreateFile,                // 1
    USB_CreateFile                  // 2
//  SPI_CreateFile,                 // 
//  LIN_CreateFile,                 // 
};

HANDLE createFileList[emIP_COUNT];

/// @}

/// @defgroup DRV_Private_Functions
/// @{

static DRV_Instance* ToInstance(HANDLE handle)
{
    DRV_Instance* instance = (DRV_Instance*)handle;

    if (instance == NULL || (int)instance->ip < 0 || (int)instance->ip >= (int)emIP_COUNT) {
        return NULL;
    }
    if (createFileList[instance->ip] != handle) {
        return NULL;
    }
    return instance;
}

/// @}

/// @defgroup DRV_Exported_Functions
/// @{

/**
 * Opens the driver of one IP. A second open of the same IP returns the
 * handle it already has.
 *
 * @param ip    the IP, one of the EM_IP values before emIP_COUNT
 * @return      the handle, or NULL when the IP is not in this build or its
 *              driver failed to start
 */
HANDLE DRV_Open(EM_IP ip)
{
    DRV_Instance* instance;

    if ((int)ip < 0 || (int)ip >= (int)emIP_COUNT) {
        return NULL;
    }
    if (createFileList[ip] != NULL) {
        return createFileList[ip];
    }
    instance = (DRV_Instance*)calloc(1, sizeof *instance);
    if (instance == NULL) {
        return NULL;
    }
    instance->ip = ip;
    createFileInterface[ip](instance);
    if (instance->ops.init != NULL && instance->ops.init(instance) != DRV_OK) {
        free(instance);
        return NULL;
    }
    createFileList[ip] = instance;
    return instance;
}

void DRV_Close(HANDLE handle)
{
    DRV_Instance* instance = ToInstance(handle);

    if (instance == NULL) {
        return;
    }
    if (instance->ops.deinit != NULL) {
        instance->ops.deinit(instance);
    }
    createFileList[instance->ip] = NULL;
    free(instance);
}

int32_t DRV_Read(HANDLE handle, void* data, size_t size)
{
    DRV_Instance* instance = ToInstance(handle);

    if (instance == NULL) {
        return DRV_BAD_HANDLE;
    }
    if (instance->ops.read == NULL) {
        return DRV_UNSUPPORTED;
    }
    return instance->ops.read(instance, data, size);
}

int32_t DRV_Write(HANDLE handle, const void* data, size_t size)
{
    DRV_Instance* instance = ToInstance(handle);

    if (instance == NULL) {
        return DRV_BAD_HANDLE;
    }
    if (instance->ops.write == NULL) {
        return DRV_UNSUPPORTED;
    }
    return instance->ops.write(instance, data, size);
}

int32_t DRV_Control(HANDLE handle, uint32_t command, void* argument)
{
    DRV_Instance* instance = ToInstance(handle);

    if (instance == NULL) {
        return DRV_BAD_HANDLE;
    }
    if (instance->ops.control == NULL) {
        return DRV_UNSUPPORTED;
    }
    return instance->ops.control(instance, command, argument);
}

/// @}
