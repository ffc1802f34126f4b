/*
 * Shows and edits an instrument's model, product number, nameplate and medium values. The
 * constructor registers how each control is filled from the record and which command writes each
 * group of edits. The record has room for one medium's pairs at a time, so ReadDevice reads gas
 * and liquid in turn and keeps copies in gas_ and liquid_, with gasRead_ and liquidRead_ telling
 * whether they are valid. The fills and unit labels draw on these copies, and WriteMedium renews
 * them after a successful write.
 */
#include "tvx/pages/flow/production_info_dlg.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <span>
#include <vector>
#include <optional>
#include <string>

#include "tvx/hart/families/flow_layouts.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/plugin/plugin.h"
#include "tvx/pages/flow/flow_conversion.h"
#include "tvx/process/process.h"
#include "tvx/texts/texts.h"
#include "ui/app.h"

namespace tvx::pages::flow {

using hart::RequestWriter;
using plugin::Entries;
using plugin::FieldFill;
using plugin::FilledValue;
using plugin::FillSource;

namespace {

// Commands 13, 12 and 172 plus three medium reads; keep this in step with the calls in ReadDevice.
constexpr int kReadSteps = 6;
constexpr int kReadMedium = hart::FlowLayouts<hart::DeviceRecord>::kReadMedium;
constexpr int kWriteMedium = hart::FlowLayouts<hart::DeviceRecord>::kWriteMedium;
constexpr std::uint8_t kUnitGramPerCm3 = 91, kUnitKgPerM3 = 92, kUnitMpa = 237, kUnitKelvin = 35;
// Counts of characters, not of bytes in the packed form.
constexpr std::size_t kModelChars = 16, kMessageChars = 32, kTagChars = 8;
constexpr int kMonths = 12, kDays = 31;
// The positions of the medium list: 0 gas, 1 liquid.
constexpr int kGasPosition = 0, kLiquidPosition = 1;

std::string Trimmed(std::string_view text) {
    // Only blanks and tabs count as padding, and text made of nothing else gives an empty string.
    const std::size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string_view::npos) return {};
    const std::size_t end = text.find_last_not_of(" \t");
    return std::string(text.substr(begin, end - begin + 1));
}

// The length of the UTF-8 character starting at text[i], 0 when the bytes
// there are no whole character.
std::size_t CharacterLength(std::string_view text, std::size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    // 0xC0 and 0xC1 could only start overlong forms, and leads above 0xF4 lie beyond the Unicode
    // range, so both keep length 0.
    if (lead < 0x80) length = 1;
    else if ((lead & 0xE0) == 0xC0 && lead >= 0xC2) length = 2;
    else if ((lead & 0xF0) == 0xE0) length = 3;
    else if ((lead & 0xF8) == 0xF0 && lead <= 0xF4) length = 4;
    // Has to come before the loop below, which reads up to text[i + length - 1].
    if (length == 0 || i + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k)
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 0;
    return length;
}

// Any other type gives -1, which selects nothing in the list and makes EnableMediumEdits disable
// both sets of edits.
int MediumPosition(std::uint8_t type) {
    if (type == hart::kMediumGas) return kGasPosition;
    if (type == hart::kMediumLiquid) return kLiquidPosition;
    return -1;
}

}  // namespace

// The text ends at the first NUL or 0xFF. Control characters and broken UTF-8 are dropped, then
// the ends are trimmed: the bytes 41 42 07 20 00 58 give "AB".
std::string CProductionInfoDlg::NameplateText(std::span<const char> field) {
    std::string raw;
    for (char c : field) {
        if (c == '\0' || static_cast<unsigned char>(c) == 0xFF) break;
        raw.push_back(c);
    }
    std::string text;
    for (std::size_t i = 0; i < raw.size();) {
        const std::size_t length = CharacterLength(raw, i);
        const auto lead = static_cast<unsigned char>(raw[i]);
        if (length == 0 || (length == 1 && (lead < 0x20 || lead == 0x7F))) {
            ++i;   // no text: left out
            continue;
        }
        text.append(raw, i, length);
        i += length;
    }
    return Trimmed(text);
}

