// Windows has permission bits only in name (its attributes are kept too,
// ReplaceWin32Test.cpp), and the links wine makes are none: the shared file
// tests check only what both systems have.
#include "FileTestSupport.h"

void GivePosixMode(const std::string&, mode_t) {}

void ExpectPosixMode(const std::string&, mode_t) {}

void ExpectLinkText(const std::string&, const std::string&) {}
