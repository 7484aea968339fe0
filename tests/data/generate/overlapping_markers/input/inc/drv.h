typedef void* HANDLE;

typedef enum {
/// @defgroup DRV_Exported_Library_Function (inside the enumeration: replaced with it)
void OLD_CreateFile(HANDLE handle);
} EM_IP;

/// @defgroup DRV_Exported_Library_Function
/// @{
void KEYBOARD_CreateFile(HANDLE handle);
/// @}
