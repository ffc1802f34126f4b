/*
 * Shows the instrument's measuring window and sensor limits and writes back just the parts the
 * user changed. The read runs four commands, the fill turns the device record into list selections
 * and texts and then remembers those texts, and the write compares the current texts with the
 * remembered ones. ValidateInput has to run before CountChangedItems and WriteAdcRange, because it
 * takes the texts off the controls into current_, which the other two use as it stands. Choosing a
 * maker rebuilds the range list, and choosing a range fills in the limits.
 */
#include "tvx/pages/lumvar/adc_range_dlg.h"

#include <algorithm>
#include <cmath>

#include "tvx/hart/codecs.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/pages/sensor/adc_pattern.h"
#include "tvx/pages/sensor/sensor_table.h"
#include "tvx/plugin/field_text.h"
#include "tvx/plugin/plugin.h"
#include "ui/app.h"

namespace tvx::pages::lumvar {

namespace ss = tvx::pages::sensor;
using tvx::hart::RequestWriter;

namespace {

constexpr std::uint8_t kKpa = 12;
constexpr int kRangeCommand = 132;
constexpr int kLimitsReadCommand = 14;
constexpr int kLastMaker = 3;
constexpr int kLastRange = 8;

using tvx::hart::Fixed3;

// A typed limit as it goes out: a number a 32-bit float holds.
std::optional<float> TypedLimit(const std::string& text) {
    // The finite check follows the narrowing, since a typed 1e39 is finite as a double but not as
    // a float.
    const std::optional<double> v = tvx::plugin::ParseNumber(text);
    if (!v) return std::nullopt;
    const float f = static_cast<float>(*v);
    if (!std::isfinite(f)) return std::nullopt;
    return f;
}

ss::AdcPatternBytes WindowPattern(int row) {
    // The row is not checked here; ChosenWindow returns one that is in range or the default.
    const auto& b = kAdcWindows[static_cast<std::size_t>(row)].bytes1to5;
    return ss::FixedAdcPattern(b[0], b[1], b[2], b[3], b[4]);
}

}  // namespace

CAdcRangeDlg::CAdcRangeDlg(const tvx::plugin::PageEntry& entry) : MenuPage(entry) {}

void CAdcRangeDlg::InitPage() {
    // The makers in the order of their index; the texts only label them.
    ui::ComboBox makers = GetCombo(kMaker);
    makers.ResetContent();
    for (int key : {1002, 1003, 1004, 1001}) makers.AddString(Text("IDC_LIST" + std::to_string(key)));
    OnNotify(kMaker, ui::Notify::SelChange, [this] { OnMakerChanged(); });
    OnNotify(kRange, ui::Notify::SelChange, [this] { OnRangeChanged(); });
}

// ---- Read and fill ----

int CAdcRangeDlg::ReadDevice() {
    // One progress step for each command of the loop below, so the two change together.
    tvx::hart::StartProgress(4);
    tvx::hart::SetRequestLength(0);
    for (int command : {14, 15, 128, 141}) {
        // The first failure ends the read: the later commands are not sent and the caller gets 0.
        if (!tvx::hart::RunHartCommand(command)) {
            ui::MessageBox(tvx::plugin::BoxOwner(), kReadFailureText, kReadFailureCaption, ui::kMbOk | ui::kMbIconWarning);
            return 0;
        }
    }
    return 1;
}

void CAdcRangeDlg::FillControls() {
    const tvx::hart::DeviceRecord& rec = Record();
    // The window only when it is exactly one of the four.
    int window = -1;
    // Both edges must match a row exactly. Otherwise the index stays -1, and ChosenWindow falls
    // back to the default row.
    for (std::size_t i = 0; i < kAdcWindows.size(); ++i)
        if (rec.sensorConfig.windowUpper == kAdcWindows[i].upperMv &&
            rec.sensorConfig.windowLower == -kAdcWindows[i].upperMv)
            window = static_cast<int>(i);
    GetCombo(kAdcList).SetCurSel(window);
    SetItemText(kUpperLimit, Fixed3(rec.sensorUpperLimit));
    SetItemText(kLowerLimit, Fixed3(rec.sensorLowerLimit));
    // Maker in the high nibble (above 3: "其余"), range in the low one (at most 8).
    GetCombo(kMaker).SetCurSel(std::min(rec.rangeCode >> 4, kLastMaker));
    // The range list has to be rebuilt before its row is selected, because OnMakerChanged empties
    // it. A code of 0x25 gives maker 2 and range 5; 0xF9 is capped to maker 3 and range 8.
    OnMakerChanged();
    GetCombo(kRange).SetCurSel(std::min(rec.rangeCode & 0x0F, kLastRange));
    // Remembered after the last text is set, so that the fill itself does not count as a change.
    SaveSettings();
    EnableWriteControls();
}

void CAdcRangeDlg::EnableWriteControls() {
    const std::uint8_t protect = Record().writeProtect;
    // A protection value other than 0 or 1 leaves the controls as they are.
    if (protect != 0 && protect != 1) return;
    for (int id : {kAdcList, kUpperLimit, kLowerLimit}) Item(id).Enable(protect == 0);
}

void CAdcRangeDlg::SaveSettings() {
    GetSettings();
    remembered_ = current_;
}

void CAdcRangeDlg::GetSettings() {
    current_.adc = Item(kAdcList).GetText();
    current_.upper = GetItemText(kUpperLimit);
    current_.lower = GetItemText(kLowerLimit);
}

// ---- The lists ----

void CAdcRangeDlg::OnMakerChanged() {
    ui::ComboBox list = GetCombo(kRange);
    list.ResetContent();
    const ss::SensorRow* row = ss::FindSensorRow(ss::kMetalCapacitance, GetCombo(kMaker).GetCurSel());
    // A maker without a table row leaves the range list empty.
    if (!row) return;
    for (int i = 0; i < row->rangeCount; ++i) list.AddString(std::string(row->rangeTexts[static_cast<std::size_t>(i)]));
}

void CAdcRangeDlg::OnRangeChanged() {
    const std::optional<ss::SensorLimits> limits =
        ss::LookupSensorLimits(ss::kMetalCapacitance, GetCombo(kMaker).GetCurSel(), GetCombo(kRange).GetCurSel());
    // A pair the table does not know keeps the limits already in the fields.
    if (!limits) return;
    SetItemText(kUpperLimit, Fixed3(limits->upper));
    SetItemText(kLowerLimit, Fixed3(-limits->upper));
}

// ---- The window ----

int CAdcRangeDlg::ChosenWindow() const {
    const int sel = GetCombo(kAdcList).GetCurSel();
    return sel >= 0 && static_cast<std::size_t>(sel) < kAdcWindows.size() ? sel : kDefaultAdcWindow;
}

std::uint8_t CAdcRangeDlg::AdcPatternByte(int i) const {
    const ss::AdcPatternBytes pattern = WindowPattern(ChosenWindow());
    return i >= 0 && static_cast<std::size_t>(i) < pattern.size() ? pattern[static_cast<std::size_t>(i)] : 0;
}

float CAdcRangeDlg::AdcRangeLimit(bool upper) const {
    const float edge = kAdcWindows[static_cast<std::size_t>(ChosenWindow())].upperMv;
    return upper ? edge : -edge;
}

// ---- The write ----

bool CAdcRangeDlg::ValidateInput() {
    // Refreshes current_ first; unchanged limits then pass without a look at the lists or the
    // numbers.
    GetSettings();
    if (!LimitsChanged()) return true;
    // The code byte needs a maker and a range; the limits, two numbers.
    const bool chosen = GetCombo(kMaker).GetCurSel() >= 0 && GetCombo(kRange).GetCurSel() >= 0;
    if (chosen && TypedLimit(current_.upper) && TypedLimit(current_.lower)) return true;
    ui::MessageBox(tvx::plugin::BoxOwner(), kUnreasonableText, "", ui::kMbOk | ui::kMbIconWarning);
    return false;
}

int CAdcRangeDlg::CountChangedItems() {
    // Two flags in one number: 1 for the window, 2 for the limits, so 3 means both.
    return (current_.adc != remembered_.adc ? 1 : 0) + (LimitsChanged() ? 2 : 0);
}

bool CAdcRangeDlg::WriteAdcRange() {
    // The window goes out first, and a failure here returns before the limits are sent.
    if (current_.adc != remembered_.adc) {
        const RequestWriter r = ss::AdcConfigRequest(WindowPattern(ChosenWindow()), AdcRangeLimit(true),
                                                     AdcRangeLimit(false));
        if (tvx::hart::SendRequest(ss::kAdcConfigCommand, r) != 1) return false;
    }
    if (!LimitsChanged()) return true;
    const std::optional<float> upper = TypedLimit(current_.upper);
    const std::optional<float> lower = TypedLimit(current_.lower);
    if (!upper || !lower) return false;
    // The reverse of the split in FillControls: maker 2 and range 5 give 2 * 16 + 5 = 37, which is
    // 0x25.
    const int code = GetCombo(kMaker).GetCurSel() * 16 + GetCombo(kRange).GetCurSel();
    RequestWriter r;
    r.Guard().Byte(Record().sensorModule).Byte(static_cast<std::uint8_t>(code)).Byte(kKpa).Float(*upper).Float(*lower);
    const bool written = tvx::hart::SendRequest(kRangeCommand, r) == 1;
    // The limits are read back even when the write failed; success needs both.
    const bool readBack = tvx::hart::SendRequest(kLimitsReadCommand, RequestWriter{}) == 1;
    return written && readBack;
}

}  // namespace tvx::pages::lumvar
