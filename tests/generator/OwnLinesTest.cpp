// Lines inside a region: the tool's own (any IP of the table, selected or
// not, in either form, spaced and numbered in any way) are replaced
// silently; any other is foreign, named with its line and any unlisted IP.
// So is a copy of an own line beyond those the new region writes back,
// named with the line written back in its place.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "config/DriverConfig.h"
#include "generator/OwnLines.h"
#include "generator/TextLines.h"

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

// A region made of `lines`, between a line before it (line 1) and a line
// after it: "<line>=<copyOf>" for each line named (copyOf 0 for a line the
// tool does not write), in order.
std::vector<std::string> NamedLines(RegionKind kind, const GenerationInput& input, const std::vector<std::string>& lines)
{
    std::string text = "/// before\r\n";
    for (const std::string& line : lines)
        text += line + "\r\n";
    SourceRegion region;
    region.found = 1;
    region.start = text.find('\n') + 1;
    region.end = text.size();
    text += "/// after\r\n";
    std::vector<ForeignLine> found;
    FindForeignLines(text, region, kind, input, "drv.c", found);
    std::vector<std::string> named;
    for (const ForeignLine& line : found) {
        named.push_back(std::to_string(line.line) + "=" + std::to_string(line.copyOf));
        EXPECT_EQ(line.text, TrimRight(lines[static_cast<size_t>(line.line - 2)]));
        EXPECT_TRUE(line.copyOf == 0 || line.unlistedIp.empty());
    }
    return named;
}

// Every line the generation drops is named; only the copies of own lines it
// writes back are not: one per line the new region holds, those standing
// exactly as generated first, the last ones first. A regeneration for
// another selection, order or numbering names nothing.
TEST(OwnLines, CopiesBeyondThoseWrittenBackAreNamed)
{
    const auto config = ThreeRowConfig();
    const GenerationInput three = GenerationInputFrom(*config);
    // Two rows of one name: the table writes that IP's line twice.
    GenerationInput twins;
    twins.rows.resize(2);
    for (IpEntry& row : twins.rows) {
        CopyText(row.name, "ADC");
        row.available = 1;
    }
    twins.rows[0].checked = 1;
    const struct {
        const char* what;
        RegionKind kind;
        const GenerationInput* input;
        std::vector<std::string> lines;  // from line 2 on
        std::vector<std::string> named;
    } cases[] = {
        {"an older table inside #if, the current one after #else",
         RegionKind::CreateFileTable,
         &three,
         {"",
          "#if defined(LEGACY)",                                //  3
          "fpCreateFile createFileInterface[emIP_COUNT] = {",  //  4
          "    KEYBOARD_CreateFile,            // 0",          //  5
          "    DISPLAY_CreateFile,             // 1",          //  6
          "};",                                                //  7
          "#else",                                             //  8
          "fpCreateFile createFileInterface[emIP_COUNT] = {",  //  9
          "    KEYBOARD_CreateFile,            // 0",          // 10
          "//  DISPLAY_CreateFile,             // ",           // 11
          "    I2C_CreateFile                  // 1",          // 12
          "};",                                                // 13
          "#endif",                                            // 14
          "",
          "HANDLE createFileList[emIP_COUNT];",
          ""},
         {"3=0", "4=9", "5=10", "6=11", "7=13", "8=0", "14=0"}},
        {"an entry pasted twice: the last copy is written back",
         RegionKind::CreateFileTable,
         &three,
         {"    KEYBOARD_CreateFile,            // 0", "    KEYBOARD_CreateFile,            // 0",
          "    KEYBOARD_CreateFile,            // 0"},
         {"2=4", "3=4"}},
        {"the copy standing as generated is written back, wherever it stands",
         RegionKind::CreateFileTable,
         &three,
         {"    KEYBOARD_CreateFile,            // 0", "    KEYBOARD_CreateFile,"},
         {"3=2"}},
        {"both forms of one IP",
         RegionKind::CreateFileTable,
         &three,
         {"//  DISPLAY_CreateFile,             // ", "    DISPLAY_CreateFile,             // 1"},
         {"3=2"}},
        {"a fixed line twice", RegionKind::CreateFileTable, &three, {"};", "HANDLE createFileList[emIP_COUNT];", "};"},
         {"2=4"}},
        {"an unlisted IP's line twice is foreign twice",
         RegionKind::CreateFileTable,
         &three,
         {"    LIN_CreateFile,", "    LIN_CreateFile,"},
         {"2=0", "3=0"}},
        {"empty lines are not counted", RegionKind::CreateFileTable, &three, {"", " ", "", "\t", "", "", ""}, {}},
        {"another selection, order and numbering",
         RegionKind::CreateFileTable,
         &three,
         {"", "HANDLE createFileList[emIP_COUNT];", "fpCreateFile createFileInterface[emIP_COUNT] = {",
          "    I2C_CreateFile,                 // 0", "    DISPLAY_CreateFile,             // 1",
          "//  KEYBOARD_CreateFile,            // ", "};", "", ""},
         {}},
        {"an IP listed twice is written twice",
         RegionKind::CreateFileTable,
         &twins,
         {"    ADC_CreateFile,                 // 0", "//  ADC_CreateFile,                 // "},
         {}},
        {"an IP listed twice, three copies",
         RegionKind::CreateFileTable,
         &twins,
         {"    ADC_CreateFile,", "    ADC_CreateFile,                 // 0", "//  ADC_CreateFile,                 // "},
         {"2=3"}},
        {"the enumeration: an entry and the count twice",
         RegionKind::IpEnum,
         &three,
         {"    emIP_KEYBOARD,                  ///< 0", "    emIP_KEYBOARD,                  ///< 0",
          "//  emIP_DISPLAY,                   ///< ", "    emIP_I2C,                       ///< 1",
          "    emIP_COUNT                      ///< 2", "    emIP_COUNT                      ///< 3"},
         {"2=3", "7=6"}},
        {"the enumeration for another selection",
         RegionKind::IpEnum,
         &three,
         {"//  emIP_KEYBOARD,                  ///< ", "    emIP_DISPLAY,                   ///< 0",
          "", "//  emIP_I2C,                       ///< ", "    emIP_COUNT                      ///< 1"},
         {}},
        {"the prototypes: an IP in both forms, another twice",
         RegionKind::Prototypes,
         &three,
         {"void KEYBOARD_CreateFile(HANDLE handle);", "//void KEYBOARD_CreateFile(HANDLE handle);",
          "void I2C_CreateFile(HANDLE handle);", "void I2C_CreateFile(HANDLE handle);", ""},
         {"3=2", "4=5"}},
        {"the prototypes for another selection",
         RegionKind::Prototypes,
         &three,
         {"//void KEYBOARD_CreateFile(HANDLE handle);", "void DISPLAY_CreateFile(HANDLE handle);",
          "//void I2C_CreateFile(HANDLE handle);", "", "", ""},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(NamedLines(c.kind, *c.input, c.lines), c.named);
    }
}

}  // namespace
