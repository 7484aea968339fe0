/* no create-file table here */
#include "drv.h"

int x;
