// The line reader on any file: positions start at 0 and increase, each line
// and its terminator (exactly one CR before the LF, a lone LF, or the end of
// the text) cover the text without gap or overlap up to its first zero byte,
// the line buffer holds the line's first 4095 bytes (trimmed or with tabs
// expanded as asked) and is always terminated, and a rewound pass sees the
// same lines at the same positions.
#include <cstring>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "LineReader.h"
#include "generator/FileBufferPool.h"
#include "generator/LoadedFile.h"
#include "platform/Platform.h"

namespace {

struct Seen {
    size_t position;
    size_t length;
    std::string line;
};

std::vector<Seen> Pass(LineReader& reader, const std::string& text, int expandTabs, int tabWidth, int trimRight)
{
    std::vector<Seen> seen;
    size_t expected = 0;
    int truncated = 0;
    for (;;) {
        const size_t p = reader.Position();
        FUZZ_CHECK(p == expected);
        if (!reader.ReadLine(expandTabs, tabWidth, trimRight)) {
            FUZZ_CHECK(p == text.size());
            break;
        }
        FUZZ_CHECK(p < text.size());
        FUZZ_CHECK(std::memchr(reader.line, 0, LINE_BUFFER_SIZE) != nullptr);
        const size_t length = reader.lineLength;
        FUZZ_CHECK(p + length <= text.size());
        FUZZ_CHECK(reader.WholeLine() == std::string_view(text).substr(p, length));
        // What follows the line is its terminator.
        size_t next = p + length;
        if (next < text.size()) {
            if (text[next] == '\r') {
                FUZZ_CHECK(next + 1 < text.size() && text[next + 1] == '\n');
                next += 2;
            } else {
                FUZZ_CHECK(text[next] == '\n');
                FUZZ_CHECK(length == 0 || text[next - 1] != '\r');
                next += 1;
            }
        }
        const std::string whole(text, p, length);
        FUZZ_CHECK(whole.find('\n') == std::string::npos);
        FUZZ_CHECK(reader.Position() == next);
        expected = next;

        std::string kept = whole.substr(0, LINE_BUFFER_SIZE - 1);
        if (trimRight)
            kept = std::string(TrimRight(kept));
        if (!expandTabs || tabWidth < 1) {
            FUZZ_CHECK(std::string(reader.line) == kept);
        } else {
            const std::string got(reader.line);
            FUZZ_CHECK(got.size() <= LINE_BUFFER_SIZE - 1);
            FUZZ_CHECK(got.find('\t') == std::string::npos);
        }
        if (length >= LINE_BUFFER_SIZE)
            truncated = 1;
        FUZZ_CHECK(reader.truncated == truncated || (reader.truncated && !truncated));
        seen.push_back(Seen{p, length, reader.line});
    }
    return seen;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The first byte picks the reading options; the rest is the file.
    const uint8_t options = size > 0 ? data[0] : 0;
    const std::string file(reinterpret_cast<const char*>(data) + (size > 0 ? 1 : 0), size > 0 ? size - 1 : 0);
    const std::string path = CombinePath(FuzzScratchDir(), "lines.txt");
    WriteFileBytes(path, file);
    const std::string text = file.substr(0, file.find('\0'));
    const int trimRight = options & 1;
    const int expandTabs = (options >> 1) & 1;
    const int tabWidth = (options >> 2) % 9;

    LoadedFile loaded;
    FUZZ_CHECK(loaded.Open(path) == 1);
    FUZZ_CHECK(loaded.length == file.size());
    FUZZ_CHECK(loaded.Text() == text);
    LineReader reader(loaded.Text());
    const std::vector<Seen> first = Pass(reader, text, expandTabs, tabWidth, trimRight);
    FUZZ_CHECK(reader.lineNumber == static_cast<int>(first.size()));
    reader.Rewind();
    const std::vector<Seen> second = Pass(reader, text, expandTabs, tabWidth, trimRight);
    FUZZ_CHECK(first.size() == second.size());
    for (size_t i = 0; i < first.size(); ++i) {
        FUZZ_CHECK(first[i].position == second[i].position);
        FUZZ_CHECK(first[i].line == second[i].line);
    }
    loaded.Close();
    for (const FileBufferInfo& block : FileBufferPoolBlocks())
        FUZZ_CHECK(block.inUse == 0);
    return 0;
}

void MakeSeedInputs(const std::string& dataDir, std::vector<std::string>& seeds)
{
    // Every driver source of the golden cases, with two choices of options.
    for (const std::string& file : ListFiles(dataDir, [](const std::string& p) {
             return EndsWith(p, "drv.c") || EndsWith(p, "drv.h");
         })) {
        const std::string bytes = ReadFileBytes(file);
        seeds.push_back(std::string(1, '\x01') + bytes);
        seeds.push_back(std::string(1, '\x12') + bytes.substr(0, 2000));
    }
    seeds.push_back(std::string("\x01") + "a\r\nb\nc");
    seeds.push_back(std::string("\x00", 1) + "a\rb\n\r\r\n\r" + std::string(5000, 'x') + " \t\n");
}
