// The transmitter data record of page 9.2, in its two forms: printed (the
// print readers gather the calibration data, the preview draws it) and
// saved as a text file (the section writers read and write section by
// section). A failed read never stops either form: the rows it would have
// given are left out (the file's number, limits and range items say the
// read failed), and no message is shown.
//
// The text file is UTF-8 with CR LF line breaks; its columns are counted as
// a technician sees them, a wide character two columns, so the tables line
// up under their headers.
#include <cstdio>
#include <filesystem>

#include "tvx/hart/codecs.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/hart/units.h"
#include "tvx/ini/ini.h"
#include "tvx/ini/local_time.h"
#include "tvx/pages/settings_dlg.h"
#include "tvx/plugin/block_requests.h"
#include "tvx/plugin/field_text.h"
#include "tvx/plugin/menu_text.h"
#include "tvx/plugin/plugin.h"
#include "tvx/preview/main_frame.h"
#include "ui/app.h"

#include "settings_blocks.h"

namespace tvx::pages {

namespace {

using settings_page::kLinearFlag;
using settings_page::kLinearSummaryBlock;
using settings_page::kTempCompFlag;
using settings_page::kTempSummaryBlock;
using settings_page::kUserCalFlag;
using settings_page::kUserSummaryBlock;

// Blocks 4, 5, 11 and 13 are read with an index, once per point or temperature; the trim, pressure
// and summary blocks are read without one.
constexpr std::uint8_t kLinearPointBlock = 4;
constexpr std::uint8_t kUserPointBlock = 5;
constexpr std::uint8_t kLowerTrimBlock = 6;
constexpr std::uint8_t kUpperTrimBlock = 7;
constexpr std::uint8_t kZeroTrimBlock = 9;
constexpr std::uint8_t kTempOutputBlock = 11;
constexpr std::uint8_t kCompPressureBlock = 12;
constexpr std::uint8_t kUncompensatedBlock = 13;

// Bits of calFlags_. A clear bit means not calibrated, and its blocks are then not read, except
// for the zero trim of the printed form.
constexpr std::uint8_t kUpperTrimFlag = 0x08;
constexpr std::uint8_t kLowerTrimFlag = 0x10;
constexpr std::uint8_t kZeroTrimFlag = 0x20;

constexpr std::size_t kHeaderWidth = 68;
constexpr std::size_t kFieldWidth = 24;
constexpr std::size_t kPadWidth = 16;
// The wide indent is the narrow one plus one 24-column field, so the pressures in a row without a
// sensor output stand under the same columns as in the rows with one.
constexpr int kWideIndent = 32, kNarrowIndent = 8, kPointIndent = 24;

// Two columns wide, so n of these take up 2n columns.
constexpr const char* kIdeographicSpace = "　";

// Point and temperature counts read from the instrument pass through here before they bound a loop
// over a fixed array.
int Clamp(int n, int lo, int hi) { return n < lo ? lo : n > hi ? hi : n; }

std::string F3(double v) { return hart::FormatFloat(v, 3); }
std::string Repeat(const char* piece, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += piece;
    return out;
}

// The leading characters of `text` that fit in `width` columns (a wide
// character two); never cut inside a character.
std::string CutToWidth(const std::string& text, std::size_t width) {
    // Stops before the first character that would pass the limit, so the result can be one column
    // short: two wide characters cut to 3 columns leave one.
    std::size_t used = 0, i = 0;
    while (i < text.size()) {
        // Bytes of the form 10xxxxxx continue a UTF-8 character, so next ends at the start of the
        // following one.
        std::size_t next = i + 1;
        while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80) ++next;
        const std::size_t w = plugin::DisplayWidth(std::string_view(text).substr(i, next - i));
        if (used + w > width) break;
        used += w;
        i = next;
    }
    return text.substr(0, i);
}

std::string Count(const char* before, int n, const char* after) { return before + std::to_string(n) + after; }

// A font of the record: `points` high on a device of `dpi` dots per inch.
ui::Font RecordFont(const char* face, int points, int weight, int dpi) {
    // This is points * dpi / 72 rounded to the nearest: 14 points at 96 dpi are 18.67 and give
    // (2688 + 72) / 144 = 19.
    const long long h = (static_cast<long long>(points) * dpi * 2 + 72) / (2 * 72);
    return ui::Font{face, static_cast<int>(h), weight};
}

std::string WithoutLineBreak(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

}   // namespace

// ---- Text builders ----

std::string CSettingsDlg::FormatReportField(double value) {
    // Fill is appended first and the whole is cut to 23 columns, so the field is 24 wide whatever
    // the number's length: five characters get 18 spaces and the closing one. The closing space
    // keeps an overlong number apart from its neighbour.
    return CutToWidth(F3(value) + std::string(26, ' '), kFieldWidth - 1) + " ";
}

std::string CSettingsDlg::PadText(double value) {
    // Cutting comes before filling: a longer text would make the unsigned difference below wrap to
    // a huge count.
    std::string text = CutToWidth(hart::FormatFloat(value, 6), kPadWidth);
    return text + std::string(kPadWidth - plugin::DisplayWidth(text), ' ');
}

std::string CSettingsDlg::SectionHeader(std::string_view title) { return SectionHeader(title, RecordHeading{}); }

std::string CSettingsDlg::SectionHeader(std::string_view title, RecordHeading heading) {
    // The clamp also keeps a negative count from turning into a huge unsigned length.
    const auto dashes = [](int n) { return std::string(static_cast<std::size_t>(Clamp(n, 0, kHeaderWidth)), '-'); };
    const std::string line = std::string(8, ' ') + dashes(heading.before) + " " + std::string(title) + dashes(heading.after);
    // Indent, dashes and title together are cut at 68 columns, so a large count after the title
    // just fills the line.
    return CutToWidth(line, kHeaderWidth) + "\n\n";
}

std::string CSettingsDlg::Heading(std::string_view title) const { return SectionHeader(title, Options().heading); }

std::string CSettingsDlg::LineItem(std::string_view text) const {
    return Options().linePrefix + std::string(text) + "\n\n";
}

// The rows of the temperature compensation: an indent, a column per value,
// a line break.
std::string CSettingsDlg::FourValueRow(double a, double b, double c, double d) {
    return std::string(kNarrowIndent, ' ') + FormatReportField(a) + FormatReportField(b) + FormatReportField(c) +
           FormatReportField(d) + "\n";
}

std::string CSettingsDlg::TempCompTableRow(double a, double b, double c) {
    return std::string(kNarrowIndent, ' ') + FormatReportField(a) + FormatReportField(b) + FormatReportField(c) +
           "\n";
}

std::string CSettingsDlg::TwoValueRow(double a, double b) {
    return std::string(kNarrowIndent, ' ') + FormatReportField(a) + FormatReportField(b) + "\n";
}

std::string CSettingsDlg::ThreeValueRow(double a, double b, double c) {
    return std::string(kWideIndent, ' ') + FormatReportField(a) + FormatReportField(b) + FormatReportField(c) + "\n";
}

std::string CSettingsDlg::TwoValueRowWide(double a, double b) {
    return std::string(kWideIndent, ' ') + FormatReportField(a) + FormatReportField(b) + "\n";
}

std::string CSettingsDlg::OneValueRow(double a) { return std::string(kWideIndent, ' ') + FormatReportField(a) + "\n"; }

std::string CSettingsDlg::PointRow(double collected, double calibrated) {
    // The second number ends the line, so it takes no padding.
    return std::string(kPointIndent, ' ') + FormatReportField(collected) + F3(calibrated) + "\n";
}

// The option may ask for fewer temperatures than the arrays hold, but not for more.
int CSettingsDlg::RecordTemperatures() const { return Clamp(Options().recordTemperatures, 0, kMaxTemperatures); }

// The calibration values are handled as kPa and shown in the unit the record holds at this moment,
// so pvUnit has to be up to date before the call.
double CSettingsDlg::ToUnit(float kpa) const { return hart::KpaToUnit(Record().pvUnit, kpa, *Profile().units); }

std::string CSettingsDlg::Unit() const { return UnitText(Record().pvUnit); }

// Keeps column titles from naming a unit when the range read of this save failed.
std::string CSettingsDlg::RecordUnit() const { return recordUnitRead_ ? Unit() : std::string(kReadFailedText); }

std::string CSettingsDlg::UnreadRow() { return std::string(kPointIndent, ' ') + kReadFailedText + "\n"; }

// ---- Printed form ----

int CSettingsDlg::ReadZeroTrimForPrint() {
    // Read whatever the flag says; PrintRows shows the value only when the zero trim flag is set.
    if (!plugin::ReadBlock(kZeroTrimBlock)) return 0;
    print_.zero = static_cast<float>(ToUnit(Record().calBlock.value1));
    return 1;
}

int CSettingsDlg::ReadUpperLowerTrimForPrint() {
    int ok = 1;
    // A clear flag is no failure. A failed read clears ok but still lets the other pair be tried.
    const auto pair = [this, &ok](std::uint8_t flag, std::uint8_t block, std::array<float, 2>& into) {
        if (!(calFlags_ & flag)) return;
        if (!plugin::ReadBlock(block)) {
            ok = 0;
            return;
        }
        // Converted and copied at once, since the next ReadBlock fills the same calBlock.
        into = {static_cast<float>(ToUnit(Record().calBlock.value1)),
                static_cast<float>(ToUnit(Record().calBlock.value2))};
    };
    pair(kUpperTrimFlag, kUpperTrimBlock, print_.upper);
    pair(kLowerTrimFlag, kLowerTrimBlock, print_.lower);
    return ok;
}

int CSettingsDlg::ReadUserCalForPrint() {
    if (!(calFlags_ & kUserCalFlag)) {
        print_.userState = "用户校准：未校准\n";
        return 1;
    }
    if (!plugin::ReadBlock(kUserSummaryBlock)) return 0;
    print_.userCount = Clamp(Record().calBlock.param1, 0, kMaxUserPoints);
    print_.userState = Count(Options().printUserCalLead.c_str(), print_.userCount, "点用户校准\n");
    for (int i = 0; i < print_.userCount; ++i) {
        if (!plugin::ReadBlock(kUserPointBlock, static_cast<std::uint8_t>(i))) return 0;
        print_.userPoints[static_cast<std::size_t>(i)] = {static_cast<float>(ToUnit(Record().calBlock.value1)),
                                                          static_cast<float>(ToUnit(Record().calBlock.value2))};
    }
    return 1;
}

int CSettingsDlg::ReadLinearizationForPrint() {
    if (!(calFlags_ & kLinearFlag)) {
        print_.linearState = "线性化：未校准\n";
        return 1;
    }
    if (!plugin::ReadBlock(kLinearSummaryBlock)) return 0;
    print_.linearCount = Clamp(Record().calBlock.param1, 0, kMaxLinearPoints);
    print_.linearState = Count("线性化：已经过", print_.linearCount, "点校准\n");
    // The unit goes into the title at reading time, together with the values converted to it.
    print_.linearHeader = "线性化校准数据:   采集值(Specal)          校准值(" + Unit() + ")\n";
    for (int i = 0; i < print_.linearCount; ++i) {
        if (!plugin::ReadBlock(kLinearPointBlock, static_cast<std::uint8_t>(i))) return 0;
        // The collected value is not converted, as its column is titled Specal and not with a
        // pressure unit.
        print_.linearPoints[static_cast<std::size_t>(i)] = {Record().calBlock.value1,
                                                            static_cast<float>(ToUnit(Record().calBlock.value2))};
    }
    return 1;
}

int CSettingsDlg::ReadTempCompForPrint() {
    if (!(calFlags_ & kTempCompFlag)) {
        print_.tempState = "温度补偿：未校准";
        return 1;
    }
    const std::string unit = Unit();
    int ok = 1;
    const bool summary = plugin::ReadBlock(kTempSummaryBlock) == 1;
    // Zero counts after a failed summary keep the loops below from running. After a good summary
    // at least one pressure is assumed, since the pressures are the columns of the table.
    print_.temperatures = summary ? Clamp(Record().calBlock.param1, 0, RecordTemperatures()) : 0;
    print_.pressures = summary ? Clamp(Record().calBlock.param2, 1, kMaxPressures) : 0;
    if (!summary) ok = 0;
    print_.tempState = "温度补偿：经过" + std::to_string(print_.temperatures) + "点温度, " +
                       std::to_string(print_.pressures) + "点压力补偿校准!\n";
    print_.tempHeader1 = std::string(29, ' ') + "标定压力值    " + unit + "\n";
    if (summary) {
        if (plugin::ReadBlock(kCompPressureBlock)) {
            // One block carries up to three pressures, so a single read serves the whole row
            // whatever the count.
            const hart::CalBlock& b = Record().calBlock;
            const std::array<float, kMaxPressures> v{b.value1, b.value2, b.value3};
            for (int k = 0; k < print_.pressures; ++k)
                print_.compPressures[static_cast<std::size_t>(k)] =
                    static_cast<float>(ToUnit(v[static_cast<std::size_t>(k)]));
        } else {
            ok = 0;
        }
        for (int i = 0; i < print_.temperatures; ++i) {
            if (plugin::ReadBlock(kTempOutputBlock, static_cast<std::uint8_t>(i)))
                print_.temps[static_cast<std::size_t>(i)].sensorOutput = Record().calBlock.value1;
            else
                ok = 0;
        }
    }
    print_.tempHeader2 = Options().printTempHeaderLead + unit + Options().printTempHeaderTail;
    for (int j = 0; j < print_.temperatures; ++j) {
        if (!plugin::ReadBlock(kUncompensatedBlock, static_cast<std::uint8_t>(j))) {
            ok = 0;
            // The loop goes on to the next temperature; ok remembers the failure for the caller.
            continue;
        }
        const hart::CalBlock& b = Record().calBlock;
        const std::array<float, kMaxPressures> v{b.value1, b.value2, b.value3};
        for (int k = 0; k < print_.pressures; ++k)
            print_.temps[static_cast<std::size_t>(j)].pressures[static_cast<std::size_t>(k)] =
                static_cast<float>(ToUnit(v[static_cast<std::size_t>(k)]));
    }
    return ok;
}

void CSettingsDlg::OnDataPrint() {
    if (!PrintsRecord()) return;   // a page without the printed record has no preview
    // One step for the zero trim, the estimated points, and one for each calibration whose flag is
    // set: with 10 points and two flags the total is 13.
    int steps = 1 + PointEstimate();
    for (std::uint8_t flag : {kUpperTrimFlag, kLowerTrimFlag, kUserCalFlag, kLinearFlag, kTempCompFlag})
        if (calFlags_ & flag) ++steps;
    hart::StartProgress(steps);
    // The five readers fill print_ before the preview opens, because PrintRows just formats what
    // print_ and the record hold and sends no request. Their results are not used, so a failed one
    // does not stop the next.
    ReadZeroTrimForPrint();
    ReadUpperLowerTrimForPrint();
    ReadUserCalForPrint();
    ReadLinearizationForPrint();
    ReadTempCompForPrint();
    // The callback casts this pointer back to CSettingsDlg, so it has to be the page itself, and
    // the page must stay alive as long as the preview draws.
    preview::CMainFrame::Open(&PrintRecordCallback, BoxOwnerWindow(), this);
}

// Built anew at each drawing, so the time shown is that of the drawing, and the number of rows
// follows the flags and counts.
std::vector<std::string> CSettingsDlg::PrintRows() const {
    const hart::DeviceRecord& r = Record();
    const std::string unit = Unit();
    const std::string hyphens(kHeaderWidth, '-');
    std::vector<std::string> rows;
    rows.push_back("设备编号　：" + plugin::RecordText(r.message));
    rows.push_back("记录时间　：" + ini::LocalDateTimeText());
    rows.push_back(hyphens);
    rows.push_back("传感器量程：" + F3(r.sensorLowerLimit) + " ～ " + F3(r.sensorUpperLimit) + " " +
                   UnitText(r.sensorLimitUnit));
    rows.push_back("变送器量程：" + F3(r.lowerRange) + " ～ " + F3(r.upperRange) + " " + unit);
    rows.push_back("阻　　　尼：" + F3(r.damping) + " S");
    // A transfer function other than 0 is printed as square root.
    rows.push_back(r.transferFunction == 0 ? "输出特性　：线性" : "输出特性　：开方");
    rows.push_back(hyphens);
    const auto f6 = [](float v) { return hart::FormatFloat(v, 6); };
    rows.push_back(calFlags_ & kZeroTrimFlag ? "零点校准：【已校准】；   校准值：" + f6(print_.zero) + " " + unit
                                             : "零点校准：【未校准】");
    const auto trimRow = [&](const char* name, std::uint8_t flag, const std::array<float, 2>& v) {
        return std::string(name) +
               ((calFlags_ & flag) ? "【已校准】；   校准值：" + f6(v[0]) + " " + unit + ", " + f6(v[1]) + " " + unit
                                   : "【未校准】");
    };
    rows.push_back(trimRow("上限校准：", kUpperTrimFlag, print_.upper));
    rows.push_back(trimRow("下限校准：", kLowerTrimFlag, print_.lower));
    rows.push_back(print_.userState);
    const auto pointRow = [](const std::array<float, 2>& p) {
        // Nine wide spaces are 18 columns; with 16 for the first value and 8 between, the second
        // value starts after 42 columns.
        return Repeat(kIdeographicSpace, 9) + PadText(p[0]) + Repeat(kIdeographicSpace, 4) + PadText(p[1]);
    };
    if (calFlags_ & kUserCalFlag) {
        rows.push_back("用户校准数据:　　采集值(" + unit + ")，　　　　　　标定值(" + unit + ")");
        for (int i = 0; i < print_.userCount; ++i)
            rows.push_back(pointRow(print_.userPoints[static_cast<std::size_t>(i)]));
    }
    rows.push_back("  ");
    rows.push_back(print_.tempState);
    if (calFlags_ & kTempCompFlag) {
        rows.push_back(print_.tempHeader1);
        // 20 + 6 + 3 = 29 columns, the same lead as the pressure title above and as the
        // temperature rows below (6 + 16 + 1 + 6), so the pressures stand under each other.
        std::string pressures = std::string(20, ' ') + Repeat(kIdeographicSpace, 3) + "   ";
        for (float p : print_.compPressures) pressures += PadText(p);
        rows.push_back(pressures);
        rows.push_back(print_.tempHeader2);
        for (int i = 0; i < print_.temperatures; ++i) {
            const PrintRecord::Temperature& t = print_.temps[static_cast<std::size_t>(i)];
            std::string row =
                Repeat(kIdeographicSpace, 3) + PadText(t.sensorOutput) + " " + Repeat(kIdeographicSpace, 3);
            for (int k = 0; k < print_.pressures; ++k) row += PadText(t.pressures[static_cast<std::size_t>(k)]);
            rows.push_back(row);
        }
    }
    rows.push_back("  ");
    rows.push_back(print_.linearState);
    if (calFlags_ & kLinearFlag) {
        rows.push_back(print_.linearHeader);
        for (int i = 0; i < print_.linearCount; ++i)
            rows.push_back(pointRow(print_.linearPoints[static_cast<std::size_t>(i)]));
    }
    return rows;
}

void CSettingsDlg::PrintDataRecord(ui::Canvas& c) {
    const ui::Size page = c.GetSize();
    const int W = page.cx, H = page.cy;
    // Hundredths of the page, so text positions follow the size of the canvas.
    const float X = static_cast<float>(W) * 0.01f, Y = static_cast<float>(H) * 0.01f;
    const int dpi = c.Dpi();
    // Row 1 stands at 7 percent of the height and each next row 2 percent lower, so row 47, at 99
    // percent, is the last that starts on the page.
    const auto rowY = [Y](int k) { return static_cast<int>(static_cast<float>(2 * k + 5) * Y); };
    const int x = static_cast<int>(10.0f * X);
    // Pairs with the Restore at the end; a return added between them would leave the canvas state
    // saved.
    c.Save();
    const ui::Rect border{100, 50, W - 100, H - 20};
    c.Rectangle(border);
    for (int below : {2, 4}) {
        c.MoveTo(border.left - 10, border.bottom + below);
        c.LineTo(border.right + 10, border.bottom + below);
    }
    c.SetFont(RecordFont("黑体", 14, 700, dpi));
    c.DrawText("变　送　器　数　据　记　录",
               ui::Rect{border.left, static_cast<int>(2.6f * Y), border.right, border.bottom},
               ui::kTextCenter | ui::kTextSingleLine);
    const std::vector<std::string> rows = PrintRows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The first row, the device number, is still drawn in the title font; the smaller font
        // starts with the second.
        if (i == 1) c.SetFont(RecordFont("宋体", 12, 400, dpi));
        // A stored text's line break is not drawn.
        c.TextOut(x, rowY(static_cast<int>(i) + 1), WithoutLineBreak(rows[i]));
    }
    c.Restore();
}

