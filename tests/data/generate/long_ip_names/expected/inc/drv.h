#ifndef DRV_H
#define DRV_H

typedef void* HANDLE;
typedef void (*fpCreateFile)(HANDLE handle);

/// IPs in table order.
typedef enum {
    emIP_ABCDEFGHIJKLMNOPQRS,       ///< 0
//  emIP_ABCDEFGHIJKLMNOPQRST,      ///< 
    emIP_ABCDEFGHIJKLMNOPQRSTUVWXYZ,///< 1
    emIP_ABCDEFGHIJKLMNOPQRSTUVWXYZA,///< 2
//  emIP_ABCDEFGHIJKLMNOPQRSTUVWXYZ01234,///< 
    emIP_COUNT                      ///< 3
} EM_IP;

/// @defgroup DRV_Exported_Library_Function
/// @{

void ABCDEFGHIJKLMNOPQRS_CreateFile(HANDLE handle);
//void ABCDEFGHIJKLMNOPQRST_CreateFile(HANDLE handle);
void ABCDEFGHIJKLMNOPQRSTUVWXYZ_CreateFile(HANDLE handle);
void ABCDEFGHIJKLMNOPQRSTUVWXYZA_CreateFile(HANDLE handle);
//void ABCDEFGHIJKLMNOPQRSTUVWXYZ01234_CreateFile(HANDLE handle);


/// @}

HANDLE DRV_Open(EM_IP ip);

#endif
