// CColumnSortList: a report list that takes its columns from one heading
// text, adds rows as lists of texts, keeps its own copy of every cell text
// and per-cell colours, sorts by a clicked heading as numbers, dates or
// texts, shows the direction with an arrow in the heading and draws its
// cells itself. CSortArrowHeader draws the headings with that arrow.
//
//     controls::CColumnSortList list;
//     list.SubclassDlgItem(19107, page);
//     list.SetColumns(" ,198;,398 ");
//     list.AddRow({"Tag", "PT-101"});
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "ui/canvas.h"
#include "ui/dialog.h"
#include "ui/types.h"
#include "ui/window.h"

namespace controls {

// What CSortArrowHeader::Serialize stores and loads: integers in order.
struct HeaderArchive {
    bool storing = true;
    std::vector<int> values;
};

class CSortArrowHeader {
public:
    int sortColumn = -1;
    int ascending = 1;

    void Attach(ui::ListView list);
    // Remembers both, makes the headings owner-drawn and repaints.
    void SetSortArrow(int column, bool ascending);
    // One owner-drawn heading item.
    void DrawItem(ui::Canvas& canvas, int column, const ui::Rect& item, bool pressed) const;
    // Storing: the column count, then each width. Loading: the widths are
    // applied only when the stored count equals the present column count
    // and every width is there.
    void Serialize(HeaderArchive& archive);

private:
    ui::ListView list_;
};

class CColumnSortList {
public:
    CColumnSortList();
    ~CColumnSortList();
    CColumnSortList(const CColumnSortList&) = delete;
    CColumnSortList& operator=(const CColumnSortList&) = delete;

    // Binds to a list-view control (and its header); false when it is none.
    bool Attach(ui::Window list);
    bool SubclassDlgItem(int id, const ui::Dialog& parent);
    ui::ListView GetList() const { return list_; }
    CSortArrowHeader& Header() { return header_; }

    // "heading,width;heading,width..." (the last width may end the text):
    // one left-aligned column per pair. 1, or 0 when a column cannot be inserted.
    int SetColumns(const std::string& text);
    // Exactly one text per column, added at the end: the row index, or -1
    // (nothing added) when the count of texts differs from the columns'.
    int AddRow(const std::vector<std::string>& texts);
    // Frees the row's stored texts and colours; the row stays in the list
    // (a step of DeleteAllRows).
    void DeleteRow(int row);
    void DeleteAllRows();
    // Remembers both, sets the heading arrow and sorts the rows.
    void SortByColumn(int column, bool ascending);

    // Handlers: a heading click, a system colour change.
    void OnColumnClick(int column);
    void OnSysColorChange();

    // The stored copies of a row (what the sort and the drawing use).
    std::string StoredText(int row, int column) const;
    std::size_t StoredRowCount() const { return rows_.size(); }
    void SetCellColors(int row, int column, ui::Color text, ui::Color background);

    int ColumnCount() const { return columnCount_; }
    int SortColumn() const { return sortColumn_; }
    bool Ascending() const { return ascending_ != 0; }

private:
    struct RowData {
        std::vector<std::string> texts;
        std::vector<ui::Color> textColors;
        std::vector<ui::Color> bkColors;
    };
    const RowData* Row(int row) const;
    void TakeSystemColors();
    void PaintCell(ui::Canvas& canvas, int row, int column, const ui::Rect& cell, bool selected) const;

    ui::ListView list_;
    CSortArrowHeader header_;
    int columnCount_ = 0;
    int sortColumn_ = -1;
    int ascending_ = 1;
    ui::Color defaultText_{};
    ui::Color defaultBk_{};
    ui::Color highlightBk_{};
    ui::Color highlightText_{};
    // Row data by the id each row carries as its row data.
    std::map<std::intptr_t, RowData> rows_;
    std::intptr_t nextId_ = 1;
};

// The sort rule for two texts of the sort column, decided by ta alone:
// digits only (or empty) compares both as decimal integers (the leading
// number, 0 when none); a date dd/mm/yyyy compares year, month and day;
// anything else the texts in the user's collation. Descending compares the
// two in swapped order. Parts of tb that a rule reads but tb lacks count
// as 0. Result -1, 0 or 1.
int CompareSortTexts(const std::string& ta, const std::string& tb, bool ascending);
// The collation of texts: letters compared without case first, then lower
// case before upper case, then the bytes (UTF-8 code points otherwise).
int CompareCollated(const std::string& a, const std::string& b);

}  // namespace controls
