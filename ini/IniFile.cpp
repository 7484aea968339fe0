#include "ini/IniFile.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

#include "ini/IniText.h"
#include "platform/Files.h"
#include "platform/Path.h"
#include "platform/Replace.h"

namespace {

const char kLineEnd[] = "\r\n";

// The result is a view into the same characters, so it is valid no longer than the text behind it.
std::string_view Trim(std::string_view s)
{
    while (!s.empty() && ini_text::IsSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && ini_text::IsSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to)
{
    // An empty search text would match at each position without moving on, and the loop would not
    // end. Callers pass one when a key has an empty separator.
    if (from.empty())
        return;
    std::string out;
    size_t start = 0;
    for (;;) {
        size_t hit = text.find(from, start);
        if (hit == std::string::npos)
            break;
        // Output goes to a separate string and the search goes on in the old text, so a
        // replacement that contains the searched text is not replaced again.
        out.append(text, start, hit - start);
        out.append(to);
        start = hit + from.size();
    }
    // A hit moves start to at least 1, because from is not empty; 0 therefore means nothing was
    // found and the text can stay as it is.
    if (start == 0)
        return;
    out.append(text, start, std::string::npos);
    text.swap(out);
}

// A name framed by prefix and suffix at the start of a text. With a suffix the
// name runs to the first character that occurs in it (or to the end); without
// one it is the first blank-delimited word after the prefix. Never empty.
bool ScanName(std::string_view text, std::string_view prefix, std::string_view suffix, std::string& name)
{
    if (text.substr(0, prefix.size()) != prefix)
        return false;
    std::string_view rest = text.substr(prefix.size());
    if (!suffix.empty()) {
        // With prefix "[" and suffix "]", both "[Main] rest" and "[Main" give "Main". Blanks
        // inside the frame are kept, so "[ Main ]" gives a name with a blank at each end.
        size_t end = rest.find_first_of(suffix);
        if (end == std::string_view::npos)
            end = rest.size();
        // A frame with nothing in it, such as "[]", is not accepted as a name.
        if (end == 0)
            return false;
        name.assign(rest.substr(0, end));
        return true;
    }
    // Without a suffix the blanks around the name are dropped: "  width  " gives "width", and "two
    // words" gives "two".
    size_t i = 0;
    while (i < rest.size() && ini_text::IsSpace(rest[i]))
        ++i;
    size_t j = i;
    while (j < rest.size() && !ini_text::IsSpace(rest[j]))
        ++j;
    if (j == i)
        return false;
    name.assign(rest.substr(i, j - i));
    return true;
}

// Makes the keys of the hash indexes in Parse. It has to treat the same names as equal as
// EqualsNoCase does, or Parse and the Find methods would disagree about which names are
// duplicates.
std::string FoldedName(std::string_view name)
{
    std::string folded(name);
    for (char& c : folded)
        c = ini_text::FoldAscii(c);
    return folded;
}

// The cause of a "<path>: <cause>" message.
std::string CauseOf(const std::string& message, const std::string& path)
{
    const std::string prefix = path + ": ";
    return message.compare(0, prefix.size(), prefix) == 0 ? message.substr(prefix.size()) : message;
}

}  // namespace

// ---- CIniKey ------------------------------------------------------------------

int CIniKey::SetValueText(int index, std::string_view text)
{
    if (index < 0)
        return 0;
    // Gaps are filled with empty values: setting index 3 of a key that has one value also creates
    // indexes 1 and 2.
    while (m_values.size() <= static_cast<size_t>(index))
        m_values.emplace_back();
    m_values[static_cast<size_t>(index)].assign(text);
    return 1;
}

int CIniKey::GetValue(int index, void* dest, size_t destSize, uint32_t type) const
{
    // A missing value returns 0 and leaves dest alone, so a caller can put a default there
    // beforehand.
    if (index < 0 || static_cast<size_t>(index) >= m_values.size())
        return 0;
    return m_textToValue(m_values[static_cast<size_t>(index)], dest, destSize, type);
}

std::string CIniKey::EscapeCode(char c)
{
    char buf[16];
    // A percent sign and the character's decimal code: CR gives "%13", LF "%10" and a comma "%44".
    // The signed char makes bytes above 0x7F negative on each platform, so 0xE9 gives "%-23".
    // Files hold these codes, so another format would no longer read them back.
    std::snprintf(buf, sizeof buf, "%%%02d", static_cast<int>(static_cast<signed char>(c)));
    return buf;
}

std::string CIniKey::EscapedSeparator() const
{
    // Each character of the separator is coded on its own: a comma followed by a blank gives
    // "%44%32". An empty separator gives an empty text, which ReplaceAll leaves alone.
    std::string out;
    for (char c : m_separator)
        out += EscapeCode(c);
    return out;
}

std::string CIniKey::EscapeValue(std::string_view value) const
{
    // A separator inside a value would split it on the next read, and a CR or LF would break the
    // line in two. With "," as separator, "a,b" becomes "a%44b".
    std::string out(value);
    ReplaceAll(out, m_separator, EscapedSeparator());
    ReplaceAll(out, "\r", EscapeCode('\r'));
    ReplaceAll(out, "\n", EscapeCode('\n'));
    return out;
}

std::string CIniKey::UnescapeValue(std::string_view piece) const
{
    // Works on one piece after SplitValues has cut the line. Unescaping the whole line first would
    // bring back separators that belong to a value, and they would be split.
    std::string out(piece);
    ReplaceAll(out, EscapedSeparator(), m_separator);
    ReplaceAll(out, EscapeCode('\r'), "\r");
    ReplaceAll(out, EscapeCode('\n'), "\n");
    return out;
}

std::string CIniKey::JoinedValues() const
{
    std::string out;
    for (size_t i = 0; i < m_values.size(); ++i) {
        if (i > 0)
            out += m_separator;
        out += EscapeValue(m_values[i]);
    }
    return out;
}

void CIniKey::SplitValues(std::string_view text, std::string_view separator, std::vector<std::string>& pieces)
{
    pieces.clear();
    if (separator.empty()) {
        pieces.emplace_back(Trim(text));
        return;
    }
    size_t offset = 0;
    while (offset <= text.size()) {
        size_t hit = text.find(separator, offset);
        size_t end = hit == std::string_view::npos ? text.size() : hit;
        pieces.emplace_back(Trim(text.substr(offset, end - offset)));
        offset = end + separator.size();
    }
}

// ---- CIniSection ----------------------------------------------------------------

CIniKey* CIniSection::Key(int index)
{
    // The range check lets callers pass the -1 of FindKey straight in and get null. Keys are held
    // by unique_ptr, so the pointer stays valid while other keys are added, until this key is
    // removed.
    return index >= 0 && index < KeyCount() ? m_keys[static_cast<size_t>(index)].get() : nullptr;
}

const CIniKey* CIniSection::Key(int index) const
{
    return index >= 0 && index < KeyCount() ? m_keys[static_cast<size_t>(index)].get() : nullptr;
}

int CIniSection::GetKeyName(int index, std::string& name) const
{
    if (index < 0 || index >= KeyCount())
        return 0;
    name = m_keyNames[static_cast<size_t>(index)];
    return 1;
}

int CIniSection::FindKey(std::string_view name) const
{
    // The first match wins, and the hash index in Parse keeps the first position too, since
    // emplace does not overwrite.
    for (size_t i = 0; i < m_keyNames.size(); ++i) {
        if (ini_text::EqualsNoCase(m_keyNames[i], name))
            return static_cast<int>(i);
    }
    return -1;
}

int CIniSection::AddKey(std::string_view name)
{
    // Adds without looking for a key of the same name; callers that need unique names search
    // first. Name and key must be added together, because they share an index.
    m_keyNames.emplace_back(name);
    m_keys.push_back(std::make_unique<CIniKey>());
    return KeyCount() - 1;
}

int CIniSection::InsertKey(int position, std::string_view name)
{
    if (position < 0 || position > KeyCount())
        position = KeyCount();
    m_keyNames.emplace(m_keyNames.begin() + position, name);
    m_keys.insert(m_keys.begin() + position, std::make_unique<CIniKey>());
    return position;
}

int CIniSection::RemoveKey(int index)
{
    if (index < 0 || index >= KeyCount())
        return 0;
    // Later keys move down by one. The key's kept line stays in the layout, but no key points to
    // it any more, so ToText leaves it out.
    m_keyNames.erase(m_keyNames.begin() + index);
    m_keys.erase(m_keys.begin() + index);
    return 1;
}

int CIniSection::ParseKeyLine(std::string_view line, std::string& name, std::string_view& valueText) const
{
    // An empty assignment text would be found at the start of any line and turn it into a key
    // candidate.
    if (m_assign.empty())
        return 0;
    // The first assignment splits the line, so with "=" the line "a=b=c" gives the name "a" and
    // the value text "b=c".
    const size_t at = line.find(m_assign);
    if (at == std::string_view::npos)
        return 0;
    if (!ScanName(line.substr(0, at), m_keyPrefix, m_keySuffix, name))
        return 0;
    // This is a view into line, so line must outlive its use.
    valueText = Trim(line.substr(at + m_assign.size()));
    return 1;
}

int CIniSection::ParseKeyName(std::string_view line, std::string& name) const
{
    std::string_view valueText;
    return ParseKeyLine(line, name, valueText);
}

int CIniSection::SetKeyFromLine(int position, std::string_view line)
{
    std::string name;
    std::string_view valueText;
    if (position < 0 || !ParseKeyLine(line, name, valueText))
        return 0;
    SetKeyFromLine(position, name, valueText);
    return 1;
}

void CIniSection::SetKeyFromLine(int position, std::string_view name, std::string_view valueText)
{
    while (KeyCount() <= position)
        AddKey(std::string_view());
    m_keyNames[static_cast<size_t>(position)] = name;
    CIniKey& key = *m_keys[static_cast<size_t>(position)];
    key.m_line = 0;
    std::vector<std::string> pieces;
    CIniKey::SplitValues(valueText, key.m_separator, pieces);
    key.m_values.clear();
    for (size_t i = 0; i < pieces.size(); ++i)
        key.SetValueText(static_cast<int>(i), key.UnescapeValue(pieces[i]));
}

int CIniSection::GetKeyLine(int position, std::string& line) const
{
    if (position < 0 || position >= KeyCount())
        return 0;
    line = m_keyPrefix + m_keyNames[static_cast<size_t>(position)] + m_keySuffix + m_assign +
           m_keys[static_cast<size_t>(position)]->JoinedValues();
    return 1;
}

int CIniSection::GetValue(std::string_view key, int index, void* dest, size_t destSize, uint32_t type) const
{
    const CIniKey* k = Key(FindKey(key));
    return k ? k->GetValue(index, dest, destSize, type) : 0;
}

int CIniSection::SetValue(std::string_view key, int index, const void* src, size_t srcSize, uint32_t type)
{
    // Counts as success with nothing set. IniSetValue has made the section by then, so an empty
    // key name is a way to create a section alone.
    if (key.empty())
        return 1;
    if (index < 0)
        return 0;
    int at = FindKey(key);
    std::string text;
    // An existing key may have its own converter; a new one gets the default. The conversion runs
    // before AddKey, so a refused value does not leave an empty key behind.
    const IniValueToTextFn convert = at >= 0 ? m_keys[static_cast<size_t>(at)]->m_valueToText : ValueToText;
    if (!convert(text, src, srcSize, type))
        return 0;
    if (at < 0)
        at = AddKey(key);
    m_keys[static_cast<size_t>(at)]->SetValueText(index, text);
    return 1;
}

// ---- CIniFile ---------------------------------------------------------------------

CIniFile::CIniFile(std::string headerPrefix, std::string headerSuffix)
    : m_headerPrefix(std::move(headerPrefix)), m_headerSuffix(std::move(headerSuffix))
{
}

CIniSection* CIniFile::Section(int index)
{
    // As with keys, the -1 of FindSection gives null here, which lets the two calls be chained.
    return index >= 0 && index < SectionCount() ? m_sections[static_cast<size_t>(index)].get() : nullptr;
}

const CIniSection* CIniFile::Section(int index) const
{
    return index >= 0 && index < SectionCount() ? m_sections[static_cast<size_t>(index)].get() : nullptr;
}

int CIniFile::GetSectionName(int index, std::string& name) const
{
    if (index < 0 || index >= SectionCount())
        return 0;
    name = m_sectionNames[static_cast<size_t>(index)];
    return 1;
}

int CIniFile::FindSection(std::string_view name) const
{
    // Section names are unique ignoring case, so the one found last is still
    // the first match when its name matches.
    if (m_lastFound >= 0 && m_lastFound < static_cast<int>(m_sectionNames.size()) &&
        ini_text::EqualsNoCase(m_sectionNames[static_cast<size_t>(m_lastFound)], name))
        return m_lastFound;
    for (size_t i = 0; i < m_sectionNames.size(); ++i) {
        if (ini_text::EqualsNoCase(m_sectionNames[i], name)) {
            // The hint is kept even by this const method. FindSection checks its range and name
            // before using it, so an outdated hint costs only the search.
            m_lastFound = static_cast<int>(i);
            return m_lastFound;
        }
    }
    return -1;
}

int CIniFile::FindOrAddSection(std::string_view name)
{
    int at = FindSection(name);
    if (at >= 0)
        return at;
    m_sectionNames.emplace_back(name);
    m_sections.push_back(std::make_unique<CIniSection>());
    return SectionCount() - 1;
}

int CIniFile::RemoveSection(int index)
{
    if (index < 0 || index >= SectionCount())
        return 0;
    const CIniSection& section = *m_sections[static_cast<size_t>(index)];
    const std::string& removed = m_sectionNames[static_cast<size_t>(index)];
    // A line left under no header of its own would be read into the section
    // before: of the removed section's text only what no reader takes stays.
    bool inside = false;
    std::string name;
    for (size_t i = 0; i < m_layout.size(); ++i) {
        Line& line = m_layout[i];
        if (line.kind == Line::Removed)
            continue;
        if (line.kind == Line::Header && ScanName(line.text, m_headerPrefix, m_headerSuffix, name)) {
            inside = ini_text::EqualsNoCase(name, removed);
            if (inside) {
                line.kind = Line::Removed;
                if (i > 0 && m_layout[i - 1].kind == Line::Other && m_layout[i - 1].text.empty())
                    m_layout[i - 1].kind = Line::Removed;
            }
            continue;
        }
        if (inside && (line.kind == Line::Key || section.ParseKeyName(line.text, name)))
            line.kind = Line::Removed;
    }
    m_sectionNames.erase(m_sectionNames.begin() + index);
    m_sections.erase(m_sections.begin() + index);
    m_lastFound = -1;
    return 1;
}

void CIniFile::Parse(std::string_view text)
{
    ParseText(text, nullptr);
}

void CIniFile::ParseText(std::string_view text, int* firstNotUtf8)
{
    if (firstNotUtf8)
        *firstNotUtf8 = 0;
    auto checkUtf8 = [&](std::string_view line, int number) {
        if (firstNotUtf8 && *firstNotUtf8 == 0 && IniFirstNotUtf8(line) != std::string_view::npos)
            *firstNotUtf8 = number;
    };
    // Name lookups while parsing go through hash indexes of the folded names,
    // so a file of a million keys or sections parses in linear time rather
    // than hanging; the first name that matches still wins, as in FindKey.
    std::unordered_map<std::string, int> sectionAt;
    for (int s = 0; s < SectionCount(); ++s)
        sectionAt.emplace(FoldedName(m_sectionNames[static_cast<size_t>(s)]), s);
    std::unordered_map<int, std::unordered_map<std::string, int>> keyAt;
    auto keysOf = [&](int s) -> std::unordered_map<std::string, int>& {
        auto found = keyAt.find(s);
        if (found != keyAt.end())
            return found->second;
        std::unordered_map<std::string, int>& keys = keyAt[s];
        const CIniSection& section = *m_sections[static_cast<size_t>(s)];
        for (int k = 0; k < section.KeyCount(); ++k)
            keys.emplace(FoldedName(section.m_keyNames[static_cast<size_t>(k)]), k);
        return keys;
    };

    // Only a document that holds nothing but parsed text can give that text back.
    if (m_sections.empty() && m_layout.empty())
        m_keepsLayout = true;
    const bool keep = m_keepsLayout;
    if (keep)
        m_layout.reserve(m_layout.size() + 1 + static_cast<size_t>(std::count(text.begin(), text.end(), '\n')));
    auto keepLine = [&](std::string_view line, Line::Kind kind) {
        if (keep)
            m_layout.push_back({std::string(line), kind});
        return static_cast<int>(m_layout.size()) - 1;
    };

    int current = -1;
    std::string name;
    std::string_view valueText;
    size_t start = 0;
    int lineNumber = 0;
    while (start < text.size()) {
        ++lineNumber;
        size_t end = text.find('\n', start);
        std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        start = end == std::string_view::npos ? text.size() : end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);

        if (ScanName(line, m_headerPrefix, m_headerSuffix, name)) {
            checkUtf8(line, lineNumber);
            auto [entry, added] = sectionAt.emplace(FoldedName(name), SectionCount());
            const int at = keepLine(line, Line::Header);
            if (added) {
                m_sectionNames.push_back(name);
                m_sections.push_back(std::make_unique<CIniSection>());
                m_sections.back()->m_layoutIndex = keep ? at : -1;
            }
            current = entry->second;
            continue;
        }
        // Lines before the first header belong to no section.
        CIniSection* section = current < 0 ? nullptr : m_sections[static_cast<size_t>(current)].get();
        if (!section || !section->ParseKeyLine(line, name, valueText)) {
            keepLine(line, Line::Other);
            continue;
        }
        checkUtf8(line, lineNumber);
        const int at = keysOf(current).emplace(FoldedName(name), section->KeyCount()).first->second;
        section->SetKeyFromLine(at, name, valueText);
        CIniKey& key = *section->m_keys[static_cast<size_t>(at)];
        key.m_line = lineNumber;
        if (keep) {
            // The earlier line of a repeated key no longer counts: it stays as it stands.
            if (key.m_layoutIndex >= 0 && key.m_layoutIndex < static_cast<int>(m_layout.size()))
                m_layout[static_cast<size_t>(key.m_layoutIndex)].kind = Line::Other;
            key.m_layoutIndex = keepLine(line, Line::Key);
        }
    }
}

