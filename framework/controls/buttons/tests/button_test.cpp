// The owner-drawn and shaded buttons on the headless dialog layer: hover,
// focus, colours and what a draw request paints.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "controls/owner_draw_button.h"
#include "controls/shaded_button.h"
#include "ui/gtest.h"

using controls::COwnerDrawButton;
using controls::CShadedButton;

namespace {

// Only the flag is set here; Draw fills in the rectangle, so a state can be built before the
// button exists.
ui::ButtonDrawState Pressed() {
    ui::ButtonDrawState s;
    s.pressed = true;
    return s;
}
ui::ButtonDrawState Focused() {
    ui::ButtonDrawState s;
    s.focused = true;
    return s;
}
// The flag is passed with the draw request alone, so a test can see the disabled look without
// disabling the window and moving the focus.
ui::ButtonDrawState Disabled() {
    ui::ButtonDrawState s;
    s.disabled = true;
    return s;
}

// Page 700 lists its controls in the order the focus tests depend on: after 1001 comes the button
// 1002, then the edit 1003. Button 1004 has no caption, for the tests of centred pictures. Page
// 701 holds a single control, so there is no next one to take the focus.
constexpr const char* kTemplates = R"(
dialog 700 200 100
  font "MS Sans Serif" 8
  style child
  ownerdraw 1001 10 10 60 16 "Start"
  button    1002 10 30 60 14 "Next"
  edit      1003 10 50 60 12
  ownerdraw 1004 80 10 20 20 ""
end
dialog 701 100 40
  style child
  ownerdraw 1001 10 10 60 16 "Alone"
end
)";

// The id selects a template from the "buttons_test" set, which must be registered before Create is
// called.
class Page : public ui::Dialog {
public:
    explicit Page(int id = 700) : ui::Dialog(id, ui::ResourceSet{"buttons_test"}) {}
};

// Gives each test a fresh, visible page 700. The tests attach their own button objects to its
// controls, then either move the mouse and paint through the toolkit, or call Draw to get the
// drawing operations for a chosen state.
class ButtonTest : public ui::test::UiTest {
protected:
    void SetUp() override {
        ui::test::UiTest::SetUp();
        // Registration reports problems as text, and an empty text means success. ASSERT stops the
        // setup here, so a broken template is not mistaken for a failing button.
        ASSERT_EQ(ui::RegisterTemplates("buttons_test", kTemplates), "");
        ASSERT_TRUE(page.Create());
        page.Show(true);
    }
    void TearDown() override {
        // The buttons are locals of the test bodies, so they are already gone when the page's
        // windows are destroyed. The page goes before the base class ends its own setup.
        page.DestroyWindow();
        ui::test::UiTest::TearDown();
    }

    // What a draw request of `state` paints.
    static std::vector<ui::DrawOp> Draw(COwnerDrawButton& b, ui::ButtonDrawState state) {
        const ui::Rect r = b.GetButton().GetClientRect();
        // The caller's rectangle is overwritten, so only the flags of the state matter. Hover is
        // not part of the state: it comes from the button object, and a test has to move the mouse
        // first to get it.
        state.rect = r;
        ui::RecordingCanvas canvas(ui::Size{r.Width(), r.Height()});
        // Calls the button directly instead of going through a window paint, so pressed, focused
        // or disabled can be requested without the window being in that state.
        b.DrawItem(canvas, state);
        return canvas.Ops();
    }
    // Keeps the operations in drawing order. Tests rely on this when they take the last text, or
    // tell the first of two texts from the second.
    static std::vector<ui::DrawOp> OpsOf(const std::vector<ui::DrawOp>& ops, const std::string& op) {
        std::vector<ui::DrawOp> out;
        std::copy_if(ops.begin(), ops.end(), std::back_inserter(out),
                     [&](const ui::DrawOp& o) { return o.op == op; });
        return out;
    }
    static ui::Color Sys(ui::SysColor c) { return ui::GetSysColor(c); }

    // The middle of the client area, in the button's own coordinates, as the mouse helpers expect.
    // A 90 pixel wide button gives x = 45.
    ui::Point Inside(const COwnerDrawButton& b) const {
        const ui::Rect r = b.GetButton().GetClientRect();
        return {r.Width() / 2, r.Height() / 2};
    }

    Page page;
};

