// Page 4.2 of the level family: the calibration at the upper and at the
// lower limit of the range. The technician chooses the limit, types the
// level the instrument should read there in the PV unit and sends it
// (command 130 upper, 131 lower, the unit and the value as typed); the page
// shows whether each limit is calibrated (bits 0x08 and 0x10 of block 0)
// and each limit's captured and calibrated values (blocks 7 and 6, kept in
// millimetres, shown in the PV unit).
//
// Showing reads command 1, then 144 when 1 succeeded, then the blocks
// whatever happened; a failure of 1 or 144 gives one read-failure box, the
// values and unit labels of a PV unit no read brought show nothing, and a
// send that would carry the PV unit (or convert by it and 144) sends
// nothing and shows the read-failure box again. The
// block reads stop at their first failure with a box of their own, and
// the states and values that read and those after it show nothing. The
// page's own checks and failures are the system's box with fixed texts.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "tvx/pages/level/level_units.h"
#include "tvx/pages/sensor_trim_dlg.h"
#include "tvx/plugin/value_conversion.h"

namespace tvx::pages::level {

// The limit calibration's options on its entry: the first byte of 130 and
// 131 (none: the PV unit's code), how blocks 7 and 6 are shown (the
// family's length conversion by default: millimetres in the PV unit, one
// notice for a unit it does not take) and the text of the five unit labels
// (none: the PV unit's name). A form that keeps percentages gives its code
// byte, an identity conversion and "%".
struct LimitTrimOptions {
    std::optional<std::uint8_t> requestCode = std::nullopt;
    plugin::ValueConversion conversion = LengthConversion();
    std::optional<std::string> unitText = std::nullopt;
    // The typed value goes out as stored (through `conversion`: a length in
    // the PV unit sent in millimetres) rather than as typed; a PV unit the
    // conversion does not take shows "当前单位为不支持的单位!" and sends
    // nothing.
    bool sendsStoredValue = false;
};

class CSensorTrimDlg : public pages::CSensorTrimDlg {
public:
    static constexpr int kLimit = 19018, kValue = 19007;
    static constexpr int kSendButton = 19000, kReadButton = 19001;
    static constexpr int kUpperState = 19008, kLowerState = 19009;
    static constexpr int kUpperCaptured = 19010, kUpperCalibrated = 19011;
    static constexpr int kLowerCaptured = 19012, kLowerCalibrated = 19013;
    // Beside 19010, 19011, 19012, 19013 and 19007.
    static constexpr std::array<int, 5> kUnitLabels{19029, 19030, 19031, 19108, 19109};

    static constexpr const char* kNoLimitText = "请选择校准上下限!";
    static constexpr const char* kNoUpperValueText = "请填写校准上限!";
    static constexpr const char* kNoLowerValueText = "请填写校准下限!";
    static constexpr const char* kFlagsReadFailedText = "读取校准标志失败!";
    static constexpr const char* kUpperReadFailedText = "读取上限校准数据失败!";
    static constexpr const char* kLowerReadFailedText = "读取下限校准数据失败!";
    static constexpr const char* kTrimFailedText = "校准失败!";
    static constexpr const char* kWarningCaption = "警告";
    static constexpr const char* kErrorCaption = "错误";

    explicit CSensorTrimDlg(const plugin::PageEntry& entry);

    // "发送校准": the chosen limit's command with the typed value.
    void OnSendTrim();
    // Blocks 0, 7 and 6 into the page; the first failed read ends them with
    // its box. True when all three were read.
    bool ReadTrimData();

protected:
    const LimitTrimOptions& Options() const { return Entry().options.Get<LimitTrimOptions>(); }
    void InitPage() override;
    int ReadDevice() override;
    void FillControls() override;

private:
    // Whether the values can be shown in their unit: the form's own unit
    // text, or a PV unit a read brought.
    bool UnitKnown() const;
    // Whether this showing's 1 and 144 went through.
    bool identified_ = false;
};

}  // namespace tvx::pages::level
