// The colour label: fonts, system colours, colours that a parent's own
// background does not change, and a screenshot of the colours.
#include <filesystem>

#include "controls/color_label.h"
#include "ui/gtest.h"

namespace color_label_test {
namespace {

using controls::CColorLabel;
using controls::kSystemColor;

// Four statics for the labels, plus the edit 505 as a control that Attach must refuse.
constexpr const char* kTemplate = R"(
dialog 500 200 70
  font "宋体" 9
  style popup caption
  static 501 8 8 90 12 "设备信息：" vcenter
  static 502 8 24 90 12 "产品编号：" right vcenter
  static 503 8 40 90 12 "Red on yellow" center vcenter
  static 504 104 8 90 12 "System colours" vcenter
  edit   505 104 24 90 12
end
)";

class LabelDlg : public ui::Dialog {
public:
    LabelDlg() : ui::Dialog(500, ui::ResourceSet{"cltest"}) {}
    CColorLabel headline, caption, red, system;

protected:
    bool OnInitDialog() override {
        // The controls exist by the time OnInitDialog runs, so each label can bind here before it
        // is styled.
        for (auto [label, id] : {std::pair{&headline, 501}, {&caption, 502}, {&red, 503}, {&system, 504}})
            label->SubclassDlgItem(id, *this);
        for (CColorLabel* l : {&headline, &caption}) {
            l->SetBkColor(ui::Rgb(220, 220, 220));
            l->SetTextColor(ui::Rgb(0, 0, 0));
        }
        headline.SetFontSize(-1);
        caption.SetFontSize(14);
        red.SetBkColor(ui::Rgb(255, 255, 0));
        red.SetTextColor(ui::Rgb(255, 0, 0));
        red.SetFontSize(14);
        // Label 504 gets no SetFontSize call, so it has no font of its own.
        system.SetTextColor(kSystemColor);
        system.SetBkColor(kSystemColor);
        return true;
    }
};

class ColorLabelTest : public ui::test::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_EQ(ui::RegisterTemplates("cltest", kTemplate), "");
    }
};

TEST_F(ColorLabelTest, FontSizeMinusOneIsSixteenPixelsItalicOtherSizesUpright) {
    struct Case {
        int size;
        int height;
        // Size -1 selects both the 16 pixel height and italic; other sizes pass through as the
        // height and stay upright.
        bool italic;
    } cases[] = {{-1, 16, true}, {14, 14, false}, {20, 20, false}};
    LabelDlg d;
    ASSERT_TRUE(d.Create());
    for (const Case& c : cases) {
        // A fresh label takes over control 501, which the dialog's own headline label has already
        // styled; the font read back is the one set last.
        CColorLabel l;
        ASSERT_TRUE(l.Attach(d.Item(501)));
        l.SetFontSize(c.size);
        ui::Font f = d.Item(501).GetFont();
        EXPECT_EQ(f.face, "Times New Roman") << c.size;
        EXPECT_EQ(f.height, c.height) << c.size;
        EXPECT_EQ(f.italic, c.italic) << c.size;
        EXPECT_EQ(f.weight, 400);
        EXPECT_FALSE(f.underline);
        EXPECT_FALSE(f.strikeOut);
    }
}

TEST_F(ColorLabelTest, MinusOneGivesTheCurrentSystemColours) {
    CColorLabel fresh;
    EXPECT_EQ(fresh.TextColor(), ui::GetSysColor(ui::SysColor::BtnText));
    EXPECT_EQ(fresh.BkColor(), ui::GetSysColor(ui::SysColor::BtnFace));
    EXPECT_FALSE(fresh.HasOwnFont());
    LabelDlg d;
    ASSERT_TRUE(d.Create());
    EXPECT_EQ(d.Item(504).GetTextColor(), ui::GetSysColor(ui::SysColor::BtnText));
    EXPECT_EQ(d.Item(504).GetBkColor(), ui::GetSysColor(ui::SysColor::BtnFace));
    // A system colour change: -1 takes the colour of that moment.
    const ui::Color oldFace = ui::GetSysColor(ui::SysColor::BtnFace);
    // This changes a shared system colour, so the old value is saved first and put back at the
    // end.
    ui::SetSysColor(ui::SysColor::BtnFace, ui::Rgb(1, 2, 3));
    // The label stores the resolved colour, not the -1, so it has to be set again to pick up the
    // change.
    d.system.SetBkColor(kSystemColor);
    EXPECT_EQ(d.Item(504).GetBkColor(), ui::Rgb(1, 2, 3));
    // The check above is an EXPECT, so this restore is reached even when that comparison fails.
    ui::SetSysColor(ui::SysColor::BtnFace, oldFace);
}

