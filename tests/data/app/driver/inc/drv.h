#ifndef DRV_H
#define DRV_H

typedef void* HANDLE;

typedef enum {
} EM_IP;

typedef void (*fpCreateFile)(HANDLE handle);

/// @defgroup DRV_Exported_Library_Function Create-file functions
/// @{
void GPIO_CreateFile(HANDLE handle);

/// @}

#endif
