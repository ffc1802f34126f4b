/*
 * Shows the instrument's material codes as list selections and sends the selections back as codes.
 * The constructor keeps the usable lists of the options and builds from them both the fills, which
 * turn record bytes into positions, and one edit group, whose send turns positions into bytes. A
 * request is laid out either in table order with fixed bytes appended, or by record byte. The two
 * conversions are matched so that a code a list cannot show comes back unchanged unless the
 * options name a code for an empty selection. Failures of reading and writing can show the
 * options' own boxes.
 */
#include "tvx/pages/materials_dlg.h"

#include <algorithm>

#include "tvx/hart/hart_transport.h"
#include "tvx/plugin/plugin.h"

namespace tvx::pages {

using hart::RequestWriter;
using namespace plugin;

namespace {

// Rows hold the control, the record byte and the codes by position. The table is built on the
// first call, so options created during static initialisation elsewhere can already use it.
const std::array<MaterialList, CMaterialsDlg::kItems>& StandardArray() {
    static const std::array<MaterialList, CMaterialsDlg::kItems> lists{{
        {19043, 0, {12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 251, 252, 253}},   // flange type
        {19044, 1, {0, 2, 3, 4, 251, 252, 253}},                               // flange material
        {19045, 2, {10, 11, 12, 13, 251, 252, 253}},                           // O-ring material
        {19046, 3, {1, 251, 252}},                                             // meter
        {19047, 4, {2, 3, 4, 251, 252, 253}},                                  // drain/vent valve
        {19018, 5, {2, 3, 4, 5, 6, 7, 8, 251, 252, 253}},                      // remote seal type
        {19019, 6, {2, 3, 4, 5, 6, 7, 8, 251, 252, 253}},                      // remote seal fill fluid
        {19032, 7, {2, 3, 5, 251, 252, 253}},                                  // remote seal diaphragm
        {19042, 8, {1, 2, 251, 252, 253}},                                     // number of remote seals
        {19048, 9, {1, 2, 252}},                                               // module fill fluid
        {19049, 10, {2, 3, 4, 5, 15, 251, 252, 253}},                          // module isolating diaphragm
    }};
    return lists;
}

}  // namespace

const MaterialLists& StandardMaterialLists() {
    static const MaterialLists lists(StandardArray().begin(), StandardArray().end());
    return lists;
}

const std::array<MaterialList, CMaterialsDlg::kItems>& CMaterialsDlg::MaterialLists() { return StandardArray(); }

// In the standard flange material list {0, 2, 3, 4, 251, 252, 253}, code 3 is position 2 and code
// 1 has none. If a code is listed twice, the first position is taken.
std::optional<int> CMaterialsDlg::PositionOf(const MaterialList& list, std::uint8_t code) {
    if (list.codes.empty()) return code;
    for (std::size_t i = 0; i < list.codes.size(); ++i)
        if (list.codes[i] == code) return static_cast<int>(i);
    return std::nullopt;
}

// On the same list position 2 gives code 3, while -1 (no selection) and 7 (past the end) give the
// fallback. A list without codes takes positions 0 to 255 as they are and falls back from 256 on,
// as that would not fit the byte.
std::uint8_t CMaterialsDlg::CodeOf(const MaterialList& list, int position, std::optional<std::uint8_t> unselected,
                                   std::uint8_t instrumentCode) {
    const std::uint8_t none = unselected.value_or(instrumentCode);
    if (position < 0) return none;
    const auto p = static_cast<std::size_t>(position);
    if (list.codes.empty()) return p <= 0xFF ? static_cast<std::uint8_t>(p) : none;
    return p < list.codes.size() ? list.codes[p] : none;
}

std::optional<int> CMaterialsDlg::PositionOf(std::size_t item, std::uint8_t code) {
    if (item >= kItems) return std::nullopt;
    return PositionOf(MaterialLists()[item], code);
}

std::uint8_t CMaterialsDlg::CodeOf(std::size_t item, int position, std::uint8_t instrumentCode) {
    // An item out of range leaves the instrument's code as it is.
    if (item >= kItems) return instrumentCode;
    return CodeOf(MaterialLists()[item], position, std::nullopt, instrumentCode);
}

CMaterialsDlg::CMaterialsDlg(const PageEntry& entry) : MenuPage(entry) {
    // Only lists whose byte the record has and whose control the template
    // has (InitPage notes the others).
    const hart::DeviceRecord none{};
    for (const MaterialList& l : Options().lists)
        if (l.recordByte < none.materials.size() && TemplateHas(l.control)) lists_.push_back(l);
    std::vector<FieldFill> fills;
    std::vector<int> controls;
    for (const MaterialList& l : lists_) {
        // The list is captured by value because the fill is called after this loop's variable is
        // gone.
        fills.push_back({l.control, [l](const FillSource& s) {
                             if (!s.Known(s.record.materials[l.recordByte])) return UnreadValue(true);
                             FilledValue v;
                             v.isSelection = true;
                             // A code the list lacks becomes -1, no selection. Flange material
                             // code 9, for example, shows nothing, and on a write CodeOf returns
                             // that 9 from the record unless `unselectedCode` is set, so changing
                             // another list does not alter it.
                             v.selection = PositionOf(l, s.record.materials[l.recordByte]).value_or(-1);
                             return v;
                         }});
        controls.push_back(l.control);
    }
    SetFills(std::move(fills));
    // All bytes go in one request whichever list changed.
    auto send = Sends(129, [this](RequestWriter& r, const Entries& e) {
        // Tested at each send; a single entry in the map switches the whole request to the layout
        // by record byte, and `fixedBytes` is then not sent.
        if (!Options().fixedRecordBytes.empty()) {
            WriteByRecordByte(r, e);
            return;
        }
        for (const MaterialList& l : lists_)
            r.Byte(CodeOf(l, e.Selection(l.control), Options().unselectedCode, Record().materials[l.recordByte]));
        for (std::uint8_t b : Options().fixedBytes) r.Byte(b);
    });
    if (!Options().writeFailure) {
        SetEditGroups({{controls, std::move(send)}});
        return;
    }
    // The page's own box in place of the standard one.
    SetWriteForm(WriteForm::StopAtFirstFailure);
    // The result of the send is passed on, so the caller still learns of the failure after the
    // box.
    SetEditGroups({{controls, [this, send](const Entries& e) {
                        if (send(e)) return true;
                        plugin::ShowPageBox(*Options().writeFailure, Section(), plugin::BoxOwner());
                        return false;
                    }}});
}

// Needs at least one entry in `fixedRecordBytes`, which the caller has checked. With a fixed value
// at byte 12 and lists on bytes 0 to 10 the request has 13 bytes, if the record has that many, and
// byte 11 is the instrument's own.
void CMaterialsDlg::WriteByRecordByte(RequestWriter& r, const Entries& e) const {
    const MaterialsOptions& options = Options();
    const auto& instrument = Record().materials;
    // The map is sorted, so its last key is the highest fixed byte; the lists can only lengthen
    // the request from there.
    std::size_t length = options.fixedRecordBytes.rbegin()->first + 1;
    for (const MaterialList& l : lists_) length = std::max(length, l.recordByte + 1);
    // Keeps the reads of `instrument[i]` below within the record when a fixed value names a byte
    // past its end.
    length = std::min(length, instrument.size());
    for (std::size_t i = 0; i < length; ++i) {
        std::optional<std::uint8_t> byte;
        if (const auto fixed = options.fixedRecordBytes.find(i); fixed != options.fixedRecordBytes.end())
            byte = fixed->second;
        // Runs after the fixed value is looked up, so a list overrides a fixed value at its byte;
        // of two lists on one byte the later one counts.
        for (const MaterialList& l : lists_)
            if (l.recordByte == i) byte = CodeOf(l, e.Selection(l.control), options.unselectedCode, instrument[i]);
        // A byte no list or fixed value gives goes back as read, and only so.
        if (byte) {
            r.Byte(*byte);
        } else {
            r.RecordByte(instrument[i]);
        }
    }
}

void CMaterialsDlg::LoadPageTexts() {
    if (Options().languageTexts) MenuPage::LoadPageTexts();
}

void CMaterialsDlg::InitPage() {
    const hart::DeviceRecord none{};
    // Goes through the options' lists, not `lists_`, since the constructor has already dropped the
    // ones to be reported here.
    for (const MaterialList& l : Options().lists) {
        if (l.recordByte >= none.materials.size()) {
            if (const Plugin* p = Plugin::Current())
                p->Log(Section() + ": material list " + std::to_string(l.control) + " names record byte " +
                       std::to_string(l.recordByte) + ", which the record lacks");
        } else {
            CheckOptionControl(l.control, "a material list");
        }
    }
    const int focus = Options().focusControl;
    // Without a usable focus control no handlers are installed, and a choice leaves the focus on
    // its list.
    if (focus == 0 || !CheckOptionControl(focus, "the focus after a choice")) return;
    for (const MaterialList& l : lists_) OnNotify(l.control, ui::Notify::SelChange, [this, focus] { Item(focus).SetFocus(); });
}

void CMaterialsDlg::RefuseUnread() {
    // The same box as for a failed command in ReadDevice, so both refusals look alike to the user.
    if (const auto& box = Options().readFailure) {
        plugin::ShowPageBox(*box, Section(), plugin::BoxOwner());
        return;
    }
    MenuPage::RefuseUnread();
}

void CMaterialsDlg::FillControls() {
    MenuPage::FillControls();
    const int focus = Options().focusControl;
    // Set after the base class has filled the controls. The template is asked again because
    // InitPage does not change the option when the control is missing.
    if (focus != 0 && IsCreated() && TemplateHas(focus)) Item(focus).SetFocus();
}

int CMaterialsDlg::ReadDevice() {
    const std::vector<int>& commands = Options().readCommands;
    // Without a box of its own the page uses the common read sequence; the loop below exists to
    // show the options' box instead.
    if (!Options().readFailure) return RunReadSequence(commands);
    hart::PluginTransport().Withdraw(commands);
    hart::StartProgress(static_cast<int>(commands.size()));
    hart::SetRequestLength(0);
    // Stops at the first command that fails and returns 0, so later commands are not sent; 1 means
    // that every command succeeded.
    for (int command : commands) {
        if (!hart::RunHartCommand(command)) {
            plugin::ShowPageBox(*Options().readFailure, Section(), plugin::BoxOwner());
            return 0;
        }
    }
    return 1;
}

}  // namespace tvx::pages
