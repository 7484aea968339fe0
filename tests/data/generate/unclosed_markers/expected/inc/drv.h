typedef enum { emIP_KEYBOARD, emIP_COUNT } EM_IP;
typedef enum {
    emIP_X,
} OTHER;

/// @defgroup DRV_Exported_Library_Function
/// @{
void KEYBOARD_CreateFile(HANDLE handle);

