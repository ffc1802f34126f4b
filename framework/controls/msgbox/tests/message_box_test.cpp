// The plug-ins' message box: kinds, languages, results, and the rule that a
// question goes on only on its left button.
#include <filesystem>

#include "controls/message_box.h"
#include "ui/gtest.h"

namespace {

using namespace controls;
namespace t = ui::test;

// Enter relies on the focus the box sets by itself, while EnterOnRight moves the focus first.
enum class Act { Left, Middle, Right, Escape, Enter, EnterOnRight, CloseBox };

void Do(ui::Dialog& box, Act a) {
    switch (a) {
    case Act::Left: t::Click(box, kMessageBoxLeftId); break;
    case Act::Middle: t::Click(box, kMessageBoxMiddleId); break;
    case Act::Right: t::Click(box, kMessageBoxRightId); break;
    // Escape is sent to the text control, so the result does not depend on any button having the
    // key.
    case Act::Escape: t::PressKey(box.Item(kMessageBoxTextId), ui::Key::Escape); break;
    case Act::Enter: t::PressKey(box, ui::Key::Enter); break;
    case Act::EnterOnRight:
        // The focus has to move before the key is sent, since CButtonBoxDlg::OnOK picks the button
        // by HasFocus.
        box.Item(kMessageBoxRightId).SetFocus();
        t::PressKey(box.Item(kMessageBoxRightId), ui::Key::Enter);
        break;
    case Act::CloseBox: t::CloseBox(box); break;
    }
}

// Values copied out of the box while it is open, because the checks run after ShowMessageBox has
// returned and the dialog object is gone.
struct Seen {
    std::string caption, text;
    std::vector<std::string> visible;   // texts of the visible buttons, left to right
    ui::Rect textRect;
};

Seen Look(ui::Dialog& box) {
    Seen s;
    s.caption = box.GetText();
    s.text = box.GetItemText(kMessageBoxTextId);
    s.textRect = box.Item(kMessageBoxTextId).GetRect();
    // The ids are walked in the order left, middle, right, so the collected texts can be compared
    // with the expected list directly.
    for (int id : {kMessageBoxLeftId, kMessageBoxMiddleId, kMessageBoxRightId})
        if (box.Item(id).IsVisible()) s.visible.push_back(box.GetItemText(id));
    return s;
}

class MessageBoxTest : public ui::test::UiTest, public ::testing::WithParamInterface<ui::Backend> {
protected:
    ui::Backend UiBackend() const override { return GetParam(); }
};

// Kinds 0 and 3 match neither branch of OnInitDialog, so all three buttons stay visible with their
// template texts and the language has no effect on them.
TEST_P(MessageBoxTest, KindsLanguagesAndResults) {
    struct Case {
        int kind;
        int language;
        Act act;
        int result;
        std::vector<std::string> buttons;
    } cases[] = {
        {1, 1, Act::Middle, 2, {"OK"}},
        {1, 0, Act::Middle, 2, {"确定"}},
        {1, 0, Act::Escape, 0, {"确定"}},
        {2, 0, Act::Left, 1, {"确定", "退出"}},
        {2, 0, Act::Right, 3, {"确定", "退出"}},
        {2, 0, Act::Escape, 0, {"确定", "退出"}},
        // Enter presses the focused button: the first one when the box opens.
        {2, 0, Act::Enter, 1, {"确定", "退出"}},
        {2, 1, Act::EnterOnRight, 3, {"OK", "Cancel"}},
        {1, 0, Act::Enter, 2, {"确定"}},
        {2, 0, Act::CloseBox, 0, {"确定", "退出"}},
        {2, 1, Act::Right, 3, {"OK", "Cancel"}},
        {2, 7, Act::Left, 1, {"OK", "Cancel"}},   // any id but 0 is English
        {0, 0, Act::Middle, 2, {"Button1", "Button2", "Button3"}},
        {3, 1, Act::Right, 3, {"Button1", "Button2", "Button3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " language " << c.language << " act " << int(c.act));
        Seen seen;
        // The handler has to be in place before ShowMessageBox, which does not return until the
        // box is closed. It runs inside that call, so capturing locals by reference is fine.
        t::OnModal(kMessageBoxDialogId, [&](ui::Dialog& box) {
            seen = Look(box);
            Do(box, c.act);
        });
        // The language is passed directly here, so the shared setting plays no part in this table.
        EXPECT_EQ(ShowMessageBox("读取失败", "警告", c.kind, c.language), c.result);
        EXPECT_EQ(seen.caption, "警告");
        EXPECT_EQ(seen.text, "读取失败");
        EXPECT_EQ(seen.visible, c.buttons);
    }
}

TEST_P(MessageBoxTest, AQuestionGoesOnOnlyOnTheLeftButton) {
    // AskGoOn takes no language and reads the shared one, so the test sets it instead of relying
    // on what ran before.
    SetMessageBoxLanguage(0);
    struct Case {
        Act act;
        bool goOn;
    } cases[] = {{Act::Left, true},          {Act::Right, false},    {Act::Escape, false},
                 {Act::Enter, true},         // Enter on the focused "确定" presses it
                 {Act::EnterOnRight, false}, {Act::CloseBox, false}};
    for (const Case& c : cases) {
        t::OnModal(kMessageBoxDialogId, [&](ui::Dialog& box) { Do(box, c.act); });
        // Only result 1 counts as consent: the right button gives 3 and Escape gives 0, and both
        // come back as false.
        EXPECT_EQ(AskGoOn("开始下载标定数据？", "提示"), c.goOn) << int(c.act);
    }
}

TEST_P(MessageBoxTest, TheLanguageOfThePlugInAndALongTextThatDoesNotGrowTheBox) {
    SetMessageBoxLanguage(1);
    std::string longText;
    for (int i = 0; i < 40; ++i) longText += "通讯失败，请检查连接。";
    Seen seen;
    ui::Size size;
    t::OnModal(kMessageBoxDialogId, [&](ui::Dialog& box) {
        seen = Look(box);
        size = ui::Size{box.GetRect().Width(), box.GetRect().Height()};
        // The picture is taken in the Qt run only. create_directories accepts a directory that
        // already exists, so repeated runs are fine.
        if (GetParam() == ui::Backend::Qt) {
            std::filesystem::create_directories(TAVRIX_ARTIFACT_DIR);
            EXPECT_TRUE(t::Screenshot(box, std::string(TAVRIX_ARTIFACT_DIR) + "/msgbox_long_en.png"));
        }
        // A notice shows the middle button alone, so this is the one to click, and the call
        // returns 2.
        Do(box, Act::Middle);
    });
    EXPECT_EQ(ShowMessageBox(longText, "Warning", 1), 2);
    EXPECT_EQ(seen.visible, std::vector<std::string>{"OK"});
    // A dialog unit is a quarter of the character width and an eighth of its height: 264 * 6 / 4 =
    // 396 and 72 * 12 / 8 = 108. Forty copies of the sentence must leave that size unchanged.
    EXPECT_EQ(size.cx, 396);   // 264 x 72 units at 6 x 12
    EXPECT_EQ(size.cy, 108);
    EXPECT_EQ(seen.textRect, ui::Rect::FromXywh(62, 30, 324, 26));
    // The language outlives the test, so it is put back to 0 for those that follow.
    SetMessageBoxLanguage(0);
}

INSTANTIATE_TEST_SUITE_P(Backends, MessageBoxTest, ::testing::Values(ui::Backend::Headless, ui::Backend::Qt),
                         [](const ::testing::TestParamInfo<ui::Backend>& i) {
                             // Names each instance after its backend, which also lets a test
                             // filter pick one of them.
                             return i.param == ui::Backend::Qt ? std::string("Qt") : std::string("Headless");
                         });

using MessageBoxQtTest = ui::test::UiQtTest;

// Uses the Qt fixture without a backend parameter, because the check reads drawn pixels.
TEST_F(MessageBoxQtTest, ChineseQuestionScreenshotShowsTwoButtons) {
    t::OnModal(kMessageBoxDialogId, [&](ui::Dialog& box) {
        std::filesystem::create_directories(TAVRIX_ARTIFACT_DIR);
        EXPECT_TRUE(t::Screenshot(box, std::string(TAVRIX_ARTIFACT_DIR) + "/msgbox_question_zh.png"));
        // The hidden middle button is not drawn: the gap between the two shows the face.
        ui::Rect left = box.Item(kMessageBoxLeftId).GetRect();
        ui::Rect right = box.Item(kMessageBoxRightId).GetRect();
        // Halfway between the two visible buttons is where the hidden middle one would be drawn.
        int midX = (left.right + right.left) / 2;
        ui::Bitmap shot = t::GrabWindow(box);
        bool onlyFace = true;
        // Goes down the full height of the buttons, so a single pixel of an edge or a text in that
        // column is enough to fail.
        for (int y = left.top; y < left.bottom; ++y)
            onlyFace = onlyFace && shot.PixelColor(midX, y) == ui::GetSysColor(ui::SysColor::BtnFace);
        EXPECT_TRUE(onlyFace);
        Do(box, Act::Escape);
    });
    EXPECT_EQ(ShowMessageBox("确认要写入新的阻尼值吗？", "提示", 2, 0), 0);
}

}  // namespace
