// The Qt backend offscreen: a template dialog with every control kind, its
// screenshot, and the same input through the headless backend giving the
// same texts and states; real key events through the char hook and the
// key rules.
#include <filesystem>
#include <fstream>

#include "all_controls.h"
#include "ui/gtest.h"

namespace {

namespace t = ui::test;

class UiQt : public ui::test::UiQtTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_EQ(ui::RegisterTemplates("uitest", uitest::kAllControlsTemplate), "");
        std::filesystem::create_directories(UI_ARTIFACTS_DIR);
    }
    static std::string Artifact(const std::string& name) { return std::string(UI_ARTIFACTS_DIR) + "/" + name; }
};

class SimpleDlg : public ui::Dialog {
public:
    explicit SimpleDlg(int id) : ui::Dialog(id, ui::ResourceSet{"uitest", "host"}) {}
    int oks = 0, cancels = 0;

protected:
    void OnOK() override {
        ++oks;
        ui::Dialog::OnOK();
    }
    void OnCancel() override {
        ++cancels;
        ui::Dialog::OnCancel();
    }
};

std::string DriveAndDescribe(bool screenshot, const std::string& png) {
    uitest::AllControlsDlg d;
    EXPECT_TRUE(d.Create());
    d.Move(20, 20);
    d.Show(true);
    uitest::DriveAllControls(d);
    ui::ServePosted();
    if (screenshot) {
        EXPECT_TRUE(t::Screenshot(d, png));
        // The colour label shows its yellow background; the progress bar is 60 % green.
        ui::Rect label = d.Item(7002).GetRect();
        EXPECT_EQ(t::GrabPixel(d, ui::Point{label.left + 2, label.top + 2}), ui::Rgb(255, 255, 0));
        ui::Rect bar = d.Item(7017).GetRect();
        EXPECT_EQ(t::GrabPixel(d, ui::Point{bar.left + 4, bar.top + bar.Height() / 2}), ui::Rgb(6, 176, 37));
        EXPECT_NE(t::GrabPixel(d, ui::Point{bar.right - 4, bar.top + bar.Height() / 2}), ui::Rgb(6, 176, 37));
    }
    std::string out = t::Describe(d);
    d.DestroyWindow();
    return out;
}

TEST_F(UiQt, EveryControlKindScreenshotAndTheSameStatesHeadless) {
    std::string png = Artifact("ui_all_controls.png");
    std::string qt = DriveAndDescribe(true, png);
    EXPECT_TRUE(std::filesystem::file_size(png) > 1000);
    ui::Shutdown();
    ASSERT_TRUE(ui::Init(ui::Backend::Headless));
    ASSERT_EQ(ui::RegisterTemplates("uitest", uitest::kAllControlsTemplate), "");
    std::string headless = DriveAndDescribe(false, "");
    EXPECT_EQ(qt, headless);
    std::ofstream(Artifact("ui_all_controls.txt")) << qt;
    EXPECT_NE(qt.find("text=\"Hello 你\""), std::string::npos) << qt;
}

// 宋体 stands for a Ming face whose line is no taller than its size, as
// the dialogs' 8-unit labels need; the Latin faces for faces of the same
// metrics (all installed by scripts/deps).
TEST_F(UiQt, ChineseFacesMapToAnInstalledCjkFont) {
    EXPECT_EQ(ui::ResolveFontFamily("宋体"), "AR PL UMing CN");
    EXPECT_EQ(ui::ResolveFontFamily("Times New Roman"), "Liberation Serif");
    EXPECT_EQ(ui::ResolveFontFamily("Arial"), "Liberation Sans");
}