// A raised edge: highlight at the top and left, shadow at the bottom and right.
bool HasRaisedEdge(const std::vector<ui::DrawOp>& ops) {
    // One matching rectangle anywhere in the list is enough, so other edges drawn around it do not
    // disturb the check.
    return std::any_of(ops.begin(), ops.end(), [](const ui::DrawOp& o) {
        return o.op == "3drect" && o.color == ui::GetSysColor(ui::SysColor::BtnHighlight) &&
               o.color2 == ui::GetSysColor(ui::SysColor::BtnShadow);
    });
}
// The same pair of colours as the raised edge, swapped. An edge drawn in one colour satisfies
// neither function, as long as the system's highlight and shadow differ.
bool HasSunkenEdge(const std::vector<ui::DrawOp>& ops) {
    return std::any_of(ops.begin(), ops.end(), [](const ui::DrawOp& o) {
        return o.op == "3drect" && o.color == ui::GetSysColor(ui::SysColor::BtnShadow) &&
               o.color2 == ui::GetSysColor(ui::SysColor::BtnHighlight);
    });
}

// Paints through the window before, during and after the hover, so the edge has to follow the
// state that the mouse messages set, not a flag given by the test.
TEST_F(ButtonTest, FlatEdgeAppearsOnEntryAndGoesOnLeave) {
    COwnerDrawButton b;
    ASSERT_TRUE(b.Attach(page, 1001));
    EXPECT_FALSE(HasRaisedEdge(ui::test::PaintWindow(b.GetButton())));

    ui::test::MouseMove(b.GetButton(), Inside(b));
    EXPECT_TRUE(b.IsHovered());
    EXPECT_TRUE(HasRaisedEdge(ui::test::PaintWindow(b.GetButton())));
    ui::test::MouseMove(b.GetButton(), {2, 2});  // still over it: stays lit
    EXPECT_TRUE(b.IsHovered());

    ui::test::MouseLeave(b.GetButton());
    EXPECT_FALSE(b.IsHovered());
    EXPECT_FALSE(HasRaisedEdge(ui::test::PaintWindow(b.GetButton())));
}

// A mouse that arrives with its button down is usually dragging from elsewhere, so entry alone
// must not light the button. The rule applies to entry only: once lit, a held button changes
// nothing.
TEST_F(ButtonTest, NotLitWhenEnteredWithTheButtonHeld) {
    COwnerDrawButton b;
    ASSERT_TRUE(b.Attach(page, 1001));
    ui::test::MouseMove(b.GetButton(), Inside(b), /*leftDown=*/true);
    EXPECT_FALSE(b.IsHovered());
    EXPECT_FALSE(HasRaisedEdge(ui::test::PaintWindow(b.GetButton())));
    // Released, the next move lights it.
    ui::test::MouseMove(b.GetButton(), Inside(b), false);
    EXPECT_TRUE(b.IsHovered());
    // Once lit, moving with the button held keeps it lit.
    ui::test::MouseMove(b.GetButton(), Inside(b), true);
    EXPECT_TRUE(b.IsHovered());
}

TEST_F(ButtonTest, HoverEndsOnLossOfFocusAndWhenNotFlat) {
    COwnerDrawButton b;
    ASSERT_TRUE(b.Attach(page, 1001));
    ui::test::MouseMove(b.GetButton(), Inside(b));
    ASSERT_TRUE(b.IsHovered());
    // Calls the handler directly, so the hover must end although the mouse never left the button.
    b.OnKillFocus();
    EXPECT_FALSE(b.IsHovered());

    // The hover is already off at this point, so the move below shows that a button that is not
    // flat does not start it again.
    b.SetFlat(false);
    ui::test::MouseMove(b.GetButton(), Inside(b));
    EXPECT_FALSE(b.IsHovered());  // only flat buttons track the mouse
}

