/*
 * Checks the rules that decide which IP rows suit an MCU series and how the selection may change.
 * A series is matched against a row's filter to give its available flag, and that flag then limits
 * what may be checked. Selecting an MCU sets mcuIndex, which picks the IP table that ToggleIp,
 * ApplySelectAll and SelectAllState work on, so those tests call SelectMcu first. Some tests build
 * small tables by hand, others use the first-run tables.
 */
#include <gtest/gtest.h>

#include <memory>

#include "config/ConfigSession.h"
#include "config/DriverConfig.h"
#include "config/SelectionRules.h"
#include "support/TestSupport.h"

namespace {

// The defaults describe a row that is checked but not yet marked available, so a test can see
// whether normalizing works out the flag and clears the tick.
IpEntry Row(const char* name, const char* filter, int checked = 1, int available = 0)
{
    IpEntry row{};
    CopyText(row.name, name);
    CopyText(row.seriesFilter, filter);
    row.checked = checked;
    row.available = available;
    return row;
}

TEST(IsIpAvailable, SubstringCaseAndAll)
{
    struct Case {
        const char* filter;
        const char* series;
        int expected;
    };
    // The series is searched for within the filter, not the other way round, so "A1" matches
    // "ZR7A1". ALL is tested apart from the filter, in either letter case, and therefore matches
    // even an empty one.
    const Case cases[] = {
        {"ZR7A1;ZR5A1", "ZR7A1", 1},
        {"ZR7A1;ZR5A1", "ZR5B1", 0},
        {"ZR7A1;ZR5A1", "zr7a1", 0},  // the substring test is case-sensitive
        {"ZR5A1;ZR5C1", "ZR5", 1},    // a code inside a longer code is found
        {"ZR7A1", "A1", 1},
        {"", "ZR7A1", 0},
        {"", "ALL", 1},
        {"ZR7A1", "all", 1},
        {"anything", "", 1},  // an empty code is a substring of any filter
    };
    for (const Case& c : cases) {
        IpEntry row = Row("X", c.filter);
        EXPECT_EQ(IsIpAvailable(row, c.series), c.expected) << c.filter << " / " << c.series;
    }
}

TEST(SetIpChecked, OnlyAvailableRowsKeepAValue)
{
    IpEntry available = Row("A", "S", 0, 1);
    // This row starts out ticked, so the call must clear the old value as well as refuse the new
    // one. The return value is what the row holds afterwards.
    IpEntry unavailable = Row("B", "S", 1, 0);
    EXPECT_EQ(SetIpChecked(available, 1), 1);
    EXPECT_EQ(available.checked, 1);
    EXPECT_EQ(SetIpChecked(unavailable, 1), 0);
    EXPECT_EQ(unavailable.checked, 0);
}

TEST(NormalizeConfig, ClearsCheckedRowsThatAreNotAvailable)
{
    auto config = std::make_unique<DriverConfig>();
    ClearConfig(*config);
    CopyText(config->mcus[0].series, "ZR5");
    CopyText(config->mcus[1].series, "ALL");
    // Table 0 belongs to series "ZR5", which is found inside "ZR5A1;ZR5C1" but not in "ZR7A1" or
    // in an empty filter, so only the first of these three rows keeps its tick.
    config->ipTables[0][0] = Row("A", "ZR5A1;ZR5C1", 1);
    config->ipTables[0][1] = Row("B", "ZR7A1", 1);
    config->ipTables[0][2] = Row("C", "", 1);
    config->ipTables[1][0] = Row("D", "", 1);
    // Behind the used MCU rows: not visited.
    config->ipTables[5][0] = Row("E", "ZR5A1", 1, 7);
    NormalizeConfig(*config);

    EXPECT_EQ(config->ipTables[0][0].available, 1);
    EXPECT_EQ(config->ipTables[0][0].checked, 1);
    EXPECT_EQ(config->ipTables[0][1].available, 0);
    EXPECT_EQ(config->ipTables[0][1].checked, 0);
    EXPECT_EQ(config->ipTables[0][2].available, 0);
    EXPECT_EQ(config->ipTables[1][0].available, 1) << "ALL makes an empty filter available";
    EXPECT_EQ(config->ipTables[5][0].available, 7);
    EXPECT_EQ(IpRowCount(*config, 2), 27) << "empty tables get the catalog";
}

TEST(FindMcuBySeries, IgnoresCaseAndStopsAtTheTableEnd)
{
    auto config = FirstRunConfig();
    EXPECT_EQ(FindMcuBySeries(*config, "ZR7A1"), 0);
    EXPECT_EQ(FindMcuBySeries(*config, "zr7a1"), 0);
    EXPECT_EQ(FindMcuBySeries(*config, "Zr5B1"), 2);
    EXPECT_EQ(FindMcuBySeries(*config, "ALL"), 5);
    // An empty series must not match the first empty row, 6.
    EXPECT_EQ(FindMcuBySeries(*config, ""), -1);
    EXPECT_EQ(FindMcuBySeries(*config, "ZR9"), -1);
    CopyText(config->mcus[8].series, "HIDDEN");  // behind the empty row 6
    EXPECT_EQ(FindMcuBySeries(*config, "HIDDEN"), -1);
}

TEST(SelectMcu, SetsIndexAndNameFallingBackToAll)
{
    auto config = FirstRunConfig();
    SelectMcu(*config, 3);
    EXPECT_EQ(config->mcuIndex, 3);
    EXPECT_STREQ(config->mcuName, "ZR5C1");
    SelectMcu(*config, 5);
    EXPECT_STREQ(config->mcuName, "ALL");
    // Row 9 exists but is empty: the index is still taken, and the name falls back to ALL.
    SelectMcu(*config, 9);
    EXPECT_EQ(config->mcuIndex, 9);
    EXPECT_STREQ(config->mcuName, "ALL");
    SelectMcu(*config, -1);
    EXPECT_EQ(config->mcuIndex, 9) << "no row -1: nothing changes";
}

TEST(SelectSavedMcu, UnknownSeriesMakesRowZeroCurrent)
{
    auto config = FirstRunConfig();
    // Only the name is changed here; the index has to be found from it, ignoring case.
    CopyText(config->mcuName, "zr7b1");
    SelectSavedMcu(*config);
    EXPECT_EQ(config->mcuIndex, 4);
    EXPECT_STREQ(config->mcuName, "ZR7B1") << "the row's letter case wins";

    CopyText(config->mcuName, "GONE");
    SelectSavedMcu(*config);
    EXPECT_EQ(config->mcuIndex, 0);
    EXPECT_STREQ(config->mcuName, "ZR7A1");
}

TEST(SelectAll, CyclesThroughTheRules)
{
    auto config = FirstRunConfig();
    SelectMcu(*config, 0);
    // The state is 1 when the available rows are all ticked, 0 when none is and 2 when only some
    // are. Unavailable rows do not count, so 22 ticks out of 27 rows still give 1.
    EXPECT_EQ(SelectAllState(*config), 1);

    ApplySelectAll(*config, 0);
    EXPECT_EQ(SelectAllState(*config), 0);
    for (int i = 0; i < 27; ++i)
        EXPECT_EQ(config->ipTables[0][i].checked, 0);

    ApplySelectAll(*config, 1);
    int checked = 0;
    for (int i = 0; i < 27; ++i)
        checked += config->ipTables[0][i].checked;
    EXPECT_EQ(checked, 22);
    EXPECT_EQ(SelectAllState(*config), 1);
    EXPECT_EQ(config->ipTables[1][0].checked, 1) << "other tables keep their selection";
}

TEST(ToggleIp, FlipsAvailableRowsOnly)
{
    auto config = FirstRunConfig();
    SelectMcu(*config, 0);
    // The first-run tables keep COMP at row 6, and the assertion below stops the test if the
    // catalog order changes.
    const int comp = 6;  // not available on ZR7A1
    ASSERT_STREQ(config->ipTables[0][comp].name, "COMP");
    EXPECT_EQ(ToggleIp(*config, comp, 1), 0);
    EXPECT_EQ(config->ipTables[0][comp].checked, 0);

    // Unticking one row leaves 21 of 22 ticked, hence the mixed state 2. ToggleIp returns the
    // resulting tick, so 0 can mean unticked as well as refused.
    EXPECT_EQ(ToggleIp(*config, 0, 0), 0);
    EXPECT_EQ(SelectAllState(*config), 2);
    EXPECT_EQ(ToggleIp(*config, 0, 1), 1);
    EXPECT_EQ(SelectAllState(*config), 1);

    EXPECT_EQ(ToggleIp(*config, 27, 1), 0) << "behind the table's end";
    EXPECT_EQ(ToggleIp(*config, -1, 1), 0);
}

TEST(SelectAllState, OnlyAvailableRowCountsAndTablesWithoutAny)
{
    auto config = std::make_unique<DriverConfig>();
    ClearConfig(*config);
    CopyText(config->mcus[0].series, "S1");
    config->ipTables[0][0] = Row("ONLY", "S1", 1);
    config->ipTables[0][1] = Row("OTHER", "S2", 1);
    // Neither filter in table 1 contains "S9", which gives a table with rows but no available one.
    CopyText(config->mcus[1].series, "S9");
    config->ipTables[1][0] = Row("A", "S1", 1);
    config->ipTables[1][1] = Row("B", "S2", 1);
    // Needed before the selection calls, since Row leaves available at 0 and this step works it
    // out from the filters.
    NormalizeConfig(*config);

    SelectMcu(*config, 0);
    EXPECT_EQ(SelectAllState(*config), 1);
    // With a single available row the state goes straight from 1 to 0, without passing through 2.
    ToggleIp(*config, 0, 0);
    EXPECT_EQ(SelectAllState(*config), 0) << "unticking the only available row";

    SelectMcu(*config, 1);
    EXPECT_EQ(SelectAllState(*config), 0) << "no available row";
    // Ticking everything has nothing to act on here, so both rows must stay unticked.
    ApplySelectAll(*config, 1);
    EXPECT_EQ(config->ipTables[1][0].checked, 0);
    EXPECT_EQ(config->ipTables[1][1].checked, 0);
}

}  // namespace
