#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "generator/PieceText.h"

namespace {

TEST(PieceText, BorrowedAndOwnedBytesComeOutInOrder)
{
    const std::string old = std::string(100, 'a') + std::string(100, 'b') + "short" + std::string(70, 'c');
    const std::string_view text(old);
    PieceText built;
    built.Borrow(text.substr(0, 100));
    built.Borrow(text.substr(100, 100));  // right after the last one: the same piece grows
    built.Append("\r\n");
    built.Borrow(text.substr(200, 5));    // short: copied into the owned bytes beside "\r\n"
    built.Borrow(text.substr(205));
    built.Append("");
    const std::string expected = old.substr(0, 200) + "\r\n" + old.substr(200);
    EXPECT_EQ(built.ToString(), expected);
    EXPECT_EQ(built.size(), expected.size());
    EXPECT_EQ(built.PieceCount(), 3u);
    EXPECT_TRUE(built == expected);
    EXPECT_FALSE(built == old);
    EXPECT_FALSE(built == expected.substr(1));
    std::string differentLast = expected;
    differentLast.back() = 'x';
    EXPECT_FALSE(built == differentLast);
}

TEST(PieceText, ComparedWithTheTextItBorrowsFrom)
{
    // A stretch borrowed from the compared text at its own place is equal
    // without being read; one borrowed from elsewhere in it must be read.
    const std::string old = std::string(100, 'a') + std::string(100, 'b') + std::string(100, 'a');
    const std::string_view text(old);
    struct Case {
        const char* what;
        std::vector<std::pair<size_t, size_t>> borrowed;  // offset and length in old, in order
        bool equal;
    };
    const Case cases[] = {
        {"all of it in place", {{0, 300}}, true},
        {"in place, in two stretches", {{0, 150}, {150, 150}}, true},
        {"the same bytes from another place", {{200, 100}, {100, 200}}, true},
        {"other bytes from another place", {{100, 100}, {100, 200}}, false},
        {"in place, then other bytes from another place", {{0, 150}, {50, 150}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PieceText built;
        for (const auto& [offset, length] : c.borrowed)
            built.Borrow(text.substr(offset, length));
        EXPECT_EQ(built == text, c.equal);
        EXPECT_EQ(built.ToString() == old, c.equal);
    }
}

TEST(PieceText, OwnedCopyOutlivesWhatItBorrowedFrom)
{
    std::string old(300, 'q');
    PieceText built;
    built.Borrow(std::string_view(old).substr(0, 200));
    built.Append(";\r\n");
    built.MakeOwned();
    old.assign(300, '\0');
    EXPECT_EQ(built.ToString(), std::string(200, 'q') + ";\r\n");
    built.clear();
    EXPECT_TRUE(built.empty());
    EXPECT_TRUE(built == "");
}

}  // namespace
