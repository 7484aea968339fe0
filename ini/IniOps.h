// The library's general operations: free functions over a document that name
// sections and keys by text, the tables of them that callbacks are handed,
// and two drivers that run a callback over a file's document. Each is a thin
// layer over the classes of ini/IniFile.h (the program itself uses those);
// the tests and the fuzzers keep this general interface working.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "ini/IniFile.h"

// One field of a record layout for the table operations; a size of 0 ends the
// list. The type word's size bits are left 0: the table operations put the
// field's size there.
struct IniField {
    int32_t size;
    uint32_t type;
};

int IniGetSectionName(const CIniFile& doc, int index, std::string& name);
// 0 when there is no such section; otherwise as CIniSection::GetKeyName.
int IniGetKeyName(const CIniFile& doc, std::string_view section, int index, std::string& name);
int IniGetValue(const CIniFile& doc, std::string_view section, std::string_view key, int index, void* dest,
                size_t destSize, uint32_t type);
// Reads up to rows records laid out by fields from the keys of the section,
// by position, into dest. Returns the number of rows read: fewer when the
// section has fewer keys, or when dest has no room for more. A missing value
// leaves its field untouched.
int IniGetTable(const CIniFile& doc, std::string_view section, void* dest, size_t destSize, int rows,
                const IniField* fields);
// 0 when there is no such section; otherwise as CIniSection::GetKeyLine.
int IniGetKeyLine(const CIniFile& doc, std::string_view section, int index, std::string& line);

// Creates the section and sets the value; an empty key name creates the
// section alone. 1; 0 when the source could not be converted.
int IniSetValue(CIniFile& doc, std::string_view section, std::string_view key, int index, const void* src,
                size_t srcSize, uint32_t type);
// Writes rows records laid out by fields as keys named prefix and the row
// number in four digits ("Row0001"). Reads no further than srcSize. Always 0.
int IniSetTable(CIniFile& doc, std::string_view section, std::string_view prefix, const void* src, size_t srcSize,
                int rows, const IniField* fields);
// Creates the section and puts the key line at the position (-1 appends; a
// key of the same name keeps its own position). 0 when the line is no key line.
int IniSetKeyLine(CIniFile& doc, std::string_view section, int position, std::string_view line);

struct IniReadOps {
    int (*getSectionName)(const CIniFile&, int, std::string&);
    int (*getKeyName)(const CIniFile&, std::string_view, int, std::string&);
    int (*getValue)(const CIniFile&, std::string_view, std::string_view, int, void*, size_t, uint32_t);
    int (*getTable)(const CIniFile&, std::string_view, void*, size_t, int, const IniField*);
    int (*getKeyLine)(const CIniFile&, std::string_view, int, std::string&);
};

struct IniWriteOps {
    int (*setValue)(CIniFile&, std::string_view, std::string_view, int, const void*, size_t, uint32_t);
    int (*setTable)(CIniFile&, std::string_view, std::string_view, const void*, size_t, int, const IniField*);
    int (*setKeyLine)(CIniFile&, std::string_view, int, std::string_view);
};

extern const IniReadOps g_iniReadOps;
extern const IniWriteOps g_iniWriteOps;

using IniReadCallback = int (*)(const CIniFile& doc, void* user, const IniReadOps& ops);
using IniWriteCallback = int (*)(CIniFile& doc, void* user, const IniWriteOps& ops);

// Parses the file into a temporary document and runs the callback on it.
// Returns 0 when the file does not exist (the callback is not called) or there
// is no callback; otherwise the callback's result. When the file exists but
// could not be read whole or is no text the reader takes, *error receives the
// reason and the callback runs on what was parsed. *info as at CIniFile::Load
// (its stamp says so when there is no file).
int LoadIniFile(const std::string& path, IniReadCallback callback, void* user, std::string* error = nullptr,
                IniLoadInfo* info = nullptr);

// Builds a temporary document (first loading the existing file when
// loadExisting is not 0), lets the callback fill it and writes it. Returns 1
// when the file was written; 0 with the reason in *error, the file unchanged.
// With loadExisting, an existing file that cannot be read whole or is no text
// the reader takes is not rewritten. *written as at CIniFile::Save.
int SaveIniFile(const std::string& path, int loadExisting, IniWriteCallback callback, void* user,
                std::string* error = nullptr, FileStamp* written = nullptr);
