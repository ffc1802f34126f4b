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

constexpr std::uint8_t kFlowModeParameter = 6;
constexpr std::uint8_t kLiquidDensityParameter = 8;
constexpr std::uint8_t kGasDensityParameter = 11;
constexpr std::uint8_t kGasPressureParameter = 12;
constexpr std::uint8_t kGasTemperatureParameter = 13;
constexpr std::uint8_t kFloatDensityParameter = 15;
constexpr int kGasLabels[] = {19029, 19030, 19031};
constexpr int kLiquidLabels[] = {19127, 19128};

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

ProductionOptions FloatProductionForm(float (*floatDensity)(const hart::DeviceRecord&)) {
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
    o.gasModes = {2, 3, 4};
    return o;
}

const ProductionOptions& CProductionInfoDlg::Options() const {
    return Entry().options.Get<ProductionOptions>();
}

bool CProductionInfoDlg::GasMode(int mode) const {
    const std::vector<std::uint8_t>& gas = Options().gasModes;
    return mode >= 0 && std::find(gas.begin(), gas.end(), mode) != gas.end();
}

CProductionInfoDlg::CProductionInfoDlg(const plugin::PageEntry& entry) : Base(entry) {
    const ProductionOptions& o = Options();
    // The product data as the flow family's page shows them, each only
    // after its read succeeded.
    std::vector<FieldFill> fills;
    for (FieldFill f : ProductFills()) {
        const ReadStep step = f.control == kModel ? kTagRead : f.control == kProductNumber ? kMessageRead : kNameplateRead;
        fills.push_back({f.control, [this, step, format = std::move(f.format)](const FillSource& s) {
                             if (Got(step)) return format(s);
                             FilledValue none = format(s);
                             none.text.clear();
                             none.selection = -1;
                             return none;
                         }});
    }
    const std::size_t modes = o.flowModes.size();
    fills.push_back({kFlowModeList, [this, modes](const FillSource& s) {
                         FilledValue v;
                         v.isSelection = true;
                         const bool known = Got(kGasRead) && s.record.mediumType < modes;
                         v.selection = known ? s.record.mediumType : -1;
                         return v;
                     }});
    const auto value = [this](ReadStep step, float hart::DeviceRecord::*field) {
        return [this, step, field](const FillSource& s) {
            return ProductionText(Got(step) ? MediumShown(s.record.*field) : std::string());
        };
    };
    fills.push_back({kGasDensity, value(kGasRead, &hart::DeviceRecord::gasDensity)});
    fills.push_back({kGasPressure, value(kGasRead, &hart::DeviceRecord::gasPressure)});
    fills.push_back({kGasTemperature, value(kGasRead, &hart::DeviceRecord::gasTemperature)});
    fills.push_back({kLiquidDensity, value(kLiquidRead, &hart::DeviceRecord::liquidDensity)});
    if (o.floatDensity) {
        fills.push_back({kFloatDensity, [this, density = o.floatDensity](const FillSource& s) {
                             return ProductionText(Got(kLiquidRead) ? MediumShown(density(s.record)) : std::string());
                         }});
    } else if (HasControl(kFloatDensity)) {
        // The instrument has no float density: the field stays empty.
        fills.push_back({kFloatDensity, [](const FillSource&) { return ProductionText({}); }});
    }
    if (o.discountFactor) {
        fills.push_back({kDiscountFactor, [this](const FillSource& s) {
                             const float factor = s.record.discountFactor;
                             const bool shown = Got(kDiscountRead) && std::isfinite(factor);
                             return ProductionText(shown ? ProductionPrinted("%.3f", factor) : std::string());
                         }});
    }
    SetFills(std::move(fills));

    // The write steps in their order.
    const std::size_t length = o.parameterLength;
    const auto sends = [](int command, void (*fill)(RequestWriter&, const Entries&)) {
        return [command, fill](const Entries& e) {
            RequestWriter r;
            fill(r, e);
            return hart::SendRequest(command, r) == 1;
        };
    };
    const auto valueStep = [length](int control, std::uint8_t parameter) {
        return Step{{control}, [control, parameter, length](const Entries& e) {
                        const std::optional<double> number = e.Number(control);
                        return number && ParameterWrite(parameter, static_cast<float>(*number), length);
                    },
                    true};
    };
    steps_.push_back({{kModel}, [this, send = sends(18, &ModelRequest)](const Entries& e) {
                          // The tag and date go back as read: never without a read of them.
                          return Got(kTagRead) && send(e);
                      }});
    steps_.push_back({std::vector<int>(kNameplateControls.begin(), kNameplateControls.end()),
                      [this, send = sends(173, &NameplateRequest)](const Entries& e) {
                          // A date list without a selection sends the byte as read.
                          return Got(kNameplateRead) && send(e);
                      }});
    steps_.push_back({{kProductNumber}, sends(17, &ProductNumberRequest)});
    steps_.push_back({{kFlowModeList}, [length](const Entries& e) {
                          const int mode = e.Selection(kFlowModeList);
                          return mode >= 0 && mode <= 0xFF &&
                                 ParameterWrite(kFlowModeParameter, static_cast<std::uint8_t>(mode), length);
                      },
                      true});
    steps_.push_back(valueStep(kGasDensity, kGasDensityParameter));
    steps_.push_back(valueStep(kGasPressure, kGasPressureParameter));
    steps_.push_back(valueStep(kGasTemperature, kGasTemperatureParameter));
    steps_.push_back(valueStep(kLiquidDensity, kLiquidDensityParameter));
    mediumValues_ = {kGasDensity, kGasPressure, kGasTemperature, kLiquidDensity};
    if (o.floatDensity) {
        steps_.push_back(valueStep(kFloatDensity, kFloatDensityParameter));
        mediumValues_.push_back(kFloatDensity);
    }
    if (o.discountFactor) {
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
    for (const Step& step : steps_) groups.push_back({step.controls, step.write});
    SetEditGroups(std::move(groups));
}

void CProductionInfoDlg::InitPage() {
    ui::ComboBox modes = GetCombo(kFlowModeList);
    for (const std::string& mode : Options().flowModes) modes.AddString(mode);
    AddDateItems();
    OnNotify(kFlowModeList, ui::Notify::SelChange, [this] { OnFlowModeChanged(); });
    OnClick(kResetButton, [this] { OnResetTotalizer(); });
    if (HasControl(kHelperButton)) OnClick(kHelperButton, [this] { OnHelperTool(); });
}

int CProductionInfoDlg::ReadDevice() {
    const ProductionOptions& o = Options();
    readSteps_ = 0;
    hart::StartProgress(o.discountFactor ? kDiscountRead : kLiquidRead);
    const auto failed = [&o] {
        if (o.readFailureBox) plugin::ShowReadFailure();
        return 0;
    };
    hart::SetRequestLength(0);
    for (int command : {13, 12, 172}) {
        if (!hart::RunHartCommand(command)) return failed();
        ++readSteps_;
    }
    for (std::uint8_t page : {hart::kVortexGasPage, hart::kVortexLiquidPage}) {
        if (hart::SendRequest(ProductionLayouts::kReadMedium, RequestWriter().Byte(page)) != 1) return failed();
        ++readSteps_;
    }
    if (o.discountFactor) {
        if (plugin::ReadBlock(ProductionLayouts::kDiscountBlock) != 1) return failed();
        ++readSteps_;
    }
    return 1;
}

void CProductionInfoDlg::FillControls() {
    plugin::MenuPage::FillControls();
    SetUnitLabels();
    EnableFields();
}

void CProductionInfoDlg::SetUnitLabels() {
    if (!Options().mediumUnitLabels) return;
    const hart::DeviceRecord& r = Record();
    const auto name = [](bool got, std::uint8_t code) { return got ? UnitText(code) : std::string(); };
    if (LiquidMode(r.mediumType)) {
        SetItemText(kLiquidLabels[0], name(Got(kLiquidRead), r.mediumUnits[hart::kLiquidDensityUnit]));
        SetItemText(kLiquidLabels[1], name(Got(kLiquidRead), r.mediumUnits[hart::kSecondLiquidUnit]));
        return;
    }
    SetItemText(kGasLabels[0], name(Got(kGasRead), r.mediumUnits[hart::kGasDensityUnit]));
    SetItemText(kGasLabels[1], name(Got(kGasRead), r.mediumUnits[hart::kGasPressureUnit]));
    SetItemText(kGasLabels[2], name(Got(kGasRead), r.mediumUnits[hart::kGasTemperatureUnit]));
}

void CProductionInfoDlg::EnableFields() {
    const bool writable = Record().writeProtect != 1;
    std::vector<int> controls = {kProductNumber, kInspector, kModel, kFloatNumber, kFlowModeList,
                                 kFactoryYear,   kFactoryMonth, kFactoryDay, kInstallYear, kInstallMonth,
                                 kInstallDay,    kWriteButton,  kResetButton};
    if (Options().discountFactor) controls.push_back(kDiscountFactor);
    for (int id : controls)
        if (HasControl(id)) Item(id).Enable(writable);
    const int mode = GetCombo(kFlowModeList).GetCurSel();
    if (writable) {
        EnableMediumFields(mode);
    } else {
        for (int id : {kGasDensity, kGasPressure, kGasTemperature, kLiquidDensity, kFloatDensity})
            if (HasControl(id)) Item(id).Enable(false);
    }
}

void CProductionInfoDlg::EnableMediumFields(int mode) {
    for (int id : {kGasDensity, kGasPressure, kGasTemperature}) Item(id).Enable(GasMode(mode));
    for (int id : {kLiquidDensity, kFloatDensity})
        if (HasControl(id)) Item(id).Enable(LiquidMode(mode));
}

void CProductionInfoDlg::OnFlowModeChanged() {
    const int mode = GetCombo(kFlowModeList).GetCurSel();
    if (mode < 0 || Record().writeProtect == 1) return;
    EnableMediumFields(mode);
}

bool CProductionInfoDlg::MediumValuesValid(const Entries& e) const {
    for (int id : mediumValues_) {
        if (!e.Changed(id)) continue;
        const std::optional<double> number = e.Number(id);
        if (!number || !(*number > 0.0) || !std::isfinite(static_cast<float>(*number))) return false;
    }
    return true;
}

void CProductionInfoDlg::WriteChanges() {
    const Entries& e = CurrentEntries();
    bool mediumChecked = false;
    for (const Step& step : steps_) {
        if (std::none_of(step.controls.begin(), step.controls.end(), [&e](int id) { return e.Changed(id); }))
            continue;
        if (step.medium && !mediumChecked) {
            mediumChecked = true;
            if (!MediumValuesValid(e)) {
                ui::MessageBox(plugin::BoxOwner(), flow::kInvalidMediumText, kPromptCaption,
                               ui::kMbOk | ui::kMbIconWarning);
                return;
            }
        }
        if (!step.write(e)) {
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
    const bool ok = hart::SendRequest(kTotalizerReset, RequestWriter().Guard()) == 1;
    const std::string text = "\"" + o.resetPhrase + "\"" + (ok ? "操作成功!" : "操作失败!");
    ui::MessageBox(*this, text, kPromptCaption, ui::kMbOk | ui::kMbIconWarning);
}

void CProductionInfoDlg::OnHelperTool() { StartHelper(Options().helper.helperProgram); }

}  // namespace tvx::pages::vortex
