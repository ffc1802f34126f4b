// The Savrent layer's profile: the Ostrel frame with Savrent's transport,
// decoders and options of pages 1.1, 1.4, 2.3 and 4.4.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "tvx/pages/configure_options.h"
#include "tvx/pages/device_info_options.h"
#include "tvx/pages/linear_trim_dlg.h"
#include "tvx/pages/ostrel/ostrel_table.h"
#include "tvx/pages/print_header.h"
#include "tvx/pages/savrent/savrent_settings_dlg.h"
#include "tvx/pages/savrent/savrent_table.h"
#include "tvx/pages/temp_comp_dlg.h"

#include "tvx/pages/savrent/sensor_eeprom_dlg.h"
#include "tvx/pages/three_key_test_dlg.h"
#include "tvx/pages/user_trim_dlg.h"

namespace tvx::pages::savrent {
namespace {

using plugin::PluginProfile;

// Builds the Savrent profile and checks it against literal values and against the Ostrel frame's
// profile, so a change to either layer that alters the other's behaviour shows up here. Each
// profile test builds its own profile, looks pages up by menu and position, and reads their typed
// options. Rules held as callables are run on hand-filled device records. The last test leaves the
// profile aside and checks the lookups behind the sensor EEPROM page, including their fallbacks
// for unknown input.
TEST(SavrentLayer, TheFramesTableWithTheLayersTransportAndDecoders) {
    const PluginProfile p = Profile("Savrent", "SavrentRPPRINT");
    EXPECT_TRUE(p.problems.empty());
    // One entry per menu, nine in all. They add up to 4+4+1+4+2+3+2+3+2 = 25, the page count
    // expected next, so adding a page means changing both.
    EXPECT_EQ(p.subButtons, (std::vector<int>{4, 4, 1, 4, 2, 3, 2, 3, 2}));
    EXPECT_EQ(p.pages.size(), 25u);
    // Compares addresses, not contents: the profile must point at the very object Decoder()
    // returns on each call.
    EXPECT_EQ(p.decoder, &Decoder());
    EXPECT_TRUE(p.transport.fetchAfterFailure);
    EXPECT_TRUE(p.transport.keepCodeOnClear);
    // The frame keeps the plain transport.
    const PluginProfile frame = ostrel::Profile("Ostrel", "OstrelRPPRINT");
    EXPECT_FALSE(frame.transport.fetchAfterFailure);
    EXPECT_FALSE(frame.transport.keepCodeOnClear);
    // Every command the frame decodes, 201 and 202 in the layer's layouts.
    for (int c = 0; c < 256; ++c) {
        const auto* own = Decoder().Find(c);
        const auto* framed = ostrel::Decoder().Find(c);
        // Both decoders must know a command or both must lack it. Stopping here on a mismatch also
        // keeps the layout comparison below from following a null pointer, as only own is tested
        // there.
        ASSERT_EQ(own != nullptr, framed != nullptr) << c;
        if (own && c != 201 && c != 202) {
            EXPECT_EQ(own->layout, framed->layout) << c;
        }
    }
    EXPECT_NE(Decoder().Find(202)->layout, ostrel::Decoder().Find(202)->layout);
}

TEST(SavrentLayer, TheEntriesCarryTheLayersOptions) {
    const PluginProfile p = Profile("Savrent", "SavrentRPPRINT");
    // Find takes the menu and the position in it, so (1, 1) is page 1.1.
    EXPECT_EQ(p.Find(1, 1)->options.Get<DeviceInfoOptions>().softwareRevisionLimit, 32);
    hart::DeviceRecord r;
    // The two fields get different values so that the result tells them apart: 0x21 can only come
    // from versionCode, 0x13 would mean calBlock.param1 was used.
    r.versionCode = 0x21;
    r.calBlock.param1 = 0x13;
    const auto version = p.Find(1, 4)->options.Get<DeviceInfoListOptions>().versionByte;
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version(r), 0x21);
    EXPECT_EQ(p.Find(2, 3)->options.Get<DampingOptions>().readCommands, (std::vector<int>{15}));
    const CancelTrimOptions cancel = p.Find(4, 4)->options.Get<CancelTrimOptions>();
    EXPECT_EQ(cancel.userCloseBlock, 251);
    EXPECT_TRUE(cancel.protectUserBoxOnly);
    // The section is the second argument given to Profile, and pages 5.1 and 5.2 must both carry
    // it.
    for (int sub : {1, 2}) EXPECT_EQ(p.Find(5, sub)->options.Get<PrintHeaderOptions>().section, "SavrentRPPRINT");

    EXPECT_EQ(p.Find(8, 1)->className, "CSavrentLinearTrimDlg");
    const LinearTrimOptions linear = p.Find(8, 1)->options.Get<LinearTrimOptions>();
    EXPECT_EQ(linear.fewestPoints, 2);
    EXPECT_EQ(linear.mostPoints, 9);
    EXPECT_EQ(linear.showCommands, (std::vector<int>{15}));
    EXPECT_EQ(linear.showBlock, std::optional<std::uint8_t>{48});
    // Vector equality includes the order, so 255 must stand before 250.
    EXPECT_EQ(linear.closingBlocks, (std::vector<std::uint8_t>{255, 250}));
    EXPECT_EQ(linear.downloadSteps, 6);
    EXPECT_EQ(linear.rangeFlagSection, "TRIMPRESSTOMETER Morvane");

