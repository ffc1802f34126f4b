// Template parsing and dialog units.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ui/resources.h"

namespace {

// The grammar is checked by walking the parsed result: "#" starts a comment on its own line or
// after a control, \" inside a string gives a plain quote, and a control's trailing words are
// either bare flags (readonly) or key=value pairs (maxlen=12), whose value may be a quoted string
// with spaces.
TEST(UiTemplate, ParsesDialogControlsAndMenu) {
    auto r = ui::ParseTemplates(R"(
# comment
dialog 143 229 74
  font "宋体" 9
  style popup caption sysmenu modalframe
  caption "提示 \"quoted\""
  button 1001 50 53 50 14 "Button1"      # trailing comment
  static 1007 43 24 164 23 "" center
  icon   -1   19 20 21 21 image=144
  edit   19007 80 30 90 12 readonly maxlen=12 tip="a b"
end
menu 170
  popup "轮询"
    item 32789 "查找地址0"
    separator
    popup "单点轮询"
      item 32773 "0"
    end
  end
end
)");
    ASSERT_TRUE(r.ok()) << r.error;
    // The size checks that come before indexing are ASSERTs, so a short result ends the test there
    // instead of reading past a vector.
    ASSERT_EQ(r.dialogs.size(), 1u);
    const ui::DialogTemplate& d = r.dialogs[0];
    EXPECT_EQ(d.id, 143);
    EXPECT_EQ(d.cx, 229);
    EXPECT_EQ(d.cy, 74);
    EXPECT_EQ(d.fontFace, "宋体");
    EXPECT_EQ(d.fontPoints, 9);
    EXPECT_EQ(d.caption, "提示 \"quoted\"");
    EXPECT_TRUE(d.HasStyle("modalframe"));
    ASSERT_EQ(d.controls.size(), 4u);
    EXPECT_EQ(d.controls[0].kind, ui::ControlKind::Button);
    EXPECT_EQ(d.controls[0].text, "Button1");
    EXPECT_TRUE(d.controls[1].HasFlag("center"));
    EXPECT_EQ(d.controls[2].id, -1);
    EXPECT_EQ(d.controls[2].IntValue("image", 0), 144);
    EXPECT_TRUE(d.controls[3].HasFlag("readonly"));
    EXPECT_EQ(d.controls[3].IntValue("maxlen", 0), 12);
    EXPECT_EQ(d.controls[3].Value("tip").value_or(""), "a b");
    ASSERT_EQ(r.menus.size(), 1u);
    // A separator takes a place among the items, so the outer popup has three children: the item
    // 32789, the separator and the inner popup, whose own first item is 32773.
    const auto& top = r.menus[0].items;
    ASSERT_EQ(top.size(), 1u);
    EXPECT_TRUE(top[0].IsPopup());
    ASSERT_EQ(top[0].items.size(), 3u);
    EXPECT_EQ(top[0].items[0].command, 32789);
    EXPECT_TRUE(top[0].items[1].separator);
    EXPECT_EQ(top[0].items[2].items.at(0).command, 32773);
}

TEST(UiTemplate, RefusesBrokenTextWithTheLine) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"dialog 1 10\nend\n", "line 1"},
        {"dialog 1 10 10\n  blob 1 1 1 1 1\nend\n", "line 2: unknown control kind"},
        {"dialog 1 10 10\n  button 1 1 1 1\nend\n", "line 2"},
        {"dialog 1 10 10\n  button 1 1 1 1 1 \"open\nend\n", "line 2: unterminated string"},
        {"dialog 1 10 10\n  button 1 1 1 1 1 \"a\" \"b\"\nend\n", "line 2"},
        {"dialog 1 10 10\n  button 1 1 1 -5 1\nend\n", "line 2: negative"},
        {"dialog 1 10 10\n", "missing \"end\""},
        {"end\n", "line 1: unexpected"},
        {"menu 5\n  item 0 \"x\"\nend\n", "line 2"},
        {"dialog 1 10 10\n  font \"x\" 0\nend\n", "line 2"},
        {"dialog 1 10 10\n  button 99999999999 1 1 1 1\nend\n", "line 2"},
        {"dialog 1 10 10\n  static 1 2000000000 0 2000000000 10 \"x\"\nend\n", "line 2: control position or size out of range"},
        {"dialog 1 10 10\n  static 1 30000 0 3000 10\nend\n", "line 2: control position or size out of range"},
        {"dialog 1 10 10\n  static 1 -40000 0 10 10\nend\n", "line 2: control position or size out of range"},
        {"dialog 1 40000 10\nend\n", "line 1: dialog size out of range"},
        // Numbers are decimal: no hexadecimal, no cut at a NUL, no text after the digits.
        {"dialog 0x10 10 10\nend\n", "line 1"},
        {"dialog 1 10 10\n  static 1 0 0 40px 10\nend\n", "line 2"},
        {"dialog 1 10 10\n  static 1 0 0 4.0 10\nend\n", "line 2"},
    };
    for (const Case& c : cases) {
        auto r = ui::ParseTemplates(c.text);
        EXPECT_FALSE(r.ok()) << c.text;
        EXPECT_NE(r.error.find(c.error), std::string::npos) << c.text << " -> " << r.error;
        EXPECT_TRUE(r.dialogs.empty());
    }
}

