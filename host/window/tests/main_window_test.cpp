// The main window on the headless dialog layer, with a scripted link and
// user, the probe plug-in of the host's tests (a menu of 4, 4 and 1
// sub-buttons) and a stand-in for the offline plug-in.
#include "window/main_dlg.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "fakes.h"
#include "test_folder.h"
#include "ui/gtest.h"

namespace tvx::window {
namespace {

using host::testing::FakeInstrument;
using host::testing::FakeLink;
using host::testing::FakePrompts;
using host::testing::TestFolder;

// Tests compare against these texts, so a change here needs the same change there. Title is
// painted on the window, SubTitle becomes the window's text, IDC_BUTTON1 labels the placeholder
// menu, and TITLE with TEXT3 form the message about a plug-in that fails to load.
constexpr const char* kLanguageFile =
    "[MainFrame]\r\n"
    "Title=HART Instrument Tool\r\n"
    "SubTitle=Tavrix test window\r\n"
    "[MainFrameBtn]\r\n"
    "IDC_BUTTON3=File\r\n"
    "IDC_BUTTON4=Poll\r\n"
    "[ListBtn]\r\n"
    "IDC_BUTTON1=Device\r\n"
    "[WARNING]\r\n"
    "TITLE=Notice\r\n"
    "TEXT3=The plug-in cannot be loaded.\r\n"
    "TEXT6=No port is open.\r\n";

// The link of the host's tests, which also writes "port closed" into the
// probe's call log, so that one log shows the order of the plug-in's end
// and the port's.
class OrderedLink : public FakeLink {
public:
    // The line goes into the log before the base class is called, and nothing is written when
    // TAVRIX_PROBE_LOG is not set. The close tests read this line through folder_->Calls(), so the
    // variable has to name the same file that the probe writes.
    int CloseCommPort() override {
        if (const char* path = std::getenv("TAVRIX_PROBE_LOG")) {
            // Append mode keeps the probe's earlier lines. The stream is a temporary, so it is
            // flushed and closed at the end of this statement, and later lines land after it.
            std::ofstream(path, std::ios::app) << "port closed\n";
        }
        return FakeLink::CloseCommPort();
    }
};

// Each test gets a fresh program folder, application and dialog, with COM1 as the saved port and
// one instrument at address 0. The plug-in is not loaded yet at that point; tests that need it
// call PollAddressZero() first.
class HostWindow : public ui::test::UiTest {
protected:
    // The configuration, language file and probe are in place before the application and the
    // dialog are created, because the dialog already shows their contents after Create(). A failed
    // ASSERT here makes gtest skip the test body, but TearDown() still runs, so it has to cope
    // with members that were not set.
    void SetUp() override {
        UiTest::SetUp();
        folder_ = std::make_unique<TestFolder>();
        folder_->WriteFile("Infor.sys",
                           "[COM port]\r\nCOM=COM1\r\n[LANGUAGE]\r\nLanguage=Simple Chinese\r\n");
        // This table leads from the instrument's identity to its plug-in: manufacturer 0x26,
        // device type 0x05 gives Probe.dll. The fixture is installed as Probe.so, and that is the
        // name the call log shows.
        folder_->WriteFile("DEVICE.CFG",
                           "[MANUFACTURER 0x26]\r\nMANUFACTURER0x26=Maker Co\r\n"
                           "DEVICE_TYPE0x05=KR-100\r\nDEVICE_DLL0x05=Probe.dll\r\n");
        std::filesystem::create_directories(folder_->Path() + "Language");
        folder_->WriteFile("Language/CHINESE.INI", kLanguageFile);
        folder_->AddFixture("HostProbe.so", "Probe.so");

        // Only COM1 can be opened, although two ports are reported as present below. COM2 is
        // therefore listed in the combo but cannot be opened until a test adds it to this list.
        link_.openable = {"COM1"};
        link_.instruments[0] = FakeInstrument{};

        host::HostAppOptions options;
        options.programFolder = folder_->Path();
        options.runtimeFolder = folder_->Path();
        // Replaces a look at the real machine, so the port list does not depend on where the test
        // runs. The two paths accepted here appear in the combo as COM1 and COM2.
        options.ports.present = [](const std::string& path) {
            return path == "/dev/ttyS0" || path == "/dev/ttyS1";
        };
        options.ports.deviceFolder = folder_->Path();
        app_ = std::make_unique<host::HostApp>(link_, prompts_, options);
        dlg_ = std::make_unique<CMainDlg>(MainDlgServices{*app_, link_, prompts_, nullptr});
        ASSERT_TRUE(dlg_->Create());
        // Drops whatever was logged during start-up, so a test that compares the whole log sees
        // its own calls alone.
        folder_->ClearCalls();
    }

