/*
 * Builds the plug-in profile of the vortex family by taking the flow family's profile and changing
 * it page by page. Profile() is where the rest comes together: it moves and replaces pages, hands
 * over the menu sizes, captions and form options, and stores the addresses of the decoder and the
 * common unit table. Those objects are function-local statics, so the stored pointers stay valid
 * after Profile() returns. The ParameterWrite overloads stand apart from the profile: they lay out
 * the body of one parameter request and leave guard, padding and sending to SendParameter. The
 * list rows hold functions that take their values from the device record only when called.
 */
#include "tvx/pages/vortex/vortex_table.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "tvx/hart/families/alarm_limit_layouts.h"
#include "tvx/hart/families/level_layouts.h"
#include "tvx/hart/families/vortex_layouts.h"
#include "tvx/pages/flow/flow_conversion.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/hart/request_keys.h"
#include "tvx/hart/request_writer.h"
#include "tvx/pages/device_info_dlg.h"
#include "tvx/pages/device_info_list_dlg.h"
#include "tvx/pages/vortex/production_info_dlg.h"
#include "tvx/pages/flow/flow_pv_monitor_dlg.h"
#include "tvx/pages/flow/flow_table.h"
#include "tvx/pages/level/level_table.h"
#include "tvx/plugin/field_text.h"
#include "tvx/pages/vortex/vortex_config_dlg.h"
#include "tvx/pages/vortex/vortex_configure_forms.h"
#include "tvx/pages/vortex/vortex_monitor_dlg.h"
#include "tvx/pages/vortex/vortex_settings_dlg.h"
#include "tvx/pages/vortex/vortex_user_trim.h"
#include "list_rows.h"
#include "tvx/plugin/menu_page.h"

