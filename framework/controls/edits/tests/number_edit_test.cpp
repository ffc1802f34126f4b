// The number edit, typed through the edit's character hook in both
// backends (Qt: real key events), and the colour edit.
#include <cfloat>

#include "controls/color_edit.h"
#include "controls/number_edit.h"
#include "ui/gtest.h"

namespace number_edit_test {
namespace {

using controls::CNumberEdit;
using controls::kNotANumberText;
using controls::kOutOfRangeText;

// The ids 601 and 602 are the two edits the tests bind to; 603 is a static, there so that a bind
// to something other than an edit can be seen to fail.
constexpr const char* kTemplate = R"(
dialog 600 120 40
  font "宋体" 9
  style popup caption
  edit   601 4 4 100 12 tabstop
  edit   602 4 20 100 12 tabstop
  static 603 4 34 10 10 ""
end
)";

// The set name "edtest" has to match the one SetUp registers the template under, and 600 the id in
// the template's dialog line.
class EditDlg : public ui::Dialog {
public:
    EditDlg() : ui::Dialog(600, ui::ResourceSet{"edtest"}) {}
};

class EditsTest : public ui::test::UiTest, public ::testing::WithParamInterface<ui::Backend> {
protected:
    ui::Backend UiBackend() const override { return GetParam(); }
    // The base set-up runs first, then the template is registered. RegisterTemplates answers with
    // a text that is empty on success, so a template error shows up in the failure message.
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_EQ(ui::RegisterTemplates("edtest", kTemplate), "");
    }
};

struct TypingCase {
    const char* what;
    // The rows show three behaviours: 1 drops unfit characters one by one without a box, 0 judges
    // the text a key would produce, and another value such as 2 lets no typed character in.
    int mode;
    int rangeCheck;
    double lower, upper;
    const char* initial;
    const char* typed;              // "\b" is a backspace
    const char* expect;
    std::vector<const char*> boxes; // messages shown, in order
};

// In the 16777216 row the first seven digits give 1677721, which is inside the range. The eighth
// would give 16777216, one above the upper limit, so it is refused with a single box and 1677721
// stays.
const TypingCase kTyping[] = {
    {"mode 1: a second point is dropped", 1, 0, -FLT_MAX, FLT_MAX, "", "1.2.3", "1.23", {}},
    {"mode 1: letters are dropped, e and E too", 1, 0, -FLT_MAX, FLT_MAX, "", "a1bEe2", "12", {}},
    {"mode 1: minus at the start of an empty field", 1, 0, -FLT_MAX, FLT_MAX, "", "-5", "-5", {}},
    {"mode 1: a second minus at the start is dropped", 1, 0, -FLT_MAX, FLT_MAX, "-5", "-", "-5", {}},
    {"mode 1: minus after a digit is dropped", 1, 0, -FLT_MAX, FLT_MAX, "", "5-", "5", {}},
    {"mode 1: control characters are dropped (no paste)", 1, 0, -FLT_MAX, FLT_MAX, "", "1\x16", "1", {}},
    {"mode 1, 0 to 100: the third digit is refused", 1, 1, 0, 100, "", "123", "12", {kOutOfRangeText}},
    {"mode 1, 10 to 100: a backspace to 1 warns and keeps 1", 1, 1, 10, 100, "15", "\b", "1", {kOutOfRangeText}},
    {"mode 0, 0 to 16777215: minus in an empty field", 0, 1, 0, 16777215, "", "-", "", {kNotANumberText}},
    {"mode 0, 0 to 16777215: 16777216 refused at its last digit", 0, 1, 0, 16777215, "", "16777216", "1677721",
     {kOutOfRangeText}},
    {"mode 0: a backspace is never validated", 0, 1, 0, 16777215, "12", "\b\b", "", {}},
    {"mode 0 without range check: 12a refused silently", 0, 0, -FLT_MAX, FLT_MAX, "", "12a", "12", {}},
    {"mode 0: blanks are dropped", 0, 0, -FLT_MAX, FLT_MAX, "", "1 2", "12", {}},
    {"mode 0: inf and nan are not numbers", 0, 0, -FLT_MAX, FLT_MAX, "", "inf", "", {}},
    {"other mode: typed characters are dropped", 2, 0, -FLT_MAX, FLT_MAX, "", "12", "", {}},
};

TEST_P(EditsTest, NumberEditTypingTable) {
    for (const TypingCase& c : kTyping) {
        SCOPED_TRACE(c.what);
        // The list of boxes is compared in full further down, so whatever an earlier row left has
        // to go before this row starts.
        ui::test::ClearScripts();
        EditDlg d;
        ASSERT_TRUE(d.Create());
        d.Show(true);
        CNumberEdit e;
        ASSERT_TRUE(e.SubclassDlgItem(601, d));
        e.mode = c.mode;
        e.rangeCheck = c.rangeCheck;
        e.lower = c.lower;
        e.upper = c.upper;
        e.GetEdit().SetText(c.initial);
        // The selection starts at the text's length, so typing goes on at its end: for "15" that
        // is position 2, and the backspace takes the 5.
        e.GetEdit().SetSel(static_cast<int>(std::string(c.initial).size()), -1);
        // A box opens while Type is still running, so its answer has to be scripted before the
        // first key.
        for (const char* box : c.boxes) ui::test::ExpectMessageBox(ui::kIdOk, box);
        ui::test::Type(e.GetEdit(), c.typed);
        EXPECT_EQ(e.GetEdit().GetText(), c.expect);
        auto shown = ui::test::MessageBoxes();
        // The counts must agree before the loop below may index c.boxes with positions taken from
        // shown.
        ASSERT_EQ(shown.size(), c.boxes.size());
        for (size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i].text, c.boxes[i]);
        // Only a refused character brings the earlier text back. "123" leaves "12" selected from 0
        // to 2. The backspace row keeps its new text instead, and an empty result has nothing to
        // select.
        if (!c.boxes.empty() && c.expect[0] != '\0' && std::string(c.typed) != "\b") {
            int a, b;   // the restored text is selected
            e.GetEdit().GetSel(a, b);
            EXPECT_EQ(a, 0);
            EXPECT_EQ(b, static_cast<int>(std::string(c.expect).size()));
        }
        // The control object is still bound at this point, so each row also covers a window that
        // goes away before the object does.
        d.DestroyWindow();
    }
}

