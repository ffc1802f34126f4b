/*
 * Builds the Savrent profile by taking the Ostrel profile and changing it entry by entry. Some
 * pages keep their class and get altered options, others are replaced by the layer's dialogs, and
 * the decoder and transport policy are set last. The form functions start from Ostrel's options
 * where there are some to inherit, so a change in Ostrel reaches this layer too.
 */
#include "tvx/pages/savrent/savrent_table.h"

#include <chrono>
#include <utility>

#include "tvx/hart/families/savrent_layouts.h"
#include "tvx/pages/device_info_options.h"
#include "tvx/pages/ostrel/ostrel_table.h"
#include "tvx/pages/savrent/savrent_linear_trim_dlg.h"
#include "tvx/pages/savrent/savrent_settings_dlg.h"
#include "tvx/pages/savrent/savrent_user_trim_dlg.h"
#include "tvx/pages/savrent/sensor_eeprom_dlg.h"

namespace tvx::pages::savrent {

namespace {

using R = hart::DeviceRecord;

// Handed to page 1.4 as a function pointer, which is how that page gets at a field of this layer's
// record.
std::uint8_t VersionCode(const R& r) { return r.versionCode; }

// The same test that pages 7.1 and 8.1 make in their own download code; page 8.2 gets it as a
// callback.
bool NoSensor(const R& r) { return r.sensorType == hart::kSensorTypeNone; }

// The blocks of page 8.2: the version block read on show, the sensor record
// read before a download, the two closing blocks of the temperature channel.
constexpr std::uint8_t kVersionBlock = 255;
constexpr std::uint8_t kChannelClose = 254;

// The options the table before has at an entry, changed by `change`.
template <class Options, class Change>
void ChangeOptions(plugin::PluginProfile& p, int button, int sub, Change change) {
    const plugin::PageEntry* entry = p.Find(button, sub);
    // Works on a copy, so fields that change() leaves alone keep their earlier values: entry 1.1
    // gets a revision limit of 32 and nothing else new. Without an entry the copy starts from
    // defaults.
    Options options = entry ? entry->options.Get<Options>() : Options{};
    change(options);
    p.SetOptions(button, sub, std::move(options));
}

}  // namespace

// Page 8.1 depends on this policy: after a failed transaction it compares the kept response code
// with 15 to choose its message box.
hart::TransportPolicy TransportForm() { return {.fetchAfterFailure = true, .keepCodeOnClear = true}; }

CancelTrimOptions CancelForm() {
    return {.userCloseBlock = kUserCalibrationCloseBlock, .protectUserBoxOnly = true};
}

TempCompOptions TempCompForm() {
    TempCompOptions form = ostrel::TempCompForm();
    form.rows = SixTempCompRows();
    form.fullCountListRevision = kSixTemperaturesRevision;
    form.showBlocks = {kVersionBlock};
    // The instrument's count, 2 × T + 7 (12 with the channel): two fewer than
    // the transactions, the sensor record and the closing block 255 uncounted.
    form.download.steps = 7;
    // Block, text and caption are page 8.1's constants, so both pages check and report a missing
    // sensor alike.
    form.download.sensorBlock = CSavrentLinearTrimDlg::kSensorRecordBlock;
    form.download.noSensor = &NoSensor;
    form.download.noSensorText = CSavrentLinearTrimDlg::kNoSensorText;
    form.download.noSensorCaption = CSavrentLinearTrimDlg::kErrorCaption;
    form.download.pauseAfterTable = std::chrono::milliseconds(kTablePauseMs);
    // Order matters: 255 is sent first, then 254.
    form.download.channelClosing = {kVersionBlock, kChannelClose};
    form.calPressuresWithoutRows = true;
    return form;
}

const hart::ResponseDecoder<R>& Decoder() {
    // Built once, on the first call, from Ostrel's decoder with the Savrent layouts added. Being
    // static it outlives the profiles, which hold just its address.
    static const hart::ResponseDecoder<R> decoder = [] {
        hart::ResponseDecoder<R> d = ostrel::Decoder();
        d.Add(hart::SavrentLayouts<R>::kCommands);
        return d;
    }();
    return decoder;
}

plugin::PluginProfile Profile(std::string_view modelWord, std::string printSection) {
    auto p = ostrel::Profile(modelWord, std::move(printSection));
    p.AddResourceModule(std::string(kResourceModule));
    ChangeOptions<DeviceInfoOptions>(p, 1, 1, [](auto& o) { o.softwareRevisionLimit = kRevisionLimit; });
    ChangeOptions<DeviceInfoListOptions>(p, 1, 4, [](auto& o) { o.versionByte = &VersionCode; });
    p.SetOptions(2, 3, ostrel::DampingForm(false));
    // Replaces the options whole, unlike the two changes above: nothing set for page 4.4 earlier
    // survives.
    ChangeOptions<CancelTrimOptions>(p, 4, 4, [](auto& o) { o = CancelForm(); });
    p.ReplacePage(8, 1, {0, 0, CLinearTrimDlg::kDialogId, "CSavrentLinearTrimDlg",
                         &plugin::MakePage<CSavrentLinearTrimDlg>, plugin::HideRule::WhenVisible,
                         plugin::PageOptions::Of(LinearTrimForm())});
    p.SetOptions(8, 2, TempCompForm());
    // Its own six-row template.
    if (plugin::PageEntry* tempComp = p.Find(8, 2)) tempComp->templateModule = kResourceModule;
    p.SetOptions(6, 3, ostrel::KeyTestForm(ostrel::KeyBits::Savrent));
    {
        // The user calibration keeps the capture form of the table before.
        const plugin::PageEntry* user = p.Find(7, 1);
        // Copied before ReplacePage, since user points at the entry about to be replaced.
        plugin::PageOptions kept = user ? user->options : plugin::PageOptions{};
        p.ReplacePage(7, 1, {0, 0, CUserTrimDlg::kDialogId, "CSavrentUserTrimDlg",
                             &plugin::MakePage<CSavrentUserTrimDlg>, plugin::HideRule::WhenVisible, std::move(kept)});
    }
    p.ReplacePage(9, 1, {0, 0, CSensorEepromDlg::kDialogId, "CSensorEepromDlg", &plugin::MakePage<CSensorEepromDlg>,
                         plugin::HideRule::WhenVisible});
    p.ReplacePage(9, 2, {0, 0, CSettingsDlg::kDialogId, "CSavrentSettingsDlg", &plugin::MakePage<CSavrentSettingsDlg>,
                         plugin::HideRule::WhenVisible, plugin::PageOptions::Of(SettingsForm())});
    p.decoder = &Decoder();
    p.transport = TransportForm();
    return p;
}

}  // namespace tvx::pages::savrent
