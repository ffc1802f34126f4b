#include "profile.h"

#include "tvx/pages/level/fixed_point_trim_dlg.h"
#include "tvx/pages/quellan/quellan_device_info_dlg.h"
#include "tvx/pages/quellan/quellan_pv_monitor_dlg.h"
#include "tvx/pages/quellan/quellan_range_setup_dlg.h"
#include "tvx/pages/quellan/quellan_table.h"
#include "tvx/pages/quellan/record_host_dlg.h"
#include "tvx/pages/quellan/rostiv_float_param_dlg.h"
#include "tvx/pages/quellan/rostiv_units.h"
#include "tvx/pages/settings_dlg.h"
#include "tvx/pages/user_trim_dlg.h"

namespace rostiv {

// The quellan room's Rostiv forms: the float page, units, decoders and
// length conversion.
using namespace tvx::pages::quellan::rostiv;

namespace {
constexpr int kRostivFallbackYear = 1980;
// The device-variable codes of the monitor's rows 3 and 4: percent, the
// sensor value, the first and the second sensor value.
constexpr int kRostivPercentCode = 1, kRostivSensorCode = 4, kRostivFirstSensorCode = 6,
              kRostivSecondSensorCode = 7;
constexpr int kRostivMonitorListFontHeight = 16;
constexpr std::uint8_t kRostivUserTrimKeptFlags = 0xC1;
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
    p.AddResourceModule("Rostiv");   // its templates of 2.1, 3.1, 4.3 and 8.1
    // The float in place of the displacer.
    p.ReplacePage(8, 1, {8, 1, CDisplacerParamDlg::kDialogId, "CDisplacerParamDlg",
                         &tvx::plugin::MakePage<CDisplacerParamDlg>, tvx::plugin::HideRule::WhenVisible});
    p.SetOptions(2, 1, RangeForm());
    p.SetOptions(3, 1, MonitorForm());
    p.SetOptions(4, 2, tvx::pages::level::FixedPointTrimOptions{LengthConversion()});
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
    // No calibration parameters: the download starts at block 0 and clears
    // every calibration but the bits 0x01, 0x40 and 0x80 (n + 6 announced
    // for n + 7 transactions).
    p.ChangeOptions<tvx::pages::UserTrimOptions>(7, 1, [](tvx::pages::UserTrimOptions& o) {
        o.capture = CaptureForm();
        o.conversion = LengthConversion();
        o.calibrationParameters = false;
        o.clearMask = kRostivUserTrimKeptFlags;
    });
    // The report without calibration parameters, the compensation's count
    // alone, the lengths in Rostiv's units.
    p.ChangeOptions<tvx::pages::SettingsOptions>(9, 1, [](tvx::pages::SettingsOptions& o) {
        o.recordCalibrationParameters = false;
        o.recordCompTable = false;
        o.recordLengths = LengthConversion();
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

tvx::pages::RangeUnitOptions RangeForm() {
    using Range = tvx::pages::quellan::CRangeSetupDlg;
    tvx::pages::RangeUnitOptions o = Range::Form();
    o.units = {tvx::pages::level::kUnitMillimetre, tvx::pages::level::kUnitCentimetre, kUnitDecimetre,
               tvx::pages::level::kUnitMetre,      kUnitInch,                          kUnitFeet};
    o.displayListsAsRead = {Range::kSecondVariable, Range::kSecondDecimals};
    return o;
}

tvx::pages::PvMonitorOptions MonitorForm() {
    tvx::pages::PvMonitorOptions o = tvx::pages::quellan::CPvMonitorDlg::Form();
    o.positionCodes = {kRostivPercentCode, kRostivSensorCode, kRostivFirstSensorCode, kRostivSecondSensorCode};
    o.otherPositionCode = kRostivSensorCode;
    o.startCodes = {kRostivPercentCode, kRostivSensorCode};
    o.listFont = ui::Font{"Arial", kRostivMonitorListFontHeight};
    o.rowItems = [](int row, const tvx::hart::DeviceRecord&) -> std::vector<tvx::plugin::PageText> {
        using tvx::plugin::PageText;
        switch (row) {
            case 0: return {PageText::Literal("主变量值")};
            case 1: return {PageText::Literal("电流值")};
            default:
                return {PageText::Literal("百分比"), PageText::Literal("传感器值"), PageText::Literal("第一传感器值"),
                        PageText::Literal("第二传感器值")};
        }
    };
    return o;
}

}  // namespace rostiv