// Turns the plain callback and its void pointer back into a call on the page; the cast must match
// the pointer that OnDataPrint passes.
void CSettingsDlg::PrintRecordCallback(ui::Canvas& canvas, const ui::PrintInfo&, void* page) {
    static_cast<CSettingsDlg*>(page)->PrintDataRecord(canvas);
}

// ---- Text form ----

// A section whose read failed writes the failure in place of its values:
// the file never holds a value this save did not read.
int CSettingsDlg::DeviceNoSection(std::string& out) {
    // Command 12 reads the HART message, the field this record shows as the device number. It
    // carries no request data, hence the length of 0.
    hart::SetRequestLength(0);
    const int ok = hart::RunHartCommand(12);
    out += Options().linePrefix + "设备编号：" +
           (ok ? plugin::RecordText(Record().message) : std::string(kReadFailedText)) + "\n";
    return ok;
}

int CSettingsDlg::TimeSection(std::string& out) {
    out += Heading("时间") + LineItem("时间：" + ini::LocalDateTimeText());
    return 1;
}

int CSettingsDlg::SensorSection(std::string& out) {
    hart::SetRequestLength(0);
    // Command 14 reads the sensor limits with their own unit, which need not be that of the
    // primary variable.
    const int ok = hart::RunHartCommand(14);
    const hart::DeviceRecord& r = Record();
    const std::string limits = ok ? F3(r.sensorLowerLimit) + " ～ " + F3(r.sensorUpperLimit) + " " +
                                        UnitText(r.sensorLimitUnit)
                                  : std::string(kReadFailedText);
    out += Heading("传感器信息") + LineItem("传感器量程：" + limits);
    return ok;
}

