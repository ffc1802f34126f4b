/*
 * Hosts an inspection record as a child window inside a scrolling dialog. InitPage creates and
 * places the child, ReadDevice fetches the values it shows, and FillControls turns the device
 * record into cell texts, leaving a cell empty when its value was not read. Scrolling, by bar or
 * by wheel, goes through OnVScroll, which keeps the bar, position_ and the child's content offset
 * in step.
 */
#include "tvx/pages/quellan/record_host_dlg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "tvx/hart/codecs.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/plugin/field_text.h"
#include "ui/app.h"

namespace tvx::pages::quellan {

namespace {

struct HostRead {
    int command;
    const char* failure;
};
// The commands run in this order and the first failure ends the read with its text. ReadDevice
// also withdraws exactly these commands beforehand, so a row added here is covered by both steps.
constexpr HostRead kHostReads[] = {
    {0, "错误: 仪表通讯失败!"},
    {12, "错误: 读取仪表MESSAGE失败!"},
    {14, "错误: 读取仪表量程上下限失败!"},
    {15, "错误: 读取阻尼失败!"},
};

// A record value with a fixed number of decimals; no number gives the
// pages' "----", never "nan".
std::string HostNumber(double value, int decimals) {
    if (!std::isfinite(value)) return std::string(hart::kNotANumberText);
    // Large enough for any finite double: up to 309 digits before the point, six decimals, the
    // point, a sign and the terminator.
    char text[512];
    std::snprintf(text, sizeof text, "%.*f", std::clamp(decimals, 0, 6), value);
    return text;
}

// The message as the instrument holds it: up to its terminator, never past
// the field, trailing blanks kept.
std::string HostRawText(std::span<const char> field) {
    // A field filled to its last character has no terminator; memchr then returns null and the
    // whole field is taken.
    const char* end = static_cast<const char*>(std::memchr(field.data(), '\0', field.size()));
    return std::string(field.data(), end ? static_cast<std::size_t>(end - field.data()) : field.size());
}

}  // namespace

CRecordHostDlg::CRecordHostDlg(const plugin::PageEntry& entry) : MenuPage(entry) {
    // This makes the object only; its window is created in InitPage, once the host has a window to
    // be the parent.
    record_ = std::make_unique<CInspectionRecordDlg>(RecordOptions(), Resources(), Profile().pictures);
}

CRecordHostDlg::~CRecordHostDlg() = default;

const InspectionRecordOptions& CRecordHostDlg::RecordOptions() const {
    return Entry().options.Get<InspectionRecordOptions>();
}

void CRecordHostDlg::InitPage() {
    // The host keeps the arrow everywhere; the record has the cursors.
    SetDefaultCursor(ui::Cursor{});
    ui::ScrollBar bar(Item(kScrollBar));
    bar.SetScrollInfo({0, kScrollMaximum, kScrollPage, 0, 0});
    bar.SetScrollPos(0);
    // OnVScroll moves the content by the difference from position_, so this has to start at the
    // same place as the bar.
    position_ = 0;
    const ui::Rect frame = Item(kFrame).GetRect();
    // A record window left from an earlier InitPage is kept and merely placed again.
    if (!record_->IsCreated()) record_->Create(GetWindow());
    // A frame of 600 by 400 gives a record of 596 by 394.
    record_->MoveResize(ui::Rect::FromXywh(4, 4, frame.Width() - 4, frame.Height() - 6));
    record_->Show(true);
}

int CRecordHostDlg::ReadDevice() {
    // A read that stops leaves nothing of an earlier read of the commands
    // it did not reach.
    std::vector<int> commands;
    for (const HostRead& read : kHostReads) commands.push_back(read.command);
    hart::PluginTransport().Withdraw(commands);
    hart::StartProgress(kReadSteps);
    for (const HostRead& read : kHostReads) {
        // These reads carry no data, so the request length is set to zero before each command
        // runs.
        hart::SetRequestLength(0);
        if (!hart::RunHartCommand(read.command)) {
            ui::MessageBox(GetWindow(), read.failure, kErrorCaption, ui::kMbOk | ui::kMbIconError);
            return 0;
        }
    }
    return 1;
}

void CRecordHostDlg::FillControls() {
    const hart::DeviceRecord& r = MenuPage::Record();
    const InspectionRecordOptions& o = RecordOptions();
    // A value no read of this connection brought leaves its cell empty.
    const auto read = [](const auto&... members) { return (hart::PluginTransport().Known(members) && ...); };
    // An unread unit does no harm here, as both range cells below test pvUnit before using this
    // text.
    const std::string unit = UnitText(r.pvUnit);
    CInspectionRecordDlg& record = *record_;
    // A damping of 1.26 shows as "1.3 s". One that was read but is not finite shows the dashes
    // with the unit, while an unread one shows nothing.
    record.SetItemText(CInspectionRecordDlg::kDamping, read(r.damping) ? HostNumber(r.damping, 1) + " s" : "");
    record.SetItemText(CInspectionRecordDlg::kLowerRange,
                       read(r.lowerRange, r.pvUnit) ? HostNumber(r.lowerRange, o.rangeDecimals) + " " + unit : "");
    record.SetItemText(CInspectionRecordDlg::kUpperRange,
                       read(r.upperRange, r.pvUnit) ? HostNumber(r.upperRange, o.rangeDecimals) + " " + unit : "");
    const std::string message = read(r.message) ? HostRawText(r.message) : std::string();
    // One message feeds two cells: here with its trailing blanks, below without them.
    record.SetItemText(CInspectionRecordDlg::kMessage, message);
    record.SetItemText(CInspectionRecordDlg::kProductNumber, plugin::TrimTrailingSpace(message));
    record.SetItemText(CInspectionRecordDlg::kTag, read(r.tag) ? plugin::RecordText(r.tag) : std::string());
}

void CRecordHostDlg::OnPaint(ui::Canvas&) {
    // The plain dialog: no skin.
}

void CRecordHostDlg::OnVScroll(ui::ScrollRequest request, int thumb, ui::ScrollBar) {
    // The bar is looked up here and the parameter ignored, which is why OnMouseWheel can pass an
    // empty one.
    ui::ScrollBar bar(Item(kScrollBar));
    const ui::ScrollInfo info = bar.GetScrollInfo();
    const int p = info.position;
    const int last = info.LastPosition();
    // Stays empty when the request moves nothing, for example LineUp at 0, and the function then
    // returns without touching the record.
    std::optional<int> next;
    switch (request) {
    case ui::ScrollRequest::LineUp:
        if (p > 0) next = p - 1;
        break;
    case ui::ScrollRequest::LineDown:
        if (p + 1 <= last) next = p + 1;
        break;
    case ui::ScrollRequest::PageUp:
        if (p > 0) next = std::max(p - kPagePositions, 0);
        break;
    case ui::ScrollRequest::PageDown:
        if (p < last) next = std::min(p + kPagePositions, last);
        break;
    case ui::ScrollRequest::ThumbTrack:
        // A tracked position outside the range stands at its end.
        next = std::clamp(thumb, info.minimum, last);
        break;
    case ui::ScrollRequest::Top:
        if (p > info.minimum) next = info.minimum;
        break;
    case ui::ScrollRequest::Bottom:
        if (p < last) next = last;
        break;
    // ThumbTrack has already moved the content during the drag, so its end needs no further step.
    case ui::ScrollRequest::ThumbPosition:
    case ui::ScrollRequest::EndScroll:
        break;
    }
    if (!next) return;
    // The distance is old minus new and must be taken before position_ changes: going from 3 to 5
    // shifts the children by -2 positions, which is upwards.
    if (record_->IsCreated()) record_->ScrollChildren(0, (position_ - *next) * kPixelsPerPosition);
    position_ = *next;
    // Unlike the relative shift above, this offset is absolute, counted from the top of the
    // content.
    record_->SetContentOffset(position_ * kPixelsPerPosition);
    // Starting from the bar's own info keeps its range and page size; only the position differs.
    ui::ScrollInfo moved = info;
    moved.position = *next;
    bar.SetScrollInfo(moved);
}

bool CRecordHostDlg::OnMouseWheel(int delta, ui::Point) {
    // Only the sign of delta counts, so a turn of 120 and one of 240 both move one page. The thumb
    // value 0 is unused for page requests.
    OnVScroll(delta > 0 ? ui::ScrollRequest::PageUp : ui::ScrollRequest::PageDown, 0, ui::ScrollBar{});
    return true;
}

}  // namespace tvx::pages::quellan
