/*
 * Shows and edits the nameplate, tag and displacer parameters of a level instrument. The
 * constructor hands the base page two tables: fills, which turn record fields into control
 * contents, and edit groups, which tie controls to the request that writes them. Values no read
 * has brought are shown as unread and are kept out of writes. WriteChanges sends the changed
 * groups in a fixed order and ends with at most one message for the whole run.
 */
#include "tvx/pages/quellan/quellan_displacer_param_dlg.h"

#include <cfloat>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "tvx/hart/codecs.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/plugin/field_text.h"
#include "tvx/plugin/plugin.h"
#include "ui/app.h"

namespace tvx::pages::quellan {

using hart::QuellanRecord;
using hart::RequestWriter;
using namespace plugin;

namespace {

constexpr std::size_t kQuellanDescriptorChars = 16;
constexpr std::uint8_t kQuellanSpareByte = 255;

// The five nameplate lists: the control, the number of its items and the
// code it shows.
struct NameplateList {
    // Valid codes run from 0 to items - 1; a code beyond that shows as no selection.
    int control;
    int items;
    std::uint8_t QuellanRecord::*code;
};
// WriteInstallation picks these entries by position, so reordering them changes the request the
// instrument receives, not just the page.
constexpr std::array<NameplateList, 5> kNameplateLists{{
    {CDisplacerParamDlg::kMountingForm, 6, &QuellanRecord::mountingForm},
    {CDisplacerParamDlg::kWorkingPressure, 7, &QuellanRecord::workingPressure},
    {CDisplacerParamDlg::kConnectionSize, 2, &QuellanRecord::connectionSize},
    {CDisplacerParamDlg::kDisplacerMaterial, 5, &QuellanRecord::displacerMaterial},
    {CDisplacerParamDlg::kBodyMaterial, 6, &QuellanRecord::bodyMaterial},
}};

// Returns a reference into the same record, not a copy.
const QuellanRecord& Installation(const hart::DeviceRecord& record) { return record; }

// A typed temperature: a finite number a float holds.
std::optional<float> QuellanTemperature(const Entries& e) {
    const std::optional<double> v = e.Number(CDisplacerParamDlg::kWorkingTemperature);
    // The range test comes before the cast because converting a double beyond float's range is
    // undefined: 1e39 is refused here.
    if (!v || !std::isfinite(*v) || std::fabs(*v) > FLT_MAX) return std::nullopt;
    return static_cast<float>(*v);
}

}  // namespace

CDisplacerParamDlg::CDisplacerParamDlg(const PageEntry& entry) : level::CDisplacerParamDlg(entry) {
    // What no read of this showing brought shows nothing.
    std::vector<FieldFill> fills{
        {kProductNumber, RecordTextOf(&hart::DeviceRecord::message)},
        {kTag, RecordTextOf(&hart::DeviceRecord::tag)},
        {kWorkingTemperature,
         [](const FillSource& s) {
             // Bound by reference so that Known is asked about the record's own field and not
             // about a local copy.
             const float& t = Installation(s.record).workingTemperature;
             if (!s.Known(t)) return UnreadValue();
             return FilledValue{hart::FormatFloat(t, 3)};
         }},
    };
    for (const NameplateList& list : kNameplateLists)
        fills.push_back({list.control, [list](const FillSource& s) {
                             if (!s.Known(Installation(s.record).*list.code)) return UnreadValue(true);
                             FilledValue v;
                             v.isSelection = true;
                             const int code = Installation(s.record).*list.code;
                             // A code the list has no item for becomes -1: code 6 in a list of six
                             // items selects nothing. WriteInstallation then sends the code back
                             // as read, so an unfamiliar setting survives an edit of its
                             // neighbours.
                             v.selection = code < list.items ? code : -1;
                             return v;
                         }});
    for (FieldFill& f : DisplacerFills()) fills.push_back(std::move(f));
    SetFills(std::move(fills));

    // The temperature and the five lists form one group because a single request carries them all.
    std::vector<int> nameplate{kWorkingTemperature};
    for (const NameplateList& list : kNameplateLists) nameplate.push_back(list.control);
    SetEditGroups({
        {{kProductNumber}, [this](const Entries& e) { return WriteMessage(e); }},
        DisplacerGroup(),
        {{kTag}, [this](const Entries& e) { return WriteTag(e); }},
        {nameplate, [this](const Entries& e) { return WriteInstallation(e); },
         [this, nameplate](const Entries& e) {
             // An untouched group passes even if its temperature is no usable number, since
             // nothing of it will be sent.
             bool changed = false;
             for (int id : nameplate) changed = changed || e.Changed(id);
             // A group holding a field no read brought is the read
             // failure's to refuse, not the number check's.
             if (!changed || QuellanTemperature(e) || CarriesUnread(EditGroup{nameplate, {}})) return true;
             ui::MessageBox(BoxOwner(), kUnreasonableText, kWarningCaption, ui::kMbOk | ui::kMbIconWarning);
             return false;
         }},
    });
}

// Shortens UTF-8 text to at most the given number of bytes without splitting a character. "ab水"
// has five bytes; cut to four, the end steps back over two continuation bytes to 2 and leaves
// "ab".
std::string CDisplacerParamDlg::CutToBytes(const std::string& text, std::size_t bytes) {
    if (text.size() <= bytes) return text;
    std::size_t end = bytes;
    // Back to the lead byte of a character cut in two.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

void CDisplacerParamDlg::InitPage() {
    level::CDisplacerParamDlg::InitPage();
    OnNotify(kTag, ui::Notify::EditChange, [this] { OnTagUpdate(); });
}

void CDisplacerParamDlg::OnTagUpdate() {
    const std::string text = GetItemText(kTag);
    // The limit counts bytes, not characters. If resetting the text raises another change event,
    // the shortened text meets this test and the handler stops there.
    if (text.size() <= kTagChars) return;
    ui::MessageBox(BoxOwner(), kTagHintText, kHintCaption, ui::kMbOk | ui::kMbIconWarning);
    SetItemText(kTag, CutToBytes(text, kTagChars));
}

int CDisplacerParamDlg::ReadDevice() { return ReadWithBlocks({12, 13, 128, 144}); }

bool CDisplacerParamDlg::WriteTag(const Entries& e) {
    const hart::DeviceRecord& record = Record();
    RequestWriter r;
    // The tag's request also carries the descriptor and date, so both go back from the record to
    // keep a tag edit from altering them.
    r.Packed(CutToBytes(e.Text(kTag), kTagChars), kTagChars).RecordPacked(record.descriptor, kQuellanDescriptorChars);
    r.RecordBytes(record.date);
    return hart::SendRequest(kCommandTag, r);
}

bool CDisplacerParamDlg::WriteInstallation(const Entries& e) {
    const QuellanRecord& read = Installation(Record());
    // Parsed again from the entries so the value sent obeys the same limits as the check.
    const std::optional<float> temperature = QuellanTemperature(e);
    if (!temperature) return false;   // refused by the check before anything was sent
    RequestWriter r;
    // A list without a selection sends the instrument's code as read, and
    // only a code a read of this showing brought.
    const auto code = [&](const NameplateList& list) {
        const int s = e.Selection(list.control);
        if (s >= 0 && s < list.items) {
            r.Byte(static_cast<std::uint8_t>(s));
        } else {
            r.RecordByte(read.*list.code);
        }
    };
    // The order of the calls is the layout of the request: two codes, the temperature, three
    // codes, then two filler bytes.
    code(kNameplateLists[0]);
    code(kNameplateLists[1]);
    r.Float(*temperature);
    code(kNameplateLists[2]);
    code(kNameplateLists[3]);
    code(kNameplateLists[4]);
    r.Byte(kQuellanSpareByte).Byte(kQuellanSpareByte);
    return hart::SendRequest(kCommandInstallation, r);
}

void CDisplacerParamDlg::WriteChanges() {
    const Entries& e = CurrentEntries();
    // Gathers the result of each group; the displacer write further down depends on it.
    bool ok = true;
    bool unread = false;
    // A changed group goes out only when it carries nothing no read of this
    // showing brought; a refused one sends nothing and counts as not
    // written.
    const auto write = [this, &e, &unread](const std::vector<int>& controls,
                                           bool (CDisplacerParamDlg::*send)(const Entries&)) {
        return WriteUnlessUnread(controls, [&] { return (this->*send)(e); }, unread);
    };
    // The write stands left of && so that it runs even after an earlier failure. With the operands
    // swapped, a failed message would silently skip the tag and the installation.
    if (AnyChanged({kProductNumber})) ok = write({kProductNumber}, &CDisplacerParamDlg::WriteMessage) && ok;
    if (AnyChanged({kTag})) ok = write({kTag}, &CDisplacerParamDlg::WriteTag) && ok;
    // The full list is passed even when one control changed, because the request sends every one
    // of these values and each must be known.
    const std::vector<int> installation{kWorkingTemperature, kMountingForm,      kWorkingPressure,
                                        kConnectionSize,     kDisplacerMaterial, kBodyMaterial};
    if (AnyChanged({kWorkingTemperature, kMountingForm, kWorkingPressure, kConnectionSize, kDisplacerMaterial,
                    kBodyMaterial}))
        ok = write(installation, &CDisplacerParamDlg::WriteInstallation) && ok;
    // The displacer parameters only after everything before them succeeded.
    if (ok && AnyChanged({kHeight, kHeavyDensity, kWorkingDensity, kLightDensity, kMeasureType}))
        ok = write({kHeight, kHeavyDensity, kWorkingDensity, kLightDensity, kMeasureType},
                   &CDisplacerParamDlg::WriteDisplacer);
    // An unread refusal takes precedence over a write failure, so the user sees one message even
    // if both occurred.
    if (unread) {
        RefuseUnread();
    } else if (!ok) {
        ShowWriteFailure();
    }
}

}  // namespace tvx::pages::quellan
