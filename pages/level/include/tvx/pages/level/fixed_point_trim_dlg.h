// Page 4.3 of the level family: the fixed-point trim. It sets the
// instrument's present primary value to a value the technician states: the
// target is typed, "采集" opens the capture popup that shows the live
// reading and hands it back, "写入" writes the pair into block 9 (both in
// millimetres) and marks the trim with bit 0x20 of block 0, then commits
// (254) and closes (255). Values are shown and typed in the PV unit.
//
// The popup `CTrimCaptureDlg` polls command 200 in mode 2 every 200 ms on
// its worker; each reading reaches it posted to the user-interface thread.
// OK and Cancel clear the run flag, wait 1500 ms (PageWait) and then until
// the worker has ended, so no poll overlaps the page's next command. The
// popup is modal over the page.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "tvx/hart/device_record.h"
#include "tvx/pages/level/level_units.h"
#include "tvx/plugin/menu_page.h"
#include "tvx/plugin/page_worker.h"
#include "tvx/plugin/value_conversion.h"
#include "ui/dialog.h"

namespace tvx::pages::level {

// The fixed-point trim's options on its entry: how block 9's millimetres
// turn into the PV unit and back, and which PV units it takes (the
// family's length conversion by default). A unit the conversion does not
// take is shown unconverted after one "当前单位为不支持的单位!" box per
// action and refused, before anything is sent, by "写入".
//
// A form of its own also says the popup's mode of command 200, how long
// OK and Cancel wait after clearing the run flag before they wait for the
// worker (none: only for the transaction it is in), and the texts of the
// page's unit labels 19024 and 19027 and of the popup's 19020 (none: the
// PV unit's name).
inline constexpr std::uint8_t kTrimCaptureMode = 2;
inline constexpr std::chrono::milliseconds kTrimStopWait{1500};
struct FixedPointTrimOptions {
    plugin::ValueConversion conversion = LengthConversion();
    std::uint8_t captureMode = kTrimCaptureMode;
    std::optional<std::chrono::milliseconds> stopWait = kTrimStopWait;
    std::optional<std::string> unitText = std::nullopt;
    std::optional<std::string> popupUnitText = std::nullopt;
    // A template with a read-only field of its own for the stored trim value
    // (value 2 of block 9, in the PV unit): the show fills only it and
    // leaves the captured and target fields, "读取" and the read after
    // "写入" fill it and empty those two, and a trim not in force empties
    // all three. 0: block 9's pair goes into the captured and target fields.
    int storedTrimField = 0;
    // That field's unit label (0: none), named as 19024 and 19027.
    int storedTrimUnit = 0;
};

class CTrimCaptureDlg : public ui::Dialog {
public:
    static constexpr int kTemplateId = 19076;
    static constexpr int kReadingEdit = 19007, kUnitLabel = 19020;
    static constexpr const char* kCaption = "定点微调采集";
    static constexpr int kPollCommand = 200;
    static constexpr std::uint8_t kFixedPointMode = kTrimCaptureMode;
    static constexpr std::chrono::milliseconds kPollPause{200};
    static constexpr std::chrono::milliseconds kStopPause = kTrimStopWait;

    // The reading in the PV unit through `conversion`, named from `units`.
    CTrimCaptureDlg(ui::ResourceSet resources, plugin::ValueConversion conversion = LengthConversion(),
                    const hart::UnitTable& units = UnitNames());
    // The popup of a page's form: its conversion, mode, stop wait and unit text.
    CTrimCaptureDlg(ui::ResourceSet resources, const FixedPointTrimOptions& form, const hart::UnitTable& units);
    ~CTrimCaptureDlg() override;

    // Read by the page afterwards: 1 after OK, 0 after Cancel; the text of
    // the last good reading (empty when there was none).
    int accepted = 0;
    std::string capturedText;

    // Whether the worker exists (it may be finishing its poll).
    bool WorkerRunning() const { return worker_.Running(); }

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnDestroy() override;

    // One poll's outcome on the user-interface thread: a good reading
    // (the record after it) is shown in the PV unit and kept; a failed one
    // empties the field and keeps the last good text.
    void ShowCapturedValue(bool ok, const hart::DeviceRecord& reading);
    // Clears the run flag, waits the form's stop pause (if any), then until
    // the worker has ended its transaction.
    void StopCaptureThread();

private:
    void StartCaptureThread();

    // The worker's run flag; the stop clears it.
    std::atomic<bool> running_{false};
    plugin::ValueConversion conversion_;
    const hart::UnitTable& units_;
    std::uint8_t mode_ = kFixedPointMode;
    std::optional<std::chrono::milliseconds> stopWait_ = kStopPause;
    std::optional<std::string> unitText_;
    bool unitNoticeShown_ = false;   // this opening's unsupported-unit box
    plugin::PageWorker worker_;
};

class CFixedPointTrimDlg : public plugin::MenuPage {
public:
    static constexpr int kDialogId = 19018;
    static constexpr int kState = 19011, kCaptured = 19007, kTarget = 19008;
    static constexpr int kCapturedUnit = 19027, kTargetUnit = 19024;
    static constexpr int kReadButton = 19001, kWriteButton = 19002, kCaptureButton = 19003;

    static constexpr const char* kCalibratedText = "已校准";
    static constexpr const char* kNotCalibratedText = "未校准";
    static constexpr const char* kNoTargetText = "请先填写校准值!";
    static constexpr const char* kNoCapturedText = "采集值不能为空!";
    static constexpr const char* kNoInputText = "输入值不能为空!";
    static constexpr const char* kTrimFailedText = "定点校准失败!";
    static constexpr const char* kWarningCaption = "警告";

    explicit CFixedPointTrimDlg(const plugin::PageEntry& entry);

    void OnRead();
    void OnWrite();
    void OnCapture();

protected:
    // Commands 1 and 144, block 0 and, when the trim is done, block 9.
    int ReadDevice() override;
    void FillControls() override;
    void InitPage() override;

private:
    const FixedPointTrimOptions& Options() const { return Entry().options.Get<FixedPointTrimOptions>(); }
    // Block 9's pair into the two fields, in the PV unit.
    void ShowTrimValues();
    // The entry's conversion of `value` (stored or shown) in `unit`.
    double Shown(int unit, double stored) const;
    double Stored(int unit, double shown) const;
    // Blocks 0 and 9 into the page (no progress, no box); false when a read failed.
    bool ReadTrim();

    // Whether this showing read the PV unit and the displacer values the
    // conversion between the fields and block 9 takes.
    bool conversionRead_ = false;
};

}  // namespace tvx::pages::level
