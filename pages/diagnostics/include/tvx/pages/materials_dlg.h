// Page 6.1: the materials of construction the instrument stores, code bytes
// read with command 128 and written all together with command 129. Each item
// is a list whose positions stand for codes; the lists and their captions
// are declared in the template, the items of the page (which list, which
// byte of the record, which codes) are the entry's MaterialsOptions: the
// standard eleven by default.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tvx/plugin/menu_page.h"
#include "tvx/plugin/page_text.h"

namespace tvx::pages {

// One item: the list control, the byte of the record's materials it shows,
// and the codes of its positions in order (none: a position is its code).
struct MaterialList {
    int control = 0;
    std::size_t recordByte = 0;
    std::vector<std::uint8_t> codes;
};
using MaterialLists = std::vector<MaterialList>;

// The standard eleven, in the order of the record's bytes and of the 129 request.
const MaterialLists& StandardMaterialLists();

// The options of page 6.1 on its entry.
struct MaterialsOptions {
    MaterialLists lists = StandardMaterialLists();
    // The request: one code byte per list in table order, then these bytes.
    std::vector<std::uint8_t> fixedBytes = {};
    // When not empty the request is laid out by record byte instead, up to
    // the highest byte named: a list's code at its byte, these values at
    // theirs, the instrument's own byte elsewhere (`fixedBytes` unused).
    std::map<std::size_t, std::uint8_t> fixedRecordBytes = {};
    // What a list without a selection sends (none: the instrument's own code).
    std::optional<std::uint8_t> unselectedCode = std::nullopt;
    std::vector<int> readCommands = {128};
    // The boxes of a failed read and a failed write (none: the standard
    // read-failure box).
    std::optional<plugin::PageBox> readFailure = std::nullopt;
    std::optional<plugin::PageBox> writeFailure = std::nullopt;
    // The control that takes the focus after each fill and after a choice
    // in any list (0: the focus stays where it is).
    int focusControl = 0;
    // Whether the page reads the captions its template names from its
    // language section; false: every caption, the buttons included, keeps
    // the template's text in both languages.
    bool languageTexts = true;
};

class CMaterialsDlg : public plugin::MenuPage {
public:
    static constexpr int kDialogId = 19041;
    static constexpr std::size_t kItems = 11;
    // The standard lists (StandardMaterialLists) as an array of the eleven.
    static const std::array<MaterialList, kItems>& MaterialLists();

    explicit CMaterialsDlg(const plugin::PageEntry& entry);

    // Code -> list position (nothing for a code the list lacks).
    static std::optional<int> PositionOf(const MaterialList& list, std::uint8_t code);
    // The request byte of a list: the code of the chosen position; for a
    // list without a selection `unselected`, or without one the
    // instrument's own code.
    static std::uint8_t CodeOf(const MaterialList& list, int position, std::optional<std::uint8_t> unselected,
                               std::uint8_t instrumentCode);
    // The same on the standard lists by item (0..10).
    static std::optional<int> PositionOf(std::size_t item, std::uint8_t code);
    static std::uint8_t CodeOf(std::size_t item, int position, std::uint8_t instrumentCode);

    // The lists the page works with: the options' lists whose control the
    // template has and whose byte the record has (the others are noted in
    // the plug-in's log when the window is made, and show nothing).
    const std::vector<MaterialList>& Lists() const { return lists_; }

protected:
    int ReadDevice() override;
    void FillControls() override;
    void RefuseUnread() override;
    void InitPage() override;
    void LoadPageTexts() override;
    const MaterialsOptions& Options() const { return Entry().options.Get<MaterialsOptions>(); }

private:
    void WriteByRecordByte(hart::RequestWriter& r, const plugin::Entries& e) const;

    std::vector<MaterialList> lists_;
};

}  // namespace tvx::pages
