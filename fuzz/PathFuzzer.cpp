// Path texts reach the tool from the configuration file's Path key, the
// command line and the window: two paths per input, split at the first LF.
// The path helpers must not crash, normalising must be stable, and a relative
// path from one absolute folder to another must lead back to the second.
#include <string>

#include "FuzzSupport.h"
#include "platform/Platform.h"

namespace {

std::string WithoutTrailingSeparator(std::string path)
{
    while (path.size() > 1 && EndsWithSeparator(path))
        path.pop_back();
    return path;
}

void CheckOne(const std::string& path)
{
    const std::string normal = NormalizePath(path);
    FUZZ_CHECK_MSG(NormalizePath(normal) == normal, "path: " + path + "\nnormalised: " + normal);
    FUZZ_CHECK(path.empty() == normal.empty());
    FUZZ_CHECK(IsAbsolutePath(normal) == IsAbsolutePath(path));
    FUZZ_CHECK(ToHostSeparators(path).size() == path.size());
    const std::string name = FileNameOf(path);
    for (char c : name)
        FUZZ_CHECK(!IsPathSeparator(c));
    FUZZ_CHECK(FileNameWithoutExtension(path).size() <= name.size());
    const std::string parent = RemoveLastComponent(path);
    FUZZ_CHECK(parent.size() <= path.size());
    (void)HasExtension(path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find('\n');
    const std::string a = input.substr(0, split);
    const std::string b = split == std::string::npos ? std::string() : input.substr(split + 1);
    CheckOne(a);
    CheckOne(b);

    const std::string combined = CombinePath(a, b);
    if (IsAbsolutePath(b))
        FUZZ_CHECK(combined == NormalizePath(b));
    if (IsAbsolutePath(a) && IsAbsolutePath(b)) {
        const std::string relative = RelativePath(a, b);
        FUZZ_CHECK(!relative.empty() && !IsAbsolutePath(relative));
        FUZZ_CHECK_MSG(WithoutTrailingSeparator(CombinePath(a, relative)) ==
                           WithoutTrailingSeparator(NormalizePath(b)),
                       "from: " + a + "\nto: " + b + "\nrelative: " + relative);
    } else {
        FUZZ_CHECK(RelativePath(a, b).empty());
    }
    return 0;
}

void MakeSeedInputs(const std::string&, std::vector<std::string>& seeds)
{
    const char sep = PathSeparator();
    auto p = [sep](std::string text) {
        for (char& c : text) {
            if (c == '/')
                c = sep;
        }
        return text;
    };
    seeds = {
        p("/home/dev/fw/tools\n/home/dev/fw/driver"),
        p("/home/dev/fw/tools/\n/home/dev/fw/tools/driver/"),
        p("/a/b/c\n/x/y"),
        p("/\n/"),
        p("./driver\n../lib/./driver/.."),
        p("/a/./b/../../..\n/a//b///c/"),
        p("relative/path\n/absolute/path"),
        p("/tools\nsub/../driver"),
    };
}
