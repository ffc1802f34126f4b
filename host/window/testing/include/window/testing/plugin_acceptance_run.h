// The acceptance run of one plug-in: Tavrix's main window on the Qt backend
// offscreen, a program folder of its own with the plug-ins, DEVICE.CFG and
// Keys.ini, and the plug-in's simulated instrument on a pseudo-terminal.
// Only the user's roads are taken: the poll menu, the left-hand menu, the
// pages' buttons and the file menu; every question is answered by script.
// The walk over every entry of the menu, the monitor polling under
// "在线保存" and the loop test left when the window closes are the same
// for every plug-in and stand here.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/ui_prompts.h"
#include "device_model.h"
#include "msgbox/host_message.h"
#include "ui/app.h"
#include "ui/gtest.h"
#include "window/main_dlg.h"
#include "window/testing/acceptance_checks.h"
#include "window/testing/program_run.h"

namespace tvx::window::testing {

// A plug-in of the run: its file's model word and its simulated instrument.
struct AcceptancePlugin {
    const char* word;
    const char* model;
    int entries;   // the entries of its menu
    friend void PrintTo(const AcceptancePlugin& p, std::ostream* os) { *os << p.word; }
};

struct AcceptanceLanguage {
    const char* setting;
    const char* tag;
    friend void PrintTo(const AcceptanceLanguage& l, std::ostream* os) { *os << l.setting; }
};
inline constexpr AcceptanceLanguage kChineseRun{"Simple Chinese", "zh"};
inline constexpr AcceptanceLanguage kEnglishRun{"English", "en"};

struct MenuEntry {
    int menu;
    int sub;
};

// The text typed into an edit as a user types it: focus, the old text
// selected and deleted, the new one keyed in.
inline void TypeInto(ui::Window edit, const std::string& text) {
    edit.SetFocus();
    edit.SetText("");
    ui::test::Type(edit, text);
    EXPECT_EQ(edit.GetText(), text) << edit.Id();
}

// The plug-in's own box and the buttons of a question and of a notice.
inline constexpr int kPluginBoxTemplate = 19025, kPluginBoxGoOn = 19000, kPluginBoxOnly = 19001;

// The plug-in's next question answered with its left button ("确定").
inline void GoOnAtTheNextQuestion() {
    ui::test::OnModal(kPluginBoxTemplate, [](ui::Dialog& box) { ui::test::Click(box, kPluginBoxGoOn); });
}

class PluginAcceptanceRun : public ProgramRun<host::UiPrompts> {
protected:
    ui::Backend UiBackend() const override { return ui::Backend::Qt; }

    static std::filesystem::path ArtefactFolder() {
        const std::filesystem::path dir = TAVRIX_ARTEFACT_DIR;
        std::filesystem::create_directories(dir);
        return dir;
    }

    // The four plug-ins in the program folder, `model` on the line.
    void StartWith(const std::string& model, const std::string& language = kChineseRun.setting,
                   std::initializer_list<const char*> files = {"Jorvale.so", "Lorvane.so", "Fenrow.so", "Tolvane.so",
                                                               "DEVICE.CFG"}) {
        model_ = model;
        ASSERT_NO_FATAL_FAILURE(MakeProgramFolder("tavrix-" + model, files));
        // The request keys the plug-ins and the instrument share.
        std::ofstream(folder_ / "Keys.ini") << "[REQUEST KEYS]\r\nRequestGuard=3C 5A\r\nFenrowGuard=21 43\r\n";
        std::string error;
        std::unique_ptr<sim::Simulator> simulator = sim::Simulator::StartModel(model, 0, &error);
        ASSERT_TRUE(simulator) << error;
        ASSERT_NO_FATAL_FAILURE(StartProgram(std::move(simulator), language));
        dlg_->Move(0, 0);
        ui::ServePosted();
    }

    // Every entry of the menu the plug-in gave, in order.
    std::vector<MenuEntry> MenuEntries() {
        std::vector<MenuEntry> out;
        const auto& panes = program_->App().Menu().Panes();
        for (std::size_t k = 0; k < panes.size(); ++k)
            for (std::size_t j = 0; j < panes[k].panel.buttons.size(); ++j)
                if (panes[k].panel.buttons[j].visible) out.push_back({static_cast<int>(k) + 1, static_cast<int>(j) + 1});
        return out;
    }

    // A click on the entry in the left-hand menu: its main button first when
    // its panel is folded.
    void ClickEntry(int menu, int sub) {
        menu::CPaneStackControl& stack = dlg_->PaneStack();
        ASSERT_GE(stack.PaneCount(), menu);
        if (!stack.PanelOf(menu - 1).IsVisible()) {
            ASSERT_TRUE(ui::test::Click(stack.MainButton(menu - 1).GetButton()));
            ui::ServePosted();
        }
        ASSERT_TRUE(stack.PanelOf(menu - 1).IsVisible()) << menu;
        ASSERT_TRUE(ui::test::Click(stack.PanelOf(menu - 1), 1000 + sub)) << menu << "." << sub;
        ui::ServePosted();
    }

