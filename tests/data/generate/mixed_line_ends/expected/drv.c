/* mixed line ends */
#include "drv.h"
int a; /* CR CR LF: one CR is the line end, the other stays */
int b; /* a lone CRinside a line stays */
int c;
int d; /* blanks before a kept CR stay */  

/// @defgroup Function_Point
/// @{

fpCreateFile createFileInterface[emIP_COUNT] = {
    KEYBOARD_CreateFile,            // 0
//  DISPLAY_CreateFile,             // 
    ADC_CreateFile,                 // 1
    AES_CreateFile                  // 2
};

HANDLE createFileList[emIP_COUNT];

/// @}
int e; /* no line end at the end of the file */
