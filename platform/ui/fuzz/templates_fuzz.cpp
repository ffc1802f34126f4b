// Feeds arbitrary text to the template parser. A parsed dialog must convert
// to pixels without overflow at every font size the parser takes, and a
// refusal must name its line.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ui/resources.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const ui::TemplateParseResult r = ui::ParseTemplates(text);
    if (!r.ok()) {
        if (r.error.rfind("line ", 0) != 0 || !r.dialogs.empty() || !r.menus.empty()) std::abort();
        return 0;
    }
    for (const ui::DialogTemplate& d : r.dialogs) {
        if (d.cx < 0 || d.cy < 0) std::abort();
        const ui::DialogBaseUnits base = ui::BaseUnitsForFont(d.fontFace, d.fontPoints);
        const ui::Rect size = ui::DialogUnitsToPixels(base, 0, 0, d.cx, d.cy);
        if (size.right < size.left || size.bottom < size.top) std::abort();
        for (const ui::ControlTemplate& c : d.controls) {
            if (c.cx < 0 || c.cy < 0) std::abort();
            const ui::Rect px = ui::DialogUnitsToPixels(base, c.x, c.y, c.cx, c.cy);
            if (px.right < px.left || px.bottom < px.top) std::abort();
            (void)c.IntValue("items", 0);
        }
    }
    return 0;
}