bool CIniFile::Load(const std::string& path, std::string* error, IniLoadInfo* info)
{
    IniLoadInfo local;
    IniLoadInfo& out = info ? *info : local;
    out = IniLoadInfo();
    std::string contents;
    std::string readError;
    if (!ReadWholeFile(path, contents, &readError)) {
        out.stamp.exists = PathExists(path);
        out.problem = CauseOf(readError, path);
        if (error)
            *error = readError;
        return false;
    }
    out.stamp = StampOfBytes(contents);
    const bool utf8Mark = contents.compare(0, 3, "\xEF\xBB\xBF") == 0;
    if (m_sections.empty() && m_layout.empty())
        m_utf8Mark = utf8Mark;
    out.problem = IniTakeText(contents, &out.convertedFrom, &out.notUtf8Line, &out.codePage);
    m_codePage = out.codePage;
    // Only the lines a reader takes can be misread.
    if (out.notUtf8Line > 0)
        ParseText(contents, &out.notUtf8Line);
    else
        Parse(contents);
    if (out.problem.empty())
        return true;
    if (error)
        *error = path + ": " + out.problem;
    return false;
}

std::string CIniFile::ToText() const
{
    // Which key each kept key line still belongs to (none: the key was
    // removed), and after which kept line each new key goes: after the line
    // of the kept key before it in its section, else after the header; the
    // keys after the section's last kept key after its last key line.
    const size_t lines = m_layout.size();
    auto inLayout = [&](int index, Line::Kind kind) {
        return index >= 0 && static_cast<size_t>(index) < lines && m_layout[static_cast<size_t>(index)].kind == kind;
    };
    struct KeyRef {
        const CIniSection* section = nullptr;
        int index = -1;
    };
    std::vector<KeyRef> keyAt(lines);
    std::vector<std::vector<KeyRef>> newKeysAfter(lines);
    std::vector<size_t> newSections;
    for (size_t s = 0; s < m_sections.size(); ++s) {
        const CIniSection& section = *m_sections[s];
        const int header = inLayout(section.m_layoutIndex, Line::Header) ? section.m_layoutIndex : -1;
        if (header < 0) {
            newSections.push_back(s);
            continue;
        }
        int anchor = header;
        int lastKept = -1;
        std::vector<bool> kept(static_cast<size_t>(section.KeyCount()));
        for (int k = 0; k < section.KeyCount(); ++k) {
            const int at = section.m_keys[static_cast<size_t>(k)]->m_layoutIndex;
            if (inLayout(at, Line::Key)) {
                keyAt[static_cast<size_t>(at)] = {&section, k};
                anchor = at > anchor ? at : anchor;
                kept[static_cast<size_t>(k)] = true;
                lastKept = k;
            }
        }
        int previous = header;
        for (int k = 0; k < section.KeyCount(); ++k) {
            if (kept[static_cast<size_t>(k)])
                previous = section.m_keys[static_cast<size_t>(k)]->m_layoutIndex;
            else
                newKeysAfter[static_cast<size_t>(k > lastKept ? anchor : previous)].push_back({&section, k});
        }
    }

    std::string out;
    if (m_utf8Mark)
        out = "\xEF\xBB\xBF";
    std::string line;
    bool lastEmpty = true;
    for (size_t i = 0; i < lines; ++i) {
        const Line& kept = m_layout[i];
        if (kept.kind == Line::Removed)
            continue;
        if (kept.kind == Line::Key) {
            const KeyRef& ref = keyAt[i];
            if (!ref.section)
                continue;
            if (KeyLineHolds(*ref.section, ref.index, kept.text))
                out += kept.text;
            else if (ref.section->GetKeyLine(ref.index, line))
                out += line;
        } else {
            out += kept.text;
        }
        out += kLineEnd;
        lastEmpty = kept.text.empty();
        for (const KeyRef& ref : newKeysAfter[i]) {
            ref.section->GetKeyLine(ref.index, line);
            out += line;
            out += kLineEnd;
            lastEmpty = false;
        }
    }
    for (size_t s : newSections) {
        if (!lastEmpty)
            out += kLineEnd;
        out += m_headerPrefix + m_sectionNames[s] + m_headerSuffix + kLineEnd;
        const CIniSection& section = *m_sections[s];
        for (int k = 0; k < section.KeyCount(); ++k) {
            section.GetKeyLine(k, line);
            out += line;
            out += kLineEnd;
        }
        lastEmpty = false;
    }
    return out;
}

