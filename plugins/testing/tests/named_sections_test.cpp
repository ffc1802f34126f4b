// The language sections that pages 5.1, 8.2 and 9.1 read are the ones of
// their own names ("IDD_DIALOG5_1_001", "IDD_DIALOG8_2_001",
// "IDD_DIALOG9_1_001"), on each pressure plug-in loaded with dlopen: a
// language file that holds only those sections gives every page its
// captions. The program folder's generated files hold each such section
// once, under that name, and none under the menu position's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "plugin_tests/loaded_plugin.h"
#include "tvx/plugin/testing/program_folder.h"

namespace plugin_tests {
namespace {

namespace fs = std::filesystem;
using tvx::plugin::testing::PrivateProgramFolder;

// A language file laid out as the pages' own sections name them; every
// text names the key it stands for.
constexpr const char* kPartLanguageFile =
    "[IDD_DIALOG5_1_001]\r\n"
    "IDC_STATIC1=Linearity 5.1 caption\r\n"
    "IDC_BUTTON8=Linearity 5.1 print\r\n"
    "[IDD_DIALOG8_2_001]\r\n"
    "IDC_STATIC4=Compensation 8.2 caption\r\n"
    "IDC_BUTTON7=Compensation 8.2 read-back\r\n"
    "[IDD_DIALOG9_1_001]\r\n"
    "IDC_STATIC2=Sensor 9.1 caption\r\n"
    "IDC_BUTTON1=Sensor 9.1 read\r\n";

// One caption to look up: `button` and `sub` go to setBtnDown, `dialog` is the template the shown
// page is found by, and `control` is the child whose text must equal `text`. The row {5, 1, 19039,
// 19020, "Linearity 5.1 caption"} thus ties control 19020 to the key IDC_STATIC1 of the part
// language file.
struct PageCaption {
    int button, sub;
    int dialog;
    int control;
    const char* text;
};

// `name` is the stem of the library and of its language files alike, so "Lumvar" stands for
// Lumvar.so and Lumvar_CH.INI.
struct PluginCase {
    const char* name;
    const char* model;
    std::vector<PageCaption> captions;
};

// Binary mode keeps the bytes as stored; a file that can't be opened comes back as an empty
// string, so callers have to check for that.
std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class NamedSectionsTest : public LoadedPlugin<>, public ::testing::WithParamInterface<PluginCase> {
protected:
    NamedSectionsTest() : LoadedPlugin(std::string(GetParam().name) + ".so", GetParam().model) {}
    void SetUp() override {
        // Kept for the second test, which reads the generated files there; the private folder's
        // Language holds the part file alone.
        buildFolder_ = BuildProgramFolder();
        folder_ = std::make_unique<PrivateProgramFolder>();
        // Language/ of its own: only the file laid out as the pages name their sections.
        const fs::path language = fs::path(folder_->Path()) / "Language";
        // This takes away a link itself and not its target, but throws on a directory that still
        // has content.
        fs::remove(language);
        fs::create_directories(language / "CHINESE");
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the base SetUp runs.
        std::ofstream(language / "CHINESE" / (std::string(GetParam().name) + "_CH.INI"), std::ios::binary)
            << kPartLanguageFile;
        LoadedPlugin::SetUp();
    }
    void TearDown() override {
        LoadedPlugin::TearDown();
        // The folder goes last, the reverse of SetUp, so it is still there during the base
        // TearDown.
        folder_.reset();
    }
    std::string buildFolder_;
    std::unique_ptr<PrivateProgramFolder> folder_;
};

// Language 0 reads the CHINESE file. A page that asked for a section of another name would find
// none of these texts, as the file has only the three sections.
TEST_P(NamedSectionsTest, ALanguageFileOfTheNamedSectionsGivesEveryPageItsCaptions) {
    LoadAndStart(0);
    for (const PageCaption& c : GetParam().captions) {
        SCOPED_TRACE(std::to_string(c.button) + "." + std::to_string(c.sub));
        library->setBtnDown(c.button, c.sub);
        const ui::Window page = ui::test::FindDialog(c.dialog);
        ASSERT_TRUE(page);
        EXPECT_TRUE(page.IsVisible());
        EXPECT_EQ(page.Child(c.control).GetText(), c.text);
    }
}

TEST_P(NamedSectionsTest, TheGeneratedFilesHoldEachNamedSectionOnceUnderItsName) {
    const char* const named[] = {"5_1", "5_2", "6_1", "6_2", "7_1", "8_1", "8_2", "9_1", "9_2"};
    for (const char* language : {"CHINESE/", "ENGLISH/"}) {
        const std::string suffix = std::string(language) == "CHINESE/" ? "_CH.INI" : "_EN.INI";
        const std::string text = Read(fs::path(buildFolder_) / "Language" / (language + std::string(GetParam().name) + suffix));
        // Stops at a missing file, which would otherwise fail once for each name below.
        ASSERT_FALSE(text.empty()) << language;
        for (const char* n : named) {
            const std::string own = "[IDD_DIALOG" + std::string(n) + "_001]";
            // The closing bracket keeps the two searches apart: "[IDD_DIALOG5_1]" does not match
            // inside "[IDD_DIALOG5_1_001]".
            const std::string position = "[IDD_DIALOG" + std::string(n) + "]";
            std::size_t count = 0;
            // Each search resumes one character past the last hit, so a repeated section counts as
            // 2 and an absent one as 0.
            for (std::size_t at = text.find(own); at != std::string::npos; at = text.find(own, at + 1)) ++count;
            EXPECT_EQ(count, 1u) << language << own;
            EXPECT_EQ(text.find(position), std::string::npos) << language << position;
        }
    }
}

// The plug-in's name becomes the test's suffix, so it must be unique here and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    PressurePlugins, NamedSectionsTest,
    ::testing::Values(
        PluginCase{"Kestrin_RP", "kestrin",
                   {{5, 1, 19039, 19020, "Linearity 5.1 caption"},
                    {5, 1, 19039, 19054, "Linearity 5.1 print"},
                    {8, 2, 19050, 19023, "Compensation 8.2 caption"},
                    {8, 2, 19050, 19053, "Compensation 8.2 read-back"},
                    {9, 1, 19053, 19021, "Sensor 9.1 caption"},
                    {9, 1, 19053, 19000, "Sensor 9.1 read"}}},
        PluginCase{"Lumvar", "lumvar",
                   {{5, 1, 19039, 19020, "Linearity 5.1 caption"},
                    {8, 2, 19050, 19023, "Compensation 8.2 caption"},
                    {9, 1, 19053, 19021, "Sensor 9.1 caption"},
                    {9, 1, 19053, 19000, "Sensor 9.1 read"}}},
        PluginCase{"Savrent", "savrent",
                   {{5, 1, 19039, 19020, "Linearity 5.1 caption"},
                    {8, 2, 19050, 19023, "Compensation 8.2 caption"},
                    {8, 2, 19050, 19053, "Compensation 8.2 read-back"},
                    {9, 1, 19053, 19000, "Sensor 9.1 read"}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace plugin_tests
