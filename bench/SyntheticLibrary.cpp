/*
 * Builds a drv.c and an inc/drv.h of a chosen size by wrapping each template text in generated C
 * lines. WriteSyntheticLibrary makes the folders, works out how much padding each file still
 * needs, has one of the two generators produce it, and hands the three pieces to WriteFile. The
 * generators depend only on their arguments, so equal inputs give equal bytes.
 */
#include "SyntheticLibrary.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string_view>

namespace fs = std::filesystem;

std::string SourcePadding(size_t bytes, const std::string& stem)
{
    std::string text;
    text.reserve(bytes + 512);
    char block[512];
    // Stops at the first whole function that reaches the size, so the result may run over by part
    // of one; the counter keeps the function names distinct.
    for (unsigned n = 0; text.size() < bytes; ++n) {
        int len = std::snprintf(block, sizeof block,
                                "/**\r\n"
                                " * %s helper %u: scales one raw sample of channel %u.\r\n"
                                " */\r\n"
                                "static int32_t %s_Scale%u(int32_t raw)\r\n"
                                "{\r\n"
                                "    int32_t scaled = raw * %u;   \r\n"
                                "\r\n"
                                "\tif (scaled < 0) {\r\n"
                                "\t\tscaled = 0;\r\n"
                                "\t}\r\n"
                                "    return scaled >> 4;\r\n"
                                "}\r\n"
                                "\r\n",
                                stem.c_str(), n, n % 16, stem.c_str(), n, (n % 7) + 3);
        text.append(block, static_cast<size_t>(len));
    }
    return text;
}

std::string ShortLinePadding(size_t bytes, const std::string& stem)
{
    std::string text;
    text.reserve(bytes + 128);
    char line[128];
    for (unsigned n = 0; text.size() < bytes; ++n) {
        // The modulo and the padded fields hold the width constant: with the stem "Before" each
        // statement is 63 characters.
        int len = std::snprintf(line, sizeof line, "    %s_t[%6u] = (%s_t[%6u] * %2uu + 7u) & 0xffffu;", stem.c_str(),
                                n % 1000000, stem.c_str(), (n + 1) % 1000000, (n % 29) + 3);
        const size_t width = 78;
        std::string_view content(line, static_cast<size_t>(len) < width ? static_cast<size_t>(len) : width);
        text.append(content);
        // Filled up to 78 characters with a comment, so that each line is 80 with CR LF.
        if (content.size() + 6 < width) {
            text.append(" /* ");
            text.append(width - content.size() - 7, '.');
            text.append(" */");
        } else {
            text.append(width - content.size(), ';');
        }
        text.append("\r\n");
    }
    return text;
}

namespace {

bool WriteFile(const std::string& path, const std::string& a, const std::string& b, const std::string& c,
               std::string* error)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << a << b << c;
    // Closed before the check, so that a failure while flushing the last buffered bytes is
    // reported too.
    out.close();
    if (!out) {
        if (error)
            *error = path + ": cannot write";
        return false;
    }
    return true;
}

}  // namespace

bool WriteSyntheticLibrary(const std::string& folder, const std::string& sourceTemplate,
                           const std::string& headerTemplate, size_t bytesPerFile, std::string* error,
                           PaddingShape shape)
{
    auto padding = [shape](size_t bytes, const std::string& stem) {
        return shape == PaddingShape::ShortLines ? ShortLinePadding(bytes, stem) : SourcePadding(bytes, stem);
    };
    std::error_code ec;
    fs::create_directories(fs::path(folder) / "inc", ec);
    if (ec) {
        if (error)
            *error = folder + ": " + ec.message();
        return false;
    }
    auto half = [bytesPerFile](const std::string& tmpl) {
        // A template already at or over the size gets no padding, as the unsigned subtraction
        // would wrap. For 1000 bytes and a template of 400, each side gets 300.
        return bytesPerFile > tmpl.size() ? (bytesPerFile - tmpl.size()) / 2 : 0;
    };
    const size_t sourceHalf = half(sourceTemplate);
    const size_t headerHalf = half(headerTemplate);
    // If drv.c fails, the header is not attempted; if the header fails, drv.c stays on disk.
    return WriteFile((fs::path(folder) / "drv.c").string(), padding(sourceHalf, "Before"), sourceTemplate,
                     padding(sourceHalf, "After"), error) &&
           WriteFile((fs::path(folder) / "inc" / "drv.h").string(), padding(headerHalf, "Before"), headerTemplate,
                     padding(headerHalf, "After"), error);
}
