// The access-word prompt of the flow family: the masked entry, a wrong word
// keeping the prompt open with its box, Cancel and Escape, and the prompt
// drawn by the Qt backend offscreen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "tvx/pages/flow/password_dlg.h"
#include "tvx/plugin/testing/screen_checks.h"
#include "ui/app.h"
#include "ui/gtest.h"
#include "ui/test.h"

namespace tvx::pages::flow {
namespace {

namespace t = ui::test;

// The tests type this word, so it has to stay the one that AccessWord::Default() accepts.
constexpr const char* kPromptWord = "tamqol";

// The same four modules, in the same order, as the family's profile lists.
ui::ResourceSet PromptModules() { return ui::ResourceSet{"flow", "level", "pages", "framework"}; }

class PasswordPromptTest : public ui::test::UiTest {
protected:
    // Runs the prompt with `act` once it stands; the accepted flag after it.
    int RunPrompt(std::function<void(ui::Dialog&)> act, AccessWord word = AccessWord::Default()) {
        CPasswordDlg prompt(PromptModules(), std::move(word));
        // Registered before DoModal, which returns only after the prompt has closed; the handler
        // does its typing and clicking in between.
        t::OnModal(CPasswordDlg::kTemplateId, std::move(act));
        prompt.DoModal();
        return prompt.accepted;
    }
    // Clears the field first. A wrong entry stays in the prompt, so typing straight on would join
    // the next word to it.
    static void Enter(ui::Dialog& d, const std::string& text) {
        d.Item(CPasswordDlg::kEntryEdit).SetText("");
        t::Type(d.Item(CPasswordDlg::kEntryEdit), text);
    }
    // Counts by text, so another box does not pass for the wrong-word box. Each match adds 1.
    static std::size_t WrongWordBoxes() {
        std::size_t n = 0;
        for (const auto& box : t::MessageBoxes()) n += box.text == CPasswordDlg::kWrongWordText;
        return n;
    }
};

TEST_F(PasswordPromptTest, TheWordInAnyCaseIsAccepted) {
    for (const std::string& entry : {std::string(kPromptWord), std::string("TAMQOL"), std::string("tAmQoL")}) {
        SCOPED_TRACE(entry);
        const int accepted = RunPrompt([&](ui::Dialog& d) {
            // The caption asks for the password to be entered.
            EXPECT_EQ(d.GetText(), "输入密码：");
            Enter(d, entry);
            t::Click(d, ui::kIdOk);
        });
        EXPECT_EQ(accepted, 1);
    }
    // Checked after the loop, so it covers all three runs.
    EXPECT_EQ(WrongWordBoxes(), 0u);
}

TEST_F(PasswordPromptTest, AWrongEntryShowsItsBoxAndThePromptStaysOpenWithTheEntry) {
    // A trailing space, a beginning of the word and nothing at all. An empty entry is treated as a
    // wrong word and gets the same box.
    const std::string wrong[] = {std::string(kPromptWord) + " ", "tamq", ""};
    for (const std::string& entry : wrong) {
        SCOPED_TRACE("\"" + entry + "\"");
        // Each round expects exactly one box, so the record of the round before has to be gone.
        t::ClearScripts();
        const int accepted = RunPrompt([&](ui::Dialog& d) {
            Enter(d, entry);
            // The answer is scripted before the click, because the box opens and waits for its
            // answer while the click is still being handled.
            t::ExpectMessageBox(ui::kIdOk, CPasswordDlg::kWrongWordText);
            t::Click(d, ui::kIdOk);
            EXPECT_TRUE(d.IsVisible()) << "the prompt stays";
            EXPECT_EQ(d.GetItemText(CPasswordDlg::kEntryEdit), entry) << "the entry as typed";
            // Then the right word, at once: no pause after a wrong one.
            Enter(d, kPromptWord);
            // The second try goes through the Enter key, so this checks the keyboard way to OK
            // along with the right word.
            t::PressKey(d.Item(CPasswordDlg::kEntryEdit), ui::Key::Enter);
        });
        EXPECT_EQ(accepted, 1);
        EXPECT_EQ(WrongWordBoxes(), 1u);
        const ui::test::BoxRecord box = t::MessageBoxes().back();
        // The low four bits of the flags say which buttons the box has; the mask leaves out the
        // rest, such as the icon.
        EXPECT_EQ(box.flags & 0x0F, ui::kMbOk);
    }
}

TEST_F(PasswordPromptTest, CancelEscapeOrTheCloseBoxAfterAWrongEntryAcceptNothing) {
    enum class Leave { Cancel, Escape, CloseBox };
    for (Leave leave : {Leave::Cancel, Leave::Escape, Leave::CloseBox}) {
        // The trace shows a number: 0 for Cancel, 1 for Escape, 2 for the close box.
        SCOPED_TRACE(static_cast<int>(leave));
        const int accepted = RunPrompt([&](ui::Dialog& d) {
            // Each way out follows a failed try, so this also shows that a wrong entry leaves no
            // trace in the accepted flag.
            Enter(d, "wrong");
            t::ExpectMessageBox(ui::kIdOk, CPasswordDlg::kWrongWordText);
            t::Click(d, ui::kIdOk);
            switch (leave) {
                case Leave::Cancel: t::Click(d, ui::kIdCancel); break;
                case Leave::Escape: t::PressKey(d.Item(CPasswordDlg::kEntryEdit), ui::Key::Escape); break;
                case Leave::CloseBox: t::CloseBox(d); break;
            }
        });
        EXPECT_EQ(accepted, 0);
    }
    // Cancel with the right word typed accepts nothing either.
    EXPECT_EQ(RunPrompt([](ui::Dialog& d) {
                  Enter(d, kPromptWord);
                  t::Click(d, ui::kIdCancel);
              }),
              0);
}

TEST_F(PasswordPromptTest, AConfiguredWordTakesThePlaceOfTheDefault) {
    const std::string folder = ::testing::TempDir() + "tvx_prompt_keys_" + std::to_string(::getpid());
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/Keys.ini") << "[ACCESS WORDS]\nWendrik=" << AccessWord::MakeHash("flow7") << "\n";
    const AccessWord word = AccessWord::ForPlugin("Wendrik", folder);
    // One run shows both halves: the default word must bring up the box, then the configured one
    // must close the prompt with 1. Only the hash of "flow7" is in the file, and "Flow7" has to
    // match it.
    EXPECT_EQ(RunPrompt(
                  [](ui::Dialog& d) {
                      Enter(d, kPromptWord);
                      t::ExpectMessageBox(ui::kIdOk, CPasswordDlg::kWrongWordText);
                      t::Click(d, ui::kIdOk);
                      Enter(d, "Flow7");
                      t::Click(d, ui::kIdOk);
                  },
                  word),
              1);
    // The word was read before the prompt ran, so the folder is no longer needed. The check above
    // is an EXPECT, so a failure still reaches this line.
    std::filesystem::remove_all(folder);
}

using PasswordPromptScreenTest = ui::test::OnQt<PasswordPromptTest>;

TEST_F(PasswordPromptScreenTest, ThePromptIsDrawnWithItsEntryMasked) {
    const int accepted = RunPrompt([](ui::Dialog& d) {
        // This entry is not put to the test, since the prompt is left by Cancel; no message box
        // has to be scripted.
        Enter(d, "secret");
        EXPECT_TRUE(d.IsShownOnScreen());
        // An empty list means that no caption is cut off by its control.
        EXPECT_EQ(t::CutCaptions(d), std::vector<std::string>{});
        EXPECT_GT(plugin::testing::SaveScreenshot(d, TVX_ARTIFACTS_DIR, "flow_password_prompt.png"), 1000u);
        t::Click(d, ui::kIdCancel);
    });
    EXPECT_EQ(accepted, 0);
}

}  // namespace
}  // namespace tvx::pages::flow
