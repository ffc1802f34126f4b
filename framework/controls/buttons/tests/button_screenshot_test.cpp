// The buttons on the real (offscreen) toolkit: pixels of the drawn faces, a
// real press and a double click, and one picture of every button kind in its
// normal, hovered, pressed and disabled states.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <functional>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "controls/owner_draw_button.h"
#include "controls/shaded_button.h"
#include "ui/gtest.h"

#ifndef TAVRIX_ARTIFACT_DIR
#define TAVRIX_ARTIFACT_DIR "."
#endif

using controls::COwnerDrawButton;
using controls::CShadedButton;

namespace {

// The main program's pictures: close and minimise bitmaps, clear-log and
// sub-button icons.
const ui::ResourceSet kHost{"host"};

// The picture of a button as the toolkit shows it now, in a picture control
// at the button's place; the button itself is hidden. (Only one button can
// be held down at a time: pressing another takes the focus, which lets the
// first one up.)
ui::Window Snapshot(ui::Window parent, int id, COwnerDrawButton& b) {
    const ui::Rect r = b.GetButton().GetRect();
    const ui::Bitmap shot = ui::test::GrabWindow(b.GetButton());
    ui::Static area(parent.CreateChild(ui::ControlKind::Picture, id, r, ""));
    area.SetBitmap(shot);
    b.GetButton().Show(false);
    area.Show(true);
    return area;
}

class Sheet : public ui::Dialog {
public:
    Sheet() : ui::Dialog(720, ui::ResourceSet{"buttons_shot"}) {}
};

class ButtonScreenshot : public ui::test::UiQtTest {
protected:
    void SetUp() override {
        ui::test::UiTest::SetUp();
        ASSERT_EQ(ui::RegisterTemplates("buttons_shot",
                                        "dialog 720 460 190\n  style popup visible\nend\n"),
                  "");
        ASSERT_TRUE(sheet.Create());
        sheet.MoveResize(ui::Rect::FromXywh(0, 0, 690, 270));
        sheet.Show(true);
    }
    void TearDown() override {
        buttons.clear();
        sheet.DestroyWindow();
        ui::test::UiTest::TearDown();
    }

    void Serve() { ui::WaitServing([] { return false; }, std::chrono::milliseconds(30)); }

