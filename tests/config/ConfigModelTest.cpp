/*
 * Checks what a DriverConfig holds after a first run, how text is stored in its fixed-size fields,
 * and which edits the change check reports. Records from FirstRunConfig are compared with tables
 * written out here, while records from NewConfig start empty and show the filling and storing
 * functions on their own. The change tests hold a live record beside a saved one, alter a copy of
 * the live one and expect 1 or 0 from IsConfigDirty. The last test takes the same question through
 * a ConfigSession, where the record to compare with comes from a save.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>

#include "config/ConfigSession.h"
#include "config/DriverConfig.h"
#include "config/SelectionRules.h"
#include "platform/Platform.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

TEST(DefaultTables, SixMcuRowsAndTheCatalog)
{
    auto config = FirstRunConfig();
    const char* series[] = {"ZR7A1", "ZR5A1", "ZR5B1", "ZR5C1", "ZR7B1", "ALL"};
    const char* parts[] = {"KQ4410;KQ4460", "KQ2260", "KQ22M8", "KQ2210", "KQ4490", "ALL"};
    ASSERT_EQ(McuRowCount(*config), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_STREQ(config->mcus[i].series, series[i]);
        EXPECT_STREQ(config->mcus[i].parts, parts[i]);
    }
    // The parts list has one entry per used MCU row, in row order. A text such as "KQ4410;KQ4460"
    // stays a single entry and is not split at the semicolon.
    std::vector<std::string> expectedParts(parts, parts + 6);
    EXPECT_EQ(GetMcuPartsList(*config), expectedParts);
    // The loop runs to MAX_MCU_ENTRIES rather than to the six used MCU rows, because tables
    // without an MCU row of their own are filled with the catalog as well.
    for (int t = 0; t < MAX_MCU_ENTRIES; ++t) {
        ASSERT_EQ(IpRowCount(*config, t), 27) << "table " << t;
        EXPECT_STREQ(config->ipTables[t][0].name, "KEYBOARD");
        EXPECT_STREQ(config->ipTables[t][26].name, "PROTECT");
    }
    EXPECT_STREQ(config->mcuName, "ZR7A1");
    EXPECT_EQ(config->mcuIndex, 0);
}

TEST(DefaultTables, AvailabilityPerSeriesAfterFirstRun)
{
    struct Expect {
        int table;
        int available;
        std::vector<std::string> unavailable;
    };
    // Each line adds up to the 27 catalog rows, for example 19 available and 8 unavailable on
    // table 3. The names are compared as an ordered vector, so they must be listed in row order.
    // Table 5 belongs to the ALL row, which leaves nothing unavailable.
    const Expect expects[] = {
        {0, 22, {"COMP", "CRS", "DIV", "OPAMP", "SQRT"}},
        {1, 22, {"DAC", "DIV", "OPAMP", "RTC", "SQRT"}},
        {2, 22, {"AES", "CAN", "CRS", "DAC", "RTC"}},
        {3, 19, {"AES", "BKP", "CAN", "CRS", "DAC", "OPAMP", "RTC", "SQRT"}},
        {4, 22, {"AES", "CRS", "DAC", "RTC", "SQRT"}},
        {5, 27, {}},
    };
    auto config = FirstRunConfig();
    for (const Expect& e : expects) {
        int available = 0;
        std::vector<std::string> unavailable;
        for (int i = 0; i < IpRowCount(*config, e.table); ++i) {
            const IpEntry& row = config->ipTables[e.table][i];
            // A first run ticks exactly the rows that suit the series, so the two flags agree on
            // used rows.
            EXPECT_EQ(row.checked, row.available) << row.name << " on table " << e.table;
            if (row.available)
                ++available;
            else
                unavailable.emplace_back(row.name);
        }
        EXPECT_EQ(available, e.available) << "table " << e.table;
        EXPECT_EQ(unavailable, e.unavailable) << "table " << e.table;
    }
}

TEST(DefaultTables, FillingLeavesUsedTablesAlone)
{
    auto config = NewConfig();
    // One used row is enough to make a table count as used. MCU row 0 and IP table 3 get one each,
    // while IP table 2 stays empty and must receive the full catalog.
    CopyText(config->mcus[0].series, "X1");
    CopyText(config->ipTables[3][0].name, "ONLY");
    FillDefaultMcuTable(*config);
    FillDefaultIpTables(*config);
    EXPECT_STREQ(config->mcus[0].series, "X1");
    EXPECT_EQ(McuRowCount(*config), 1) << "a used MCU table is not extended";
    EXPECT_EQ(IpRowCount(*config, 3), 1) << "a table with one used row is not refilled";
    EXPECT_EQ(IpRowCount(*config, 2), 27);
}

TEST(FirstRunFolder, DriverSubFolderOrTheExecutablesFolder)
{
    ScratchDir dir;
    const std::string exe = dir / "ravel_tool";
    const std::string sep(1, PathSeparator());

    // This has to run before the driver folder is created: without that folder the result is the
    // executable's folder with a trailing separator, and with it the subfolder without one.
    auto without = FirstRunConfig(exe);
    EXPECT_EQ(std::string(without->folder), dir.Path() + sep);

    fs::create_directory(dir / "driver");
    auto with = FirstRunConfig(exe);
    EXPECT_EQ(std::string(with->folder), dir.Path() + sep + "driver");

    auto none = FirstRunConfig("");
    EXPECT_STREQ(none->folder, "");
}

TEST(FirstRunFolder, AFolderTooLongStaysEmptyRatherThanCut)
{
    // The directory part alone is FOLDER_SIZE + 1 characters, more than the FOLDER_SIZE - 1 bytes
    // a folder may take.
    std::string deep = "/" + std::string(FOLDER_SIZE, 'd') + "/ravel_tool";
    auto config = FirstRunConfig(deep);
    EXPECT_STREQ(config->folder, "");
}

TEST(Texts, CutToTheFieldButFoldersAreRefused)
{
    auto config = NewConfig();
    // The text is longer than the field, so the stored length shows that the cut leaves room for
    // the terminator.
    CopyText(config->mcuName, std::string(NAME_SIZE + 8, 'M'));
    EXPECT_EQ(std::strlen(config->mcuName), sizeof config->mcuName - 1);

    std::string error;
    ASSERT_TRUE(SetConfigFolder(*config, "/srv/driver", &error));
    // Any path the systems take fits: Linux's 4,096 bytes, and a Windows
    // long path of 32,767 characters even when each takes three bytes.
    EXPECT_TRUE(SetConfigFolder(*config, "/" + std::string(4095, 'f'), &error)) << error;
    std::string wide;
    // Each pass adds three bytes, so the loop ends at exactly 98301 bytes, which is 32767
    // characters.
    while (wide.size() < 3 * 32767)
        wide += "\xe4\xb8\xad";  // 中
    EXPECT_TRUE(SetConfigFolder(*config, wide, &error)) << error;
    // Beyond it a folder is refused, never cut, and the message counts characters.
    EXPECT_FALSE(SetConfigFolder(*config, wide + "\xe4\xb8\xad/x", &error));
    // The refused text adds one three-byte character and "/x" to the 98301 bytes: 98306 bytes, but
    // only 32767 + 1 + 2 = 32770 characters.
    EXPECT_EQ(error, wide + "\xe4\xb8\xad/x: folder path too long (32770 characters, 98306 bytes in UTF-8; at most " +
                         std::to_string(FOLDER_SIZE - 1) + " bytes in UTF-8)");
    EXPECT_EQ(std::string(config->folder), wide) << "a refused folder leaves the old one";
}

// Starts each test with two separately built records that already compare as equal, so a later 1
// can only come from what the test changed.
class DirtyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        live = FirstRunConfig();
        saved = FirstRunConfig();
        ASSERT_EQ(IsConfigDirty(*live, *saved), 0);
    }
    std::unique_ptr<DriverConfig> live;
    std::unique_ptr<DriverConfig> saved;
};

TEST_F(DirtyTest, WhatCountsAsAChange)
{
    struct Case {
        const char* what;
        void (*change)(DriverConfig&);
        int dirty;
    };
    // Names and series are compared without regard to letter case, the folder with it. mcuIndex
    // and available do not count as changes. An IP row takes part only if its name is set, and an
    // MCU row only if its series is set. Row 200 lies far behind the 27 catalog rows, so the
    // comparison must not stop at the first empty row.
    const Case cases[] = {
        {"mcuName case only", [](DriverConfig& c) { CopyText(c.mcuName, "zr7a1"); }, 0},
        {"mcuName", [](DriverConfig& c) { CopyText(c.mcuName, "ZR5A1"); }, 1},
        {"mcuIndex only", [](DriverConfig& c) { c.mcuIndex = 3; }, 0},
        {"available only", [](DriverConfig& c) { c.ipTables[0][0].available = 0; }, 0},
        {"folder", [](DriverConfig& c) { CopyText(c.folder, "/elsewhere"); }, 1},
        // Two folders differing in case are two folders on this host.
        {"folder case", [](DriverConfig& c) { CopyText(c.folder, "/OPT/TOOL/"); }, 1},
        {"checked", [](DriverConfig& c) { c.ipTables[2][0].checked = 0; }, 1},
        {"IP name case", [](DriverConfig& c) { CopyText(c.ipTables[2][5].name, "can"); }, 0},
        {"IP filter", [](DriverConfig& c) { CopyText(c.ipTables[15][26].seriesFilter, "ZR7A1"); }, 1},
        {"row on one side only", [](DriverConfig& c) { CopyText(c.ipTables[7][200].name, "NEW"); }, 1},
        {"fields behind an empty name",
         [](DriverConfig& c) {
             // The name of this row stays empty on both sides, so neither value may be noticed.
             c.ipTables[7][200].checked = 1;
             CopyText(c.ipTables[7][200].seriesFilter, "junk");
         },
         0},
        {"MCU parts", [](DriverConfig& c) { CopyText(c.mcus[1].parts, "KQ9999"); }, 1},
        {"MCU series case", [](DriverConfig& c) { CopyText(c.mcus[1].series, "zr5a1"); }, 0},
        {"parts behind an empty series", [](DriverConfig& c) { CopyText(c.mcus[9].parts, "junk"); }, 0},
        {"MCU row added", [](DriverConfig& c) { CopyText(c.mcus[6].series, "ZR9"); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case keeps one change from leaking into the next.
        auto changed = std::make_unique<DriverConfig>(*live);
        c.change(*changed);
        EXPECT_EQ(IsConfigDirty(*changed, *saved), c.dirty);
    }
}

TEST_F(DirtyTest, TheSessionsRecords)
{
    // The saved record is what the last save wrote.
    ScratchDir dir;
    ConfigSession m_session(dir / "ravel_tool");
    m_session.SetFilePath(dir / "ravel_tool.ini");
    // SaveConfig writes the live record, so it is set first; after the save, the session compares
    // against this content.
    m_session.Live() = *saved;
    std::string error;
    ASSERT_EQ(m_session.SaveConfig(&error), 1) << error;
    m_session.Live() = *live;
    EXPECT_EQ(m_session.IsConfigDirty(), 0);
    // Row 0 of table 0 is ticked after a first run, so clearing it is a real difference from the
    // saved record.
    m_session.Live().ipTables[0][0].checked = 0;
    EXPECT_EQ(m_session.IsConfigDirty(), 1);
    const std::vector<std::string>& parts = GetMcuPartsList(m_session.Live());
    EXPECT_EQ(parts.size(), 6u);
    EXPECT_EQ(parts.back(), "ALL");
}

}  // namespace