int CSettingsDlg::TransmitterSection(std::string& out) {
    hart::SetRequestLength(0);
    const int ok = hart::RunHartCommand(15);
    // The calibration sections convert pressures with the unit read here, so this section has to
    // come before them; after a failed read they write the failure text in place of the numbers.
    recordUnitRead_ = ok != 0;
    const hart::DeviceRecord& r = Record();
    const std::string failed = kReadFailedText;
    out += Heading("变送器信息");
    out += LineItem("主变量量程单位：" + (ok ? Unit() : failed));
    out += LineItem("主变量量程：" + (ok ? F3(r.lowerRange) + " ～ " + F3(r.upperRange) : failed));
    out += LineItem("阻尼：" + (ok ? F3(r.damping) + " S" : failed));
    out += LineItem(!ok ? "输出特性：" + failed : r.transferFunction == 0 ? "输出特性：线性" : "输出特性：开方");
    return ok;
}

int CSettingsDlg::ZeroTrimSection(std::string& out) {
    out += Heading("零点校准");
    if (!(calFlags_ & kZeroTrimFlag)) {
        out += Options().linePrefix + "零点校准：未校准\n";
        return 1;
    }
    // This item carries the prefix twice.
    out += LineItem(Options().linePrefix + "零点校准：已校准");
    // The calibrated state is already written at this point, so a failed read leaves that line
    // without a value.
    if (!plugin::ReadBlock(kZeroTrimBlock)) return 0;
    // The conversion depends on the unit, so a number without a confirmed unit is not written.
    out += LineItem("零点校准值：" + (recordUnitRead_ ? F3(ToUnit(Record().calBlock.value1)) + Unit()
                                                   : std::string(kReadFailedText)));
    return 1;
}

