/*
 * Builds a plug-in profile by taking the pressure family's profile and overwriting, position by
 * position, what these transmitters do differently. IndexedParameterProfile first changes the
 * menu, page 4.2, the decoder and the unit names, then gives further pages a new options record; a
 * page it does not name keeps the family's options. The decoder and the unit table are
 * function-local statics because the profile holds their addresses and must not outlive them. The
 * range unit list is fixed at compile time, and its order ties page 2.1's codes to its text keys.
 */
#include "tvx/pages/pressure/indexed_parameter_table.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

#include "tvx/hart/families/indexed_parameter_layouts.h"
#include "tvx/hart/families/range_unit_layouts.h"
#include "tvx/hart/units.h"
#include "tvx/pages/configure_options.h"
#include "tvx/pages/device_info_list_dlg.h"
#include "tvx/pages/device_info_options.h"
#include "tvx/pages/pressure/pressure_table.h"
#include "tvx/pages/pressure/trim_bias_dlg.h"
#include "tvx/pages/pv_monitor_dlg.h"
#include "tvx/popups/transfer_dlg.h"
#include "tvx/texts/texts.h"

namespace tvx::pages::pressure {

using hart::DeviceRecord;

namespace {

// Page 1.1's transfer-function field, and page 2.3's list by code.
constexpr int kDeviceInfoTransferFunction = 19017;
constexpr std::string_view kDampingSection = "IDD_DIALOG2_3";
constexpr std::array<std::string_view, 2> kDampingListTexts{"IDC_LIST2001", "IDC_LIST2002"};

// 15 and 35 are listed although their layouts differ: they start with the standard layout and get
// the range unit one added afterwards. 144 and 145 are not listed because they come from the
// indexed layouts alone.
constexpr std::uint8_t kIndexedDecodedCommands[] = {0,  1,  2,  6,  11, 12, 13, 14, 15, 16, 17, 18,
                                                    19, 33, 34, 35, 47, 48, 49, 169};

// Page 2.1's list as runs of consecutive codes, in list order.
struct UnitRun {
    std::uint8_t first;
    std::uint8_t count;
};
// The order has to match the numbered texts of page 2.1: the first run fills positions 0 to 13
// with codes 1 to 14, the second puts 145 at position 14, which is shown by "UNIT014". Moving a
// run would pair names with the wrong codes. The counts add up to exactly 176.
constexpr UnitRun kUnitRuns[] = {
    {1, 14},   {145, 1}, {237, 5}, {15, 5},  {22, 10}, {121, 3}, {130, 9}, {235, 1}, {20, 2},  {114, 3},
    {120, 1},  {32, 5},  {58, 1},  {37, 1},  {163, 1}, {39, 5},  {46, 1},  {110, 4}, {124, 1}, {166, 3},
    {236, 1},  {44, 2},  {47, 9},  {38, 1},  {56, 2},  {59, 1},  {66, 3},  {101, 1}, {105, 5}, {139, 1},
    {143, 2},  {148, 8}, {160, 2}, {169, 1}, {60, 6},  {125, 1}, {70, 19}, {69, 1},  {89, 1},  {126, 1},
    {128, 1},  {164, 2}, {162, 1}, {90, 11}, {102, 3}, {146, 2}, {117, 3}, {127, 1}, {129, 1}, {140, 3},
    {250, 4},
};
constexpr std::size_t kRangeUnitCount = 176;

// Writes each run out as first, first + 1 and so on. The size check drops codes beyond the array's
// end, while counts that sum to less would leave zeros there, and neither case stops the build.
constexpr std::array<std::uint8_t, kRangeUnitCount> MakeRangeUnits() {
    std::array<std::uint8_t, kRangeUnitCount> units{};
    std::size_t i = 0;
    for (const UnitRun& run : kUnitRuns)
        for (std::uint8_t k = 0; k < run.count && i < units.size(); ++k) units[i++] = static_cast<std::uint8_t>(run.first + k);
    return units;
}
constexpr std::array<std::uint8_t, kRangeUnitCount> kRangeUnits = MakeRangeUnits();

constexpr hart::UnitNameEntry kOtherMakerUnitNames[] = {
    {11, "PA"}, {12, "KPa"}, {14, "ATM"}, {237, "MPA"},
    {122, "normal_liter_per_hr"}, {166, "normal_cubic_meter"}, {167, "normal_liter"},
};

// The maker's name in the first row of page 1.4.
constexpr const char* kMakerText = "ASTERBY+HOLM";

bool TitledBy(const DeviceListRow& row, std::string_view key) { return row.title.key == key; }

// Page 1.4: the standard rows without the alarm rows, the maker in the
// first, the PV unit after the transfer function and the range unit apart.
std::vector<DeviceListRow> IndexedListRows() {
    std::vector<DeviceListRow> rows = CDeviceInfoListDlg::StandardRows();
    std::erase_if(rows, [](const DeviceListRow& r) { return TitledBy(r, "IDC_STRING18") || TitledBy(r, "IDC_STRING28"); });
    // The returned lambda copies the member pointer, since the rows call it after this function
    // has returned. The name is looked up in the source's own unit table, not in a fixed one.
    const auto unitOf = [](std::uint8_t DeviceRecord::*unit) {
        return [unit](const DeviceListSource& s) { return std::string(hart::UnitName(s.record.*unit, s.units)); };
    };
    for (DeviceListRow& r : rows) {
        if (TitledBy(r, "IDC_STRING1")) r.value = [](const DeviceListSource&) { return std::string(kMakerText); };
        if (TitledBy(r, "IDC_STRING20")) r.value = unitOf(&DeviceRecord::rangeUnit);
    }
    // Searched after the erasing, which could have invalidated the iterator. Without a transfer
    // function row the new row goes to the end, because stepping past end() would be undefined.
    const auto transfer = std::find_if(rows.begin(), rows.end(), [](const DeviceListRow& r) { return TitledBy(r, "IDC_STRING19"); });
    rows.insert(transfer == rows.end() ? transfer : transfer + 1,
                DeviceListRow{plugin::PageText::Key("", "IDC_STRING31"), unitOf(&DeviceRecord::pvUnit)});
    return rows;
}

}  // namespace

const hart::ResponseDecoder<DeviceRecord>& IndexedParameterDecoder() {
    static const hart::ResponseDecoder<DeviceRecord> decoder = [] {
        hart::ResponseDecoder<DeviceRecord> d = hart::StandardDecoderFor(kIndexedDecodedCommands);
        for (const auto& c : hart::RangeUnitLayouts<DeviceRecord>::kCommands) d.Add(c);
        for (const auto& c : hart::IndexedParameterLayouts<DeviceRecord>::kCommands) d.Add(c);
        return d;
    }();
    return decoder;
}

const hart::UnitTable& IndexedParameterUnits() {
    // Layered over the default table, so a code without an entry in kOtherMakerUnitNames keeps its
    // default name.
    static const hart::UnitTable table(hart::DefaultUnitTable(), kOtherMakerUnitNames);
    return table;
}

std::span<const std::uint8_t> IndexedRangeUnits() { return kRangeUnits; }

plugin::PluginProfile IndexedParameterProfile(std::string_view modelWord) {
    auto p = Profile(modelWord);
    p.AddResourceModule(std::string(kIndexedResourceModule));
    p.SetMenu({4, 4, 1, 2});
    // 4.2: the operation code, the sensor trims and the bias by parameter.
    p.ReplacePage(4, 2, {0, 0, CTrimBiasDlg::kDialogId, "CTrimBiasDlg", &plugin::MakePage<CTrimBiasDlg>,
                         plugin::HideRule::ByPlacing});
    // A position without a caption shows "Not found" padded as a caption is.
    p.captions.noMainCaption = {"Not found", true};
    p.captions.noSubCaption = {"Not found", true};
    p.decoder = &IndexedParameterDecoder();
    p.units = &IndexedParameterUnits();

    // Each options record from here on starts from its type's defaults, not from the family's
    // options, so a family value that is to be kept has to be set again.
    DeviceInfoOptions info;
    info.softwareRevisionLimit = std::numeric_limits<std::uint8_t>::max();   // another maker's revisions
    info.readCommands = {0, 1, 12, 14, 15};
    // 15 is among the commands above because its answer fills the range unit shown in this
    // control.
    info.rangeUnitControl = 19050;
    // The transfer function in the words of page 2.3's list, so that both
    // pages name it alike in either language; codes the list lacks by the
    // framework's names.
    info.moreFills = {{kDeviceInfoTransferFunction, [](const plugin::FillSource& s) {
                           const std::uint8_t code = s.record.transferFunction;
                           // Code 0 takes IDC_LIST2001 and code 1 IDC_LIST2002; from 2 on the
                           // index would leave the array, so the framework's name is used. That
                           // name also steps in when the lookup gives back kLangTextDefault, the
                           // sign that the key has no text. The lookup runs at each fill, not when
                           // the profile is built.
                           if (code < kDampingListTexts.size()) {
                               const std::string text = texts::GetLangText(kDampingSection, kDampingListTexts[code]);
                               if (text != texts::kLangTextDefault) return plugin::FilledValue{text};
                           }
                           return plugin::FilledValue{std::string(hart::TransferFunctionName(code))};
                       }}};
    p.SetOptions(1, 1, std::move(info));

    PollAddressOptions poll;
    poll.writesLongAddress = false;
    p.SetOptions(1, 2, std::move(poll));

    DeviceInfoListOptions list;
    for (int command : {0, 12, 13, 14, 15, 16}) list.chain.push_back(DeviceListRead::Command(command));
    list.blocksAfter = {};
    list.rows = IndexedListRows();
    p.SetOptions(1, 4, std::move(list));

    RangeUnitOptions range;
    range.units.assign(kRangeUnits.begin(), kRangeUnits.end());
    range.namedItems = RangeUnitOptions::NamedItems{"UNIT", "UNIT", 3};
    range.readCommands = {14, 15};
    // The page works on the range unit instead of the PV unit, and 15 in the list above is the
    // command that refreshes it.
    range.unitField = &DeviceRecord::rangeUnit;
    range.serialWrites = false;
    p.SetOptions(2, 1, std::move(range));

    // The P.V. transfer popup polls one reading after the other.
    popups::TransferOptions transfer;
    transfer.pause = std::chrono::milliseconds(0);
    p.SetOptions(2, 2, transfer);

    DampingOptions damping;
    damping.quietRefusalValue = std::nullopt;
    // Giving cutoff a value is what brings the flow cut-off onto the page; its details come from
    // the defaults of CutoffParameter.
    damping.cutoff = CutoffParameter{};
    damping.dampingFirst = true;
    p.SetOptions(2, 3, std::move(damping));

    // 3.1 polls 1 and 2 back to back into three rows, with 50 ms between
    // two polls.
    PvMonitorOptions monitor;
    monitor.pause = std::chrono::milliseconds(50);
    monitor.poll = PvMonitorPoll::PrimaryThenCurrent;
    monitor.primaryGraphStatic = 19134;
    monitor.currentGraphStatic = 19135;
    monitor.positionCodes = {CPvMonitorDlg::kPercent};   // row 3's one item
    monitor.rowUnits = {"%", ""};
    p.SetOptions(3, 1, std::move(monitor));

    WriteProtectOptions protect;
    // 15 is enough here because its answer carries the write protection state; the change itself
    // goes out by the parameter set below.
    protect.readCommands = {15};
    protect.alarmCurrent = false;
    protect.protectParameter = ProtectParameter{hart::kParameterWriteProtection, hart::kParameterNoUnit};
    p.SetOptions(2, 4, std::move(protect));
    return p;
}

}  // namespace tvx::pages::pressure
