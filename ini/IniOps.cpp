/*
 * Turns section and key names into calls on CIniFile and CIniSection. Readers give 0 when the
 * section is missing, while writers create it as soon as they have something to store. The table
 * functions move a byte cursor through back-to-back records and check the room left before each
 * row. The two drivers own their document for one call, so a callback must copy whatever it wants
 * to keep.
 */
#include "ini/IniOps.h"

#include <cstdio>

#include "platform/Files.h"

namespace {

// Sums the sizes up to the entry of size 0. Fields are packed without padding: sizes 1 and 4 give
// 5, with the second field at offset 1. A negative size voids the whole list; a null list is valid
// and gives 0.
size_t RecordSize(const IniField* fields, bool* valid)
{
    *valid = true;
    size_t total = 0;
    for (const IniField* f = fields; f && f->size != 0; ++f) {
        if (f->size < 0) {
            *valid = false;
            return 0;
        }
        total += static_cast<size_t>(f->size);
    }
    return total;
}

}  // namespace

int IniGetSectionName(const CIniFile& doc, int index, std::string& name)
{
    return doc.GetSectionName(index, name);
}

int IniGetKeyName(const CIniFile& doc, std::string_view section, int index, std::string& name)
{
    const CIniSection* s = doc.Section(doc.FindSection(section));
    return s ? s->GetKeyName(index, name) : 0;
}

int IniGetValue(const CIniFile& doc, std::string_view section, std::string_view key, int index, void* dest,
                size_t destSize, uint32_t type)
{
    return doc.GetValue(section, key, index, dest, destSize, type);
}

int IniGetTable(const CIniFile& doc, std::string_view section, void* dest, size_t destSize, int rows,
                const IniField* fields)
{
    bool valid = false;
    const size_t recordSize = RecordSize(fields, &valid);
    if (!valid || rows <= 0)
        return 0;
    unsigned char* cursor = static_cast<unsigned char*>(dest);
    size_t left = destSize;
    const CIniSection* s = doc.Section(doc.FindSection(section));
    if (!s)
        return 0;
    for (int r = 0; r < rows; ++r) {
        // Checking the whole record here keeps the subtractions below from wrapping. With 12-byte
        // records and 30 bytes of room, two rows are read and the 6 bytes left end the loop.
        if (r >= s->KeyCount() || recordSize > left)
            return r;
        const CIniKey& key = *s->Key(r);
        int k = 0;
        for (const IniField* f = fields; f && f->size != 0; ++f, ++k) {
            const size_t size = static_cast<size_t>(f->size);
            // The result is ignored because the cursor must advance even past a missing value, or
            // later fields would land at wrong offsets.
            key.GetValue(k, cursor, size, IniWithSize(f->type, static_cast<uint32_t>(size)));
            cursor += size;
            left -= size;
        }
    }
    return rows;
}

int IniGetKeyLine(const CIniFile& doc, std::string_view section, int index, std::string& line)
{
    const CIniSection* s = doc.Section(doc.FindSection(section));
    return s ? s->GetKeyLine(index, line) : 0;
}

int IniSetValue(CIniFile& doc, std::string_view section, std::string_view key, int index, const void* src,
                size_t srcSize, uint32_t type)
{
    // The section is added before the conversion, so it remains even when SetValue returns 0.
    CIniSection& s = *doc.Section(doc.FindOrAddSection(section));
    return s.SetValue(key, index, src, srcSize, type);
}

int IniSetTable(CIniFile& doc, std::string_view section, std::string_view prefix, const void* src, size_t srcSize,
                int rows, const IniField* fields)
{
    bool valid = false;
    const size_t recordSize = RecordSize(fields, &valid);
    if (!valid || rows <= 0)
        return 0;
    const unsigned char* cursor = static_cast<const unsigned char*>(src);
    size_t left = srcSize;
    for (int n = 1; n <= rows; ++n) {
        if (recordSize > left)
            break;
        char number[16];
        // Four digits is a minimum: row 10000 gets five. Existing keys numbered above the last row
        // written stay in the section.
        std::snprintf(number, sizeof number, "%04d", n);
        const std::string key = std::string(prefix) + number;
        int k = 0;
        for (const IniField* f = fields; f && f->size != 0; ++f, ++k) {
            const size_t size = static_cast<size_t>(f->size);
            IniSetValue(doc, section, key, k, cursor, size, IniWithSize(f->type, static_cast<uint32_t>(size)));
            cursor += size;
            left -= size;
        }
    }
    return 0;
}

int IniSetKeyLine(CIniFile& doc, std::string_view section, int position, std::string_view line)
{
    CIniSection& s = *doc.Section(doc.FindOrAddSection(section));
    std::string name;
    if (!s.ParseKeyName(line, name))
        return 0;
    if (position < 0)
        position = s.KeyCount();
    // An existing name overrides the requested position, which prevents a second key of that name.
    // Otherwise a position already taken has its key replaced.
    const int existing = s.FindKey(name);
    if (existing >= 0)
        position = existing;
    return s.SetKeyFromLine(position, line);
}

// Entries are matched by order alone. IniGetKeyName and IniGetKeyLine have the same signature, so
// swapping them would still compile.
const IniReadOps g_iniReadOps = {IniGetSectionName, IniGetKeyName, IniGetValue, IniGetTable, IniGetKeyLine};
const IniWriteOps g_iniWriteOps = {IniSetValue, IniSetTable, IniSetKeyLine};

// ---- drivers ------------------------------------------------------------------------

int LoadIniFile(const std::string& path, IniReadCallback callback, void* user, std::string* error,
                IniLoadInfo* info)
{
    if (error)
        error->clear();
    // Reset before the existence check, so a missing file leaves no results from an earlier call.
    if (info)
        *info = IniLoadInfo();
    if (!PathExists(path))
        return 0;
    CIniFile doc;
    std::string readError;
    const bool whole = doc.Load(path, &readError, info);
    if (!callback)
        return 0;
    if (!whole && error)
        *error = readError;
    return callback(doc, user, g_iniReadOps);
}

int SaveIniFile(const std::string& path, int loadExisting, IniWriteCallback callback, void* user,
                std::string* error, FileStamp* written)
{
    CIniFile doc;
    if (loadExisting && PathExists(path)) {
        // Rewriting what was only partly read or not understood would drop the rest.
        if (!doc.Load(path, error))
            return 0;
    }
    if (callback)
        callback(doc, user, g_iniWriteOps);
    return doc.Save(path, error, written) ? 1 : 0;
}
