// The start-up questions on the dialog layer (headless, answered by script).
#include <gtest/gtest.h>

#include "app/host_app.h"
#include "app/language_dialog.h"
#include "app/ui_prompts.h"
#include "fakes.h"
#include "test_folder.h"
#include "tvx/ini/ini.h"
#include "ui/gtest.h"

namespace tvx::host {
namespace {

using testing::FakeLink;
using testing::TestFolder;

class HostAppLanguageDialog : public ui::test::UiTest {};

TEST_F(HostAppLanguageDialog, LooksAndAnswers) {
    struct Case {
        const char* what;
        std::function<void(ui::Dialog&)> act;
        int expected;
    };
    const Case cases[] = {
        {"OK as it opens", [](ui::Dialog& d) { ui::test::Click(d, ui::kIdOk); }, 0},
        {"English, OK",
         [](ui::Dialog& d) {
             ui::test::Click(d, kLanguageEnglishRadio);
             ui::test::Click(d, ui::kIdOk);
         },
         1},
        {"English, back to Chinese, OK",
         [](ui::Dialog& d) {
             ui::test::Click(d, kLanguageEnglishRadio);
             ui::test::Click(d, kLanguageChineseRadio);
             ui::test::Click(d, ui::kIdOk);
         },
         0},
        {"English, Escape",
         [](ui::Dialog& d) {
             ui::test::Click(d, kLanguageEnglishRadio);
             ui::test::PressKey(d.GetWindow(), ui::Key::Escape);
         },
         0},
        {"English, close box",
         [](ui::Dialog& d) {
             ui::test::Click(d, kLanguageEnglishRadio);
             ui::test::CloseBox(d.GetWindow());
         },
         0},
    };
    for (const Case& c : cases) {
        ui::test::OnModal(kLanguageDialogId, [&c](ui::Dialog& d) {
            EXPECT_EQ(d.GetWindow().GetText(), "语言选择");
            EXPECT_EQ(d.GetButton(kLanguageChineseRadio).GetCheck(), 1);
            EXPECT_EQ(d.GetButton(kLanguageEnglishRadio).GetCheck(), 0);
            EXPECT_EQ(d.GetItemText(kLanguageChineseRadio), "汉语");
            EXPECT_EQ(d.GetItemText(kLanguageEnglishRadio), "English");
            EXPECT_FALSE(d.Item(ui::kIdCancel).IsVisible());
            EXPECT_FALSE(d.Item(ui::kIdCancel).IsEnabled());
            c.act(d);
        });
        EXPECT_EQ(AskLanguage(), c.expected) << c.what;
    }
}

TEST_F(HostAppLanguageDialog, FirstStartAsksAndStores) {
    TestFolder folder;
    folder.WriteFile("DEVICE.CFG", "");
    folder.WriteFile("Language/ENGLISH.INI", "[WARNING]\nTITLE=Warning\n");
    FakeLink link;
    link.openable = {"COM1"};
    UiPrompts prompts;
    HostAppOptions o;
    o.programFolder = folder.Path();
    o.runtimeFolder = folder.Path();
    o.ports.present = [](const std::string& path) { return path == "/dev/ttyS0"; };
    HostApp app(link, prompts, o);
    ui::test::OnModal(kLanguageDialogId, [](ui::Dialog& d) {
        ui::test::Click(d, kLanguageEnglishRadio);
        ui::test::Click(d, ui::kIdOk);
    });
    ASSERT_EQ(app.Startup(), HostApp::StartResult::Ready);
    EXPECT_EQ(app.LanguageId(), 1);
    EXPECT_EQ(ini::ReadString(folder.Path() + "Infor.sys", "LANGUAGE", "Language", "", 1024), "English");
    EXPECT_EQ(link.OpenName(), "COM1");
    EXPECT_EQ(app.Texts().warningTitle, "Warning");
}

TEST_F(HostAppLanguageDialog, StandardBoxesOfTheStart) {
    TestFolder folder;
    SingleInstanceLock first;
    ASSERT_EQ(first.Acquire(folder.Path()), SingleInstanceLock::Result::Acquired);
    FakeLink link;
    UiPrompts prompts;
    HostAppOptions o;
    o.programFolder = folder.Path();
    o.runtimeFolder = folder.Path();
    HostApp app(link, prompts, o);
    ui::test::ExpectMessageBox(ui::kIdOk, kAlreadyRunningText);
    EXPECT_EQ(app.Startup(), HostApp::StartResult::AlreadyRunning);
    const auto boxes = ui::test::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, kProgramCaption);
}

}  // namespace
}  // namespace tvx::host
