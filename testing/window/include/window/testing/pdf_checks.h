// What the acceptance runs look at in the PDFs they print: the text and a
// picture of the first page, read back through poppler's pdftotext and
// pdftoppm when they are installed.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tvx/plugin/testing/ppm_picture.h"

namespace tvx::window::testing {

using tvx::plugin::testing::DarkInk;
using tvx::plugin::testing::PpmPicture;
using tvx::plugin::testing::RedInk;

inline std::string CommandOutput(const std::string& command) {
    std::string out;
    if (FILE* f = ::popen(command.c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, f)) out += buf;
        ::pclose(f);
    }
    return out;
}
inline bool PopplerInstalled() {
    return std::system("command -v pdftoppm >/dev/null 2>&1 && command -v pdftotext >/dev/null 2>&1") == 0;
}
// The text of a PDF without its spaces (ideographic ones too).
inline std::string PdfTextWithoutSpaces(const std::filesystem::path& pdf) {
    std::string text = CommandOutput("pdftotext -layout '" + pdf.string() + "' - 2>/dev/null");
    const std::string ideographicSpace = "\u3000";
    for (std::size_t at; (at = text.find(ideographicSpace)) != std::string::npos;) text.erase(at, ideographicSpace.size());
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    return text;
}
// The PDF's first page rasterised at 100 dpi beside it ("<stem>.ppm").
inline bool RasterisePdf(const std::filesystem::path& pdf, PpmPicture* picture) {
    std::filesystem::path stem = pdf;
    stem.replace_extension();
    if (std::system(("pdftoppm -r 100 -singlefile '" + pdf.string() + "' '" + stem.string() + "'").c_str()) != 0)
        return false;
    return picture->Load(stem.string() + ".ppm");
}

// The first page of a linearity test's calibration report rasterised at
// 100 dpi, five rows that pass at precision 0.5 with 0.25 at 50 %: A4, the
// frame, the table's line, the curve's point at 50 %, the red stamp's top
// and the verdict inside it.
inline void ExpectCalibrationReportPicture(const PpmPicture& p) {
    EXPECT_NEAR(p.width, 827, 2);   // A4 at 100 dpi
    EXPECT_NEAR(p.height, 1169, 2);
    const double frameLeft = 100.0 / 4960 * 100;   // 100 device units of 600 dpi across A4
    EXPECT_TRUE(p.Near(frameLeft, 50, 2, DarkInk)) << "frame";
    EXPECT_TRUE(p.Near(50, 64, 2, DarkInk)) << "table line";
    EXPECT_TRUE(p.Near(52, 41, 3, DarkInk)) << "curve at 50 %, +0.25";
    EXPECT_TRUE(p.Near(23, 87, 3, RedInk)) << "stamp's top";
    EXPECT_TRUE(p.Near(21, 90, 6, RedInk)) << "verdict";
}

}  // namespace tvx::window::testing
