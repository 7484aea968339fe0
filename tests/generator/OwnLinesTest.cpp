// Lines inside a region: the tool's own (any IP of the table, selected or
// not, in either form, spaced and numbered in any way) are replaced
// silently; any other is foreign, named with its line and any unlisted IP.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "config/DriverConfig.h"
#include "generator/OwnLines.h"

namespace {

// KEYBOARD selected, DISPLAY not, and "i2c" in lower case, selected.
std::unique_ptr<DriverConfig> ThreeRowConfig()
{
    auto config = std::make_unique<DriverConfig>();
    ClearConfig(*config);
    CopyText(config->mcus[0].series, "TEST");
    CopyText(config->mcuName, "TEST");
    const char* names[] = {"KEYBOARD", "DISPLAY", "i2c"};
    for (int i = 0; i < 3; ++i) {
        IpEntry& row = config->ipTables[0][i];
        CopyText(row.name, names[i]);
        row.checked = i != 1;
        row.available = 1;
    }
    return config;
}

TEST(OwnLines, TellsTheToolsLinesFromOthers)
{
    const auto config = ThreeRowConfig();
    const struct {
        RegionKind kind;
        const char* line;
        bool own;
    } cases[] = {
        // The table: fixed lines, both forms, any spacing and numbering, the
        // last entry's blank in place of the comma, trailing blanks.
        {RegionKind::CreateFileTable, "", true},
        {RegionKind::CreateFileTable, " \t ", true},
        {RegionKind::CreateFileTable, "fpCreateFile createFileInterface[emIP_COUNT] = {", true},
        {RegionKind::CreateFileTable, "fpCreateFile  createFileInterface [ emIP_COUNT ]={", true},
        {RegionKind::CreateFileTable, "};", true},
        {RegionKind::CreateFileTable, "HANDLE createFileList[emIP_COUNT];  ", true},
        {RegionKind::CreateFileTable, "    KEYBOARD_CreateFile,            // 0", true},
        {RegionKind::CreateFileTable, "\tKEYBOARD_CreateFile,// 17\t", true},
        {RegionKind::CreateFileTable, "    KEYBOARD_CreateFile             // 3", true},
        {RegionKind::CreateFileTable, "    KEYBOARD_CreateFile,", true},
        {RegionKind::CreateFileTable, "//  DISPLAY_CreateFile,             // ", true},
        {RegionKind::CreateFileTable, "// DISPLAY_CreateFile, //", true},
        {RegionKind::CreateFileTable, "    DISPLAY_CreateFile,             // 1", true},
        {RegionKind::CreateFileTable, "    I2C_CreateFile                  // 2", true},
        // Not the tool's: another IP, a name spelled otherwise, a note, a
        // comment after the number, a lone comment, a doc line.
        {RegionKind::CreateFileTable, "    LIN_CreateFile,", false},
        {RegionKind::CreateFileTable, "//  LIN_CreateFile,                 // ", false},
        {RegionKind::CreateFileTable, "    i2c_CreateFile,                 // 2", false},
        {RegionKind::CreateFileTable, "    KEY BOARD_CreateFile,           // 0", false},
        {RegionKind::CreateFileTable, "/* TODO */", false},
        {RegionKind::CreateFileTable, "    KEYBOARD_CreateFile,            // 0 fast one", false},
        {RegionKind::CreateFileTable, "// 12", false},
        {RegionKind::CreateFileTable, "//", false},
        {RegionKind::CreateFileTable, "/// @brief the table", false},
        {RegionKind::CreateFileTable, "    emIP_KEYBOARD,                  ///< 0", false},
        // The enumeration: both forms, the count in any spacing; no table
        // entry and no unknown IP.
        {RegionKind::IpEnum, "    emIP_KEYBOARD,                  ///< 0", true},
        {RegionKind::IpEnum, "emIP_KEYBOARD, ///<5", true},
        {RegionKind::IpEnum, "//  emIP_DISPLAY,                   ///< ", true},
        {RegionKind::IpEnum, "    emIP_I2C,", true},
        {RegionKind::IpEnum, "    emIP_COUNT                      ///< 2", true},
        {RegionKind::IpEnum, "    emIP_COUNT", true},
        {RegionKind::IpEnum, "", true},
        {RegionKind::IpEnum, "    emIP_LIN,                       ///< 3", false},
        {RegionKind::IpEnum, "    emIP_KEYBOARD = 4,              ///< 0", false},
        {RegionKind::IpEnum, "    // the IPs", false},
        {RegionKind::IpEnum, "///< 3", false},
        {RegionKind::IpEnum, "    KEYBOARD_CreateFile,            // 0", false},
        // The prototypes: both forms, any spacing.
        {RegionKind::Prototypes, "void KEYBOARD_CreateFile(HANDLE handle);", true},
        {RegionKind::Prototypes, "  void  KEYBOARD_CreateFile ( HANDLE  handle ) ;  ", true},
        {RegionKind::Prototypes, "//void DISPLAY_CreateFile(HANDLE handle);", true},
        {RegionKind::Prototypes, "// void I2C_CreateFile(HANDLE handle);", true},
        {RegionKind::Prototypes, "", true},
        {RegionKind::Prototypes, "void LIN_CreateFile(HANDLE handle);", false},
        {RegionKind::Prototypes, "void KEYBOARD_CreateFile(HANDLE handle, int mode);", false},
        {RegionKind::Prototypes, "voidKEYBOARD_CreateFile(HANDLE handle);", false},
        {RegionKind::Prototypes, "void KEYBOARD_CreateFile(HANDLEhandle);", false},
    };
    const OwnLines table(RegionKind::CreateFileTable, GenerationInputFrom(*config));
    const OwnLines enumeration(RegionKind::IpEnum, GenerationInputFrom(*config));
    const OwnLines prototypes(RegionKind::Prototypes, GenerationInputFrom(*config));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(RegionName(c.kind)) + ": \"" + c.line + "\"");
        const OwnLines& own = c.kind == RegionKind::CreateFileTable ? table
                              : c.kind == RegionKind::IpEnum        ? enumeration
                                                                    : prototypes;
        EXPECT_EQ(own.Holds(c.line), c.own);
    }
}

