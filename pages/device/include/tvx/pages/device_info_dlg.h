// Page 1.1, the device information page: the first page after the plug-in
// is loaded. It reads identity, message, sensor data and output settings
// (commands 0, 12, 14, 15) and shows them; nothing on it can be changed.
// It warns once per load of the plug-in when the instrument's software
// revision is above the limit of its entry's DeviceInfoOptions.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "tvx/plugin/menu_page.h"

namespace tvx::pages {

class CDeviceInfoDlg : public plugin::MenuPage {
public:
    static constexpr int kDialogId = 19001;

    // Value fields (read-only edits).
    enum Field : int {
        kProductNumber = 19007,   // the instrument's message
        kSensorUnit = 19008,
        kSensorUpperLimit = 19009,
        kSensorLowerLimit = 19010,
        kSensorMinSpan = 19011,
        kSensorSerial = 19012,
        kRangeUnit = 19013,
        kUpperRange = 19014,
        kLowerRange = 19015,
        kDamping = 19016,
        kTransferFunction = 19017,
    };
    static constexpr int kFieldCount = 11;

    // The warning for an instrument newer than the plug-in.
    static constexpr const char* kRevisionWarningText =
        "组态软件版本过低,可能不支持部分仪表功能,请升级组态软件!";
    static constexpr const char* kRevisionWarningCaption = "警告";

    CDeviceInfoDlg();
    // The page table's factory.
    static std::unique_ptr<plugin::MenuPage> Make();

    // Commands 0, 12, 14 and 15 with no request data; 1, or 0 after the
    // read-failure box.
    int ReadDevice() override;
    // The record's values into the fields; then the revision check.
    void FillControls() override;

    // The texts last put into the value fields, in field order.
    const std::array<std::string, kFieldCount>& Values() const { return values_; }
    bool RevisionWarned() const { return revisionWarned_ != 0; }

private:
    std::array<std::string, kFieldCount> values_;
    int revisionWarned_ = 0;
};

}  // namespace tvx::pages
