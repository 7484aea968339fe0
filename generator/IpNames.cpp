/*
 * Converts between an IP's name and the identifiers built from it. CreateFileFunctionName and
 * IpEnumName go from name to identifier through UpperAscii; IpNamesOfLine goes back, cutting a
 * line into words and stripping the suffix or prefix. The views it returns point into the caller's
 * line, so that text must outlive them.
 */
#include "generator/IpNames.h"

#include <cctype>
#include <cstring>

std::string_view IpRowName(const IpEntry& row)
{
    return std::string_view(row.name, strnlen(row.name, sizeof row.name));
}

std::string UpperAscii(std::string_view name)
{
    std::string upper(name);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return upper;
}

std::string CreateFileFunctionName(std::string_view name)
{
    return UpperAscii(name) + "_CreateFile";
}

std::string IpEnumName(std::string_view name)
{
    return "emIP_" + (name.empty() ? std::string("COUNT") : UpperAscii(name));
}

namespace {

// Letters, digits, '_' and bytes of UTF-8 sequences: the bytes of one word.
bool IsWordByte(char c)
{
    // std::isalnum needs a value in unsigned char range; a negative char would be undefined
    // behaviour.
    const unsigned char u = static_cast<unsigned char>(c);
    return std::isalnum(u) || c == '_' || u >= 0x80;
}

}  // namespace

std::vector<std::string_view> IpNamesOfLine(std::string_view line)
{
    constexpr std::string_view suffix = "_CreateFile";
    constexpr std::string_view prefix = "emIP_";
    std::vector<std::string_view> names;
    for (size_t i = 0; i < line.size();) {
        if (!IsWordByte(line[i])) {
            ++i;
            continue;
        }
        size_t j = i;
        while (j < line.size() && IsWordByte(line[j]))
            ++j;
        const std::string_view word = line.substr(i, j - i);
        i = j;
        std::string_view name;
        // The suffix is tried first, so emIP_A_CreateFile gives emIP_A. A bare _CreateFile names
        // nothing.
        if (word.size() > suffix.size() && word.substr(word.size() - suffix.size()) == suffix)
            name = word.substr(0, word.size() - suffix.size());
        else if (word.size() > prefix.size() && word.substr(0, prefix.size()) == prefix)
            name = word.substr(prefix.size());
        if (!name.empty() && name != "COUNT")
            names.push_back(name);
    }
    return names;
}
