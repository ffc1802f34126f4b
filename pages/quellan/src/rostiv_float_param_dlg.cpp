/*
 * Shows and writes the float, density, nameplate, installation and product number data of one
 * instrument. The table choices_ ties each list box to its codes and to its byte in the record;
 * the fills use it to find a selection and PutCode uses it to turn the selection back into a code.
 * A request carries its whole group, so unchanged fields are sent along with the edited one.
 * WriteChanges therefore refuses a group with an unread field, and it sends the changed groups in
 * an order where some depend on earlier ones.
 */
#include "tvx/pages/quellan/rostiv_float_param_dlg.h"

#include <cfloat>
#include <cmath>
#include <numeric>
#include <optional>
#include <string>
#include <utility>

#include "tvx/hart/codecs.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/pages/level/displacer_param_dlg.h"
#include "tvx/pages/quellan/quellan_displacer_param_dlg.h"
#include "tvx/pages/quellan/rostiv_units.h"
#include "tvx/plugin/field_text.h"
#include "tvx/plugin/plugin.h"
#include "ui/app.h"

namespace tvx::pages::quellan::rostiv {

using tvx::hart::DeviceRecord;
using tvx::hart::RequestWriter;
using tvx::hart::RostivRecord;
using tvx::plugin::Entries;
using tvx::plugin::FieldFill;
using tvx::plugin::FilledValue;
using tvx::plugin::FillSource;
using DisplacerTexts = tvx::pages::level::CDisplacerParamDlg;

namespace {

// HART packs four six-bit characters into three bytes, so these 32 characters take 24 bytes in the
// request.
constexpr std::size_t kRostivMessageChars = 32;
// The items of the year, month and day boxes (2000 to 2035, 1 to 12, 1 to 31).
constexpr std::array<int, 3> kRostivDateItems{36, 12, 31};
// Matched by index with kInstallation and with the member list in the constructor, so all three
// must keep the same order. Index 1, for example, is the nominal pressure with 20 items.
constexpr std::array<int, 7> kRostivInstallationItems{3, 20, 3, 5, 2, 3, 3};
constexpr int kRostivMaterialItems = 5, kRostivTypeItems = 3;

// Returns a reference into the record it was given, so the getters built on it can hand out the
// field itself and not a copy.
const RostivRecord& RostivPart(const DeviceRecord& record) { return record; }

// For boxes whose code equals the list position: a count of 3 gives 0, 1, 2.
std::vector<int> RostivIndexes(int count) {
    std::vector<int> codes(static_cast<std::size_t>(count));
    std::iota(codes.begin(), codes.end(), 0);
    return codes;
}

// A typed value as the float it is sent as: nothing for an empty or
// non-numeric text, or one no float holds.
std::optional<float> RostivTyped(const Entries& e, int control) {
    const std::optional<double> v = e.Number(control);
    // The range is tested on the double before the cast, because converting a double beyond the
    // float range is undefined. 1e39 is refused here and does not reach the cast.
    if (!v || !std::isfinite(*v) || std::fabs(*v) > FLT_MAX) return std::nullopt;
    return static_cast<float>(*v);
}

// The check of a group: when anything in `group` changed, every control of
// `numbers` holds a number; else "数据不合理 ! ! !" and the update is refused.
std::function<bool(const Entries&)> RostivNumbersChecked(std::vector<int> group, std::vector<int> numbers) {
    return [group = std::move(group), numbers = std::move(numbers)](const Entries& e) {
        bool changed = false;
        for (int id : group) changed = changed || e.Changed(id);
        // An untouched group passes even with empty number boxes, so it does not hold up changes
        // made elsewhere on the page.
        if (!changed) return true;
        for (int id : numbers) {
            // Tests for a value being present; a typed 0 counts as a number.
            if (RostivTyped(e, id)) continue;
            ui::MessageBox(tvx::plugin::BoxOwner(), DisplacerTexts::kUnreasonableText, DisplacerTexts::kWarningCaption,
                           ui::kMbOk | ui::kMbIconWarning);
            return false;
        }
        return true;
    };
}

// The first characters of a text that fit into the nameplate's eight bytes
// (never a character cut in two), zero-filled.
std::array<std::uint8_t, CDisplacerParamDlg::kNameplateChars> RostivNameplateText(const std::string& text) {
    // The zeros behind a short text come from this initialisation: "ABC" leaves five zero bytes.
    std::array<std::uint8_t, CDisplacerParamDlg::kNameplateChars> bytes{};
    CopyTextToBuffer(bytes.data(),
                     tvx::pages::quellan::CDisplacerParamDlg::CutToBytes(text, CDisplacerParamDlg::kNameplateChars),
                     bytes.size());
    return bytes;
}

FilledValue RostivFloatText(float value) { return FilledValue{tvx::hart::FormatFloat(value, 3)}; }

// A field shown only as read: nothing while no answer of this showing
// brought the record's value it shows.
template <class Get, class Format>
tvx::plugin::FieldFormat RostivReadFill(Get get, Format format) {
    // get and format are captured by value because the returned fill outlives this call. get has
    // to return a reference to the record's field, since Known is asked about that field.
    return [get, format](const FillSource& s) {
        if (!s.Known(get(s.record))) return tvx::plugin::UnreadValue();
        return format(get(s.record));
    };
}

}  // namespace

CDisplacerParamDlg::CDisplacerParamDlg(const tvx::plugin::PageEntry& entry) : MenuPage(entry) {
    // A field that none of these commands brings counts as unread: its fill shows nothing and its
    // group is refused on writing. A new field on the page may therefore need its command added
    // here.
    SetReadCommands({12, 128, 144, 172, 174});

    // Turns a pointer to a FloatBall member into a getter for the whole record, so the table rows
    // below need no lambda each.
    const auto floatCode = [](std::uint8_t tvx::hart::FloatBall::*field) {
        return [field](const DeviceRecord& r) -> const std::uint8_t& { return RostivPart(r).floatBall.*field; };
    };
    // The order of the codes is the order of the items in the box. For the depth unit, position 1
    // stands for code 48, and a record holding 45 selects position 2.
    choices_ = {
        {kDepthUnit, {49, 48, 45}, floatCode(&tvx::hart::FloatBall::depthUnit)},
        {kVolumeUnit, {0, 1}, floatCode(&tvx::hart::FloatBall::volumeUnit)},
        {kWeightUnit, {0, 1}, floatCode(&tvx::hart::FloatBall::weightUnit)},
        {kMaterial, RostivIndexes(kRostivMaterialItems), floatCode(&tvx::hart::FloatBall::material)},
        {kFloatType, RostivIndexes(kRostivTypeItems), floatCode(&tvx::hart::FloatBall::type)},
        {kDensityUnit, {90, 91}, [](const DeviceRecord& r) -> const std::uint8_t& { return RostivPart(r).mediumDensity.unit; }},
    };
    // Dates are kept as list positions, not as calendar numbers: the year 2035 is code 35, and day
    // 31 is code 30.
    for (std::size_t i = 0; i < 3; ++i) {
        choices_.push_back({kManufactureDate[i], RostivIndexes(kRostivDateItems[i]),
                            [i](const DeviceRecord& r) -> const std::uint8_t& { return r.nameplate.manufactureDate[i]; }});
        choices_.push_back({kInstallDate[i], RostivIndexes(kRostivDateItems[i]),
                            [i](const DeviceRecord& r) -> const std::uint8_t& { return r.nameplate.installDate[i]; }});
    }
    constexpr std::array<std::uint8_t RostivRecord::*, 7> installation{
        &RostivRecord::mountingForm,   &RostivRecord::nominalPressure, &RostivRecord::explosionProtection,
        &RostivRecord::mediumTemperatureRange, &RostivRecord::connectionType, &RostivRecord::bodyMaterial,
        &RostivRecord::connectionSize};
    // Captures the member pointer by value, so each getter keeps its own field after the loop has
    // moved on.
    for (std::size_t i = 0; i < kInstallation.size(); ++i) {
        const auto field = installation[i];
        choices_.push_back({kInstallation[i], RostivIndexes(kRostivInstallationItems[i]),
                            [field](const DeviceRecord& r) -> const std::uint8_t& { return RostivPart(r).*field; }});
    }

    const auto text = [](const auto& field) { return FilledValue{tvx::plugin::RecordText(field)}; };
    std::vector<FieldFill> fills{
        {kProductNumber, tvx::plugin::RecordTextOf(&DeviceRecord::message)},
        {kDepth, RostivReadFill([](const DeviceRecord& r) -> const float& { return RostivPart(r).floatBall.depth; },
                                RostivFloatText)},
        {kVolume, RostivReadFill([](const DeviceRecord& r) -> const float& { return RostivPart(r).floatBall.volume; },
                                 RostivFloatText)},
        {kWeight, RostivReadFill([](const DeviceRecord& r) -> const float& { return RostivPart(r).floatBall.weight; },
                                 RostivFloatText)},
        {kDensity,
         RostivReadFill([](const DeviceRecord& r) -> const float& { return RostivPart(r).mediumDensity.density; },
                        RostivFloatText)},
        {kModel, RostivReadFill([](const DeviceRecord& r) -> const auto& { return r.nameplate.inspector; }, text)},
        {kFloatNumber, RostivReadFill([](const DeviceRecord& r) -> const auto& { return r.nameplate.displacerNo; }, text)},
    };
    // A code beyond its box's list shows no selection; the record keeps it.
    // A code no read of this showing brought shows none either.
    for (const Choice& c : choices_)
        fills.push_back({c.control, [c](const FillSource& s) {
                             // Must come before the search: an unread byte may happen to equal a
                             // valid code and would then show a selection that no answer supports.
                             if (!s.Known(c.code(s.record))) return tvx::plugin::UnreadValue(true);
                             FilledValue v;
                             v.isSelection = true;
                             const int code = c.code(s.record);
                             // Compares codes, not positions. Density unit code 91 selects
                             // position 1, while 92 matches nothing and leaves the box without a
                             // selection.
                             for (std::size_t i = 0; i < c.codes.size(); ++i)
                                 if (c.codes[i] == code) v.selection = static_cast<int>(i);
                             return v;
                         }});
    SetFills(std::move(fills));

    // These lists serve both the edit groups below and WriteChanges, so a control added to one
    // takes part in change detection and in the unread test alike.
    floatGroup_ = {kDepth, kDepthUnit, kVolume, kVolumeUnit, kWeight, kWeightUnit, kMaterial, kFloatType};
    nameplateGroup_ = {kModel, kFloatNumber};
    nameplateGroup_.insert(nameplateGroup_.end(), kManufactureDate.begin(), kManufactureDate.end());
    nameplateGroup_.insert(nameplateGroup_.end(), kInstallDate.begin(), kInstallDate.end());
    densityGroup_ = {kDensity, kDensityUnit};
    installationGroup_.assign(kInstallation.begin(), kInstallation.end());
    // A group holding a field no read brought is the read failure's to
    // refuse, not the number check's.
    const auto checked = [this](const std::vector<int>& group, std::vector<int> numbers) {
        // The unread test stands first so that it can bypass the number check. If the depth was
        // not read and the volume is edited, the empty depth box would otherwise bring up the
        // number warning in place of the read failure.
        return [this, group, check = RostivNumbersChecked(group, std::move(numbers))](const Entries& e) {
            return CarriesUnread(tvx::plugin::EditGroup{group, {}}) || check(e);
        };
    };
    // Only the groups that send typed floats have a check. The others consist of text, which is
    // cut to fit, and of list codes, for which PutCode has a fallback. The order here is not the
    // sending order, which WriteChanges sets.
    SetEditGroups({
        {floatGroup_, [this](const Entries& e) { return WriteFloat(e); },
         checked(floatGroup_, {kDepth, kVolume, kWeight})},
        {{kProductNumber}, [this](const Entries& e) { return WriteProductNumber(e); }},
        {nameplateGroup_, [this](const Entries& e) { return WriteNameplate(e); }},
        {densityGroup_, [this](const Entries& e) { return WriteDensity(e); }, checked(densityGroup_, {kDensity})},
        {installationGroup_, [this](const Entries& e) { return WriteInstallation(e); }},
    });
}

const CDisplacerParamDlg::Choice& CDisplacerParamDlg::ChoiceAt(int control) const {
    for (const Choice& c : choices_)
        if (c.control == control) return c;
    // The first entry is the depth unit. A control passed to PutCode without a row in choices_
    // would be sent with that box's selection and codes, so each new list box needs its row.
    return choices_.front();   // every box of the page is in the table
}

// Writes one byte whichever branch is taken, so the layout of a request does not depend on the
// selections. Density unit position 0 sends 90; with no selection and 92 in the record, 92 goes
// back unchanged.
void CDisplacerParamDlg::PutCode(RequestWriter& r, int control, const Entries& e) const {
    const Choice& choice = ChoiceAt(control);
    const int s = e.Selection(choice.control);
    if (s >= 0 && static_cast<std::size_t>(s) < choice.codes.size()) {
        r.Byte(static_cast<std::uint8_t>(choice.codes[static_cast<std::size_t>(s)]));
    } else {
        r.RecordByte(choice.code(Record()));
    }
}

bool CDisplacerParamDlg::AnyChanged(std::initializer_list<int> ids) const {
    for (int id : ids)
        if (CurrentEntries().Changed(id)) return true;
    return false;
}

bool CDisplacerParamDlg::AnyChanged(const std::vector<int>& ids) const {
    for (int id : ids)
        if (CurrentEntries().Changed(id)) return true;
    return false;
}

bool CDisplacerParamDlg::WriteProductNumber(const Entries& e) {
    RequestWriter r;
    // The product number is kept in the instrument's message, the same field its box is filled
    // from.
    r.Packed(e.Text(kProductNumber), kRostivMessageChars);
    return tvx::hart::SendRequest(kCommandMessage, r);
}

bool CDisplacerParamDlg::WriteDensity(const Entries& e) {
    const std::optional<float> density = RostivTyped(e, kDensity);
    if (!density) return false;   // refused by the check before anything was sent
    RequestWriter r;
    r.Guard();
    // The unit goes ahead of its value, as in the float request.
    PutCode(r, kDensityUnit, e);
    r.Float(*density);
    return tvx::hart::SendRequest(kCommandDensity, r);
}

bool CDisplacerParamDlg::WriteInstallation(const Entries& e) {
    RequestWriter r;
    for (int id : kInstallation) PutCode(r, id, e);
    // Seven codes and these four zeros make a request of 11 bytes.
    r.Byte(0).Byte(0).Byte(0).Byte(0);
    return tvx::hart::SendRequest(kCommandInstallation, r);
}

// The bytes go out in a fixed order: 8 for the model, 3 for the manufacture date, 3 for the
// installation date, 8 for the float number and 2 zeros, 24 in all. Editing one date still sends
// both texts as they stand in their boxes.
bool CDisplacerParamDlg::WriteNameplate(const Entries& e) {
    RequestWriter r;
    r.Bytes(RostivNameplateText(e.Text(kModel)));
    for (int id : kManufactureDate) PutCode(r, id, e);
    for (int id : kInstallDate) PutCode(r, id, e);
    r.Bytes(RostivNameplateText(e.Text(kFloatNumber)));
    r.Byte(0).Byte(0);
    return tvx::hart::SendRequest(kCommandNameplate, r);
}

bool CDisplacerParamDlg::WriteFloat(const Entries& e) {
    // All three numbers are needed even if just one was edited, because the request always holds
    // the full set. That is why the group's check covers all three.
    const std::optional<float> depth = RostivTyped(e, kDepth), volume = RostivTyped(e, kVolume),
                               weight = RostivTyped(e, kWeight);
    if (!depth || !volume || !weight) return false;   // refused by the check before anything was sent
    RequestWriter r;
    // Three pairs of unit and float, then material and type: 3 times 5 plus 2 gives 17 bytes.
    PutCode(r, kDepthUnit, e);
    r.Float(*depth);
    PutCode(r, kVolumeUnit, e);
    r.Float(*volume);
    PutCode(r, kWeightUnit, e);
    r.Float(*weight);
    PutCode(r, kMaterial, e);
    PutCode(r, kFloatType, e);
    return tvx::hart::SendRequest(kCommandFloat, r);
}

// Two flags steer the sequence. onward carries the chain from product number to density to
// installation, while ok collects every result and decides about the float data. If the density is
// refused, the installation is skipped, the nameplate is still sent and the float data is held
// back.
void CDisplacerParamDlg::WriteChanges() {
    const Entries& e = CurrentEntries();
    // Set through the reference passed to WriteUnlessUnread, so one unread group is remembered
    // until the message is chosen at the end.
    bool unread = false;
    // A changed group goes out only when it carries nothing no read of this
    // showing brought; a refused one sends nothing and counts as not
    // written.
    const auto write = [this, &e, &unread](const std::vector<int>& controls,
                                           bool (CDisplacerParamDlg::*send)(const Entries&)) {
        return WriteUnlessUnread(controls, [&] { return (this->*send)(e); }, unread);
    };
    // Groups without changes leave this true, so an update with nothing to send ends without a
    // message.
    bool ok = true;
    // A refused product number skips the density and the installation, a
    // refused density the installation.
    bool onward = true;
    if (AnyChanged({kProductNumber}))
        ok = onward = write({kProductNumber}, &CDisplacerParamDlg::WriteProductNumber);
    // An unchanged product number leaves onward true, so the density depends on an earlier write
    // only if there was one.
    if (onward && AnyChanged(densityGroup_)) {
        onward = write(densityGroup_, &CDisplacerParamDlg::WriteDensity);
        ok = ok && onward;
    }
    if (onward && AnyChanged(installationGroup_))
        ok = write(installationGroup_, &CDisplacerParamDlg::WriteInstallation) && ok;
    // The write stands to the left of && so that it runs even when ok is already false. Swapped, a
    // refused density would also suppress the nameplate.
    if (AnyChanged(nameplateGroup_)) ok = write(nameplateGroup_, &CDisplacerParamDlg::WriteNameplate) && ok;
    // The float data only after everything before it succeeded.
    if (ok && AnyChanged(floatGroup_)) ok = write(floatGroup_, &CDisplacerParamDlg::WriteFloat);
    // Unread fields take precedence over a failed write, so the user gets one message even when
    // both happened.
    if (unread) {
        RefuseUnread();
    } else if (!ok) {
        ui::MessageBox(tvx::plugin::BoxOwner(), DisplacerTexts::kWriteFailedText, DisplacerTexts::kWarningCaption,
                       ui::kMbOk | ui::kMbIconWarning);
    }
}

}  // namespace tvx::pages::quellan::rostiv
