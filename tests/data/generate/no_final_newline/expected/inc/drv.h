/*
 * Numbers the enabled IPs and declares a create-file function for each, with the same IP commented
 * out in both lists.
 */
#ifndef DRV_H
#define DRV_H

typedef void* HANDLE;
typedef void (*fpCreateFile)(HANDLE handle);

/// IPs in table order.
typedef enum {
    emIP_KEYBOARD,                  ///< 0
//  emIP_DISPLAY,                   ///< 
    emIP_ADC,                       ///< 1
    emIP_AES,                       ///< 2
    // Must stay last to equal the number of enabled IPs: commented-out entries take no value, so
    // three live ones give 3.
    emIP_COUNT                      ///< 3
} EM_IP;

/// @defgroup DRV_Exported_Library_Function
/// @{

void KEYBOARD_CreateFile(HANDLE handle);
//void DISPLAY_CreateFile(HANDLE handle);
void ADC_CreateFile(HANDLE handle);
void AES_CreateFile(HANDLE handle);


/// @}

HANDLE DRV_Open(EM_IP ip);

#endif
