// The catalog changes (config/CatalogChange.h), each loaded from a small
// configuration file, made and saved as the commands do: the file after it
// is a golden file (the lines the change owns rewritten in place, notes,
// unknown keys, other sections and the list of a series [MCU] does not name
// kept), and reads back as the record that was saved. Refusals name what
// they refuse and leave the record as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "config/CatalogChange.h"
#include "config/ConfigFile.h"
#include "config/ConfigSession.h"
#include "config/DriverConfig.h"
#include "config/SelectionRules.h"
#include "ScratchApp.h"
#include "support/HostText.h"
#include "support/TestSupport.h"

namespace {

using Change = std::function<bool(DriverConfig&, const ConfigLoadReport&, CatalogFileEdits&, std::string*)>;

// One change that must succeed on catalog/input.ini, and the file that saving it must produce.
struct GoldenCase {
    const char* golden;  // tests/data/catalog/<golden>
    Change change;
};

// Each entry starts from a fresh copy of the input, so the order does not matter. The lambdas fit
// functions with different parameters to the one Change signature; parameters a change does not
// need stay unnamed.
const GoldenCase kGoldenCases[] = {
    {"remove_uart.ini",
     [](DriverConfig& c, const ConfigLoadReport& r, CatalogFileEdits&, std::string* e) {
         // The lower-case name has to find the IP listed as UART: names are looked up without
         // regard to case.
         return RemoveIp(c, "uart", r.notHeld, e);
     }},
    {"rename_gpio.ini",
     [](DriverConfig& c, const ConfigLoadReport& r, CatalogFileEdits& edits, std::string* e) {
         // The change fills in edits, which the test then hands to SaveConfig together with the
         // record.
         return RenameIp(c, "gpio", "PORT", r.notHeld, &edits, e);
     }},
    // A new letter case is a new name for the generated lines.
    {"rename_case.ini",
     [](DriverConfig& c, const ConfigLoadReport& r, CatalogFileEdits& edits, std::string* e) {
         return RenameIp(c, "ADC", "Adc", r.notHeld, &edits, e);
     }},
    {"ip_series_set.ini",
     [](DriverConfig& c, const ConfigLoadReport&, CatalogFileEdits&, std::string* e) {
         return SetIpSeries(c, "SPI", {"zr5a1", "ZR7A1"}, SeriesListChange::Set, e);
     }},
    {"ip_series_add_remove.ini",
     [](DriverConfig& c, const ConfigLoadReport&, CatalogFileEdits&, std::string* e) {
         // Both changes go into one save. If the first fails, && skips the second, so the error
         // text is still that of the first.
         return SetIpSeries(c, "UART", {"ZR5A1"}, SeriesListChange::Add, e) &&
                SetIpSeries(c, "GPIO", {"ZR7A1"}, SeriesListChange::Remove, e);
     }},
    {"series_add_like.ini",
     [](DriverConfig& c, const ConfigLoadReport& r, CatalogFileEdits&, std::string* e) {
         // keptLists tells AddSeries which IP lists the file holds for series that [MCU] does not
         // name; a new code that matches one is refused, as the zr9x1 case below shows.
         return AddSeries(c, "ZR8C1", "KQ8800; KQ8810", "zr5a1", r.keptLists, e);
     }},
    {"series_add_catalog.ini",
     [](DriverConfig& c, const ConfigLoadReport& r, CatalogFileEdits&, std::string* e) {
         return AddSeries(c, "ZR8C1", "KQ8800", "", r.keptLists, e);
     }},
    // The current series goes: the first becomes current.
    {"series_remove_current.ini",
     [](DriverConfig& c, const ConfigLoadReport&, CatalogFileEdits& edits, std::string* e) {
         return RemoveSeries(c, "ZR5A1", &edits, e);
     }},
    {"series_parts.ini",
     [](DriverConfig& c, const ConfigLoadReport&, CatalogFileEdits&, std::string* e) {
         return SetSeriesParts(c, "ZR7A1", "KQ4410;KQ4460;KQ4470", e);
     }},
};

// Gives each test its own copy of the catalog input at m_path and a session pointed at it. Nothing
// is loaded yet, so a test may write another file first and then load.
class CatalogChange : public ScratchAppTest {
protected:
    void SetUp() override
    {
        ScratchAppTest::SetUp();
        // The same host path conversion is applied to the input here and to the golden files
        // later, so the two sides can be compared exactly.
        WriteFileOrDie(m_path, WithHostPathValue(TestData("catalog/input.ini")));
        m_session.SetFilePath(m_path);
    }