    Sheet sheet;
    std::vector<std::unique_ptr<COwnerDrawButton>> buttons;
};

TEST_F(ButtonScreenshot, TransparentGreenOfTheWindowBitmapsShowsTheFace) {
    int id = 2001;
    for (int resource : {189, 188}) {
        const ui::Bitmap picture = kHost.LoadBitmap(resource);
        ASSERT_FALSE(picture.IsNull()) << resource;
        COwnerDrawButton b;
        ASSERT_TRUE(b.Create(sheet, id++, ui::Rect::FromXywh(10, 10, 26, 28), ""));
        b.SetResources(kHost);
        ASSERT_EQ(b.SetBitmapResource(resource, controls::kBitmapTransparent), controls::kBtnOk);
        Serve();
        // Centred, as a bitmap without caption is.
        const int x0 = (26 - picture.Width()) / 2, y0 = (28 - picture.Height()) / 2;
        const ui::Color face = b.GetColor(controls::kBkNormal);
        int green = 0;
        for (int y = 0; y < picture.Height(); ++y)
            for (int x = 0; x < picture.Width(); ++x) {
                const ui::Color c = picture.PixelColor(x, y);
                const bool transparent = c == controls::kBitmapTransparent;
                green += transparent;
                ASSERT_EQ(ui::test::GrabPixel(b.GetButton(), {x0 + x, y0 + y}), transparent ? face : c)
                    << resource << " at " << x << "," << y;
            }
        EXPECT_GT(green, picture.Width() * picture.Height() / 2) << resource;
        b.GetButton().Destroy();
    }
}

TEST_F(ButtonScreenshot, HoveredPressedFaceIsDrawnAtOneOne) {
    controls::SetShadeRandom({});
    CShadedButton b;
    ASSERT_TRUE(b.Create(sheet, 2002, ui::Rect::FromXywh(10, 10, 120, 30), ""));
    b.SetShade(7, 8, 20, 5, 0xFF3737);
    const ui::Point inside{60, 15};
    ui::test::MouseMove(b.GetButton(), inside);
    ASSERT_TRUE(b.IsHovered());
    Serve();
    const controls::CDibImage& hover = b.HoverFace();
    const std::array<ui::Point, 4> probes{{{10, 10}, {40, 12}, {70, 20}, {100, 5}}};
    for (ui::Point p : probes)
        EXPECT_EQ(ui::test::GrabPixel(b.GetButton(), p), hover.ShownColorAt(p.x, p.y))
            << p.x << "," << p.y;

    // Held down by a real press while the mouse is over it.
    ui::test::MouseDown(b.GetButton(), inside);
    ASSERT_TRUE(b.GetButton().IsPressed());
    ASSERT_TRUE(b.IsHovered());
    Serve();
    for (ui::Point p : probes)
        EXPECT_EQ(ui::test::GrabPixel(b.GetButton(), {p.x + 1, p.y + 1}), hover.ShownColorAt(p.x, p.y))
            << p.x << "," << p.y;
    // The sunken edge over the face: shadow at the top and left.
    EXPECT_EQ(ui::test::GrabPixel(b.GetButton(), {30, 0}), ui::GetSysColor(ui::SysColor::BtnShadow));
    EXPECT_EQ(ui::test::GrabPixel(b.GetButton(), {0, 15}), ui::GetSysColor(ui::SysColor::BtnShadow));
    // Let up: the face is back in its place.
    ui::test::MouseUp(b.GetButton(), inside);
    EXPECT_FALSE(b.GetButton().IsPressed());
    for (ui::Point p : probes)
        EXPECT_EQ(ui::test::GrabPixel(b.GetButton(), p), hover.ShownColorAt(p.x, p.y)) << p.x << "," << p.y;
}

// A double click on the real toolkit is two clicks; a bare owner-drawn
// button makes one click and a double click of it.
TEST_F(ButtonScreenshot, ADoubleClickCountsAsTwoClicks) {
    COwnerDrawButton b;
    ASSERT_TRUE(b.Create(sheet, 2004, ui::Rect::FromXywh(10, 10, 80, 24), "Twice"));
    ui::Button bare(sheet.CreateChild(ui::ControlKind::OwnerDrawButton, 2005,
                                      ui::Rect::FromXywh(100, 10, 80, 24), "Once"));
    int clicks[2] = {0, 0}, doubles[2] = {0, 0};
    const ui::Button both[2] = {b.GetButton(), bare};
    for (int i = 0; i < 2; ++i)
        ui::Button(both[i]).SetNotifyHandler([&, i](ui::Notify n) {
            clicks[i] += n == ui::Notify::Clicked;
            doubles[i] += n == ui::Notify::DoubleClicked;
        });
    ui::test::DoubleClick(b.GetButton(), {40, 12});
    ui::test::DoubleClick(bare, {40, 12});
    EXPECT_EQ(clicks[0], 2);
    EXPECT_EQ(doubles[0], 0);
    EXPECT_EQ(clicks[1], 1);
    EXPECT_EQ(doubles[1], 1);
}

// Every kind in its four states, in one picture.
TEST_F(ButtonScreenshot, AllKindsInAllStates) {
    struct Kind {
        const char* name;
        int width, height;
        std::function<std::unique_ptr<COwnerDrawButton>()> make;
        std::function<void(COwnerDrawButton&)> dress;
        const char* caption;
    };
    const Kind kinds[] = {
        {"close bitmap", 26, 28, [] { return std::make_unique<COwnerDrawButton>(); },
         [](COwnerDrawButton& b) {
             b.SetResources(kHost);
             b.SetBitmapResource(189, controls::kBitmapTransparent);
         },
         ""},
        {"icon + caption", 118, 24, [] { return std::make_unique<COwnerDrawButton>(); },
         [](COwnerDrawButton& b) {
             b.SetResources(kHost);
             b.SetIconResource(168);
         },
         "Clear log"},
        {"shaded 7 (menu)", 120, 30, [] { return std::make_unique<CShadedButton>(); },
         [](COwnerDrawButton& b) { static_cast<CShadedButton&>(b).SetShade(7, 8, 20, 5, 0xFF3737); },
         "Device info"},
        {"shaded 4 (sub)", 118, 29, [] { return std::make_unique<CShadedButton>(); },
         [](COwnerDrawButton& b) {
             static_cast<CShadedButton&>(b).SetShade(4, 8, 20, 5, 0xFF3737);
             b.SetResources(kHost);
             b.SetIconResource(142);
         },
         "Range"},
        {"plug-in shaded 7", 120, 30,
         [] { return std::make_unique<CShadedButton>(controls::kPluginButtons); },
         [](COwnerDrawButton& b) {
             static_cast<CShadedButton&>(b).SetShade(7, 8, 10, 0, 0);
             b.SetColor(controls::kFgHover, ui::Rgb(0, 0, 200));
             b.SetColor(controls::kFgNormal, ui::Rgb(0, 0, 200));
         },
         "Start"},
    };
    const char* states[] = {"normal", "hovered", "pressed", "disabled"};
    const int labelWidth = 120, cellWidth = 140, rowHeight = 44, top = 26;

    int id = 3000;
    for (int c = 0; c < 4; ++c)
        sheet.CreateChild(ui::ControlKind::Static, id++,
                          ui::Rect::FromXywh(labelWidth + c * cellWidth, 6, cellWidth - 10, 16),
                          states[c]);
    std::vector<std::array<COwnerDrawButton*, 4>> grid;
    for (int k = 0; k < int(std::size(kinds)); ++k) {
        const Kind& kind = kinds[k];
        const int y = top + k * rowHeight;
        sheet.CreateChild(ui::ControlKind::Static, id++, ui::Rect::FromXywh(6, y + 6, labelWidth - 8, 16),
                          kind.name);
        std::array<COwnerDrawButton*, 4> row{};
        for (int c = 0; c < 4; ++c) {
            buttons.push_back(kind.make());
            COwnerDrawButton& b = *buttons.back();
            ASSERT_TRUE(b.Create(sheet, id++,
                                 ui::Rect::FromXywh(labelWidth + c * cellWidth, y, kind.width, kind.height),
                                 kind.caption));
            kind.dress(b);
            row[std::size_t(c)] = &b;
        }
        grid.push_back(row);
    }
    std::vector<ui::Window> pressed;
    for (auto& row : grid) {
        const ui::Rect r = row[1]->GetButton().GetClientRect();
        const ui::Point mid{r.Width() / 2, r.Height() / 2};
        ui::test::MouseMove(row[1]->GetButton(), mid);
        // Pressed while the mouse is over it: held down, shown, let up.
        ui::test::MouseMove(row[2]->GetButton(), mid);
        ui::test::MouseDown(row[2]->GetButton(), mid);
        EXPECT_TRUE(row[2]->GetButton().IsPressed());
        EXPECT_TRUE(row[2]->IsHovered());
        Serve();
        pressed.push_back(Snapshot(sheet, id++, *row[2]));
        ui::test::MouseUp(row[2]->GetButton(), mid);
        row[3]->EnableWindow(false);
        EXPECT_TRUE(row[1]->IsHovered());
    }
    Serve();

    const std::filesystem::path dir(TAVRIX_ARTIFACT_DIR);
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "buttons_states.png").string();
    ASSERT_TRUE(ui::test::Screenshot(sheet, path));
    EXPECT_GT(std::filesystem::file_size(path), 1000u);

    // The hovered flat buttons show their raised edge, the plain ones none.
    const ui::Color hi = ui::GetSysColor(ui::SysColor::BtnHighlight);
    const ui::Color shadow = ui::GetSysColor(ui::SysColor::BtnShadow);
    EXPECT_EQ(ui::test::GrabPixel(grid[1][1]->GetButton(), {5, 0}), hi);
    EXPECT_EQ(ui::test::GrabPixel(grid[1][0]->GetButton(), {5, 0}), grid[1][0]->GetColor(controls::kBkNormal));
    EXPECT_EQ(ui::test::GrabPixel(pressed[1], {5, 0}), shadow);  // sunken when pressed
}

}  // namespace
