/**
 * @file drv.c
 */
#include "drv.h"

/// @defgroup Function_Point
/// @brief Create-file function of every IP, indexed by EM_IP.
/// @{

fpCreateFile createFileInterface[emIP_COUNT] = {
//  KEYBOARD_CreateFile,            // 
//  DISPLAY_CreateFile,             // 
//  ADC_CreateFile,                 // 
//  AES_CreateFile,                 // 
//  BKP_CreateFile,                 // 
//  CAN_CreateFile,                 // 
//  COMP_CreateFile,                // 
//  CRC_CreateFile,                 // 
//  CRS_CreateFile,                 // 
//  DAC_CreateFile,                 // 
//  DIV_CreateFile,                 // 
//  DMA_CreateFile,                 // 
//  EXTI_CreateFile,                // 
    GPIO_CreateFile                 // 0
//  I2C_CreateFile,                 // 
//  IWDG_CreateFile,                // 
//  OPAMP_CreateFile,               // 
//  POWER_CreateFile,               // 
//  RCC_CreateFile,                 // 
//  RTC_CreateFile,                 // 
//  SPI_CreateFile,                 // 
//  SQRT_CreateFile,                // 
//  TIM_CreateFile,                 // 
//  UART_CreateFile,                // 
//  WWDG_CreateFile,                // 
//  EEPROM_CreateFile,              // 
//  PROTECT_CreateFile,             // 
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
