/*
 * Supplies the level family's print header options and a linearity test page with its own header
 * block. PrintHeaderForm names the section and keys; when the controls are filled, LoadLevelHeader
 * reads those texts, joins them with values from the device record and keeps the finished lines in
 * lines_. HeaderBlock pairs the kept lines with row positions, so it reflects the last fill and
 * not the current record.
 */
#include "tvx/pages/level/level_report_pages.h"

#include <chrono>
#include <string>

#include "tvx/plugin/menu_text.h"

namespace tvx::pages::level {

namespace {

// The label of a header line and its colon take 12 columns; the accuracy
// line's 10.
constexpr std::size_t kLabelColumns = 10;
constexpr const char* kHeaderColon = "：";
constexpr const char* kAccuracyLabel = "精度";
constexpr int kHeaderWrittenWaitMs = 666;

// The width test also guards the unsigned subtraction, which would wrap for a text wider than
// columns; such a text comes back uncut.
std::string PaddedTo(std::string text, std::size_t columns) {
    const std::size_t width = plugin::DisplayWidth(text);
    if (width < columns) text.append(columns - width, ' ');
    return text;
}

}  // namespace

PrintHeaderOptions PrintHeaderForm(std::string_view modelWord) {
    PrintHeaderOptions o;
    o.section = std::string(modelWord) + "PRINT";
    o.fonts = ReportFonts{400, 400};
    // LoadLevelHeader looks up its titles and contents by these same strings, so a key renamed
    // here must be renamed there.
    o.fields = {
        {"Title", 19017, std::nullopt, true},    {"Manufacture", 19007, std::nullopt, true},
        {"Model", 19008, std::nullopt, true},    {"Precision", 19009, std::nullopt, true},
        {"People", 19010, std::nullopt, true},   {"PeopleNo", 19011, std::nullopt, true},
        {"Title01", 19050},                      {"Title02", 19051},
        {"Title03", 19052, kAccuracyLabel},      {"Title04", 19055},
        {"Title05", 19056},                      {"Title06", 19057},
        {"Title07", 19058},                      {"Title08", 19059},
        {"Content6", 19014},                     {"Content7", 19015},
        {"Content8", 19016},
    };
    o.readCommands = {12, 15};
    o.writtenWait = std::chrono::milliseconds(kHeaderWrittenWaitMs);
    o.transmitterFields = {{19012, TransmitterText::ProductNo}, {19013, TransmitterText::Range}};
    return o;
}

// The fill is measured on the label alone and goes in after the colon: a label 8 columns wide gets
// 2 spaces, one of 10 or more gets none.
std::string HeaderLineText(std::string_view label, std::string_view content) {
    const std::size_t width = plugin::DisplayWidth(label);
    std::string line = std::string(label) + kHeaderColon;
    if (width < kLabelColumns) line.append(kLabelColumns - width, ' ');
    return line + std::string(content);
}

// Here the colon counts towards the width, unlike in HeaderLineText: 精度 and its colon take 6
// columns, so 4 spaces follow.
std::string AccuracyLineText(std::string_view label, std::string_view precision) {
    return PaddedTo(std::string(label) + kHeaderColon, kLabelColumns) + std::string(precision) + " %";
}

CLinearityTestDlg::CLinearityTestDlg(const plugin::PageEntry& entry) : pages::CLinearityTestDlg(entry) {}

void CLinearityTestDlg::ShowReadFailedBox() const { Warn(kReadFailedText); }

// Types 1 and 2 get the interface wording, any other the level wording. The two heads are written
// after the base class has filled its controls, so these texts are the ones left standing.
void CLinearityTestDlg::FillControls() {
    const std::uint8_t type = Record().displacer.measureType;
    const bool interface = type == 1 || type == 2;
    labels_ = {interface ? kInterfaceActual : kLevelActual, interface ? kInterfaceMeasured : kLevelMeasured};
    pages::CLinearityTestDlg::FillControls();
    SetItemText(kActualHead, labels_[0]);
    SetItemText(kMeasuredHead, labels_[1]);
    LoadLevelHeader();
}

void CLinearityTestDlg::ResetInputs() {
    for (std::size_t i = 0; i < kRows; ++i) {
        SetItemText(kPercent[i], "");
        SetItemText(kPressure[i], "");
    }
}

void CLinearityTestDlg::LoadLevelHeader() {
    const PrintHeaderOptions& o = Entry().options.Get<PrintHeaderOptions>();
    PrintHeaderTexts header(o.section);
    const auto value = [&](std::string_view key) { return header.Value(PrintHeaderKeyName(o, key)); };
    const hart::DeviceRecord& r = Record();
    // Lines 1 and 2 carry the colon without a fill.
    lines_[0] = value("Title01") + kHeaderColon + value("Manufacture");
    lines_[1] = value("Title02") + kHeaderColon + value("Model");
    lines_[2] = AccuracyLineText(value("Title03"), value("Precision"));
    lines_[3] = HeaderLineText(value("Title04"), ProductNoText(r));
    lines_[4] = HeaderLineText(value("Title05"), RangeText(r, Profile().UnitsFor(r)));
    lines_[5] = HeaderLineText(value("Title06"), value("Content6"));
    lines_[6] = HeaderLineText(value("Title07"), value("Content7"));
    lines_[7] = HeaderLineText(value("Title08"), value("Content8"));
    // The standard header's refusal (its title and signatures print here
    // too) stands unless one of these lines is refused.
    if (!header.Refusal().empty()) SetHeaderRefusal(header.Refusal());
}

// Rows are matched to lines_ by index, so lines_ must not outgrow the 8 entries here. The jump
// from 11 to 16 sets the first three lines apart.
std::vector<CLinearityTestDlg::HeaderLine> CLinearityTestDlg::HeaderBlock() const {
    constexpr std::array<float, 8> kRowsOfLines{7, 9, 11, 16, 18, 20, 22, 24};
    std::vector<HeaderLine> block;
    for (std::size_t i = 0; i < lines_.size(); ++i) block.push_back({lines_[i], kRowsOfLines[i]});
    return block;
}

// Linear rule from 4 to 20: 0 gives 4, 50 gives 12 and 100 gives 20. Input outside 0 to 100 is not
// clamped.
std::optional<float> CLinearityTestDlg::CurrentRule(float percent) const { return 4.0f + 0.16f * percent; }

std::string CLinearityTestDlg::PrintedCell(const std::string& text) const {
    return plugin::FirstColumns(text, kCellColumns);
}

}  // namespace tvx::pages::level