// A Chinese face draws Latin text with a proportional Latin face (the
// Chinese fonts' Latin glyphs are all of one width) and Chinese text with
// its own.
TEST_F(UiQt, ChineseFacesDrawLatinTextProportionally) {
    EXPECT_EQ(ui::FontFamilies("宋体"), (std::vector<std::string>{"Liberation Serif", "AR PL UMing CN"}));
    EXPECT_EQ(ui::FontFamilies("Arial"), (std::vector<std::string>{"Liberation Sans", "AR PL UMing CN"}));
    uitest::AllControlsDlg d;
    ASSERT_TRUE(d.Create());
    d.Show(true);
    ui::Size narrow, wide, chinese;
    d.GetCustom(7018).SetPaintHandler([&](ui::Canvas& c) {
        ui::Font f;
        f.face = "宋体";
        f.height = -12;
        c.SetFont(f);
        narrow = c.MeasureText("iiiiiiii");
        wide = c.MeasureText("MMMMMMMM");
        chinese = c.MeasureText("主变量");
    });
    ASSERT_TRUE(t::Screenshot(d, Artifact("ui_font_faces.png")));
    EXPECT_LT(narrow.cx * 2, wide.cx);
    EXPECT_GE(chinese.cx, 3 * 11);   // full-width characters of the Chinese face
}

TEST_F(UiQt, RealKeyPressesGoThroughTheCharHook) {
    uitest::AllControlsDlg d;
    ASSERT_TRUE(d.Create());
    d.Show(true);
    ui::Edit e = d.GetEdit(7009);
    e.SetCharHook([](ui::Edit& x, char32_t ch) {
        if (ch == 0x08 || (ch >= '0' && ch <= '9')) x.DefaultChar(ch);
    });
    t::Type(e, "1a2b3");
    t::Backspace(e);
    EXPECT_EQ(e.GetText(), "12");
    int a, b;
    e.GetSel(a, b);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 2);
}

TEST_F(UiQt, EnterEscapeSpaceAreSwallowedByTheMainWindowAndItsPages) {
    ASSERT_EQ(ui::RegisterTemplates("uitest", R"(
dialog 8200 457 358
  font "宋体" 10
  style popup appwindow
  button 8201 4 4 40 14 "Poll" tabstop
end
dialog 8100 420 319
  font "宋体" 9
  style child
  edit   8101 4 4 60 12 tabstop
  button 8102 4 20 40 14 "Read" tabstop
end
dialog 8000 100 40
  font "宋体" 9
  style popup caption sysmenu
  button 8002 4 20 40 14 "OK" tabstop
end
)"),
              "");
    SimpleDlg main(8200);
    main.SetSwallowKeys(true);
    ASSERT_TRUE(main.Create());
    main.Show(true);
    ui::SetMainWindow(main);
    SimpleDlg page(8100);
    int reads = 0;
    ASSERT_TRUE(page.Create());
    page.OnClick(8102, [&] { ++reads; });
    page.Move(165, 62);
    page.Show(true);
    for (ui::Key k : {ui::Key::Enter, ui::Key::Escape})
        for (ui::Window w : {main.GetWindow(), main.Item(8201), page.Item(8101), page.Item(8102)}) t::PressKey(w, k);
    ui::ServePosted();
    EXPECT_EQ(main.oks + main.cancels + page.oks + page.cancels, 0);
    EXPECT_EQ(reads, 0);
    EXPECT_TRUE(main.IsVisible());
    EXPECT_TRUE(page.IsVisible());
    EXPECT_EQ(page.Parent(), main.GetWindow());
    ASSERT_TRUE(t::Screenshot(main, Artifact("ui_main_with_page.png")));

    // A modal box is not a page: Escape through a real key event cancels it.
    SimpleDlg box(8000);
    t::OnModal(8000, [](ui::Dialog& dlg) { t::PressKey(dlg.Item(8002), ui::Key::Escape); });
    EXPECT_EQ(box.DoModal(main), ui::kIdCancel);
    EXPECT_EQ(box.cancels, 1);
}

