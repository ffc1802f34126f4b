#include "tvx/pages/device_info_dlg.h"

#include "tvx/hart/codecs.h"
#include "tvx/hart/units.h"
#include "tvx/pages/device_info_options.h"
#include "tvx/plugin/field_text.h"
#include "tvx/plugin/plugin.h"
#include "ui/app.h"

namespace tvx::pages {

namespace {

constexpr int kHeadlineProduct = 19020;
constexpr int kSensorGroupTitle = 19108;
constexpr int kOutputGroupTitle = 19109;
constexpr int kDecimals = 3;

}  // namespace

CDeviceInfoDlg::CDeviceInfoDlg() : plugin::MenuPage(kDialogId, 1, 1) {
    BindTexts({
        {"IDC_STATIC1", kHeadlineProduct},
        {"IDC_STATIC3", 19022},
        {"IDC_STATIC4", 19023},
        {"IDC_STATIC5", 19024},
        {"IDC_STATIC6", 19025},
        {"IDC_STATIC7", 19026},
        {"IDC_STATIC8", 19027},
        {"IDC_STATIC9", 19028},
        {"IDC_STATIC10", 19029},
        {"IDC_STATIC11", 19030},
        {"IDC_STATIC12", 19031},
        {"IDC_STATIC13", kSensorGroupTitle},
        {"IDC_STATIC14", kOutputGroupTitle},
    });
    SetLabels({kHeadlineProduct, 19022, 19023, 19024, 19025, 19026, 19027, 19028, 19029, 19030, 19031,
               kSensorGroupTitle, kOutputGroupTitle},
              {kHeadlineProduct, kSensorGroupTitle, kOutputGroupTitle});
}

std::unique_ptr<plugin::MenuPage> CDeviceInfoDlg::Make() { return std::make_unique<CDeviceInfoDlg>(); }

int CDeviceInfoDlg::ReadDevice() { return RunReadSequence({0, 12, 14, 15}); }

void CDeviceInfoDlg::FillControls() {
    const hart::DeviceRecord& r = Record();
    values_ = {
        plugin::RecordText(r.message),
        UnitText(r.sensorLimitUnit),
        hart::FormatFloat(r.sensorUpperLimit, kDecimals),
        hart::FormatFloat(r.sensorLowerLimit, kDecimals),
        hart::FormatFloat(r.sensorMinSpan, kDecimals),
        plugin::Id24Text(r.sensorSerial),
        UnitText(r.pvUnit),
        hart::FormatFloat(r.upperRange, kDecimals),
        hart::FormatFloat(r.lowerRange, kDecimals),
        hart::FormatFloat(r.damping, kDecimals),
        std::string(hart::TransferFunctionName(r.transferFunction)),
    };

    // The record's revision counts even after a failed read, so a first read
    // whose command 0 failed (revision still 0) never warns.
    const int limit = plugin::EntryOptions<DeviceInfoOptions>(Button(), Sub()).softwareRevisionLimit;
    if (r.softwareRevision > limit && revisionWarned_ == 0) {
        revisionWarned_ = 1;
        ui::MessageBox(GetWindow(), kRevisionWarningText, kRevisionWarningCaption,
                       ui::kMbOk | ui::kMbIconWarning);
    }

    for (int i = 0; i < kFieldCount; ++i) SetItemText(kProductNumber + i, values_[i]);
}

}  // namespace tvx::pages