// Fills the fixed eight bytes with whole characters and pads with blanks. Of three 3-byte
// characters two fit; the third would end at byte 9, so two blanks follow instead of a cut
// character.
std::array<std::uint8_t, 8> CProductionInfoDlg::NameplateBytes(std::string_view text) {
    std::array<std::uint8_t, 8> bytes;
    bytes.fill(' ');
    std::size_t used = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = CharacterLength(text, i);
        if (length == 0) {
            ++i;
            continue;
        }
        // Stops rather than skips, so a shorter later character cannot move up into the gap.
        if (used + length > bytes.size()) break;
        for (std::size_t k = 0; k < length; ++k) bytes[used++] = static_cast<std::uint8_t>(text[i + k]);
        i += length;
    }
    return bytes;
}

// Turns a stored date byte into a list position, or -1 when it lies outside the list. For months,
// with offset 1 and 12 items, 12 gives 11, while 0 and 13 give -1.
int CProductionInfoDlg::DatePosition(std::uint8_t byte, int offset, int items) {
    const int position = static_cast<int>(byte) - offset;
    return position >= 0 && position < items ? position : -1;
}

// Inverse of DatePosition: position 11 with offset 1 gives 12. Without a selection, or when the
// sum does not fit a byte, the byte read earlier is kept, so an odd date survives a write of other
// fields.
std::uint8_t CProductionInfoDlg::DateByte(int position, int offset, std::uint8_t asRead) {
    if (position < 0) return asRead;
    const int byte = position + offset;
    return byte <= 0xFF ? static_cast<std::uint8_t>(byte) : asRead;
}

// Returns a copy, because the next medium read replaces the pairs in the record.
CProductionInfoDlg::MediumPairs CProductionInfoDlg::PairsOfRecord() {
    const hart::MediumRecord& m = Record().mediumRecord;
    return {{m.unit1, m.unit2, m.unit3}, {m.value1, m.value2, m.value3}};
}

const ProductionInfoOptions& CProductionInfoDlg::Options() const {
    return Entry().options.Get<ProductionInfoOptions>();
}

std::vector<FieldFill> CProductionInfoDlg::ProductFills() {
    // Both end years are in the list, hence the 1.
    constexpr int kYears = kLastYear - kFirstYear + 1;
    const auto date = [](int which, int offset, int items, bool factory) {
        // Captures by value, since the returned function runs after this factory's parameters are
        // gone.
        return [=](const FillSource& s) {
            const auto& d = factory ? s.record.nameplate.manufactureDate : s.record.nameplate.installDate;
            // Known is asked before the bytes are used, so a date that was not read is not shown
            // as a real one.
            if (!s.Known(d)) return plugin::UnreadValue(true);
            FilledValue v;
            v.isSelection = true;
            v.selection = DatePosition(d[static_cast<std::size_t>(which)], offset, items);
            return v;
        };
    };
    const auto text = [](std::string shown) {
        FilledValue v;
        v.text = std::move(shown);
        return v;
    };
    return {
        {kModel, [text](const FillSource& s) {
             if (!s.Known(s.record.descriptor)) return plugin::UnreadValue();
             std::string model = plugin::RecordText(s.record.descriptor);
             return text(model.substr(0, kModelChars));
         }},
        {kProductNumber, [text](const FillSource& s) {
             if (!s.Known(s.record.message)) return plugin::UnreadValue();
             return text(Trimmed(plugin::RecordText(s.record.message)));
         }},
        {kInspector, [text](const FillSource& s) {
             if (!s.Known(s.record.nameplate.inspector)) return plugin::UnreadValue();
             return text(NameplateText(s.record.nameplate.inspector));
         }},
        {kFloatNumber, [text](const FillSource& s) {
             if (!s.Known(s.record.nameplate.displacerNo)) return plugin::UnreadValue();
             return text(NameplateText(s.record.nameplate.displacerNo));
         }},
        {kFactoryYear, date(0, kYearByteOfFirst, kYears, true)},
        {kFactoryMonth, date(1, 1, kMonths, true)},
        {kFactoryDay, date(2, 1, kDays, true)},
        {kInstallYear, date(0, kYearByteOfFirst, kYears, false)},
        {kInstallMonth, date(1, 1, kMonths, false)},
        {kInstallDay, date(2, 1, kDays, false)},
    };
}

