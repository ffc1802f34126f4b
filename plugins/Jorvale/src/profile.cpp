#include "profile.h"

#include <utility>

#include "tvx/pages/configure_options.h"
#include "tvx/pages/damping_dlg.h"
#include "tvx/pages/temperature/sensor_config_dlg.h"
#include "tvx/pages/temperature/temperature_settings_dlg.h"
#include "tvx/pages/temperature/temperature_table.h"

namespace jorvale {

namespace temperature = tvx::pages::temperature;

std::string JorvaleModelName(const tvx::hart::DeviceRecord& record) {
    switch (record.hardwareRevision) {
        case 0x10: return "Jorvale";
        case 0x20: return "Trusket";
        default: return "Brannel";
    }
}

tvx::plugin::PluginProfile JorvaleProfile() {
    auto p = temperature::Profile("Jorvale");
    temperature::SetRevisionLimit(p, kJorvaleRevisionLimit);
    temperature::SetModelName(p, &JorvaleModelName);
    return p;
}

tvx::plugin::PluginProfile LorvaneProfile() {
    auto p = temperature::Profile("Lorvane");
    temperature::SetRevisionLimit(p, kLorvaneRevisionLimit);
    // No maker's calibration and no key-test entry: the sensor pages of
    // button 9 stand at button 8, under button 9's captions.
    p.MovePage(9, 1, 8, 1).MovePage(9, 2, 8, 2).SetMenu({4, 3, 1, 1, 2, 1, 2, 2});
    p.captions.entries.erase({8, 1});
    p.captions.buttons[8] = {"IDC_BUTTON9", "FRAME9"};
    p.decoder = &temperature::Decoder(temperature::FactoryBlocks::General);
    // Its own page 2.2 (no local display: the plain damping page on its own
    // template) and the sensor lists of its language file.
    p.AddResourceModule(kLorvaneResourceModule);
    tvx::pages::DampingOptions damping;
    damping.quietRefusalValue = std::nullopt;
    damping.readCommands = {15};
    p.ReplacePage(2, 2, {0, 0, tvx::pages::CDampingDlg::kDialogId, "CDampingDlg",
                         &tvx::plugin::MakePage<tvx::pages::CDampingDlg>, tvx::plugin::HideRule::WhenVisible,
                         tvx::plugin::PageOptions::Of(std::move(damping))});
    p.SetOptions(8, 1, temperature::SensorConfigOptions::FromLanguageFile());
    // Its data storage page: the backup group under its own caption, every
    // calibration block read through the record's calibration block.
    tvx::pages::SettingsOptions settings = temperature::SettingsForm();
    settings.controlTexts = {{temperature::CSettingsDlg::kBackupGroup, temperature::CSettingsDlg::kLorvaneBackupCaption}};
    settings.factoryBlocksApart = false;
    p.SetOptions(8, 2, std::move(settings));
    return p;
}

}  // namespace jorvale
