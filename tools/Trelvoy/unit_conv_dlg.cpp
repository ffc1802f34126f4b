/*
 * Runs the converter's dialog: each edit of a number field and each radio click ends in
 * ConvertPressure, which reads the controls afresh and rewrites the output. The checked radios are
 * the only record of the chosen units. Each side must have one radio checked before a conversion,
 * or it counts as kPa.
 */
#include "unit_conv_dlg.h"

#include "about_box.h"

namespace tvx::unitconv {

bool CUnitConvDlg::OnInitDialog() {
    tools::PrepareToolDialog(*this, kProgramName);
    // Handlers are attached before the first values are set, because those values are what starts
    // the first conversion.
    const int fieldIds[] = {kInputField, kSourceSizeField, kTargetSizeField};
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        fields_[i].SubclassDlgItem(fieldIds[i], *this);
        OnNotify(fieldIds[i], ui::Notify::EditChange, [this] { ConvertPressure(); });
    }
    for (bool source : {true, false}) {
        for (const UnitRadio& r : source ? SourceRadios() : TargetRadios()) {
            // The id is copied into the handler, which runs long after the loop has ended.
            OnClick(r.id, [this, source, id = r.id] { OnRadio(source, id); });
        }
        const int freeRadio = source ? kSourceFreeRadio : kTargetFreeRadio;
        OnClick(freeRadio, [this, source, freeRadio] { OnRadio(source, freeRadio); });
    }
    ClearSide(true);
    GetButton(1022).SetCheck(1);
    ClearSide(false);
    GetButton(1028).SetCheck(1);
    // Each value converts as it is set: the output shows 1 kPa in kPa.
    for (CValueEdit& field : fields_) field.SetValue(1.0);
    return true;
}

// Leaves the side with nothing checked; the caller must check a radio before converting.
void CUnitConvDlg::ClearSide(bool source) {
    for (const UnitRadio& r : source ? SourceRadios() : TargetRadios()) GetButton(r.id).SetCheck(0);
    GetButton(source ? kSourceFreeRadio : kTargetFreeRadio).SetCheck(0);
}

void CUnitConvDlg::OnRadio(bool source, int id) {
    ClearSide(source);
    GetButton(id).SetCheck(1);
    ConvertPressure();
}

void CUnitConvDlg::ConvertPressure() {
    auto checked = [this](int id) { return GetButton(id).GetCheck() == 1; };
    const int sourceCode = SourceCode(checked);
    const int targetCode = TargetCode(checked);
    const std::optional<double> value = Number(kInputField);
    // A size is read only where its free unit is chosen.
    const std::optional<double> sourceSize = sourceCode == kFreeUnit ? Number(kSourceSizeField) : 1.0;
    const std::optional<double> targetSize = targetCode == kFreeUnit ? Number(kTargetSizeField) : 1.0;
    if (value && sourceSize && targetSize) {
        output_ = FormatOutput(Convert(*value, sourceCode, *sourceSize, targetCode, *targetSize));
    } else {
        // Not a number (yet): no output, and no box while typing.
        output_.clear();
    }
    SetItemText(kOutputField, output_);
}

void CUnitConvDlg::OnContextCommand(int command) {
    if (command == tools::kAboutCommand) tools::ShowAbout(*this);
}

}  // namespace tvx::unitconv
