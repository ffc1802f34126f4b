// The options of the pages of menu 2 on their menu entries (PageEntry::options).
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tvx/hart/device_record.h"
#include "tvx/hart/request_writer.h"
#include "tvx/plugin/menu_page.h"
#include "tvx/plugin/page_text.h"

namespace tvx::pages {

// One read of a page: a command with the request `request` writes for the
// record as the earlier reads left it (none: no request data).
struct PageRead {
    int command = 0;
    std::function<void(hart::RequestWriter&, const hart::DeviceRecord&)> request{};

    static PageRead Command(int command) { return {command, {}}; }
    // Command 202 for a calibration block: guard, block, 0, 0.
    static PageRead Block(std::uint8_t block);
    // A command with fixed request bytes.
    static PageRead Bytes(int command, std::vector<std::uint8_t> bytes);
};
// A page's reads in order, one progress step each; the first failure ends
// them with the read-failure box (none when not `failureBox`) and gives 0,
// else 1.
int RunPageReads(const std::vector<PageRead>& reads, bool failureBox = true);
// The same reads as a page's declared read sequence (SetReadSequence).
plugin::ReadSequence PageReadSequence(const std::vector<PageRead>& reads, bool failureBox = true);

// Page 2.3: a damping value whose refused write is not reported (the
// instruments take it as a service code and refuse it by design).
// `readCommands`: what the page reads on showing and on "读取" (one
// progress step each, none with request data).
//
// `cutoff`: a flow cut-off kept as a device parameter by index (read with
// 144 [index] after the read commands, written with 145 [index, unit as
// read, value]) in an edit that is usable only while the transfer function
// is the square root; its range is checked on every update, also while the
// edit is disabled. `dampingFirst`: the damping goes out before the
// transfer function.
//
// `shownCharacteristic`: the characteristic list only shown, its positions'
// transfer-function codes (a code outside them selects nothing); it has no
// handler and command 47 is never sent. Whether it follows write protection
// or stays disabled is its template's ("write" or "disabled"). Unset: the
// standard list of codes 0 and 1, written with 47.
struct CutoffParameter {
    int control = 19008;
    std::uint8_t index = 53;
    double lowest = 0.0;
    double highest = 100.0;
    std::string refusalText = "流量切除值范围不合理!";
    std::string refusalCaption = "警告";
};
struct DampingOptions {
    std::optional<double> quietRefusalValue = 8046.0;
    std::vector<int> readCommands = {15};
    std::optional<CutoffParameter> cutoff = std::nullopt;
    bool dampingFirst = false;
    std::optional<std::vector<int>> shownCharacteristic = std::nullopt;
};

// One list of page 2.3 (Lumvar family): position -> code, what a code
// outside the table selects, what no selection or a position outside the
// table sends, and the items.
struct CodedList {
    std::vector<std::uint8_t> codes = {0, 1, 2, 3, 4};
    int unknownPosition = -1;            // -1: no selection
    std::uint8_t otherCode = 0;
    bool noneSendsRead = false;          // no selection sends the code as last read
    std::vector<std::string> itemKeys{};  // "IDC_LIST..." keys; empty: the template's items
    // The control that takes the focus after a choice in the list: -1 the
    // update button, 0 none (the focus stays on the list).
    int focusAfterChoice = -1;
};

// An item of a list built at run time: its text and its code.
struct CodedItem {
    std::string text;
    std::uint8_t code = 0;
    bool operator==(const CodedItem&) const = default;
};

// Page 2.3 of the Lumvar family: the tables of its five lists and whether
// the characteristic can ever be changed (false: the list stays disabled
// and command 47 is never sent).
//
// `variableItems`: both display-variable lists built from the record at
// every fill (a family whose instruments offer variables by what is
// connected to them): their items and codes in place of the template's
// items and the lists' codes. `reads`: what the page reads, in place of 15
// and 164.
struct DampingDisplayOptions {
    CodedList characteristic{{0, 1}, -1, 0};
    CodedList firstVariable{{0, 1, 2, 3, 4}, -1, 0, true};
    CodedList firstDecimals{{0, 1, 2, 3, 4}, 0, 0};
    CodedList secondVariable{{0, 1, 2, 3, 4}, -1, 0};
    CodedList secondDecimals{{0, 1, 2, 3, 4}, 0, 0};
    bool characteristicWritable = true;
    // false: the page has no characteristic list at all (its template lacks
    // it; nothing of it is shown, 47 is never sent).
    bool hasCharacteristic = true;
    std::function<std::vector<CodedItem>(const hart::DeviceRecord&)> variableItems{};
    std::vector<PageRead> reads{};
    // The controls of the four display lists, in the order of the bytes of
    // 164 and 165 (first variable, second variable, first decimals, second
    // decimals); a template that places them elsewhere names its own.
    struct DisplayLists {
        int firstVariable = 19019;
        int firstDecimals = 19032;
        int secondVariable = 19042;
        int secondDecimals = 19043;
    };
    DisplayLists lists{};
    // A damping value the instrument takes as the order to restore its
    // factory settings (and refuses as a damping): a refused 34 with it
    // counts as written, the range read after the damping (15, whose
    // failure counts) decides, and an update without any failure that wrote
    // it ends with the notice (the system's box, one OK).
    struct FactoryResetDamping {
        double value = 8046.0;
        std::string notice = "恢复出厂设置成功！";
        std::string caption = "提示";
    };
    std::optional<FactoryResetDamping> factoryReset = std::nullopt;
};

// Page 2.4: how the two lists follow the instrument's state. Standard: only
// the alarm list is locked under write protection. With
// `revisionLocksLists`, an unprotected instrument with an odd software
// revision keeps both lists locked as well; the revision's verdict is then
// `sensorConfigPageFlag` when the plug-in keeps one (0 locks, set by page
// 1.1's fill), else the record's revision.
//
// A family's form adds the alarm-limit group (`alarmLimits`: command 138
// read third, command 139 written with the guard pair and each limit's unit
// as last read; the units' names in two labels when the form names them),
// gives the alarm list's codes, and names the controls that follow write
// protection (none named: the template's).
struct AlarmLimitGroup {
    int upperEdit = 19007;
    int lowerEdit = 19008;
    int upperUnitLabel = 0;   // 0: none
    int lowerUnitLabel = 0;
    // Both limits go out in the lower limit's unit as last read (a family
    // whose instruments keep one unit for both); else each in its own.
    bool lowerUnitForBoth = false;
};
// Write protection as a device parameter by index (the other maker's
// transmitters): 145 [index, marker, 1, lock code] or [index, marker, 0,
// release code] (the codes of Keys.ini), then 15 whatever 145 answered.
struct ProtectParameter {
    std::uint8_t index = 153;
    std::uint8_t marker = 250;
};
// Limits the instrument keeps as numbered parameters of commands 144 and
// 145 (the two-float transmitters' probe parameters): each "%f" in its edit,
// both unit labels the PV unit's name; each limit whose text changed is
// written on its own with 145 (guard, number, PV unit, value), and only
// while nothing written before it in the same update failed. An empty or
// non-numeric limit is refused before anything is sent.
struct ParameterLimitGroup {
    int lowerEdit = 19007;
    int upperEdit = 19008;
    std::uint8_t lowerNumber = 5;
    std::uint8_t upperNumber = 6;
    int lowerUnitLabel = 19027;
    int upperUnitLabel = 19028;
};
// An alarm output kept as a flow parameter (the alarm current and contact
// alarm outputs of the float and vortex flowmeters): its list (the
// template's items, "关" at 0 and "开" at 1) and the list's caption, both
// shown by the page; what the record holds for it (1 selects "开", any
// other value "关"); its parameter number, written with the options'
// `writeOutput` and the selected position.
struct AlarmOutput {
    int list = 19032;
    int caption = 19021;
    std::function<std::uint8_t(const hart::DeviceRecord&)> read{};
    std::uint8_t parameter = 3;
};
// Alarm limits on either side of a middle value: once either limit's text
// changed, an upper limit not above it and then a lower limit not below it
// are refused, each with its own box (warning icon), before anything is
// counted or sent.
struct LimitSides {
    double middle = 50.0;
    std::string upperText = "报警上限必须大于50%";
    std::string lowerText = "报警下限必须小于50%";
    std::string caption = "警告";
};
struct WriteProtectOptions {
    bool revisionLocksLists = false;
    std::shared_ptr<const std::uint8_t> sensorConfigPageFlag = nullptr;
    std::optional<AlarmLimitGroup> alarmLimits = std::nullopt;
    // Alarm list position -> the code of commands 162 and 163.
    std::vector<std::uint8_t> alarmCodes = {0, 1};
    std::optional<std::vector<int>> protectedControls = std::nullopt;
    std::vector<int> readCommands = {15, 162};
    // false: the page is write protection alone (no alarm list, 163 never sent).
    bool alarmCurrent = true;
    // Set: protection is written as this device parameter, not with 169.
    std::optional<ProtectParameter> protectParameter = std::nullopt;
    std::optional<ParameterLimitGroup> parameterLimits = std::nullopt;
    // What the page reads, in place of `readCommands` (and the alarm limits'
    // 138); empty: those.
    std::vector<PageRead> reads{};
    // The alarm outputs, written in their order after protection (and the
    // alarm list) and before the limits, each whatever the one before did.
    std::vector<AlarmOutput> outputs{};
    // The outputs' group caption, shown with them (0: none).
    int outputsCaption = 0;
    std::function<bool(std::uint8_t parameter, std::uint8_t value)> writeOutput{};
    std::optional<LimitSides> limitSides = std::nullopt;
};

// Page 2.1: the range-unit list, position -> HART unit code; its items are
// the texts "IDC_LIST2001" onwards of the page section, one per position.
struct RangeUnitOptions {
    std::vector<std::uint8_t> units = StandardRangeUnits();
    // The key number of the first item ("IDC_LIST<n>", one key per
    // position); 0: the items as the template lists them.
    int firstItemKey = 2001;
    // How many positions, from the first, have an item; those past it are
    // mapped (a unit there shows no selection and goes back as read) but
    // never listed. -1: every position.
    int listedUnits = -1;
    // Items put after the template's (with `firstItemKey` 0), as they stand
    // in both languages, for the units past the template's list.
    std::vector<std::string> addedItems{};
    // What the page reads (one progress step each, no request data).
    std::vector<int> readCommands = {14, 15, 128};
    // The box when a unit change failed.
    plugin::PageBox unitChangeFailure{plugin::PageText::Literal("更新失败")};
    // false: choosing a unit sends nothing (the unit goes with the range).
    bool unitChangeWrites = true;
    // A refused unit change (44) still reads the range and the sensor back
    // (15 and 14); false: they follow only a good 44.
    bool readsAfterRefusedUnit = true;
    // The sensor lower limit as formatted, a rounded negative zero "-0.000"
    // (the standard form shows "0.000").
    bool lowerLimitKeepsSign = false;
    // Display lists the template keeps hidden: they are filled, never
    // checked, and their bytes go back in a display write as last read.
    std::vector<int> displayListsAsRead{};
    // The items as keys "<prefix><position>" (the position in `digits`
    // digits) of `section`, one per position, in place of firstItemKey's; a
    // key the file lacks gives the text of a missing key.
    struct NamedItems {
        std::string section;
        std::string prefix;
        int digits = 3;
    };
    std::optional<NamedItems> namedItems = std::nullopt;
    // The record's unit the list shows and a range write without a
    // selection sends (an instrument that keeps the range unit apart: its
    // rangeUnit).
    std::uint8_t hart::DeviceRecord::*unitField = &hart::DeviceRecord::pvUnit;
    // false: the sensor serial number is shown only, never written.
    bool serialWrites = true;
    // The unit list chosen by the record (a family whose units follow the
    // instrument's flow mode): positions -> codes with their items,
    // rebuilt at every fill in place of `units` and the items above.
    std::function<std::vector<CodedItem>(const hart::DeviceRecord&)> unitsFor{};
    // What the page reads when it names reads with request data; empty:
    // `readCommands`.
    std::vector<PageRead> reads{};
    // The range written apart from the list (a family whose list is only
    // ever written with 44): the groups go serial (one step), the unit (44,
    // then `readsAfter`, three steps), the range (35 with the record's
    // `rangeUnit`, the typed upper value and `fixedLower` when set, else
    // the typed lower value, then `readsAfter`, three steps), each sent
    // whatever the one before did. A list without a selection counts as
    // unchanged and sends nothing.
    struct SeparateUnitWrite {
        std::uint8_t hart::DeviceRecord::*rangeUnit = &hart::DeviceRecord::pvUnit;
        std::optional<float> fixedLower = 0.0f;
        std::vector<int> readsAfter = {14, 15};
    };
    std::optional<SeparateUnitWrite> separateUnit = std::nullopt;
    // Set: a unit chosen in the list goes out as 44 followed by these
    // reads, every one sent whatever the one before did (one step each);
    // when any failed, the page is filled, the list left without a
    // selection (which then counts as unchanged) and the failure box shown.
    // Unset: 44, 15, 14 as `readsAfterRefusedUnit` says.
    std::optional<std::vector<int>> unitChangeReads = std::nullopt;

    static std::vector<std::uint8_t> StandardRangeUnits() {
        return {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 237, 238, 239, 240, 241, 45, 49, 48, 32, 253};
    }
    // The same list without `code` (a plug-in whose instruments lack a unit).
    static std::vector<std::uint8_t> StandardRangeUnitsWithout(std::uint8_t code) {
        std::vector<std::uint8_t> u = StandardRangeUnits();
        std::erase(u, code);
        return u;
    }
};

}  // namespace tvx::pages
