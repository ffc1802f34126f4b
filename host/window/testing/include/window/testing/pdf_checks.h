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

namespace tvx::window::testing {

// A PPM picture (P6) as pdftoppm writes it.
struct PpmPicture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    bool Load(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::string magic;
        int max = 0;
        in >> magic >> width >> height >> max;
        in.get();
        if (magic != "P6" || width <= 0 || height <= 0 || max != 255) return false;
        rgb.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
        in.read(reinterpret_cast<char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
        return static_cast<std::size_t>(in.gcount()) == rgb.size();
    }
    // Within `r` pixels of the point given in hundredths of the page.
    template <class Pred>
    bool Near(double xPercent, double yPercent, int r, Pred pred) const {
        const int cx = static_cast<int>(width * xPercent / 100.0), cy = static_cast<int>(height * yPercent / 100.0);
        for (int y = std::max(0, cy - r); y <= std::min(height - 1, cy + r); ++y)
            for (int x = std::max(0, cx - r); x <= std::min(width - 1, cx + r); ++x) {
                const unsigned char* p =
                    &rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3];
                if (pred(p)) return true;
            }
        return false;
    }
    // Any pixel of the rectangle (hundredths of the page) for which `pred` holds.
    template <class Pred>
    bool Any(double left, double top, double right, double bottom, Pred pred) const {
        const int x0 = static_cast<int>(width * left / 100.0), x1 = static_cast<int>(width * right / 100.0);
        const int y0 = static_cast<int>(height * top / 100.0), y1 = static_cast<int>(height * bottom / 100.0);
        for (int y = std::max(0, y0); y < std::min(height, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(width, x1); ++x)
                if (pred(&rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3]))
                    return true;
        return false;
    }
};
inline bool DarkInk(const unsigned char* p) { return p[0] < 200 && p[1] < 200 && p[2] < 200; }
inline bool RedInk(const unsigned char* p) { return p[0] > 180 && p[1] < 90 && p[2] < 90; }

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