    // The order is the reverse of SetUp(). The dialog was given a reference to the application, so
    // it goes first; the folder outlives both because the loaded libraries and the log come from
    // it.
    void TearDown() override {
        dlg_.reset();
        app_.reset();
        folder_.reset();
        UiTest::TearDown();
    }

    // Finds the instrument at address 0 through the poll menu's "查找地址0".
    void PollAddressZero() {
        // The menu choice is scripted before the click because the menu is served while the click
        // is being handled. A failed ASSERT in this helper leaves the helper only; the calling
        // test is marked as failed but runs on.
        ui::test::ExpectMenu(kCmdSearchAddress0);
        ASSERT_TRUE(ui::test::Click(*dlg_, kPollMenuButton));
        ASSERT_TRUE(app_->Session().DeviceOpen());
    }

    // The probe's calls; its "TerminalDll" line also tells what the plug-in
    // sent while ending, which these tests do not look at.
    std::vector<std::string> Calls() const {
        std::vector<std::string> calls = folder_->Calls();
        for (std::string& call : calls) {
            // Cuts the line right after the call's name. In "Probe.so TerminalDll ..." the match
            // is at 8 and the searched text has 12 characters, so 20 characters stay: "Probe.so
            // TerminalDll". Lines of other calls are left as they are.
            const std::size_t at = call.find(" TerminalDll");
            if (at != std::string::npos) call.resize(at + std::string(" TerminalDll").size());
        }
        return calls;
    }
    // Compares whole lines, so "Probe.so load" does not count "Probe.so unload".
    static int Count(const std::vector<std::string>& calls, const std::string& call) {
        return static_cast<int>(std::count(calls.begin(), calls.end(), call));
    }
    // Kept out of SetUp() so that tests can also run with the offline plug-in missing or broken.
    // Call it before the open-file command.
    void AddOfflinePlugin() { folder_->AddFixture("WindowOfflineProbe.so", "Sarnive.so"); }

    // Every (pane, sub-button) whose icon is the current-page icon.
    std::vector<std::pair<int, int>> MarkedSubButtons() {
        // Panes count from 0 and sub-buttons from 1, so {1, 3} is the third sub-button of the
        // second pane. All panes are searched, hidden ones too, so comparing with a single pair
        // also proves that the previous mark was removed.
        std::vector<std::pair<int, int>> marked;
        menu::CPaneStackControl& stack = dlg_->PaneStack();
        for (int p = 0; p < stack.PaneCount(); ++p)
            for (int j = 1; j <= 4; ++j)
                if (stack.PanelOf(p).ShownIcon(j) == menu::kIconCurrentPage) marked.emplace_back(p, j);
        return marked;
    }

