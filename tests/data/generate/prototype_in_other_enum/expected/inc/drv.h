typedef void* HANDLE;

/// @defgroup DRV_Exported_Library_Function
/// @{
typedef enum {
    MODE_A, /* was void GPIO_CreateFile(HANDLE handle); } */
    MODE_B
} EM_IP_MODE;

typedef enum {
    emIP_KEYBOARD,                  ///< 0
//  emIP_DISPLAY,                   ///< 
    emIP_ADC,                       ///< 1
//  emIP_AES,                       ///< 
    emIP_COUNT                      ///< 2
} EM_IP;

void KEYBOARD_CreateFile(HANDLE handle);
//void DISPLAY_CreateFile(HANDLE handle);
void ADC_CreateFile(HANDLE handle);
//void AES_CreateFile(HANDLE handle);


/// @}
