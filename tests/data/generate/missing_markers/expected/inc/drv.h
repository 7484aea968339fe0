/* no enumeration, no prototype group */
void KEYBOARD_CreateFile(HANDLE handle);