namespace tvx::pages::vortex {

namespace {

using Layouts = hart::VortexLayouts<hart::DeviceRecord>;

// The code is the key, not the place in the array: the codes have gaps (143 is followed by 150,
// 168 by 237) and the last entries are out of numeric order, so this must not be indexed by code.
constexpr hart::UnitNameEntry kNames[] = {
    {1, "InH20"}, {2, "InHg"}, {3, "FtH20"}, {4, "mmH20"}, {5, "mmHg"}, {6, "psi"}, {7, "bar"}, {8, "mbar"},
    {9, "g_SqCm"}, {10, "kg_SqCm"}, {11, "PA"}, {12, "KPA"}, {13, "torr"}, {14, "ATM"}, {15, "CuFt_min"},
    {16, "gal_min"}, {17, "l/m"}, {18, "ImpGal_min"}, {19, "m3/h"}, {20, "ft_s"}, {21, "mtr_s"},
    {22, "gal_s"}, {23, "MillionGal_day"}, {24, "l/s"}, {25, "MilL_day"}, {26, "CuFt_s"}, {27, "CuFt_day"},
    {28, "m3/s"}, {29, "m3/d"}, {30, "ImpGal_hr"}, {31, "ImpGal_day"}, {32, "degC"}, {33, "degF"},
    {34, "degR"}, {35, "Kelvin"}, {36, "mV"}, {37, "Ohm"}, {38, "Hz"}, {39, "mA"}, {40, "gal"}, {41, "l"},
    {42, "ImpGal"}, {43, "m3"}, {44, "feet"}, {45, "m"}, {46, "bbl"}, {47, "inch"}, {48, "cm."}, {49, "mm"},
    {50, "min"}, {51, "sec"}, {52, "hr"}, {53, "day"}, {54, "centi_stokes"}, {55, "cpoise"}, {56, "uMho"},
    {57, "%"}, {58, "V"}, {59, "pH"}, {60, "g"}, {61, "kg"}, {62, "t"}, {63, "lb"}, {64, "ShTon"},
    {65, "LTon"}, {66, "mSiemen_cm"}, {67, "uSiemen_cm"}, {68, "newton"}, {69, "newton_meter"}, {70, "g/s"},
    {71, "g/m"}, {72, "g/h"}, {73, "kg/s"}, {74, "kg/m"}, {75, "kg/h"}, {76, "kg/d"}, {77, "t/m"},
    {78, "t/h"}, {79, "t/d"}, {80, "lb_s"}, {81, "lb_min"}, {82, "lb_hr"}, {83, "lb_day"}, {84, "ShTon_min"},
    {85, "ShTon_hr"}, {86, "ShTon_day"}, {87, "LTon_hr"}, {88, "LTon_day"}, {89, "deka_therm"}, {90, "SGU"},
    {91, "g/cm3"}, {92, "kg/m3"}, {93, "lb_gal"}, {94, "lb_CuFt"}, {95, "g_ml"}, {96, "kg_l"}, {97, "g_l"},
    {98, "lb_CuIn"}, {99, "ShTon_CuYd"}, {100, "degTwad"}, {101, "degBrix"}, {102, "degBaum_hv"},
    {103, "degBaum_lt"}, {104, "degAPI"}, {105, "%_sol_wt"}, {106, "%_sol_vol"}, {107, "degBall"},
    {108, "proff_vol"}, {109, "proff_mass"}, {110, "bush"}, {111, "CuYd"}, {112, "CuFt"}, {113, "CuIn"},
    {114, "in_s"}, {115, "in_min"}, {116, "ft_min"}, {117, "deg_s"}, {118, "rev_s"}, {119, "rpm"},
    {120, "mtr_hr"}, {121, "Nm3/h"}, {122, "normal_liter_per_hr"}, {123, "standard_cubic_feet_per_min"},
    {124, "bbl_liq"}, {125, "ounce"}, {126, "foot_pound_force"}, {127, "kilo_watt"}, {128, "kilo_watt_hr"},
    {129, "horsepower"}, {130, "Cuft_hr"}, {131, "m3/m"}, {132, "bbl_s"}, {133, "bbl_min"}, {134, "bbl_hr"},
    {135, "bbl_day"}, {136, "gal_hr"}, {137, "ImpGal_s"}, {138, "l/h"}, {139, "parts_per_million"},
    {140, "mega_calorie_per_hr"}, {141, "mega_joule_per_hr"}, {142, "british_thermal_unit_per_hr"},
    {143, "degrees"}, {150, "%_Stmqual"}, {151, "Ftin16"}, {152, "CuFt_lb"}, {153, "pico_farads"},
    {160, "%_plato"}, {162, "mega_calorie"}, {163, "kOhm"}, {164, "mega_joule"},
    {165, "british_thermal_unit"}, {166, "normal_cubic_meter"}, {167, "normal_liter"},
    {168, "standard_cubic_feet"}, {237, "MPA"}, {238, "InH204"}, {239, "mmH204"}, {240, "Hm3/h"},
    {241, "mHg"}, {250, "not used"}, {252, "Unknown"}, {253, "Special"},
    {251, ""}, {255, ""},
};

// Volume flows at standard conditions, in flow mode 3.
constexpr hart::UnitNameEntry kStandardVolumeNames[] = {
    {17, "Nl/m"}, {19, "Nm3/h"}, {24, "Nl/s"}, {28, "Nm3/s"}, {29, "Nm3/d"}, {131, "Nm3/m"}, {138, "Nl/h"},
};

}  // namespace

// One number for each top-level menu, giving how many pages it holds. The counts must agree with
// what Profile() sets up: menu 2 has 3 pages after the two moves there, and menus 3 and 8 have 2
// because 3.2 and 8.2 are added.
std::vector<int> MenuSizes() { return {4, 3, 2, 1, 2, 3, 2, 2, 1}; }

plugin::MenuCaptions Captions() {
    // Works on a copy of the flow family's captions, keyed by menu and item, so the changes below
    // stay out of that family's own table.
    plugin::MenuCaptions c = flow::Captions();
    c.entries.erase({4, 2});
    // Assigning a whole entry replaces whatever the flow family had under that place, and an entry
    // that was not there is created. Members other than the key fall back to their defaults.
    c.entries[{2, 2}] = {.key = "IDC_BUTTON3"};
    c.entries[{2, 3}] = {.key = "IDC_BUTTON4"};
    c.entries[{9, 1}] = {.key = "IDC_BUTTON2"};
    return c;
}

// The decoder is built once, on the first call, and the same object is returned from then on.
// Profile() keeps its address, so it must not become a temporary or a per-call object.
const hart::ResponseDecoder<hart::DeviceRecord>& Decoder() {
    static const hart::ResponseDecoder<hart::DeviceRecord> decoder = [] {
        using R = hart::DeviceRecord;
        // Starts from the standard commands, and the family's own layouts are added to them.
        // Commands sharing a layout, such as 172 and 173 or 201 and 202, decode into the same
        // record fields, so the later answer decides what the record holds.
        hart::ResponseDecoder<R> d{hart::StandardDecodedCommands()};
        d.Add({hart::AlarmLimitLayouts<R>::kReadCommand, &hart::AlarmLimitLayouts<R>::kLimits, 0});
        d.Add({hart::AlarmLimitLayouts<R>::kWriteCommand, &hart::AlarmLimitLayouts<R>::kEchoedLimits, 0});
        d.Add({172, &hart::LevelLayouts<R>::kNameplate, 0});
        d.Add({173, &hart::LevelLayouts<R>::kNameplate, 0});
        d.Add({44, &Layouts::kPvUnit, 0});
        d.Add({Layouts::kReadMedium, &Layouts::kMediumPage, 0});
        d.Add({Layouts::kWriteParameter, &Layouts::kParameterEcho, 0});
        d.Add({Layouts::kReadVortexConfig, &Layouts::kVortexConfig, 0});
        d.Add({201, &Layouts::kCalBlock, 2});
        d.Add({202, &Layouts::kCalBlock, 0});
        return d;
    }();
    return decoder;
}

// Returned by reference and stored by address in the profile, hence the static.
// StandardVolumeUnitNames() builds on it, and the call there makes sure this table exists first.
const hart::UnitTable& UnitNames() {
    static const hart::UnitTable table(kNames);
    return table;
}

// The common table with seven volume flow units renamed: code 19 is "m3/h" in UnitNames() and
// "Nm3/h" here. Codes outside those seven keep their common names.
const hart::UnitTable& StandardVolumeUnitNames() {
    static const hart::UnitTable table(UnitNames(), kStandardVolumeNames);
    return table;
}

// The choice depends on the record's present flow mode, so the same unit code can change its text
// when the medium is switched. Callers should ask again with the current record and not keep the
// table from an earlier one.
const hart::UnitTable& UnitsFor(const hart::DeviceRecord& record) {
    return record.mediumType == kGasMass ? StandardVolumeUnitNames() : UnitNames();
}

namespace {

// The guard takes bytes 0 and 1 and the parameter number byte 2, so a one-byte value starts at 3.
// A float starts one byte later, with a zero in between.
constexpr std::size_t kParameterByteAt = 3;
constexpr std::size_t kParameterFloatAt = 4;

// The request of 149: guard, number, then `body` from byte 3, zeros up to
// `requestLength`.
bool SendParameter(std::uint8_t parameter, const hart::RequestWriter& body, std::size_t requestLength) {
    hart::RequestWriter r;
    r.Guard().Byte(parameter).Bytes(body.Data());
    // Only bytes are copied from the body, so a failure inside it would be lost unless asked for
    // here. A request already longer than the wanted length is refused, not cut. The padding loop
    // also tests r.Ok(), since a writer that has failed may stop growing and the size would never
    // reach the length.
    if (!body.Ok() || r.Size() > requestLength) return false;
    while (r.Ok() && r.Size() < requestLength) r.Byte(0);
    return hart::SendRequest(Layouts::kWriteParameter, r) != 0;
}

}  // namespace

// Example: parameter 21 with value 5 and length 14 gives the two guard bytes, 21, 5 and ten zeros.
bool ParameterWrite(std::uint8_t parameter, std::uint8_t value, std::size_t requestLength) {
    return SendParameter(parameter, hart::RequestWriter().Byte(value), requestLength);
}

// Byte 3 goes out as zero and the float fills bytes 4 to 7; with length 14, six zeros follow. The
// static_assert ties that single zero byte to the two position constants, so moving one of them
// alone does not compile.
bool ParameterWrite(std::uint8_t parameter, float value, std::size_t requestLength) {
    static_assert(kParameterFloatAt == kParameterByteAt + 1);
    return SendParameter(parameter, hart::RequestWriter().Byte(0).Float(value), requestLength);
}

// The layout takes 13 bytes with guard and number, so a shorter requestLength is refused and 14
// adds one zero. The words go high byte first: a maximum of 1600 is sent as 06 40 and a minimum of
// -200 as FF 38. The mode lands in byte 12.
bool ParameterWrite(const WorkingParameters& v, std::size_t requestLength) {
    hart::RequestWriter body;
    body.Byte(hart::VortexParameterByte())
        .Byte(0)
        .Byte(v.channelBits)
        .Word(v.maxFrequency)
        .Word(v.minFrequency)
        .Word(v.maxAmplification)
        .Byte(v.mode);
    return SendParameter(kWorkingParameterNumber, body, requestLength);
}

DeviceInfoOptions DeviceInfoForm() {
    DeviceInfoOptions o{level::kRevisionLimit};
    o.readCommands = {0, 1, 12, 14, 15, Layouts::kReadVortexConfig};
    o.sentWhateverTheResult = 2;
    // One more control of the page, 19051, is filled from the record's totalizer unit in addition
    // to the standard fills.
    o.moreFills = {{19051, plugin::UnitOf(&hart::DeviceRecord::totalizerUnit)}};
    return o;
}

using plugin::PageText;
using Source = DeviceListSource;

namespace list_rows {

// The format must take exactly one double, which nothing checks here because it is not a literal
// at the snprintf call. Text past 63 characters is cut, as "%f" of a huge value can be, and an
// encoding error gives an empty string.
std::string Printed(const char* format, double value) {
    char text[64];
    const int n = std::snprintf(text, sizeof text, format, value);
    return n < 0 ? std::string() : std::string(text);
}

bool LiquidMode(std::uint8_t mode) { return mode == kLiquidVolume || mode == kLiquidMass; }
bool GasMode(std::uint8_t mode) { return mode == kGasVolume || mode == kGasMass; }
// Reaches one code further than GasMode: with kGasMass at 3, mode 4 also counts as gas. It has the
// signature DeviceListRows() takes for its gasMode argument.
bool LineGasMode(std::uint8_t mode) { return mode >= kGasVolume && mode <= kGasMass + 1; }

DeviceListRow Row(const char* title, std::function<std::string(const Source&)> value,
                  std::function<bool(const Source&)> shown) {
    return {PageText::Literal(title), std::move(value), std::move(shown)};
}

// The row stays in the list for any medium, and its second function decides from the record
// whether it is shown. `unit` is kept as a bare pointer inside the row, so it must outlive the
// list; string literals do.
DeviceListRow MediumRow(const char* title, bool (*mode)(std::uint8_t), float hart::DeviceRecord::*field,
                        const char* unit) {
    return Row(
        title, [field, unit](const Source& s) { return flow::MediumValueText(s.record.*field) + " " + unit; },
        [mode](const Source& s) { return mode(s.record.mediumType); });
}

}  // namespace list_rows

using namespace list_rows;

std::vector<DeviceListRow> StandardListRows() {
    // The standard rows under the family's fixed titles.
    static constexpr const char* kStandardTitles[] = {
        "嵌入式软件版本号", "设备类型", "通用指令版本", "专用指令版本", "软件版本", "硬件版本", "长地址",
        "产品编号", "工位号", "仪表型号", "最终装配代码", "日期", "传感器序列号", "传感器单位",
        "传感器上限", "传感器下限", "最小量程", "主变量报警", "故障保护", "输出特性", "瞬时流量单位",
        "量程上限", "量程下限", "阻尼", "写保护状态",
    };
    // Titles are matched to the dialog's standard rows purely by position, so a change in the
    // order of those rows needs the same change in the titles.
    std::vector<DeviceListRow> standard = CDeviceInfoListDlg::StandardRows();
    // Stops at the shorter of the two lists, so a standard row past the 25 titles keeps its own
    // title. The swap after the loop moves titles and values together; at() throws if there are
    // fewer than ten rows.
    for (std::size_t k = 0; k < standard.size() && k < std::size(kStandardTitles); ++k)
        standard[k].title = PageText::Literal(kStandardTitles[k]);
    // The model (descriptor) before the tag.
    std::swap(standard.at(8), standard.at(9));
    return standard;
}

std::vector<DeviceListRow> DeviceListRows(bool (*gasMode)(std::uint8_t), bool sensorVersionRow) {
    // A null test means the family's plain gas test. The same function then serves the medium text
    // and the three gas rows, so they agree on what counts as gas.
    if (gasMode == nullptr) gasMode = GasMode;
    std::vector<DeviceListRow> standard = StandardListRows();
    std::vector<DeviceListRow> rows;
    rows.push_back(std::move(standard.at(0)));
    // The version is kept in tenths: a param2 of 23 shows as "2.3". The row goes in second place,
    // which is why row 0 is moved out on its own and the loop below starts at 1.
    if (sensorVersionRow)
        rows.push_back(Row("传感器版本号", [](const Source& s) { return Printed("%.01f", s.record.calBlock.param2 * 0.1); }));
    for (std::size_t k = 1; k < standard.size(); ++k) rows.push_back(std::move(standard[k]));
    rows.push_back(Row("检验员", [](const Source& s) { return plugin::RecordText(s.record.nameplate.inspector); }));
    rows.push_back(Row("出厂日期", [](const Source& s) { return flow::NameplateDateText(s.record.nameplate.manufactureDate); }));
    rows.push_back(Row("安装日期", [](const Source& s) { return flow::NameplateDateText(s.record.nameplate.installDate); }));
    // Liquid is asked first, so a mode both tests accept reads as liquid. A mode neither accepts
    // is shown as unknown, and the liquid and gas rows below are then hidden.
    rows.push_back(Row("被测介质类型", [gasMode](const Source& s) -> std::string {
        if (LiquidMode(s.record.mediumType)) return "液体";
        if (gasMode(s.record.mediumType)) return "气体";
        return "未知";
    }));
    rows.push_back(MediumRow("被测液体密度：", LiquidMode, &hart::DeviceRecord::liquidDensity, "g/cm3"));
    rows.push_back(MediumRow("被测气体密度：", gasMode, &hart::DeviceRecord::gasDensity, "kg/m3"));
    rows.push_back(MediumRow("被测气体压力：", gasMode, &hart::DeviceRecord::gasPressure, "MPA"));
    rows.push_back(MediumRow("被测气体温度：", gasMode, &hart::DeviceRecord::gasTemperature, "Kelvin"));
    rows.push_back(Row("折扣系数", [](const Source& s) { return Printed("%.03f", s.record.discountFactor); }));
    rows.push_back(Row("通道", [](const Source& s) {
        std::string text;
        // The bits run against the channel numbers: X0 is the highest of the four and X3 the
        // lowest. A value of 0x05 gives "X1 X3 ", with the trailing blank, and no bit set gives an
        // empty text.
        static constexpr std::array<std::pair<std::uint8_t, const char*>, 4> kChannels{
            {{0x08, "X0 "}, {0x04, "X1 "}, {0x02, "X2 "}, {0x01, "X3 "}}};
        for (const auto& [bit, name] : kChannels)
            if (s.record.channelBits & bit) text += name;
        return text;
    }));
    rows.push_back(Row("最大频率", [](const Source& s) { return std::to_string(s.record.maxFrequency); }));
    rows.push_back(Row("最小频率", [](const Source& s) { return std::to_string(s.record.minFrequency); }));
    rows.push_back(Row("最大放大倍数", [](const Source& s) { return std::to_string(s.record.maxAmplification); }));
    rows.push_back(Row("K值", [](const Source& s) { return Printed("%f", s.record.kValue); }));
    return rows;
}

DeviceInfoListOptions DeviceListForm() {
    DeviceInfoListOptions o;
    for (int command : {0, 12, 13, 14, 15, 16, 1, 172}) o.chain.push_back(DeviceListRead::Command(command));
    // Liquid and gas values lie on different pages of the same command, so it is read twice, with
    // the page number as its request data. The lambda copies `page`, since it is called after the
    // loop has ended.
    for (std::uint8_t page : {hart::kVortexLiquidPage, hart::kVortexGasPage}) {
        DeviceListRead read = DeviceListRead::Command(Layouts::kReadMedium);
        read.request = [page](const hart::DeviceRecord&) { return std::vector<std::uint8_t>{page}; };
        o.chain.push_back(std::move(read));
    }
    o.chain.push_back(DeviceListRead::Block(Layouts::kDiscountBlock));
    o.chain.push_back(DeviceListRead::Command(Layouts::kReadVortexConfig));
    o.chain.push_back(DeviceListRead::Block(Layouts::kKValueBlock));
    o.chain.push_back(DeviceListRead::Block(CDeviceInfoListDlg::kFirmwareBlock));
    // The blocks needed are already part of the chain above, so the dialog's own list of blocks to
    // read afterwards is emptied.
    o.blocksAfter = {};
    o.blocksAfterFailure = false;
    o.rows = DeviceListRows();
    return o;
}

PvMonitorOptions PvMonitorForm() {
    PvMonitorOptions o = flow::PvMonitorForm();
    // Six codes for the six items offered by the rows after the first two; change the codes and
    // the items together.
    o.positionCodes = {0, 1, 2, 4, 5, 10};
    o.startCodes = {1, 4};
    o.rowItems = [](int row, const hart::DeviceRecord&) {
        if (row == 0) return std::vector<PageText>{PageText::Literal("主变量")};
        if (row == 1) return std::vector<PageText>{PageText::Literal("电流值")};
        std::vector<PageText> items;
        for (const char* item : {"电流值", "百分比值", "主变量值", "传感器值", "累积流量", "溢流次数"})
            items.push_back(PageText::Literal(item));
        return items;
    };
    o.refillEachShow = false;
    // Rows 0 and 1 offer a single item each, so their position is fixed at 0.
    o.fixedRowPositions = std::array<int, 2>{0, 0};
    return o;
}

plugin::PluginProfile Profile(std::string_view modelWord) {
    auto p = flow::Profile(modelWord);
    p.AddResourceModule(std::string(kResourceModule));
    // Damping and display at 2.2, write protection at 2.3, each with the
    // texts of its place in the flow family's menu.
    const std::string dampingSection = plugin::SectionOf(*p.Find(2, 3));
    const std::string protectSection = plugin::SectionOf(*p.Find(2, 4));
    // The order matters: 2.3 has to leave its place before 2.4 moves into it. The section texts
    // saved above are then put on the pages at their new places.
    p.MovePage(2, 3, 2, 2);
    p.MovePage(2, 4, 2, 3);
    p.Find(2, 2)->section = dampingSection;
    p.Find(2, 3)->section = protectSection;
    p.SetMenu(MenuSizes());
    p.captions = Captions();
    // Addresses of function-local statics, valid for as long as the plug-in is loaded. The common
    // table is stored here, while unitsFor picks the one that suits a given record.
    p.units = &UnitNames();
    p.unitsFor = &UnitsFor;
    p.decoder = &Decoder();

    p.SetOptions(1, 1, DeviceInfoForm());
    p.SetOptions(1, 2, PollAddressOptions{.focusUpdateAfterFill = false});
    p.SetOptions(1, 4, DeviceListForm());
    p.SetOptions(2, 1, RangeForm());
    p.SetOptions(2, 2, DampingForm());
    p.SetOptions(2, 3, ProtectForm());
    p.SetOptions(3, 1, PvMonitorForm());
    p.Add({8, 2, CVortexConfigDlg::kDialogId, "CVortexConfigDlg", &plugin::MakePage<CVortexConfigDlg>,
           plugin::HideRule::WhenVisible, plugin::PageOptions::Of(VortexConfigOptions{})});
    p.Add({3, 2, CVortexMonitorDlg::kDialogId, "CVortexMonitorDlg", &plugin::MakePage<CVortexMonitorDlg>,
           plugin::HideRule::ByPlacing});
    // 7.1: the standard user calibration in the vortex form (vortex_user_trim.h).
    SetUserTrimPage(p, UserTrimForm());

    // Page 6.1 with the plug-in's own lists, 6.3 on the family's key template.
    p.Find(6, 1)->section = std::string(modelWord) + "_IDD_DIALOG6_1";
    p.Find(6, 3)->templateModule = std::string(kResourceModule);

    // Page 8.1: the flow modes and medium values of the vortex record with
    // the flow family's product data.
    p.ReplacePage(8, 1, {0, 0, CProductionInfoDlg::kDialogId, "CProductionInfoDlg", &plugin::MakePage<CProductionInfoDlg>,
                         plugin::HideRule::WhenVisible, plugin::PageOptions::Of(VortexProductionForm())});
    // 9.1: the cut-off, the data storage and the vortex flowmeter's record
    // on the family's template.
    plugin::PageEntry settings{0, 0, CSettingsDlg::kDialogId, "CSettingsDlg", &plugin::MakePage<CSettingsDlg>,
                               plugin::HideRule::WhenVisible, plugin::PageOptions::Of(SettingsForm())};
    // The template and the section are set on the entry before it is moved into the profile;
    // `settings` must not be used after ReplacePage().
    settings.templateModule = std::string(kResourceModule);
    settings.section = "IDD_DIALOG9_2_001";
    p.ReplacePage(9, 1, std::move(settings));
    return p;
}

}  // namespace tvx::pages::vortex