    // The application and the dialog use link_ and prompts_ by reference, so these two are
    // declared first and destroyed last.
    OrderedLink link_;
    FakePrompts prompts_;
    std::unique_ptr<TestFolder> folder_;
    std::unique_ptr<host::HostApp> app_;
    std::unique_ptr<CMainDlg> dlg_;
};

TEST_F(HostWindow, StartsWithTextsPortAndPlaceholderMenu) {
    EXPECT_EQ(dlg_->GetText(), "Tavrix test window");
    EXPECT_EQ(dlg_->GetItemText(kFileMenuButton), "File");
    EXPECT_EQ(dlg_->GetItemText(kPollMenuButton), "Poll");
    EXPECT_TRUE(dlg_->GetButton(kPollMenuButton).HasFocus());
    EXPECT_EQ(dlg_->GetCombo(kPortCombo).Items(), (std::vector<std::string>{"COM1", "COM2"}));
    EXPECT_EQ(dlg_->GetCombo(kPortCombo).GetCurSel(), 0);
    int lower = -1, upper = -1;
    dlg_->GetProgress(kProgressBar).GetRange(lower, upper);
    EXPECT_EQ(lower, 0);
    EXPECT_EQ(upper, 100);
    EXPECT_EQ(dlg_->TemplatePixelSize(), (ui::Size{800, 582}));

    menu::CPaneStackControl& stack = dlg_->PaneStack();
    ASSERT_EQ(stack.PaneCount(), 1);
    ui::Button placeholder = stack.MainButton(0).GetButton();
    // The placeholder has id 101, while the main buttons of the probe's menu start at 102. Later
    // tests use the id to tell which menu is shown.
    EXPECT_EQ(placeholder.Id(), 101);
    // The text is IDC_BUTTON1 from the language file with two spaces added at the end.
    EXPECT_EQ(placeholder.GetText(), "Device  ");
    EXPECT_EQ(placeholder.GetRect(), (ui::Rect{0, 0, 158, 30}));
    EXPECT_TRUE(stack.PanelOf(0).IsVisible());
    // Sub-buttons have the ids 1001 to 1004 in every panel, so an id has a meaning only together
    // with its panel. Here the panel is open but empty.
    for (int j = 1; j <= 4; ++j) EXPECT_FALSE(stack.PanelOf(0).Item(1000 + j).IsVisible());
    EXPECT_TRUE(prompts_.shown.empty());

    // The port caption: its own colours and a 14-pixel Times New Roman.
    ui::Window label = dlg_->Item(kPortLabel);
    EXPECT_EQ(label.GetBkColor(), 0xDCDCDCu);
    EXPECT_EQ(label.GetTextColor(), 0u);
    EXPECT_EQ(label.GetFont().face, "Times New Roman");
    EXPECT_EQ(label.GetFont().height, 14);
    EXPECT_FALSE(dlg_->Item(kUnusedButton).IsVisible());
}

TEST_F(HostWindow, EnterAndEscapeDoNothingAndSpaceOnlyPressesAFocusedButton) {
    PollAddressZero();
    folder_->ClearCalls();
    // The poll has already filled the link's log, so its length is remembered and compared later
    // instead of expecting an empty list.
    const std::size_t linkCalls = link_.calls.size();
    // The list includes buttons that would poll again or close the window, so a key wrongly taken
    // as a click would show in the link's log or in EndResult().
    std::vector<ui::Window> targets = {*dlg_, dlg_->Item(kPollMenuButton),
                                             dlg_->Item(kSearchAddress0Button),
                                             dlg_->Item(kCloseButton), dlg_->Item(kPortCombo),
                                             dlg_->PaneStack().PanelOf(0).Item(1001)};
    for (ui::Window& target : targets) {
        target.SetFocus();
        for (ui::Key key : {ui::Key::Enter, ui::Key::Escape})
            ui::test::PressKey(target, key);
    }
    // Space on the window itself or on the port list is no press of anything.
    for (ui::Window target : {ui::Window(*dlg_), dlg_->Item(kPortCombo)}) {
        target.SetFocus();
        ui::test::PressKey(target, ui::Key::Space);
    }
    // Runs messages that were only posted, so a delayed close or command would take effect before
    // the checks.
    ui::ServePosted();
    // 0 means that the dialog has not been ended; both ways of closing it give kIdCancel.
    EXPECT_EQ(dlg_->EndResult(), 0);
    EXPECT_TRUE(dlg_->IsVisible());
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(link_.calls.size(), linkCalls);
    EXPECT_TRUE(prompts_.shown.empty());

    // Space on a focused button is its click: "查找地址0" polls address 0 again.
    link_.calls.clear();
    dlg_->Item(kSearchAddress0Button).SetFocus();
    ui::test::PressKey(dlg_->Item(kSearchAddress0Button), ui::Key::Space);
    ui::ServePosted();
    // Guards the at(1) below. Entry 0 is the progress step, so the command itself is the second
    // entry.
    ASSERT_GE(link_.calls.size(), 2u);
    EXPECT_EQ(link_.calls.at(1), "cmd 0 @0 ok");
    EXPECT_EQ(dlg_->EndResult(), 0);
    EXPECT_TRUE(dlg_->IsVisible());
}

TEST_F(HostWindow, SearchButtonSkipsTheQuestionTheMenuItemAsksIt) {
    PollAddressZero();
    EXPECT_TRUE(prompts_.shown.empty());  // nothing to give up the first time

    // The menu item asks before it drops the instrument; "no" keeps it.
    prompts_.answers = {3};
    ui::test::ExpectMenu(kCmdSearchAddress0);
    ASSERT_TRUE(ui::test::Click(*dlg_, kPollMenuButton));
    ASSERT_EQ(prompts_.Texts(), std::vector<std::string>{"确定要重新轮询仪表吗?"});
    // The plug-in was not ended, so the refusal came before anything was given up.
    EXPECT_EQ(Count(Calls(), "Probe.so TerminalDll"), 0);

    // Button 1004 polls address 0 at once.
    folder_->ClearCalls();
    link_.calls.clear();
    ASSERT_TRUE(ui::test::Click(*dlg_, kSearchAddress0Button));
    // The one prompt is still the menu item's from above; the button added none.
    EXPECT_EQ(prompts_.shown.size(), 1u);
    const auto calls = Calls();
    ASSERT_FALSE(calls.empty());
    // The old plug-in is ended first and then loaded once more, even though the same instrument
    // answers again.
    EXPECT_EQ(calls.front(), "Probe.so TerminalDll");
    EXPECT_EQ(Count(calls, "Probe.so load"), 1);
    EXPECT_EQ(link_.calls.front(), "progress 12");
    EXPECT_EQ(link_.calls.at(1), "cmd 0 @0 ok");
    EXPECT_TRUE(app_->Session().DeviceOpen());
}

TEST_F(HostWindow, MenuItemsZeroToFifteenPollTheirAddress) {
    // Moves the instrument from address 0 to 7, so the poll succeeds only if the chosen menu
    // item's address reaches the link. The command ids are consecutive: kCmdPollAddressFirst + 7
    // polls address 7.
    link_.instruments.clear();
    link_.instruments[7] = FakeInstrument{};
    ui::test::ExpectMenu(kCmdPollAddressFirst + 7);
    ASSERT_TRUE(ui::test::Click(*dlg_, kPollMenuButton));
    EXPECT_TRUE(app_->Session().DeviceOpen());
    EXPECT_EQ(link_.calls.at(link_.calls.size() - 1), "cmd 0 @7 ok");
    // The menu opens under its button, right-aligned.
    const auto menus = ui::test::MenusShown();
    ASSERT_EQ(menus.size(), 1u);
    ASSERT_EQ(menus[0].items.size(), 3u);
    EXPECT_EQ(menus[0].items[0].text, "查找地址0");
    // The third entry is a submenu with one item for each address from 0 to 15.
    EXPECT_EQ(menus[0].items[2].items.size(), 16u);
}

TEST_F(HostWindow, MenuOfFourFourOneAndItsClicks) {
    PollAddressZero();
    menu::CPaneStackControl& stack = dlg_->PaneStack();
    ASSERT_EQ(stack.PaneCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(stack.MainButton(i).GetButton().Id(), 102 + i);
        EXPECT_EQ(stack.MainButton(i).GetButton().GetText(), "Probe " + std::to_string(i + 1));
    }
    // The first panel is open with its four sub-buttons, the first marked.
    EXPECT_TRUE(stack.PanelOf(0).IsVisible());
    EXPECT_FALSE(stack.PanelOf(1).IsVisible());
    for (int j = 1; j <= 4; ++j) {
        EXPECT_TRUE(stack.PanelOf(0).Item(1000 + j).IsVisible());
        EXPECT_EQ(stack.PanelOf(0).GetItemText(1000 + j), "Page 1." + std::to_string(j));
    }
    EXPECT_TRUE(stack.PanelOf(2).Item(1001).IsVisible());
    EXPECT_FALSE(stack.PanelOf(2).Item(1002).IsVisible());
    EXPECT_EQ(MarkedSubButtons(), (std::vector<std::pair<int, int>>{{0, 1}}));
    // The other main buttons stand at the bottom of the stack.
    const int bottom = stack.Control().GetClientRect().bottom;
    // Main buttons are 30 pixels high, so the last one ends at the bottom edge and the one before
    // it ends 30 pixels higher.
    EXPECT_EQ(stack.MainButton(2).GetButton().GetRect().bottom, bottom);
    EXPECT_EQ(stack.MainButton(1).GetButton().GetRect().bottom, bottom - 30);

    // Main button 2 opens its panel; sub-button 3 shows page 2.3.
    folder_->ClearCalls();
    ASSERT_TRUE(ui::test::Click(stack.MainButton(1).GetButton()));
    EXPECT_FALSE(stack.PanelOf(0).IsVisible());
    EXPECT_TRUE(stack.PanelOf(1).IsVisible());
    ASSERT_TRUE(ui::test::Click(stack.PanelOf(1), 1003));
    // The log was cleared before the main button was clicked, so this exact match also shows that
    // opening a panel calls nothing in the plug-in. The plug-in counts both numbers from 1: pane
    // index 1 and sub-button 1003 become "2 3".
    EXPECT_EQ(Calls(), std::vector<std::string>{"Probe.so SetBtnDown 2 3"});
    EXPECT_EQ(MarkedSubButtons(), (std::vector<std::pair<int, int>>{{1, 3}}));

    // A click on the open main button folds it: all buttons at the top.
    ASSERT_TRUE(ui::test::Click(stack.MainButton(1).GetButton()));
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(stack.PanelOf(i).IsVisible()) << i;
        // The folded buttons have their tops at 0, 30 and 60.
        EXPECT_EQ(stack.MainButton(i).GetButton().GetRect().top, 30 * i) << i;
    }
    ASSERT_TRUE(ui::test::Click(stack.MainButton(1).GetButton()));
    EXPECT_TRUE(stack.PanelOf(1).IsVisible());
}

TEST_F(HostWindow, OpenFileWithADeviceAsksFirst) {
    // With the offline plug-in installed, the command gets as far as the question; without it, it
    // stops at an error message.
    AddOfflinePlugin();
    PollAddressZero();
    folder_->ClearCalls();
    for (int answer : {3, 0}) {   // "退出", and Escape or the close box
        // Cleared on each pass, so the count of one below belongs to the current answer.
        prompts_.shown.clear();
        prompts_.answers = {answer};
        ui::test::ExpectMenu(kCmdOpenFile);
        ASSERT_TRUE(ui::test::Click(*dlg_, kFileMenuButton));
        ASSERT_EQ(prompts_.shown.size(), 1u);
        EXPECT_EQ(prompts_.shown[0].text, "此操作将关闭当前设备，是否继续?");
        EXPECT_EQ(prompts_.shown[0].caption, "警告");
        EXPECT_EQ(prompts_.shown[0].kind, host::kHostQuestion);
        EXPECT_TRUE(app_->Session().DeviceOpen()) << answer;
        EXPECT_TRUE(Calls().empty()) << answer;
    }
}

TEST_F(HostWindow, OpenFileWithoutTheOfflinePluginSaysSo) {
    PollAddressZero();
    folder_->ClearCalls();
    // This message comes from the dialog layer's message box and not through prompts_, so it has
    // to be scripted here and is read back with MessageBoxes().
    ui::test::ExpectMessageBox(ui::kIdOk, "不能找到离线DLL文件!");
    dlg_->OnMenuCommand(kCmdOpenFile);
    const auto boxes = ui::test::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "错误");
    EXPECT_NE(boxes[0].flags & ui::kMbIconError, 0u);
    // The device stays: the file road stops before it gives anything up.
    EXPECT_TRUE(app_->Session().DeviceOpen());
    EXPECT_TRUE(Calls().empty());
}

