// A dialog with every control kind, and one script that drives it; the
// headless and the Qt tests run the same script and compare the results.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "ui/ui.h"

namespace uitest {

// Pairs a text template with a dialog class that counts what its controls report, two painters for
// the kinds that draw themselves, and a fixed script of input. The ids tie them together: the
// handlers bound in OnInitDialog and the calls of DriveAllControls find their controls by the
// numbers given here. The dialog must therefore be created before the script runs, and an id
// changed here has to change in both places. The script ends in one definite state of texts,
// selections, list rows and counters.
inline const char* kAllControlsTemplate = R"(
# Every control kind of the layer.
dialog 7000 300 214
  font "宋体" 9
  style popup caption sysmenu modalframe
  caption "控件一览 All controls"
  frame     -1   4   4 292 22 etched
  static    7001 8   9  80 10 "中文标签：" right
  static    7002 92  8  90 12 "Colour label" center vcenter
  line      -1   4  30 292  1
  groupbox  7003 4  34 140 62 "选项 Options"
  checkbox  7004 10 46  60 10 "检查 Check" tabstop
  radio     7005 10 60  60 10 "甲 A" group tabstop
  radio     7006 10 74  60 10 "乙 B"
  picture   7007 80 46   0  0 image=188
  icon      7008 104 46  0  0 image=128
  edit      7009 150 36 70 12 tabstop
  edit      7010 150 52 70 12 readonly
  edit      7011 150 68 140 26 multiline
  button    7012 228 36 60 14 "确定" default tabstop
  ownerdraw 7013 228 52 60 14 "自绘按钮" tabstop
  combo     7014 4  100 100 80 droplist tabstop
  logcombo  7015 110 100 100 80 droplist
  listview  7016 4  118 200 62 report fullrow
  progress  7017 4  184 200 8
  custom    7018 210 118 84 74 class=trend
  button    7019 228 196 60 14 "取消" tabstop
end
)";

// The owner-drawn button's painter: face by state, caption.
inline void PaintOwnerButton(ui::Canvas& c, const ui::ButtonDrawState& s, const std::string& text) {
    // Pressed is tested first, so a button that is both pressed and hovered gets the pressed face.
    ui::Color face = s.pressed ? ui::Rgb(180, 200, 255) : s.hovered ? ui::Rgb(210, 225, 255) : ui::Rgb(235, 240, 255);
    c.FillRect(s.rect, face);
    c.DrawEdge(s.rect, s.pressed ? ui::Edge::SunkenOuter : ui::Edge::RaisedOuter);
    c.SetBkMode(ui::BkMode::Transparent);
    c.SetTextColor(s.disabled ? ui::GetSysColor(ui::SysColor::GrayText) : ui::Rgb(0, 0, 160));
    // The caption moves one pixel right and down while pressed, in step with the sunken edge drawn
    // above.
    c.DrawText(text, s.pressed ? s.rect.Offset(1, 1) : s.rect, ui::kTextCenter | ui::kTextVCenter | ui::kTextSingleLine);
}

// A small trend picture: grid, a sine line and an 8-bit palette strip.
inline void PaintTrend(ui::Canvas& c) {
    ui::Size s = c.GetSize();
    c.FillRect(ui::Rect{0, 0, s.cx, s.cy}, ui::Rgb(0, 0, 0));
    c.SetPen(ui::Pen{ui::PenStyle::Solid, 1, ui::Rgb(0, 96, 0)});
    for (int x = 0; x < s.cx; x += 16) {
        c.MoveTo(x, 0);
        c.LineTo(x, s.cy);
    }
    std::vector<ui::Point> pts;
    // One point per column around the middle line, with a third of the height as amplitude. The
    // sine is subtracted because y grows downwards: at height 60, x = 0 gives y = 30 and x = 16
    // gives 30 - 20 = 10.
    for (int x = 0; x < s.cx; ++x)
        pts.push_back(ui::Point{x, s.cy / 2 - static_cast<int>(std::lround(std::sin(x / 10.0) * s.cy / 3))});
    c.SetPen(ui::Pen{ui::PenStyle::Solid, 1, ui::Rgb(0, 255, 0)});
    c.Polyline(pts);
    // 8-bit picture, 16 x 4, bottom-up rows padded to 4 bytes.
    static uint8_t palette[256 * 4];
    static uint8_t bits[16 * 4];
    // A ramp from blue at index 0 to red at index 255, four bytes per entry.
    for (int i = 0; i < 256; ++i) {
        palette[4 * i + 0] = static_cast<uint8_t>(255 - i);  // blue
        palette[4 * i + 1] = 0;
        palette[4 * i + 2] = static_cast<uint8_t>(i);        // red
        palette[4 * i + 3] = 0;
    }
    // The factor 17 spreads 16 columns over the whole palette: x = 0 gives index 0, x = 15 gives
    // 255. The four rows are equal, so the row order cannot be seen in the result.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 16; ++x) bits[y * 16 + x] = static_cast<uint8_t>(x * 17);
    ui::PixelView px{16, 4, 8, 16, true, bits, palette, 256};
    c.StretchPixels(px, ui::Rect{2, s.cy - 10, s.cx - 2, s.cy - 2});
}