// Space as the keyboard sends it: text in an edit or a combo box of a page
// inside the main window, a press of the focused button of a page as of a
// modal box, and never a close.
TEST_F(UiQt, SpaceIsTextInAPagesEditsAndCombosAndPressesTheFocusedButton) {
    ASSERT_EQ(ui::RegisterTemplates("uitest", R"(
dialog 8210 457 358
  font "宋体" 10
  style popup appwindow
  button 8211 4 4 40 14 "Poll" tabstop
end
dialog 8110 420 319
  font "宋体" 9
  style child
  edit   8111 4 4 60 12 tabstop
  combo  8112 4 20 60 80 dropdown tabstop
  button 8113 4 40 40 14 "Read" tabstop
end
dialog 8010 100 40
  font "宋体" 9
  style popup caption sysmenu
  button 8012 4 20 40 14 "OK" tabstop
end
)"),
              "");
    SimpleDlg main(8210);
    main.SetSwallowKeys(true);
    ASSERT_TRUE(main.Create());
    main.Show(true);
    ui::SetMainWindow(main);
    SimpleDlg page(8110);
    int reads = 0;
    ASSERT_TRUE(page.Create());
    page.OnClick(8113, [&] { ++reads; });
    page.Move(165, 62);
    page.Show(true);

    t::Type(page.Item(8111), "A B");
    EXPECT_EQ(page.GetItemText(8111), "A B");
    ui::Window combo = page.Item(8112);
    combo.SetFocus();
    for (ui::Key k : {ui::Key::Space, ui::Key::Space}) t::PressKey(combo, k);
    EXPECT_EQ(page.GetItemText(8112), "  ");
    page.Item(8113).SetFocus();
    t::PressKey(page.Item(8113), ui::Key::Space);
    ui::ServePosted();
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(page.oks + page.cancels + main.oks + main.cancels, 0);
    EXPECT_TRUE(page.IsVisible());

    SimpleDlg box(8010);
    int pressed = 0;
    box.OnClick(8012, [&] {
        ++pressed;
        box.EndDialog(7);
    });
    t::OnModal(8010, [](ui::Dialog& dlg) {
        dlg.Item(8012).SetFocus();
        t::PressKey(dlg.Item(8012), ui::Key::Space);
    });
    EXPECT_EQ(box.DoModal(main), 7);
    EXPECT_EQ(pressed, 1);
}

TEST_F(UiQt, TimersFireAndPaintingIsServedDuringAWait) {
    uitest::AllControlsDlg d;
    ASSERT_TRUE(d.Create());
    d.Show(true);
    int ticks = 0;
    d.SetTimerHandler([&](int) { ++ticks; });
    d.SetTimer(1, 10);
    EXPECT_TRUE(ui::WaitServing([&] { return ticks >= 3; }, std::chrono::seconds(10)));
    d.KillTimer(1);
    std::atomic<int> painted{0};
    d.GetCustom(7018).SetPaintHandler([&](ui::Canvas&) { ++painted; });
    d.Item(7018).UpdateNow();
    EXPECT_GE(painted.load(), 1);
}

// UpdateNow paints at once what waits to be painted, and nothing that has
// not changed: the main window is brought up to date after every command on
// the line, and painting it whole each time would outrun a slow machine.
TEST_F(UiQt, UpdateNowPaintsWhatWaitsAndNothingElse) {
    uitest::AllControlsDlg d;
    ASSERT_TRUE(d.Create());
    d.Show(true);
    ui::ServePosted();
    int painted = 0;
    d.GetCustom(7018).SetPaintHandler([&](ui::Canvas&) { ++painted; });
    d.UpdateNow();
    ASSERT_EQ(painted, 1) << "the new handler waited to paint";
    d.UpdateNow();
    d.Item(7018).UpdateNow();
    EXPECT_EQ(painted, 1) << "nothing changed";
    d.Item(7018).Invalidate();
    d.UpdateNow();
    EXPECT_EQ(painted, 2) << "an invalidated child of the window";
    d.Item(7018).Invalidate();
    d.Item(7018).UpdateNow();
    EXPECT_EQ(painted, 3);
}

}  // namespace