// No answer is scripted for the question about closing the device, and the command goes on, so
// FakePrompts lets an unscripted question pass as consent. Cancelling the file dialog afterwards
// does not bring the device back.
TEST_F(HostWindow, CancelledOpenDialogLeavesNoDevice) {
    AddOfflinePlugin();
    PollAddressZero();
    folder_->ClearCalls();
    ui::test::ExpectFileDialog(std::nullopt);
    dlg_->OnMenuCommand(kCmdOpenFile);
    EXPECT_FALSE(app_->Session().DeviceOpen());
    EXPECT_FALSE(app_->Session().OfflineOpen());
    EXPECT_FALSE(app_->Session().Loader().Loaded());
    // The plug-in gets its TerminalDll call before its library is unloaded.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Probe.so TerminalDll", "Probe.so unload"}));
    // The placeholder menu is back, open.
    ASSERT_EQ(dlg_->PaneStack().PaneCount(), 1);
    EXPECT_EQ(dlg_->PaneStack().MainButton(0).GetButton().Id(), 101);
    EXPECT_TRUE(dlg_->PaneStack().PanelOf(0).IsVisible());
    const auto dialogs = ui::test::FileDialogsShown();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_FALSE(dialogs[0].save);
    EXPECT_EQ(dialogs[0].filter, "*.tva|*.tva||");
}

