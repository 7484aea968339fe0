#include "drv.h"

/// @defgroup Function_Point
/// @brief Create-file table.
/// @{
/// @}

int unused;
