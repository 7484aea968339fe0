#ifndef DRV_H
#define DRV_H

typedef void* HANDLE;
typedef void (*fpCreateFile)(HANDLE handle);

/// Walked through first: its brace line stays as well.
typedef enum
{
    MODE_A,
    MODE_B
} MODE;

/// IPs in table order.
typedef enum  	
	{  
    emIP_KEYBOARD,                  ///< 0
    emIP_ADC,                       ///< 1
    emIP_COUNT                      ///< 2
} EM_IP;

/// @defgroup DRV_Exported_Library_Function
/// @{

void KEYBOARD_CreateFile(HANDLE handle);
void ADC_CreateFile(HANDLE handle);


/// @}

HANDLE DRV_Open(EM_IP ip);

#endif