TEST_F(HostWindow, OpenedFileLoadsTheOfflinePluginWithItsOneButtonMenu) {
    AddOfflinePlugin();
    // This file is never created. The test checks that its path reaches the plug-in through
    // GetSaveFilePath, not that anything is read from it.
    const std::string file = folder_->Path() + "pump.tva";
    ui::test::ExpectFileDialog(file);
    dlg_->OnMenuCommand(kCmdOpenFile);
    EXPECT_TRUE(prompts_.shown.empty());  // no device was open: no question

    // The list is compared as a whole, so an added, missing or moved call fails the test. The page
    // is selected with SetBtnDown 1 1 before the menu's button count and names are read.
    const std::vector<std::string> expected = {
        "Sarnive.so GetHartHandle 5",     "Sarnive.so GetMainDlgPoint window",
        "Sarnive.so GetSaveFilePath " + file, "Sarnive.so SetBtnDown 1 1",
        "Sarnive.so GetListButtonNumber", "Sarnive.so GetBtnName 0",
        "Sarnive.so GetSubBtnState 1",    "Sarnive.so GetSubBtnName 1 1",
        "Sarnive.so GetListButtonNumber"};
    EXPECT_EQ(Calls(), expected);  // and no GetLanguage
    EXPECT_TRUE(app_->Session().OfflineOpen());
    EXPECT_FALSE(app_->Session().DeviceOpen());

    menu::CPaneStackControl& stack = dlg_->PaneStack();
    ASSERT_EQ(stack.PaneCount(), 1);
    EXPECT_EQ(stack.MainButton(0).GetButton().GetText(), "设备信息");
    EXPECT_EQ(stack.PanelOf(0).GetItemText(1001), "离线文件");
    EXPECT_FALSE(stack.PanelOf(0).Item(1002).IsVisible());
    EXPECT_EQ(MarkedSubButtons(), (std::vector<std::pair<int, int>>{{0, 1}}));

    // With only the offline plug-in, the online save has no instrument.
    dlg_->OnMenuCommand(kCmdOnlineSave);
    EXPECT_EQ(prompts_.Texts(), std::vector<std::string>{"处于离线状态，不能进行此操作 ! ! !"});
}