// Leading zeros and signs are accepted and read in base ten: 0340 is 340, +319 is 319 and -0 is 0.
TEST(UiTemplate, NumbersAreDecimalAndAttributesRangeChecked) {
    auto r = ui::ParseTemplates(
        "dialog 19008 0340 +319\n  edit 1 -0 010 100 13 maxlen=012 image=0x10 items=99999999999 x=-7\nend\n");
    ASSERT_TRUE(r.ok()) << r.error;
    const ui::DialogTemplate& d = r.dialogs[0];
    EXPECT_EQ(d.cx, 340) << "never octal";
    EXPECT_EQ(d.cy, 319);
    const ui::ControlTemplate& c = d.controls[0];
    EXPECT_EQ(c.x, 0);
    EXPECT_EQ(c.y, 10);
    EXPECT_EQ(c.IntValue("maxlen", -1), 12);
    // A bad attribute value does not refuse the text, unlike a bad position or size: IntValue
    // returns the default its caller passes. The defaults here differ from the values written in
    // the text, so a fallback can't pass for a parsed number.
    EXPECT_EQ(c.IntValue("image", -1), -1) << "hexadecimal is no number";
    EXPECT_EQ(c.IntValue("items", -1), -1) << "beyond an int";
    EXPECT_EQ(c.IntValue("x", 0), -7);
    // A width "3<NUL>" is no number, though a C string of it would read 3.
    const std::string nul("dialog 1 10 10\n  static 1 0 0 3\0 10\nend\n", 40);
    // The string is built with its length, 15 + 21 + 4 = 40 bytes for the three lines, because
    // without it the text would end at the NUL.
    const ui::TemplateParseResult cut = ui::ParseTemplates(nul);
    EXPECT_FALSE(cut.ok());
    EXPECT_NE(cut.error.find("line 2"), std::string::npos) << cut.error;
}

TEST(UiTemplate, AnEmptyTemplateTextIsAnError) {
    EXPECT_NE(ui::RegisterTemplates("uitest-empty", ""), "");
    EXPECT_NE(ui::RegisterTemplates("uitest-empty", "# only a comment\n"), "");
}

