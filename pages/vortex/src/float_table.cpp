/*
 * Builds two relatives of the vortex family on top of the family's own profile: the float
 * flowmeter and the line's vortex flowmeter. Each profile function starts from Profile() and then
 * replaces the decoder and the page options that differ; several page forms likewise take a ready
 * form and change fields of the copy. The float profile also brings its own menu, captions and
 * unit names, while the line's profile keeps the family's. The decoders and the float unit table
 * are function-local statics because the profiles store their addresses. Answers decoded into the
 * record reach the list rows through member pointers read when a row is shown.
 */
#include "tvx/pages/vortex/float_table.h"

#include <functional>
#include <string>
#include <utility>

#include "tvx/hart/families/float_flow_layouts.h"
#include "tvx/hart/families/range_unit_layouts.h"
#include "tvx/hart/families/vortex_layouts.h"
#include "tvx/pages/device_info_list_dlg.h"
#include "tvx/pages/flow/flow_table.h"
#include "tvx/pages/vortex/production_info_dlg.h"
#include "tvx/pages/vortex/vortex_config_dlg.h"
#include "tvx/pages/vortex/vortex_configure_forms.h"
#include "tvx/pages/vortex/vortex_settings_dlg.h"
#include "tvx/pages/vortex/vortex_table.h"
#include "tvx/pages/vortex/vortex_user_trim.h"
#include "tvx/plugin/field_text.h"
#include "list_rows.h"

