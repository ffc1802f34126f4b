// Page 8.1 of the Fenrow transmitter: the maker's guided linearisation and
// the 21-slot table it leaves in the instrument.
//
// The table: slot 10 is positive point 1 (the zero point), slots 11 to 20
// positive points 2 to 11, slots 9 down to 0 negative points 1 to 10.
// Positive row k shows slot 9 + k, negative row j slot 10 - j. Commands 135
// and 221 address a slot by its point code, slot + 1; code 0 opens and 22
// closes a sequence; 220 kind 1 addresses the slot itself.
//
// The guided run (step = the next code + 1; step 1 the finish): the start
// (138, then 135 code 0), positive points 1 to N (codes 11 to N + 10), with
// "负压" the negative points 1 to N - 1 (codes 10 down to 12 - N), then the
// finish (code 22). Each point sends the actual pressure typed in 19236 in
// the PV unit; the instrument answers its reading, shown in the point's row.
// The read shows the stored table; the download (manufacturer only, after a
// question) sends the table as shown with 221. A PV unit (or, for a run,
// a sensor limit) no read brought names no unit, and the run, the read and
// the download wait for a read that brings it (the read-failure box,
// nothing sent).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "tvx/plugin/menu_page.h"

namespace tvx::pages::fenrow {

// The edits of one row: the ADC value and the calibration pressure.
struct LinRow {
    int adc;
    int pressure;
};

// What the page shows for a step of the run: the theoretical value, the
// prompt and the start button's text.
struct CalStepView {
    float theory = 0.0f;
    std::string prompt;
    std::string button;
};

class CLinearTrimDlg : public plugin::MenuPage {
public:
    static constexpr int kDialogId = 19049;
    static constexpr int kPointCount = 19019, kDownloadCount = 19032, kNegative = 19098;
    static constexpr int kPrompt = 19029, kTheory = 19023, kActual = 19236, kTheoryUnit = 19030, kActualUnit = 19025;
    static constexpr int kInfo = 19073, kStartButton = 19000, kReadButton = 19001, kDownloadButton = 19002;
    static constexpr int kMinPoints = 3, kMaxPoints = 11, kMaxNegatives = 10;
    static constexpr int kZeroSlot = 10, kSlots = 21;
    static constexpr int kReadyStep = 0, kFinishStep = 1, kFirstPointStep = 12;

    static constexpr std::array<LinRow, 11> kPositiveRows{{{19007, 19008}, {19009, 19010}, {19011, 19012},
                                                           {19013, 19014}, {19015, 19016}, {19017, 19050},
                                                           {19051, 19052}, {19055, 19056}, {19057, 19058},
                                                           {19059, 19060}, {19061, 19062}}};
    static constexpr std::array<LinRow, 10> kNegativeRows{{{19063, 19064}, {19065, 19066}, {19067, 19068},
                                                           {19069, 19070}, {19071, 19072}, {19087, 19088},
                                                           {19089, 19090}, {19091, 19092}, {19093, 19094},
                                                           {19095, 19096}}};

    static constexpr const char* kResetPrompt = "进行传感器线性化操作，首先选择校准点数！然后单击“开始校准”按钮！";
    static constexpr const char* kFinishPrompt = "点击“完成校准按钮”，完成校准操作！";
    static constexpr const char* kStartText = "开始校准";
    static constexpr const char* kFinishText = "完成校准按钮";
    static constexpr const char* kDownloadQuestion =
        "警告：只有制造商才可以进行此项操作！该操作将把新的制造商标定数据下载到仪表中！\n"
        "原有标定数据将被取消！请确认是否继续该操作？";

    explicit CLinearTrimDlg(const plugin::PageEntry& entry);

    // The slot of a positive row (1 to 11) and of a negative row (1 to 10).
    static int PositiveSlot(int row) { return 9 + row; }
    static int NegativeSlot(int row) { return 10 - row; }
    // The row's edits of a slot (null for a slot outside the table).
    static const LinRow* RowOfSlot(int slot);
    // The step after the point `code` was sent, with `points` (N) and
    // whether negative points follow. A code at or past the last positive
    // point counts as the last positive point, one at or past the last
    // negative point as the last negative point, so that a count lowered
    // during a run ends it.
    static int NextCalStep(int code, int points, bool negative);
    // What step `step` shows, from the sensor limits and the PV unit's name.
    static CalStepView ShowCalStep(int step, int points, float upper, float lower, const std::string& unit);

    int Step() const { return step_; }

    void OnPointCountChanged();
    void OnDownloadCountChanged();
    void OnNegativeClicked();
    void OnCalibrate();
    void OnReadTable();
    void DownloadFactoryLinearization();

protected:
    void InitPage() override;
    // ResetPage: step 0, the table emptied and disabled, no count chosen.
    void FillControls() override;

private:
    // The record's PV unit was brought by a read and not taken back since.
    bool UnitKnown() const;
    bool NegativeTicked();
    void EnableRows(int positives, int negatives);
    void ShowStep(int step, int points);
    bool SendCalPoint(int points, int code);
    void ShowSlot(int slot, float adc, float pressure, bool enable);
    void ResetRun();
    void ClearRows();

    int step_ = kReadyStep;
    int points_ = 0;
};

}  // namespace tvx::pages::fenrow
