// The Ostrel frame's profile: the Morvane family's table with the frame's
// damping and zero-and-bias pages, its options and its templates.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "tvx/pages/device_info_options.h"
#include "tvx/pages/linear_trim_dlg.h"
#include "tvx/pages/ostrel/ostrel_table.h"
#include "tvx/pages/print_header.h"
#include "tvx/pages/pv_monitor_dlg.h"
#include "tvx/pages/sensor_config_dlg.h"
#include "tvx/pages/tag_date_options.h"

namespace tvx::pages::ostrel {
namespace {

using plugin::PageEntry;
using plugin::PluginProfile;

bool HasModule(const PluginProfile& p, std::string_view module) {
    return std::find(p.resourceModules.begin(), p.resourceModules.end(), module) != p.resourceModules.end();
}

TEST(OstrelFrame, TwentyFiveEntriesWithTheFramesPagesAtTwoThreeAndFourThree) {
    const PluginProfile p = Profile("Ostrel", "OstrelRPPRINT");
    EXPECT_TRUE(p.problems.empty());
    EXPECT_EQ(p.modelWord, "Ostrel");
    // The counts and the page total have to agree: 4 + 4 + 1 + 4 + 2 + 3 + 2 + 3 + 2 = 25.
    // Changing a menu count without adding or removing the matching page entry breaks one of the
    // two expectations.
    EXPECT_EQ(p.subButtons, (std::vector<int>{4, 4, 1, 4, 2, 3, 2, 3, 2}));
    EXPECT_EQ(p.pages.size(), 25u);
    // The frame's templates before the Morvane and Lumvar families' ones.
    ASSERT_GE(p.resourceModules.size(), 4u);
    // Order matters here, since the frame's own modules have to come ahead of the inherited ones.
    // The names are therefore compared by index, which the size assertion above makes valid.
    EXPECT_EQ(p.resourceModules[0], kResourceModule);
    EXPECT_EQ(p.resourceModules[1], kZeroBiasModule);
    EXPECT_EQ(p.resourceModules[2], "morvane");
    // Compares addresses, not contents, so Decoder() has to hand out the same object on each call.
    EXPECT_EQ(p.decoder, &Decoder());

    // The 13 positions of the first four main buttons, 4 + 4 + 1 + 4. Positions on buttons 5, 6, 8
    // and 9 come up in other tests.
    const std::vector<std::pair<std::pair<int, int>, std::string>> classes = {
        {{1, 1}, "CDeviceInfoDlg"}, {{1, 2}, "CPollAddressDlg"},  {{1, 3}, "CTagDateDlg"},
        {{1, 4}, "CDeviceInfoListDlg"}, {{2, 1}, "CRangeSetupDlg"}, {{2, 2}, "CRerangeDlg"},
        {{2, 3}, "CDampingDlg"},    {{2, 4}, "CWriteProtectDlg"}, {{3, 1}, "CPvMonitorDlg"},
        {{4, 1}, "CLoopCurrentDlg"}, {{4, 2}, "CSensorTrimDlg"},  {{4, 3}, "CZeroBiasDlg"},
        {{4, 4}, "CCancelTrimDlg"},
    };
    for (const auto& [at, name] : classes) {
        const PageEntry* e = p.Find(at.first, at.second);
        ASSERT_NE(e, nullptr) << name;
        EXPECT_EQ(e->className, name);
        // A right class name is not enough, because an entry can stand in a page table without a
        // factory.
        EXPECT_NE(e->make, nullptr) << name;
    }
}

TEST(OstrelFrame, TheEntriesCarryTheFramesOptions) {
    const PluginProfile p = Profile("Ostrel", "OstrelRPPRINT");
    EXPECT_EQ(p.Find(1, 1)->options.Get<DeviceInfoOptions>().softwareRevisionLimit, 16);
    EXPECT_EQ(p.Find(1, 3)->options.Get<TagDateOptions>().dateRefusalText, "输入日期数据不合理!!!");
    EXPECT_EQ(p.Find(3, 1)->options.Get<PvMonitorOptions>().pause, std::chrono::milliseconds(1000));

    // 15 and 164 belong to the form with the extra bytes; DampingForm(false), tested further down,
    // has 15 alone. The vectors compare in order, so the read sequence is pinned too.
    const DampingOptions damping = p.Find(2, 3)->options.Get<DampingOptions>();
    EXPECT_EQ(damping.readCommands, (std::vector<int>{15, 164}));
    EXPECT_FALSE(damping.quietRefusalValue.has_value());

    const ZeroBiasOptions bias = p.Find(4, 3)->options.Get<ZeroBiasOptions>();
    EXPECT_EQ(bias.biasEdit, 19010);
    EXPECT_EQ(bias.biasUnit, 19029);
    EXPECT_FALSE(bias.zeroTrimControls);
    EXPECT_TRUE(bias.specialUnitAsKpa);

    // Both print pages take the section exactly as it was passed to Profile. The pressure table,
    // by contrast, would build "Ostrel_PRINT" from the model word.
    for (int sub : {1, 2}) EXPECT_EQ(p.Find(5, sub)->options.Get<PrintHeaderOptions>().section, "OstrelRPPRINT");
    // The Morvane family's popup stays on the linearisation page.
    const LinearTrimOptions linear = p.Find(8, 1)->options.Get<LinearTrimOptions>();
    EXPECT_EQ(linear.rangeFlagSection, "TRIMPRESSTOMETER Morvane");
    EXPECT_EQ(linear.capture.pause, std::chrono::milliseconds(0));
}

// A second model word separates what follows the arguments from what is fixed: the print section
// becomes the one passed in, while the range flag section keeps naming Morvane.
TEST(OstrelFrame, OtherModelWordsKeepTheRangeFlagSectionAndTakeTheirPrintSection) {
    const PluginProfile p = Profile("Savrent", "SavrentRPPRINT");
    EXPECT_TRUE(p.problems.empty());
    EXPECT_EQ(p.Find(8, 1)->options.Get<LinearTrimOptions>().rangeFlagSection, "TRIMPRESSTOMETER Morvane");
    EXPECT_EQ(p.Find(5, 1)->options.Get<PrintHeaderOptions>().section, "SavrentRPPRINT");
}

TEST(OstrelFrame, DampingReadsCommandFifteenAloneWithoutTheExtraBytes) {
    EXPECT_EQ(DampingForm(false).readCommands, (std::vector<int>{15}));
    EXPECT_FALSE(DampingForm(false).quietRefusalValue.has_value());
}

// UseZeroTrim changes a finished profile in place, so it runs after Profile. It has to do two
// things together: put another class and dialog at 4.3 and take the zero-bias module out. The page
// count staying at 25 shows that the entry is exchanged, not added.
TEST(OstrelFrame, TheZeroTrimAtFourThreeLeavesTheZeroBiasTemplateOut) {
    PluginProfile p = Profile("Morvane_RP", "MorvaneRPPRINT");
    UseZeroTrim(p);
    EXPECT_TRUE(p.problems.empty());
    EXPECT_EQ(p.Find(4, 3)->className, "CZeroTrimDlg");
    EXPECT_EQ(p.Find(4, 3)->dialogId, 19018);
    EXPECT_FALSE(HasModule(p, kZeroBiasModule));
    EXPECT_TRUE(HasModule(p, kResourceModule));
    EXPECT_TRUE(HasModule(p, "lumvar"));
    EXPECT_EQ(p.Find(2, 3)->className, "CDampingDlg");
    EXPECT_EQ(p.pages.size(), 25u);
}

TEST(OstrelFrame, PagesEightOneAndEightTwoAreTheStandardOnesInTheFamilysForms) {
    const PluginProfile p = Profile("Ostrel", "OstrelRPPRINT");
    const PageEntry* linear = p.Find(8, 1);
    ASSERT_NE(linear, nullptr);
    EXPECT_EQ(linear->className, "CLinearTrimDlg");
    EXPECT_EQ(linear->dialogId, 19049);
    const LinearTrimOptions trim = linear->options.Get<LinearTrimOptions>();
    EXPECT_EQ(trim.fewestPoints, 2);
    EXPECT_TRUE(trim.limitsWithCountOnly);
    EXPECT_FALSE(trim.resetBeforeLoad);
    EXPECT_EQ(trim.loadButton, 19133);
    EXPECT_EQ(trim.saveButton, 19134);
    EXPECT_EQ(trim.closingBlocks, (std::vector<std::uint8_t>{250, 255}));
    EXPECT_EQ(trim.specialUnitText, "校准单位不能是Specal,建议更改主变量单位为kPa");

    const PageEntry* comp = p.Find(8, 2);
    ASSERT_NE(comp, nullptr);
    EXPECT_EQ(comp->className, "CTempCompDlg");
    const TempCompOptions form = comp->options.Get<TempCompOptions>();
    EXPECT_TRUE(form.readChannelTemperatures);
    EXPECT_FALSE(form.readBackEnablesAcquire);
    EXPECT_EQ(form.sensorRangeText, "温度值不合理 ! ! !");
    EXPECT_EQ(form.capture.pause, std::chrono::milliseconds(0));
    // The argument decides this flag: the profile above carries the form that reads the channel
    // temperatures, and false gives the one that does not.
    EXPECT_FALSE(TempCompForm(false).readChannelTemperatures);

    EXPECT_EQ(p.Find(9, 1)->className, "CSensorConfigDlg");
    EXPECT_EQ(p.Find(9, 1)->options.Get<SensorConfigOptions>().metalMakerUnit, "KPa");
    EXPECT_EQ(p.Find(8, 3)->className, "CExplainDlg");
}

TEST(OstrelFrame, NineTwoIsTheStandardPageInTheFramesFormAndSixThreeTheFourKeys) {
    const PluginProfile p = Profile("Ostrel", "OstrelRPPRINT");
    EXPECT_EQ(p.Find(9, 2)->className, "CSettingsDlg");
    const SettingsOptions& settings = p.Find(9, 2)->options.Get<SettingsOptions>();
    // This profile fills the frame settings and leaves the family settings empty. The assertion
    // has to come before settings.frame->, since reading through an empty optional is undefined.
    ASSERT_TRUE(settings.frame.has_value());
    EXPECT_FALSE(settings.family.has_value());
    EXPECT_EQ(settings.frame->sensitivityFromVersion, 0x20);
    EXPECT_EQ(settings.sensitivityHintId, 0);
    ASSERT_TRUE(settings.trimSlope.has_value());
    // Compared by bit pattern, so a difference in the float's last bit fails where a rounded
    // decimal would hide it. 0xBC963D8A has sign 1 and exponent 121, so the scale is 2^-6, which
    // gives about -1.17375 / 64 = -0.01834.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(*settings.trimSlope), 0xBC963D8Au);

    EXPECT_EQ(p.Find(6, 3)->className, "CKeyTestDlg");
    const KeyTestOptions& keys = p.Find(6, 3)->options.Get<KeyTestOptions>();
    EXPECT_EQ(keys.keys.size(), 4u);
    EXPECT_TRUE(keys.startCheck);
    EXPECT_EQ(keys.stopWait, std::chrono::milliseconds(1000));
    // The "-S" key: Ostrel's in the third key byte, Savrent's in the first.
    EXPECT_EQ(keys.keys[3].byte, 2);
    // byte counts from 0. Command 244 refreshes indexes 0 to 2 of keyStates and leaves 3 and 4 as
    // they were, so a key mapped to 3 or 4 would not follow the instrument's answer.
    EXPECT_EQ(KeyTestForm(KeyBits::Savrent).keys[3].byte, 0);
    EXPECT_EQ(KeyTestForm(KeyBits::Savrent).keys[2].bit, 0x08);
}

}  // namespace
}  // namespace tvx::pages::ostrel