    // Replaces the live record and the load report with what the file says, which also undoes
    // changes that were not saved. A failed ASSERT here leaves only this helper; the calling test
    // goes on.
    void Load()
    {
        std::string error;
        ASSERT_EQ(m_session.LoadConfig(&error, ConfigLoadMode::ReadOnly), 1) << error;
    }
};

TEST_F(CatalogChange, EachChangeRewritesItsLinesInPlaceAndReadsBack)
{
    for (const GoldenCase& test : kGoldenCases) {
        SCOPED_TRACE(test.golden);
        // The save of the previous case has rewritten this file, so the input is put back before
        // each load.
        WriteFileOrDie(m_path, WithHostPathValue(TestData("catalog/input.ini")));
        Load();
        // A new object for each case, or the save would also see the edits of the cases before.
        CatalogFileEdits edits;
        std::string error;
        ASSERT_TRUE(test.change(m_session.Live(), m_session.LastLoadReport(), edits, &error)) << error;
        std::string notice;
        ASSERT_EQ(m_session.SaveConfig(&error, &notice, &edits), 1) << error;
        EXPECT_EQ(notice, "");
        EXPECT_EQ(ReadFileOrDie(m_path), WithHostPathValue(TestData(std::string("catalog/") + test.golden)));

        // What was saved is what the file now says, byte for byte.
        const auto saved = std::make_unique<DriverConfig>(m_session.Live());
        // This load overwrites the live record, so the copy has to be taken first. The copy is on
        // the heap because the record has tables for up to 16 series of 256 IPs, which is much for
        // a stack.
        Load();
        EXPECT_EQ(m_session.LastLoadReport().warnings, std::vector<std::string>());
        // The comparison covers the whole record, including bytes behind the end of a text and
        // rows past the last one. A change must therefore clear what it frees: with one of three
        // rows removed, leftovers in the third would differ from a fresh load.
        EXPECT_EQ(std::memcmp(saved.get(), &m_session.Live(), sizeof(DriverConfig)), 0);
    }
}

TEST_F(CatalogChange, ChangesFollowTheSeriesLists)
{
    Load();
    DriverConfig& config = m_session.Live();
    std::string error;
    // Made like ZR5A1: its IPs, order and selection, available where they are there.
    ASSERT_TRUE(AddSeries(config, "ZR8C1", "KQ8800", "ZR5A1", {}, &error)) << error;
    const int added = FindMcuBySeries(config, "ZR8C1");
    // The input has ZR7A1 in row 0, ZR5A1 in row 1 and ALL last. The new series goes in before
    // ALL, so it gets row 2 and ALL moves to row 3.
    ASSERT_EQ(added, 2);
    EXPECT_STREQ(config.mcus[3].series, "ALL");
    // Adding a series does not select it: the current one keeps its name and, being before the new
    // row, its index.
    EXPECT_STREQ(config.mcuName, "ZR5A1");
    EXPECT_EQ(config.mcuIndex, 1);
    // An ASSERT, since the loop below reads rows 0 to 2.
    ASSERT_EQ(IpRowCount(config, added), 3);
    const char* names[] = {"ADC", "GPIO", "UART"};
    // UART is copied into the new list although ZR5A1 does not have it available, so it is there
    // with both flags 0.
    const int available[] = {1, 1, 0};
    const int checked[] = {1, 1, 0};
    for (int i = 0; i < 3; ++i) {
        EXPECT_STREQ(config.ipTables[added][i].name, names[i]);
        EXPECT_EQ(config.ipTables[added][i].available, available[i]) << names[i];
        EXPECT_EQ(config.ipTables[added][i].checked, checked[i]) << names[i];
    }
    // Every row of an IP repeats its series list.
    for (int t = 0; t < McuRowCount(config); ++t) {
        // The row count includes ALL, so its table is checked as well as those of the series.
        for (int i = 0; i < IpRowCount(config, t); ++i) {
            const IpEntry& row = config.ipTables[t][i];
            const bool onNew = std::strcmp(row.name, "ADC") == 0 || std::strcmp(row.name, "GPIO") == 0;
            // The new code must be in the lists of ADC and GPIO, which the model series has, and
            // in no other; a row missed in one table would show here with its table number.
            EXPECT_EQ(std::strstr(row.seriesFilter, "ZR8C1") != nullptr, onNew) << row.name << " in " << t;
        }
    }
    // Removing a series takes its code out of the lists, and the rows
    // before it keep their numbers.
    ASSERT_TRUE(RemoveSeries(config, "ZR7A1", nullptr, &error)) << error;
    EXPECT_STREQ(config.mcuName, "ZR5A1");
    // ZR7A1 was row 0, so ZR5A1 moves from index 1 to 0 while it stays current. The index has to
    // follow the name, or CurrentIpTable would read another series' list.
    EXPECT_EQ(config.mcuIndex, 0);
    for (int t = 0; t < McuRowCount(config); ++t) {
        for (int i = 0; i < IpRowCount(config, t); ++i)
            EXPECT_EQ(std::strstr(config.ipTables[t][i].seriesFilter, "ZR7A1"), nullptr);
    }
    // UART was on ZR7A1 alone: now on none.
    EXPECT_EQ(CurrentIpTable(config)[2].available, 0);
}

// One change that must return false, with the exact message it must give. An empty error marks the
// one case whose message is checked in parts.
struct Refusal {
    const char* what;
    Change change;
    std::string error;
    // One call, refused: the record is as it was. Otherwise the changes
    // before the refused one stand (the command then saves nothing).
    bool single = true;
};

// Repeats piece until the text is long enough, then cuts it to exactly length characters; piece
// must not be empty, or the loop would not end. For 256 and the 7 characters of "KQ4410;", 37
// repeats give 259 characters, of which the last 3 are cut.
std::string LongText(size_t length, const std::string& piece)
{
    std::string text;
    while (text.size() < length)
        text += piece;
    return text.substr(0, length);
}

TEST_F(CatalogChange, RefusalsNameWhatCannotBeHeldAndChangeNothing)
{
    const std::string long63(63, 'P');
    const Refusal refusals[] = {
        {"unknown IP",
         [](DriverConfig& c, const ConfigLoadReport& r, CatalogFileEdits&, std::string* e) {
             return RemoveIp(c, "USB", r.notHeld, e);
         },
         "USB: no such IP in the configuration"},
        {"rename onto another IP",
         [](DriverConfig& c, const ConfigLoadReport& r, CatalogFileEdits& edits, std::string* e) {
             return RenameIp(c, "GPIO", "adc", r.notHeld, &edits, e);
         },
         "adc: already an IP of the configuration (in the list of series ZR7A1)"},
        {"rename to no identifier",
         [](DriverConfig& c, const ConfigLoadReport& r, CatalogFileEdits& edits, std::string* e) {
             return RenameIp(c, "GPIO", "GPIO-2", r.notHeld, &edits, e);
         },
         "GPIO-2: not a C identifier (a letter or '_', then letters, digits and '_'), which an IP name must be to "
         "be generated"},
        {"rename beyond the name's capacity",
         [](DriverConfig& c, const ConfigLoadReport& r, CatalogFileEdits& edits, std::string* e) {
             // 64 characters is one more than a name can hold, so this tests the limit itself.
             return RenameIp(c, "GPIO", std::string(64, 'G'), r.notHeld, &edits, e);
         },
         std::string(64, 'G') + ": an IP name has at most 63 bytes of UTF-8; this one has 64 characters"},
        {"series list beyond its capacity",
         [](DriverConfig& c, const ConfigLoadReport&, CatalogFileEdits&, std::string* e) {
             // ZR7A1;ZR5A1 and twelve codes of 20 characters: 263 characters.
             for (int i = 0; i < 12; ++i) {
                 // Each code is 1 + 2 + 17 = 20 characters. The two codes of the input with their
                 // separator take 11, and twelve times a separator and a code adds 252, which
                 // makes 263. Numbering from 10 keeps the lengths equal, and no code is part of
                 // another, which AddSeries would refuse.
                 std::string code = "Q" + std::to_string(10 + i) + std::string(17, 'X');
                 if (!AddSeries(c, code, "KQ", "", {}, e))
                     return false;
             }
             std::vector<std::string> all;
             for (int m = 0; m < McuRowCount(c); ++m) {
                 // ALL has to be left out: SetIpSeries refuses a list that names it, and that
                 // message would come instead of the one about length.
                 if (std::strcmp(c.mcus[m].series, "ALL") != 0)
                     all.emplace_back(c.mcus[m].series);
             }
             return SetIpSeries(c, "SPI", all, SeriesListChange::Set, e);
         },
         "",
         false},
        {"a 17th series",
         [](DriverConfig& c, const ConfigLoadReport&, CatalogFileEdits&, std::string* e) {
             // ZR7A1, ZR5A1 and ALL are 3 rows, and these 13 fill all 16, so each call in the loop
             // must succeed and Q99 is the first without room.
             for (int i = 0; i < 13; ++i) {
                 if (!AddSeries(c, "Q" + std::to_string(10 + i), "KQ", "", {}, e))
                     return false;
             }
             return AddSeries(c, "Q99", "KQ", "", {}, e);
         },
         "Q99: the configuration holds 16 series (with ALL), the most ravel_tool can hold",
         false},
        {"parts beyond their capacity",
         [](DriverConfig& c, const ConfigLoadReport&, CatalogFileEdits&, std::string* e) {
             return SetSeriesParts(c, "ZR7A1", LongText(256, "KQ4410;"), e);
         },
         "ZR7A1: a parts text of 256 characters, longer than the 255 a parts text can have"},
        {"a series code beyond its capacity",
         [](DriverConfig& c, const ConfigLoadReport& r, CatalogFileEdits&, std::string* e) {
             return AddSeries(c, std::string(64, 'Z'), "KQ", "", r.keptLists, e);
         },
         std::string(64, 'Z') + ": a series code has at most 63 characters; this one has 64 characters"},
        {"a code inside another",
         [](DriverConfig& c, const ConfigLoadReport& r, CatalogFileEdits&, std::string* e) {
             // Series lists are searched for a code as plain text, so "ZR7" would be found inside
             // "ZR7A1". The order matters little to the user but the refusal has to come before a
             // row is added.
             return AddSeries(c, "ZR7", "KQ", "", r.keptLists, e);
         },
         "ZR7: part of the code of series ZR7A1, and an IP whose series list names ZR7A1 would be available on ZR7 "
         "too (a code counts wherever a series list holds it)"},
        {"the list the file keeps for a series [MCU] does not name",
         [](DriverConfig& c, const ConfigLoadReport& r, CatalogFileEdits&, std::string* e) {
             // The code is typed in lower case and still has to match the section [IP_list_ZR9X1];
             // the message repeats it as typed.
             return AddSeries(c, "zr9x1", "KQ", "", r.keptLists, e);
         },
         "zr9x1: the configuration file keeps an IP list for it, [IP_list_ZR9X1], which no series of [MCU] owns; "
         "to take that list as it stands, add the line zr9x1=\"<parts>\" to [MCU] by hand, or remove the section "
         "first"},
        {"ALL",
         [](DriverConfig& c, const ConfigLoadReport&, CatalogFileEdits& edits, std::string* e) {
             return RemoveSeries(c, "all", &edits, e);
         },
         "ALL: the list of every IP, which the configuration always has"},
        {"a series list naming ALL",
         [](DriverConfig& c, const ConfigLoadReport&, CatalogFileEdits&, std::string* e) {
             // One code that is not allowed refuses the whole list; ZR7A1, valid and named first,
             // must not be applied.
             return SetIpSeries(c, "SPI", {"ZR7A1", "ALL"}, SeriesListChange::Set, e);
         },
         "ALL: every IP is available on ALL, which no series list names"},
        {"the last series",
         [](DriverConfig& c, const ConfigLoadReport&, CatalogFileEdits& edits, std::string* e) {
             // The first removal succeeds and leaves ZR5A1 as the only series beside ALL, so the
             // second is refused.
             return RemoveSeries(c, "ZR7A1", &edits, e) && RemoveSeries(c, "ZR5A1", &edits, e);
         },
         "ZR5A1: the only series of the configuration, which needs one",
         false},
        // An empty list would be read back as the built-in catalog.
        {"the last IP of a list",
         [](DriverConfig& c, const ConfigLoadReport& r, CatalogFileEdits&, std::string* e) {
             // ZR5A1 lists ADC, GPIO and UART. The first two removals stand, and the third would
             // empty that list.
             return RemoveIp(c, "ADC", r.notHeld, e) && RemoveIp(c, "GPIO", r.notHeld, e) &&
                    RemoveIp(c, "UART", r.notHeld, e);
         },
         "UART: the only IP of the list of series ZR5A1, which would be empty (an empty list is read as the "
         "built-in catalog)",
         false},
    };
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.what);
        // Nothing in this test saves, so loading again gives each case the unchanged input, even
        // after one that left its earlier changes in the record.
        Load();
        const auto before = std::make_unique<DriverConfig>(m_session.Live());
        CatalogFileEdits edits;
        std::string error;
        const bool done = refusal.change(m_session.Live(), m_session.LastLoadReport(), edits, &error);
        if (refusal.error.empty()) {
            // The series list case: its text is checked by its length.
            ASSERT_FALSE(done);
            // rfind with position 0 matches only at the start, so this tests a prefix. The rest of
            // the long code list is skipped, and the next line looks for the end of the message.
            EXPECT_EQ(error.rfind("SPI: its series list would be 263 characters (ZR7A1;ZR5A1;Q10XX", 0), 0u) << error;
            EXPECT_NE(error.find("), longer than the 255 a series list can have"), std::string::npos) << error;
            continue;
        }
        EXPECT_FALSE(done);
        EXPECT_EQ(error, refusal.error);
        // The byte comparison also catches a change that fails halfway and leaves part of its work
        // behind.
        if (refusal.single)
            EXPECT_EQ(std::memcmp(before.get(), &m_session.Live(), sizeof(DriverConfig)), 0);
    }
}