TEST_F(ButtonTest, PressedMovesPictureAndCaptionAndSinksTheEdge) {
    COwnerDrawButton b;
    ASSERT_TRUE(b.Attach(page, 1001));
    // A 16 by 16 picture needs 256 pixels, here all opaque. The size returns below in the expected
    // positions.
    b.SetIcon(ui::Icon(ui::Bitmap(16, 16, std::vector<std::uint32_t>(256, 0xFF336699u))));
    // Both states are drawn from the same button, so the press is the only difference between the
    // two lists.
    const auto up = Draw(b, {});
    const auto down = Draw(b, Pressed());
    const auto iconUp = OpsOf(up, "icon"), iconDown = OpsOf(down, "icon");
    ASSERT_EQ(iconUp.size(), 1u);
    ASSERT_EQ(iconDown.size(), 1u);
    EXPECT_EQ(iconDown[0].rect.left, iconUp[0].rect.left + 1);
    EXPECT_EQ(iconDown[0].rect.top, iconUp[0].rect.top + 1);
    // With a caption the picture sits 3 pixels from the left, centred vertically.
    const ui::Rect r = b.GetButton().GetClientRect();
    EXPECT_EQ(iconUp[0].rect.left, 3);
    EXPECT_EQ(iconUp[0].rect.top, (r.Height() - 16) / 2);

    // The last text is compared, which is the one on top if a caption is drawn in several passes.
    const auto textUp = OpsOf(up, "text"), textDown = OpsOf(down, "text");
    ASSERT_FALSE(textUp.empty());
    ASSERT_FALSE(textDown.empty());
    EXPECT_EQ(textDown.back().rect, textUp.back().rect.Offset(1, 1));
    EXPECT_EQ(textUp.back().text, "Start");
    // The caption is centred in the room right of the picture.
    EXPECT_GE(textUp.back().rect.left, 3 + 16 + 3);

    EXPECT_FALSE(HasSunkenEdge(up));
    EXPECT_TRUE(HasSunkenEdge(down));
}

TEST_F(ButtonTest, BitmapWithoutCaptionIsCentred) {
    COwnerDrawButton b;
    ASSERT_TRUE(b.Attach(page, 1004));
    // The picture is 10 by 6 so that a mix-up of width and height shows in the expected left and
    // top.
    ASSERT_EQ(b.SetBitmaps(ui::Bitmap(10, 6, std::vector<std::uint32_t>(60, 0xFF000000u)),
                           controls::kBitmapTransparent),
              controls::kBtnOk);
    const ui::Rect r = b.GetButton().GetClientRect();
    const auto icons = OpsOf(Draw(b, {}), "icon");
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0].rect.left, (r.Width() - 10) / 2);
    EXPECT_EQ(icons[0].rect.top, (r.Height() - 6) / 2);
}

TEST_F(ButtonTest, MaskMarksTheTransparentColourAndBlackensIt) {
    // Green, red, green, black on one row.
    const ui::Bitmap bm(4, 1, {0xFF00FF00u, 0xFFFF0000u, 0xFF00FF00u, 0xFF000000u});
    const auto mask = COwnerDrawButton::CreateBitmapMask(bm, 4, 1, controls::kBitmapTransparent);
    ASSERT_FALSE(mask.IsNull());
    // Pixels 0 and 3 both end up black in the blackened picture, though only pixel 0 was green.
    // The mask alone tells them apart, so both have to be kept together.
    EXPECT_TRUE(mask.IsTransparent(0, 0));
    EXPECT_FALSE(mask.IsTransparent(1, 0));
    EXPECT_TRUE(mask.IsTransparent(2, 0));
    EXPECT_FALSE(mask.IsTransparent(3, 0));
    EXPECT_EQ(mask.blackened.PixelColor(0, 0), 0u);
    EXPECT_EQ(mask.blackened.PixelColor(1, 0), ui::Rgb(255, 0, 0));
    EXPECT_EQ(mask.blackened.PixelColor(2, 0), 0u);
    // An empty bitmap yields a null mask and no crash, whatever size is asked for.
    EXPECT_TRUE(COwnerDrawButton::CreateBitmapMask(ui::Bitmap(), 4, 1, 0).IsNull());
}

// A button holds one kind of picture at a time: setting an icon drops the bitmap. A failed load
// also drops what was there, so the button ends up with no picture and not with the old one.
TEST_F(ButtonTest, PicturesExcludeEachOtherAndMissingResourcesAreReported) {
    COwnerDrawButton b;
    ASSERT_TRUE(b.Attach(page, 1001));
    const ui::Bitmap bm(2, 2, std::vector<std::uint32_t>(4, 0xFF112233u));
    ASSERT_EQ(b.SetBitmaps(bm, controls::kBitmapTransparent), controls::kBtnOk);
    EXPECT_TRUE(b.HasBitmap());
    ASSERT_EQ(b.SetIcon(ui::Icon(bm)), controls::kBtnOk);
    EXPECT_TRUE(b.HasIcon());
    EXPECT_FALSE(b.HasBitmap());

    EXPECT_EQ(b.SetBitmapResource(987654, controls::kBitmapTransparent),
              controls::kBtnInvalidResource);
    // The icon set before is gone even though the new bitmap could not be loaded.
    EXPECT_FALSE(b.HasIcon());
    EXPECT_FALSE(b.HasBitmap());
    EXPECT_EQ(b.SetIconResource(987654), controls::kBtnInvalidResource);
    EXPECT_TRUE(OpsOf(Draw(b, {}), "icon").empty());
}

