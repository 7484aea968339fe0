#include <gtest/gtest.h>

#include <string>

#include "platform/ByteSearch.h"

namespace {

TEST(ByteSearch, FindsTheLastByteOrNone)
{
    const struct {
        std::string text;
        size_t size;   // how much of the text is searched
        long expected; // offset of the hit, -1 for none
    } cases[] = {
        {"", 0, -1},
        {"abc", 3, -1},
        {"\n", 1, 0},
        {"a\nb\nc", 5, 3},
        {"a\nb\nc", 3, 1},    // the last one past the end is not seen
        {"\nabc", 4, 0},
        {"abc\n", 4, 3},
        {"ab\n\n\n", 5, 4},
        // Long enough for a vector-wide search, with the hit in its first bytes.
        {"\n" + std::string(200, 'x'), 201, 0},
        {std::string(100, 'x') + "\n" + std::string(100, 'y'), 201, 100},
        {std::string(300, 'x'), 300, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "\"" << c.text << "\" up to " << c.size);
        const char* hit = FindLastByte(c.text.data(), c.size, '\n');
        EXPECT_EQ(hit ? hit - c.text.data() : -1, c.expected);
    }
}

}  // namespace