// The file holds IPs of a series beyond the 256 the record holds: removing
// one would let the save take the first of them for a dropped line.
TEST_F(CatalogChange, RemovingFromAListBeyondItsCapacityIsRefused)
{
    // A file with one series, so that the list under test is also the current one and nothing else
    // can cause the refusal.
    std::string text = "[Config]\r\nPath=\"\"\r\nMCU=\"ZR7A1\"\r\n\r\n[MCU]\r\nZR7A1=\"KQ1\"\r\n\r\n[IP_list_ZR7A1]\r\n";
    // Writes 257 lines, IP0 to IP256. The record takes the first 256, up to IP255, and the load
    // reports IP256 in notHeld.
    for (int i = 0; i < MAX_IP_ENTRIES + 1; ++i)
        text += "IP" + std::to_string(i) + "=true,\"ZR7A1\"\r\n";
    WriteFileOrDie(m_path, text);
    std::string error;
    // Called directly rather than through Load, whose ASSERT demands a result of 1; what matters
    // here is the report checked next.
    m_session.LoadConfig(&error, ConfigLoadMode::ReadOnly);
    ASSERT_EQ(m_session.LastLoadReport().notHeld.size(), 1u);
    // IP3 is held in the record, yet its removal is refused because of the one entry in notHeld
    // for the same series.
    EXPECT_FALSE(RemoveIp(m_session.Live(), "IP3", m_session.LastLoadReport().notHeld, &error));
    EXPECT_EQ(error, "IP3: the list of series ZR7A1 in the configuration file holds more than the 256 IPs ravel_tool "
                     "can hold, and a save without it would drop the first of the others; remove its lines there by "
                     "hand");
    // The IP beyond is named as such, not as unknown.
    EXPECT_FALSE(RemoveIp(m_session.Live(), "IP256", m_session.LastLoadReport().notHeld, &error));
    EXPECT_EQ(error, "IP256: listed for series ZR7A1 in the configuration file, but ravel_tool cannot hold it (see "
                     "the warning above); change its line there by hand");
}

}  // namespace
