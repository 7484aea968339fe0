/**
 * @file    drv.h
 * @brief   Peripheral driver layer: IP identifiers, handles and the
 *          create-file interface shared by every driver of the library.
 *
 * The IP list, the create-file prototypes below and the table in drv.c are
 * kept in step by the configuration tool: lines of IPs that the firmware
 * does not use stay in place, commented out, so that every list keeps one
 * line per IP of the library.
 */
#ifndef DRV_H
#define DRV_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/// @defgroup DRV_Exported_Constants
/// @{

#define DRV_OK              0   ///< The operation succeeded.
#define DRV_ERROR          (-1) ///< The driver reported a failure.
#define DRV_UNSUPPORTED    (-2) ///< The driver does not offer the operation.
#define DRV_BAD_HANDLE     (-3) ///< The handle names no open driver.

/// @}

/// @defgroup DRV_Exported_Types
/// @{

/// An opened driver, as handed out by DRV_Open.
typedef void* HANDLE;

/// Fills in the operations of one IP's driver for a freshly opened handle.
typedef void (*fpCreateFile)(HANDLE handle);

/// The IPs of the library, numbered in the order of the create-file table.
typedef enum {
    emIP_GPIO,                      ///< 0
    emIP_UART,                      ///< 1
    emIP_USB,                       ///< 2
//  emIP_SPI,                       ///< 
//  emIP_LIN,                       ///< 
    emIP_COUNT                      ///< 3
} EM_IP;

/// What a driver can do; an operation a driver lacks stays NULL.
typedef struct {
    int32_t (*init)(HANDLE handle);
    int32_t (*read)(HANDLE handle, void* data, size_t size);
    int32_t (*write)(HANDLE handle, const void* data, size_t size);
    int32_t (*control)(HANDLE handle, uint32_t command, void* argument);
    void (*deinit)(HANDLE handle);
} DRV_Operations;

/// One open driver: its IP, its operations and the driver's own state.
typedef struct {
    EM_IP ip;
    DRV_Operations ops;
    void* context;
} DRV_Instance;

/// @}

/// @defgroup DRV_Exported_Library_Function
/// @brief Create-file functions, one per IP, each in the IP's own source.
/// @{

void GPIO_CreateFile(HANDLE handle);
void UART_CreateFile(HANDLE handle);
void USB_CreateFile(HANDLE handle);
//void SPI_CreateFile(HANDLE handle);
//void LIN_CreateFile(HANDLE handle);


/// @}

/// @defgroup DRV_Exported_Functions
/// @{

HANDLE DRV_Open(EM_IP ip);
void DRV_Close(HANDLE handle);
int32_t DRV_Read(HANDLE handle, void* data, size_t size);
int32_t DRV_Write(HANDLE handle, const void* data, size_t size);
int32_t DRV_Control(HANDLE handle, uint32_t command, void* argument);

/// @}

#ifdef __cplusplus
}
#endif

#endif /* DRV_H */
