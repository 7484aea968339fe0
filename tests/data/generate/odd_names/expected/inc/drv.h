#ifndef DRV_H
#define DRV_H

typedef void* HANDLE;
typedef void (*fpCreateFile)(HANDLE handle);

/// IPs in table order.
typedef enum {
    emIP_GPIO,                      ///< 0
//  emIP_I2C-EX,                    ///< 
//  emIP_3DES,                      ///< 
//  emIP_SPI-2,                     ///< 
    emIP_COUNT                      ///< 1
} EM_IP;

/// @defgroup DRV_Exported_Library_Function
/// @{

void GPIO_CreateFile(HANDLE handle);
//void I2C-EX_CreateFile(HANDLE handle);
//void 3DES_CreateFile(HANDLE handle);
//void SPI-2_CreateFile(HANDLE handle);


/// @}

HANDLE DRV_Open(EM_IP ip);

#endif
