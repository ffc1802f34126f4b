// The main program's message box: kinds, the interface language, results
// 1, 2 and 3 for the three places, 0 for Escape and the close box.
#include <filesystem>

#include "msgbox/host_message.h"
#include "ui/gtest.h"

namespace {

using namespace tvx::host;
namespace t = ui::test;

// Runs each test once per backend given in the instantiation below, so both must give the same
// captions and results.
class HostMessageTest : public ui::test::UiTest, public ::testing::WithParamInterface<ui::Backend> {
protected:
    ui::Backend UiBackend() const override { return GetParam(); }
    void TearDown() override {
        // The source is global and may hold a reference to a local variable of the test, so it is
        // removed before the next test runs.
        SetHostMessageLanguageSource({});
        UiTest::TearDown();
    }
};

// Each row opens one box, ends it in one way and states the expected result together with the
// captions of the visible buttons, from left to right.
TEST_P(HostMessageTest, KindsLanguagesAndResults) {
    enum class Act { Left, Middle, Right, Escape, Enter, EnterOnRight, CloseBox };
    struct Case {
        int kind;
        int language;
        Act act;
        int result;
        // Only visible buttons are listed, so a row also checks that the others are hidden: kind 1
        // shows one caption, kind 2 two, kind 5 all three.
        std::vector<std::string> buttons;
    } cases[] = {
        {1, 0, Act::Middle, 2, {"确定"}},
        {1, 1, Act::Middle, 2, {"OK"}},
        {2, 0, Act::Left, 1, {"确定", "退出"}},
        {2, 0, Act::Right, 3, {"确定", "退出"}},
        {2, 1, Act::Right, 3, {"OK", "Cancel"}},
        {2, 0, Act::Escape, 0, {"确定", "退出"}},
        {2, 1, Act::CloseBox, 0, {"OK", "Cancel"}},
        // Enter presses the focused button: "确定" when the question opens.
        {2, 0, Act::Enter, 1, {"确定", "退出"}},
        {2, 0, Act::EnterOnRight, 3, {"确定", "退出"}},
        {1, 1, Act::Enter, 2, {"OK"}},
        {5, 0, Act::Left, 1, {"Button1", "Button2", "Button3"}},
        {5, 0, Act::Middle, 2, {"Button1", "Button2", "Button3"}},
        {5, 0, Act::Right, 3, {"Button1", "Button2", "Button3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " language " << c.language << " act " << int(c.act));
        std::vector<std::string> visible;
        std::string caption, text;
        // Set up before the box is opened, because ShowHostMessage returns only after the box has
        // closed. The handler reads the box first and then ends it.
        t::OnModal(kHostMessageDialogId, [&](ui::Dialog& box) {
            caption = box.GetText();
            text = box.GetItemText(kHostMessageText);
            // Goes from left to right, the order in which the rows list their captions.
            for (int id : {kHostButtonLeft, kHostButtonMiddle, kHostButtonRight})
                if (box.Item(id).IsVisible()) visible.push_back(box.GetItemText(id));
            switch (c.act) {
            case Act::Left: t::Click(box, kHostButtonLeft); break;
            case Act::Middle: t::Click(box, kHostButtonMiddle); break;
            case Act::Right: t::Click(box, kHostButtonRight); break;
            case Act::Escape: t::PressKey(box, ui::Key::Escape); break;
            case Act::Enter: t::PressKey(box, ui::Key::Enter); break;
            case Act::EnterOnRight:
                // The focus is moved first: Enter alone would press the left button and give 1
                // instead of 3.
                box.Item(kHostButtonRight).SetFocus();
                t::PressKey(box.Item(kHostButtonRight), ui::Key::Enter);
                break;
            case Act::CloseBox: t::CloseBox(box); break;
            }
        });
        EXPECT_EQ(ShowHostMessage("没有找到设备", "Tavrix", c.kind, c.language), c.result);
        EXPECT_EQ(caption, "Tavrix");
        EXPECT_EQ(text, "没有找到设备");
        EXPECT_EQ(visible, c.buttons);
    }
}

TEST_P(HostMessageTest, TheInterfaceLanguageComesFromItsSource) {
    int language = 1;
    // Captured by reference, so setting language further down changes the next box without a new
    // source.
    SetHostMessageLanguageSource([&] { return language; });
    std::string right;
    auto look = [&](ui::Dialog& box) {
        // The right button's caption tells the languages apart: "Cancel" for 1, "退出" for 0.
        right = box.GetItemText(kHostButtonRight);
        t::Click(box, kHostButtonLeft);
    };
    t::OnModal(kHostMessageDialogId, look);
    EXPECT_TRUE(HostAskGoOn("Drop the device?", ""));
    EXPECT_EQ(right, "Cancel");
    language = 0;
    // Registered again, as each box opened here gets its own handler.
    t::OnModal(kHostMessageDialogId, look);
    // The form without a language argument asks the source; the left button gives 1.
    EXPECT_EQ(ShowHostMessage("放弃当前设备？", "", 2), 1);
    EXPECT_EQ(right, "退出");
    // A question closed with Escape is a refusal; the caption may be empty.
    std::string caption = "unset";
    t::OnModal(kHostMessageDialogId, [&](ui::Dialog& box) {
        caption = box.GetText();
        t::PressKey(box, ui::Key::Escape);
    });
    // Escape gives 0, which differs from the left button's 1, so HostAskGoOn returns false.
    EXPECT_FALSE(HostAskGoOn("程序无法正常显示", ""));
    EXPECT_EQ(caption, "");
}

INSTANTIATE_TEST_SUITE_P(Backends, HostMessageTest, ::testing::Values(ui::Backend::Headless, ui::Backend::Qt),
                         [](const ::testing::TestParamInfo<ui::Backend>& i) {
                             // Names the test instances after the backend, so a failure shows
                             // which one it came from.
                             return i.param == ui::Backend::Qt ? std::string("Qt") : std::string("Headless");
                         });

using HostMessageQtTest = ui::test::UiQtTest;

// Checks the drawn picture of a question: the box width, and that nothing is painted where the
// hidden middle button lies.
TEST_F(HostMessageQtTest, ScreenshotOfAQuestionWithTwoButtons) {
    t::OnModal(kHostMessageDialogId, [&](ui::Dialog& box) {
        // The folder has to exist before the screenshot is written into it.
        std::filesystem::create_directories(TAVRIX_ARTIFACT_DIR);
        EXPECT_EQ(box.GetRect().Width(), 344);   // 229 units
        EXPECT_TRUE(t::Screenshot(box, std::string(TAVRIX_ARTIFACT_DIR) + "/host_message_zh.png"));
        ui::Rect left = box.Item(kHostButtonLeft).GetRect();
        ui::Rect right = box.Item(kHostButtonRight).GetRect();
        ui::Bitmap shot = t::GrabWindow(box);
        // Halfway between the right edge of the left button and the left edge of the right one.
        int midX = (left.right + right.left) / 2;   // inside the hidden middle button
        // Goes down the full height of the buttons in that one column; each pixel must have the
        // plain face colour, so a trace of the middle button's frame or caption fails the test.
        for (int y = left.top; y < left.bottom; ++y)
            ASSERT_EQ(shot.PixelColor(midX, y), ui::GetSysColor(ui::SysColor::BtnFace)) << y;
        // Ends the box, so that ShowHostMessage below returns 3.
        t::Click(box, kHostButtonRight);
    });
    EXPECT_EQ(ShowHostMessage("检测到已连接的设备，重新轮询将断开当前设备，是否继续？", "Tavrix", 2, 0), 3);
}

}  // namespace
