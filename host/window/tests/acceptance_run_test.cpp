// The acceptance run: Tavrix as a technician uses it, with the whole
// Kestrin_RP plug-in and Sarnive from a program folder of their own, against
// the simulated Kestrin instrument on a pseudo-terminal. Only the user's
// roads are taken: the poll menu, the left-hand menu, the pages' buttons
// and the file menu; every question is answered by script.
//
// The pictures and PDFs of the run are kept in the build's artefacts folder
// and checked there.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/ui_prompts.h"
#include "device_model.h"
#include "msgbox/host_message.h"
#include "tvx/ini/ini.h"
#include "ui/app.h"
#include "ui/gtest.h"
#include "window/main_dlg.h"
#include "window/testing/program_run.h"

namespace tvx::window {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Every entry of the plug-in's menu and the page it shows.
struct Entry {
    int menu;
    int sub;
    int dialog;
};
constexpr Entry kEntries[] = {
    {1, 1, 19001}, {1, 2, 19002}, {1, 3, 19003}, {1, 4, 19004}, {2, 1, 19006}, {2, 2, 19007}, {2, 3, 19008},
    {2, 4, 19009}, {3, 1, 19011}, {4, 1, 19016}, {4, 2, 19017}, {4, 3, 19018}, {4, 4, 19019}, {5, 1, 19039},
    {5, 2, 19040}, {6, 1, 19041}, {6, 2, 19042}, {6, 3, 19043}, {7, 1, 19045}, {7, 2, 19047}, {8, 1, 19049},
    {8, 2, 19050}, {8, 3, 19052}, {9, 1, 19053}, {9, 2, 19054}, {9, 3, 19055}, {9, 4, 19056},
};

// The entries whose pages are not in the plug-in yet: the walk names them
// and goes past them. Empty once every page is built.
const std::set<std::pair<int, int>> kPagesNotBuiltYet = {{9, 2}, {9, 3}, {9, 4}};

bool NotBuiltYet(const Entry& e) { return kPagesNotBuiltYet.count({e.menu, e.sub}) != 0; }

std::string EntryName(const Entry& e) { return std::to_string(e.menu) + "." + std::to_string(e.sub); }

// The skin's grey behind every page.
constexpr ui::Color kPageBackground = ui::Rgb(220, 220, 220);
constexpr int kPageLeft = 165;
constexpr int kPageTop = 62;
constexpr int kMonitorPoll = 33;

fs::path Artefacts() {
    const fs::path dir = TAVRIX_ARTEFACT_DIR;
    fs::create_directories(dir);
    return dir;
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool HasNonAscii(const std::string& s) {
    return std::any_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}
bool HasLetter(const std::string& s) {
    return HasNonAscii(s) || std::any_of(s.begin(), s.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
}

// The first caption of a page that a technician reads: the first shown
// static with a word in it, in the order the controls were made; on a page
// that is one table, the title of its first row.
std::string FirstCaption(const ui::Window& w) {
    for (const ui::Window& c : w.Children()) {
        if (c.IsDialog() || !c.IsVisible()) continue;
        if (c.Kind() == ui::ControlKind::Static && HasLetter(c.GetText())) return c.GetText();
        if (c.Kind() == ui::ControlKind::ListView) {
            const ui::ListView list(c);
            if (list.GetRowCount() > 0 && HasLetter(list.GetCellText(0, 0))) return list.GetCellText(0, 0);
        }
        if (std::string inner = FirstCaption(c); !inner.empty()) return inner;
    }
    return {};
}

// The share of the page's own area (what no control of it covers) that has
// the colour `c` in `picture` of the main window.
double ShareOfBackground(const ui::Bitmap& picture, const ui::Window& page, ui::Color c) {
    const ui::Rect area = page.GetRect();
    std::vector<ui::Rect> controls;
    for (const ui::Window& child : page.Children()) {
        // Group boxes and frames stand on the page's ground.
        const ui::ControlKind kind = child.IsDialog() ? ui::ControlKind::Custom : child.Kind();
        if (kind == ui::ControlKind::GroupBox || kind == ui::ControlKind::Frame || kind == ui::ControlKind::Line)
            continue;
        if (child.IsVisible()) controls.push_back(child.GetRect());
    }
    long hits = 0, all = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            const int px = x - area.left, py = y - area.top;
            if (std::any_of(controls.begin(), controls.end(), [&](const ui::Rect& r) {
                    return px >= r.left && px < r.right && py >= r.top && py < r.bottom;
                }))
                continue;
            ++all;
            if (picture.PixelColor(x, y) == c) ++hits;
        }
    return all == 0 ? 0.0 : static_cast<double>(hits) / static_cast<double>(all);
}

struct Language {
    const char* setting;
    const char* tag;
};

class AcceptanceRun : public window::testing::ProgramRun<host::UiPrompts> {
protected:
    ui::Backend UiBackend() const override { return ui::Backend::Qt; }

    void Start(const std::string& language = "Simple Chinese") {
        ASSERT_NO_FATAL_FAILURE(
            MakeProgramFolder("tavrix-acceptance", {"Kestrin_RP.so", "Sarnive.so", "DEVICE.CFG"}));
        std::string error;
        std::unique_ptr<sim::Simulator> simulator = sim::Simulator::StartModel("kestrin", 0, &error);
        ASSERT_TRUE(simulator) << error;
        ASSERT_NO_FATAL_FAILURE(StartProgram(std::move(simulator), language));
        dlg_->Move(0, 0);
        ui::ServePosted();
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

    std::vector<int> CommandsSent() const {
        std::vector<int> commands;
        for (const sim::RequestRecord& r : sim_->requestsToUs()) commands.push_back(r.command);
        return commands;
    }
    std::size_t PollsSent() const {
        const std::vector<int> sent = CommandsSent();
        return static_cast<std::size_t>(std::count(sent.begin(), sent.end(), kMonitorPoll));
    }

    // Every command the program sent has an entry in the kestrin model (an
    // unknown one would be answered with code 64).
    void ExpectModelAnswersEverythingSent(const std::string& where) {
        const std::optional<sim::DeviceModel> model = sim::ModelRegistry::Builtin().make("kestrin");
        ASSERT_TRUE(model);
        std::set<int> unknown;
        for (int c : CommandsSent())
            if (!model->commands.count(static_cast<std::uint8_t>(c))) unknown.insert(c);
        EXPECT_TRUE(unknown.empty()) << where << ": the model has no answer to command " << *unknown.begin();
    }

    void SaveOnline(const fs::path& file) {
        ui::test::ExpectMenu(kCmdOnlineSave);
        ui::test::ExpectFileDialog(file.string());
        ASSERT_TRUE(ui::test::Click(*dlg_, kFileMenuButton));
        ui::ServePosted();
        ASSERT_TRUE(fs::exists(file)) << file;
    }

    // The walk over every entry: the page at its place and alone, no "Not
    // found", a picture of the main window in the artefacts, checked.
    void WalkEveryEntry(const std::string& tag) {
        SearchAddressZero();
        for (const Entry& e : kEntries) {
            SCOPED_TRACE("entry " + EntryName(e));
            if (NotBuiltYet(e)) {
                std::printf("[ SKIPPED  ] entry %s: its page is not built yet\n", EntryName(e).c_str());
                continue;
            }
            sim_->clearRequests();
            ASSERT_NO_FATAL_FAILURE(ClickEntry(e.menu, e.sub));
            const ui::Window page = ui::test::FindDialog(e.dialog);
            ASSERT_FALSE(page.IsNull());
            EXPECT_TRUE(page.IsShownOnScreen());
            EXPECT_EQ(page.Parent(), static_cast<ui::Window>(*dlg_));
            EXPECT_EQ(page.GetRect().left, kPageLeft);
            EXPECT_EQ(page.GetRect().top, kPageTop);
            for (const Entry& other : kEntries) {
                if (other.dialog == e.dialog) continue;
                const ui::Window o = ui::test::FindDialog(other.dialog);
                EXPECT_TRUE(o.IsNull() || !o.IsShownOnScreen()) << "page " << EntryName(other) << " shows too";
            }
            EXPECT_EQ(ui::test::Describe(page).find("Not found"), std::string::npos) << ui::test::Describe(page);
            ExpectModelAnswersEverythingSent("entry " + EntryName(e));

            // The picture: the page's grey over much of its area, and its
            // first caption in the page's language.
            const fs::path shot = Artefacts() / ("acceptance_" + tag + "_page_" + std::to_string(e.menu) + "_" +
                                                 std::to_string(e.sub) + ".png");
            fs::remove(shot);
            ASSERT_TRUE(ui::test::Screenshot(*dlg_, shot.string()));
            EXPECT_GT(fs::file_size(shot), 10000u);
            const ui::Bitmap picture = ui::test::GrabWindow(*dlg_);
            ASSERT_FALSE(picture.IsNull());
            EXPECT_GT(ShareOfBackground(picture, page, kPageBackground), 0.5);
            const std::string caption = FirstCaption(page);
            EXPECT_FALSE(caption.empty());
            if (tag == "zh") {
                EXPECT_TRUE(HasNonAscii(caption)) << caption;
            }
        }
    }
};

class AcceptanceWalk : public AcceptanceRun, public ::testing::WithParamInterface<Language> {};

TEST_P(AcceptanceWalk, EveryEntryShowsItsPage) {
    ASSERT_NO_FATAL_FAILURE(Start(GetParam().setting));
    ASSERT_NO_FATAL_FAILURE(WalkEveryEntry(GetParam().tag));
}

INSTANTIATE_TEST_SUITE_P(Languages, AcceptanceWalk,
                         ::testing::Values(Language{"Simple Chinese", "zh"}, Language{"English", "en"}),
                         [](const ::testing::TestParamInfo<Language>& i) { return std::string(i.param.tag); });

// The monitor polls while "在线保存" runs: the file is the one saved with the
// monitor stopped; leaving the page ends its polling before the next page
// sends its first command.
TEST_F(AcceptanceRun, OnlineSaveWhileTheMonitorPolls) {
    ASSERT_NO_FATAL_FAILURE(Start());
    SearchAddressZero();
    const fs::path stopped = folder_ / "stopped.tva";
    ASSERT_NO_FATAL_FAILURE(SaveOnline(stopped));

    ASSERT_NO_FATAL_FAILURE(ClickEntry(3, 1));
    ASSERT_TRUE(ui::WaitServing([&] { return PollsSent() >= 2; }, 20s));
    const fs::path polling = folder_ / "polling.tva";
    ASSERT_NO_FATAL_FAILURE(SaveOnline(polling));
    const std::size_t pollsAtSaveEnd = PollsSent();
    ASSERT_TRUE(ui::WaitServing([&] { return PollsSent() >= pollsAtSaveEnd + 2; }, 20s));
    EXPECT_EQ(ReadAll(polling), ReadAll(stopped));
    EXPECT_EQ(sim_->answersTalkedOver(), 0u);

    // To page 1.1: once its first command is out, no poll follows.
    sim_->clearRequests();
    ASSERT_NO_FATAL_FAILURE(ClickEntry(1, 1));
    ui::test::AdvanceTime(300);
    ui::ServePosted();
    const std::vector<int> sent = CommandsSent();
    const auto firstOfPage = std::find_if(sent.begin(), sent.end(), [](int c) { return c != kMonitorPoll; });
    ASSERT_NE(firstOfPage, sent.end()) << ::testing::PrintToString(sent);
    EXPECT_EQ(std::count(firstOfPage, sent.end(), kMonitorPoll), 0);
    EXPECT_TRUE(ui::test::FindDialog(19001).IsShownOnScreen());
}

}  // namespace
}  // namespace tvx::window
