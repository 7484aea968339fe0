// The change check compares fields a word at a time; these cases put the one
// difference at every byte of a field, so each word boundary and the field's
// last byte are covered, for each kind of field it compares.
#include <gtest/gtest.h>

#include <string>

#include "config/DriverConfig.h"

namespace {

struct Field {
    const char* what;
    char* (*at)(DriverConfig&);
    size_t size;
};

const Field kFields[] = {
    {"mcuName", [](DriverConfig& c) { return c.mcuName; }, NAME_SIZE},
    {"IP name", [](DriverConfig& c) { return c.ipTables[9][100].name; }, NAME_SIZE},
    {"IP filter", [](DriverConfig& c) { return c.ipTables[15][255].seriesFilter; }, TEXT_SIZE},
    {"MCU series", [](DriverConfig& c) { return c.mcus[15].series; }, NAME_SIZE},
    {"MCU parts", [](DriverConfig& c) { return c.mcus[15].parts; }, TEXT_SIZE},
};

// Both records hold the same text of `length` letters in every field; the
// saved one then gets the change at position `pos` of one field.
int DirtyAfter(const Field& field, size_t length, size_t pos, void (*change)(char* text, size_t pos))
{
    static DriverConfig live, saved;
    ClearConfig(live);
    // Letters of both cases, so that flipping the case bit keeps a letter.
    std::string text;
    for (size_t i = 0; i < length; ++i)
        text.push_back(static_cast<char>((i % 2 ? 'a' : 'A') + i % 26));
    // Every row a used row, so every field is compared.
    CopyText(live.mcuName, text);
    CopyText(live.ipTables[9][100].name, text);
    CopyText(live.ipTables[15][255].name, "LAST");
    CopyText(live.ipTables[15][255].seriesFilter, text);
    CopyText(live.mcus[15].series, text);
    CopyText(live.mcus[15].parts, text);
    saved = live;
    change(field.at(saved), pos);
    return IsConfigDirty(live, saved);
}

TEST(DirtyFields, OneDifferenceAtEveryPosition)
{
    for (const Field& field : kFields) {
        const size_t length = field.size - 1;
        for (size_t pos = 0; pos < length; ++pos) {
            SCOPED_TRACE(std::string(field.what) + " position " + std::to_string(pos));
            // Another letter.
            EXPECT_EQ(DirtyAfter(field, length, pos, [](char* t, size_t p) { t[p] = t[p] == 'x' ? 'y' : 'x'; }), 1);
            // The same letter in the other case.
            EXPECT_EQ(DirtyAfter(field, length, pos, [](char* t, size_t p) { t[p] ^= 0x20; }), 0);
            // The text ends early on one side.
            EXPECT_EQ(DirtyAfter(field, length, pos, [](char* t, size_t p) { t[p] = '\0'; }), 1);
            // Bytes that differ by the case bit but are no letters.
            EXPECT_EQ(DirtyAfter(field, length, pos, [](char* t, size_t p) { t[p] = '@'; }), 1);
            EXPECT_EQ(DirtyAfter(field, length, pos,
                                 [](char* t, size_t p) { t[p] = static_cast<char>(0xC1); }),
                      1);
        }
        // Bytes behind the terminator do not count, wherever it stands.
        for (size_t length2 : {0u, 1u, 7u, 8u, 9u, 16u, static_cast<unsigned>(field.size) - 2}) {
            SCOPED_TRACE(std::string(field.what) + " text of " + std::to_string(length2));
            EXPECT_EQ(DirtyAfter(field, length2, length2 + 1, [](char* t, size_t p) { t[p] = 'J'; }), 0);
        }
    }
}

TEST(DirtyFields, CaseFoldingIsForAsciiLettersOnly)
{
    const Field& field = kFields[2];
    const struct {
        char a;
        char b;
        int dirty;
    } pairs[] = {{'A', 'a', 0}, {'Z', 'z', 0}, {'M', 'm', 0}, {'@', '`', 1}, {'[', '{', 1},
                 {'^', '~', 1}, {'\xC0', '\xE0', 1}, {'\xDA', '\xFA', 1}, {'0', '\x10', 1}};
    for (const auto& pair : pairs) {
        static char a, b;
        a = pair.a;
        b = pair.b;
        SCOPED_TRACE(std::to_string(static_cast<unsigned char>(a)) + " vs " +
                     std::to_string(static_cast<unsigned char>(b)));
        static DriverConfig live, saved;
        ClearConfig(live);
        CopyText(live.ipTables[15][255].name, "LAST");
        for (size_t pos : {0u, 7u, 8u, 200u}) {
            CopyText(live.ipTables[15][255].seriesFilter, std::string(230, 'k'));
            saved = live;
            live.ipTables[15][255].seriesFilter[pos] = a;
            field.at(saved)[pos] = b;
            EXPECT_EQ(IsConfigDirty(live, saved), pair.dirty) << "at " << pos;
        }
    }
}

}  // namespace
