// A PPM picture (P6) as poppler's pdftoppm writes it, looked at in
// hundredths of the page: what the report and acceptance tests check of a
// printed PDF's first page.
#pragma once

#include <algorithm>
#include <cstddef>
#include <fstream>
#include <string>
#include <vector>

namespace tvx::plugin::testing {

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
    // Some pixel within `r` of the point (in hundredths of the page) passes `pred`.
    template <class Pred>
    bool Near(double xPercent, double yPercent, int r, Pred pred) const {
        const int cx = static_cast<int>(width * xPercent / 100.0), cy = static_cast<int>(height * yPercent / 100.0);
        for (int y = std::max(0, cy - r); y <= std::min(height - 1, cy + r); ++y)
            for (int x = std::max(0, cx - r); x <= std::min(width - 1, cx + r); ++x)
                if (pred(At(x, y))) return true;
        return false;
    }
    // Some pixel of the rectangle (hundredths of the page) passes `pred`.
    template <class Pred>
    bool Any(double left, double top, double right, double bottom, Pred pred) const {
        const int x0 = static_cast<int>(width * left / 100.0), x1 = static_cast<int>(width * right / 100.0);
        const int y0 = static_cast<int>(height * top / 100.0), y1 = static_cast<int>(height * bottom / 100.0);
        for (int y = std::max(0, y0); y < std::min(height, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(width, x1); ++x)
                if (pred(At(x, y))) return true;
        return false;
    }

private:
    const unsigned char* At(int x, int y) const {
        return &rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3];
    }
};

// Ink of a black line, anti-aliased: grey or darker; and the seal's red.
inline bool DarkInk(const unsigned char* p) { return p[0] < 200 && p[1] < 200 && p[2] < 200; }
inline bool RedInk(const unsigned char* p) { return p[0] > 180 && p[1] < 90 && p[2] < 90; }

}  // namespace tvx::plugin::testing
