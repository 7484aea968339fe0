// A small general INI document library: ordered sections, ordered keys, and an
// ordered list of value texts per key, read from and written to text files.
//
// Format. "[name]" starts a section (the name runs to the first "]"; a line
// that starts with a blank is never a header). Any other line holding "=" is a
// key line: the key name is the first blank-delimited word before the first
// "=", the value text is everything after it, trimmed. The value text is cut
// at every "," into values, each trimmed and unescaped: "%44" stands for the
// separator, "%13" for CR and "%10" for LF ("%" itself is not escaped). Lines
// before the first header, key lines without a name and all other lines are
// ignored. A later header naming an existing section (in any letter case)
// continues it; a later line for an existing key replaces its values.
//
// Written files end every line in CR LF, hold an empty line between two
// sections and none after the last. Reading accepts CR LF and bare LF.
// A document parsed from a text keeps that text's lines: writing it gives
// back every line as it stood (comments, lines it does not read, keys whose
// values are unchanged) with CR LF, rewrites in place the lines of keys whose
// values changed, puts a new key after the line of the key before it in its
// section (after the header when none is before it; the keys after the
// section's last kept one after its last key line) and new sections at the
// end; a UTF-8 byte-order mark the file began with is kept.
//
// Names are compared without regard to the case of ASCII letters. Texts are
// bytes, written as they are; reading converts a file that announces itself
// as UTF-16 by a byte-order mark (to UTF-8), drops a UTF-8 one, and on
// Windows takes bytes that are not UTF-8 in the system's ANSI code page,
// which writing then gives them back in.
// Nothing limits the length of a name or a value: only the typed reads into
// fixed destinations cut texts.
//
// The classes below are the library's interface. How bytes become text is
// ini/IniText.h, the typed values ini/IniCodec.h; ini/IniOps.h keeps the
// general operations by section name, and the drivers, for whoever wants
// them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ini/IniCodec.h"
#include "platform/Files.h"

class CIniKey {
public:
    std::vector<std::string> m_values;  // unescaped, in order
    std::string m_separator{","};
    IniTextToValueFn m_textToValue = TextToValue;
    IniValueToTextFn m_valueToText = ValueToText;
    // The line of the parsed text that last set this key (the first line is
    // 1), so that callers can point at it; 0 for a key not set by parsing.
    int m_line = 0;
    // The line of the document's kept text that holds this key, or -1.
    int m_layoutIndex = -1;

    // Sets value index to the text, first appending empty values up to it.
    // Returns 1; 0 for a negative index.
    int SetValueText(int index, std::string_view text);
    // Converts value index into dest (destSize bytes). 0 when there is no
    // such value (dest untouched); otherwise the converter's result.
    int GetValue(int index, void* dest, size_t destSize, uint32_t type) const;

    // "%" and the character's code in decimal, at least two digits, the code
    // taken as a signed byte: "%44" for ",".
    static std::string EscapeCode(char c);
    // The escape texts of the separator's characters, joined.
    std::string EscapedSeparator() const;
    // The value as written in a file, and back.
    std::string EscapeValue(std::string_view value) const;
    std::string UnescapeValue(std::string_view piece) const;
    // All values escaped and joined by the separator.
    std::string JoinedValues() const;

    // Cuts a value text at every occurrence of the separator (which must not
    // be empty) and trims each piece. An empty text gives one empty piece.
    static void SplitValues(std::string_view text, std::string_view separator, std::vector<std::string>& pieces);
};

class CIniSection {
public:
    std::vector<std::string> m_keyNames;
    std::vector<std::unique_ptr<CIniKey>> m_keys;  // element i belongs to name i
    std::string m_keyPrefix;
    std::string m_keySuffix;
    std::string m_assign{"="};
    // The line of the document's kept text that holds this section's first
    // header, or -1.
    int m_layoutIndex = -1;

    int KeyCount() const { return static_cast<int>(m_keys.size()); }
    CIniKey* Key(int index);
    const CIniKey* Key(int index) const;

    // 1 and the name of key index; 0 past the end.
    int GetKeyName(int index, std::string& name) const;
    // Index of the key of that name, or -1.
    int FindKey(std::string_view name) const;
    // Appends a key with no values; returns its index.
    int AddKey(std::string_view name);
    // Puts a key with no values at `position` (0 to KeyCount(); beyond it,
    // at the end); returns its index. A document with kept lines writes it
    // after the line of the key before it.
    int InsertKey(int position, std::string_view name);
    // Removes the key (and, when the document is written, its line). 1; 0
    // past the end.
    int RemoveKey(int index);
    // 1 and the key name of a key line; 0 when the line holds no m_assign or
    // no name before it.
    int ParseKeyName(std::string_view line, std::string& name) const;
    // Puts the key of a key line at a position: keys with empty names are
    // appended up to it, then its name and values are replaced. 1; 0 when the
    // line is no key line.
    int SetKeyFromLine(int position, std::string_view line);
    // 1 and the key's line as a file holds it (without line break); 0 past
    // the end.
    int GetKeyLine(int position, std::string& line) const;

    // 0 when there is no such key; otherwise CIniKey::GetValue.
    int GetValue(std::string_view key, int index, void* dest, size_t destSize, uint32_t type) const;
    // Finds or appends the key and stores the value converted to text at the
    // index. An empty key name changes nothing. 1; 0 when the source could
    // not be converted.
    int SetValue(std::string_view key, int index, const void* src, size_t srcSize, uint32_t type);

private:
    // Loading splits each key line once and hands the parts on.
    friend class CIniFile;