    // 8.2: the frame's page in the six-row form, the layer's template first.
    EXPECT_EQ(p.Find(8, 2)->className, "CTempCompDlg");
    EXPECT_EQ(p.resourceModules.front(), "savrent");
    const TempCompOptions comp = p.Find(8, 2)->options.Get<TempCompOptions>();
    // Fatal on a mismatch, because rows[5] below is the sixth and last row and would be out of
    // range in a shorter table.
    ASSERT_EQ(comp.rows.size(), 6u);
    EXPECT_EQ(comp.rows[5].acquire, 19076);
    EXPECT_EQ(comp.fullCountListRevision, std::optional<int>{32});
    EXPECT_EQ(comp.showBlocks, (std::vector<std::uint8_t>{255}));
    EXPECT_TRUE(comp.readChannelTemperatures);
    EXPECT_FALSE(comp.readBackEnablesAcquire);
    EXPECT_EQ(comp.sensorRangeText, "温度值不合理 ! ! !");
    // Unequal counts show a swap: the first argument is the temperature points, the second the
    // pressure points.
    EXPECT_EQ(comp.doneText(3, 2), "已经过3点温度2点压力校准");
    EXPECT_EQ(comp.download.steps, 7);
    EXPECT_EQ(comp.download.sensorBlock, 48);
    EXPECT_EQ(comp.download.pauseAfterTable, std::chrono::milliseconds(2000));
    EXPECT_EQ(comp.download.channelClosing, (std::vector<std::uint8_t>{255, 254}));
    ASSERT_NE(comp.download.noSensor, nullptr);
    hart::DeviceRecord none;
    // The two records hold the same pair of values, swapped: 240 in sensorType gives true, 240 in
    // param1 gives false. A rule reading param1 for 240 would fail both checks.
    none.sensorType = 240;
    none.calBlock.param1 = 16;
    EXPECT_TRUE(comp.download.noSensor(none));
    none.sensorType = 16;
    none.calBlock.param1 = 240;
    EXPECT_FALSE(comp.download.noSensor(none));
}

TEST(SavrentLayer, ItsOwnPagesStandAtMenusSixSevenAndNine) {
    const PluginProfile p = Profile("Savrent", "SavrentRPPRINT");
    EXPECT_EQ(p.resourceModules.front(), kResourceModule);
    // 6.3: the four keys in the first key byte.
    std::vector<std::pair<int, int>> keys;
    // Flattened to pairs so that one comparison covers values, count and order. The bit member
    // holds a mask, not an index: 0x02 to 0x10 are bits 1 to 4.
    for (const auto& k : p.Find(6, 3)->options.Get<KeyTestOptions>().keys) keys.emplace_back(k.byte, k.bit);
    EXPECT_EQ(keys, (std::vector<std::pair<int, int>>{{0, 0x02}, {0, 0x04}, {0, 0x08}, {0, 0x10}}));
    // 7.1: the layer's download, the capture form of the table before.
    const PluginProfile frame = ostrel::Profile("Ostrel", "OstrelRPPRINT");
    EXPECT_EQ(p.Find(7, 1)->className, "CSavrentUserTrimDlg");
    // Compared with the frame's own value instead of a number, so the pause may change there as
    // long as this layer follows.
    EXPECT_EQ(p.Find(7, 1)->options.Get<UserTrimOptions>().capture.pause,
              frame.Find(7, 1)->options.Get<UserTrimOptions>().capture.pause);
    EXPECT_EQ(p.Find(9, 1)->className, "CSensorEepromDlg");
    EXPECT_EQ(p.Find(9, 1)->dialogId, 19053);
    EXPECT_EQ(p.Find(9, 2)->className, "CSavrentSettingsDlg");
    const SettingsOptions settings = p.Find(9, 2)->options.Get<SettingsOptions>();
    // Fatal when unset, since the checks below reach through frame.
    ASSERT_TRUE(settings.frame);
    EXPECT_FALSE(settings.frame->readsCalSummaries);
    EXPECT_FALSE(settings.frame->readsDataVersion);
    EXPECT_TRUE(settings.frame->flowCutoffFollowsProtection);
    EXPECT_EQ(settings.recordTemperatures, 6);
    // The printed texts are the frame's.
    EXPECT_EQ(settings.printUserCalLead, ostrel::SettingsForm().printUserCalLead);
}

TEST(SensorEepromTables, TheTypeListWritesItsCodesAndNoSelectionTypeNotSpecified) {
    // Items 0 to 2 give 16 × (item + 1). Both −1, no selection, and 3, one past the last item,
    // fall back to 224.
    EXPECT_EQ(SensorTypeCodeOf(0), 16);
    EXPECT_EQ(SensorTypeCodeOf(1), 32);
    EXPECT_EQ(SensorTypeCodeOf(2), 48);
    EXPECT_EQ(SensorTypeCodeOf(-1), 224);
    EXPECT_EQ(SensorTypeCodeOf(3), 224);
    // Each listed type selects the item that writes it back.
    for (const SensorTypeRow& row : SensorTypes()) {
        // A negative listItem marks a type without an item in the list. It is skipped because
        // SensorTypeCodeOf would not give its code back from a selection.
        if (row.listItem >= 0) {
            EXPECT_EQ(SensorTypeCodeOf(row.listItem), row.code) << int{row.code};
        }
    }
    // Address equality again: codes 0 and 99 must both yield the one shared fallback row, not a
    // copy of it.
    EXPECT_EQ(&SensorTypeOf(0), &OtherSensorType());
    EXPECT_EQ(&SensorTypeOf(99), &OtherSensorType());
    // A pair without a state yields null, so callers must test the result before using it.
    EXPECT_EQ(EepromStateOf(2, 1), nullptr);
    EXPECT_EQ(EepromStateOf(1, 1)->copyButton, CSensorEepromDlg::kCopyToBoard);
}

}  // namespace
}  // namespace tvx::pages::savrent