TEST_F(ButtonTest, OutPictureShowsOnlyWhenNeitherPressedNorHovered) {
    COwnerDrawButton b;
    ASSERT_TRUE(b.Attach(page, 1004));
    ui::Icon in(ui::Bitmap(8, 8, std::vector<std::uint32_t>(64, 0xFFFF0000u)));
    ui::Icon out(ui::Bitmap(6, 6, std::vector<std::uint32_t>(36, 0xFF0000FFu)));
    ASSERT_EQ(b.SetIcon(in, out), controls::kBtnOk);
    // The two pictures differ in size, 8 for the first and 6 for the second, so the width of the
    // drawn icon tells which one was chosen.
    EXPECT_EQ(OpsOf(Draw(b, {}), "icon").at(0).rect.Width(), 6);
    EXPECT_EQ(OpsOf(Draw(b, Pressed()), "icon").at(0).rect.Width(), 8);
    ui::test::MouseMove(b.GetButton(), Inside(b));
    EXPECT_EQ(OpsOf(Draw(b, {}), "icon").at(0).rect.Width(), 8);
}

// A disabled control must not keep the focus, or the keyboard would act on nothing. The button
// hands it on to the next control in the page's order, and its hover ends at the same time.
TEST_F(ButtonTest, DisablingMovesTheFocusOn) {
    COwnerDrawButton b;
    ASSERT_TRUE(b.Attach(page, 1001));
    b.GetButton().SetFocus();
    ASSERT_TRUE(b.GetButton().HasFocus());
    ui::test::MouseMove(b.GetButton(), Inside(b));
    b.EnableWindow(false);
    EXPECT_FALSE(b.GetButton().IsEnabled());
    EXPECT_TRUE(page.Item(1002).HasFocus());
    EXPECT_FALSE(b.IsHovered());

    // The next enabled control that takes the focus, skipping disabled ones.
    b.EnableWindow(true);
    b.GetButton().SetFocus();
    page.Item(1002).Enable(false);
    b.EnableWindow(false);
    EXPECT_TRUE(page.Item(1003).HasFocus());
}

TEST_F(ButtonTest, DisablingThroughTheLayerMovesTheFocusOnToo) {
    // Whoever disables the window (a page through its handle), the button hears it.
    COwnerDrawButton b;
    ASSERT_TRUE(b.Attach(page, 1001));
    b.GetButton().SetFocus();
    ui::test::MouseMove(b.GetButton(), Inside(b));
    // Goes through the page's item and not through the button object, so the button can learn of
    // it only from the window itself.
    page.Item(1001).Enable(false);
    EXPECT_TRUE(page.Item(1002).HasFocus());
    EXPECT_FALSE(b.IsHovered());
    // Controls that are no tab stops are passed over.
    ASSERT_EQ(ui::RegisterTemplates("buttons_test", R"(
dialog 702 200 100
  style child
  ownerdraw 1001 10 10 60 16 "Start"
  button    1002 10 30 60 14 "Skipped" notabstop
  static    1005 10 70 60 12 "Label"
  edit      1003 10 50 60 12
end
)"),
              "");
    // A second page is used because page 700 has no control that is left out of the tab order. Its
    // label and its "notabstop" button stand between 1001 and the edit 1003, so the focus has to
    // pass both.
    Page skip(702);
    ASSERT_TRUE(skip.Create());
    skip.Show(true);
    COwnerDrawButton s;
    ASSERT_TRUE(s.Attach(skip, 1001));
    s.GetButton().SetFocus();
    s.EnableWindow(false);
    EXPECT_TRUE(skip.Item(1003).HasFocus());
    // This page belongs to the test and not to the fixture, so it is destroyed here.
    skip.DestroyWindow();
}

