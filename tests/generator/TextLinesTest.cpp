// Finding the next line whose marked text holds a marker, checked against a
// plain walk over the lines, on texts that put the marker at every offset
// around the 16-byte blocks the search works in, near the 4095-character
// cut, and across line ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generator/TextLines.h"

namespace {

// The plain walk: every line from `from`, its first 4095 characters,
// trailing blanks and tabs removed.
bool PlainFind(const std::string& text, size_t from, const std::string& needle, size_t* position)
{
    size_t p = from;
    while (p < text.size()) {
        size_t lf = text.find('\n', p);
        size_t end = lf == std::string::npos ? text.size() : lf;
        size_t contentEnd = (end > p && lf != std::string::npos && text[end - 1] == '\r') ? end - 1 : end;
        std::string marked = text.substr(p, std::min(contentEnd - p, size_t{4095}));
        while (!marked.empty() && (marked.back() == ' ' || marked.back() == '\t'))
            marked.pop_back();
        if (marked.find(needle) != std::string::npos) {
            *position = p;
            return true;
        }
        p = lf == std::string::npos ? text.size() : lf + 1;
    }
    return false;
}

TEST(TextLines, FindWithAgreesWithAPlainWalk)
{
    const std::vector<std::string> needles = {"}", "/// @}", "@defgroup", "typedef enum", "_CreateFile"};
    std::vector<std::string> texts;
    for (const std::string& needle : needles) {
        for (size_t offset = 0; offset < 40; ++offset) {
            // The marker after `offset` characters, and a near miss before it.
            std::string missing = needle.substr(0, needle.size() - 1) + "#";
            texts.push_back(std::string(offset, 'a') + missing + "\r\n" + std::string(offset % 17, ' ') + needle +
                            " tail\r\nafter\n");
            // Cut in two by a line end: no line holds it.
            texts.push_back(std::string(offset, 'b') + needle.substr(0, needle.size() / 2) + "\n" +
                            needle.substr(needle.size() / 2));
        }
        // Near misses that keep the first and last byte and differ inside.
        for (size_t inner = 1; inner + 1 < needle.size(); ++inner) {
            std::string nearMiss = needle;
            nearMiss[inner] = '#';
            texts.push_back(std::string(inner % 16, 'e') + nearMiss + "\r\n" + nearMiss + needle + "\r\n");
        }
        // Just inside and just past the 4095-character cut, then a later line.
        texts.push_back(std::string(4095 - needle.size(), 'c') + needle + "\r\n");
        texts.push_back(std::string(4096 - needle.size(), 'c') + needle + "\r\n" + needle + "\n");
        texts.push_back(std::string(5000, 'd') + needle + needle + "\nx" + needle);
        texts.push_back(needle);
        texts.push_back(std::string());
    }
    for (const std::string& text : texts) {
        const TextLines lines(text);
        for (const std::string& needle : needles) {
            for (size_t from = 0; from <= text.size(); from = text.find('\n', from) + 1) {
                SCOPED_TRACE(testing::Message() << "needle \"" << needle << "\" from " << from << " in \"" << text
                                                << "\"");
                size_t want = 0;
                TextLine line;
                const bool found = PlainFind(text, from, needle, &want);
                ASSERT_EQ(lines.FindWith(from, needle, &line), found);
                if (found) {
                    EXPECT_EQ(line.position, want);
                    EXPECT_NE(line.marked.find(needle), std::string_view::npos);
                }
                if (text.find('\n', from) == std::string::npos)
                    break;
            }
        }
    }
}

}  // namespace
