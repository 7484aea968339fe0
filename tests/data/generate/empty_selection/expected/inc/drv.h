#ifndef DRV_H
#define DRV_H

typedef void* HANDLE;
typedef void (*fpCreateFile)(HANDLE handle);

/// IPs in table order.
typedef enum {
//  emIP_KEYBOARD,                  ///< 
//  emIP_DISPLAY,                   ///< 
//  emIP_ADC,                       ///< 
//  emIP_AES,                       ///< 
//  emIP_BKP,                       ///< 
//  emIP_CAN,                       ///< 
//  emIP_COMP,                      ///< 
//  emIP_CRC,                       ///< 
//  emIP_CRS,                       ///< 
//  emIP_DAC,                       ///< 
//  emIP_DIV,                       ///< 
//  emIP_DMA,                       ///< 
//  emIP_EXTI,                      ///< 
//  emIP_GPIO,                      ///< 
//  emIP_I2C,                       ///< 
//  emIP_IWDG,                      ///< 
//  emIP_OPAMP,                     ///< 
//  emIP_POWER,                     ///< 
//  emIP_RCC,                       ///< 
//  emIP_RTC,                       ///< 
//  emIP_SPI,                       ///< 
//  emIP_SQRT,                      ///< 
//  emIP_TIM,                       ///< 
//  emIP_UART,                      ///< 
//  emIP_WWDG,                      ///< 
//  emIP_EEPROM,                    ///< 
//  emIP_PROTECT,                   ///< 
    emIP_COUNT                      ///< 0
} EM_IP;

/// @defgroup DRV_Exported_Library_Function
/// @{

//void KEYBOARD_CreateFile(HANDLE handle);
//void DISPLAY_CreateFile(HANDLE handle);
//void ADC_CreateFile(HANDLE handle);
//void AES_CreateFile(HANDLE handle);
//void BKP_CreateFile(HANDLE handle);
//void CAN_CreateFile(HANDLE handle);
//void COMP_CreateFile(HANDLE handle);
//void CRC_CreateFile(HANDLE handle);
//void CRS_CreateFile(HANDLE handle);
//void DAC_CreateFile(HANDLE handle);
//void DIV_CreateFile(HANDLE handle);
//void DMA_CreateFile(HANDLE handle);
//void EXTI_CreateFile(HANDLE handle);
//void GPIO_CreateFile(HANDLE handle);
//void I2C_CreateFile(HANDLE handle);
//void IWDG_CreateFile(HANDLE handle);
//void OPAMP_CreateFile(HANDLE handle);
//void POWER_CreateFile(HANDLE handle);
//void RCC_CreateFile(HANDLE handle);
//void RTC_CreateFile(HANDLE handle);
//void SPI_CreateFile(HANDLE handle);
//void SQRT_CreateFile(HANDLE handle);
//void TIM_CreateFile(HANDLE handle);
//void UART_CreateFile(HANDLE handle);
//void WWDG_CreateFile(HANDLE handle);
//void EEPROM_CreateFile(HANDLE handle);
//void PROTECT_CreateFile(HANDLE handle);


/// @}

HANDLE DRV_Open(EM_IP ip);

#endif