// A template file that yields no dialog is an error naming the file; the
// module's other files still load.
TEST(UiTemplate, ATemplateFileWithoutADialogIsAnErrorNamingIt) {
    namespace fs = std::filesystem;
    // mkdtemp writes the folder's final name over the X's in place, so it needs this writable
    // string; the path is taken from it only afterwards.
    std::string made = (fs::temp_directory_path() / "uitest-templates-XXXXXX").string();
    ASSERT_NE(::mkdtemp(made.data()), nullptr);
    const fs::path root = made;
    const fs::path folder = root / "templates" / "uitest-files";
    fs::create_directories(folder);
    struct Case {
        const char* file;
        std::string text;
        const char* error;
    };
    const Case cases[] = {
        {"empty.dlg", "", "line 1: no dialog and no menu"},
        {"cr.dlg", "\r\r\r\n\r", "line 1: no dialog and no menu"},
        {"blank.dlg", "  \n\t\r\n\n", "line 1: no dialog and no menu"},
        {"comment.dlg", "# a dialog was here\r\n", "line 1: no dialog and no menu"},
        {"menu.dlg", "menu 5\n  item 1 \"a\"\nend\n", "line 1: no dialog"},
    };
    // Binary mode keeps the \r and \n bytes exactly as listed. Each temporary stream closes at the
    // end of its statement, so the files are complete before the lookup below.
    for (const Case& c : cases) std::ofstream(folder / c.file, std::ios::binary) << c.text;
    std::ofstream(folder / "good.dlg") << "dialog 7 10 10\nend\n";
    // The resource root is shared by the whole process, so the old one is kept and put back at the
    // end. The checks in between are EXPECTs, which let a failing test still reach that restore
    // and the removal of the folder.
    const fs::path before = ui::ResourceRoot();
    ui::SetResourceRoot(root);
    const ui::ResourceSet set{"uitest-files"};
    EXPECT_NE(set.FindDialog(7), nullptr);
    const std::vector<std::string> errors = ui::ResourceErrors();
    // No file defines dialog 8, so the reason given for its absence has to carry the error of
    // every file that failed.
    const std::string reason = ui::MissingDialogReason(set, 8);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string error = (folder / c.file).string() + ": " + c.error;
        EXPECT_NE(std::find(errors.begin(), errors.end(), error), errors.end());
        EXPECT_NE(reason.find(error), std::string::npos) << reason;
    }
    ui::SetResourceRoot(before);
    fs::remove_all(root);
}

TEST(UiTemplate, TheLargestCoordinatesConvertWithoutOverflow) {
    auto r = ui::ParseTemplates("dialog 1 32767 32767\n  static 1 -32768 0 32767 32767\n  static 2 0 0 32767 32767\nend\n");
    ASSERT_TRUE(r.ok()) << r.error;
    const ui::DialogBaseUnits base = ui::BaseUnitsForFont("x", 72);
    // Only the order of the edges is checked: a product that wrapped round would put the right
    // edge left of the left one.
    for (const ui::ControlTemplate& c : r.dialogs[0].controls) {
        const ui::Rect px = ui::DialogUnitsToPixels(base, c.x, c.y, c.cx, c.cy);
        EXPECT_GE(px.right, px.left);
        EXPECT_GE(px.bottom, px.top);
    }
    // Saturated, never wrapped.
    EXPECT_EQ(ui::MulDivRound(2147483647, 2147483647, 1), 2147483647);
    // The lowest int is written as a subtraction because 2147483648 itself does not fit an int.
    EXPECT_EQ(ui::MulDivRound(-2147483647 - 1, 2147483647, 1), -2147483647 - 1);
}

TEST(UiCursorFiles, ShapeNamesAndHotSpots) {
    EXPECT_EQ(ui::ParseCursorShape("ibeam\n"), ui::CursorShape::IBeam);
    // The first word decides, whatever its case and the blanks before it; empty or unknown text
    // gives the arrow.
    EXPECT_EQ(ui::ParseCursorShape("  HAND  extra"), ui::CursorShape::Hand);
    EXPECT_EQ(ui::ParseCursorShape(""), ui::CursorShape::Arrow);
    EXPECT_EQ(ui::ParseCursorShape("\xFF\xFE"), ui::CursorShape::Arrow);
    EXPECT_EQ(ui::ParseHotSpot("3 4\n", 32, 32), (ui::Point{3, 4}));
    // A hot spot outside the picture is clamped to it, 99 to 31 in a width of 32 and -5 to 0. Text
    // that does not give two readable ints yields (0, 0) as a whole, even if one of them is good.
    EXPECT_EQ(ui::ParseHotSpot("99 -5", 32, 16), (ui::Point{31, 0}));
    EXPECT_EQ(ui::ParseHotSpot("99999999999999999999 1", 32, 32), (ui::Point{0, 0}));
    EXPECT_EQ(ui::ParseHotSpot("7", 32, 32), (ui::Point{0, 0}));
    EXPECT_EQ(ui::ParseHotSpot("x y", 32, 32), (ui::Point{0, 0}));
}

