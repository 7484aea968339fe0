// bench_make_library TEMPLATE_FOLDER OUT_FOLDER MEGABYTES
// Writes a driver library of about MEGABYTES in all (two files of half that
// each) from the drv.c and inc/drv.h of TEMPLATE_FOLDER.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "SyntheticLibrary.h"

static bool ReadAll(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    text = ss.str();
    return true;
}

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s TEMPLATE_FOLDER OUT_FOLDER MEGABYTES\n", argv[0]);
        return 2;
    }
    const std::string from = argv[1];
    std::string source, header;
    if (!ReadAll(from + "/drv.c", source) || !ReadAll(from + "/inc/drv.h", header)) {
        std::fprintf(stderr, "%s: needs drv.c and inc/drv.h\n", from.c_str());
        return 1;
    }
    const size_t total = static_cast<size_t>(std::atof(argv[3]) * 1024 * 1024);
    std::string error;
    if (!WriteSyntheticLibrary(argv[2], source, header, total / 2, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    return 0;
}
