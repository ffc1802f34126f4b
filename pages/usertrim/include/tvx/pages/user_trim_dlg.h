// Page 7.1, the user calibration: 2 to 5 points, each a collected value (the
// instrument's own reading) against the standard pressure applied, written
// through the calibration blocks (201/202). The page reads command 15 on
// showing (or the reads its entry names, UserTrimOptions::showReads); the
// present calibration is read back on its read button.
// Everything but the captions departs from the page pattern and is code.
//
// The rows are data (UserTrimOptions::rows): the standard template's five
// by default; a family's template may have more (the level form eleven, the
// flow form sixteen). What else a family words or converts otherwise is on
// the entry's options; what its download does before and inside the
// standard sequence are the virtual steps below.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tvx/hart/device_record.h"
#include "tvx/popups/value_capture_dlg.h"
#include "tvx/plugin/menu_page.h"
#include "tvx/plugin/point_memory.h"
#include "tvx/plugin/value_conversion.h"

namespace tvx::pages {

// One row of the table: its collected-value field, its standard-value
// field and its acquire button.
struct UserTrimRow {
    int collected = 0;
    int standard = 0;
    int acquire = 0;
};
using UserTrimRows = std::vector<UserTrimRow>;

// The standard template's five rows.
const UserTrimRows& StandardUserTrimRows();

// The calibration-point file of buttons 19134 (load) and 19135 (save): the
// standard fields' texts under "<stem>NN" for NN = 00 up to keyCount - 1
// (a load reads the keys of the table's rows only).
struct UserTrimPointFile {
    std::string keyStem = "DEMARCATEFLUX";
    int keyCount = 11;
};

// The button that cancels the user calibration: the question (a plain box
// with Yes and No; only Yes goes on) and a second one when it has one, then
// block 0 read, block 0 written with the flags masked by `keptFlags` and
// the option byte as read, and the closing blocks; then the read-back, or
// the success notice of a form without one. The first failure shows the
// error box (no failed text: the cached read-failure box).
struct UserTrimCancel {
    int button = 0;
    std::string question;
    std::string questionCaption;
    std::string failedText;
    std::string failedCaption;
    std::uint8_t keptFlags = 0xC3;
    std::vector<std::uint8_t> closing = {255};
    std::string secondQuestion = {};
    // A plain box after the writes when not empty.
    std::string successText = {};
    std::string successCaption = {};
    bool readBack = true;
    // The transactions announced before the writes (0: none).
    int progressSteps = 0;
};

// One read of the page's show, before the reset: its command and its data
// (none: no data), which may follow what the reads before it decoded. A
// failure ends the reads unless `goesOnAfterFailure`; after any failure the
// cached read-failure box is shown once and the page shows the record as
// it is.
struct UserTrimShowRead {
    int command = 15;
    std::function<std::vector<std::uint8_t>(const hart::DeviceRecord&)> request{};
    bool goesOnAfterFailure = false;
};

// A field a reset fills from the record (after the standard texts).
struct UserTrimResetField {
    int control = 0;
    std::function<std::string(const hart::DeviceRecord&)> text;
};

// What a read-back does before its reads: the whole page reset
// (ResetPage); the state and count fields, the count and the point fields
// emptied and the point fields disabled, the spread limits and the acquire
// buttons left as they stand; the point fields disabled only; or nothing
// (the point fields are disabled before the point reads in every form).
// The point fields emptied and disabled (PointFieldsEmptied) keeps the
// state, the count and the limits too.
enum class UserTrimReadStart { Reset, StateAndTable, PointFields, Nothing, PointFieldsEmptied };

// One read of the show: a command and its request bytes from the record
// (empty: none).
// The options of page 7.1 on its entry.
struct UserTrimOptions {
    popups::CaptureOptions capture;
    UserTrimRows rows = StandardUserTrimRows();
    // Both columns between the stored and the shown unit (the kPa pair).
    plugin::ValueConversion conversion{};
    // The most points a read-back reads; a larger count reads this many, or
    // with `tooManyPointsText` shows it (a plain box) and reads none.
    int mostReadPoints = 5;
    std::optional<std::string> tooManyPointsText = std::nullopt;
    // The file of buttons 19134 and 19135 (none: the buttons do nothing).
    std::optional<UserTrimPointFile> pointFile = std::nullopt;
    // The spread limits at every reset: {upper, lower}; none: the range.
    std::optional<std::array<float, 2>> spreadPreset = std::nullopt;
    std::optional<UserTrimCancel> cancel = std::nullopt;
    // The download's refusal for PV unit 253, and what the two unit fields
    // show for it.
    std::string specialUnitText = "校准单位不能是Specal,建议更改主变量单位为kPa";
    std::string specialUnitLabel = "kPa";
    // What the unit field 19056 and the two point-unit labels show at every
    // reset whatever the PV unit (a form that keeps percentages: "%");
    // none: the PV unit's name (and `specialUnitLabel` for 253).
    std::optional<std::string> unitText = std::nullopt;
    // The load refuses, by the file's and the key's name, a point the count
    // needs whose text is neither empty nor a number a float holds (else
    // such a text is loaded and refused by the download).
    bool pointFileNumbers = false;
    // What the state field 19055 reads for a table of n points and for an
    // instrument without one (empty: the standard wording).
    std::function<std::string(int n)> calibratedInfo{};
    std::string notCalibratedInfo = "没有经过用户校准";
    // A field of its own for the point count of a calibrated table (0:
    // none) and its text; emptied with 19055.
    int countField = 0;
    std::function<std::string(int n)> countText{};
    // The text of a point value read back or acquired (empty: FormatReading).
    std::function<std::string(double)> pointText{};
    // The popup's mode: 1 the PV reading of command 200, 250 device
    // variable 4 through command 33.
    std::uint8_t captureMode = 1;
    // A read-back that sets the count enables the spread limits too (else
    // only the user's choice of a count does).
    bool readBackEnablesLimits = true;
    UserTrimReadStart readStart = UserTrimReadStart::Reset;
    // A read-back of an instrument without user calibration clears the count.
    bool uncalibratedClearsCount = false;
    // Choosing a count puts the focus on the first standard field.
    bool countFocusesFirstStandard = false;
    // Transactions of a download its progress leaves out (a form whose
    // instruments always announced one step fewer than they send).
    int uncountedSteps = 0;
    // The flags of block 0 the download's clearing write keeps (none: the
    // page's own mask).
    std::optional<std::uint8_t> clearMask = std::nullopt;
    // The level family's download writes the calibration parameters (144,
    // then blocks 2 and 23) before the table; without them it starts at
    // block 0.
    bool calibrationParameters = true;
    // The level family's collected values go through `conversion` as the
    // calibration values do (else they travel as read and typed).
    bool convertsCollected = false;
    // What showing the page reads before the reset, in order (empty: command
    // 15); a failure shows the read-failure box once, after the reads it
    // ends (the page is reset and shown all the same). The progress it
    // announces (none: one step a read).
    std::vector<UserTrimShowRead> showReads{};
    std::optional<int> showProgress = std::nullopt;
    // The point count: the count list's position plus `countOffset`; no
    // selection counts as position -1 (a count below 2 is none).
    int countOffset = 2;
    // The one item a read-back of a calibrated table and a load of 2 points
    // or more select whatever the count (none: the count's own item).
    std::optional<int> fixedCountItem = std::nullopt;
    // A read-back of a calibrated count the list lacks clears the selection.
    bool unlistedCountClears = false;
    // The points a read-back of an instrument without user calibration
    // reads (none: the table's rows); rows past the table are not shown.
    std::optional<int> uncalibratedReads = std::nullopt;
    // The download refuses standard values that neither rise nor fall.
    bool standardMustRun = true;
    // ... and, on a form whose instruments take only a rising table, those
    // that do not rise strictly from row to row.
    bool standardMustRise = false;
    // Choosing a count enables the spread limits.
    bool countEnablesLimits = true;
    // Fields a reset fills from the record (the medium, a form's fixed
    // texts of the fast entry).
    std::vector<UserTrimResetField> resetFields{};
};

class CUserTrimDlg : public plugin::MenuPage {
public:
    static constexpr int kDialogId = 19045;
    // The standard rows (StandardUserTrimRows), column by column.
    static constexpr int kPoints = 5;
    static constexpr std::array<int, kPoints> kCollected{19011, 19012, 19013, 19014, 19015};
    static constexpr std::array<int, kPoints> kStandard{19016, 19017, 19050, 19051, 19052};
    static constexpr std::array<int, kPoints> kAcquire{19003, 19039, 19040, 19053, 19054};
    static constexpr int kCount = 19018;
    static constexpr int kCollectedUnit = 19007, kStandardUnit = 19008, kUpper = 19009, kLower = 19010;
    static constexpr int kInfo = 19055, kPvUnit = 19056;
    static constexpr int kReadButton = 19000, kDownloadButton = 19001, kSpreadButton = 19002;
    static constexpr int kLoadPointsButton = 19134, kSavePointsButton = 19135;