namespace {

// Device-independent pixels drawn by the toolkit show what BitmapFromPixels
// makes of them: both depths, both row orders, rows padded past their width,
// an index past the palette (entry 0), and stretched to twice their size.
TEST_F(UiQt, PixelsAreDrawnAsTheirBitmapSays) {
    const uint8_t palette[] = {10, 20, 30, 0, 0, 0, 255, 0, 0, 255, 0, 0};  // (30, 20, 10), red, green
    const uint8_t indexes[] = {0, 1, 2, 0xAA, 2, 7, 1, 0xAA};                 // 7 is past the palette
    const uint8_t bgr[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9, 1, 2, 3, 4, 5, 6, 7, 8, 9, 9, 9, 9};
    struct Case {
        const char* why;
        ui::PixelView view;
    };
    const Case cases[] = {
        {"8 bits, bottom row first", {3, 2, 8, 4, true, indexes, palette, 3}},
        {"8 bits, top row first", {3, 2, 8, 4, false, indexes, palette, 3}},
        {"24 bits, bottom row first", {3, 2, 24, 12, true, bgr, nullptr, 0}},
        {"24 bits, top row first", {3, 2, 24, 12, false, bgr, nullptr, 0}},
    };
    uitest::AllControlsDlg d;
    ASSERT_TRUE(d.Create());
    d.Show(true);
    for (const Case& c : cases) {
        d.GetCustom(7018).SetPaintHandler([&](ui::Canvas& canvas) {
            canvas.FillRect(ui::Rect{0, 0, 40, 20}, ui::Rgb(255, 255, 255));
            canvas.DrawPixels(c.view, 2, 3);
            canvas.StretchPixels(c.view, ui::Rect{10, 3, 16, 7});
        });
        d.Item(7018).Invalidate();
        ui::Bitmap shown = t::GrabWindow(d.Item(7018));
        ui::Bitmap want = ui::BitmapFromPixels(c.view);
        ASSERT_FALSE(shown.IsNull()) << c.why;
        ASSERT_FALSE(want.IsNull()) << c.why;
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 3; ++x) {
                EXPECT_EQ(shown.PixelColor(2 + x, 3 + y), want.PixelColor(x, y)) << c.why << " at " << x << "," << y;
                for (int s = 0; s < 4; ++s)
                    EXPECT_EQ(shown.PixelColor(10 + 2 * x + s % 2, 3 + 2 * y + s / 2), want.PixelColor(x, y))
                        << c.why << ", stretched, at " << x << "," << y;
            }
        }
        EXPECT_EQ(shown.PixelColor(5, 3), ui::Rgb(255, 255, 255)) << c.why;
    }
}

TEST_F(UiQt, RendersAReportPageToPng) {
    std::string png = std::string(UI_ARTIFACTS_DIR) + "/ui_report_page.png";
    bool ok = ui::RenderPageToPng(
        [](ui::Canvas& c, const ui::PrintInfo& info) {
            int unit = info.dpi / 10;
            c.SetFont(ui::Font{"宋体", -unit * 3});
            c.SetTextColor(0);
            c.SetBkMode(ui::BkMode::Transparent);
            c.DrawText("线性度测试报告 Linearity report", ui::Rect{0, unit * 3, info.pageSize.cx, unit * 8}, ui::kTextCenter);
            c.SetPen(ui::Pen{ui::PenStyle::Solid, 2, 0});
            c.SetBrush(ui::Brush::Hollow());
            c.Rectangle(ui::Rect{unit * 5, unit * 10, info.pageSize.cx - unit * 5, unit * 30});
        },
        ui::Size{827, 1169}, 100, png);
    ASSERT_TRUE(ok);
    EXPECT_GT(std::filesystem::file_size(png), 1000u);
}

}  // namespace

namespace {

// The toolkit's own texts follow the language the program chose: the
// standard boxes' buttons (and the file dialogs) in Chinese, and back.
TEST_F(UiQt, ToolkitTextsFollowTheChosenLanguage) {
    ASSERT_TRUE(ui::SetToolkitLanguage("zh_CN")) << "the toolkit's Chinese translations are not installed";
    EXPECT_EQ(ui::ToolkitLanguage(), "zh_CN");
    EXPECT_EQ(ui::test::StandardButtonText(ui::kIdOk), "确定");
    EXPECT_EQ(ui::test::StandardButtonText(ui::kIdCancel), "取消");
    EXPECT_EQ(ui::test::StandardButtonText(ui::kIdYes), "是(Y)");   // with its access key
    EXPECT_EQ(ui::test::StandardButtonText(ui::kIdNo), "否(N)");
    ASSERT_TRUE(ui::SetToolkitLanguage("en"));
    EXPECT_EQ(ui::test::StandardButtonText(ui::kIdOk), "OK");
    EXPECT_EQ(ui::test::StandardButtonText(ui::kIdNo), "No");
}

}  // namespace