// Command 18 writes tag, descriptor and date together. The model is kept in the descriptor, so tag
// and date have to go back from the record or a change of model would overwrite them.
void CProductionInfoDlg::ModelRequest(RequestWriter& r, const Entries& e) {
    const hart::DeviceRecord& record = Record();
    r.RecordPacked(record.tag, kTagChars).Packed(e.Text(kModel), kModelChars);
    r.RecordBytes(record.date);
}

// One command carries the whole nameplate: 8 bytes inspector, 3 factory date, 3 installation date,
// 8 float number. The order is year, month, day, as in the record's arrays, and has to stay as it
// is.
void CProductionInfoDlg::NameplateRequest(RequestWriter& r, const Entries& e) {
    const hart::Nameplate& plate = Record().nameplate;
    // A date list without a selection gives its part as read, and only so.
    for (int id : {kFactoryYear, kFactoryMonth, kFactoryDay})
        if (e.Selection(id) < 0) r.Requires(plate.manufactureDate);
    for (int id : {kInstallYear, kInstallMonth, kInstallDay})
        if (e.Selection(id) < 0) r.Requires(plate.installDate);
    const auto inspector = NameplateBytes(e.Text(kInspector));
    r.Bytes(inspector);
    // An empty selection sends the byte as read, which is why the loops above require the date to
    // be known.
    r.Byte(DateByte(e.Selection(kFactoryYear), kYearByteOfFirst, plate.manufactureDate[0]));
    r.Byte(DateByte(e.Selection(kFactoryMonth), 1, plate.manufactureDate[1]));
    r.Byte(DateByte(e.Selection(kFactoryDay), 1, plate.manufactureDate[2]));
    r.Byte(DateByte(e.Selection(kInstallYear), kYearByteOfFirst, plate.installDate[0]));
    r.Byte(DateByte(e.Selection(kInstallMonth), 1, plate.installDate[1]));
    r.Byte(DateByte(e.Selection(kInstallDay), 1, plate.installDate[2]));
    const auto floatNumber = NameplateBytes(e.Text(kFloatNumber));
    r.Bytes(floatNumber);
}

// The product number lives in the message field, which ProductFills reads back from the record.
void CProductionInfoDlg::ProductNumberRequest(RequestWriter& r, const Entries& e) {
    r.Packed(e.Text(kProductNumber), kMessageChars);
}