namespace tvx::pages::vortex {

namespace {

using R = hart::DeviceRecord;
using FloatLayouts = hart::FloatFlowLayouts<R>;
using plugin::PageText;
using Source = DeviceListSource;
using namespace list_rows;

// The standard names the float flowmeter's tools name otherwise.
constexpr hart::UnitNameEntry kFloatNames[] = {
    {11, "PA"},    {12, "KPA"},   {14, "ATM"},   {17, "l/m"},   {19, "m3/h"},  {24, "l/s"},
    {28, "m3/s"},  {29, "m3/d"},  {60, "g"},     {61, "kg"},    {62, "t"},     {70, "g/s"},
    {71, "g/m"},   {72, "g/h"},   {73, "kg/s"},  {74, "kg/m"},  {75, "kg/h"},  {76, "kg/d"},
    {77, "t/m"},   {78, "t/h"},   {79, "t/d"},   {91, "g/cm3"}, {92, "kg/m3"}, {121, "Nm3/h"},
    {131, "m3/m"}, {138, "l/h"},  {237, "MPA"},  {240, "Hm3/h"}, {251, ""},
};

// The overflow count: the eighth variable of rows 3 and 4.
constexpr std::uint8_t kOverflowCountCode = 12;
// Stays last among the items of rows 3 and 4, because FloatPvMonitorForm appends its code last to
// the position codes and the two orders have to agree.
constexpr const char* kOverflowCountItem = "溢流次数";

// The row keeps the member pointer, not a value, and looks the code up in the table the source
// carries, so the text follows both the current record and the unit table in use.
DeviceListRow UnitRow(const char* title, std::uint8_t R::*field) {
    return Row(title, [field](const Source& s) { return std::string(hart::UnitName(s.record.*field, s.units)); });
}

}  // namespace

// One entry fewer than the family under buttons 3 and 8, so there is no 3.2 and no 8.2: 18 entries
// in place of 20.
std::vector<int> FloatMenuSizes() { return {4, 3, 1, 1, 2, 3, 2, 1, 1}; }

plugin::MenuCaptions FloatCaptions() {
    plugin::MenuCaptions c = Captions();
    // An empty main caption as every other position without one.
    c.noMainCaption = plugin::NoCaptionText{};
    return c;
}

// Extends a copy of the family's decoder, so the additions and the removal below leave the
// family's own instance as it was.
const hart::ResponseDecoder<R>& FloatDecoder() {
    // Built on the first call and kept until the program ends; the language runs this
    // initialisation once even when several threads arrive together. FloatProfile relies on the
    // lasting address.
    static const hart::ResponseDecoder<R> decoder = [] {
        hart::ResponseDecoder<R> d = Decoder();
        for (const auto& c : hart::RangeUnitLayouts<R>::kCommands) d.Add(c);
        d.Add({FloatLayouts::kReadMedium, &FloatLayouts::kMediumPage, 0});
        d.Add({FloatLayouts::kReadFlowConfig, &FloatLayouts::kFlowConfig, 0});
        d.Add({FloatLayouts::kWriteParameter, &FloatLayouts::kParameterEcho, 0});
        // The float forms read the flow configuration where the family reads this command, so its
        // family layout is taken out of the copy.
        d.Remove(hart::VortexLayouts<R>::kReadVortexConfig);
        // 201 and 202 share one block layout and differ in the last argument, 2 against 0.
        d.Add({201, &hart::PressureLayouts<R>::kCalBlock, 2});
        d.Add({202, &hart::PressureLayouts<R>::kCalBlock, 0});
        return d;
    }();
    return decoder;
}

// Lays the float names over the default table; codes not listed there keep their default names.
// Code 19 reads "m3/h" here in every flow mode, and "Nm3/h" has a code of its own, 121.
const hart::UnitTable& FloatUnitNames() {
    static const hart::UnitTable table(hart::DefaultUnitTable(), kFloatNames);
    return table;
}

// The argument's type picks the overload and with it the place in the request: a byte goes to byte
// 3, a float to bytes 4 to 7. Callers need the exact type, as a plain int or double is ambiguous
// between the two.
bool FloatParameterWrite(std::uint8_t parameter, std::uint8_t value) {
    return ParameterWrite(parameter, value, FloatLayouts::kParameterRequestBytes);
}

bool FloatParameterWrite(std::uint8_t parameter, float value) {
    return ParameterWrite(parameter, value, FloatLayouts::kParameterRequestBytes);
}

DeviceInfoOptions FloatDeviceInfoForm() {
    DeviceInfoOptions o = DeviceInfoForm();
    // Still six steps, with the flow configuration in the last place instead of the family's 150.
    // The totalizer unit and full range filled below are shown from the record these reads update.
    o.readCommands = {0, 1, 12, 14, 15, FloatLayouts::kReadFlowConfig};
    o.rangeUnitControl = 19050;
    o.moreFills = {{19051, plugin::UnitOf(&R::totalizerUnit)}, {19052, plugin::FloatOf(&R::fullRange, 3)}};
    return o;
}

// Builds 38 rows: the 25 standard ones in a new order and 13 of the float flowmeter. The last five
// depend on the flow mode, three for a gas and two for a liquid.
std::vector<DeviceListRow> FloatDeviceListRows() {
    // The rows are moved out of this list, so each position may be used once: 0 to 19 in the loop,
    // then 21, 22, 20, 23 and 24. A second use would add an emptied row, and at() throws if the
    // standard list becomes shorter.
    std::vector<DeviceListRow> standard = StandardListRows();
    // Positions in the standard rows.
    constexpr std::size_t kPvUnitRow = 20, kUpperRow = 21, kLowerRow = 22, kDampingRow = 23, kProtectRow = 24;
    std::vector<DeviceListRow> rows;
    for (std::size_t k = 0; k < kPvUnitRow; ++k) rows.push_back(std::move(standard.at(k)));
    rows.push_back(UnitRow("量程单位", &R::rangeUnit));
    rows.push_back(Row("100%量程：", [](const Source& s) { return Printed("%f", s.record.fullRange); }));
    rows.push_back(std::move(standard.at(kUpperRow)));
    rows.push_back(std::move(standard.at(kLowerRow)));
    // The PV unit comes after the range rows here, because the range has a unit row of its own
    // further up. The new title is set through back(), so nothing may be pushed between these two
    // statements.
    rows.push_back(std::move(standard.at(kPvUnitRow)));
    rows.back().title = PageText::Literal("瞬时流量单位：");
    rows.push_back(UnitRow("累积流量单位：", &R::totalizerUnit));
    rows.push_back(std::move(standard.at(kDampingRow)));
    rows.push_back(std::move(standard.at(kProtectRow)));
    rows.push_back(Row("检验员", [](const Source& s) { return plugin::RecordText(s.record.nameplate.inspector); }));
    rows.push_back(Row("出厂日期", [](const Source& s) { return flow::NameplateDateText(s.record.nameplate.manufactureDate); }));
    rows.push_back(Row("安装日期", [](const Source& s) { return flow::NameplateDateText(s.record.nameplate.installDate); }));
    rows.push_back(Row("浮子号", [](const Source& s) { return plugin::RecordText(s.record.nameplate.displacerNo); }));
    // Tests liquid first, then gas; a mode that is neither gives "未知", and then none of the medium
    // rows below is listed.
    rows.push_back(Row("被测介质类型", [](const Source& s) -> std::string {
        if (LiquidMode(s.record.mediumType)) return "液体";
        if (GasMode(s.record.mediumType)) return "气体";
        return "未知";
    }));
    rows.push_back(MediumRow("被测气体密度：", GasMode, &R::gasDensity, "kg/m3"));
    rows.push_back(MediumRow("被测气体压力：", GasMode, &R::gasPressure, "MPA"));
    rows.push_back(MediumRow("被测气体温度：", GasMode, &R::gasTemperature, "Kelvin"));
    rows.push_back(MediumRow("被测液体密度：", LiquidMode, &R::liquidDensity, "g/cm3"));
    rows.push_back(MediumRow("浮子密度：", LiquidMode, &R::floatDensity, "g/cm3"));
    return rows;
}

// Eleven reads: nine plain commands, then the medium command once for the liquid page and once for
// the gas page, so the density, pressure and temperature rows have values whichever mode the
// instrument is in.
DeviceInfoListOptions FloatDeviceListForm() {
    DeviceInfoListOptions o;
    for (int command : {0, 12, 13, 14, 15, 16, 1, FloatLayouts::kReadFlowConfig, 172})
        o.chain.push_back(DeviceListRead::Command(command));
    for (std::uint8_t page : {hart::kVortexLiquidPage, hart::kVortexGasPage}) {
        DeviceListRead read = DeviceListRead::Command(FloatLayouts::kReadMedium);
        // The page is captured by value because the function runs long after the loop variable is
        // gone. The request is that single byte.
        read.request = [page](const R&) { return std::vector<std::uint8_t>{page}; };
        o.chain.push_back(std::move(read));
    }
    o.blocksAfter = {CDeviceInfoListDlg::kFirmwareBlock};
    o.blocksAfterFailure = true;
    o.rows = FloatDeviceListRows();
    return o;
}

// Starts from the flow family's monitor, not from the room's PvMonitorForm with its six variables.
PvMonitorOptions FloatPvMonitorForm() {
    PvMonitorOptions o = flow::PvMonitorForm();
    o.rangeUnitField = &R::rangeUnit;
    o.positionCodes.push_back(kOverflowCountCode);
    // The capture copies the family's function before the assignment replaces it, so the new
    // function calls the old one and not itself.
    o.rowItems = [family = o.rowItems](int row, const R& record) {
        std::vector<PageText> items = family(row, record);
        // `row` counts from 0, so 2 and 3 are rows 3 and 4; the first two rows keep the family's
        // items.
        if (row >= 2) items.push_back(PageText::Literal(kOverflowCountItem));
        return items;
    };
    return o;
}

// Profile() has to come first, since every later statement overrides or extends what it set up.
plugin::PluginProfile FloatProfile(std::string_view modelWord) {
    auto p = Profile(modelWord);
    p.AddResourceModule(std::string(kFloatResourceModule));
    p.SetMenu(FloatMenuSizes());
    p.captions = FloatCaptions();
    p.units = &FloatUnitNames();
    // UnitsFor returns the family's two tables and never the float one, so the choice by flow mode
    // is dropped and one table serves all modes.
    p.unitsFor = nullptr;
    p.decoder = &FloatDecoder();

    p.SetOptions(1, 1, FloatDeviceInfoForm());
    p.SetOptions(1, 4, FloatDeviceListForm());
    p.SetOptions(3, 1, FloatPvMonitorForm());
    SetFloatConfigurePages(p);
    // 7.1: the standard user calibration in the float form (eleven points,
    // the capture popup in its variables form, variables 4, 0, 1,
    // 2 in mode 250; vortex_user_trim.h) on the float template.
    p.SetOptions(7, 1, FloatUserTrimForm());
    // 6.3 on the float flowmeter's key template.
    p.Find(6, 3)->templateModule = std::string(kFloatResourceModule);
    // 8.1 with the float density, the units of 144 and the auxiliary program.
    p.SetOptions(8, 1, FloatProductionForm([](const R& r) -> const float& { return r.floatDensity; }));
    // 9.1: the cancel without the threshold, the float flowmeter's record.
    p.SetOptions(9, 1, FloatSettingsForm());
    return p;
}

// Unlike the float decoder, this one keeps the vortex configuration command and gives it the
// line's layout, as LineDeviceListForm still reads it.
const hart::ResponseDecoder<R>& LineVortexDecoder() {
    using Line = hart::VortexLineLayouts<R>;
    static const hart::ResponseDecoder<R> decoder = [] {
        hart::ResponseDecoder<R> d = Decoder();
        for (const auto& c : hart::RangeUnitLayouts<R>::kCommands) d.Add(c);
        d.Add({Line::kReadFlowConfig, &Line::kFlowConfig, 0});
        d.Add({hart::VortexLayouts<R>::kWriteParameter, &Line::kParameterEcho, 0});
        d.Add({hart::VortexLayouts<R>::kReadVortexConfig, &Line::kVortexConfig, 0});
        return d;
    }();
    return decoder;
}

DeviceInfoListOptions LineDeviceListForm() {
    DeviceInfoListOptions o = DeviceListForm();
    // Blocks 11 and 12 before 150, then 11 again and 255.
    using Vortex = hart::VortexLayouts<R>;
    // Drops the last four of the family's fourteen reads; the five added below make fifteen. The
    // chain must hold at least four reads, or the unsigned subtraction wraps to a huge size.
    o.chain.resize(o.chain.size() - 4);
    for (std::uint8_t block : {Vortex::kKValueBlock, Vortex::kDiscountBlock})
        o.chain.push_back(DeviceListRead::Block(block));
    o.chain.push_back(DeviceListRead::Command(Vortex::kReadVortexConfig));
    for (std::uint8_t block : {Vortex::kKValueBlock, CDeviceInfoListDlg::kFirmwareBlock})
        o.chain.push_back(DeviceListRead::Block(block));
    // The family's default test takes modes 2 and 3 as gas; this one also takes 4, so that mode
    // lists its gas rows too.
    o.rows = DeviceListRows(list_rows::LineGasMode, false);
    return o;
}

PvMonitorOptions LinePvMonitorForm() {
    PvMonitorOptions o = PvMonitorForm();
    o.rangeUnitField = &R::rangeUnit;
    return o;
}

// Menu, captions and unit tables stay the family's, including the choice of unit names by flow
// mode.
plugin::PluginProfile LineVortexProfile(std::string_view modelWord) {
    auto p = Profile(modelWord);
    p.AddResourceModule(std::string(kLineResourceModule));
    p.decoder = &LineVortexDecoder();
    // 8.2 without mode and pulse output, presets from the language file
    // alone, the instrument's own bore and medium showing its values again,
    // nothing disabled under write protection.
    p.SetOptions(8, 2, VortexConfigOptions{.fullForm = false, .boreLimit = 0, .ownPairRefills = true});
    // 8.1 with the five flow modes, 2 to 4 gas.
    p.SetOptions(8, 1, LineProductionForm());
    SetLineConfigurePages(p, kFloatResourceModule);
    // 9.1: the flags before the threshold, the line's vortex record with 148.
    p.SetOptions(9, 1, LineSettingsForm());
    // 1.4 with the five flow modes and no sensor version, 3.1 with the range unit.
    p.SetOptions(1, 4, LineDeviceListForm());
    p.SetOptions(3, 1, LinePvMonitorForm());
    return p;
}

}  // namespace tvx::pages::vortex
