#include "tvx/pages/zero_trim_dlg.h"

#include <optional>

#include "controls/message_box.h"
#include "plain_box.h"
#include "tvx/hart/codecs.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/hart/units.h"
#include "tvx/pages/calibrate_options.h"
#include "tvx/plugin/point_memory.h"
#include "tvx/texts/texts.h"
#include "zero_trim_steps.h"

namespace tvx::pages {

namespace {

constexpr int kDownloadSteps = 6;
constexpr int kTrimReadSteps = 2;
constexpr int kOneButton = 1, kTwoButtons = 2;

}  // namespace

CZeroTrimDlg::CZeroTrimDlg(const plugin::PageEntry& entry) : MenuPage(entry) {
    SetReadCommands(Options().readCommands);
}

const ZeroTrimOptions& CZeroTrimDlg::Options() const { return Entry().options.Get<ZeroTrimOptions>(); }

bool CZeroTrimDlg::SpecialUnitRefused() const { return Options().specialUnitRule && plugin::IsPvUnitSpecial(Record()); }

void CZeroTrimDlg::InitPage() {
    OnClick(kZeroButton, [this] { OnZeroPv(); });
    OnClick(kReadButton, [this] { OnReadZeroTrim(); });
    OnClick(kDownloadButton, [this] { OnDownloadZeroTrim(); });
}

int CZeroTrimDlg::ReadDevice() {
    if (Options().readOnShow && !Options().readTrimOnShow) return Options().readOnShow();
    if (!Options().readTrimOnShow) return MenuPage::ReadDevice();
    hart::StartProgress(kTrimReadSteps);
    const ZeroTrimOptions& options = Options();
    // The fill shows what the answers left in the record.
    if (!calibrate::ReadZeroTrim(options.conversion, *Profile().units, kCalibratedText, kNotCalibratedText,
                                 options.fields)) {
        plugin::ShowReadFailure();
        return 0;
    }
    return 1;
}

void CZeroTrimDlg::FillControls() {
    const ZeroTrimOptions& options = Options();
    if (options.unitLabel)
        SetItemText(kUnit, options.unitLabel(Record()));
    else if (PvUnitUnread())
        SetItemText(kUnit, "");   // a unit no read brought
    else
        SetItemText(kUnit, SpecialUnitRefused() ? std::string("kPa") : UnitText(Record().pvUnit));
    if (options.readTrimOnShow) {
        // What the reads brought; a state or value no read brought shows
        // empty.
        const hart::DeviceRecord& r = Record();
        const hart::HartTransport& t = hart::PluginTransport();
        if (!t.Known(options.fields.state(r)))
            SetItemText(kState, "");
        else
            SetItemText(kState, (options.fields.state(r) & calibrate::kZeroTrimmed) ? kCalibratedText : kNotCalibratedText);
        remembered_ = t.Known(options.fields.zeroTrim(r))
                          ? hart::FormatFloat(static_cast<float>(options.conversion.ToShown(
                                                  r.pvUnit, options.fields.zeroTrim(r),
                                                  plugin::ConversionInputs{*Profile().units, r})),
                                              3)
                          : std::string();
        SetItemText(kValue, remembered_);
    } else {
        SetItemText(kState, "");
        SetItemText(kValue, "");
    }
    EnableWriteControls();
}

void CZeroTrimDlg::OnZeroPv() {
    if (SpecialUnitRefused() && Options().specialUnitRefusesZero) {
        controls::ShowMessageBox(kSpecialUnitRefusal, texts::Warnings().warnTitle, kOneButton);
        return;
    }
    if (!controls::AskGoOn(texts::GetLangText(kQuestionSection, "IWW_WARNING1"),
                           texts::GetLangText(kQuestionSection, "IWW_TITLE1")))
        return;
    hart::SetRequestLength(0);
    if (hart::RunHartCommand(kZeroCommand)) {
        OnReadZeroTrim();
        return;
    }
    controls::ShowMessageBox(texts::GetLangText(kQuestionSection, "IWW_WARNING2"),
                             texts::GetLangText(kQuestionSection, "IWW_TITLE2"), kTwoButtons);
}

void CZeroTrimDlg::OnReadZeroTrim() {
    if (Options().readTrimOnShow) {
        // A read of the page: what it does not bring again shows as unread.
        ReadBusy();
        FillControls();
        return;
    }
    const std::optional<calibrate::ZeroTrimShown> shown =
        calibrate::ReadZeroTrim(Options().conversion, *Profile().units, kCalibratedText, kNotCalibratedText);
    if (!shown) {
        // The fields keep what they showed.
        plugin::ShowReadFailure();
        return;
    }
    SetItemText(kState, shown->state);
    SetItemText(kValue, shown->value);
    remembered_ = shown->value;
}

bool CZeroTrimDlg::PvUnitUnread() const {
    return !Options().unitLabel && !hart::PluginTransport().Known(Record().pvUnit);
}

bool CZeroTrimDlg::DownloadCarriesUnread(const std::string& entered) const {
    // A value typed in the PV unit goes in it: not without a unit read.
    if (PvUnitUnread()) return true;
    if (!Options().readTrimOnShow) return false;
    // The download writes the value before it reads the state again: it
    // starts only on a state this showing read, and a value left empty
    // because no read brought it is no value the user chose.
    const hart::HartTransport& t = hart::PluginTransport();
    const hart::DeviceRecord& r = Record();
    return !t.Known(Options().fields.state(r)) || (entered.empty() && !t.Known(Options().fields.zeroTrim(r)));
}

void CZeroTrimDlg::OnDownloadZeroTrim() {
    const std::string entered = GetItemText(kValue);
    if (DownloadCarriesUnread(entered)) {
        plugin::ShowReadFailure();
        return;
    }
    const bool skip = Options().skipDownload == ZeroTrimOptions::Skip::Empty ? entered.empty() : entered == remembered_;
    if (skip) return;
    if (SpecialUnitRefused()) {
        calibrate::PlainBox(kSpecialUnitRefusal);
        return;
    }
    // An emptied or non-numeric value is no zero trim: 0 kPa would be stored
    // and marked as trimmed.
    const ZeroTrimOptions& options = Options();
    const std::optional<float> typed = calibrate::FiniteFloat(plugin::ParseNumber(entered));
    const std::optional<float> stored =
        typed ? calibrate::FiniteFloat(options.conversion.ToStored(Record().pvUnit, *typed,
                                                                   plugin::ConversionInputs{*Profile().units, Record()}))
              : std::nullopt;
    if (!stored) {
        calibrate::PlainBox(typed && options.unconvertedText ? options.unconvertedText : kUnreasonableText);
        return;
    }
    hart::StartProgress(kDownloadSteps);
    if (!calibrate::DownloadZeroTrim(*stored, options.closingBlocks, options.fields)) {
        plugin::ShowReadFailure();
        return;
    }
    OnReadZeroTrim();
}

}  // namespace tvx::pages
