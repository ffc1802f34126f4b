// The start-up questions on the dialog layer (headless, answered by script).
#include <gtest/gtest.h>

#include "app/host_app.h"
#include "app/language_dialog.h"
#include "app/ui_prompts.h"
#include "fakes.h"
#include "msgbox/host_message.h"
#include "test_folder.h"
#include "tvx/ini/ini.h"
#include "ui/gtest.h"

namespace tvx::host {
namespace {

using testing::FakeLink;
using testing::TestFolder;

class HostAppLanguageDialog : public ui::test::UiTest {};

// Runs the dialog once per table row: a script clicks through it, and the value AskLanguage()
// returns is compared with the row's. The rows show that 1 comes back only when English is chosen
// and confirmed with OK.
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
             // The later click wins: English then Chinese leaves Chinese checked, so OK gives 0.
             ui::test::Click(d, kLanguageEnglishRadio);
             ui::test::Click(d, kLanguageChineseRadio);
             ui::test::Click(d, ui::kIdOk);
         },
         0},
        {"English, Escape",
         [](ui::Dialog& d) {
             // English is checked before Escape, so the expected 0 proves that dismissing the
             // dialog drops the selection instead of returning it.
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
        // The script is registered before AskLanguage() opens the dialog, because that call
        // returns only once the dialog has been answered. Capturing c by reference works as the
        // dialog runs within the same loop pass.
        ui::test::OnModal(kLanguageDialogId, [&c](ui::Dialog& d) {
            EXPECT_EQ(d.GetWindow().GetText(), "语言选择");
            // Checked at every opening, so an English choice made in an earlier row must not carry
            // over into the next one.
            EXPECT_EQ(d.GetButton(kLanguageChineseRadio).GetCheck(), 1);
            EXPECT_EQ(d.GetButton(kLanguageEnglishRadio).GetCheck(), 0);
            EXPECT_EQ(d.GetItemText(kLanguageChineseRadio), "汉语");
            EXPECT_EQ(d.GetItemText(kLanguageEnglishRadio), "English");
            // Cancel is neither visible nor enabled, yet the Escape and close box rows must still
            // be able to end the dialog.
            EXPECT_FALSE(d.Item(ui::kIdCancel).IsVisible());
            EXPECT_FALSE(d.Item(ui::kIdCancel).IsEnabled());
            c.act(d);
        });
        EXPECT_EQ(AskLanguage(), c.expected) << c.what;
    }
}

// Drives a whole start with no stored language: the dialog is answered with English, and the test
// then checks the language id, the saved setting, the opened port and the loaded texts.
TEST_F(HostAppLanguageDialog, FirstStartAsksAndStores) {
    TestFolder folder;
    folder.WriteFile("DEVICE.CFG", "");
    // The title in this file is what the last check finds in Texts(), which shows that the chosen
    // language's file was read.
    folder.WriteFile("Language/ENGLISH.INI", "[WARNING]\nTITLE=Warning\n");
    FakeLink link;
    link.openable = {"COM1"};
    UiPrompts prompts;
    HostAppOptions o;
    o.programFolder = folder.Path();
    o.runtimeFolder = folder.Path();
    // Only the first serial device is reported present. It corresponds to the COM1 that the fake
    // link accepts, so the start has exactly one port to find.
    o.ports.present = [](const std::string& path) { return path == "/dev/ttyS0"; };
    HostApp app(link, prompts, o);
    ui::test::OnModal(kLanguageDialogId, [](ui::Dialog& d) {
        ui::test::Click(d, kLanguageEnglishRadio);
        ui::test::Click(d, ui::kIdOk);
    });
    ASSERT_EQ(app.Startup(), HostApp::StartResult::Ready);
    EXPECT_EQ(app.LanguageId(), 1);
    // The default is empty, so a missing file or key fails the comparison with "English".
    EXPECT_EQ(ini::ReadString(folder.Path() + "Infor.sys", "LANGUAGE", "Language", "", 1024), "English");
    EXPECT_EQ(link.OpenName(), "COM1");
    EXPECT_EQ(app.Texts().warningTitle, "Warning");
}

TEST_F(HostAppLanguageDialog, StandardBoxesOfTheStart) {
    TestFolder folder;
    // This lock stays held until the test ends. The app uses the same runtime folder, so its
    // Startup() finds the folder taken and reports AlreadyRunning.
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
    // The size is asserted before boxes[0] is read, so a missing box ends the test instead of
    // indexing an empty list.
    const auto boxes = ui::test::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, kProgramCaption);
}

}  // namespace
}  // namespace tvx::host

namespace tvx::host {
namespace {

class HostAppHostMessages : public ui::test::UiTest {};

// The host's notices and questions come in the host message box, in the
// language chosen at start-up; a question goes on only on its left button.
TEST_F(HostAppHostMessages, NoticesAndQuestions) {
    UiPrompts prompts;
    struct Case {
        int language;
        int kind;
        int button;   // 0: Escape
        int result;
        const char* leftCaption;
    };
    // For a clicked button the result is its id less 1000: 1003 gives 3. Escape gives 0. The
    // notice row has a null leftCaption, which skips the caption check.
    const Case cases[] = {
        {0, kHostQuestion, 1001, 1, "确定"},
        {0, kHostQuestion, 1003, 3, "确定"},
        {1, kHostQuestion, 0, 0, "OK"},
        {1, kHostNotice, 1002, 2, nullptr},
    };
    for (const Case& c : cases) {
        // The language is set before the box opens, since HostMessage() reads it at the call. Only
        // the button caption changes with it: the text and the title are passed in and stay the
        // same.
        SetHostLanguageId(c.language);
        ui::test::OnModal(kHostMessageDialogId, [&c](ui::Dialog& d) {
            EXPECT_EQ(d.GetWindow().GetText(), "警告");
            EXPECT_EQ(d.GetItemText(kHostMessageText), kRepollQuestion);
            if (c.leftCaption) {
                EXPECT_EQ(d.GetItemText(kHostButtonLeft), c.leftCaption);
            }
            if (c.button != 0) {
                ui::test::Click(d, c.button);
            } else {
                ui::test::PressKey(d.GetWindow(), ui::Key::Escape);
            }
        });
        EXPECT_EQ(prompts.HostMessage(kRepollQuestion, "警告", c.kind), c.result);
    }
    // The language id is shared by the whole process, so it is put back to 0 for the tests that
    // follow.
    SetHostLanguageId(0);
}

}  // namespace
}  // namespace tvx::host
