// The calibration-flow calculator's dialog: it reads its fields into the
// calculation (flow_calc.h), shows the result and keeps the inputs in
// "Info.sys".
#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <string>

#include "controls/number_edit.h"
#include "flow_calc.h"
#include "ui/dialog.h"

namespace tvx::flowcalc {

inline constexpr int kMainDialogId = 102;
inline constexpr int kBackgroundBitmapId = 131;
inline constexpr const char* kProgramName = "Wendrik_CS";
// The box of "计算" for a field of the medium in use that holds no number.
inline constexpr const char* kNotANumberText = "请输入有效数字!";
inline constexpr const char* kDensityText = "数据不合理：液体密度不能大于浮子密度!";

class CFlowCalcDlg : public ui::Dialog {
public:
    // `settingsFile`: the "Info.sys" the dialog reads and writes.
    explicit CFlowCalcDlg(std::filesystem::path settingsFile);
    ~CFlowCalcDlg() override;

    const FlowCalculator& Calculator() const { return calc_; }
    int MediumFlag() const { return mediumFlag_; }

protected:
    bool OnInitDialog() override;
    void OnPaint(ui::Canvas& canvas) override;
    void OnOK() override;
    void OnContextCommand(int command) override;

private:
    void OnMediumChanged();
    void ApplyMedium(int medium);
    void ApplyColours();
    // The file's values into the fields, a refused one's left empty; the
    // refusal ("" when everything read).
    std::string LoadSettingsIntoFields();
    FlowInputs ReadInputs() const;
    // The fields of the medium in use whose text is no number; true when all are.
    bool MediumFieldsHoldNumbers() const;
    void ShowResult(double result);
    void Save();

    std::filesystem::path settingsFile_;
    FlowCalculator calc_;
    int mediumFlag_ = 0;
    ui::Bitmap background_;
    // The number fields 1003 to 1009 and 1014 to 1021.
    std::array<std::unique_ptr<controls::CNumberEdit>, 15> edits_;
};

}  // namespace tvx::flowcalc
