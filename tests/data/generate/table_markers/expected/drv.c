/// @}
   /// @defgroup Function_Point
int before_group;
/// @defgroup Function_Point_Table
/// @{
/// kept: a doc line before the first other line

fpCreateFile createFileInterface[emIP_COUNT] = {
    KEYBOARD_CreateFile,            // 0
    DISPLAY_CreateFile              // 1
};

HANDLE createFileList[emIP_COUNT];

/// @}
int after_group;
/// @}