TEST_F(ColorLabelTest, AParentWithItsOwnBackgroundKeepsTheLabelColours) {
    LabelDlg d;
    ASSERT_TRUE(d.Create());
    // The parent's grey differs from the label's yellow, so a label that took its parent's
    // background would fail the checks below.
    d.SetBkColor(0xDDDDDD);   // as the main window answers with its own grey
    auto ops = ui::test::PaintWindow(d);
    bool sawFill = false, sawText = false;
    for (const ui::DrawOp& op : ops) {
        ui::Rect r = d.Item(503).GetRect();
        // A later fill of the same rectangle overwrites the flag, so the last one painted decides
        // the result.
        if (op.op == "fill" && op.rect == r) sawFill = op.color == ui::Rgb(255, 255, 0);
        if (op.op == "text" && op.text == "Red on yellow") {
            // color is the text colour and color2 the background behind the text; both must be the
            // label's own.
            sawText = op.color == ui::Rgb(255, 0, 0) && op.color2 == ui::Rgb(255, 255, 0);
            EXPECT_EQ(op.font.height, 14);
        }
    }
    EXPECT_TRUE(sawFill);
    EXPECT_TRUE(sawText);
}

// Exercises the path where the setters run with no window bound and Apply delivers the stored
// style at the first successful Attach.
TEST_F(ColorLabelTest, StylingBeforeAttachingIsKeptAndOnlyStaticsAttach) {
    LabelDlg d;
    ASSERT_TRUE(d.Create());
    CColorLabel l;
    l.SetTextColor(ui::Rgb(9, 8, 7));
    l.SetFontSize(-1);
    // Both refusals must leave the stored colour and font intact, since the third Attach relies on
    // them.
    EXPECT_FALSE(l.Attach(d.Item(505)));   // an edit
    EXPECT_FALSE(l.Attach(d.Item(999)));
    ASSERT_TRUE(l.Attach(d.Item(503)));
    // This colour was set before any control was bound, so it can only have arrived through Apply.
    EXPECT_EQ(d.Item(503).GetTextColor(), ui::Rgb(9, 8, 7));
    EXPECT_TRUE(d.Item(503).GetFont().italic);
    l.SetWindowText("新文本");
    EXPECT_EQ(d.GetItemText(503), "新文本");
}

using ColorLabelQtTest = ui::test::OnQt<ColorLabelTest>;

TEST_F(ColorLabelQtTest, ScreenshotShowsTheColours) {
    LabelDlg d;
    ASSERT_TRUE(d.Create());
    d.SetBkColor(0xDDDDDD);
    d.Show(true);
    std::filesystem::create_directories(TAVRIX_ARTIFACT_DIR);
    ASSERT_TRUE(ui::test::Screenshot(d, std::string(TAVRIX_ARTIFACT_DIR) + "/colorlabel.png"));
    auto at = [&](int id) {
        // One pixel in from the top-left corner hits the background, clear of the vertically
        // centred text.
        ui::Rect r = d.Item(id).GetRect();
        return ui::test::GrabPixel(d, ui::Point{r.left + 1, r.top + 1});
    };
    EXPECT_EQ(at(501), ui::Rgb(220, 220, 220));
    EXPECT_EQ(at(503), ui::Rgb(255, 255, 0));
    EXPECT_EQ(at(504), ui::GetSysColor(ui::SysColor::BtnFace));
    // Somewhere inside the red label the text is red.
    ui::Rect r = d.Item(503).GetRect();
    ui::Bitmap shot = ui::test::GrabWindow(d);
    bool red = false;
    // Scans just the rectangle of label 503 and stops at the first red pixel.
    for (int x = r.left; x < r.right && !red; ++x)
        for (int y = r.top; y < r.bottom && !red; ++y) {
            ui::Color c = shot.PixelColor(x, y);
            // Thresholds are used instead of an exact match because smoothed glyph edges mix red
            // with yellow. The pure yellow background has green 255 and so cannot pass.
            red = ui::RedOf(c) > 200 && ui::GreenOf(c) < 80 && ui::BlueOf(c) < 80;
        }
    EXPECT_TRUE(red);
}

}  // namespace
}  // namespace color_label_test