CProductionInfoDlg::CProductionInfoDlg(const plugin::PageEntry& entry) : MenuPage(entry) {
    const auto text = [](std::string shown) {
        FilledValue v;
        v.text = std::move(shown);
        return v;
    };
    // The medium's edits: the record for the medium it is set to, what the
    // page read of the other.
    const auto value = [this, text](int index, bool gasEdit) {
        // Holds this rather than the pairs themselves, so a fill sees what ReadDevice or
        // WriteMedium stored last, not the state at construction.
        return [this, text, index, gasEdit](const FillSource& s) {
            const hart::MediumRecord& m = s.record.mediumRecord;
            if (!s.Known(m.mediumType)) return plugin::UnreadValue();
            const bool own = gasEdit ? m.mediumType == hart::kMediumGas : m.mediumType == hart::kMediumLiquid;
            // With a medium that is neither gas nor liquid, the gas edits show the record's
            // values.
            const bool otherGas = gasEdit && m.mediumType != hart::kMediumLiquid && m.mediumType != hart::kMediumGas;
            float shown = gasEdit ? gas_.values[static_cast<std::size_t>(index)]
                                  : liquid_.values[static_cast<std::size_t>(index)];
            if (own || otherGas) {
                // The index follows the record's order: density, pressure, temperature for gas;
                // liquid density, float density for liquid.
                const float* values[] = {&m.value1, &m.value2, &m.value3};
                if (!s.Known(*values[index])) return plugin::UnreadValue();
                shown = *values[index];
            } else if (!(gasEdit ? gasRead_ : liquidRead_)) {
                // The other medium's values this showing did not read.
                return plugin::UnreadValue();
            }
            return text(MediumValueText(shown));
        };
    };
    std::vector<FieldFill> fills = ProductFills();
    fills.insert(fills.end(), {
        {kMediumList, [](const FillSource& s) {
             if (!s.Known(s.record.mediumRecord.mediumType)) return plugin::UnreadValue(true);
             FilledValue v;
             v.isSelection = true;
             v.selection = MediumPosition(s.record.mediumRecord.mediumType);
             return v;
         }},
        {kGasDensity, value(0, true)},
        {kGasPressure, value(1, true)},
        {kGasTemperature, value(2, true)},
        {kLiquidDensity, value(0, false)},
        {kFloatDensity, value(1, false)},
    });
    SetFills(std::move(fills));
    // Failed writes are not reported: the refill shows what the record holds.
    const auto quietly = [](int command, std::function<void(RequestWriter&, const Entries&)> fill) {
        const auto send = plugin::Sends(command, std::move(fill));
        return [send](const Entries& e) {
            send(e);
            return true;
        };
    };
    // Controls are grouped by the command that carries them. The medium group has its own
    // function, since a change of medium may need two requests.
    SetEditGroups({
        {{kModel}, quietly(18, &ModelRequest)},
        {std::vector<int>(kNameplateControls.begin(), kNameplateControls.end()), quietly(173, &NameplateRequest)},
        {{kProductNumber}, quietly(17, &ProductNumberRequest)},
        {{kMediumList, kGasDensity, kGasPressure, kGasTemperature, kLiquidDensity, kFloatDensity},
         [this](const Entries& e) {
             WriteMedium(e);
             return true;
         }},
    });
}

void CProductionInfoDlg::InitPage() {
    ui::ComboBox medium = GetCombo(kMediumList);
    // The order of these two items must match kGasPosition and kLiquidPosition.
    medium.AddString("气体");
    medium.AddString("液体");
    AddDateItems();
    OnNotify(kMediumList, ui::Notify::SelChange, [this] { OnMediumChanged(); });
    OnClick(kResetButton, [this] { OnResetTotalizer(); });
    OnClick(kHelperButton, [this] { OnHelperTool(); });
}

void CProductionInfoDlg::AddDateItems() {
    char item[16];
    for (int id : {kFactoryYear, kInstallYear}) {
        ui::ComboBox years = GetCombo(id);
        // The first item is kFirstYear, so position 0 corresponds to kYearByteOfFirst in the date
        // bytes.
        for (int year = kFirstYear; year <= kLastYear; ++year) years.AddString(std::to_string(year));
    }
    for (int id : {kFactoryMonth, kInstallMonth}) {
        ui::ComboBox months = GetCombo(id);
        for (int month = 1; month <= kMonths; ++month) {
            // Position 0 is "01", which is why months and days use offset 1 when converted.
            std::snprintf(item, sizeof item, "%02d", month);
            months.AddString(item);
        }
    }
    for (int id : {kFactoryDay, kInstallDay}) {
        ui::ComboBox days = GetCombo(id);
        for (int day = 1; day <= kDays; ++day) {
            std::snprintf(item, sizeof item, "%02d", day);
            days.AddString(item);
        }
    }
}