    // The entry clicked and its page `dialog`, which is on the screen.
    ui::Window ShowEntry(int menu, int sub, int dialog) {
        ClickEntry(menu, sub);
        const ui::Window page = ui::test::FindDialog(dialog);
        EXPECT_TRUE(page.IsShownOnScreen()) << dialog;
        return page;
    }

    // The pages of the main window shown on the screen.
    std::vector<ui::Window> ShownPages() const {
        std::vector<ui::Window> out;
        for (const ui::Window& c : static_cast<ui::Window>(*dlg_).Children())
            if (c.IsDialog() && c.IsShownOnScreen()) out.push_back(c);
        return out;
    }
    // The one page shown (a null window and a failure otherwise).
    ui::Window ThePage() const {
        const std::vector<ui::Window> pages = ShownPages();
        EXPECT_EQ(pages.size(), 1u);
        return pages.size() == 1 ? pages.front() : ui::Window{};
    }

    std::vector<int> CommandsSent() const {
        std::vector<int> commands;
        for (const sim::RequestRecord& r : sim_->requestsToUs()) commands.push_back(r.command);
        return commands;
    }
    std::size_t Sent(int command) const {
        const std::vector<int> sent = CommandsSent();
        return static_cast<std::size_t>(std::count(sent.begin(), sent.end(), command));
    }

    // Every command the program sent has an entry in the model (an unknown
    // one would be answered with code 64).
    void ExpectModelAnswersEverythingSent(const std::string& where) {
        const std::optional<sim::DeviceModel> model = sim::ModelRegistry::Builtin().make(model_);
        ASSERT_TRUE(model);
        std::set<int> unknown;
        for (int c : CommandsSent())
            if (!model->commands.count(static_cast<std::uint8_t>(c))) unknown.insert(c);
        EXPECT_TRUE(unknown.empty()) << where << ": the model has no answer to " << ::testing::PrintToString(unknown);
    }

    void SaveOnline(const std::filesystem::path& file) {
        ui::test::ExpectMenu(kCmdOnlineSave);
        ui::test::ExpectFileDialog(file.string());
        ASSERT_TRUE(ui::test::Click(*dlg_, kFileMenuButton));
        ui::ServePosted();
        ASSERT_TRUE(std::filesystem::exists(file)) << file;
    }

    // The walk over every entry: page 1.1 first, then each page at its place
    // and alone, no "Not found", every command answered by the model, and a
    // picture of the main window in the artefacts with the page's grey over
    // its area and its first caption in the page's language.
    void WalkEveryEntry(const AcceptancePlugin& plugin, const AcceptanceLanguage& language) {
        const int firstPage = 19001;
        ASSERT_NO_FATAL_FAILURE(SearchAddressZero());
        EXPECT_EQ(program_->App().Session().Loader().Record().path, (folder_ / (std::string(plugin.word) + ".so")).string());
        {
            const ui::Window first = ThePage();
            ASSERT_FALSE(first.IsNull());
            EXPECT_EQ(first.Id(), firstPage);
        }
        const std::vector<MenuEntry> entries = MenuEntries();
        EXPECT_EQ(static_cast<int>(entries.size()), plugin.entries);
        for (const auto& pane : program_->App().Menu().Panes()) {
            EXPECT_TRUE(HasWordIn(pane.button.caption)) << "main button " << pane.panel.number;
            EXPECT_EQ(pane.button.caption.find("Not found"), std::string::npos) << pane.button.caption;
            for (const auto& b : pane.panel.buttons) {
                if (b.visible) {
                    EXPECT_EQ(b.caption.find("Not found"), std::string::npos) << b.caption;
                }
            }
        }
        for (const MenuEntry& e : entries) {
            const std::string name = std::to_string(e.menu) + "." + std::to_string(e.sub);
            SCOPED_TRACE("entry " + name);
            sim_->clearRequests();
            ASSERT_NO_FATAL_FAILURE(ClickEntry(e.menu, e.sub));
            const ui::Window page = ThePage();
            ASSERT_FALSE(page.IsNull());
            EXPECT_EQ(page.GetRect().left, kPageLeftEdge);
            EXPECT_EQ(page.GetRect().top, kPageTopEdge);
            const std::string described = ui::test::Describe(page);
            EXPECT_EQ(described.find("Not found"), std::string::npos) << described;
            ExpectModelAnswersEverythingSent("entry " + name);

            const std::filesystem::path shot = ArtefactFolder() / ("acceptance_" + std::string(plugin.model) + "_" +
                                                                   language.tag + "_page_" + std::to_string(e.menu) +
                                                                   "_" + std::to_string(e.sub) + ".png");
            std::filesystem::remove(shot);
            ASSERT_TRUE(ui::test::Screenshot(*dlg_, shot.string()));
            const ui::Bitmap picture = ui::test::GrabWindow(*dlg_);
            ASSERT_FALSE(picture.IsNull());
            EXPECT_EQ(PngFileSize(shot), (ui::Size{picture.Width(), picture.Height()}));
            EXPECT_GT(GroundShare(picture, page, kPageGround), 0.5);
            const std::string caption = FirstCaptionOf(page);
            EXPECT_FALSE(caption.empty());
            if (std::string(language.tag) == "zh") {
                EXPECT_TRUE(HasNonAsciiByte(caption)) << caption;
            }
        }
    }