    // ParseKeyName, also giving the trimmed value text (a view into line).
    int ParseKeyLine(std::string_view line, std::string& name, std::string_view& valueText) const;
    // SetKeyFromLine on a line already split; position is not negative.
    void SetKeyFromLine(int position, std::string_view name, std::string_view valueText);
};

// What CIniFile::Load found out besides the file's sections and keys.
struct IniLoadInfo {
    // Empty when the file was read whole and its bytes are text the reader
    // takes; otherwise the cause, without the path.
    std::string problem;
    // "UTF-16LE", "UTF-16BE" or "ANSI code page <n>" when the text was
    // converted to UTF-8 from that encoding; empty when the bytes were taken
    // as they are.
    std::string convertedFrom;
    // The first section header or key line that is not UTF-8 when the bytes
    // were taken as they are all the same (where the system has no ANSI code
    // page); 0 otherwise. Lines no reader takes (comments, lines before the
    // first header) are written back byte for byte and not counted: how their
    // bytes would read changes nothing.
    int notUtf8Line = 0;
    // The ANSI code page the text was converted from, which a save writes
    // it back in (CIniFile::m_codePage); 0 when it was not.
    unsigned codePage = 0;
    // The bytes as they were read.
    FileStamp stamp;
};

class CIniFile {
public:
    explicit CIniFile(std::string headerPrefix = "[", std::string headerSuffix = "]");

    std::vector<std::string> m_sectionNames;
    std::vector<std::unique_ptr<CIniSection>> m_sections;  // element i belongs to name i
    std::string m_headerPrefix;
    std::string m_headerSuffix;

    // The lines of the parsed text, as they stood (without line breaks). A
    // document keeps them when it was empty when parsing began.
    struct Line {
        enum Kind { Other, Header, Key, Removed };
        std::string text;
        Kind kind = Other;
    };
    std::vector<Line> m_layout;
    bool m_keepsLayout = false;
    // The file the kept text came from began with a UTF-8 byte-order mark,
    // which ToText gives back.
    bool m_utf8Mark = false;
    // The Windows code page the file is in: a file that was not UTF-8 is
    // written back in the ANSI code page it was read in, so that a line that
    // does not change keeps its bytes. 0 for UTF-8.
    unsigned m_codePage = 0;

    // Merges the file into the document (its text taken by IniTakeText).
    // False with "<path>: <cause>" when it could not be read whole (the
    // document then keeps what it held) or is no text the reader takes (the
    // document then has what could be parsed). *info, when not null, learns
    // the cause, any conversion and the file's stamp.
    bool Load(const std::string& path, std::string* error, IniLoadInfo* info = nullptr);
    // Merges a text in the file format into the document.
    void Parse(std::string_view text);
    // The document in the file format.
    std::string ToText() const;
    // ToText() as the file holds it: in m_codePage when that is not 0.
    // False when a character of the text has no form in that code page.
    bool ToFileBytes(std::string& bytes) const;
    // Writes the document (ToFileBytes), creating missing folders, through a
    // safe replacement: the path holds the old text or the new one, never a
    // part. *written, when not null, receives the stamp of what was written;
    // *warnings, when not null, each fact of the old file the new one could
    // not keep ("<path>: <fact> could not be kept: <cause>").
    bool Save(const std::string& path, std::string* error, FileStamp* written = nullptr,
              std::vector<std::string>* warnings = nullptr) const;

    int SectionCount() const { return static_cast<int>(m_sections.size()); }
    CIniSection* Section(int index);
    const CIniSection* Section(int index) const;

    int GetSectionName(int index, std::string& name) const;
    int FindSection(std::string_view name) const;
    // Index of the section, appending an empty one in this letter case first
    // when there is none.
    int FindOrAddSection(std::string_view name);
    // Removes the section with its keys. Of the kept text, its headers and
    // every line under them that would be read as a key line go (with the
    // empty line before each header, which separates it from the section
    // before); lines no reader takes stay where they are. 1; 0 past the end.
    int RemoveSection(int index);

    // 0 when there is no such section or key; otherwise CIniKey::GetValue.
    int GetValue(std::string_view section, std::string_view key, int index, void* dest, size_t destSize,
                 uint32_t type) const;
    // Stores the text between double quotes, creating section and key; an
    // empty key name creates the section alone.
    void SetQuotedString(std::string_view section, std::string_view key, int index, std::string_view text);
    // The value text without one pair of surrounding double quotes; empty when
    // the value is missing.
    void GetQuotedString(std::string_view section, std::string_view key, int index, std::string& text) const;

private:
    // Parse, also giving the number of the first header or key line of the
    // text that is not UTF-8 (0 for none) when firstNotUtf8 is not null.
    void ParseText(std::string_view text, int* firstNotUtf8);
    // Whether the text is a key line that gives the key its name and values as they are now.
    static bool KeyLineHolds(const CIniSection& section, int index, std::string_view text);

    // The section FindSection found last: readers ask for one section many
    // times in a row (a table's keys one by one), and a large file may hold
    // many sections before it.
    mutable int m_lastFound = -1;
};
