#include "tvx/pages/zero_trim_dlg.h"

#include <optional>

#include "controls/message_box.h"
#include "plain_box.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/hart/units.h"
#include "tvx/pages/calibrate_options.h"
#include "tvx/plugin/point_memory.h"
#include "tvx/texts/texts.h"
#include "zero_trim_steps.h"

namespace tvx::pages {

namespace {

constexpr int kDownloadSteps = 6;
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

void CZeroTrimDlg::FillControls() {
    SetItemText(kUnit, SpecialUnitRefused() ? std::string("kPa") : UnitText(Record().pvUnit));
    SetItemText(kState, "");
    SetItemText(kValue, "");
    EnableWriteControls();
}

void CZeroTrimDlg::OnZeroPv() {
    if (SpecialUnitRefused()) {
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

void CZeroTrimDlg::OnDownloadZeroTrim() {
    const std::string entered = GetItemText(kValue);
    if (entered == remembered_) return;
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
        calibrate::PlainBox(kUnreasonableText);
        return;
    }
    hart::StartProgress(kDownloadSteps);
    if (!calibrate::DownloadZeroTrim(*stored, options.closingBlocks)) {
        plugin::ShowReadFailure();
        return;
    }
    OnReadZeroTrim();
}

}  // namespace tvx::pages
