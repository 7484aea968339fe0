#include <gtest/gtest.h>

#include <string>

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
