// INI text is outside input: whatever a file holds, parsing and every typed
// read must neither crash nor write past a destination, and the parsed
// document, unchanged, writes back every line as it stood. The same bytes also
// drive a script of library operations with ordinary names; the document it
// builds, written out and read back, must be the same document, and every
// typed value must read back as it was stored.
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "FuzzSupport.h"
#include "ini/IniFile.h"
#include "ini/IniOps.h"
#include "ini/IniText.h"

namespace {

class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool Empty() const { return m_pos >= m_size; }
    uint8_t Byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    uint32_t Word()
    {
        uint32_t w = 0;
        for (int i = 0; i < 4; ++i)
            w = (w << 8) | Byte();
        return w;
    }
    std::string Text(size_t maxLength)
    {
        size_t n = Byte() % (maxLength + 1);
        std::string text;
        while (n-- > 0 && !Empty())
            text.push_back(static_cast<char>(Byte()));
        return text;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Parsing, writing and every typed read on arbitrary text.
void CheckArbitraryText(std::string_view text)
{
    CIniFile doc;
    doc.Parse(text);
    const int lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    FUZZ_CHECK(doc.m_sectionNames.size() == doc.m_sections.size());
    for (int s = 0; s < doc.SectionCount(); ++s) {
        const CIniSection& section = *doc.Section(s);
        FUZZ_CHECK(!doc.m_sectionNames[s].empty());
        FUZZ_CHECK(section.m_keyNames.size() == section.m_keys.size());
        for (int k = 0; k < section.KeyCount(); ++k) {
            const std::string& key = section.m_keyNames[k];
            FUZZ_CHECK(!key.empty());
            for (char c : key)
                FUZZ_CHECK(!IsBlank(c) && c != '=');
            // Typed reads into destinations of exactly their size: ASan sees
            // any write past them.
            // Through the key itself: lookups by name would make this
            // quadratic in the number of keys.
            const CIniKey& entry = *section.Key(k);
            FUZZ_CHECK(entry.m_line >= 1 && entry.m_line <= lines);
            for (int v = 0; v < 3; ++v) {
                char text32[32];
                std::memset(text32, 'x', sizeof text32);
                if (entry.GetValue(v, text32, sizeof text32, IniType(INI_STRING, 0, sizeof text32)))
                    FUZZ_CHECK(std::memchr(text32, 0, sizeof text32) != nullptr);
                char unlimited[8];
                if (entry.GetValue(v, unlimited, sizeof unlimited, INI_STRING))
                    FUZZ_CHECK(std::memchr(unlimited, 0, sizeof unlimited) != nullptr);
                for (uint32_t size : {1u, 2u, 4u, 8u}) {
                    unsigned char number[8];
                    entry.GetValue(v, number, size, IniType(INI_INTEGER, 0, size));
                    entry.GetValue(v, number, size, IniType(INI_INTEGER, INI_HEX, size));
                }
                double real;
                entry.GetValue(v, &real, sizeof real, IniType(INI_REAL, 0, 8));
                float realf;
                entry.GetValue(v, &realf, sizeof realf, IniType(INI_REAL, 0, 4));
                char c;
                entry.GetValue(v, &c, 1, IniType(INI_CHAR));
                int32_t flag;
                entry.GetValue(v, &flag, sizeof flag, IniType(INI_BOOL));
                int32_t when;
                entry.GetValue(v, &when, sizeof when, IniType(INI_TIME));
            }
            std::string line;
            FUZZ_CHECK(section.GetKeyLine(k, line) == 1);
        }
        // A table of three rows of {bool, text[16]} read into a buffer of
        // exactly that size.
        struct Row {
            int32_t flag;
            char text[16];
        };
        Row rows[3];
        const IniField fields[] = {{4, INI_BOOL}, {16, INI_STRING}, {0, 0}};
        int read = IniGetTable(doc, doc.m_sectionNames[s], rows, sizeof rows, 3, fields);
        FUZZ_CHECK(read >= 0 && read <= 3);
    }
    const std::string written = doc.ToText();
    // Nothing changed: every line comes back as it stood, ended by CR LF.
    std::string kept;
    for (size_t start = 0; start < text.size();) {
        const size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        kept.append(line);
        kept += "\r\n";
        start = end + 1;
    }
    FUZZ_CHECK(written == kept);
    if (!written.empty())
        FUZZ_CHECK(written.size() >= 2 && written.compare(written.size() - 2, 2, "\r\n") == 0);
    for (size_t i = 0; i < written.size(); ++i) {
        if (written[i] == '\n')
            FUZZ_CHECK(i > 0 && written[i - 1] == '\r');
    }
}

bool WellFormedUtf8(std::string_view text)
{
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (length == 0 || i + length > text.size())
            return false;
        for (size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) >> 6) != 2)
                return false;
        }
        i += length;
    }
    return true;
}

