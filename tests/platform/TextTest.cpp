// UTF-8 texts as messages show them, and where a text handed on in pieces
// may be cut.
#include <gtest/gtest.h>

#include <string>

#include "platform/Platform.h"

namespace {

// Tables of byte strings pin down two functions for text that may not be UTF-8. ShownText turns
// any of the listed inputs into valid UTF-8 by spelling out bad bytes, and FirstNotUtf8, which
// gives npos when it finds none, confirms it. WholeCharactersLength tells how many leading bytes
// of a piece can be handed on now; the last test plays the caller that keeps the rest for the next
// piece.
TEST(ShownText, KeepsUtf8AndSpellsOutWhatIsNoText)
{
    // A doubled backslash here is a single one in the string. "Pr\xFC" and "fung" are separate
    // literals because a hex escape takes in every hex digit that follows, and f is one. An
    // existing backslash stays single, which is what lets a text already spelled out pass through
    // unchanged.
    const struct {
        const char* what;
        std::string text;
        bool keepTabs;
        std::string shown;
    } cases[] = {
        {"ASCII", "int x = 1; // note", true, "int x = 1; // note"},
        {"UTF-8 of every width", "\xC2\xB5 \xE4\xB8\xAD\xE6\x96\x87 \xF0\x9F\x98\x80", true,
         "\xC2\xB5 \xE4\xB8\xAD\xE6\x96\x87 \xF0\x9F\x98\x80"},
        {"a backslash stays one", "a\\b \\xB0", true, "a\\b \\xB0"},
        {"line breaks", "a\r\nb", true, "a\\r\\nb"},
        {"tabs kept", "a\tb", true, "a\tb"},
        {"tabs spelled out", "a\tb", false, "a\\x09b"},
        {"control bytes and DEL", "\x1B[0m\x7F\x01", true, "\\x1B[0m\\x7F\\x01"},
        {"a Latin-1 byte", "Pr\xFC" "fung", true, "Pr\\xFCfung"},
        {"a degree sign in GBK, before UTF-8", "\xA1\xE3 \xC2\xB0", true, "\\xA1\\xE3 \xC2\xB0"},
        {"GBK Chinese", "\xD6\xD0\xCE\xC4", true, "\\xD6\\xD0\\xCE\\xC4"},
        {"a lone continuation byte", "a\x80z", true, "a\\x80z"},
        {"a character cut at the end", "ab\xE4\xB8", true, "ab\\xE4\\xB8"},
        {"a character cut by ASCII", "\xE4\xB8z", true, "\\xE4\\xB8z"},
        {"an overlong form", "\xC0\xAF", true, "\\xC0\\xAF"},
        {"a surrogate", "\xED\xA0\x80", true, "\\xED\\xA0\\x80"},
        {"beyond Unicode", "\xF4\x90\x80\x80", true, "\\xF4\\x90\\x80\\x80"},
        {"no lead byte of UTF-8", "\xF8\xFF", true, "\\xF8\\xFF"},
        {"nothing", "", true, ""},
    };
    for (const auto& c : cases) {
        const std::string shown = ShownText(c.text, c.keepTabs);
        EXPECT_EQ(shown, c.shown) << c.what;
        EXPECT_EQ(FirstNotUtf8(shown), std::string::npos) << c.what;
        // Shown once more, it stays as it is: a message that quotes it is shown as it stands.
        if (c.keepTabs)
            EXPECT_EQ(ShownText(shown), shown) << c.what;
    }
}

TEST(WholeCharactersLength, HoldsBackOnlyACharacterStillToCome)
{
    // Only an end that could still become a character is held back. In a E4 B8, E4 announces three
    // bytes and two are there, so the answer is 1. In ab ED A0, that pair could only begin a
    // surrogate, so waiting is useless and all 4 bytes pass. In D6 D0 CE C4, the last byte may
    // start a two-byte character, which gives 3.
    const struct {
        const char* what;
        std::string bytes;
        size_t whole;
    } cases[] = {
        {"ASCII", "abc", 3},
        {"a whole character at the end", "a\xE4\xB8\xAD", 4},
        {"two bytes of three", "a\xE4\xB8", 1},
        {"one byte of three", "ab\xE4", 2},
        {"one byte of two", "ab\xC3", 2},
        {"three bytes of four", "\xF0\x9F\x98", 0},
        {"two bytes of four after a whole one", "\xC2\xB5\xF0\x9F", 2},
        {"a lone continuation byte is no start", "ab\x80", 3},
        {"an overlong start never completes", "ab\xC0", 3},
        {"nor does one beyond Unicode", "ab\xF5", 3},
        {"nor a surrogate's start", "ab\xED\xA0", 4},
        {"nor a cut character with ASCII in it", "\xE4z", 2},
        {"a last byte that may start one is held back, whatever came before", "\xD6\xD0\xCE\xC4", 3},
        {"nothing", "", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WholeCharactersLength(c.bytes), c.whole) << c.what;
}

// A text cut at WholeCharactersLength, its rest put before the next piece,
// is handed on in whole characters whatever the pieces' sizes.
TEST(WholeCharactersLength, CutsATextIntoWholeCharacters)
{
    // Each repetition is 10 bytes, with characters of one, two, three and four bytes, so the text
    // has 400.
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += "a\xC2\xB5\xE4\xB8\xAD\xF0\x9F\x98\x80";
    // Sizes such as 3, 7 and 9 share no factor with 10, so their cuts fall at every position
    // within the repeated group.
    for (size_t piece = 1; piece <= 9; ++piece) {
        std::string pending;
        std::string joined;
        for (size_t at = 0; at < text.size(); at += piece) {
            pending += text.substr(at, piece);
            // With pieces of 2, the first is a C2: 1 byte is whole and C2 waits. The next brings
            // B5 E4, so C2 B5 E4 gives 2 and E4 waits.
            const size_t whole = WholeCharactersLength(pending);
            EXPECT_EQ(FirstNotUtf8(pending.substr(0, whole)), std::string::npos) << piece;
            joined += pending.substr(0, whole);
            pending.erase(0, whole);
            // The longest character has four bytes, so an unfinished one leaves at most three
            // waiting.
            EXPECT_LT(pending.size(), 4u);
        }
        EXPECT_EQ(joined + pending, text) << piece;
        // The text ends on a whole character, so nothing may be left waiting after the last piece.
        EXPECT_EQ(pending, "") << piece;
    }
}

}  // namespace
