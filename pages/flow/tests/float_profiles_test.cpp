// The profiles of the two float plug-ins, Xarvel and Ambrel: the flow
// family's room with their differences, and no more.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "../../../plugins/Ambrel/src/profile.h"
#include "../../../plugins/Xarvel/src/profile.h"
#include "tvx/pages/configure_options.h"
#include "tvx/pages/flow/flow_conversion.h"
#include "tvx/pages/flow/flow_settings_dlg.h"
#include "tvx/pages/flow/flow_table.h"
#include "tvx/pages/flow/flow_user_trim_dlg.h"
#include "tvx/pages/flow/production_info_dlg.h"

namespace float_profiles_test {
namespace {

using tvx::plugin::PageEntry;
using tvx::plugin::PluginProfile;
namespace flow = tvx::pages::flow;

struct ProfileCase {
    const char* word;
    // A function and not a finished profile, so each test builds its own fresh copy and none
    // depends on what another did with it.
    PluginProfile (*make)();
    std::vector<int> subButtons;
    std::vector<std::uint8_t> units;
    // -1 sets no limit: every unit in the table gets an item, as Xarvel's nine do. Ambrel's 10
    // holds back the eleventh code, 253.
    int listedUnits;
    const char* materialsSection;
    const char* tool;
};

// Menu counts and unit orders are also written out in float_plugins_test.cpp, which checks them on
// the loaded libraries, so a change to a profile has to be made in both.
const ProfileCase kProfiles[] = {
    {"Xarvel", &xarvel::Profile, {4, 4, 1, 2, 2, 3, 2, 1, 1}, {19, 78, 138, 75, 121, 72, 74, 131, 17}, -1,
     "Xarvel_IDD_DIALOG6_1", "AssistantTool/XarvelTool1.exe"},
    {"Ambrel", &ambrel::Profile, {4, 4, 1, 2, 2, 2, 2, 1, 1}, {19, 78, 138, 75, 121, 240, 72, 74, 131, 17, 253}, 10,
     "IDD_DIALOG6_1", "AssistantTool/AmbrelTool1.exe"},
};

TEST(FloatProfiles, AreTheFlowRoomWithTheirMenusUnitsAndPaddedCaptions) {
    // The family's profile is the yardstick: the loop compares each plug-in's entries with it, so
    // a change to the family moves both sides together.
    const PluginProfile family = flow::Profile("Family");
    for (const ProfileCase& c : kProfiles) {
        SCOPED_TRACE(c.word);
        const PluginProfile p = c.make();
        EXPECT_EQ(p.modelWord, c.word);
        EXPECT_TRUE(p.problems.empty());
        EXPECT_EQ(p.subButtons, c.subButtons);
        // Compares addresses: the plug-in has to point at the family's one decoder table, and an
        // equal copy would fail. The same goes for the unit names below.
        EXPECT_EQ(p.decoder, &flow::Decoder()) << "the family's decoders, 144 and 145 among them";
        EXPECT_EQ(p.units, &flow::UnitNames());
        // Padding is what makes "Not Found" come out of the library with a trailing space.
        EXPECT_TRUE(p.captions.noMainCaption.padded);
        EXPECT_EQ(p.captions.noMainCaption.text, "Not Found");
        EXPECT_TRUE(p.captions.noSubCaption.padded);
        EXPECT_EQ(p.captions.noSubCaption.text, "Not found");
        // The number in the key runs one ahead of the entry in both of these, so a key cannot be
        // derived from the entry's position.
        EXPECT_EQ(p.captions.Entry(4, 2).key, "IDC_BUTTON3");
        EXPECT_EQ(p.captions.Entry(9, 1).key, "IDC_BUTTON2");

        // Every entry is the family's but 2.3 of Ambrel, and 6.3 is Xarvel's only.
        std::size_t same = 0;
        for (const PageEntry& e : p.pages) {
            const PageEntry* f = family.Find(e.button, e.sub);
            // An entry the family lacks stops the test here, before f is used.
            ASSERT_NE(f, nullptr) << e.button << "." << e.sub;
            EXPECT_EQ(e.hide, f->hide) << e.button << "." << e.sub;
            // Counts the entries that kept both class and dialog id. Other differences, such as
            // options or template module, do not lower the count.
            if (e.className == f->className && e.dialogId == f->dialogId) ++same;
        }
        const bool ambrel = std::string(c.word) == "Ambrel";
        // Equal to the sum of subButtons, so each menu entry has one page: 4 + 4 + 1 + 2 + 2 + 3 +
        // 2 + 1 + 1 = 20 for Xarvel, and one less for Ambrel without 6.3.
        EXPECT_EQ(p.pages.size(), ambrel ? 19u : 20u);
        // Ambrel's one entry that differs is 2.3, which has a damping class of its own.
        EXPECT_EQ(same, ambrel ? 18u : 20u);
        EXPECT_EQ(p.Find(6, 3) != nullptr, !ambrel);

        const auto& range = p.Find(2, 1)->options.Get<tvx::pages::RangeUnitOptions>();
        EXPECT_EQ(range.units, c.units);
        EXPECT_EQ(range.listedUnits, c.listedUnits);
        // Item keys count up from here by list position, so position 5 takes its text from 4006.
        EXPECT_EQ(range.firstItemKey, 4001);
        EXPECT_EQ(tvx::plugin::SectionOf(*p.Find(6, 1)), c.materialsSection);
        EXPECT_EQ(p.Find(8, 1)->options.Get<flow::ProductionInfoOptions>().helperProgram, c.tool);
    }
}

TEST(FloatProfiles, XarvelsDisplayListsHaveThreeEntriesAndAmbrelsPageTheDampingAlone) {
    // Kept in a named variable because display below refers into its options; a temporary would be
    // gone by then.
    const PluginProfile xarvel = xarvel::Profile();
    const auto& display = xarvel.Find(2, 3)->options.Get<tvx::pages::DampingDisplayOptions>();
    for (const tvx::pages::CodedList* list : {&display.firstVariable, &display.secondVariable}) {
        EXPECT_EQ(list->codes, (std::vector<std::uint8_t>{0, 1, 2}));
        // Without this an instrument code outside 0 to 2 would have no value to be written back
        // with.
        EXPECT_TRUE(list->noneSendsRead) << "a code 5 goes back as read";
    }
    EXPECT_EQ(display.firstVariable.itemKeys,
              (std::vector<std::string>{"IDC_LIST1001", "IDC_LIST1002", "IDC_LIST1003"}));
    EXPECT_EQ(display.secondVariable.itemKeys,
              (std::vector<std::string>{"IDC_LIST3001", "IDC_LIST3002", "IDC_LIST3003"}));
    EXPECT_FALSE(display.characteristicWritable);

    const PluginProfile ambrel = ambrel::Profile();
    const PageEntry* damping = ambrel.Find(2, 3);
    ASSERT_NE(damping, nullptr);
    EXPECT_EQ(damping->className, "CDampingDlg");
    EXPECT_EQ(damping->templateModule, "Ambrel");
    const auto& o = damping->options.Get<tvx::pages::DampingOptions>();
    // An empty optional means there is no damping value whose refusal goes unreported.
    EXPECT_FALSE(o.quietRefusalValue.has_value()) << "every refused damping is reported";
    EXPECT_EQ(o.readCommands, (std::vector<int>{15}));
    // Codes outside this list leave the characteristic without a selection, as the page test shows
    // for 2.
    EXPECT_EQ(o.shownCharacteristic, (std::vector<int>{0, 1}));
}

// The two plug-ins share the settings class and the cutoff limits, and differ in where the
// templates come from, whether the threshold is open, and how many calibration rows there are.
TEST(FloatProfiles, TheSettingsInTwoGroupsAndAmbrelsElevenPointCalibration) {
    struct Case {
        PluginProfile (*make)();
        const char* settingsModule;
        bool thresholdOpen;
        const char* trimModule;
        std::size_t rows;
    };
    const Case cases[] = {
        {&xarvel::Profile, "flow_settings", false, "", 16},
        {&ambrel::Profile, "Ambrel", true, "Ambrel", 11},
    };
    for (const Case& c : cases) {
        const PluginProfile p = c.make();
        SCOPED_TRACE(p.modelWord);
        const PageEntry* settings = p.Find(9, 1);
        ASSERT_NE(settings, nullptr);
        EXPECT_EQ(settings->className, "CSettingsDlg");
        EXPECT_EQ(settings->templateModule, c.settingsModule);
        const auto& o = settings->options.Get<tvx::pages::SettingsOptions>();
        // Asserted and not just expected, because the next line reads through the optional.
        ASSERT_TRUE(o.twoGroups.has_value());
        EXPECT_EQ(o.twoGroups->thresholdOpen, c.thresholdOpen);
        EXPECT_EQ(o.cutoff.lowest, 3.0);
        EXPECT_EQ(o.cutoff.highest, 20.0);
        EXPECT_NE(std::find(p.resourceModules.begin(), p.resourceModules.end(), c.settingsModule),
                  p.resourceModules.end());

        const PageEntry* trim = p.Find(7, 1);
        ASSERT_NE(trim, nullptr);
        EXPECT_EQ(trim->templateModule, c.trimModule);
        EXPECT_EQ(tvx::plugin::SectionOf(*trim), "IDD_DIALOG7_1_001");
        const auto& t = trim->options.Get<tvx::pages::UserTrimOptions>();
        EXPECT_EQ(t.rows.size(), c.rows);
        // The limit on points read follows the number of rows, so no point is read that has no
        // row: 16 on Xarvel, 11 on Ambrel.
        EXPECT_EQ(t.mostReadPoints, static_cast<int>(c.rows));
        ASSERT_TRUE(t.pointFile.has_value());
        EXPECT_EQ(t.pointFile->keyStem, "DEMARCATEFLUX");
        // The key count does not follow the rows: Ambrel has eleven rows and still sixteen keys,
        // so the point file has one layout for both.
        EXPECT_EQ(t.pointFile->keyCount, 16) << "sixteen keys on both";
    }
    EXPECT_EQ(ambrel::Profile().Find(7, 1)->options.Get<tvx::pages::UserTrimOptions>().tooManyPointsText,
              std::optional<std::string>("校准点数不合理!"));
}

}  // namespace
}  // namespace float_profiles_test
