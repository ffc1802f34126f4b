/*
 * Adapts the linearity test to temperature devices: print settings named after the model, and
 * curve errors limited for drawing.
 */
#include "tvx/pages/temperature/temperature_linearity_test_dlg.h"

#include <cmath>

namespace tvx::pages::temperature {

namespace {

constexpr float kCurveMargin = 0.2f;
constexpr const char* kVerifierKey = "VerifiedPeople";

}  // namespace

PrintHeaderOptions PrintForm(std::string_view modelWord) {
    PrintHeaderOptions o;
    o.section = std::string(modelWord) + "PRINT";
    o.fonts = ReportFonts{400, 400};
    o.keyPrefix = std::string(modelWord);
    o.fields.at(kPeopleNoKey).key = kVerifierKey;
    return o;
}

float CLinearityTestDlg::TemperatureCurveError(double error, float precision) {
    if (!std::isfinite(error)) return 0.0f;
    if (error > precision) return precision + kCurveMargin;
    if (error < -precision) return -precision - kCurveMargin;
    return static_cast<float>(error);
}

}  // namespace tvx::pages::temperature