int CProductionInfoDlg::ReadDevice() {
    const int reads[] = {13, 12, 172, kReadMedium};
    hart::PluginTransport().Withdraw(reads);
    // Cleared before the first command, so that an early return leaves no pairs of an earlier
    // reading marked as valid.
    gasRead_ = liquidRead_ = false;
    hart::StartProgress(kReadSteps);
    hart::SetRequestLength(0);
    // A failure here ends the reading at once. The medium reads below go on after a failure and
    // only lower the result.
    for (int command : {13, 12, 172})
        if (!hart::RunHartCommand(command)) return 0;
    bool ok = true;
    hart::SetRequestLength(1);
    hart::SetRequestByte(0, hart::kMediumGas);
    if (hart::RunHartCommand(kReadMedium)) {
        // Copied now, because the liquid read below reuses the same fields of the record.
        gas_ = PairsOfRecord();
        gasRead_ = true;
    } else {
        ok = false;
    }
    hart::SetRequestLength(1);
    hart::SetRequestByte(0, hart::kMediumLiquid);
    if (hart::RunHartCommand(kReadMedium)) {
        const MediumPairs read = PairsOfRecord();
        // A liquid has only two pairs, its own density and the float's; the third is not taken
        // over.
        for (std::size_t k = 0; k < 2; ++k) liquid_.units[k] = read.units[k], liquid_.values[k] = read.values[k];
        liquidRead_ = true;
    } else {
        ok = false;
    }
    // The record ends holding the instrument's own medium.
    hart::SetRequestLength(1);
    hart::SetRequestByte(0, Record().mediumRecord.mediumType);
    if (!hart::RunHartCommand(kReadMedium)) {
        // The pairs the record holds are the last medium read's, which need
        // not be the instrument's own: none is shown or sent back as read.
        hart::MediumRecord& m = Record().mediumRecord;
        hart::HartTransport& transport = hart::PluginTransport();
        // Marking the pairs unknown makes the fills for the instrument's own medium show them as
        // unread.
        for (const std::uint8_t* unit : {&m.unit1, &m.unit2, &m.unit3}) transport.SetKnown(unit, sizeof *unit, false);
        for (const float* value : {&m.value1, &m.value2, &m.value3}) transport.SetKnown(value, sizeof *value, false);
        ok = false;
    }
    return ok ? 1 : 0;
}

// The base class fills the controls first; unit labels and enabling are added here. Only the
// labels of the medium in use are set, and an unknown type takes the gas branch.
void CProductionInfoDlg::FillControls() {
    MenuPage::FillControls();
    const std::uint8_t type = Record().mediumRecord.mediumType;
    const int gasLabels[] = {19029, 19030, 19031};
    if (type == hart::kMediumLiquid) {
        SetItemText(19127, std::string(UnitName(liquid_.units[0])));
        SetItemText(19128, std::string(UnitName(liquid_.units[1])));
    } else {
        for (std::size_t k = 0; k < 3; ++k) SetItemText(gasLabels[k], std::string(UnitName(gas_.units[k])));
    }
    EnableMediumEdits(MediumPosition(type));
}

// Both loops run for every selection, so choosing one medium also disables the other's edits; -1
// disables all five.
void CProductionInfoDlg::EnableMediumEdits(int selection) {
    for (int id : {kGasDensity, kGasPressure, kGasTemperature}) Item(id).Enable(selection == kGasPosition);
    for (int id : {kLiquidDensity, kFloatDensity}) Item(id).Enable(selection == kLiquidPosition);
}

// Follows the list alone; nothing is sent until the group is written.
void CProductionInfoDlg::OnMediumChanged() { EnableMediumEdits(GetCombo(kMediumList).GetCurSel()); }

// Checks only the edits of the given medium. A type that is neither gas nor liquid has none and
// passes.
bool CProductionInfoDlg::MediumValuesValid(const Entries& e, std::uint8_t type) const {
    std::vector<int> controls;
    if (type == hart::kMediumGas) controls = {kGasDensity, kGasPressure, kGasTemperature};
    if (type == hart::kMediumLiquid) controls = {kLiquidDensity, kFloatDensity};
    for (int id : controls) {
        const std::optional<double> number = e.Number(id);
        // Written as !(x > 0) so that NaN fails too. The float check refuses entries such as 1e39,
        // which fit a double but not the float that is sent.
        if (!number || !(*number > 0.0) || !std::isfinite(static_cast<float>(*number))) return false;
    }
    return true;
}

