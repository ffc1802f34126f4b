// What the acceptance runs look at in the PDFs they print: the text and a
// picture of the first page, read back through poppler's pdftotext and
// pdftoppm when they are installed.
#pragma once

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

}  // namespace tvx::window::testing
