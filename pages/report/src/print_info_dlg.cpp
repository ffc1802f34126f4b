/*
 * Edits the print header kept in a section of the program's data file and shows the transmitter's
 * data beside it. Tables in Options() name the controls and keys, and the setup, the load, the
 * completeness check and the write each walk them. FillControls loads the header texts first and
 * then the texts made from the device record. The write button goes through AllFieldsFilled, a
 * question if something is empty, and WritePrintHeader. Load and write both build a key with
 * PrintHeaderKeyName, so what one stores the other finds.
 */
#include "tvx/pages/print_info_dlg.h"

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "controls/message_box.h"
#include "tvx/hart/units.h"
#include "tvx/plugin/page_wait.h"
#include "tvx/plugin/plugin.h"
#include "tvx/texts/texts.h"
#include "ui/app.h"

namespace tvx::pages {

CPrintInfoDlg::CPrintInfoDlg(const plugin::PageEntry& entry) : MenuPage(entry) {}

int CPrintInfoDlg::ReadDevice() { return RunReadSequence(Options().readCommands); }

void CPrintInfoDlg::InitPage() {
    OnClick(kWriteButton, [this] { OnWrite(); });
    // An edit of 0 marks a header field without a control, which is left out of the check and the
    // cursors.
    for (const PrintHeaderField& f : Options().fields)
        if (f.edit != 0) CheckOptionControl(f.edit, "print-header key " + f.key);
    for (const TransmitterField& f : Options().transmitterFields)
        CheckOptionControl(f.control, "a transmitter field");
    if (const auto& edits = Options().editCursorControls) {
        const ui::Cursor page = Resources().LoadCursor(Profile().pictures.pageCursor);
        const ui::Cursor edit = Resources().LoadCursor(Profile().pictures.editCursor);
        for (const PrintHeaderField& f : Options().fields)
            if (f.edit != 0) SetControlCursor(f.edit, page);
        for (const TransmitterField& f : Options().transmitterFields) SetControlCursor(f.control, page);
        // Comes after the loops above so that a control in both lists ends with the edit cursor.
        for (int id : *edits) SetControlCursor(id, edit);
    }
}

void CPrintInfoDlg::FillControls() { LoadPrintHeader(); }

void CPrintInfoDlg::LoadPrintHeader() {
    const PrintHeaderOptions& o = Options();
    PrintHeaderTexts header(o.section);
    for (const PrintHeaderField& f : o.fields) {
        if (!HasControl(f.edit)) continue;
        // A fixed text wins over whatever the file holds for the key.
        SetItemText(f.edit, f.fixed ? *f.fixed : header.Value(PrintHeaderKeyName(o, f.key)));
    }
    // A refused text shows empty, and the box names it.
    if (!header.Refusal().empty()) {
        const plugin::Plugin* p = plugin::Plugin::Current();
        ui::MessageBox(p ? p->HostWindow() : ui::Window{}, header.Refusal(), texts::Warnings().warnTitle,
                       ui::kMbOk | ui::kMbIconWarning);
    }
    const hart::DeviceRecord& r = Record();
    // The plug-in's names for the record (a table by flow mode, say).
    const hart::UnitTable& units = Profile().UnitsFor(r);
    for (const TransmitterField& f : o.transmitterFields) {
        if (!HasControl(f.control)) continue;
        std::string text;
        switch (f.text) {
            case TransmitterText::ProductNo: text = ProductNoText(r); break;
            case TransmitterText::SensorLimits: text = SensorLimitText(r, units); break;
            case TransmitterText::Range: text = RangeText(r, units); break;
            case TransmitterText::OutputFunction: text = OutputFunctionText(r); break;
            case TransmitterText::Damping: text = DampingText(r); break;
        }
        SetItemText(f.control, text);
    }
}

bool CPrintInfoDlg::AllFieldsFilled() const {
    // Only a required field counts, and only if the user can fill it: a fixed one or one without a
    // control is passed over. Blanks count as filled.
    for (const PrintHeaderField& f : Options().fields)
        if (f.required && !f.fixed && HasControl(f.edit) && GetItemText(f.edit).empty()) return false;
    return true;
}

void CPrintInfoDlg::OnWrite() {
    // The question is asked only if a field is empty; a refusal returns before the file is
    // touched.
    if (!AllFieldsFilled() && !controls::AskGoOn(kIncompleteText, texts::Warnings().warnTitle)) return;
    const PrintHeaderOptions& o = Options();
    std::vector<std::pair<std::string, std::string>> values;
    for (const PrintHeaderField& f : o.fields) {
        // A fixed text is written even without a control. A field with neither is left out of the
        // list.
        if (f.fixed) values.emplace_back(PrintHeaderKeyName(o, f.key), *f.fixed);
        else if (HasControl(f.edit)) values.emplace_back(PrintHeaderKeyName(o, f.key), GetItemText(f.edit));
    }
    if (!WritePrintHeader(o.section, values)) {
        const plugin::Plugin* p = plugin::Plugin::Current();
        ui::MessageBox(p ? p->HostWindow() : ui::Window{}, kNotWrittenText, kNotWrittenCaption,
                       ui::kMbOk | ui::kMbIconWarning);
        return;
    }
    // Holds the wait cursor until the method returns, so it covers the wait below.
    ui::WaitCursor wait;
    plugin::PageWait(o.writtenWait);
}

}  // namespace tvx::pages