    static constexpr const char* kSpecialUnitText = "校准单位不能是Specal,建议更改主变量单位为kPa";
    static constexpr const char* kStandardText = "标定压力不合理，请重新输入 ! ! !";
    static constexpr const char* kFailedText = "用户校准失败 ! ! !";
    static constexpr const char* kReadFailedText = "读取数据失败 ! ! !";
    static constexpr const char* kNotCalibratedText = "没有经过用户校准";
    static constexpr const char* kPointFileFailedText = "文件保存失败!!!";

    explicit CUserTrimDlg(const plugin::PageEntry& entry);

    void OnReadCalData();
    void OnDownload();
    void OnSpreadPressures();
    void OnAcquirePoint(int point);   // 0..RowCount() - 1
    void OnPointCountChange();
    void SaveCalPoints();
    void LoadCalPoints();
    void OnCancelUserCal();

    // The table's rows: the options' rows whose three controls the template has.
    int RowCount() const { return static_cast<int>(rows_.size()); }
    const UserTrimRow& TableRow(int row) const { return rows_[static_cast<std::size_t>(row)]; }

protected:
    // What a confirmed download came to: the table written, a failure (the
    // failure box and an empty state field follow), or stopped by the page
    // after its own message (the state field stays).
    enum class DownloadResult { Written, Failed, Stopped };
    // The progress and the transactions of a confirmed download of `n`
    // points (direction 0: rising collected values, 1: falling).
    virtual DownloadResult Download(int n, int direction);
    // The table's transactions, closed by the blocks of `closing` in order:
    // the prelude, block 0 read and written with the flags masked, the
    // count, the points as worked out before the question, block 0 read and
    // written with the user flag and the direction, the closing blocks.
    bool DownloadSequence(int n, int direction, std::span<const std::uint8_t> closing);
    static constexpr std::array<std::uint8_t, 2> kClosingBlocks{251, 255};
    // Transactions of the table, closing blocks included, for `n` points
    // (the prelude's not counted).
    static int DownloadSteps(int n) { return n + 7; }

