#include "profile.h"

#include "rostiv_units.h"
#include "tvx/pages/quellan/quellan_device_info_dlg.h"
#include "tvx/pages/quellan/quellan_table.h"
#include "tvx/pages/quellan/record_host_dlg.h"
#include "tvx/pages/user_trim_dlg.h"

namespace rostiv {

namespace {
constexpr int kRostivFallbackYear = 1980;
}  // namespace

tvx::plugin::PluginProfile Profile() {
    namespace quellan = tvx::pages::quellan;
    auto p = quellan::Profile("Rostiv");
    p.Drop(4, 2);               // no limit calibration
    p.MovePage(4, 3, 4, 2);     // the fixed-point trim
    p.MovePage(4, 4, 4, 3);     // cancelling the calibrations
    p.Drop(7, 2);               // no temperature compensation
    p.MovePage(7, 3, 7, 2);     // the instructions
    p.Drop(9, 1);               // no sensor configuration
    p.MovePage(9, 2, 9, 1);     // settings, backup and report
    p.Drop(9, 3);               // no automatic sensor configuration
    p.SetMenu({3, 3, 1, 3, 1, 2, 2, 1, 1});
    quellan::InObjectOrder(p);
    p.captions.entries[{4, 2}] = {.key = "IDC_BUTTON3"};
    p.captions.entries[{4, 3}] = {.key = "IDC_BUTTON4"};
    p.captions.entries[{7, 2}] = {.key = "IDC_BUTTON3"};
    p.captions.entries[{9, 1}] = {.key = "IDC_BUTTON2"};
    p.captions.entries.erase({9, 3});
    p.SetOptions(1, 1, quellan::DeviceInfoDateOptions{kRostivFallbackYear, true, true});
    // The inspection record in Rostiv's form: plain means, the plain dialog.
    p.SetOptions(5, 1, quellan::RostivRecordForm());
    // The user calibration and its popup in Rostiv's length units.
    p.ChangeOptions<tvx::pages::UserTrimOptions>(7, 1, [](tvx::pages::UserTrimOptions& o) {
        o.capture = CaptureForm();
        o.conversion = LengthConversion();
    });
    p.units = &UnitNames();
    p.decoder = &Decoder();
    return p;
}

// The layer's popup in Rostiv: its own length conversion.
tvx::popups::CaptureOptions CaptureForm() {
    tvx::popups::CaptureOptions form = tvx::pages::quellan::CaptureForm();
    form.conversion = LengthConversion();
    return form;
}

}  // namespace rostiv
