#include "tvx/pages/materials_dlg.h"

namespace tvx::pages {

using hart::RequestWriter;
using namespace plugin;

const std::array<MaterialList, CMaterialsDlg::kItems>& CMaterialsDlg::MaterialLists() {
    static const std::array<MaterialList, kItems> lists{{
        {19043, {12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 251, 252, 253}},   // flange type
        {19044, {0, 2, 3, 4, 251, 252, 253}},                               // flange material
        {19045, {10, 11, 12, 13, 251, 252, 253}},                           // O-ring material
        {19046, {1, 251, 252}},                                             // meter
        {19047, {2, 3, 4, 251, 252, 253}},                                  // drain/vent valve
        {19018, {2, 3, 4, 5, 6, 7, 8, 251, 252, 253}},                      // remote seal type
        {19019, {2, 3, 4, 5, 6, 7, 8, 251, 252, 253}},                      // remote seal fill fluid
        {19032, {2, 3, 5, 251, 252, 253}},                                  // remote seal diaphragm
        {19042, {1, 2, 251, 252, 253}},                                     // number of remote seals
        {19048, {1, 2, 252}},                                               // module fill fluid
        {19049, {2, 3, 4, 5, 15, 251, 252, 253}},                           // module isolating diaphragm
    }};
    return lists;
}

std::optional<int> CMaterialsDlg::PositionOf(std::size_t item, std::uint8_t code) {
    if (item >= kItems) return std::nullopt;
    const std::vector<std::uint8_t>& codes = MaterialLists()[item].codes;
    for (std::size_t i = 0; i < codes.size(); ++i)
        if (codes[i] == code) return static_cast<int>(i);
    return std::nullopt;
}

std::uint8_t CMaterialsDlg::CodeOf(std::size_t item, int position, std::uint8_t instrumentCode) {
    if (item >= kItems || position < 0) return instrumentCode;
    const std::vector<std::uint8_t>& codes = MaterialLists()[item].codes;
    return static_cast<std::size_t>(position) < codes.size() ? codes[static_cast<std::size_t>(position)]
                                                             : instrumentCode;
}

namespace {

// The list of one item shows the position of the record's code.
FieldFill MaterialFill(std::size_t item) {
    return {CMaterialsDlg::MaterialLists()[item].control, [item](const FillSource& s) {
                FilledValue v;
                v.isSelection = true;
                v.selection = CMaterialsDlg::PositionOf(item, s.record.materials[item]).value_or(-1);
                return v;
            }};
}

}  // namespace

CMaterialsDlg::CMaterialsDlg(const PageEntry& entry) : MenuPage(entry) {
    SetReadCommands({128});
    SetFills({MaterialFill(0), MaterialFill(1), MaterialFill(2), MaterialFill(3), MaterialFill(4), MaterialFill(5),
              MaterialFill(6), MaterialFill(7), MaterialFill(8), MaterialFill(9), MaterialFill(10)});
    std::vector<int> lists;
    for (const MaterialList& l : MaterialLists()) lists.push_back(l.control);
    // All eleven bytes go in one request whichever list changed.
    SetEditGroups({
        {lists, Sends(129, [](RequestWriter& r, const Entries& e) {
             for (std::size_t item = 0; item < kItems; ++item)
                 r.Byte(CodeOf(item, e.Selection(MaterialLists()[item].control), Record().materials[item]));
         })},
    });
}

}  // namespace tvx::pages