int CSettingsDlg::UpperLowerTrimSection(std::string& out) {
    const std::string unit = RecordUnit();
    int ok = 1;
    out += Heading("上下限校准");
    // Both parts run in any case: a clear flag writes just the state, and a failed read leaves the
    // titles without a row and sets ok to 0.
    const auto part = [&](const char* name, const char* columnTitle, std::uint8_t flag, std::uint8_t block) {
        out += LineItem(std::string(name) + ((calFlags_ & flag) ? "      已校准" : "      未校准"));
        if (!(calFlags_ & flag)) return;
        out += std::string(8, ' ') + columnTitle + ":     采集值(" + unit + ")         校准值(" + unit + ")\n";
        if (!plugin::ReadBlock(block)) {
            ok = 0;
            return;
        }
        out += recordUnitRead_ ? PointRow(ToUnit(Record().calBlock.value1), ToUnit(Record().calBlock.value2))
                               : UnreadRow();
    };
    part("上限校准：", "上限校准值", kUpperTrimFlag, kUpperTrimBlock);
    part("下限校准：", "下限校准值", kLowerTrimFlag, kLowerTrimBlock);
    return ok;
}

int CSettingsDlg::UserCalSection(std::string& out) {
    out += Heading("用户校准");
    if (!(calFlags_ & kUserCalFlag)) {
        out += Options().linePrefix + "        用户校准：未校准\n";
        return 1;
    }
    const std::string unit = RecordUnit();
    // Stays 0 when the summary fails, so the column titles are written without rows and the
    // section returns 0.
    int count = 0;
    const bool summary = plugin::ReadBlock(kUserSummaryBlock) == 1;
    if (summary) {
        count = Clamp(Record().calBlock.param1, 0, kMaxUserPoints);
        out += Options().linePrefix + Count("用户校准：      已经过", count, "点用户校准\n");
    }
    out += "        用户校准值:     采集值(" + unit + ")         校准值(" + unit + ")\n";
    for (int i = 0; i < count; ++i) {
        // Ends the section at the first point that fails; the rows before it stay in the text.
        if (!plugin::ReadBlock(kUserPointBlock, static_cast<std::uint8_t>(i))) return 0;
        out += recordUnitRead_ ? PointRow(ToUnit(Record().calBlock.value1), ToUnit(Record().calBlock.value2))
                               : UnreadRow();
    }
    return summary ? 1 : 0;
}