bool CIniFile::KeyLineHolds(const CIniSection& section, int index, std::string_view text)
{
    std::string name;
    std::string_view valueText;
    if (!section.ParseKeyLine(text, name, valueText) || name != section.m_keyNames[static_cast<size_t>(index)])
        return false;
    const CIniKey& key = *section.m_keys[static_cast<size_t>(index)];
    std::vector<std::string> pieces;
    CIniKey::SplitValues(valueText, key.m_separator, pieces);
    if (pieces.size() != key.m_values.size())
        return false;
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (key.UnescapeValue(pieces[i]) != key.m_values[i])
            return false;
    }
    return true;
}

bool CIniFile::Save(const std::string& path, std::string* error, FileStamp* written,
                    std::vector<std::string>* warnings) const
{
    const std::string folder = RemoveLastComponent(path);
    if (!folder.empty() && !PathExists(folder) && !CreateDirectories(folder, error))
        return false;
    std::string bytes;
    if (!ToFileBytes(bytes)) {
        if (error)
            *error = path + ": the text holds characters that ANSI code page " + std::to_string(m_codePage) +
                     ", which the file is in, cannot hold";
        return false;
    }
    if (!ReplaceFile(path, bytes, error, warnings))
        return false;
    if (written)
        *written = StampOfBytes(bytes);
    return true;
}

