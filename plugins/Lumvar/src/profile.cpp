#include "profile.h"

#include <memory>
#include <string>
#include <utility>

#include "tvx/pages/lumvar/adc_range_dlg.h"
#include "tvx/pages/lumvar/lumvar_sensor_auto_config_dlg.h"

#include "tvx/pages/configure_options.h"
#include "tvx/pages/device_info_options.h"
#include "tvx/pages/linear_trim_dlg.h"
#include "tvx/pages/lumvar/lumvar_table.h"
#include "tvx/pages/rtd_trim_dlg.h"
#include "tvx/pages/sensor_config_dlg.h"
#include "tvx/pages/settings_dlg.h"

namespace lumvar {

// The Lumvar room's pages of entries 9.1 and 9.4.
namespace room = tvx::pages::lumvar;

tvx::plugin::PluginProfile Profile() {
    auto p = tvx::pages::lumvar::Profile("Lumvar");
    // 1 after page 1.1 saw an even software revision, 0 after an odd one.
    auto sensorConfigPageFlag = std::make_shared<std::uint8_t>(0);

    p.SetOptions(1, 1, tvx::pages::DeviceInfoOptions{kSoftwareRevisionLimit, sensorConfigPageFlag});
    p.SetOptions(2, 4, tvx::pages::WriteProtectOptions{true, sensorConfigPageFlag});

    // Entry 9.1: the family's sensor configuration page, in Lumvar's form,
    // while the flag is 1, else the ADC range page.
    p.SetOptions(9, 1, tvx::pages::LumvarSensorConfigOptions());
    if (tvx::plugin::PageEntry* sensor = p.Find(9, 1))
        sensor->shownWhen = [sensorConfigPageFlag] { return *sensorConfigPageFlag == 1; };
    p.AddAlternative({9, 1, room::CAdcRangeDlg::kDialogId, "CAdcRangeDlg", &tvx::plugin::MakePage<room::CAdcRangeDlg>,
                      tvx::plugin::HideRule::WhenVisible});

    // Page 8.1 reads the sensor configuration (141) besides the range (15),
    // 141 also after a failed 15, with one failure box for either.
    if (const tvx::plugin::PageEntry* linear = p.Find(8, 1)) {
        auto options = linear->options.Get<tvx::pages::LinearTrimOptions>();
        options.showCommands = {15, 141};
        p.SetOptions(8, 1, std::move(options));
    }
    // Page 9.3 by the software revision, not by write protection: an
    // instrument of odd revision (flag 0) gets the page without its range,
    // resistor and start controls; the instrument refuses a protected write
    // itself.
    tvx::pages::RtdTrimOptions rtd;
    rtd.controlsEnabled = [sensorConfigPageFlag](const tvx::hart::DeviceRecord&) {
        return *sensorConfigPageFlag == 1;
    };
    p.SetOptions(9, 3, std::move(rtd));
    // Entry 9.4: the automatic configuration with Lumvar's four sensor kinds,
    // its template in the plug-in's own resource module.
    p.AddResourceModule(std::string(kResourceModule));
    p.ReplacePage(9, 4, {0, 0, room::CSensorAutoConfigDlg::kDialogId, "CSensorAutoConfigDlg",
                         &tvx::plugin::MakePage<room::CSensorAutoConfigDlg>, tvx::plugin::HideRule::WhenVisible});
    p.SetOptions(9, 4, room::SensorAutoConfigOptions{sensorConfigPageFlag});
    // Entry 9.2: the settings page in the family's form, its template in the
    // plug-in's own module.
    p.SetOptions(9, 2, tvx::pages::LumvarSettingsOptions());
    return p;
}

}  // namespace lumvar
