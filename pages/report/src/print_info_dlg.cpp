#include "tvx/pages/print_info_dlg.h"

#include <chrono>

#include "controls/message_box.h"
#include "tvx/hart/units.h"
#include "tvx/plugin/page_wait.h"
#include "tvx/plugin/plugin.h"
#include "tvx/texts/texts.h"
#include "ui/app.h"

namespace tvx::pages {

namespace {
constexpr std::chrono::milliseconds kWrittenWait{500};
}

CPrintInfoDlg::CPrintInfoDlg(const plugin::PageEntry& entry)
    : MenuPage(entry), section_(entry.options.Get<PrintHeaderOptions>().section) {
    SetReadCommands({12, 14, 15});
}

void CPrintInfoDlg::InitPage() { OnClick(kWriteButton, [this] { OnWrite(); }); }

void CPrintInfoDlg::FillControls() { LoadPrintHeader(); }

void CPrintInfoDlg::LoadPrintHeader() {
    for (std::size_t i = 0; i < kHeaderEdits.size(); ++i)
        SetItemText(kHeaderEdits[i], PrintHeaderValue(section_, kPrintHeaderKeys[i]));
    const hart::DeviceRecord& r = Record();
    const hart::UnitTable& units = *Profile().units;
    SetItemText(kProductNo, ProductNoText(r));
    SetItemText(kSensorLimits, SensorLimitText(r, units));
    SetItemText(kRange, RangeText(r, units));
    SetItemText(kOutput, std::string(hart::TransferFunctionName(r.transferFunction)));
    SetItemText(kDamping, DampingText(r));
}

bool CPrintInfoDlg::AllFieldsFilled() const {
    for (int id : kHeaderEdits)
        if (GetItemText(id).empty()) return false;
    return true;
}

void CPrintInfoDlg::OnWrite() {
    if (!AllFieldsFilled() && !controls::AskGoOn(kIncompleteText, texts::Warnings().warnTitle)) return;
    std::array<std::string, 6> values;
    for (std::size_t i = 0; i < kHeaderEdits.size(); ++i) values[i] = GetItemText(kHeaderEdits[i]);
    if (!WritePrintHeader(section_, values)) {
        const plugin::Plugin* p = plugin::Plugin::Current();
        ui::MessageBox(p ? p->HostWindow() : ui::Window{}, kNotWrittenText, kNotWrittenCaption,
                       ui::kMbOk | ui::kMbIconWarning);
        return;
    }
    ui::WaitCursor wait;
    plugin::PageWait(kWrittenWait);
}

}  // namespace tvx::pages