int CSettingsDlg::LinearizationSection(std::string& out) {
    out += Heading("线性化");
    if (!(calFlags_ & kLinearFlag)) {
        out += "        线性化：未校准\n";
        return 1;
    }
    int count = 0;
    const bool summary = plugin::ReadBlock(kLinearSummaryBlock) == 1;
    if (summary) {
        count = Clamp(Record().calBlock.param1, 0, kMaxLinearPoints);
        out += Count("        线性化：已经过", count, "点校准\n");
    }
    out += "        线性化校准值:   采集值(Specal)          校准值(" + RecordUnit() + ")\n";
    for (int i = 0; i < count; ++i) {
        if (!plugin::ReadBlock(kLinearPointBlock, static_cast<std::uint8_t>(i))) return 0;
        // The collected value needs no unit, but the calibrated one does, so the whole row gives
        // way to the failure text when the unit is unknown.
        out += recordUnitRead_ ? PointRow(Record().calBlock.value1, ToUnit(Record().calBlock.value2)) : UnreadRow();
    }
    return summary ? 1 : 0;
}

int CSettingsDlg::TempCompSection(std::string& out) {
    out += Heading("温度补偿");
    if (!(calFlags_ & kTempCompFlag)) {
        out += Options().linePrefix + "温度补偿：未校准";
        return 1;
    }
    const std::string unit = RecordUnit();
    int ok = 1;
    const bool summary = plugin::ReadBlock(kTempSummaryBlock) == 1;
    const int temperatures = summary ? Clamp(Record().calBlock.param1, 0, RecordTemperatures()) : 0;
    const int pressures = summary ? Clamp(Record().calBlock.param2, 1, kMaxPressures) : 0;
    if (summary)
        out += "        温度补偿：经过" + std::to_string(temperatures) + "点温度, " + std::to_string(pressures) +
               "点压力补偿校准!\n";
    else
        ok = 0;
    out += std::string(kWideIndent, ' ') + "标定压力值    " + unit + "\n";
    // Without the counts no table can be laid out, so the section ends with its heading and the
    // pressure title.
    if (!summary) return ok;
    // Formats the values of the block just read, so it has to be called before the next ReadBlock.
    // The row form follows the number of pressures, and without an output the wide indent stands
    // in for the first column.
    const auto values = [this, pressures](bool withOutput, float output) {
        if (!recordUnitRead_) return UnreadRow();
        const hart::CalBlock& b = Record().calBlock;
        const std::array<double, kMaxPressures> v{ToUnit(b.value1), ToUnit(b.value2), ToUnit(b.value3)};
        if (!withOutput) {
            if (pressures == 3) return ThreeValueRow(v[0], v[1], v[2]);
            if (pressures == 2) return TwoValueRowWide(v[0], v[1]);
            return OneValueRow(v[0]);
        }
        if (pressures == 3) return FourValueRow(output, v[0], v[1], v[2]);
        if (pressures == 2) return TempCompTableRow(output, v[0], v[1]);
        return TwoValueRow(output, v[0]);
    };
    if (plugin::ReadBlock(kCompPressureBlock))
        out += values(false, 0.0f);
    else
        ok = 0;
    // Outputs are collected in a loop of their own because ReadBlock refills calBlock; the second
    // loop joins each with the pressures of the same index.
    std::array<float, kMaxTemperatures> outputs{};
    for (int i = 0; i < temperatures; ++i) {
        if (plugin::ReadBlock(kTempOutputBlock, static_cast<std::uint8_t>(i)))
            outputs[static_cast<std::size_t>(i)] = Record().calBlock.value1;
        else
            ok = 0;
    }
    out += "        温度传感器输出值        各温度下，补偿前压力值(" + unit + ")\n";
    for (int j = 0; j < temperatures; ++j) {
        if (plugin::ReadBlock(kUncompensatedBlock, static_cast<std::uint8_t>(j)))
            out += values(true, outputs[static_cast<std::size_t>(j)]);
        else
            ok = 0;
    }
    return ok;
}