TEST(OwnLines, ForeignLinesAreNamedWithTheirLineAndAnyUnlistedIp)
{
    const auto config = ThreeRowConfig();
    const std::string text =
        "/// @defgroup Function_Point\r\n"
        "\r\n"
        "fpCreateFile createFileInterface[emIP_COUNT] = {\r\n"
        "    KEYBOARD_CreateFile,  // 0   \r\n"
        "    LIN_CreateFile,\r\n"
        "/* TODO */\n"
        "    I2C_CreateFile,            // 1\r\n"
        "    CAN_CreateFile,            // 4\r\n"
        "};\r\n"
        "/// @}\r\n";
    SourceRegion region;
    region.found = 1;
    region.start = text.find("\r\n") + 2;
    region.end = text.find("/// @}");
    std::vector<ForeignLine> found;
    FindForeignLines(text, region, RegionKind::CreateFileTable, GenerationInputFrom(*config), "drv.c", found);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].path, "drv.c");
    EXPECT_EQ(found[0].line, 5);
    EXPECT_EQ(found[0].text, "    LIN_CreateFile,");
    EXPECT_EQ(found[0].region, "create-file table");
    EXPECT_EQ(found[0].unlistedIp, "LIN");
    EXPECT_EQ(found[1].line, 6);
    EXPECT_EQ(found[1].text, "/* TODO */");
    EXPECT_EQ(found[1].unlistedIp, "");
    EXPECT_EQ(found[2].line, 8);
    EXPECT_EQ(found[2].unlistedIp, "CAN");

    // Nothing outside the region is looked at, and an empty region holds nothing.
    region.end = region.start;
    found.clear();
    FindForeignLines(text, region, RegionKind::CreateFileTable, GenerationInputFrom(*config), "drv.c", found);
    EXPECT_TRUE(found.empty());
}

}  // namespace
