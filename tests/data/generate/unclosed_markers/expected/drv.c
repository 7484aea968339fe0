/// @defgroup Function_Point
/// @{
fpCreateFile createFileInterface[emIP_COUNT] = { KEYBOARD_CreateFile };
