// The layer's page 8.1 with a fitted curve after the table: between the
// fresh block-0 read and the final block-0 write of a download, the least
// squares polynomial of degree 5 through the points (x the numbers of the
// collected edits, y the standard values in kPa) is written as command 201
// block 51, index 0 with c0 to c2, then, after that succeeded, index 1 with
// c3 to c5, each as a single float. A failure of either, or a fit that is
// not finite as single floats (nothing is sent then), shows the plain box
// "命令发送失败!" and the download goes on with its closing writes.
#pragma once

#include <array>
#include <optional>

#include "tvx/pages/savrent/savrent_linear_trim_dlg.h"

namespace tvx::pages::savrent {

class CCurveLinearTrimDlg : public CSavrentLinearTrimDlg {
public:
    static constexpr std::uint8_t kCurveBlock = 51;
    static constexpr int kCurveDegree = 5;
    static constexpr const char* kCurveFailedText = "命令发送失败!";

    explicit CCurveLinearTrimDlg(const plugin::PageEntry& entry);

    // c0 to c5 of the fit through (x[i], y[i]), i < count, as single floats;
    // nothing when the fit fails or a coefficient is not finite as a float.
    static std::optional<std::array<float, kCurveDegree + 1>> CurveCoefficients(const double* x, const double* y,
                                                                                int count);

protected:
    void DownloadCurve(int n) override;
};

}  // namespace tvx::pages::savrent