std::vector<CSettingsDlg::RecordSection> CSettingsDlg::RecordSections() {
    // Each standard section goes on whatever its reads gave.
    const auto always = [this](int (CSettingsDlg::*section)(std::string&)) -> RecordSection {
        // Captures the page pointer, so the list must be used while the page lives. The section's
        // own 0 or 1 is dropped, and true keeps BuildTextRecord going.
        return [this, section](std::string& out) {
            (this->*section)(out);
            return true;
        };
    };
    return {always(&CSettingsDlg::DeviceNoSection),       always(&CSettingsDlg::TimeSection),
            always(&CSettingsDlg::SensorSection),         always(&CSettingsDlg::TransmitterSection),
            always(&CSettingsDlg::ZeroTrimSection),       always(&CSettingsDlg::UpperLowerTrimSection),
            always(&CSettingsDlg::UserCalSection),        always(&CSettingsDlg::LinearizationSection),
            always(&CSettingsDlg::TempCompSection)};
}

std::string CSettingsDlg::BuildTextRecord() {
    std::string text;
    // A form without the transmitter's section keeps the record's unit.
    recordUnitRead_ = true;
    if (Options().recordProgress) hart::StartProgress(*Options().recordProgress);
    for (int command : Options().recordPreReads) {
        // The pre-read commands are sent without data, so the request length is set to 0 before
        // each one.
        hart::SetRequestLength(0);
        hart::RunHartCommand(command);   // a failed read leaves its rows as the record holds them
    }
    for (const RecordSection& section : RecordSections())
        if (!section(text)) break;
    // Every line break of the file is CR LF.
    std::string crlf;
    // Room for one added CR per 16 bytes; a text with more line breaks just costs another
    // allocation.
    crlf.reserve(text.size() + text.size() / 16);
    for (char ch : text) {
        // Sections have to write a bare LF: a CR LF from them would become CR CR LF here.
        if (ch == '\n') crlf += '\r';
        crlf += ch;
    }
    return crlf;
}

