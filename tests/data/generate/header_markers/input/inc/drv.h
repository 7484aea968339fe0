/// @defgroup Before
void EARLY_CreateFile(HANDLE handle);

typedef enum { RED, GREEN } COLOUR;
typedef enum {
    MODE_A,
} MODE;
typedef enum {
    STATE_A, /* } closes the search: no tag on this line */
    STATE_B
} EM_IP_STATE;
typedef enum
{
    // the opening brace on its own line stays; the body from here is replaced
    emIP_OLD,
} EM_IP;

/// @defgroup DRV_Exported_Library_Function
/// @{
void KEYBOARD_CreateFile(HANDLE handle);
   	
//void DISPLAY_CreateFile(HANDLE handle);

/// @}
void LATE_CreateFile(HANDLE handle);