TEST(UiTemplate, DialogUnitsFollowTheTemplateFont) {
    // The main window: "宋体" 10 pt, 457 x 358 units = its 800 x 582 picture.
    ui::DialogBaseUnits ten = ui::BaseUnitsForFont("宋体", 10);
    EXPECT_EQ(ten.x, 7);
    EXPECT_EQ(ten.y, 13);
    // Horizontal units are quarters of the base width and vertical ones eighths of the base
    // height: 457 * 7 / 4 = 799.75 gives 800, and 358 * 13 / 8 = 581.75 gives 582.
    ui::Rect main = ui::DialogUnitsToPixels(ten, 0, 0, 457, 358);
    EXPECT_EQ(main.Width(), 800);
    EXPECT_EQ(main.Height(), 582);
    // A page: 9 pt, 420 x 319 units, placed at (165, 62), fits the page
    // frame of the main window (93, 37, 363 x 297 units).
    ui::DialogBaseUnits nine = ui::BaseUnitsForFont("宋体", 9);
    ui::Rect page = ui::DialogUnitsToPixels(nine, 0, 0, 420, 319).Offset(165, 62);
    // The frame starts at (163, 60) and ends at (798, 543) in pixels. The page, whose offset is
    // already in pixels, ends at (795, 541), so only 3 and 2 pixels are to spare; a change of
    // rounding or base units can break the fit.
    ui::Rect frame = ui::DialogUnitsToPixels(ten, 93, 37, 363, 297);
    EXPECT_EQ(page.Width(), 630);
    EXPECT_EQ(page.Height(), 479);
    EXPECT_GE(page.left, frame.left);
    EXPECT_GE(page.top, frame.top);
    EXPECT_LE(page.right, frame.right);
    EXPECT_LE(page.bottom, frame.bottom);
    EXPECT_EQ(ui::FontPixelHeight(9), 12);
    EXPECT_EQ(ui::FontPixelHeight(10), 13);
}

TEST(UiTemplate, MulDivRoundsHalfAwayFromZero) {
    EXPECT_EQ(ui::MulDivRound(457, 7, 4), 800);   // 799.75
    EXPECT_EQ(ui::MulDivRound(1, 1, 2), 1);
    EXPECT_EQ(ui::MulDivRound(-1, 1, 2), -1);
    // A zero divisor gives -1, which a caller can't tell from a real result such as the one above.
    EXPECT_EQ(ui::MulDivRound(5, 3, 0), -1);
}

TEST(UiTemplate, RegisteredTemplatesAreFoundThroughTheirModule) {
    ASSERT_EQ(ui::RegisterTemplates("uitest-reg", "dialog 42 10 10\nend\nmenu 43\n item 1 \"a\"\nend\n"), "");
    ui::ResourceSet set{"uitest-reg"};
    ASSERT_NE(set.FindDialog(42), nullptr);
    // A found template carries the name of the module it was registered under, and the same id is
    // not found through another module.
    EXPECT_EQ(set.FindDialog(42)->module, "uitest-reg");
    EXPECT_NE(set.FindMenu(43), nullptr);
    EXPECT_EQ(ui::ResourceSet{"nothing-here"}.FindDialog(42), nullptr);
    EXPECT_NE(ui::RegisterTemplates("uitest-reg", "dialog 1\n"), "");
}

TEST(UiTemplate, ShippedTemplatesAllParse) {
    // Every template file in the resource folders is valid.
    ui::ResourceSet all{"host", "framework", "pages"};
    (void)all.FindDialog(1);
    for (const std::string& e : ui::ResourceErrors()) ADD_FAILURE() << e;
    // An empty error list would also come from folders where nothing was found, so two known
    // dialogs must be there too.
    EXPECT_NE(all.FindDialog(143), nullptr);
    EXPECT_NE(all.FindDialog(19025), nullptr);
}

}  // namespace