// With no other control to go to, the focus goes to the page itself instead of staying on a
// disabled button.
TEST_F(ButtonTest, DisablingTheOnlyControlGivesTheFocusToTheParent) {
    Page alone(701);
    ASSERT_TRUE(alone.Create());
    alone.Show(true);
    COwnerDrawButton b;
    ASSERT_TRUE(b.Attach(alone, 1001));
    b.GetButton().SetFocus();
    b.EnableWindow(false);
    EXPECT_FALSE(b.GetButton().HasFocus());
    EXPECT_TRUE(alone.HasFocus());
    alone.DestroyWindow();
}

TEST_F(ButtonTest, DisablingAButtonWithoutFocusLeavesTheFocusAlone) {
    COwnerDrawButton b;
    ASSERT_TRUE(b.Attach(page, 1001));
    // The focus is put on the edit, which is not the next control after 1001. If the button moved
    // the focus anyway, it would land on 1002 and the check would notice.
    page.Item(1003).SetFocus();
    b.EnableWindow(false);
    EXPECT_TRUE(page.Item(1003).HasFocus());
}

TEST_F(ButtonTest, ClickGivesTheButtonTheFocus) {
    COwnerDrawButton b;
    ASSERT_TRUE(b.Attach(page, 1001));
    // The focus starts elsewhere, so holding it at the end can only come from the click.
    page.Item(1003).SetFocus();
    ui::test::MouseDown(b.GetButton(), Inside(b));
    ui::test::MouseUp(b.GetButton(), Inside(b));
    EXPECT_TRUE(b.GetButton().HasFocus());
}

TEST_F(ButtonTest, ADoubleClickCountsAsTwoClicks) {
    COwnerDrawButton b;
    ASSERT_TRUE(b.Attach(page, 1001));
    int clicks = 0, doubles = 0, bareClicks = 0, bareDoubles = 0;
    page.OnClick(1001, [&] { ++clicks; });
    page.OnNotify(1001, ui::Notify::DoubleClicked, [&] { ++doubles; });
    // The second press of a double click arrives as its own notification on an owner-drawn button.
    // This class turns it into a further click, so that fast clicking loses none.
    ui::test::DoubleClick(b.GetButton(), Inside(b));
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(doubles, 0);
    EXPECT_TRUE(b.GetButton().HasFocus());   // a click gives it the focus
    // A bare owner-drawn button makes one click and a double click of it.
    page.OnClick(1004, [&] { ++bareClicks; });
    page.OnNotify(1004, ui::Notify::DoubleClicked, [&] { ++bareDoubles; });
    ui::test::DoubleClick(page.Item(1004), {5, 5});
    EXPECT_EQ(bareClicks, 1);
    EXPECT_EQ(bareDoubles, 1);
}

// ---- colours --------------------------------------------------------------------

struct CaptionCase {
    const char* name;
    ui::ButtonDrawState state;
    bool hover;
    int hostSlot;    // text colour slot used by the main program's build
    int pluginSlot;  // and by the plug-ins' build
};

TEST_F(ButtonTest, CaptionColourByStateInBothBuilds) {
    const CaptionCase cases[] = {
        {"normal", {}, false, controls::kFgNormal, controls::kFgNormal},
        {"focused", Focused(), false, controls::kFgFocus, controls::kFgNormal},
        {"hovered", {}, true, controls::kFgHover, controls::kFgHover},
        {"pressed", Pressed(), false, controls::kFgHover, controls::kFgHover},
        {"hovered focused", Focused(), true, controls::kFgHover, controls::kFgHover},
    };
    // Both profiles run through the same rows, with a new button for each row, so no hover or
    // colour carries over.
    for (const auto* profile : {&controls::kHostButtons, &controls::kPluginButtons}) {
        for (const CaptionCase& c : cases) {
            COwnerDrawButton b(*profile);
            ASSERT_TRUE(b.Attach(page, 1001));
            // Every slot gets its own colour, with blue from 30 upwards, so the colour found in
            // the drawing names exactly one slot. Slot 3, for example, is 10, 20, 33.
            for (int slot = 0; slot < controls::kColorSlots; ++slot)
                ASSERT_EQ(b.SetColor(slot, ui::Rgb(10, 20, std::uint8_t(30 + slot))), 0);
            // Hover has to come from a real mouse move, because the draw state has no flag for it.
            if (c.hover) ui::test::MouseMove(b.GetButton(), Inside(b));
            const auto texts = OpsOf(Draw(b, c.state), "text");
            ASSERT_EQ(texts.size(), 1u) << c.name;
            const int slot = profile->focusedCaptionColor ? c.hostSlot : c.pluginSlot;
            // Hover and press win over focus for the caption; focus counts only in a profile that
            // has a colour for it.
            EXPECT_EQ(texts[0].color, b.GetColor(slot)) << c.name;
            // The face follows slots 0, 4 and 2 in both builds.
            const int bk = (c.hover || c.state.pressed) ? controls::kBkHover
                           : c.state.focused          ? controls::kBkFocus
                                                      : controls::kBkNormal;
            const auto fills = OpsOf(Draw(b, c.state), "fill");
            ASSERT_FALSE(fills.empty());
            EXPECT_EQ(fills[0].color, b.GetColor(bk)) << c.name;
        }
    }
}

