typedef void* HANDLE;
typedef void (*fpCreateFile)(HANDLE handle);

typedef enum {
} EM_IP;

/// @defgroup DRV_Exported_Library_Function
/// @{
void KEYBOARD_CreateFile(HANDLE handle);
/// @}