// Works in two steps: a new medium is set first with the record's own pairs, then the entries are
// sent for whichever medium the record names afterwards. Entries are checked before each step.
bool CProductionInfoDlg::WriteMedium(const Entries& e) {
    const int selection = e.Selection(kMediumList);
    // A changed list without a selection counts as no new medium, so the value chosen below is
    // then not used.
    const bool newMedium = e.Changed(kMediumList) && selection >= 0;
    const std::uint8_t chosen = selection == kGasPosition ? hart::kMediumGas : hart::kMediumLiquid;
    const auto refuse = [] {
        ui::MessageBox(plugin::BoxOwner(), kInvalidMediumText, kResetCaption, ui::kMbOk | ui::kMbIconWarning);
        return false;
    };
    // Nothing of the group goes out with values the instrument would divide by.
    if (!MediumValuesValid(e, newMedium ? chosen : Record().mediumRecord.mediumType)) return refuse();
    if (newMedium) {
        // The values go back as read, and only so.
        const hart::MediumRecord& m = Record().mediumRecord;
        RequestWriter r;
        r.Guard().Byte(chosen);
        r.RecordByte(m.unit1).RecordFloat(m.value1).RecordByte(m.unit2).RecordFloat(m.value2);
        r.RecordByte(m.unit3).RecordFloat(m.value3);
        // The result is not tested here; the type read from the record below decides how to go on.
        hart::SendRequest(kWriteMedium, r);
    }
    // By the medium the instrument is set to now (the old one when the
    // selection was refused).
    const std::uint8_t type = Record().mediumRecord.mediumType;
    // There are no edits to send for an unknown medium.
    if (type != hart::kMediumGas && type != hart::kMediumLiquid) return true;
    // Not a repeat of the first check: if a switch from gas to liquid was refused, only the liquid
    // entries have been checked, and the gas numbers are dereferenced below.
    if (!MediumValuesValid(e, type)) return refuse();
    RequestWriter r;
    r.Guard().Byte(type);
    if (type == hart::kMediumLiquid) {
        r.Byte(kUnitGramPerCm3).Float(static_cast<float>(*e.Number(kLiquidDensity)));
        r.Byte(kUnitGramPerCm3).Float(static_cast<float>(*e.Number(kFloatDensity)));
        // The zero pair fills the third place, so a liquid request has the same three pairs as a
        // gas one.
        r.Byte(0).Float(0.0f);
    } else {
        r.Byte(kUnitKgPerM3).Float(static_cast<float>(*e.Number(kGasDensity)));
        r.Byte(kUnitMpa).Float(static_cast<float>(*e.Number(kGasPressure)));
        r.Byte(kUnitKelvin).Float(static_cast<float>(*e.Number(kGasTemperature)));
    }
    if (!hart::SendRequest(kWriteMedium, r)) return false;
    // Taken after the successful write, so the copies and their unit labels follow the record. A
    // failed write returns earlier and leaves them alone.
    const MediumPairs echo = PairsOfRecord();
    if (type == hart::kMediumGas) {
        gas_ = echo;
    } else {
        for (std::size_t k = 0; k < 2; ++k) liquid_.units[k] = echo.units[k], liquid_.values[k] = echo.values[k];
    }
    return true;
}

// The request carries no entries, only what Guard adds. The user gets a box after success and
// failure alike, with the outcome in its text.
void CProductionInfoDlg::OnResetTotalizer() {
    RequestWriter r;
    r.Guard();
    const bool ok = hart::SendRequest(kTotalizerReset, r) != 0;
    const std::string text = std::string("\"") + kResetPhrase + "\"" + (ok ? "操作成功!" : "操作失败!");
    ui::MessageBox(*this, text, kResetCaption, ui::kMbOk | ui::kMbIconWarning);
}

void CProductionInfoDlg::OnHelperTool() { StartHelper(Options().helperProgram); }

void CProductionInfoDlg::StartHelper(const std::string& helperProgram) {
    const std::filesystem::path program = std::filesystem::path(texts::ProgramFolder()) / helperProgram;
    // A started program gives no message; every other result leads to the same box, which names
    // the full path that was tried.
    if (process::StartDetached(program) == process::StartResult::Started) return;
    ui::MessageBox(*this, kMissingProgramText + program.string(), kResetCaption, ui::kMbOk | ui::kMbIconWarning);
}

}  // namespace tvx::pages::flow
