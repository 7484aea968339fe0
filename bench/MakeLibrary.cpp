// bench_make_library TEMPLATE_FOLDER OUT_FOLDER MEGABYTES [blocks|short]
// Writes a driver library of about MEGABYTES in all (two files of half that
// each) from the drv.c and inc/drv.h of TEMPLATE_FOLDER, padded with short
// functions (blocks, the default) or with lines of 80 characters (short).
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
    const std::string shapeName = argc == 5 ? argv[4] : "blocks";
    if ((argc != 4 && argc != 5) || (shapeName != "blocks" && shapeName != "short")) {
        std::fprintf(stderr, "usage: %s TEMPLATE_FOLDER OUT_FOLDER MEGABYTES [blocks|short]\n", argv[0]);
        return 2;
    }
    const PaddingShape shape = shapeName == "short" ? PaddingShape::ShortLines : PaddingShape::Blocks;
    const std::string from = argv[1];
    std::string source, header;
    if (!ReadAll(from + "/drv.c", source) || !ReadAll(from + "/inc/drv.h", header)) {
        std::fprintf(stderr, "%s: needs drv.c and inc/drv.h\n", from.c_str());
        return 1;
    }
    const size_t total = static_cast<size_t>(std::atof(argv[3]) * 1024 * 1024);
    std::string error;
    if (!WriteSyntheticLibrary(argv[2], source, header, total / 2, &error, shape)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    return 0;
}