TEST_F(HostWindow, OfflinePluginThatCannotLoadIsReported) {
    // The file exists under the plug-in's name, so the check for a missing plug-in passes and the
    // failure comes from loading it. That is why the message is TEXT3 of the language file, shown
    // through prompts_, and not the message box for a missing file.
    folder_->WriteFile("Sarnive.so", "not a library\n");
    ui::test::ExpectFileDialog(folder_->Path() + "a.tva");
    dlg_->OnMenuCommand(kCmdOpenFile);
    EXPECT_EQ(prompts_.Texts(), std::vector<std::string>{"The plug-in cannot be loaded."});
    EXPECT_EQ(prompts_.shown[0].caption, "Notice");
    EXPECT_FALSE(app_->Session().OfflineOpen());
    // The placeholder menu is still there after the failed load.
    EXPECT_EQ(dlg_->PaneStack().MainButton(0).GetButton().Id(), 101);
}

TEST_F(HostWindow, OnlineSaveCancelledSendsNothing) {
    PollAddressZero();
    // Removes the poll's entries, so an empty list afterwards means that the save sent nothing
    // before the dialog was cancelled.
    link_.calls.clear();
    ui::test::ExpectFileDialog(std::nullopt);
    dlg_->OnMenuCommand(kCmdOnlineSave);
    EXPECT_TRUE(link_.calls.empty());
    const auto dialogs = ui::test::FileDialogsShown();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_TRUE(dialogs[0].save);
    EXPECT_EQ(dialogs[0].title, "保存文件");
    EXPECT_EQ(dialogs[0].filter, "(*.tva)|*.tva|");
    EXPECT_EQ(dialogs[0].defaultExtension, "tva");
    EXPECT_TRUE(dialogs[0].overwritePrompt);
}

