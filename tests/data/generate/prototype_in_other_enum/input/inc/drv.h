typedef void* HANDLE;

/// @defgroup DRV_Exported_Library_Function
/// @{
typedef enum {
    MODE_A, /* was void GPIO_CreateFile(HANDLE handle); } */
    MODE_B
} EM_IP_MODE;

typedef enum {
    emIP_OLD,
    emIP_COUNT
} EM_IP;

void OLD_CreateFile(HANDLE handle);

/// @}
