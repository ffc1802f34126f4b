/*
 * Registers a zero bias in the device and moves the measuring range along with it; where the
 * options ask for it, the page also reads and downloads the zero trim. The bias is the present
 * reading or a typed value. Either way RegisterBias gets it in kPa and carries out the reads and
 * writes, then FinishRegistration reads the device again and refills the page. biasRead_ tells
 * whether the bias shown really came from the bias block, and zeroTrimShown_ holds the trim text
 * last read.
 */
#include "tvx/pages/zero_bias_dlg.h"

#include <cmath>
#include <utility>

#include "controls/message_box.h"
#include "plain_box.h"
#include "tvx/hart/codecs.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/hart/units.h"
#include "tvx/plugin/block_requests.h"
#include "tvx/plugin/point_memory.h"
#include "zero_trim_steps.h"

namespace tvx::pages {

namespace {

using calibrate::kCloseBlock;
using calibrate::kStateBlock;
constexpr std::uint8_t kKpa = calibrate::kKpaUnit;
constexpr std::uint8_t kBiasBlock = calibrate::kZeroTrimBlock;
constexpr std::uint8_t kBiasRegistered = calibrate::kZeroTrimmed;
constexpr std::uint8_t kPresentReadingMode = 3;
constexpr int kReadingCommand = 200, kRangeReadCommand = 15, kRangeWriteCommand = 35;

}  // namespace

CZeroBiasDlg::CZeroBiasDlg(const plugin::PageEntry& entry)
    : MenuPage(entry), options_(entry.options.Get<ZeroBiasOptions>()) {
    // Command 1, then the bias block, which serves only as block 9; each
    // command's values are taken back as it is sent.
    plugin::ReadSequence read{{plugin::Reads(1), plugin::ReadsBlock(kBiasBlock, [this] {
                                   // An answer with another block number leaves the flag false, so
                                   // FillControls shows an empty bias instead of that block's
                                   // value.
                                   biasRead_ = Record().calBlock.blockNumber == kBiasBlock;
                                   return biasRead_;
                               })}};
    read.forget = [this] { biasRead_ = false; };
    read.withdrawFirst = false;
    SetReadSequence(std::move(read));
}

// Checked twice, because a number that fits a float may no longer fit once converted to kPa. The
// PV unit must be known, so callers test UnitKnown first.
std::optional<float> CZeroBiasDlg::TypedKpa(const std::string& text) const {
    const std::optional<float> typed = calibrate::FiniteFloat(plugin::ParseNumber(text));
    if (!typed) return std::nullopt;
    return calibrate::FiniteFloat(hart::UnitToKpa(Record().pvUnit, *typed, *Profile().units));
}

void CZeroBiasDlg::InitPage() {
    OnClick(kZeroButton, [this] { OnZeroPv(); });
    OnClick(kConfirmButton, [this] { OnConfirmBias(); });
    OnClick(kSetButton, [this] { OnSetBias(); });
    if (!options_.zeroTrimControls) return;
    OnClick(kReadZeroButton, [this] { OnReadZeroTrim(); });
    OnClick(kDownloadZeroButton, [this] { OnDownloadZeroTrim(); });
}

bool CZeroBiasDlg::UnitKnown() const { return hart::PluginTransport().Known(Record().pvUnit); }

void CZeroBiasDlg::FillControls() {
    const int pvUnit = Record().pvUnit;
    const bool special = plugin::IsPvUnitSpecial(Record());
    // A unit or bias no read brought shows empty.
    const std::string unit = !UnitKnown() ? std::string() : special ? std::string("kPa") : UnitText(pvUnit);
    // A known special unit leaves this label untouched unless the options ask for kPa.
    if (!special || options_.specialUnitAsKpa || !UnitKnown()) SetItemText(options_.biasUnit, unit);
    if (options_.zeroTrimControls) {
        SetItemText(kZeroUnit, unit);
        SetItemText(kZeroState, "");
        SetItemText(kZeroValue, "");
    }
    // Takes value1 as the bias, so calBlock must still hold the bias block, the last one in the
    // read sequence.
    const float bias = static_cast<float>(hart::KpaToUnit(pvUnit, Record().calBlock.value1, *Profile().units));
    SetItemText(options_.biasEdit, biasRead_ ? hart::FormatFloat(bias, 3) : std::string());
    EnableWriteControls();
}

void CZeroBiasDlg::OnConfirmBias() { RegisterPresentReading(); }
void CZeroBiasDlg::OnZeroPv() { RegisterPresentReading(); }

void CZeroBiasDlg::RegisterPresentReading() {
    if (!controls::AskGoOn(kConfirmText, kConfirmCaption)) return;
    hart::StartProgress(11);
    bool ok = hart::SendRequest(kReadingCommand, hart::RequestWriter().Byte(kPresentReadingMode)) == 1;
    // The reading is passed on unconverted, as kPa, whereas a typed bias goes through TypedKpa
    // first.
    if (ok) ok = RegisterBias(Record().calMode.value);
    FinishRegistration(ok, kConfirmFailedText);
}

void CZeroBiasDlg::OnSetBias() {
    const std::string text = GetItemText(options_.biasEdit);
    // A bias left empty because no read brought it, or typed in a unit no
    // read brought, is refused with the read-failure box; nothing is sent.
    if ((text.empty() && !biasRead_) || !UnitKnown()) {
        plugin::ShowReadFailure();
        return;
    }
    // An empty or non-numeric bias is refused; nothing is sent.
    const std::optional<float> kpa = TypedKpa(text);
    if (!kpa) {
        calibrate::PlainBox(kUnreasonableText);
        return;
    }
    hart::StartProgress(10);
    FinishRegistration(RegisterBias(*kpa), kSetFailedText);
}

bool CZeroBiasDlg::RegisterBias(float biasKpa) {
    if (!plugin::ReadBlock(kStateBlock)) return false;
    float registered = 0.0f;
    // Without the mark no bias counts as registered, and the range moves by the whole new bias.
    if (Record().calBlock.param1 & kBiasRegistered) {
        if (!plugin::ReadBlock(kBiasBlock)) return false;
        registered = Record().calBlock.value1;
    }
    hart::SetRequestLength(0);
    if (!hart::RunHartCommand(kRangeReadCommand)) return false;
    const auto& units = *Profile().units;
    const std::optional<float> upperKpa =
        calibrate::FiniteFloat(hart::UnitToKpa(Record().pvUnit, Record().upperRange, units));
    const std::optional<float> lowerKpa =
        calibrate::FiniteFloat(hart::UnitToKpa(Record().pvUnit, Record().lowerRange, units));
    // The device's range already includes the registered bias, so only the difference moves it.
    // With 2 kPa registered and 5 kPa wanted the shift is 3, and a range of -2 to 98 kPa becomes
    // -5 to 95, the same as 0 to 100 moved by 5 at once.
    const float shift = biasKpa - registered;
    // A range that cannot be sent counts as a refused range write.
    const bool rangeMoved =
        upperKpa && lowerKpa &&
        hart::SendRequest(kRangeWriteCommand,
                          hart::RequestWriter().Byte(kKpa).Float(*upperKpa - shift).Float(*lowerKpa - shift)) == 1;
    // The range is read again also after a refused range write.
    hart::SetRequestLength(0);
    // Stops before the bias is written, so a refused range write never stores a bias that the
    // range does not follow.
    if (!hart::RunHartCommand(kRangeReadCommand) || !rangeMoved) return false;
    if (!plugin::WriteBlock(calibrate::KpaValueBlock(kBiasBlock, biasKpa))) return false;
    // The new state is built from param1 and param2 of the state block, which calBlock no longer
    // holds if the bias block was read above.
    if (!plugin::ReadBlock(kStateBlock)) return false;
    if (!plugin::WriteBlock(calibrate::ZeroMarkedState(Record().calBlock.param1, Record().calBlock.param2))) return false;
    return plugin::WriteBlock(hart::CalBlock{kCloseBlock}) == 1;
}

// Reads the device after a failure too, since some writes may have gone through. The read must
// come before the fill: RegisterBias leaves another block in calBlock, whose value1 would be shown
// as the bias.
void CZeroBiasDlg::FinishRegistration(bool ok, const char* failedText) {
    ReadDevice();
    FillControls();
    if (!ok) calibrate::PlainBox(failedText, kFailedCaption, ui::kMbOk | ui::kMbIconWarning);
}

void CZeroBiasDlg::OnReadZeroTrim() {
    const std::optional<calibrate::ZeroTrimShown> shown =
        calibrate::ReadZeroTrim(*Profile().units, kCalibratedText, kNotCalibratedText);
    if (!shown) {
        plugin::ShowReadFailure();
        return;
    }
    SetItemText(kZeroState, shown->state);
    SetItemText(kZeroValue, shown->value);
    // The reference for OnDownloadZeroTrim to tell an edited value from the one read; a failed
    // read leaves it and both fields alone.
    zeroTrimShown_ = shown->value;
}

void CZeroBiasDlg::OnDownloadZeroTrim() {
    const std::string text = GetItemText(kZeroValue);
    // An unchanged value ends here without a message, before the unit or the number is checked.
    if (text == zeroTrimShown_) return;
    if (!UnitKnown()) {
        plugin::ShowReadFailure();
        return;
    }
    if (plugin::IsPvUnitSpecial(Record())) {
        calibrate::PlainBox(kSpecialUnitText);
        return;
    }
    const std::optional<float> kpa = TypedKpa(text);
    if (!kpa) {
        calibrate::PlainBox(kUnreasonableText);
        return;
    }
    hart::StartProgress(6);
    if (!calibrate::DownloadZeroTrim(*kpa)) {
        plugin::ShowReadFailure();
        return;
    }
    // Shows the trim as the device now holds it and makes that text the new reference, so a second
    // click sends nothing.
    OnReadZeroTrim();
}

}  // namespace tvx::pages