bool CIniFile::ToFileBytes(std::string& bytes) const
{
    bytes = ToText();
    if (m_codePage == 0)
        return true;
    std::string encoded;
    if (!Utf8ToAnsi(bytes, encoded, m_codePage))
        return false;
    bytes.swap(encoded);
    return true;
}

int CIniFile::GetValue(std::string_view section, std::string_view key, int index, void* dest, size_t destSize,
                       uint32_t type) const
{
    const CIniSection* s = Section(FindSection(section));
    return s ? s->GetValue(key, index, dest, destSize, type) : 0;
}

void CIniFile::SetQuotedString(std::string_view section, std::string_view key, int index, std::string_view text)
{
    std::string quoted;
    quoted.reserve(text.size() + 2);
    // The quotes shield blanks at the ends of the text from the trimming in SplitValues. Quotes
    // inside the text are left as they are, since GetQuotedString takes off just the outer pair.
    quoted += '"';
    quoted.append(text);
    quoted += '"';
    // The section is created even when the key name is empty.
    CIniSection& s = *m_sections[static_cast<size_t>(FindOrAddSection(section))];
    if (key.empty())
        return;
    // The text's own size, so that nothing in it is taken for its end.
    s.SetValue(key, index, quoted.data(), quoted.size(), INI_STRING);
}

void CIniFile::GetQuotedString(std::string_view section, std::string_view key, int index, std::string& text) const
{
    text.clear();
    const CIniSection* s = Section(FindSection(section));
    const CIniKey* k = s ? s->Key(s->FindKey(key)) : nullptr;
    if (!k || index < 0 || static_cast<size_t>(index) >= k->m_values.size())
        return;
    // One byte more than the value, so that the default converter has room for the terminator and
    // does not cut the text.
    std::vector<char> buffer(k->m_values[static_cast<size_t>(index)].size() + 1, '\0');
    if (!k->GetValue(index, buffer.data(), buffer.size(), INI_STRING))
        return;
    std::string_view value(buffer.data());
    // The length test keeps a lone quote from being taken for both ends. A value without the outer
    // pair is returned unchanged.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    text.assign(value);
}
