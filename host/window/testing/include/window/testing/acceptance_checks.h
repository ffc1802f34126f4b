// What the acceptance runs of the program look at: a page's first caption,
// how much of a page's own area shows the skin's grey in a picture of the
// main window, the PNG files they keep and the PDFs they print (read back
// through poppler's pdftotext and pdftoppm when they are installed).
#pragma once

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ui/gtest.h"

namespace tvx::window::testing {

// The skin's grey behind every page and the place of a page in the main
// window.
inline constexpr ui::Color kPageGround = ui::Rgb(220, 220, 220);
inline constexpr int kPageLeftEdge = 165;
inline constexpr int kPageTopEdge = 62;

inline std::string WholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline bool HasNonAsciiByte(const std::string& s) {
    return std::any_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}
inline bool HasWordIn(const std::string& s) {
    return HasNonAsciiByte(s) ||
           std::any_of(s.begin(), s.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; });
}

// The first caption of a page that a technician reads: the first shown
// static with a word in it, in the order the controls were made; on a page
// that is one table, the title of its first row.
inline std::string FirstCaptionOf(const ui::Window& w) {
    for (const ui::Window& c : w.Children()) {
        if (c.IsDialog() || !c.IsVisible()) continue;
        if (c.Kind() == ui::ControlKind::Static && HasWordIn(c.GetText())) return c.GetText();
        if (c.Kind() == ui::ControlKind::ListView) {
            const ui::ListView list(c);
            if (list.GetRowCount() > 0 && HasWordIn(list.GetCellText(0, 0))) return list.GetCellText(0, 0);
        }
        if (std::string inner = FirstCaptionOf(c); !inner.empty()) return inner;
    }
    return {};
}

// The share of the page's own area (what no shown control of it covers;
// group boxes, frames and lines stand on the page's ground) that has the
// colour `c` in `picture` of the main window.
inline double GroundShare(const ui::Bitmap& picture, const ui::Window& page, ui::Color c) {
    const ui::Rect area = page.GetRect();
    const int w = std::max(0, area.right - area.left), h = std::max(0, area.bottom - area.top);
    std::vector<unsigned char> covered(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    for (const ui::Window& child : page.Children()) {
        const ui::ControlKind kind = child.IsDialog() ? ui::ControlKind::Custom : child.Kind();
        if (kind == ui::ControlKind::GroupBox || kind == ui::ControlKind::Frame || kind == ui::ControlKind::Line)
            continue;
        if (!child.IsVisible()) continue;
        const ui::Rect r = child.GetRect();
        for (int y = std::max(0, r.top); y < std::min(h, r.bottom); ++y)
            std::fill(covered.begin() + static_cast<std::ptrdiff_t>(y) * w + std::max(0, r.left),
                      covered.begin() + static_cast<std::ptrdiff_t>(y) * w + std::max(0, std::min(w, r.right)), 1);
    }
    const std::uint32_t* pixels = picture.Pixels();
    if (pixels == nullptr) return 0.0;
    // 0xAARRGGBB against 0x00BBGGRR.
    const std::uint32_t argb = ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
    long hits = 0, all = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (covered[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)]) continue;
            const int px = area.left + x, py = area.top + y;
            if (px < 0 || py < 0 || px >= picture.Width() || py >= picture.Height()) continue;
            ++all;
            const std::uint32_t p = pixels[static_cast<std::size_t>(py) * static_cast<std::size_t>(picture.Width()) +
                                           static_cast<std::size_t>(px)];
            if ((p & 0xFFFFFFu) == argb) ++hits;
        }
    return all == 0 ? 0.0 : static_cast<double>(hits) / static_cast<double>(all);
}

// The width and height a PNG file's header gives; (0, 0) for a file that
// is not a PNG.
inline ui::Size PngFileSize(const std::filesystem::path& file) {
    const std::string bytes = WholeFile(file);
    if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || bytes.compare(12, 4, "IHDR") != 0)
        return {0, 0};
    const auto be32 = [&](std::size_t at) {
        int v = 0;
        for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
        return v;
    };
    return {be32(16), be32(20)};
}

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