    // ---- The download's steps a family's form overrides ----
    // Transactions before block 0 is read (default none) and their number,
    // together with those of AfterStateCleared.
    virtual bool DownloadPrelude() { return true; }
    virtual int PreludeSteps() const { return 0; }
    // Transactions between the clearing write of block 0 and the count
    // (default none).
    virtual bool AfterStateCleared() { return true; }
    // What showing the page reads before the reset (default: command 15;
    // a failure has shown its box, the page shows the record as it is).
    virtual void ReadOnShow();
    // The flags of block 0 kept when the table is cleared.
    virtual std::uint8_t ClearMask() const { return 0xC3; }
    // The code bytes of the three pairs of a point's block 5.
    virtual std::array<std::uint8_t, 3> PairCodes() const { return {12, 12, 12}; }
    // A column's value between the stored and the shown unit (default: the
    // options' conversion for both columns). Nothing when it is no number.
    enum class Column { Collected, Standard };
    virtual double ShownValue(Column column, double stored) const;
    virtual std::optional<float> StoredValue(Column column, float shown) const;
    // What the conversion of both columns depends on (default: the PV unit
    // and the instrument); a read-back value goes back as read only under
    // the key it was read under, else its text is converted as typed.
    virtual plugin::ConversionKey ValueKey() const { return plugin::KeyOf(Record()); }
    // What a download sends for a read-back value left untouched: its value
    // `held` as the instrument held it (default), or a form's own (a form
    // that writes the table in the unit shown sends `shown`).
    virtual float UntouchedValue(Column, float held, float /*shown*/) const { return held; }
    // Before the capture popup of a row opens (default: nothing); false
    // (after its own message) opens no popup.
    virtual bool PrepareCapture() { return true; }
    // After a confirmed cancel of the user calibration (its failure box or
    // its read-back shown); default: nothing.
    virtual void CancelFinished() {}
    // After the table is reset, for what a form shows of its own (default
    // nothing).
    virtual void AfterReset() {}
    // A read-back starts that leaves the page as it stands (the forms whose
    // read-back is no reset, UserTrimOptions::readStart); default nothing.
    virtual void ReadBackStarts() {}
    // A refusal of every download before the points are looked at (default
    // none), and the text of a standard value that cannot be sent.
    virtual std::optional<std::string> DownloadRefusal() const { return std::nullopt; }
    virtual std::string UnsendableStandardText() const { return kStandardText; }

