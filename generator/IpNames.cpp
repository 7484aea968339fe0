#include "generator/IpNames.h"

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
