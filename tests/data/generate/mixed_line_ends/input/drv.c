/* mixed line ends */
#include "drv.h"
int a; /* CR CR LF: one CR is the line end, the other stays */
int b; /* a lone CRinside a line stays */
int c;   	  
int d; /* blanks before a kept CR stay */  
	
/// @defgroup Function_Point
/// @{
old
/// @}
int e; /* no line end at the end of the file */