    // Page 3.1 polls every `periodMs` while "在线保存" runs: the file is the
    // one saved with the monitor stopped; leaving the page ends its polling
    // before the next page sends its first command.
    void OnlineSaveWhileTheMonitorPolls(int pollCommand) {
        using namespace std::chrono_literals;
        ASSERT_NO_FATAL_FAILURE(SearchAddressZero());
        const std::filesystem::path stopped = folder_ / "stopped.tva";
        ASSERT_NO_FATAL_FAILURE(SaveOnline(stopped));

        ASSERT_NO_FATAL_FAILURE(ClickEntry(3, 1));
        ASSERT_TRUE(ui::WaitServing([&] { return Sent(pollCommand) >= 2; }, 20s));
        const std::filesystem::path polling = folder_ / "polling.tva";
        ASSERT_NO_FATAL_FAILURE(SaveOnline(polling));
        const std::size_t pollsAtSaveEnd = Sent(pollCommand);
        ASSERT_TRUE(ui::WaitServing([&] { return Sent(pollCommand) >= pollsAtSaveEnd + 1; }, 20s))
            << "the monitor polls again after the save";
        EXPECT_EQ(WholeFile(polling), WholeFile(stopped));
        EXPECT_EQ(sim_->answersTalkedOver(), 0u);

        // To page 1.1: once its first command is out, no poll follows.
        sim_->clearRequests();
        ASSERT_NO_FATAL_FAILURE(ClickEntry(1, 1));
        const std::vector<int> sent = CommandsSent();
        const auto firstOfPage = std::find_if(sent.begin(), sent.end(), [&](int c) { return c != pollCommand; });
        ASSERT_NE(firstOfPage, sent.end()) << ::testing::PrintToString(sent);
        EXPECT_EQ(std::count(firstOfPage, sent.end(), pollCommand), 0) << ::testing::PrintToString(sent);
        EXPECT_EQ(ThePage().Id(), 19001);
    }

    // A loop test at 12 mA running on page 4.1 when the main window is
    // closed: command 40 with 0 reaches the instrument before the port
    // closes. `leftBox` answers the page's notice.
    void ClosingDuringALoopTest(const std::function<void()>& leftBox) {
        constexpr int kFixedCurrent = 40;
        constexpr int kEnterTest = 19003, kTwelveMilliamps = 19110, kSendTest = 19039;
        ASSERT_NO_FATAL_FAILURE(SearchAddressZero());
        ASSERT_NO_FATAL_FAILURE(ClickEntry(4, 1));
        const ui::Window page = ThePage();
        ASSERT_FALSE(page.IsNull());
        ASSERT_TRUE(ui::test::Click(page.Child(kEnterTest)));
        ASSERT_TRUE(ui::test::Click(page.Child(kTwelveMilliamps)));
        sim_->clearRequests();
        ASSERT_TRUE(ui::test::Click(page.Child(kSendTest)));
        ui::ServePosted();
        ASSERT_EQ(CommandsSent(), std::vector<int>{kFixedCurrent});
        ASSERT_TRUE(sim_->state().currentFixed);

        sim_->clearRequests();
        leftBox();
        ASSERT_TRUE(ui::test::Click(*dlg_, kCloseButton));
        ui::ServePosted();
        EXPECT_EQ(dlg_->EndResult(), ui::kIdCancel);
        const std::vector<sim::RequestRecord> sent = sim_->requestsToUs();
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.back().command, kFixedCurrent);
        EXPECT_EQ(sent.back().data, (std::vector<std::uint8_t>{0, 0, 0, 0}));
        EXPECT_FALSE(sim_->state().currentFixed) << "the instrument left the fixed current";
        EXPECT_FALSE(program_->App().PortOpen());
        EXPECT_TRUE(ui::test::ScriptsDone());
    }

    std::string model_;
};

}  // namespace tvx::window::testing
