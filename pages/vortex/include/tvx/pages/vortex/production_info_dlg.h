// Page 8.1 of the vortex room's plug-ins: the flow mode and the medium
// values (a gas's density at standard conditions, pressure and temperature,
// a liquid's operating density, on the float flowmeter the float's
// density), the product data of the flow family's page (product number,
// model, inspector, factory and installation dates, float number), the
// discount factor of block 12 in a hidden field, the totalizer reset and,
// where the plug-in has one, its auxiliary program.
//
// Showing and "读取" read 13, 12, 172, 144 for the gas page, 144 for the
// liquid page and (with the discount factor) 202 block 12, each after the
// one before succeeded; the first failure ends the read (with the
// read-failure box where the form shows one), and an answer for another
// page or block is a failure. A value the last read did not get is shown
// empty (a list without selection), never as the record held it before,
// and a step holding it that the user left as it was is not written.
//
// The flow mode chooses the fields: a liquid mode (0, 1) the liquid edits,
// a gas mode of the form's list the gas edits, any other none (and the list
// without selection). Choosing a mode on the page switches them at once;
// nothing is written before "写入". Under write protection every edit and
// list, "写入" and "累积流量清零" are disabled; "读取" and "辅助工具" stay.
//
// "写入" sends each changed item in this order, every step only when the
// steps before it succeeded: 18 (the model between the record's tag and
// date, each as read), 173 (a date list without a selection sends the byte
// as read), 17, 149 with
// the flow mode, 149 with the gas density (11), pressure (12), temperature
// (13), liquid density (8) and float density (15), 201 block 12. A failed
// step ends the write with one box "     命令发送失败！    "; a step that would
// carry a value no read brought ends it with the read-failure box, nothing
// of it sent. Medium values
// that are empty, not numbers or not above 0 are refused with
// flow::kInvalidMediumText before the first 149; the steps before it are
// sent, none after it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tvx/hart/device_record.h"
#include "tvx/pages/flow/production_info_dlg.h"

namespace tvx::pages::vortex {

// What sets one plug-in's page 8.1 apart (the defaults are the vortex
// flowmeter's form).
struct ProductionOptions {
    // The items of the flow-mode list, by DeviceRecord::mediumType; modes 0
    // and 1 are liquid.
    std::vector<std::string> flowModes = {"Liquid Qv", "Liquid Qm", "Gas Qv", "Gas Qm"};
    std::vector<std::uint8_t> gasModes = {2, 3};
    // The float density of the record (19012, parameter 15); null: the
    // instrument has none, and a 19012 of the template stays empty.
    const float& (*floatDensity)(const hart::DeviceRecord&) = nullptr;
    // The discount factor of block 12: read with 202, shown in 19016,
    // written with 201.
    bool discountFactor = true;
    // The request length of 149.
    std::size_t parameterLength = 14;
    // A failed read shows the read-failure box.
    bool readFailureBox = true;
    // "累积流量清零" asks "提示：确定要进行该操作吗？" first.
    bool askBeforeReset = true;
    // The word in the reset's notice.
    std::string resetPhrase = "累积流量清零";
    // The unit labels beside the values named from DeviceRecord::mediumUnits
    // (else the template's texts stay).
    bool mediumUnitLabels = false;
    // The auxiliary program behind "辅助工具" (19003), when the template has it.
    flow::ProductionInfoOptions helper{};
};

// The forms of the room's plug-ins: the vortex flowmeter's (the defaults),
// the float flowmeter's (four modes, the float density, no discount factor,
// an 8-byte 149, a silent read, no question before the reset, the units of
// 144, the auxiliary program) and the line's vortex flowmeter's (five
// modes, 2 to 4 gas).
ProductionOptions VortexProductionForm();
ProductionOptions FloatProductionForm(const float& (*floatDensity)(const hart::DeviceRecord&));
ProductionOptions LineProductionForm();

class CProductionInfoDlg : public flow::CProductionInfoDlg {
public:
    using Base = flow::CProductionInfoDlg;
    static constexpr int kDiscountFactor = 19016;
    static constexpr int kFlowModeList = kMediumList;
    static constexpr const char* kSendFailedText = "     命令发送失败！    ";
    static constexpr const char* kSendFailedCaption = "警告";
    static constexpr const char* kResetQuestion = "提示：确定要进行该操作吗？";
    static constexpr const char* kPromptCaption = "提示";

    explicit CProductionInfoDlg(const plugin::PageEntry& entry);

    void OnResetTotalizer();
    void OnHelperTool();
    void OnFlowModeChanged();

protected:
    // The declared read (SetReadSequence), not the flow family's.
    int ReadDevice() override;
    void FillControls() override;
    void InitPage() override;
    void WriteChanges() override;

private:
    struct Step {
        std::vector<int> controls;
        std::function<bool(const plugin::Entries&)> write;
        bool medium = false;   // checked with the medium values first
    };
    const ProductionOptions& Options() const;
    bool GasMode(int mode) const;
    static bool LiquidMode(int mode) { return mode == 0 || mode == 1; }
    // Enables the medium edits for flow mode `mode` (-1: none).
    void EnableMediumFields(int mode);
    void EnableFields();
    void SetUnitLabels();
    bool MediumValuesValid(const plugin::Entries& e) const;
    bool HasControl(int id) const { return TemplateHas(id); }

    std::vector<Step> steps_;
    std::vector<int> mediumValues_;
};

}  // namespace tvx::pages::vortex