// A button with a one-line caption (the menu's entries) draws a caption
// that fits as it is and cuts a wider one before the first character that
// would cross the caption area, never inside a character; without the
// setting a caption wraps.
TEST_F(ButtonTest, AOneLineCaptionIsCutAtAWholeCharacter) {
    // The nine wide characters need 108 pixels. Seven take 84 and an eighth would reach 96, past
    // the 90 available. With "AB" in front, 12 pixels are used up, so six wide ones fit: 12 + 72 =
    // 84.
    struct Case {
        const char* caption;
        bool oneLine;
        const char* drawn;
    };
    // The button is 90 pixels wide; the recording canvas measures a wide
    // character 12 pixels, any other 6.
    const Case cases[] = {
        {"Alone", true, "Alone"},
        {"介质浮子与产品信息", true, "介质浮子与产品"},
        {"AB介质浮子与产品信息", true, "AB介质浮子与产"},
        {"介质浮子与产品信息", false, "介质浮子与产品信息"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        COwnerDrawButton b;
        ASSERT_TRUE(b.Attach(page, 1001));
        b.SetOneLineCaption(c.oneLine);
        b.GetButton().SetText(c.caption);
        const auto texts = OpsOf(Draw(b, {}), "text");
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].text, c.drawn);
        // The two flags exclude each other: a caption is either one line or wrapped at words,
        // never both.
        EXPECT_EQ((texts[0].flags & ui::kTextSingleLine) != 0, c.oneLine);
        EXPECT_EQ((texts[0].flags & ui::kTextWordBreak) != 0, !c.oneLine);
    }
}

TEST_F(ButtonTest, DisabledCaptionIsEmbossed) {
    COwnerDrawButton b;
    ASSERT_TRUE(b.Attach(page, 1001));
    // A striking caption colour is set on purpose: the disabled drawing must ignore it and use the
    // system colours.
    b.SetColor(controls::kFgNormal, 0x0000FF);
    const auto texts = OpsOf(Draw(b, Disabled()), "text");
    // Two passes make the relief: first the highlight, one pixel to the right and down, then the
    // shadow on top. The order matters, because the second text covers the first.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].color, Sys(ui::SysColor::BtnHighlight));
    EXPECT_EQ(texts[1].color, Sys(ui::SysColor::BtnShadow));
    EXPECT_EQ(texts[0].rect, texts[1].rect.Offset(1, 1));
}

