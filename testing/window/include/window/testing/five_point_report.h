// The linearity report of the level, flow and target plug-ins' acceptance
// runs, printed from the preview into a PDF after five rows were acquired
// with the errors 0, 0.1, 0.25, -0.1 and 0 % of the span (a pass at 0.5 %),
// looked into through poppler's pdftotext and pdftoppm.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>

#include "plugin_tests/report_pages.h"

namespace tvx::window::testing {

// The text of `pdf` holds each of `lines` and the verdict "合格", and its
// picture at 100 dpi ("<stem>.ppm") the frame, a table line, the curve at
// 50 %, the red diamond and the verdict. False, with nothing looked at,
// when poppler is not installed.
inline bool ExpectTheFivePointReport(const std::string& pdf, const std::string& stem,
                                     std::initializer_list<std::string> lines) {
    const std::optional<std::string> text = plugin_tests::PdfText(pdf, stem + ".txt");
    if (!text || std::system("command -v pdftoppm >/dev/null 2>&1") != 0) return false;
    for (const std::string& line : lines) EXPECT_TRUE(plugin_tests::PdfTextHas(*text, line)) << line << "\n" << *text;
    EXPECT_TRUE(plugin_tests::PdfTextHas(*text, "合格")) << *text;
    EXPECT_FALSE(plugin_tests::PdfTextHas(*text, "不合格")) << *text;
    const int rasterised = std::system(("pdftoppm -r 100 -singlefile '" + pdf + "' '" + stem + "'").c_str());
    EXPECT_EQ(rasterised, 0);
    plugin_tests::ReportPicture p;
    const bool loaded = rasterised == 0 && p.Load(stem + ".ppm");
    EXPECT_TRUE(loaded) << stem << ".ppm";
    if (!loaded) return true;
    EXPECT_NEAR(p.width, 827, 2);   // A4 at 100 dpi
    EXPECT_NEAR(p.height, 1169, 2);
    const double frameLeft = 100.0 / 4960 * 100;   // 100 device units of 600 dpi across A4
    EXPECT_TRUE(p.Near(frameLeft, 50, 2, plugin_tests::DarkInk)) << "frame";
    EXPECT_TRUE(p.Near(50, 64, 2, plugin_tests::DarkInk)) << "table line";
    EXPECT_TRUE(p.Near(52, 41, 3, plugin_tests::DarkInk)) << "curve at 50 %, +0.25 at P 0.5";
    EXPECT_TRUE(p.Near(23, 87, 3, plugin_tests::RedInk)) << "diamond's top";
    EXPECT_TRUE(p.Near(21, 90, 6, plugin_tests::RedInk)) << "verdict";
    return true;
}

}  // namespace tvx::window::testing