// Taking bytes as text: only a byte-order mark changes them; what is taken
// holds no control bytes but tab, LF, VT, FF and CR.
void CheckTakenText(std::string_view bytes)
{
    std::string text(bytes);
    std::string convertedFrom;
    const std::string cause = IniTakeText(text, &convertedFrom);
    if (!convertedFrom.empty()) {
        FUZZ_CHECK(WellFormedUtf8(text));
        CheckArbitraryText(text);
    } else if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        FUZZ_CHECK(text == bytes.substr(3));
    } else {
        FUZZ_CHECK(text == bytes);
    }
    if (cause.empty()) {
        for (char c : text)
            FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 ? c != 0x7F : (c >= '\t' && c <= '\r'));
    }
}

// "Ordinary" names: a letter or '_', then letters, digits and '_'.
std::string OrdinaryName(Bytes& in)
{
    static const char first[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_";
    static const char rest[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_0123456789";
    // Few distinct names, so that operations meet existing sections and keys.
    uint8_t b = in.Byte();
    std::string name(1, first[b % (sizeof first - 1)]);
    size_t length = (b >> 6);
    for (size_t i = 0; i < length; ++i)
        name.push_back(rest[in.Byte() % (sizeof rest - 1)]);
    return name;
}

// A value text the format carries: no zero byte, no blanks at either end
// (they are trimmed when read), and none of the escape texts as literal text
// (the format reads "%44", "%13" and "%10" back as the characters they stand
// for).
std::string CarriedValue(std::string text)
{
    std::string out;
    for (char c : text) {
        if (c != '\0')
            out.push_back(c);
    }
    for (size_t i = 0; i + 2 < out.size(); ++i) {
        if (out[i] == '%' && (out.compare(i + 1, 2, "44") == 0 || out.compare(i + 1, 2, "13") == 0 ||
                              out.compare(i + 1, 2, "10") == 0))
            out[i] = '#';
    }
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; };
    while (!out.empty() && blank(out.front()))
        out.erase(out.begin());
    while (!out.empty() && blank(out.back()))
        out.pop_back();
    return out;
}

struct Typed {
    uint32_t type;
    uint64_t bits;
    std::string text;
};

void CheckBuiltDocument(Bytes in)
{
    CIniFile doc;
    // (section, key, value index) in lower case -> the last typed value stored there.
    std::map<std::tuple<std::string, std::string, int>, Typed> stored;
    std::string section = "Main";
    for (int step = 0; step < 64 && !in.Empty(); ++step) {
        const uint8_t op = in.Byte() % 6;
        if (op == 0) {
            section = OrdinaryName(in);
            doc.FindOrAddSection(section);
            continue;
        }
        const std::string key = OrdinaryName(in);
        const int index = in.Byte() % 4;
        const auto where = std::make_tuple(AsciiLower(section), AsciiLower(key), index);
        Typed value{};
        switch (op) {
        case 1: {
            value.type = INI_STRING;
            value.text = CarriedValue(in.Text(40));
            FUZZ_CHECK(IniSetValue(doc, section, key, index, value.text.c_str(), value.text.size() + 1, INI_STRING) == 1);
            break;
        }
        case 2: {
            const uint32_t sizes[] = {1, 2, 4, 8};
            const uint32_t size = sizes[in.Byte() % 4];
            const bool hex = in.Byte() & 1;
            uint64_t bits = (static_cast<uint64_t>(in.Word()) << 32) | in.Word();
            if (size < 8)
                bits &= (uint64_t{1} << (size * 8)) - 1;
            if (hex)
                bits &= 0xFFFFFFFFu;
            value.type = IniType(INI_INTEGER, hex ? INI_HEX : 0, size);
            value.bits = bits;
            FUZZ_CHECK(IniSetValue(doc, section, key, index, &bits, size, value.type) == 1);
            break;
        }
        case 3: {
            int32_t flag = in.Byte() & 1;
            value.type = IniType(INI_BOOL);
            value.bits = static_cast<uint64_t>(flag);
            FUZZ_CHECK(IniSetValue(doc, section, key, index, &flag, sizeof flag, value.type) == 1);
            break;
        }
        case 4: {
            // Quoted texts keep blanks at their ends.
            std::string text = CarriedValue(in.Text(40));
            if (!text.empty() && in.Byte() & 1)
                text = "  " + text + "\t ";
            for (char& c : text) {
                if (c == '\v' || c == '\f')
                    c = '_';
            }
            value.type = 0xFFFF;  // read back with GetQuotedString
            value.text = text;
            doc.SetQuotedString(section, key, index, text);
            break;
        }
        default: {
            const char c = static_cast<char>(in.Byte());
            if (c == '\0' || c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '%')
                continue;
            value.type = IniType(INI_CHAR);
            value.bits = static_cast<uint8_t>(c);
            FUZZ_CHECK(IniSetValue(doc, section, key, index, &c, 1, value.type) == 1);
            break;
        }
        }
        stored[where] = value;
        // Storing at an index fills the empty slots before it with empty texts.
        for (int i = 0; i < index; ++i)
            stored.emplace(std::make_tuple(AsciiLower(section), AsciiLower(key), i),
                           Typed{INI_STRING, 0, std::string()});
    }

    const std::string text = doc.ToText();
    CIniFile again;
    again.Parse(text);
    const std::string context = "written text:\n" + text;
    FUZZ_CHECK_MSG(again.m_sectionNames == doc.m_sectionNames, context);
    for (int s = 0; s < doc.SectionCount(); ++s) {
        const CIniSection& a = *doc.Section(s);
        const CIniSection& b = *again.Section(s);
        FUZZ_CHECK_MSG(a.m_keyNames == b.m_keyNames, context);
        for (int k = 0; k < a.KeyCount(); ++k)
            FUZZ_CHECK_MSG(a.Key(k)->m_values == b.Key(k)->m_values, context);
    }

    for (const auto& [where, value] : stored) {
        const auto& [section, key, index] = where;
        if (value.type == 0xFFFF) {
            std::string text;
            again.GetQuotedString(section, key, index, text);
            FUZZ_CHECK_MSG(text == value.text, context);
        } else if (IniKind(value.type) == INI_STRING) {
            char buf[64] = {};
            FUZZ_CHECK(again.GetValue(section, key, index, buf, sizeof buf, INI_STRING) == 1);
            FUZZ_CHECK_MSG(std::string(buf) == value.text.substr(0, value.text.find('\0')), context);
        } else {
            uint64_t bits = 0;
            const uint32_t size = IniKind(value.type) == INI_CHAR ? 1 : (IniSize(value.type) ? IniSize(value.type) : 4);
            FUZZ_CHECK(again.GetValue(section, key, index, &bits, size, value.type) == 1);
            FUZZ_CHECK_MSG(bits == value.bits, context + "\nread " + std::to_string(bits) + ", stored " +
                                                   std::to_string(value.bits));
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CheckArbitraryText(std::string_view(reinterpret_cast<const char*>(data), size));
    CheckTakenText(std::string_view(reinterpret_cast<const char*>(data), size));
    CheckBuiltDocument(Bytes(data, size));
    return 0;
}

void MakeSeedInputs(const std::string& dataDir, std::vector<std::string>& seeds)
{
    for (const std::string& file : ListFiles(dataDir, [](const std::string& p) { return EndsWith(p, ".ini"); }))
        seeds.push_back(ReadFileBytes(file));
    seeds.push_back("[Alpha]\r\nk1=a,b%44c\r\nk2=\r\n\r\n[Beta]\r\nk=1\r\n");
    seeds.push_back("[Config]\nPath=\".\\driver\"\n[CONFIG]\nmcu = \"ZR7A1\" , x\n[ spaced ]\n  alpha beta = v\n");
    // UTF-16 with its byte-order mark, little and big endian, a surrogate pair included.
    const std::vector<uint16_t> units{0xFEFF, '[', 'A', ']', '\r', '\n', 'k', '=', 0xD83D, 0xDE00, '\r', '\n'};
    for (const bool big : {false, true}) {
        std::string seed;
        for (uint16_t u : units) {
            const char high = static_cast<char>(u >> 8);
            const char low = static_cast<char>(u & 0xFF);
            seed += big ? std::string{high, low} : std::string{low, high};
        }
        seeds.push_back(seed);
    }
}