TEST_F(ButtonTest, PluginColourSlots) {
    COwnerDrawButton b(controls::kPluginButtons);
    ASSERT_TRUE(b.Attach(page, 1001));
    // The slots come in pairs, an even one for the face and the odd one after it for the text, so
    // the loop steps by two.
    for (int slot = 0; slot < 6; slot += 2) {
        EXPECT_EQ(b.GetColor(slot), Sys(ui::SysColor::BtnFace));
        EXPECT_EQ(b.GetColor(slot + 1), Sys(ui::SysColor::BtnText));
    }
    // Index 6 (and anything outside 0..5) is refused and changes nothing.
    for (int bad : {6, 7, 100, -1}) {
        EXPECT_EQ(b.SetColor(bad, 0x123456), controls::kBtnInvalidIndex) << bad;
        // Reading all slots back shows that a refused index did not write into a neighbouring one.
        for (int slot = 0; slot < 6; ++slot) EXPECT_NE(b.GetColor(slot), 0x123456u);
    }
    // Text colours 1 and 3 equal: that colour in every state but disabled, focus included.
    b.SetColor(controls::kFgHover, 0x0000C0);
    b.SetColor(controls::kFgNormal, 0x0000C0);
    b.SetColor(controls::kFgFocus, 0x00C000);  // not used by this build
    for (ui::ButtonDrawState s : {ui::ButtonDrawState{}, Focused(),
                                  Pressed()}) {
        const auto texts = OpsOf(Draw(b, s), "text");
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].color, 0x0000C0u);
    }
    ui::test::MouseMove(b.GetButton(), Inside(b));
    EXPECT_EQ(OpsOf(Draw(b, {}), "text").at(0).color, 0x0000C0u);
    // Entry 1 is the upper, shadow-coloured pass of the embossed caption, so the custom text
    // colour does not reach a disabled button.
    EXPECT_EQ(OpsOf(Draw(b, Disabled()), "text").at(1).color, Sys(ui::SysColor::BtnShadow));

    // A system colour change keeps them; the main program's build resets them.
    b.OnSysColorChange();
    EXPECT_EQ(b.GetColor(controls::kFgNormal), 0x0000C0u);
    COwnerDrawButton host;
    ASSERT_TRUE(host.Attach(page, 1004));
    host.SetColor(controls::kFgNormal, 0x0000C0);
    host.OnSysColorChange();
    EXPECT_EQ(host.GetColor(controls::kFgNormal), Sys(ui::SysColor::BtnText));
}

TEST_F(ButtonTest, ASystemColourChangeReachesTheButtons) {
    // Puts the system colour back even when an ASSERT leaves the test early. It is declared before
    // the buttons and so destroyed after them, which means the restoring change no longer reaches
    // them.
    struct Restore {
        ui::Color text = ui::GetSysColor(ui::SysColor::BtnText);
        ~Restore() { ui::SetSysColor(ui::SysColor::BtnText, text); }
    } restore;
    COwnerDrawButton host(controls::kHostButtons), plugin(controls::kPluginButtons);
    ASSERT_TRUE(host.Attach(page, 1001));
    ASSERT_TRUE(plugin.Attach(page, 1004));
    host.SetColor(controls::kFgNormal, 0x0000C0);
    plugin.SetColor(controls::kFgNormal, 0x0000C0);
    // Taken before the change, since the slot was never set by the test and its default came from
    // the same system colour.
    const ui::Color pluginHover = plugin.GetColor(controls::kFgHover);
    // No handler is called by the test: the change itself has to find its way to each attached
    // button.
    ui::SetSysColor(ui::SysColor::BtnText, ui::Rgb(1, 2, 3));
    // The main program's build takes the new system colours, the plug-ins' keeps its own.
    EXPECT_EQ(host.GetColor(controls::kFgNormal), ui::Rgb(1, 2, 3));
    EXPECT_EQ(host.GetColor(controls::kFgHover), ui::Rgb(1, 2, 3));
    EXPECT_EQ(plugin.GetColor(controls::kFgNormal), 0x0000C0u);
    EXPECT_EQ(plugin.GetColor(controls::kFgHover), pluginHover);
    // Detached, the object hears nothing more.
    host.Detach();
    host.SetColor(controls::kFgNormal, 0x0000C0);
    ui::SetSysColor(ui::SysColor::BtnText, ui::Rgb(4, 5, 6));
    EXPECT_EQ(host.GetColor(controls::kFgNormal), 0x0000C0u);
}

TEST_F(ButtonTest, PluginBuildHasNoPictures) {
    COwnerDrawButton b(controls::kPluginButtons);
    ASSERT_TRUE(b.Attach(page, 1001));
    const ui::Bitmap bm(2, 2, std::vector<std::uint32_t>(4, 0xFF112233u));
    // The bitmap is valid, so the refusal comes from the profile and not from the picture. The
    // error code is the same as for a missing resource.
    EXPECT_EQ(b.SetBitmaps(bm, controls::kBitmapTransparent), controls::kBtnInvalidResource);
    EXPECT_EQ(b.SetIcon(ui::Icon(bm)), controls::kBtnInvalidResource);
    EXPECT_FALSE(b.HasBitmap());
    EXPECT_FALSE(b.HasIcon());
    EXPECT_TRUE(OpsOf(Draw(b, {}), "icon").empty());
}

// ---- shaded faces -----------------------------------------------------------------