TEST_F(HostWindow, OnlineSaveWithAFailingCommandKeepsTheOldFile) {
    PollAddressZero();
    // The old content is compared in full at the end; a save that emptied or partly rewrote the
    // file before all commands had succeeded would fail there.
    folder_->WriteFile("old.tva", "[UserData]\r\nDeviceNo=42\r\n");
    link_.calls.clear();
    // The scripted instrument answers command 0 only.
    ui::test::ExpectFileDialog(folder_->Path() + "old");
    dlg_->OnMenuCommand(kCmdOnlineSave);
    EXPECT_EQ(prompts_.Texts(), std::vector<std::string>{"命令发送失败!!!"});
    // The save stops at the first command that fails: command 0 is answered, the progress moves to
    // 7, command 12 fails, and nothing more is sent.
    EXPECT_EQ(link_.calls, (std::vector<std::string>{"cmd 0 @0 ok", "progress 7", "cmd 12 @0 fail"}));
    EXPECT_EQ(folder_->ReadFile("old.tva"), "[UserData]\r\nDeviceNo=42\r\n");
    // The name typed without extension got ".tva"; the next dialog starts there.
    EXPECT_EQ(dlg_->LastSavePath(), folder_->Path() + "old.tva");
    // The path is remembered although the save failed, and the next dialog gets the file name from
    // it without the folder.
    ui::test::ExpectFileDialog(std::nullopt);
    dlg_->OnMenuCommand(kCmdOnlineSave);
    EXPECT_EQ(ui::test::FileDialogsShown().back().initialName, "old.tva");
}

TEST_F(HostWindow, CloseButtonEndsThePluginBeforeThePortThenTheWindow) {
    PollAddressZero();
    folder_->ClearCalls();
    ASSERT_TRUE(ui::test::Click(*dlg_, kCloseButton));
    // The plug-in may still send while it handles TerminalDll, so the port has to stay open until
    // the plug-in is gone. The whole log is compared, so a second unload or a second closing of
    // the port would fail too.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Probe.so TerminalDll", "Probe.so unload",
                                                 "port closed"}));
    EXPECT_EQ(dlg_->EndResult(), ui::kIdCancel);
    EXPECT_FALSE(dlg_->IsVisible());
}

