// The pressure-unit converter's dialog: two sides of unit radios, the
// value, the free unit's sizes and the output; every change converts.
#pragma once

#include <array>
#include <string>

#include "controls/number_edit.h"
#include "ui/dialog.h"
#include "unit_conv.h"

namespace tvx::unitconv {

inline constexpr int kMainDialogId = 102;
inline constexpr const char* kProgramName = "Trelvoy";
inline constexpr int kInputField = 1003;
inline constexpr int kSourceSizeField = 1023;
inline constexpr int kTargetSizeField = 1045;
inline constexpr int kOutputField = 1046;

// The converter's number field: the framework's, and a value set as "%G".
class CValueEdit : public controls::CNumberEdit {
public:
    void SetValue(double value) { GetEdit().SetText(FormatG(value)); }
};

class CUnitConvDlg : public ui::Dialog {
public:
    CUnitConvDlg() : ui::Dialog(kMainDialogId, ui::ResourceSet{kProgramName}) {}

    // The output text as the last conversion left it.
    const std::string& Output() const { return output_; }

protected:
    bool OnInitDialog() override;
    void OnOK() override { ConvertPressure(); }   // "转换": the dialog stays open
    void OnContextCommand(int command) override;

private:
    void ClearSide(bool source);
    void OnRadio(bool source, int id);
    void ConvertPressure();
    // The number of a field; nothing when its text is no number.
    std::optional<double> Number(int id) const { return FieldNumber(GetItemText(id)); }

    std::array<CValueEdit, 3> fields_;   // 1003, 1023, 1045
    std::string output_;
};

}  // namespace tvx::unitconv
