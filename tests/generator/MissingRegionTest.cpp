// A region that cannot be generated: the files are still written, the
// generation says the library is incomplete, and the warning points at the
// line of the marker it is about.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "config/DriverConfig.h"
#include "generator/Generate.h"
#include "support/TestSupport.h"

namespace {

// Runs GenerateDriver on small libraries in scratch folders and compares the warnings and the
// incomplete flag of the resulting plan with what each library should give. The first test breaks
// at most one region a case, makes a check run for the plan and then a forced run on the same
// folder, and expects both to report the same. The second test takes a whole example library and a
// table row with an unusable name, to show that a warning of that kind does not set the flag. Both
// fill a cleared DriverConfig by hand and pass it on through GenerationInputFrom.
GenerationOptions Forced()
{
    GenerationOptions options;
    options.force = true;
    return options;
}

// Plain strings let a whole list be compared at once, so a missing, extra or reordered warning
// fails the test and is printed.
std::vector<std::string> WarningTexts(const std::vector<GenerationWarning>& warnings)
{
    std::vector<std::string> texts;
    for (const GenerationWarning& warning : warnings)
        texts.push_back(WarningText(warning));
    return texts;
}


const std::string kInput = std::string(RAVEL_TEST_DATA_DIR) + "/generate/four_ip_example/input";

// Every entry gets a CR LF, the last one too, so an empty string at the end of a list adds an
// empty line to the file.
std::string Lines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

// A table and a header whose regions can all be found. A case that breaks one file takes the other
// from here, so that the one warning it expects can come only from the broken file.
const std::string kTable = Lines({"#include \"drv.h\"", "/// @defgroup Function_Point", "/// @{", "/// @}"});
const std::string kHeader =
    Lines({"typedef void* HANDLE;", "typedef enum {", "    emIP_OLD,", "} EM_IP;",
           "/// @defgroup DRV_Exported_Library_Function", "/// @{", "void OLD_CreateFile(HANDLE handle);", "/// @}"});

TEST(MissingRegion, WarnsAtTheMarkerLineAndMarksTheLibraryIncomplete)
{
    const struct {
        const char* what;
        std::string source;
        std::string header;
        std::vector<std::string> warnings;  // "<file>:<line>: <cause>", file relative to the library
    } cases[] = {
        {"every region found", kTable, kHeader, {}},
        {"table group never closed", Lines({"/* table */", "", "/// @defgroup Function_Point", "/// @{", "int x;"}),
         kHeader,
         {"drv.c:3: create-file table not generated: the \"Function_Point\" group has no closing \"/// @}\" line"}},
        {"no table group at all", Lines({"/* table */", "int x;"}), kHeader,
         {"drv.c:1: create-file table not generated: no \"/// @defgroup Function_Point\" line found"}},
        {"no enumeration closes with EM_IP: the last one walked", kTable,
         Lines({"typedef void* HANDLE;", "typedef enum {", "    A,", "} FIRST;", "", "typedef enum {", "    B,",
                "} SECOND;", "/// @defgroup DRV_Exported_Library_Function", "void OLD_CreateFile(HANDLE handle);",
                "/// @}"}),
         {"inc/drv.h:6: EM_IP enumeration not generated: no \"typedef enum\" body closes with a \"}\" line naming "
          "\"EM_IP\""}},
        {"an enumeration that never closes", kTable,
         Lines({"/// @defgroup DRV_Exported_Library_Function", "void OLD_CreateFile(HANDLE handle);", "/// @}", "",
                "typedef enum {", "    emIP_OLD,"}),
         {"inc/drv.h:5: EM_IP enumeration not generated: no \"typedef enum\" body closes with a \"}\" line naming "
          "\"EM_IP\""}},
        {"an EM_IP enumeration on one line", kTable,
         Lines({"", "", "typedef enum { emIP_A, emIP_COUNT } EM_IP;", "/// @defgroup DRV_Exported_Library_Function",
                "void OLD_CreateFile(HANDLE handle);", "/// @}"}),
         {"inc/drv.h:3: EM_IP enumeration not generated: the enumeration closing with \"EM_IP\" is written on one "
          "line"}},
        {"prototype group without prototypes", kTable,
         Lines({"typedef enum {", "} EM_IP;", "", "/// @defgroup DRV_Exported_Library_Function", "/// @{", "/// @}"}),
         {"inc/drv.h:4: create-file prototypes not generated: no line with \"_CreateFile\" and \"HANDLE handle\" "
          "follows the \"DRV_Exported_Library_Function\" group's \"@defgroup\" line"}},
        {"prototypes that run to the end: their first line", kTable,
         Lines({"typedef enum {", "} EM_IP;", "/// @defgroup DRV_Exported_Library_Function", "/// @{",
                "void OLD_CreateFile(HANDLE handle);", "void NEW_CreateFile(HANDLE handle);", ""}),
         {"inc/drv.h:5: create-file prototypes not generated: the prototype lines run to the end of the file with no "
          "line after them"}},
        // Line ends other than CR LF count the same way.
        {"LF line ends", "/* table */\n\n/// @defgroup Function_Point\n", kHeader,
         {"drv.c:3: create-file table not generated: the \"Function_Point\" group has no closing \"/// @}\" line"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        WriteFileOrDie(dir / "drv.c", c.source);
        WriteFileOrDie(dir / "inc/drv.h", c.header);
        auto config = std::make_unique<DriverConfig>();
        // Cleared before any field is set, so that GPIO, ticked and available, is the only row
        // filled in.
        ClearConfig(*config);
        CopyText(config->folder, dir.Path());
        CopyText(config->mcus[0].series, "TEST");
        CopyText(config->mcuName, "TEST");
        CopyText(config->ipTables[0][0].name, "GPIO");
        config->ipTables[0][0].checked = 1;
        config->ipTables[0][0].available = 1;

        // The check run has to come before the forced one: its line numbers are compared with the
        // fixture's, so it must see the files as they were just written.
        GenerationOptions check;
        check.mode = GenerationMode::Check;
        const GenerationResult checked = GenerateDriver(GenerationInputFrom(*config), check);
        ASSERT_EQ(checked.done, 1) << checked.error;
        const GenerationPlan& plan = checked.plan;
        EXPECT_EQ(plan.incomplete, !c.warnings.empty());
        std::vector<std::string> shown;
        // Cuts the scratch folder and the separator after it, which differ from run to run; a text
        // that does not start with the folder is kept whole.
        for (const std::string& warning : WarningTexts(plan.warnings))
            shown.push_back(warning.substr(warning.find(dir.Path()) == 0 ? dir.Path().size() + 1 : 0));
        std::vector<std::string> expected;
        for (const std::string& warning : c.warnings)
            expected.push_back(warning.rfind("inc/", 0) == 0 ? HostPath("inc/") + warning.substr(4) : warning);
        // Only the four characters of "inc/" are respelled for the host. The rest must stay as it
        // is, since the messages hold slashes of their own, as in "/// @}".
        EXPECT_EQ(shown, expected);
        for (const GenerationWarning& warning : plan.warnings)
            EXPECT_TRUE(warning.regionMissing) << warning.text;

        // The files are written all the same; the report says what the plan
        // said (forced: the fixture's OLD entries are no IP of the table).
        const GenerationResult report = GenerateDriver(GenerationInputFrom(*config), Forced());
        ASSERT_EQ(report.done, 1) << report.error;
        EXPECT_EQ(report.plan.incomplete, !c.warnings.empty());
        // Compared with the folder still in the texts, as both runs worked on the same one.
        EXPECT_EQ(WarningTexts(report.plan.warnings), WarningTexts(plan.warnings));
        // Joining both files asks only that at least one of them changed. This holds in the broken
        // cases too, because the regions that were found are still generated.
        EXPECT_NE(ReadFileOrDie(dir / "drv.c") + ReadFileOrDie(dir / "inc/drv.h"), c.source + c.header);
    }
}

TEST(MissingRegion, OtherWarningsLeaveTheLibraryComplete)
{
    ScratchDir dir;
    // Works on a copy, since the forced run writes into the folder and the example under the test
    // data must keep its bytes.
    CopyTree(kInput, dir.Path());
    auto config = std::make_unique<DriverConfig>();
    ClearConfig(*config);
    CopyText(config->folder, dir.Path());
    CopyText(config->mcus[0].series, "TEST");
    CopyText(config->mcuName, "TEST");
    const char* names[] = {"KEYBOARD", "my-ip"};
    for (int i = 0; i < 2; ++i) {
        CopyText(config->ipTables[0][i].name, names[i]);
        config->ipTables[0][i].available = 1;
    }
    // Only KEYBOARD is ticked, so the warning expected below also shows that an available row is
    // checked for its name without being selected.
    config->ipTables[0][0].checked = 1;

    // Forced: the library lists IPs this table lacks.
    const GenerationResult report = GenerateDriver(GenerationInputFrom(*config), Forced());
    ASSERT_EQ(report.done, 1) << report.error;
    ASSERT_EQ(report.plan.warnings.size(), 1u);
    EXPECT_FALSE(report.plan.warnings[0].regionMissing);
    // The warning is about a row of the table and not about a place in a file, so it carries no
    // path.
    EXPECT_EQ(report.plan.warnings[0].path, "");
    const std::string text = WarningText(report.plan.warnings[0]);
    // A match at position 0 means that the text starts with the IP's name, with no file or line
    // before it.
    EXPECT_EQ(text.rfind("IP \"my-ip\": not a C identifier", 0), 0u) << text;
    EXPECT_FALSE(report.plan.incomplete);
}

}  // namespace
