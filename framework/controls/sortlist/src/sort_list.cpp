/*
 * Keeps a sortable report list whose cell texts and colours live in a map beside the control.
 * AddRow stores them in rows_ under a new id and hands that id to the control as row data.
 * Sorting, drawing and lookups go from a row through its id to the map, so rows can change places
 * while the map stays as it is. A heading click passes through OnColumnClick and SortByColumn to
 * CompareSortTexts, and the header object draws the arrow. The control's handlers hold this, so
 * the destructor takes them off.
 */
#include "controls/sort_list.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace controls {

namespace {

unsigned AlignFlags(ui::Align align) {
    switch (align) {
    case ui::Align::Center: return ui::kTextCenter;
    case ui::Align::Right: return ui::kTextRight;
    case ui::Align::Left: break;
    }
    return ui::kTextLeft;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// all_of is true for an empty range, so an empty text counts as a number and compares as 0.
bool IsDigitsOnly(const std::string& text) { return std::all_of(text.begin(), text.end(), IsDigit); }

// dd/mm/yyyy: exactly 10 characters, digits at 0-1, 3-4 and 6-9, "/" at 2 and 5.
bool IsDate(const std::string& t) {
    // The length is tested first, which keeps every index below in range. Only the shape is
    // checked: 99/99/0000 passes as a date.
    if (t.size() != 10 || t[2] != '/' || t[5] != '/') return false;
    for (std::size_t i : {0u, 1u, 3u, 4u, 6u, 7u, 8u, 9u})
        if (!IsDigit(t[i])) return false;
    return true;
}

// The leading decimal integer of the text from `from` for at most `count`
// characters, as atoi reads it (blanks, a sign, digits); 0 when there is
// none or the text is shorter, held at the limits of a 64-bit number.
std::int64_t LeadingInteger(const std::string& text, std::size_t from = 0, std::size_t count = std::string::npos) {
    if (from >= text.size()) return 0;
    // npos is handled apart because from + npos would wrap round to a small number and cut the
    // text short.
    const std::size_t end = count == std::string::npos ? text.size() : std::min(text.size(), from + count);
    std::size_t i = from;
    while (i < end && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < end && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::int64_t value = 0;
    for (; i < end && IsDigit(text[i]); ++i) {
        const int digit = text[i] - '0';
        // Tested before multiplying, since signed overflow is undefined. With value
        // 922337203685477580 a digit 7 still fits and gives exactly INT64_MAX, while an 8 is held
        // at the limit.
        if (value > (INT64_MAX - digit) / 10) return negative ? INT64_MIN : INT64_MAX;
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

int Sign(std::int64_t a, std::int64_t b) { return a < b ? -1 : a > b ? 1 : 0; }

// kindText alone picks the rule, whatever a and b look like. As numbers "10" comes after "9"; as
// texts it would come before.
int CompareAs(const std::string& kindText, const std::string& a, const std::string& b) {
    if (IsDigitsOnly(kindText)) return Sign(LeadingInteger(a), LeadingInteger(b));
    if (IsDate(kindText)) {
        // The first part that differs decides: 31/12/2023 comes before 01/01/2024 because 2023 is
        // below 2024, and month and day are never read.
        if (int c = Sign(LeadingInteger(a, 6, 4), LeadingInteger(b, 6, 4))) return c;
        if (int c = Sign(LeadingInteger(a, 3, 2), LeadingInteger(b, 3, 2))) return c;
        return Sign(LeadingInteger(a, 0, 2), LeadingInteger(b, 0, 2));
    }
    return CompareCollated(a, b);
}

// Changes A to Z only, so the bytes of multi-byte UTF-8 characters pass through untouched.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

int CompareCollated(const std::string& a, const std::string& b) {
    // First level: letters without case. Second: lower case before upper.
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        // Compared as unsigned, because where char is signed the bytes from 0x80 up would be
        // negative and sort before ASCII.
        const auto ca = static_cast<unsigned char>(Lower(a[i]));
        const auto cb = static_cast<unsigned char>(Lower(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    // With an equal common part the shorter text comes first, as "ab" before "abc". Past this line
    // both have length n, so the second loop covers them entirely.
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    for (std::size_t i = 0; i < n; ++i) {
        if (a[i] == b[i]) continue;
        // The two bytes differ here but were equal without case, so one is the lower and the other
        // the upper case of the same letter; "a" against "A" gives -1.
        const bool lowerA = a[i] >= 'a' && a[i] <= 'z';
        return lowerA ? -1 : 1;
    }
    return 0;
}

int CompareSortTexts(const std::string& ta, const std::string& tb, bool ascending) {
    // Descending swaps the operands but still takes the rule from ta: for "2" and "10" it compares
    // 10 with 2 and returns 1, which puts 10 first.
    return ascending ? CompareAs(ta, ta, tb) : CompareAs(ta, tb, ta);
}

// ---- CSortArrowHeader ----

void CSortArrowHeader::Attach(ui::ListView list) { list_ = list; }

void CSortArrowHeader::SetSortArrow(int column, bool up) {
    sortColumn = column;
    ascending = up ? 1 : 0;
    // Column and direction are already stored at this point, so a call made before Attach still
    // leaves them for DrawItem.
    if (!list_) return;
    list_.SetSortArrow(column, up);
    list_.SetHeaderPaintHandler(
        [this](ui::Canvas& c, int col, const ui::Rect& item, bool pressed) { DrawItem(c, col, item, pressed); });
    list_.Invalidate();
}

void CSortArrowHeader::DrawItem(ui::Canvas& c, int column, const ui::Rect& item, bool pressed) const {
    c.FillRect(item, ui::GetSysColor(ui::SysColor::BtnFace));
    // All measures derive from a quarter of the height. At height 20, d is 5: a sorted heading's
    // text ends 20 before the right edge and the arrow spans from 15 to 5 before it, which leaves
    // a gap of 5.
    const int d = item.Height() / 4;
    ui::Rect text = item;
    text.left += d;
    text.right -= d;
    const bool sorted = column == sortColumn;
    if (sorted) text.right -= 3 * d;
    // A pressed heading shifts its text only; the arrow is placed from item and stays where it is.
    if (pressed) {
        text.left += 1;
        text.right += 1;
        text.top += 2;
        text.bottom += 2;
    }
    c.SetBkMode(ui::BkMode::Transparent);
    c.SetTextColor(ui::GetSysColor(ui::SysColor::BtnText));
    const ui::Align align = list_ ? list_.GetColumnAlign(column) : ui::Align::Left;
    c.DrawText(list_ ? list_.GetColumnHeading(column) : std::string(), text,
               AlignFlags(align) | ui::kTextVCenter | ui::kTextSingleLine | ui::kTextNoPrefix | ui::kTextEndEllipsis);
    if (!sorted) return;
    // The arrow: a triangle between d and height - d, a light and a dark edge.
    const int left = item.right - 3 * d;
    const int right = item.right - d;
    const int mid = (left + right) / 2;
    const int top = item.top + d;
    const int bottom = item.bottom - d;
    const ui::Pen light{ui::PenStyle::Solid, 1, ui::GetSysColor(ui::SysColor::BtnHighlight)};
    const ui::Pen dark{ui::PenStyle::Solid, 1, ui::GetSysColor(ui::SysColor::BtnShadow)};
    // Ascending has its tip at the top, descending at the bottom. Changing the pen keeps the
    // current position, so each dark edge starts where the last light one ended, and the order of
    // the calls matters.
    if (ascending) {
        c.SetPen(light);
        c.MoveTo(right, bottom);
        c.LineTo(left, bottom);
        c.LineTo(mid, top);
        c.SetPen(dark);
        c.LineTo(right, bottom);
    } else {
        c.SetPen(light);
        c.MoveTo(mid, bottom);
        c.LineTo(right, top);
        c.SetPen(dark);
        c.LineTo(left, top);
        c.LineTo(mid, bottom);
    }
}

void CSortArrowHeader::Serialize(HeaderArchive& archive) {
    const int count = list_ ? list_.GetColumnCount() : 0;
    if (archive.storing) {
        archive.values.push_back(count);
        for (int i = 0; i < count; ++i) archive.values.push_back(list_.GetColumnWidth(i));
        return;
    }
    // Both checks come before the first width is set, so a short or foreign archive changes
    // nothing. Three columns need a leading 3 and at least four values.
    if (archive.values.empty() || archive.values[0] != count) return;
    if (archive.values.size() < static_cast<std::size_t>(count) + 1) return;
    for (int i = 0; i < count; ++i) list_.SetColumnWidth(i, archive.values[static_cast<std::size_t>(i) + 1]);
}

// ---- CColumnSortList ----

CColumnSortList::CColumnSortList() { TakeSystemColors(); }

CColumnSortList::~CColumnSortList() {
    // The control can live on after this object, and a handler left in place would then call
    // through a dangling this.
    if (list_) {
        list_.SetCellPaintHandler(nullptr);
        list_.SetHeaderPaintHandler(nullptr);
        list_.SetHeaderClickHandler(nullptr);
        list_.SetSysColorHandler(nullptr);
    }
}

bool CColumnSortList::Attach(ui::Window list) {
    // A window that is no list view gives an empty view, and the method returns before it touches
    // an existing binding.
    ui::ListView view(list);
    if (!view) return false;
    list_ = view;
    header_.Attach(view);
    list_.SetHeaderClickHandler([this](int column) { OnColumnClick(column); });
    list_.SetCellPaintHandler([this](ui::Canvas& c, int row, int column, const ui::Rect& cell, bool selected) {
        PaintCell(c, row, column, cell, selected);
    });
    list_.SetSysColorHandler([this] { OnSysColorChange(); });
    return true;
}

bool CColumnSortList::SubclassDlgItem(int id, const ui::Dialog& parent) { return Attach(parent.Item(id)); }

void CColumnSortList::TakeSystemColors() {
    defaultText_ = ui::GetSysColor(ui::SysColor::WindowText);
    defaultBk_ = ui::GetSysColor(ui::SysColor::Window);
    highlightBk_ = ui::GetSysColor(ui::SysColor::Highlight);
    highlightText_ = ui::GetSysColor(ui::SysColor::HighlightText);
}

void CColumnSortList::OnSysColorChange() {
    TakeSystemColors();
    if (list_) list_.Invalidate();
}

// Traced for " ,198;,398 ": the first pair has a blank as heading and width 198, the second an
// empty heading and width 398, the trailing blank being ignored. A remainder without a comma ends
// the loop, so a final semicolon adds no column.
int CColumnSortList::SetColumns(const std::string& text) {
    std::size_t p = 0;
    for (;;) {
        const std::size_t comma = text.find(',', p);
        if (comma == std::string::npos) break;
        const std::size_t semicolon = text.find(';', comma + 1);
        const std::string name = text.substr(p, comma - p);
        const std::string width = text.substr(comma + 1, semicolon == std::string::npos ? std::string::npos : semicolon - comma - 1);
        const std::int64_t w = LeadingInteger(width);
        // A negative width becomes 0 and a huge one INT_MAX, so the cast to int cannot lose bits.
        const int pixels = static_cast<int>(std::clamp<std::int64_t>(w, 0, INT_MAX));
        // Columns go in after those already there, so a second call appends. On failure the ones
        // inserted so far stay and remain counted.
        if (!list_ || list_.InsertColumn(columnCount_, name, pixels, ui::Align::Left) < 0) return 0;
        ++columnCount_;
        if (semicolon == std::string::npos) break;
        p = semicolon + 1;
    }
    return 1;
}

int CColumnSortList::AddRow(const std::vector<std::string>& texts) {
    // Refusing a list without columns also guarantees that texts[0] exists.
    if (!list_ || columnCount_ == 0 || texts.size() != static_cast<std::size_t>(columnCount_)) return -1;
    const int row = list_.InsertRow(-1, texts[0]);
    if (row < 0) return -1;
    for (int col = 1; col < columnCount_; ++col) list_.SetCellText(row, col, texts[static_cast<std::size_t>(col)]);
    RowData data;
    data.texts = texts;
    data.textColors.assign(texts.size(), defaultText_);
    data.bkColors.assign(texts.size(), defaultBk_);
    // Ids start at 1 and are not handed out twice, which leaves 0 free to mean a row without
    // stored data.
    const std::intptr_t id = nextId_++;
    rows_.emplace(id, std::move(data));
    list_.SetRowData(row, id);
    return row;
}

void CColumnSortList::DeleteRow(int row) {
    if (!list_) return;
    // The id has to be read before it is reset to 0. No entry has key 0, so deleting the same row
    // again erases nothing.
    rows_.erase(list_.GetRowData(row));
    list_.SetRowData(row, 0);
}

void CColumnSortList::DeleteAllRows() {
    if (list_) {
        // DeleteRow leaves the row in the control, so the count holds steady and the loop reaches
        // every row before the control drops them all.
        for (int row = 0; row < list_.GetRowCount(); ++row) DeleteRow(row);
        list_.DeleteAllRows();
    }
    rows_.clear();
}

void CColumnSortList::SortByColumn(int column, bool up) {
    sortColumn_ = column;
    ascending_ = up ? 1 : 0;
    header_.SetSortArrow(column, up);
    // A negative column still updates the stored state and the arrow, but leaves the rows in their
    // present order.
    if (!list_ || column < 0) return;
    // A missing entry or column yields an empty text, which CompareSortTexts ranks like the number
    // 0.
    const auto text = [this, column](std::intptr_t id) -> std::string {
        const auto it = rows_.find(id);
        if (it == rows_.end() || column >= static_cast<int>(it->second.texts.size())) return std::string();
        return it->second.texts[static_cast<std::size_t>(column)];
    };
    // The comparison receives the rows' ids, not their positions, so it stays valid while rows are
    // being moved.
    list_.SortRows([&](std::intptr_t a, std::intptr_t b) { return CompareSortTexts(text(a), text(b), up); });
}

void CColumnSortList::OnColumnClick(int column) {
    // A new column starts ascending and a repeated click flips it: with sortColumn_ at -1, three
    // clicks on column 2 give ascending, descending, ascending.
    const bool up = column != sortColumn_ || ascending_ == 0;
    SortByColumn(column, up);
}

// The pointer leads into the map. It survives the adding of other rows, but not the erasing of its
// own entry.
const CColumnSortList::RowData* CColumnSortList::Row(int row) const {
    if (!list_) return nullptr;
    const auto it = rows_.find(list_.GetRowData(row));
    return it == rows_.end() ? nullptr : &it->second;
}

std::string CColumnSortList::StoredText(int row, int column) const {
    const RowData* r = Row(row);
    if (!r || column < 0 || column >= static_cast<int>(r->texts.size())) return std::string();
    return r->texts[static_cast<std::size_t>(column)];
}

void CColumnSortList::SetCellColors(int row, int column, ui::Color text, ui::Color background) {
    if (!list_) return;
    const auto it = rows_.find(list_.GetRowData(row));
    // AddRow gives both colour vectors the length of texts, so this one bound covers all three.
    if (it == rows_.end() || column < 0 || column >= static_cast<int>(it->second.texts.size())) return;
    it->second.textColors[static_cast<std::size_t>(column)] = text;
    it->second.bkColors[static_cast<std::size_t>(column)] = background;
    list_.Invalidate();
}

void CColumnSortList::PaintCell(ui::Canvas& c, int row, int column, const ui::Rect& cell, bool selected) const {
    const RowData* r = Row(row);
    const bool known = r && column >= 0 && column < static_cast<int>(r->texts.size());
    const auto col = static_cast<std::size_t>(known ? column : 0);
    // The background is filled before the early return, so empty and unknown cells are painted
    // too. Selection takes precedence over a cell's own colours, here and for the text.
    c.FillRect(cell, selected ? highlightBk_ : known ? r->bkColors[col] : defaultBk_);
    if (!known || r->texts[col].empty()) return;
    c.SetBkMode(ui::BkMode::Transparent);
    c.SetTextColor(selected ? highlightText_ : r->textColors[col]);
    c.DrawText(r->texts[col], cell.Deflate(6, 0),
               AlignFlags(list_.GetColumnAlign(column)) | ui::kTextVCenter | ui::kTextSingleLine | ui::kTextNoPrefix);
}

}  // namespace controls
