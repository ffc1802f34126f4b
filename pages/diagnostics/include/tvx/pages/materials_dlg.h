// Page 6.1: the materials of construction the instrument stores, eleven
// code bytes read with command 128 and written all together with command
// 129. Each item is a list whose positions stand for codes (kMaterialLists);
// the lists and their captions are declared in the template, the read, the
// fills and the one write in the constructor.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "tvx/plugin/menu_page.h"

namespace tvx::pages {

// One item: the list control and the codes of its positions in order.
struct MaterialList {
    int control;
    std::vector<std::uint8_t> codes;
};

class CMaterialsDlg : public plugin::MenuPage {
public:
    static constexpr int kDialogId = 19041;
    static constexpr std::size_t kItems = 11;
    // In the order of the record's material bytes and of the 129 request.
    static const std::array<MaterialList, kItems>& MaterialLists();

    explicit CMaterialsDlg(const plugin::PageEntry& entry);

    // Code -> list position (nothing for a code the list lacks).
    static std::optional<int> PositionOf(std::size_t item, std::uint8_t code);
    // The 129 request byte of an item: the code of the chosen position, and
    // for a list without a selection the instrument's own code.
    static std::uint8_t CodeOf(std::size_t item, int position, std::uint8_t instrumentCode);
};

}  // namespace tvx::pages