class AllControlsDlg : public ui::Dialog {
public:
    AllControlsDlg() : ui::Dialog(7000, ui::ResourceSet{"uitest", "host"}) {}
    // Counts clicks on 7012 only; the script's click on the owner-drawn 7013 does not add to it.
    int clicks = 0;
    int selChanges = 0;
    int headerClicks = 0;

protected:
    bool OnInitDialog() override {
        ui::Button od = GetButton(7013);
        // The painter holds its own copy of od, because it is called long after this method and
        // its locals are gone.
        od.SetOwnerDraw([od](ui::Canvas& c, const ui::ButtonDrawState& s) { PaintOwnerButton(c, s, od.GetText()); });
        GetCustom(7018).SetPaintHandler(PaintTrend);
        OnClick(7012, [this] { ++clicks; });
        OnNotify(7014, ui::Notify::SelChange, [this] { ++selChanges; });
        ui::ListView list = GetList(7016);
        list.SetHeaderClickHandler([this, list](int col) mutable {
            ++headerClicks;
            // A click on the column that already sorts ascending turns the arrow round; a click on
            // another column starts ascending. Only the arrow changes, the rows stay in their
            // order.
            bool asc = !(list.GetSortArrowColumn() == col && list.GetSortArrowAscending());
            list.SetSortArrow(col, asc);
        });
        return true;
    }
};

// The same input for both backends: texts, colours, typing, clicks,
// selections, list content and a heading click.
inline void DriveAllControls(AllControlsDlg& d) {
    namespace t = ui::test;
    ui::Window label = d.Item(7002);
    label.SetBkColor(ui::Rgb(255, 255, 0));
    label.SetTextColor(ui::Rgb(200, 0, 0));
    label.SetFont(ui::Font{"Times New Roman", -16, 400, true});
    d.Item(7001).SetBkColor(ui::Rgb(220, 220, 220));
    d.Item(7001).SetFont(ui::Font{"Times New Roman", 14});
    d.SetItemText(7010, "只读 read-only");
    t::Type(d.Item(7009), "Hello 你好");
    // The last character typed takes several bytes in UTF-8, and one Backspace has to remove it
    // whole, leaving "Hello 你".
    t::Backspace(d.Item(7009), 1);
    d.SetItemText(7011, "第一行 line one\n第二行 line two");
    t::Click(d.Item(7004));
    t::Click(d.Item(7006));
    ui::ComboBox combo = d.GetCombo(7014);
    for (const char* item : {"毫安 mA", "千帕 kPa", "百分比 %"}) combo.AddString(item);
    t::Select(combo, 1);
    ui::ComboBox log = d.GetCombo(7015);
    log.AddString("(1) 通讯成功");
    // AddString returns the index of the new entry, so the entry just added becomes the selected
    // one.
    log.SetCurSel(log.AddString("(2) 设备忙"));
    ui::ListView list = d.GetList(7016);
    list.InsertColumn(0, "名称 Name", 120);
    list.InsertColumn(1, "值 Value", 150, ui::Align::Right);
    const char* rows[][2] = {{"位号 Tag", "PT-101"}, {"阻尼 Damping", "0.500"}, {"单位 Unit", "kPa"}};
    for (auto& r : rows) {
        // The returned index is used for the second cell, which keeps name and value in the same
        // row.
        int i = list.InsertRow(-1, r[0]);
        list.SetCellText(i, 1, r[1]);
    }
    list.SetCellColors(1, 1, ui::Rgb(255, 255, 255), ui::Rgb(0, 128, 0));
    // No arrow stood on column 1 before, so the handler counts one click and sets the arrow to
    // ascending.
    t::ClickHeader(list, 1);
    t::ClickRow(list, 2);
    d.GetProgress(7017).SetPos(60);
    t::Click(d.Item(7012));
    t::Click(d.Item(7013));
}

}  // namespace uitest