TEST_P(EditsTest, BoxesOfTheKeyFilterAndOfValidate) {
    EditDlg d;
    ASSERT_TRUE(d.Create());
    CNumberEdit e;
    ASSERT_TRUE(e.Attach(d.Item(601)));
    e.SetRange(100, 0);   // upper first
    EXPECT_EQ(e.upper, 100);
    EXPECT_EQ(e.lower, 0);
    e.rangeCheck = 1;
    ui::test::ExpectMessageBox(ui::kIdOk);
    // 5 and 55 lie within 0 to 100 and 555 does not, so three keys raise one box.
    ui::test::Type(e.GetEdit(), "555");   // key filter: plain box, one OK button
    ui::test::ExpectMessageBox(ui::kIdOk);
    // SetText puts in a text that typing would refuse, which gives Validate something to reject.
    e.GetEdit().SetText("x");
    EXPECT_EQ(e.Validate(), controls::kNumberNotANumber);   // error icon
    auto boxes = ui::test::MessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].flags, ui::kMbOk);
    EXPECT_EQ(boxes[1].flags, ui::kMbOk | ui::kMbIconError);
    e.rangeCheck = 0;
    EXPECT_EQ(e.Validate(), controls::kNumberNotANumber);   // silent
    // 250 is above the upper limit of 100, yet valid, because the range counts only while
    // rangeCheck is on.
    e.GetEdit().SetText("250");
    EXPECT_EQ(e.Validate(), controls::kNumberValid);
    EXPECT_FALSE(e.Attach(d.Item(603)));   // not an edit
}

TEST_P(EditsTest, ColorEditColours) {
    EditDlg d;
    ASSERT_TRUE(d.Create());
    // One control gets a text colour alone and the other both colours, so the fallback background
    // is tested beside a chosen one.
    controls::CColorEdit plain, coloured;
    ASSERT_TRUE(plain.SubclassDlgItem(601, d));
    ASSERT_TRUE(coloured.SubclassDlgItem(602, d));
    plain.SetTextColor(ui::Rgb(0, 0, 255));
    coloured.SetTextColor(ui::Rgb(255, 255, 255));
    coloured.SetBkColor(ui::Rgb(0, 128, 0));
    EXPECT_EQ(d.Item(601).GetTextColor(), ui::Rgb(0, 0, 255));
    EXPECT_EQ(d.Item(601).GetBkColor(), ui::kNoColor);   // no brush: the default background
    EXPECT_EQ(d.Item(602).GetBkColor(), ui::Rgb(0, 128, 0));
    // The first recorded drawing step is the background fill, so its colour tells which background
    // was used.
    auto first = ui::test::PaintWindow(d.Item(601));
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first[0].color, ui::GetSysColor(ui::SysColor::Window));
    auto second = ui::test::PaintWindow(d.Item(602));
    ASSERT_FALSE(second.empty());
    EXPECT_EQ(second[0].color, ui::Rgb(0, 128, 0));
    // Reading a real pixel is left to the Qt run, where the dialog is shown first. The small
    // offset from the corner aims at plain background, not at the frame.
    if (GetParam() == ui::Backend::Qt) {
        d.Show(true);
        ui::Rect r = d.Item(602).GetRect();
        EXPECT_EQ(ui::test::GrabPixel(d, ui::Point{r.left + 4, r.top + 3}), ui::Rgb(0, 128, 0));
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, EditsTest, ::testing::Values(ui::Backend::Headless, ui::Backend::Qt),
                         [](const ::testing::TestParamInfo<ui::Backend>& i) {
                             // The returned text becomes the end of the test's name, so a failure
                             // names its backend instead of an index.
                             return i.param == ui::Backend::Qt ? std::string("Qt") : std::string("Headless");
                         });

// A number is whole when nothing but blanks follows it: "12 " is, "12 a" is not. In "1e" the
// exponent has no digits, so 1 is read and the e counts as left over. Overflow is held at DBL_MAX
// with its sign.
TEST(NumberParsing, LeadingNumberAndWholeNumber) {
    struct Case {
        const char* text;
        double leading;
        bool whole;
    } cases[] = {
        {"12.5", 12.5, true},     {"12.5abc", 12.5, false}, {"abc", 0, false},   {"  -3e2", -300, true},
        {".5", 0.5, true},        {"1.", 1, true},          {"-", 0, false},     {"", 0, false},
        {"1e", 1, false},         {"12 ", 12, true},        {"12 a", 12, false}, {"+7", 7, true},
        {"inf", 0, false},        {"nan", 0, false},        {"1e999", DBL_MAX, true},
        {"-1e999", -DBL_MAX, true}, {"1e-999", 0, true},
    };
    for (const Case& c : cases) {
        // Exact comparison of doubles works here because values such as 12.5 and 0.5 have exact
        // binary forms.
        EXPECT_EQ(controls::LeadingNumber(c.text), c.leading) << c.text;
        EXPECT_EQ(controls::IsWholeNumber(c.text), c.whole) << c.text;
    }
}

}  // namespace
}  // namespace number_edit_test