TEST_F(HostWindow, SystemCloseEndsThePluginBeforeThePortThenTheWindow) {
    PollAddressZero();
    folder_->ClearCalls();
    // The system close has to follow the same order as the close button; it reaches the window by
    // another way, so it is tested on its own.
    ui::test::CloseBox(*dlg_);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Probe.so TerminalDll", "Probe.so unload",
                                                 "port closed"}));
    EXPECT_EQ(dlg_->EndResult(), ui::kIdCancel);
}

TEST_F(HostWindow, PaintsBackgroundAndARedTitleTwice) {
    // Leaves the child windows out, so the list holds just what the window itself draws. It is in
    // drawing order, which the two rectangle checks at the end rely on.
    const std::vector<ui::DrawOp> ops = ui::test::PaintWindow(*dlg_, /*withChildren=*/false);
    std::vector<ui::DrawOp> bitmaps, texts;
    for (const ui::DrawOp& op : ops) {
        if (op.op == "bitmap") bitmaps.push_back(op);
        if (op.op == "text") texts.push_back(op);
    }
    ASSERT_EQ(bitmaps.size(), 1u);
    EXPECT_EQ(bitmaps[0].id, kBackgroundBitmap);
    EXPECT_EQ(bitmaps[0].rect, (ui::Rect{0, 0, 800, 582}));
    ASSERT_EQ(texts.size(), 2u);
    for (const ui::DrawOp& t : texts) {
        EXPECT_EQ(t.text, "HART Instrument Tool");
        // The low byte of the colour is red, so 0x0000FF is pure red.
        EXPECT_EQ(t.color, 0x0000FFu);
        EXPECT_EQ(t.font.face, "Arial");
        EXPECT_EQ(t.font.height, 30);
        EXPECT_EQ(t.flags, ui::kTextCenter);
    }
    // The first copy of the title is drawn one pixel to the right and one down, and the second
    // covers it at (0, 10). Both have the same colour, so the letters look thicker. Swapping the
    // two draws would fail here.
    EXPECT_EQ(texts[0].rect, (ui::Rect{1, 11, 801, 583}));
    EXPECT_EQ(texts[1].rect, (ui::Rect{0, 10, 800, 582}));
}

TEST_F(HostWindow, LogLinesAreSelectedAndTheClearButtonEmptiesTheLog) {
    dlg_->AddLogLine("(0) first");
    dlg_->AddLogLine("(1) second");
    ui::ComboBox log = dlg_->GetCombo(kLogCombo);
    EXPECT_EQ(log.Items(), (std::vector<std::string>{"(0) first", "(1) second"}));
    // Each added line becomes the selected one, so after two lines the selection is index 1, the
    // newest.
    EXPECT_EQ(log.GetCurSel(), 1);
    ASSERT_TRUE(ui::test::Click(*dlg_, kClearLogButton));
    EXPECT_EQ(log.GetCount(), 0);
    dlg_->SetProgressPosition(50);
    EXPECT_EQ(dlg_->GetProgress(kProgressBar).GetPos(), 50);
}

TEST_F(HostWindow, PortChoiceGoesToTheApplication) {
    // COM2 is made openable under its plain name and under the Windows device path \\.\COM2, so
    // the test does not depend on which form the application opens.
    link_.openable.push_back("\\\\.\\COM2");
    link_.openable.push_back("COM2");
    // Index 1 is COM2 in the port list. The choice has to be kept as the saved port name as well
    // as shown in the combo.
    ASSERT_TRUE(ui::test::Select(dlg_->Item(kPortCombo), 1));
    EXPECT_EQ(app_->SavedPortName(), "COM2");
    EXPECT_EQ(dlg_->GetCombo(kPortCombo).GetCurSel(), 1);
}

}  // namespace
}  // namespace tvx::window