TEST_F(ButtonTest, ShadedFaceFollowsTheButtonAndHoverPressedIsDrawnAtOneOne) {
    CShadedButton b;
    ASSERT_TRUE(b.Attach(page, 1001));
    EXPECT_TRUE(OpsOf(Draw(b, {}), "pixels").empty());  // no face before SetShade
    b.SetShade(7, 8, 20, 5, 0xFF3737);
    const ui::Rect r = b.GetButton().GetRect();
    // The face takes the size of the attached window, as SetShade is given none.
    EXPECT_EQ(b.NormalFace().GetWidth(), r.Width());
    EXPECT_EQ(b.NormalFace().GetHeight(), r.Height());

    // Gives the place where the face was drawn. If nothing was drawn it returns -1, -1, which
    // matches no expected point, so the check fails without reading an empty list.
    auto faceAt = [&](ui::ButtonDrawState s) {
        const auto px = OpsOf(Draw(b, s), "pixels");
        EXPECT_EQ(px.size(), 1u);
        return px.empty() ? ui::Point{-1, -1} : ui::Point{px[0].rect.left, px[0].rect.top};
    };
    EXPECT_EQ(faceAt({}), (ui::Point{0, 0}));
    // Press alone does not shift the face; the shift needs the hover as well, which the later
    // calls add.
    EXPECT_EQ(faceAt(Pressed()), (ui::Point{0, 0}));  // pressed but not hovered
    ui::test::MouseMove(b.GetButton(), Inside(b));
    EXPECT_EQ(faceAt({}), (ui::Point{0, 0}));
    EXPECT_EQ(faceAt(Pressed()), (ui::Point{1, 1}));
    const auto ops = Draw(b, Pressed());
    EXPECT_TRUE(HasSunkenEdge(ops));
    EXPECT_TRUE(OpsOf(ops, "fill").empty());  // the face replaces the background
}

TEST_F(ButtonTest, PluginShadeUsesTheButtonFaceForTheMiddleTones) {
    struct Restore {
        ui::Color face = ui::GetSysColor(ui::SysColor::BtnFace);
        ui::Color light = ui::GetSysColor(ui::SysColor::Light3d);
        ~Restore() {
            ui::SetSysColor(ui::SysColor::BtnFace, face);
            ui::SetSysColor(ui::SysColor::Light3d, light);
        }
    } restore;
    // The two system colours are set apart so that the palettes show which of them each profile
    // used.
    ui::SetSysColor(ui::SysColor::BtnFace, ui::Rgb(200, 210, 220));
    ui::SetSysColor(ui::SysColor::Light3d, ui::Rgb(240, 240, 240));
    CShadedButton plugin(controls::kPluginButtons), host(controls::kHostButtons);
    ASSERT_TRUE(plugin.Attach(page, 1001));
    ASSERT_TRUE(host.Attach(page, 1004));
    plugin.SetShade(7, 8, 10, 0, 0);
    host.SetShade(7, 8, 10, 0, 0);
    const ui::Color s = Sys(ui::SysColor::BtnShadow);
    // Entry 127 is the last one of the first ramp that the second ramp leaves alone. Its weights
    // are 1 part shadow to 127 parts light: a shadow of 128 and a light of 200 give (128 + 25400)
    // / 128 = 199.
    auto entry127 = [&](ui::Color light) {
        auto one = [&](int shift) {
            return std::uint8_t((((s >> shift) & 0xFF) * 1 + ((light >> shift) & 0xFF) * 127) / 128);
        };
        return ui::Rgb(one(0), one(8), one(16));
    };
    // The tint strength passed to SetShade is 0, so the entry can be compared with the plain ramp.
    EXPECT_EQ(plugin.NormalFace().GetPaletteColor(127), entry127(ui::Rgb(200, 210, 220)));
    EXPECT_EQ(host.NormalFace().GetPaletteColor(127), entry127(ui::Rgb(240, 240, 240)));
    // The faces keep their colours until the next SetShade.
    const ui::Color before = host.NormalFace().GetPaletteColor(127);
    ui::SetSysColor(ui::SysColor::Light3d, ui::Rgb(100, 100, 100));
    // Even when the button is told of the change directly, its face stays as it was built.
    host.OnSysColorChange();
    EXPECT_EQ(host.NormalFace().GetPaletteColor(127), before);
}

}  // namespace