    // ReadOnShow, then the reset.
    void Refresh() override;
    void InitPage() override;
    // The popup of an acquisition; tests give a scripted one.
    virtual std::optional<double> Capture();

    const UserTrimOptions& Options() const { return Entry().options.Get<UserTrimOptions>(); }
    bool ReadBlock(int block, int index);
    void ResetPage();
    bool WriteBlock(int block, std::uint8_t p1, std::uint8_t p2, std::optional<std::array<float, 3>> values = {},
                    std::array<std::uint8_t, 3> codes = {12, 12, 12});

private:
    int PointCount() const;   // 0 without a selection or past the rows
    void ShowCalPoint(int i, bool calibrated);
    // What a read-back clears first (UserTrimOptions::readStart).
    void StartReadBack();
    void DisablePointFields();
    void EnableRow(int i, bool enable);
    void OpenRows(int n);
    void Refuse(const std::string& text);
    // The checks over points 1..n.
    std::optional<std::vector<double>> ColumnValues(Column column, int n) const;
    bool AnyPointEmpty(int n) const;
    bool StandardMonotonic(int n) const;
    bool CollectedIncreasing(int n) const;
    bool CollectedDecreasing(int n) const;
    void SavePointTexts();
    // The state field (and the count field of a form that has one) for a
    // calibrated table of n points, or emptied.
    void ShowCalibrated(int n, bool calibrated = true);
    std::string PointText(double value) const;
    std::optional<float> SentValue(Column column, int i) const;
    // Takes the point texts and works out the values of a download of n
    // points before anything is sent; the refusal's text when a value
    // cannot be sent.
    std::optional<std::string> WorkOutPoints(int n);
    int FieldOf(Column column, int i) const;
    plugin::ConversionInputs Inputs() const;

    UserTrimRows rows_;
    plugin::PointMemory memory_;
    std::vector<std::array<float, 3>> pointValues_;   // the download's points, worked out before its first write
};

}  // namespace tvx::pages
