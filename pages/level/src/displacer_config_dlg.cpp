/*
 * Runs the page that sets the displacer's excitation current and ADC range, as one of two fixed
 * configurations or a custom one. The radio handlers put the controls into the matching state, and
 * OnWrite follows the checked radio to a fixed or a custom write. Both end in SendConfig, which
 * writes and then reads back into the shared record and excitationCode_. FillControls shows these
 * two and leaves blank what no read has brought.
 */
#include "tvx/pages/level/displacer_config_dlg.h"

#include <span>

#include "tvx/hart/codecs.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/pages/sensor/excitation.h"
#include "tvx/plugin/block_requests.h"
#include "tvx/plugin/field_text.h"
#include "tvx/plugin/plugin.h"
#include "ui/app.h"

namespace tvx::pages::level {

namespace {

namespace ss = sensor;

// The fixed configurations' pattern: band 0x5B, multiplier 0x10, the gain
// code, no offset, the 2500 mV reference.
constexpr std::uint8_t kDisplacerBand = 0x5B;
constexpr std::uint8_t kDisplacerMultiplier = 0x10;
constexpr std::uint8_t kDisplacerOffset = 0x00;
constexpr std::uint8_t kDisplacerReference = 0x04;
// 1.247 mA.
constexpr std::uint8_t kDisplacerExcitationCode = 60;

// The current list's texts as 19008 takes them (item 0 is "OFF").
constexpr const char* kDisplacerCurrentTexts[] = {"",    "0.2", "0.4", "0.6", "0.8", "1.0",
                                                  "1.2", "1.4", "1.6", "1.8", "2.0"};
constexpr int kDisplacerUnipolar = 0;
constexpr int kDisplacerBipolar = 1;

// No selection (-1) gives an empty span, so ChosenRange returns null for it. The spans refer to
// the class's own tables, so a pointer into them outlives the call.
std::span<const CDisplacerConfigDlg::AdcRange> DisplacerRanges(int polarity) {
    if (polarity == kDisplacerUnipolar) return CDisplacerConfigDlg::kUnipolarRanges;
    if (polarity == kDisplacerBipolar) return CDisplacerConfigDlg::kBipolarRanges;
    return {};
}

bool DisplacerAnswered(int command, const hart::RequestWriter& request) {
    return hart::SendRequest(command, request) == 1;
}

}  // namespace

// ShowFixed and WriteFixed share this object, so the range text shown and the gain code and bounds
// sent stay together. The text is not derived from the bounds: whoever changes 12.5 and -12.5 must
// change the item too.
const CDisplacerConfigDlg::FixedConfig& CDisplacerConfigDlg::SmallSignal() {
    static const FixedConfig c{kSmallSignal, "-12.5 ~ 12.5 mV", 0xF8, 12.5f, -12.5f};
    return c;
}

const CDisplacerConfigDlg::FixedConfig& CDisplacerConfigDlg::LargeSignal() {
    static const FixedConfig c{kLargeSignal, "-25 ~ 25 mV", 0xBC, 25.0f, -25.0f};
    return c;
}

// The off text is tested first because it is no number and would fail the parse. A text that gives
// no code makes WriteCustomConfig show a warning box instead of writing.
std::optional<std::uint8_t> CDisplacerConfigDlg::ExcitationCodeOf(const std::string& text) {
    if (text == kOffText) return ss::kExcitationOff;
    const std::optional<double> mA = plugin::ParseNumber(text);
    if (!mA) return std::nullopt;
    return ss::ExcitationCodeOf(*mA);
}

CDisplacerConfigDlg::CDisplacerConfigDlg(const plugin::PageEntry& entry) : MenuPage(entry) {}

// OnSmallSignal runs last and gives a new page its one checked radio; with none checked, OnWrite
// would do nothing.
void CDisplacerConfigDlg::InitPage() {
    OnClick(kSmallSignal, [this] { OnSmallSignal(); });
    OnClick(kLargeSignal, [this] { OnLargeSignal(); });
    OnClick(kCustom, [this] { OnCustomConfig(); });
    OnClick(kWriteButton, [this] { OnWrite(); });
    OnNotify(kPolarity, ui::Notify::SelChange, [this] { OnPolarityChanged(); });
    OnNotify(kCurrentList, ui::Notify::SelChange, [this] { OnExcitationChanged(); });
    Item(kRange).Enable(false);
    SetItemText(kReference, kReferenceText);
    OnSmallSignal();
}

// ---- Read and fill ----

bool CDisplacerConfigDlg::ReadExcitation() {
    // A failed read leaves excitationCode_ as it was: empty within ReadDevice, which clears it
    // first, but the previous value within SendConfig.
    if (!plugin::ReadBlock(ss::kExcitationReadBlock)) return false;
    // Only a record-14 answer holds the excitation in its first unit byte.
    excitationCode_ = Record().calBlock.unit1;
    return true;
}

int CDisplacerConfigDlg::ReadDevice() {
    // Nothing of an earlier showing's read stands for this one's.
    excitationCode_.reset();
    hart::StartProgress(2);
    if (!DisplacerAnswered(ss::kAdcReadCommand, hart::RequestWriter{})) return 0;
    return ReadExcitation() ? 1 : 0;
}

void CDisplacerConfigDlg::FillControls() {
    const hart::SensorConfig& window = Record().sensorConfig;
    const auto read = [](const float& value) { return hart::PluginTransport().Known(value); };
    SetItemText(kWindowLower, read(window.windowLower) ? hart::Fixed3(window.windowLower) : std::string());
    SetItemText(kWindowUpper, read(window.windowUpper) ? hart::Fixed3(window.windowUpper) : std::string());
    ui::ComboBox list = GetCombo(kCurrentList);
    // An empty optional compares unequal to the off code, so an unread current takes the other
    // branch and shows as blank, not as off.
    if (excitationCode_ == ss::kExcitationOff) {
        list.SetCurSel(0);
        SetItemText(kCurrent, kOffText);
    } else {
        // A current read back need not be one of the list's steps, so the list loses its selection
        // and the edit shows the number: code 60 gives 1.247.
        list.SetCurSel(-1);
        // Nothing before the first record-14 answer.
        SetItemText(kCurrent, excitationCode_ ? hart::Fixed3(*excitationCode_ * ss::kMilliampPerCode) : "");
    }
}

// ---- The three configurations ----

void CDisplacerConfigDlg::ShowFixed(const FixedConfig& config) {
    for (int radio : {kSmallSignal, kLargeSignal, kCustom}) GetButton(radio).SetCheck(radio == config.radio ? 1 : 0);
    ui::ComboBox range = GetCombo(kRange);
    range.SetCurSel(-1);
    Item(kCurrentList).Enable(false);
    // Display only: WriteFixed sends kDisplacerExcitationCode, not this text, so the two must name
    // the same current.
    SetItemText(kCurrent, "1.247");
    GetCombo(kPolarity).SetCurSel(kDisplacerBipolar);
    range.ResetContent();
    range.AddString(config.item);
    range.SetCurSel(0);
    for (int id : {kRange, kPolarity, kCurrent}) Item(id).Enable(false);
}

void CDisplacerConfigDlg::OnSmallSignal() { ShowFixed(SmallSignal()); }

void CDisplacerConfigDlg::OnLargeSignal() { ShowFixed(LargeSignal()); }

// Starts from the polarity and current the controls already hold, for example bipolar after a
// fixed configuration. OnPolarityChanged has to run before the range is selected, because it
// rebuilds the list and drops the selection.
void CDisplacerConfigDlg::OnCustomConfig() {
    for (int radio : {kSmallSignal, kLargeSignal, kCustom}) GetButton(radio).SetCheck(radio == kCustom ? 1 : 0);
    for (int id : {kCurrentList, kPolarity, kCurrent}) Item(id).Enable(true);
    OnPolarityChanged();
    GetCombo(kRange).SetCurSel(0);
}

// Refilling leaves no range selected, so after a change of polarity the user must choose one again
// or WriteCustomConfig refuses. Without a polarity the list stays as it is.
void CDisplacerConfigDlg::OnPolarityChanged() {
    const int polarity = GetCombo(kPolarity).GetCurSel();
    if (polarity != kDisplacerUnipolar && polarity != kDisplacerBipolar) return;
    Item(kRange).Enable(true);
    ui::ComboBox range = GetCombo(kRange);
    range.ResetContent();
    for (const AdcRange& r : DisplacerRanges(polarity)) range.AddString(r.text);
}

void CDisplacerConfigDlg::OnExcitationChanged() {
    const int k = GetCombo(kCurrentList).GetCurSel();
    if (k < 0 || k > 10) return;
    Item(kCurrent).Enable(true);
    // Off locks the edit, since no number belongs to it; the other items leave it unlocked with a
    // preset the user may still alter. Item 3, for example, gives 0.6.
    if (k == 0) {
        SetItemText(kCurrent, kOffText);
        Item(kCurrent).Enable(false);
        return;
    }
    SetItemText(kCurrent, kDisplacerCurrentTexts[k]);
}

// The index alone is not enough, because a fixed configuration puts its one item at index 0 too;
// the text must match the polarity's table as well.
const CDisplacerConfigDlg::AdcRange* CDisplacerConfigDlg::ChosenRange() const {
    const std::span<const AdcRange> ranges = DisplacerRanges(GetCombo(kPolarity).GetCurSel());
    const int item = GetCombo(kRange).GetCurSel();
    // The list holds the polarity's ranges only in the custom configuration.
    if (item < 0 || static_cast<std::size_t>(item) >= ranges.size() ||
        GetCombo(kRange).GetItemText(item) != ranges[static_cast<std::size_t>(item)].text)
        return nullptr;
    return &ranges[static_cast<std::size_t>(item)];
}

std::optional<float> CDisplacerConfigDlg::RangeUpper() const {
    const AdcRange* r = ChosenRange();
    return r ? std::optional<float>(r->upper) : std::nullopt;
}

std::optional<float> CDisplacerConfigDlg::RangeLower() const {
    const AdcRange* r = ChosenRange();
    return r ? std::optional<float>(r->lower) : std::nullopt;
}

// ---- Writes ----

void CDisplacerConfigDlg::OnWrite() {
    if (GetButton(kSmallSignal).GetCheck() == 1) {
        WriteSmallSignalConfig();
    } else if (GetButton(kLargeSignal).GetCheck() == 1) {
        WriteLargeSignalConfig();
    } else if (GetButton(kCustom).GetCheck() == 1) {
        WriteCustomConfig();
    }
}

// The two reads follow the writes, so the page then shows the instrument's answer and not the
// request. The first failure stops the chain; a current already written stays in the instrument,
// since nothing here sends the old one back.
bool CDisplacerConfigDlg::SendConfig(std::uint8_t code, const ss::AdcPatternBytes& pattern, float upper,
                                     float lower) {
    hart::StartProgress(4);
    return ss::WriteExcitationCode(code) &&
           DisplacerAnswered(ss::kAdcConfigCommand, ss::AdcConfigRequest(pattern, upper, lower)) &&
           DisplacerAnswered(ss::kAdcReadCommand, hart::RequestWriter{}) && ReadExcitation();
}

// False means declined as well as failed; a declined question sends nothing and leaves the
// controls alone.
bool CDisplacerConfigDlg::WriteFixed(const FixedConfig& config) {
    if (ui::MessageBox(plugin::BoxOwner(), kQuestionText, kQuestionCaption, ui::kMbYesNo) != ui::kIdYes) return false;
    const ss::AdcPatternBytes pattern = ss::FixedAdcPattern(kDisplacerBand, kDisplacerMultiplier, config.gainCode,
                                                            kDisplacerOffset, kDisplacerReference);
    bool ok = false;
    {
        ui::WaitCursor wait;
        ok = SendConfig(kDisplacerExcitationCode, pattern, config.upper, config.lower);
    }
    // Filled after a failure too, because part of the chain may have brought new values. The edit
    // then shows the current as read in place of the preset text.
    FillControls();
    if (!ok)
        ui::MessageBox(plugin::BoxOwner(), kFixedFailedText, kWarningCaption, ui::kMbOk | ui::kMbIconError);
    return ok;
}

bool CDisplacerConfigDlg::WriteSmallSignalConfig() { return WriteFixed(SmallSignal()); }

bool CDisplacerConfigDlg::WriteLargeSignalConfig() { return WriteFixed(LargeSignal()); }

void CDisplacerConfigDlg::Refuse(const char* text) const {
    ui::MessageBox(plugin::BoxOwner(), text, kWarningCaption, ui::kMbOk | ui::kMbIconWarning);
}

// Each check shows its own box and returns before anything is sent. An empty current is caught
// ahead of ExcitationCodeOf so that it gets a message different from that of an unusable number.
bool CDisplacerConfigDlg::WriteCustomConfig() {
    const std::string current = GetItemText(kCurrent);
    if (current.empty()) {
        Refuse(kNoCurrentText);
        return false;
    }
    if (GetCombo(kPolarity).GetCurSel() < 0) {
        Refuse(kNoPolarityText);
        return false;
    }
    const AdcRange* range = ChosenRange();
    if (range == nullptr) {
        Refuse(kNoRangeText);
        return false;
    }
    // A current the instrument cannot take is not sent as another one.
    const std::optional<std::uint8_t> code = ExcitationCodeOf(current);
    if (!code) {
        Refuse(kUnreasonableText);
        return false;
    }
    // The pattern fitted for the range; 142 carries the range's bounds.
    ss::FitAdcWindow(range->upper, range->lower, ss::kAdcReference);
    bool ok = false;
    {
        ui::WaitCursor wait;
        // The fit's result is taken from AdcPattern, so FitAdcWindow must have run for this same
        // range before the send.
        ok = SendConfig(*code, ss::AdcPattern, range->upper, range->lower);
    }
    FillControls();
    if (!ok)
        ui::MessageBox(plugin::BoxOwner(), kCustomFailedText, kWarningCaption, ui::kMbOk | ui::kMbIconError);
    return ok;
}

plugin::PageEntry DisplacerConfigEntry(int button, int sub) {
    plugin::PageEntry e{button, sub, CDisplacerConfigDlg::kDialogId, "CDisplacerConfigDlg",
                        &plugin::MakePage<CDisplacerConfigDlg>};
    e.templateModule = std::string(kDisplacerConfigModule);
    return e;
}

}  // namespace tvx::pages::level