void CSettingsDlg::SaveDataRecord() {
    ui::FileDialogOptions dialog;
    dialog.save = true;
    dialog.title = "保存文件";
    dialog.filter = "(*.txt)|*.txt|";
    dialog.defaultExtension = "txt";
    dialog.overwritePrompt = true;
    const std::optional<std::string> chosen = ui::FileDialog(BoxOwnerWindow(), dialog);
    // No value means that no file was chosen; nothing is read or written then.
    if (!chosen) return;
    recordPath_ = *chosen;
    namespace fs = std::filesystem;
    const fs::path target(recordPath_);
    // A neighbour of the target, .record.txt.tmp for record.txt, so the trial opening tests the
    // folder without truncating an existing file that has to survive a failed save.
    const fs::path probe = target.parent_path() / ("." + target.filename().string() + ".tmp");
    const auto refuse = [this] {
        // The page's own text replaces the standard one when it is set; the standard one names the
        // path.
        if (Options().recordFileFailedText.empty()) return Plain(kFileFailedText + recordPath_);
        Warn(Options().recordFileFailedText, Options().recordFileFailedCaption, ui::kMbIconWarning);
    };
    // The file must be there to be written before the instrument is read.
    std::FILE* file = std::fopen(probe.c_str(), "wb");
    if (file == nullptr) {
        refuse();
        return;
    }
    std::fclose(file);
    std::error_code ec;
    // The error code form does not throw, so a leftover that cannot be removed does not stop the
    // save.
    fs::remove(probe, ec);
    // Written whole or not at all, as every other file of the system.
    if (ini::WriteFileAtomically(target, BuildTextRecord()) != ini::IniStatus::Ok) refuse();
}

}   // namespace tvx::pages
