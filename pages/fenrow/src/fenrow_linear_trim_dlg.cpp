/*
 * Runs the multi-point pressure linearisation and reads or downloads the factory table. One button
 * drives the guided run: step_ says what the next press sends, NextCalStep picks the step after a
 * success, and ShowCalStep words its prompt. Reading fetches the point count, the calibration
 * flags and then the slots one by one; downloading gathers the whole table from the fields before
 * it sends anything. Point codes, record slots and table rows describe the same points, so their
 * mappings must change together.
 */
#include "tvx/pages/fenrow/fenrow_linear_trim_dlg.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "fenrow_boxes.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/hart/units.h"
#include "tvx/pages/fenrow/fenrow_commands.h"

namespace tvx::pages::fenrow {

namespace {

constexpr int kLinPromptFont = 16;
constexpr ui::Color kLinPromptColour = ui::Rgb(0, 0, 255);
constexpr const char* kLinWarning = "警告";

void LinBox(const char* text, unsigned icon) { FenrowBox(text, kLinWarning, icon); }

std::string PointPromptText(const std::string& value, const std::string& unit) {
    return "在压力输入端输入" + value + " " + unit +
           "压力；如果是其他压力，请将实际压力值输入到“实际输入值”，请等待压力稳定后，点击“发送按钮”!";
}

}  // namespace

CLinearTrimDlg::CLinearTrimDlg(const plugin::PageEntry& entry) : MenuPage(entry) { SetReadCommands({15}); }

// Slots run from the most negative point up, while the negative rows count away from zero. Slot
// kZeroSlot is positive row 0, and the slot just below it is negative row 0. A slot outside the
// table gives null.
const LinRow* CLinearTrimDlg::RowOfSlot(int slot) {
    if (slot >= kZeroSlot && slot < kSlots) return &kPositiveRows[static_cast<std::size_t>(slot - kZeroSlot)];
    if (slot >= 0 && slot < kZeroSlot) return &kNegativeRows[static_cast<std::size_t>(kZeroSlot - 1 - slot)];
    return nullptr;
}

// Takes the code just sent; the step returned sends its own number minus 1. With 3 points, code 11
// gives step 13 (code 12), then step 14 (code 13), the last positive one. With negatives, step 11
// follows (code 10), then step 10 (code 9), and 9 <= 12 - 3 finishes the run.
int CLinearTrimDlg::NextCalStep(int code, int points, bool negative) {
    if (code <= 0) return kFirstPointStep;
    if (code >= 11) {
        if (code >= points + 10) return negative ? 11 : kFinishStep;   // the last positive point
        return code + 2;
    }
    if (code <= 12 - points) return kFinishStep;   // the last negative point
    return code;
}

CalStepView CLinearTrimDlg::ShowCalStep(int step, int points, float upper, float lower, const std::string& unit) {
    CalStepView v;
    // N points span N - 1 intervals; the floor of 1 avoids a division by zero.
    const int intervals = std::max(points - 1, 1);
    const double p = static_cast<double>(upper) / intervals;
    // A sensor without a negative lower limit gets its negative points mirrored from the upper
    // limit.
    const double q = lower < 0.0f ? static_cast<double>(lower) / intervals : -static_cast<double>(upper) / intervals;
    if (step == kFirstPointStep) {
        v.prompt = PointPromptText("0.0", unit);
        v.button = "发送正压点1数据";
    } else if (step > kFirstPointStep) {
        // With 5 points and an upper limit of 100, an interval is 25, so step 14 is point 3 at 50.
        const int k = step - 11;
        v.theory = static_cast<float>((k - 1) * p);
        v.prompt = PointPromptText(FenrowFormat("%f", v.theory), unit);
        v.button = "发送正压点" + std::to_string(k) + "数据";
    } else if (step >= 2) {
        // Negative points count down from step 11: with 5 points and a lower limit of -40, step 10
        // is j = 2 at -20.
        const int j = 12 - step;
        v.theory = static_cast<float>(j * q);
        v.prompt = PointPromptText(FenrowFormat("%.03f", v.theory), unit);
        v.button = "发送负压点" + std::to_string(j) + "数据";
    } else {
        v.prompt = step == kFinishStep ? kFinishPrompt : kResetPrompt;
        v.button = step == kFinishStep ? kFinishText : kStartText;
    }
    return v;
}

void CLinearTrimDlg::InitPage() {
    if (auto* prompt = Label(kPrompt)) {
        prompt->SetFontSize(kLinPromptFont);
        prompt->SetTextColor(kLinPromptColour);
    }
    OnNotify(kPointCount, ui::Notify::SelChange, [this] { OnPointCountChanged(); });
    OnNotify(kDownloadCount, ui::Notify::SelChange, [this] { OnDownloadCountChanged(); });
    OnClick(kNegative, [this] { OnNegativeClicked(); });
    OnClick(kStartButton, [this] { OnCalibrate(); });
    OnClick(kReadButton, [this] { OnReadTable(); });
    OnClick(kDownloadButton, [this] { DownloadFactoryLinearization(); });
}

bool CLinearTrimDlg::NegativeTicked() { return GetButton(kNegative).GetCheck() == 1; }

// Sets every row, not just those in use, so a smaller count also disables rows enabled before.
void CLinearTrimDlg::EnableRows(int positives, int negatives) {
    for (int k = 0; k < static_cast<int>(kPositiveRows.size()); ++k) {
        Item(kPositiveRows[static_cast<std::size_t>(k)].adc).Enable(k < positives);
        Item(kPositiveRows[static_cast<std::size_t>(k)].pressure).Enable(k < positives);
    }
    for (int j = 0; j < static_cast<int>(kNegativeRows.size()); ++j) {
        Item(kNegativeRows[static_cast<std::size_t>(j)].adc).Enable(j < negatives);
        Item(kNegativeRows[static_cast<std::size_t>(j)].pressure).Enable(j < negatives);
    }
}

// Restores the texts only; callers set step_ to kReadyStep themselves, as the button's text and
// the step must agree.
void CLinearTrimDlg::ResetRun() {
    SetItemText(kStartButton, kStartText);
    SetItemText(kPrompt, kResetPrompt);
}

// Empties every row of the table and disables them all.
void CLinearTrimDlg::ClearRows() {
    const auto clear = [this](const auto& rows) {
        for (const LinRow& r : rows) {
            SetItemText(r.adc, "");
            SetItemText(r.pressure, "");
        }
    };
    clear(kPositiveRows);
    clear(kNegativeRows);
    EnableRows(0, 0);
}

void CLinearTrimDlg::FillControls() {
    // Refilling the page drops a run in progress without sending the close code.
    step_ = kReadyStep;
    SetItemText(kActual, "0.0");
    SetItemText(kTheory, "0.0");
    // A PV unit the read did not bring names nothing.
    const std::string unit = UnitKnown() ? UnitText(Record().pvUnit) : std::string();
    SetItemText(kActualUnit, unit);
    SetItemText(kTheoryUnit, unit);
    ResetRun();
    ClearRows();
    SetItemText(kInfo, "");
    GetCombo(kPointCount).SetCurSel(-1);
    GetCombo(kDownloadCount).SetCurSel(-1);
    EnableWriteControls();
}

void CLinearTrimDlg::OnPointCountChanged() {
    const int sel = GetCombo(kPointCount).GetCurSel();
    if (sel < 0) return EnableRows(0, 0);
    // List position 0 stands for kMinPoints. The first positive point is zero pressure, which has
    // no negative twin, hence n - 1 negative rows.
    const int n = sel + kMinPoints;
    EnableRows(n, NegativeTicked() ? n - 1 : 0);
}

void CLinearTrimDlg::OnDownloadCountChanged() {
    const int sel = GetCombo(kDownloadCount).GetCurSel();
    if (sel < 0) return EnableRows(0, 0);
    const int m = sel + kMinPoints;
    EnableRows(m, NegativeTicked() ? m - 1 : 0);
}

void CLinearTrimDlg::OnNegativeClicked() {
    // The download list takes precedence over the calibration list. Unticking disables the
    // negative rows even when neither list has a choice.
    int sel = GetCombo(kDownloadCount).GetCurSel();
    if (sel < 0) sel = GetCombo(kPointCount).GetCurSel();
    const bool ticked = NegativeTicked();
    if (ticked && sel < 0) return;
    const int negatives = ticked ? sel + kMinPoints - 1 : 0;
    for (int j = 0; j < static_cast<int>(kNegativeRows.size()); ++j) {
        Item(kNegativeRows[static_cast<std::size_t>(j)].adc).Enable(j < negatives);
        Item(kNegativeRows[static_cast<std::size_t>(j)].pressure).Enable(j < negatives);
    }
}

void CLinearTrimDlg::ShowStep(int step, int points) {
    const CalStepView v = ShowCalStep(step, points, Record().sensorUpperLimit, Record().sensorLowerLimit,
                                      UnitText(Record().pvUnit));
    SetItemText(kPrompt, v.prompt);
    SetItemText(kStartButton, v.button);
    const std::string theory = FenrowFormat("%.03f", v.theory);
    SetItemText(kTheory, theory);
    // The actual pressure starts as the theoretical one, rounded to three decimals, so a press
    // without an edit sends that.
    SetItemText(kActual, theory);
}

// The open and close codes pass through here too, so they also need a number in the actual field.
bool CLinearTrimDlg::SendCalPoint(int points, int code) {
    // An empty or non-numeric actual value never reaches the instrument.
    const std::optional<float> actual = FenrowNumber(GetItemText(kActual));
    if (!actual) {
        LinBox("  请填写实际压力值！ ", ui::kMbIconWarning);
        return false;
    }
    const hart::RequestWriter request = LinPoint(static_cast<std::uint8_t>(points), static_cast<std::uint8_t>(code),
                                                 Record().pvUnit, *actual);
    if (hart::SendRequest(kLinPointCommand, request) == 1) return true;
    LinBox("   校准数据发送失败！  ", 0);
    return false;
}

// With enable false the row keeps the state it has; nothing here disables it.
void CLinearTrimDlg::ShowSlot(int slot, float adc, float pressure, bool enable) {
    const LinRow* row = RowOfSlot(slot);
    if (!row) return;
    SetItemText(row->adc, FenrowFormat("%.03f", adc));
    SetItemText(row->pressure, FenrowFormat("%.03f", pressure));
    if (enable) {
        Item(row->adc).Enable(true);
        Item(row->pressure).Enable(true);
    }
}

bool CLinearTrimDlg::UnitKnown() const { return hart::PluginTransport().Known(Record().pvUnit); }

void CLinearTrimDlg::OnCalibrate() {
    const int sel = GetCombo(kPointCount).GetCurSel();
    if (sel < 0) {
        LinBox(" 请选择用户校准点数！ ", ui::kMbIconWarning);
        return;
    }
    // Each point carries the PV unit, and the prompts name the sensor
    // limits, as read: none without a read that brought them.
    const hart::HartTransport& transport = hart::PluginTransport();
    if (!UnitKnown() || !transport.Known(Record().sensorUpperLimit) || !transport.Known(Record().sensorLowerLimit))
        return plugin::ShowReadFailure();
    points_ = sel + kMinPoints;
    if (step_ == kReadyStep) {
        // Opening takes two requests. Until both succeed the step stays at ready, so the next
        // press starts again from this read.
        if (hart::SendRequest(kAdRangeReadCommand, hart::RequestWriter{}) != 1) {
            LinBox("   校准命令发送失败！  ", 0);
            return;
        }
        if (!SendCalPoint(points_, kOpenCode)) return;
        step_ = NextCalStep(kOpenCode, points_, NegativeTicked());
        ShowStep(step_, points_);
        return;
    }
    if (step_ == kFinishStep) {
        SendCalPoint(points_, kCloseCode);
        // The run ends whether the close was taken or not; the button says so.
        step_ = kReadyStep;
        ResetRun();
        return;
    }
    // Step 13 sends code 12, for example. A failed send leaves step_ alone, and the next press
    // repeats the same point.
    const int code = step_ - 1;
    if (!SendCalPoint(points_, code)) return;
    // Codes start at 1 and slots at 0. The row shows the record's values for the slot, not the
    // text typed by the user.
    const std::size_t at = static_cast<std::size_t>(code - 1);
    if (at < Record().linAdcValue.size())
        ShowSlot(code - 1, Record().linAdcValue[at], Record().linPressure[at], false);
    step_ = NextCalStep(code, points_, NegativeTicked());
    ShowStep(step_, points_);
}

void CLinearTrimDlg::OnReadTable() {
    // Cleared before any check, so a failed read leaves an empty, disabled table rather than old
    // values.
    ClearRows();
    // The table is shown in the PV unit as read: none without it.
    if (!UnitKnown()) return plugin::ShowReadFailure();
    // Each answer lands in the record, from which the caller picks it up after a true result.
    const auto read = [](ReadBackKind kind, int index = 0) {
        return hart::SendRequest(kReadBackCommand, ReadBack(kind, static_cast<std::uint8_t>(index))) == 1;
    };
    if (!read(ReadBackKind::LinPointCount)) return LinBox("    读取校准点数失败！ ", ui::kMbIconError);
    const int count = Record().linPointCount;
    // Cautious: a failed read of the calibration state counts as no flag
    // set (no table shown enabled), as nothing says otherwise.
    std::uint8_t flags = 0;
    if (read(ReadBackKind::CalState)) {
        flags = Record().calState;
        const bool positive = flags & hart::kFenrowPositiveLinearised;
        const bool negative = flags & hart::kFenrowNegativeLinearised;
        // A count the list does not hold selects nothing.
        const int position = count >= kMinPoints && count <= kMaxPoints ? count - kMinPoints : -1;
        if (positive && negative) {
            SetItemText(kInfo, "已经过" + std::to_string(count) + "点正，" + std::to_string(count - 1) + "点负压校准");
            GetCombo(kDownloadCount).SetCurSel(position);
        } else if (positive) {
            SetItemText(kInfo, "已经过" + std::to_string(count) + "点正压校准");
            GetCombo(kDownloadCount).SetCurSel(position);
        } else {
            SetItemText(kInfo, "未经过线性化校准");
            GetCombo(kDownloadCount).SetCurSel(-1);
        }
    } else {
        // The read goes on after this box: the slots are still fetched and shown, but their rows
        // stay disabled.
        LinBox("    读取校准标志失败！ ", ui::kMbIconError);
    }
    const hart::UnitTable& units = *Profile().units;
    const std::uint8_t pv = Record().pvUnit;
    const auto shown = [&](int slot, bool enable) {
        const hart::FenrowLinSlot& s = Record().factoryLinTable[static_cast<std::size_t>(slot)];
        // The slot's pressure is in kPa and is converted for display in the PV unit.
        ShowSlot(slot, s.adcValue, static_cast<float>(hart::KpaToUnit(pv, s.pressure, units)), enable);
    };
    // Counts past the table read only the table's slots.
    const int positives = std::clamp(count, 0, kMaxPoints);
    for (int row = 1; row <= positives; ++row) {
        // A failed slot ends the read without a box; the rows already shown stay.
        if (!read(ReadBackKind::LinSlot, PositiveSlot(row))) return;
        shown(PositiveSlot(row), flags & hart::kFenrowPositiveLinearised);
    }
    // The negative side is skipped only when the positive flag stands alone. With neither flag
    // set, or after a failed flag read, both sides are fetched.
    const bool positiveOnly = (flags & hart::kFenrowPositiveLinearised) && !(flags & hart::kFenrowNegativeLinearised);
    if (positiveOnly) return;
    // A count of 5 means 4 negative points; the clamp keeps a count of 0 from going below zero.
    const int negatives = std::clamp(count - 1, 0, kMaxNegatives);
    for (int row = 1; row <= negatives; ++row) {
        if (!read(ReadBackKind::LinSlot, NegativeSlot(row))) return;
        shown(NegativeSlot(row), flags & hart::kFenrowNegativeLinearised);
    }
}

void CLinearTrimDlg::DownloadFactoryLinearization() {
    // Every pressure goes out converted from the PV unit as read and names
    // it: nothing without a read that brought it.
    if (!UnitKnown()) return plugin::ShowReadFailure();
    const plugin::Plugin* p = plugin::Plugin::Current();
    if (ui::MessageBox(p ? p->HostWindow() : ui::Window{}, kDownloadQuestion, "提示",
                       ui::kMbYesNo | ui::kMbIconWarning) != ui::kIdYes)
        return;
    const int sel = GetCombo(kDownloadCount).GetCurSel();
    if (sel < 0) return LinBox("   校准数据点不合理！  ", ui::kMbIconError);
    const int m = sel + kMinPoints;
    const bool negative = NegativeTicked();
    const int negatives = negative ? std::min(m - 1, kMaxNegatives) : 0;
    // Every value that goes out must be a number; none is sent as 0.
    struct Point {
        std::uint8_t code;
        float adc, pressure;
    };
    // Both sides are collected in full first, so an empty or non-numeric field stops the download
    // before the instrument gets any of it.
    std::vector<Point> positivePoints, negativePoints;
    const auto take = [&](const LinRow& row, std::uint8_t code, std::vector<Point>& into) {
        const std::optional<float> adc = FenrowNumber(GetItemText(row.adc));
        const std::optional<float> pressure = FenrowNumber(GetItemText(row.pressure));
        if (!adc || !pressure) return false;
        into.push_back({code, *adc, *pressure});
        return true;
    };
    // The codes match the guided run's: positive rows 1 to 5 take codes 11 to 15.
    for (int k = 1; k <= m; ++k)
        if (!take(kPositiveRows[static_cast<std::size_t>(k - 1)], static_cast<std::uint8_t>(10 + k), positivePoints))
            return LinBox("   校准数据点不合理！  ", ui::kMbIconError);
    // Negative rows count downwards: row 1 takes code 10, row 4 code 7.
    for (int j = 1; j <= negatives; ++j)
        if (!take(kNegativeRows[static_cast<std::size_t>(j - 1)], static_cast<std::uint8_t>(11 - j), negativePoints))
            return LinBox("   校准数据点不合理！  ", ui::kMbIconError);

    // One tick per request, counting open and close. For m = 5 that is 1 + 5 + 1 = 7, or 1 + 5 + 4
    // + 1 = 11 with the negative points.
    hart::StartProgress(negative ? 2 * m + 1 : m + 2);
    const std::uint8_t count = static_cast<std::uint8_t>(m);
    const std::uint8_t pv = Record().pvUnit;
    bool failed = false;
    if (hart::SendRequest(kLinDownloadCommand, LinDownload(count, kOpenCode)) != 1) {
        LinBox("   校准数据发送失败！  ", ui::kMbIconError);
        failed = true;
    }
    for (const Point& pt : positivePoints) {
        if (hart::SendRequest(kLinDownloadCommand, LinDownload(count, pt.code, pv, pt.adc, pt.pressure)) != 1) {
            LinBox("   校准数据写入失败！  ", ui::kMbIconError);
            failed = true;
            break;
        }
    }
    for (const Point& pt : negativePoints) {
        if (hart::SendRequest(kLinDownloadCommand, LinDownload(count, pt.code, pv, pt.adc, pt.pressure)) != 1) {
            LinBox("   校准数据写入失败！  ", ui::kMbIconError);
            return;
        }
    }
    // The close code goes out only when the open and every point before it were accepted.
    if (failed) return;
    if (hart::SendRequest(kLinDownloadCommand, LinDownload(count, kCloseCode)) != 1)
        LinBox("   校准数据写入失败！  ", ui::kMbIconError);
}

}  // namespace tvx::pages::fenrow
