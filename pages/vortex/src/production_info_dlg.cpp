/*
 * Runs a HART instrument page that shows and writes nameplate, product number, flow mode, medium
 * values and, where the form has one, a discount factor. One of three form functions supplies a
 * ProductionOptions; the constructor turns it into fills, a read sequence and an ordered list of
 * write steps. FillControls puts the record on the page, then sets unit labels and enables fields
 * by write protection and flow mode. WriteChanges walks the same steps, sends those whose controls
 * changed, and stops at the first refusal or failure, so earlier steps stay written.
 */
#include "tvx/pages/vortex/production_info_dlg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tvx/hart/families/vortex_layouts.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/hart/request_writer.h"
#include "tvx/pages/flow/flow_conversion.h"
#include "tvx/pages/vortex/vortex_table.h"
#include "tvx/plugin/block_requests.h"
#include "tvx/plugin/plugin.h"
#include "ui/app.h"

namespace tvx::pages::vortex {

using hart::RequestWriter;
using plugin::Entries;
using plugin::FieldFill;
using plugin::FilledValue;
using plugin::FillSource;

namespace {

using ProductionLayouts = hart::VortexLayouts<hart::DeviceRecord>;

// These numbers go to ParameterWrite as its first argument and select the value that a write step
// changes.
constexpr std::uint8_t kFlowModeParameter = 6;
constexpr std::uint8_t kLiquidDensityParameter = 8;
constexpr std::uint8_t kGasDensityParameter = 11;
constexpr std::uint8_t kGasPressureParameter = 12;
constexpr std::uint8_t kGasTemperatureParameter = 13;
constexpr std::uint8_t kFloatDensityParameter = 15;
// The order matters: SetUnitLabels puts the density, pressure and temperature units into the gas
// labels by index, and the two liquid units into the liquid labels.
constexpr int kGasLabels[] = {19029, 19030, 19031};
constexpr int kLiquidLabels[] = {19127, 19128};

// The result is cut at 63 characters. The largest float printed with "%.3f" takes 43 (39 digits,
// the point and three decimals), so the discount factor fits whole.
std::string ProductionPrinted(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

FilledValue ProductionText(std::string text) {
    FilledValue v;
    v.text = std::move(text);
    return v;
}

// A medium value as the flow pages show one (five decimals of the stored
// float's shortest form); empty when it is no number.
std::string MediumShown(float value) { return std::isfinite(value) ? flow::MediumValueText(value) : std::string(); }

}  // namespace

ProductionOptions VortexProductionForm() { return {}; }

// The accessor returns a reference, which the fill hands on to the provenance check; it must name
// a field of the record it was given, since a reference to a local copy would dangle.
ProductionOptions FloatProductionForm(const float& (*floatDensity)(const hart::DeviceRecord&)) {
    ProductionOptions o;
    o.floatDensity = floatDensity;
    o.discountFactor = false;
    o.parameterLength = 8;
    o.readFailureBox = false;
    o.askBeforeReset = false;
    o.mediumUnitLabels = true;
    o.helper = flow::ProductionInfoOptions{};
    return o;
}

ProductionOptions LineProductionForm() {
    ProductionOptions o;
    o.flowModes = {"Liquid Qv", "Liquid Qm", "Gas Qv", "Gas Qn", "Gas Qm"};
    // These are positions in flowModes: 2, 3 and 4 are the three "Gas" entries, 0 and 1 the liquid
    // ones. Inserting or reordering a mode means changing both lists together.
    o.gasModes = {2, 3, 4};
    return o;
}

// The entry must have been made with a ProductionOptions, as the options are fetched by that type.
const ProductionOptions& CProductionInfoDlg::Options() const {
    return Entry().options.Get<ProductionOptions>();
}

// A list without a selection gives -1, which is no gas mode.
bool CProductionInfoDlg::GasMode(int mode) const {
    const std::vector<std::uint8_t>& gas = Options().gasModes;
    return mode >= 0 && std::find(gas.begin(), gas.end(), mode) != gas.end();
}

CProductionInfoDlg::CProductionInfoDlg(const plugin::PageEntry& entry) : Base(entry) {
    const ProductionOptions& o = Options();
    // The product data as the flow family's page shows them; each value
    // only as a read brought it (the frame's provenance), else empty and
    // its group not written until a read brings it.
    std::vector<FieldFill> fills = ProductFills();
    // The count is copied because the fill runs long after the constructor's locals are gone.
    const std::size_t modes = o.flowModes.size();
    fills.push_back({kFlowModeList, [modes](const FillSource& s) {
                         if (!s.Known(s.record.mediumType)) return plugin::UnreadValue(true);
                         FilledValue v;
                         v.isSelection = true;
                         // The stored mode is the list position itself. With five modes, 4 selects
                         // the last entry, while 5 has none and leaves the list without a
                         // selection.
                         v.selection = s.record.mediumType < modes ? s.record.mediumType : -1;
                         return v;
                     }});
    // The field is taken by reference so that Known is asked about the record's own field; a float
    // passed by value would be a different object.
    const auto shown = [](const FillSource& s, const float& field) {
        return s.Known(field) ? ProductionText(MediumShown(field)) : plugin::UnreadValue();
    };
    // Binds a member pointer now and applies it to whichever record the fill is later given, so
    // one lambda serves all four plain medium values.
    const auto value = [shown](float hart::DeviceRecord::*field) {
        return [shown, field](const FillSource& s) { return shown(s, s.record.*field); };
    };
    fills.push_back({kGasDensity, value(&hart::DeviceRecord::gasDensity)});
    fills.push_back({kGasPressure, value(&hart::DeviceRecord::gasPressure)});
    fills.push_back({kGasTemperature, value(&hart::DeviceRecord::gasTemperature)});
    fills.push_back({kLiquidDensity, value(&hart::DeviceRecord::liquidDensity)});
    if (o.floatDensity) {
        fills.push_back({kFloatDensity, [shown, density = o.floatDensity](const FillSource& s) {
                             return shown(s, density(s.record));
                         }});
    } else if (HasControl(kFloatDensity)) {
        // The instrument has no float density: the field stays empty.
        fills.push_back({kFloatDensity, [](const FillSource&) { return ProductionText({}); }});
    }
    if (o.discountFactor) {
        fills.push_back({kDiscountFactor, [](const FillSource& s) {
                             const float& factor = s.record.discountFactor;
                             if (!s.Known(factor)) return plugin::UnreadValue();
                             // A factor of 1.25 shows as "1.250"; an infinity or NaN that was read
                             // shows as an empty field rather than as text.
                             return ProductionText(std::isfinite(factor) ? ProductionPrinted("%.3f", factor) : std::string());
                         }});
    }
    SetFills(std::move(fills));

    // The read: each step after the one before; an answer for the other
    // page or block brings nothing of the one asked, and is a failure.
    const auto known = [](float hart::DeviceRecord::*field) {
        // The check looks at the record when it is called, not when the sequence is built, so it
        // can tell whether the step just run brought the value.
        return [field] { return hart::PluginTransport().Known(Record().*field); };
    };
    const auto page = [](std::uint8_t number) { return [number](RequestWriter& r) { r.Byte(number); }; };
    // Both medium pages use the same command and differ in the page byte. One value stands for
    // each page: a known gas density proves the gas page, a known liquid density the liquid page.
    plugin::ReadSequence read{{plugin::Reads(13), plugin::Reads(12), plugin::Reads(172),
                               plugin::ReadsWith(ProductionLayouts::kReadMedium, page(hart::kVortexGasPage),
                                                 known(&hart::DeviceRecord::gasDensity)),
                               plugin::ReadsWith(ProductionLayouts::kReadMedium, page(hart::kVortexLiquidPage),
                                                 known(&hart::DeviceRecord::liquidDensity))}};
    if (o.discountFactor)
        read.steps.push_back(plugin::ReadsBlock(ProductionLayouts::kDiscountBlock, known(&hart::DeviceRecord::discountFactor)));
    read.failureBox = o.readFailureBox;
    SetReadSequence(std::move(read));

    // The write steps in their order.
    const std::size_t length = o.parameterLength;
    // Makes a step's write from a command and the function that fills its request. A SendRequest
    // result other than 1 makes the step fail.
    const auto sends = [](int command, void (*fill)(RequestWriter&, const Entries&)) {
        return [command, fill](const Entries& e) {
            RequestWriter r;
            fill(r, e);
            return hart::SendRequest(command, r) == 1;
        };
    };
    // The closing true marks a medium step, which makes WriteChanges check the medium values
    // before the first such step is sent. The length is captured by value because the step
    // outlives this constructor.
    const auto valueStep = [length](int control, std::uint8_t parameter) {
        return Step{{control}, [control, parameter, length](const Entries& e) {
                        const std::optional<double> number = e.Number(control);
                        return number && ParameterWrite(parameter, static_cast<float>(*number), length);
                    },
                    true};
    };
    // The tag and date go back as read, a date list without a selection
    // its byte as read: the request writer takes them only while known.
    steps_.push_back({{kModel}, sends(18, &ModelRequest)});
    steps_.push_back({std::vector<int>(kNameplateControls.begin(), kNameplateControls.end()),
                      sends(173, &NameplateRequest)});
    steps_.push_back({{kProductNumber}, sends(17, &ProductNumberRequest)});
    steps_.push_back({{kFlowModeList}, [length](const Entries& e) {
                          const int mode = e.Selection(kFlowModeList);
                          // The range is tested before the cast: 256 would otherwise be sent as 0,
                          // and a missing selection (-1) as 255.
                          return mode >= 0 && mode <= 0xFF &&
                                 ParameterWrite(kFlowModeParameter, static_cast<std::uint8_t>(mode), length);
                      },
                      true});
    steps_.push_back(valueStep(kGasDensity, kGasDensityParameter));
    steps_.push_back(valueStep(kGasPressure, kGasPressureParameter));
    steps_.push_back(valueStep(kGasTemperature, kGasTemperatureParameter));
    steps_.push_back(valueStep(kLiquidDensity, kLiquidDensityParameter));
    // MediumValuesValid goes through this list, so a new medium value needs an entry here as well
    // as its step.
    mediumValues_ = {kGasDensity, kGasPressure, kGasTemperature, kLiquidDensity};
    if (o.floatDensity) {
        steps_.push_back(valueStep(kFloatDensity, kFloatDensityParameter));
        mediumValues_.push_back(kFloatDensity);
    }
    if (o.discountFactor) {
        // The factor is not in mediumValues_, so the medium check passes over it; text that is no
        // number fails here, before a block is built.
        steps_.push_back({{kDiscountFactor}, [](const Entries& e) {
                              const std::optional<double> number = e.Number(kDiscountFactor);
                              if (!number) return false;
                              hart::CalBlock block{};
                              block.blockNumber = ProductionLayouts::kDiscountBlock;
                              block.value1 = static_cast<float>(*number);
                              return plugin::WriteBlock(block) == 1;
                          }});
    }
    std::vector<plugin::EditGroup> groups;
    // Each group is a copy of a step, taken once the list is complete; a step added after this
    // loop would be written by WriteChanges but be unknown to the edit groups.
    for (const Step& step : steps_) groups.push_back({step.controls, step.write});
    SetEditGroups(std::move(groups));
}

void CProductionInfoDlg::InitPage() {
    ui::ComboBox modes = GetCombo(kFlowModeList);
    // The strings go in by their order in the options, because the list position is what the fill
    // selects and the mode step sends.
    for (const std::string& mode : Options().flowModes) modes.AddString(mode);
    AddDateItems();
    OnNotify(kFlowModeList, ui::Notify::SelChange, [this] { OnFlowModeChanged(); });
    OnClick(kResetButton, [this] { OnResetTotalizer(); });
    if (HasControl(kHelperButton)) OnClick(kHelperButton, [this] { OnHelperTool(); });
}

int CProductionInfoDlg::ReadDevice() { return plugin::MenuPage::ReadDevice(); }

void CProductionInfoDlg::FillControls() {
    // The base fills first: EnableFields reads the current selection of the mode list, which
    // before this call would still be the old one.
    plugin::MenuPage::FillControls();
    SetUnitLabels();
    EnableFields();
}

void CProductionInfoDlg::SetUnitLabels() {
    if (!Options().mediumUnitLabels) return;
    const hart::DeviceRecord& r = Record();
    const hart::HartTransport& transport = hart::PluginTransport();
    // A unit code that no read brought gives an empty label instead of the name of a default code.
    // The reference keeps the question on the record's own byte.
    const auto name = [&transport](const std::uint8_t& code) {
        return transport.Known(code) ? UnitText(code) : std::string();
    };
    // One group is set per call, by the mode in the record and not by the list's selection; the
    // other group's labels stay as they were.
    if (LiquidMode(r.mediumType)) {
        SetItemText(kLiquidLabels[0], name(r.mediumUnits[hart::kLiquidDensityUnit]));
        SetItemText(kLiquidLabels[1], name(r.mediumUnits[hart::kSecondLiquidUnit]));
        return;
    }
    SetItemText(kGasLabels[0], name(r.mediumUnits[hart::kGasDensityUnit]));
    SetItemText(kGasLabels[1], name(r.mediumUnits[hart::kGasPressureUnit]));
    SetItemText(kGasLabels[2], name(r.mediumUnits[hart::kGasTemperatureUnit]));
}

void CProductionInfoDlg::EnableFields() {
    // A protection byte of 1 locks the page; any other value leaves it writable.
    const bool writable = Record().writeProtect != 1;
    std::vector<int> controls = {kProductNumber, kInspector, kModel, kFloatNumber, kFlowModeList,
                                 kFactoryYear,   kFactoryMonth, kFactoryDay, kInstallYear, kInstallMonth,
                                 kInstallDay,    kWriteButton,  kResetButton};
    if (Options().discountFactor) controls.push_back(kDiscountFactor);
    for (int id : controls)
        if (HasControl(id)) Item(id).Enable(writable);
    const int mode = GetCombo(kFlowModeList).GetCurSel();
    if (writable) {
        // With a writable instrument the mode decides which medium fields open; under protection
        // they are all closed whatever the mode.
        EnableMediumFields(mode);
    } else {
        for (int id : {kGasDensity, kGasPressure, kGasTemperature, kLiquidDensity, kFloatDensity})
            if (HasControl(id)) Item(id).Enable(false);
    }
}

void CProductionInfoDlg::EnableMediumFields(int mode) {
    // In the line form, mode 3 ("Gas Qn") opens density, pressure and temperature, and mode 0
    // ("Liquid Qv") closes them.
    for (int id : {kGasDensity, kGasPressure, kGasTemperature}) Item(id).Enable(GasMode(mode));
    for (int id : {kLiquidDensity, kFloatDensity})
        if (HasControl(id)) Item(id).Enable(LiquidMode(mode));
}

void CProductionInfoDlg::OnFlowModeChanged() {
    const int mode = GetCombo(kFlowModeList).GetCurSel();
    // Under write protection the fields stay closed as EnableFields left them; without this test a
    // mode change would open them again.
    if (mode < 0 || Record().writeProtect == 1) return;
    EnableMediumFields(mode);
}

bool CProductionInfoDlg::MediumValuesValid(const Entries& e) const {
    for (int id : mediumValues_) {
        // Untouched fields are passed over, so an empty field that no read filled does not block
        // the writing of another one.
        if (!e.Changed(id)) continue;
        const std::optional<double> number = e.Number(id);
        // The negated comparison also rejects NaN, for which every ordering test is false.
        // Finiteness is tested on the float that will be sent: 1e39 is a valid double but lies
        // beyond the float range.
        if (!number || !(*number > 0.0) || !std::isfinite(static_cast<float>(*number))) return false;
    }
    return true;
}

// Nothing is rolled back: if the third changed step fails, the first two are already in the
// instrument and the later ones are not tried.
void CProductionInfoDlg::WriteChanges() {
    const Entries& e = CurrentEntries();
    bool mediumChecked = false;
    for (const Step& step : steps_) {
        if (std::none_of(step.controls.begin(), step.controls.end(), [&e](int id) { return e.Changed(id); }))
            continue;
        // A step that would carry a value no read brought ends the write:
        // nothing of it is sent, and the box says the read failed.
        if (CarriesUnread({step.controls, step.write})) return RefuseUnread();
        // The flow mode step counts as medium too, so a bad density stops the write before a new
        // mode goes out. Model, nameplate and product number come earlier and may already be sent.
        // One check covers all medium values, hence the flag.
        if (step.medium && !mediumChecked) {
            mediumChecked = true;
            if (!MediumValuesValid(e)) {
                ui::MessageBox(plugin::BoxOwner(), flow::kInvalidMediumText, kPromptCaption,
                               ui::kMbOk | ui::kMbIconWarning);
                return;
            }
        }
        // The counter is compared around the write to tell a request refused for unread data from
        // a failed transmission. The comparison comes before the test of the result, or a refusal
        // that returns false would show the send failure box.
        const unsigned refusedBefore = hart::PluginTransport().UnreadRefusals();
        const bool written = step.write(e);
        if (hart::PluginTransport().UnreadRefusals() != refusedBefore) return RefuseUnread();
        if (!written) {
            ui::MessageBox(*this, kSendFailedText, kSendFailedCaption, ui::kMbOk | ui::kMbIconError);
            return;
        }
    }
}

void CProductionInfoDlg::OnResetTotalizer() {
    const ProductionOptions& o = Options();
    // Only "是" goes on: "否", Escape and the close box end here.
    if (o.askBeforeReset && ui::MessageBox(*this, kResetQuestion, kPromptCaption, ui::kMbYesNo) != ui::kIdYes)
        return;
    // Success and failure share the same box and icon; the text after the quoted phrase is what
    // tells them apart.
    const bool ok = hart::SendRequest(kTotalizerReset, RequestWriter().Guard()) == 1;
    const std::string text = "\"" + o.resetPhrase + "\"" + (ok ? "操作成功!" : "操作失败!");
    ui::MessageBox(*this, text, kPromptCaption, ui::kMbOk | ui::kMbIconWarning);
}

void CProductionInfoDlg::OnHelperTool() { StartHelper(Options().helper.helperProgram); }

}  // namespace tvx::pages::vortex
