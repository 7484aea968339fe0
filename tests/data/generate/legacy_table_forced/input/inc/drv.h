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
    emIP_KEYBOARD,                  ///< 0
    emIP_DISPLAY,                   ///< 1
    emIP_ADC,                       ///< 2
    emIP_AES,                       ///< 3
    emIP_BKP,                       ///< 4
    emIP_CAN,                       ///< 5
    emIP_COMP,                      ///< 6
    emIP_CRC,                       ///< 7
    emIP_CRS,                       ///< 8
    emIP_DAC,                       ///< 9
    emIP_DIV,                       ///< 10
    emIP_DMA,                       ///< 11
    emIP_EXTI,                      ///< 12
    emIP_GPIO,                      ///< 13
    emIP_I2C,                       ///< 14
    emIP_IWDG,                      ///< 15
    emIP_OPAMP,                     ///< 16
    emIP_POWER,                     ///< 17
    emIP_RCC,                       ///< 18
    emIP_RTC,                       ///< 19
    emIP_SPI,                       ///< 20
    emIP_SQRT,                      ///< 21
    emIP_TIM,                       ///< 22
    emIP_UART,                      ///< 23
    emIP_WWDG,                      ///< 24
    emIP_EEPROM,                    ///< 25
    emIP_PROTECT,                   ///< 26
    emIP_COUNT                      ///< 27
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

void KEYBOARD_CreateFile(HANDLE handle);
void DISPLAY_CreateFile(HANDLE handle);
void ADC_CreateFile(HANDLE handle);
void AES_CreateFile(HANDLE handle);
void BKP_CreateFile(HANDLE handle);
void CAN_CreateFile(HANDLE handle);
void COMP_CreateFile(HANDLE handle);
void CRC_CreateFile(HANDLE handle);
void CRS_CreateFile(HANDLE handle);
void DAC_CreateFile(HANDLE handle);
void DIV_CreateFile(HANDLE handle);
void DMA_CreateFile(HANDLE handle);
void EXTI_CreateFile(HANDLE handle);
void GPIO_CreateFile(HANDLE handle);
void I2C_CreateFile(HANDLE handle);
void IWDG_CreateFile(HANDLE handle);
void OPAMP_CreateFile(HANDLE handle);
void POWER_CreateFile(HANDLE handle);
void RCC_CreateFile(HANDLE handle);
void RTC_CreateFile(HANDLE handle);
void SPI_CreateFile(HANDLE handle);
void SQRT_CreateFile(HANDLE handle);
void TIM_CreateFile(HANDLE handle);
void UART_CreateFile(HANDLE handle);
void WWDG_CreateFile(HANDLE handle);
void EEPROM_CreateFile(HANDLE handle);
void PROTECT_CreateFile(HANDLE handle);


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
