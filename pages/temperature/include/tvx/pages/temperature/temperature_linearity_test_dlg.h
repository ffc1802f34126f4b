// Page 5.1 of the temperature family: the five-or-six-point linearity test
// of the Ostrel frame, judged on the loop current, with the family's report.
// Against that form the error curve clips at ±(precision + 0.2), the table's
// heads read "实际温度" and "测量温度", every cell is printed whole, and the
// print header's section and keys carry the plug-in's model word
// (PrintForm).
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "tvx/pages/ostrel/linearity_test_dlg.h"
#include "tvx/pages/print_header.h"

namespace tvx::pages::temperature {

// Pages 5.1 and 5.2 of a plug-in of `modelWord`: section "<model>PRINT",
// the six keys with the model word in front ("VerifiedPeople" the sixth),
// both report fonts of normal weight.
PrintHeaderOptions PrintForm(std::string_view modelWord);

class CLinearityTestDlg : public ostrel::CLinearityTestDlg {
public:
    using ostrel::CLinearityTestDlg::CLinearityTestDlg;

    // An error as the curve plots it: beyond ±precision at ±(precision +
    // 0.2); an error that is not a number at 0.
    static float TemperatureCurveError(double error, float precision);

protected:
    std::array<std::string, 2> ValueColumnHeads() const override { return {"实际温度", "测量温度"}; }
    float CurveError(double error, float precision) const override { return TemperatureCurveError(error, precision); }
    std::string PrintedCell(const std::string& text) const override { return text; }
};

}  // namespace tvx::pages::temperature
