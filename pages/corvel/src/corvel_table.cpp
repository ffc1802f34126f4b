/*
 * Builds the plug-in profile of this room out of the level room's. Each form function copies its
 * level counterpart and overrides the fields that differ here, and Decoder extends a copy of the
 * level room's decoder in the same way. Profile brings them together: it first moves and replaces
 * pages, then sets options at the addresses the pages have after the moves, so the order of its
 * steps matters. TorqueTube stands apart and gathers scattered record slots into one structure.
 */
#include "tvx/pages/corvel/corvel_table.h"

#include <chrono>
#include <iterator>
#include <utility>

#include "tvx/hart/families/level_layouts.h"
#include "tvx/hart/families/pressure_layouts.h"
#include "tvx/pages/corvel/corvel_calibration.h"
#include "tvx/pages/corvel/corvel_service_pages.h"
#include "tvx/pages/corvel/corvel_settings_dlg.h"
#include "tvx/pages/level/level_table.h"
#include "tvx/pages/level/level_units.h"
#include "tvx/pages/print_header.h"
#include "tvx/plugin/page_text.h"
#include "ui/app.h"

namespace tvx::pages::corvel {

namespace {

using R = hart::DeviceRecord;
using LevelBlocks = hart::LevelLayouts<R>;

// The level room's blocks kept apart but for its first two (the
// calibration type and the compensation points), which here are general
// blocks.
static_assert(LevelBlocks::kBlockChoices[0].value == LevelBlocks::kCalTypeBlock &&
              LevelBlocks::kBlockChoices[1].value == LevelBlocks::kCompPointBlock &&
              LevelBlocks::kBlockChoices[2].value == hart::kFirstSlotBlock);
// The block choices start at the third entry, the first slot block. The assertion above pins the
// order of the first three, so a reordered level table stops the build instead of silently
// dropping the wrong two here.
constexpr hart::CommandLayout<R> kCorvelCalBlock{"calibration block", hart::PressureLayouts<R>::kCalBlockFields,
                                                 nullptr, std::span(LevelBlocks::kBlockChoices).subspan(2)};

// The year list's first item, 2000, as the date's year byte.
constexpr int kFirstListYearByte = 100;
// The last item is year byte 100 + 31 - 1 = 130.
constexpr int kListYears = 31;   // 2000 to 2030

}  // namespace

// Page counts of the main menus, first to ninth, as they stand after the moves in Profile: the
// second has 3 pages and the ninth has 1. A change to the moves needs a matching change here.
std::vector<int> MenuSizes() { return {4, 3, 1, 4, 2, 3, 2, 1, 1}; }

// The keys are menu and page after the moves in Profile, so {2, 2} is the page that sits at 2.3 in
// the level room.
plugin::MenuCaptions Captions() {
    plugin::MenuCaptions c = level::Captions();
    c.entries[{2, 2}] = {.key = "IDC_BUTTON3"};
    c.entries[{2, 3}] = {.key = "IDC_BUTTON4"};
    c.entries[{9, 1}] = {.key = "IDC_BUTTON2"};
    c.entries.erase({9, 3});
    c.noMainCaption = {"Not Found", true};
    c.noSubCaption = {"Not found", true};
    return c;
}

TagDateOptions TagDateForm() {
    TagDateOptions o = level::TagDateForm();
    o.dateLists = TagDateLists{.firstYearByte = kFirstListYearByte, .years = kListYears};
    return o;
}

RangeUnitOptions RangeUnitForm() {
    RangeUnitOptions o = level::RangeUnitForm();
    // Replaces the level room's list as a whole, so nothing of its order or length carries over.
    o.units = {level::kUnitMetre, level::kUnitCentimetre, level::kUnitMillimetre, level::kUnitGramPerCm3,
               kUnitKilogramPerCubicMetre};
    return o;
}

DampingDisplayOptions DampingDisplayForm() {
    constexpr int kReadButton = 19000;
    DampingDisplayOptions o = level::DampingDisplayForm();
    o.characteristic = {{0}, -1, 0, true, {"IDC_LIST2001"}, kReadButton};
    // The codes are not consecutive: the fifth is 9, so a position in the list must not be taken
    // for the code.
    o.firstVariable = {{0, 1, 2, 3, 9}, -1, 0, true, {}, kReadButton};
    // Not on the template: the instrument's display reads byte 0 only.
    const CodedList absent{{}, -1, 0, false, {}, 0};
    o.secondVariable = absent;
    o.firstDecimals = absent;
    o.secondDecimals = absent;
    return o;
}

WriteProtectOptions WriteProtectForm() {
    WriteProtectOptions o = level::WriteProtectForm();
    o.readCommands = {15};
    o.alarmLimits.reset();
    // Set but empty, so this form names no control; the form derived from it fills in its own.
    o.protectedControls = std::vector<int>{};
    return o;
}

PvMonitorOptions PvMonitorForm() {
    PvMonitorOptions o = level::PvMonitorForm();
    o.pause = std::chrono::milliseconds(kMonitorPauseMs);
    // Runs parallel to the seven items that rowItems gives for the lower rows: the fourth item,
    // "工作G值", has the fourth code, 8. Adding, dropping or reordering an entry has to be done in
    // both lists.
    o.positionCodes = {1, 3, 4, 8, 7, 5, 6};
    o.otherPositionCode = 4;
    o.startCodes = {1, 3};
    o.rowItems = [](int row, const hart::DeviceRecord&) -> std::vector<plugin::PageText> {
        using plugin::PageText;
        // Rows 0 and 1 offer a single fixed item; every other row number gets the full list of
        // seven.
        switch (row) {
            case 0: return {PageText::Literal("主变量值")};
            case 1: return {PageText::Literal("电流值")};
            default:
                return {PageText::Literal("百分比"),   PageText::Literal("温度值"),     PageText::Literal("传感器值1"),
                        PageText::Literal("工作G值"),  PageText::Literal("扭力管温度"), PageText::Literal("传感器值2"),
                        PageText::Literal("传感器值3")};
        }
    };
    o.clearValueOnChoice = false;
    return o;
}

// A plain copy of what the record holds at the moment of the call, so the slots and densities have
// to be read beforehand. Slot 20 supplies both the material byte and the manual G value, slot 21
// both weights.
TorqueTubeValues TorqueTube(const hart::DeviceRecord& r) {
    TorqueTubeValues t;
    t.lowTempCoef = r.Slot(17).values[0];
    t.highTempCoef = r.Slot(18).values[0];
    t.calibratedG = r.Slot(19).values[0];
    t.material = r.Slot(20).byte;
    t.manualG = r.Slot(20).values[0];
    t.zeroWeight = r.Slot(21).values[0];
    t.fullWeight = r.Slot(21).values[1];
    t.designLightDensity = r.calDensities[0];
    t.designHeavyDensity = r.calDensities[1];
    t.tubeTemperature = r.Slot(24).values[0];
    t.tubeTemperatureMode = r.Slot(25).byte;
    return t;
}

const hart::ResponseDecoder<R>& Decoder() {
    // Built once, on the first call, from a copy, so the level room's own decoder keeps its
    // entries. The static lifetime is what lets Profile store the address.
    static const hart::ResponseDecoder<R> decoder = [] {
        hart::ResponseDecoder<R> d = level::Decoder();
        d.Add({201, &kCorvelCalBlock, 2, 2, 2});
        d.Add({202, &kCorvelCalBlock, 0, 2, 0});
        return d;
    }();
    return decoder;
}

plugin::PluginProfile Profile(std::string_view modelWord, std::string printSection) {
    auto p = level::Profile(modelWord);
    p.AddResourceModule(std::string(kResourceModule));
    // The pages that move up one place, with their language sections.
    p.MovePage(2, 3, 2, 2);
    // Has to follow the move out of 2.3, which frees the place this page goes to.
    p.MovePage(2, 4, 2, 3);
    p.MovePage(7, 3, 7, 2);
    p.MovePage(9, 2, 9, 1);
    // The room's own settings page, in the moved page's language section.
    p.ReplacePage(9, 1, SettingsEntry());
    p.SetMenu(MenuSizes());
    p.SetOptions(1, 3, TagDateForm());
    // From here on the second menu is addressed by its new places: the damping page is 2.2 and
    // write protection 2.3.
    p.SetOptions(2, 1, RangeUnitForm());
    p.SetOptions(2, 2, DampingDisplayForm());
    p.SetOptions(2, 3, WriteProtectForm());
    p.SetOptions(3, 1, PvMonitorForm());
    SetCalibrationPages(p);
    SetServicePages(p);
    // Both print pages get the same section. It is copied rather than moved, because the second
    // pass needs the text again.
    for (int sub : {1, 2})
        p.ChangeOptions<PrintHeaderOptions>(5, sub, [&printSection](PrintHeaderOptions& o) { o.section = printSection; });
    p.captions = Captions();
    p.decoder = &Decoder();
    return p;
}

}  // namespace tvx::pages::corvel
