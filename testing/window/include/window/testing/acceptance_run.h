// The acceptance runs: the program run on the Qt backend offscreen with a
// whole plug-in against its simulated instrument, driven only as a user
// drives it (the poll menu, the left-hand menu, the pages' buttons, the file
// menu). What every run shares: clicking a menu entry, the commands the
// instrument heard, "在线保存", and the walk over every entry of the menu
// with a checked picture of each page in the artefacts folder.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <optional>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "device_model.h"
#include "ui/app.h"
#include "ui/gtest.h"
#include "window/testing/program_run.h"

namespace tvx::window::testing {

// An entry of a plug-in's menu and the page it shows.
struct MenuEntry {
    int menu;
    int sub;
    int dialog;
};

inline std::string EntryName(const MenuEntry& e) { return std::to_string(e.menu) + "." + std::to_string(e.sub); }

// The skin's grey behind every page, and where every page stands.
inline constexpr ui::Color kPageBackground = ui::Rgb(220, 220, 220);
inline constexpr int kPageLeft = 165;
inline constexpr int kPageTop = 62;

inline std::string ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline bool HasNonAscii(const std::string& s) {
    return std::any_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}
inline bool HasLetter(const std::string& s) {
    return HasNonAscii(s) ||
           std::any_of(s.begin(), s.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
}

// The first caption of a page that a technician reads: the first shown
// static with a word in it, in the order the controls were made; on a page
// that is one table, the title of its first row.
inline std::string FirstCaption(const ui::Window& w) {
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
inline double ShareOfBackground(const ui::Bitmap& picture, const ui::Window& page, ui::Color c) {
    const ui::Rect area = page.GetRect();
    const int width = std::max(0, area.right - area.left), height = std::max(0, area.bottom - area.top);
    // What the shown controls cover, marked once in a mask of the page.
    std::vector<char> covered(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    for (const ui::Window& child : page.Children()) {
        // Group boxes and frames stand on the page's ground.
        const ui::ControlKind kind = child.IsDialog() ? ui::ControlKind::Custom : child.Kind();
        if (kind == ui::ControlKind::GroupBox || kind == ui::ControlKind::Frame || kind == ui::ControlKind::Line)
            continue;
        if (!child.IsVisible()) continue;
        const ui::Rect r = child.GetRect();
        for (int y = std::max(0, r.top); y < std::min(height, r.bottom); ++y)
            for (int x = std::max(0, r.left); x < std::min(width, r.right); ++x)
                covered[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] = 1;
    }
    // Read row by row from the picture's pixels (every page of every walk
    // goes through here); what lies outside the picture counts as not c.
    const std::uint32_t want = 0xFF000000u | std::uint32_t(ui::RedOf(c)) << 16 | std::uint32_t(ui::GreenOf(c)) << 8 |
                               ui::BlueOf(c);
    const std::uint32_t* pixels = picture.Pixels();
    const int pictureWidth = picture.Width(), pictureHeight = picture.Height();
    long hits = 0, all = 0;
    for (int y = 0; y < height; ++y) {
        const char* mask = covered.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        const int py = area.top + y;
        const bool rowInside = pixels && py >= 0 && py < pictureHeight;
        for (int x = 0; x < width; ++x) {
            if (mask[x]) continue;
            ++all;
            const int px = area.left + x;
            if (rowInside && px >= 0 && px < pictureWidth &&
                (pixels[static_cast<std::size_t>(py) * static_cast<std::size_t>(pictureWidth) + px] | 0xFF000000u) == want)
                ++hits;
        }
    }
    return all == 0 ? 0.0 : static_cast<double>(hits) / static_cast<double>(all);
}

// The width and height a PNG file's header gives; (0, 0) for a file that
// is not a PNG.
inline ui::Size PngSize(const std::filesystem::path& file) {
    const std::string bytes = ReadWholeFile(file);
    if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || bytes.compare(12, 4, "IHDR") != 0)
        return {0, 0};
    const auto be32 = [&](std::size_t at) {
        int v = 0;
        for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
        return v;
    };
    return {be32(16), be32(20)};
}

template <class Prompts>
class AcceptanceRunBase : public ui::test::OnQt<ProgramRun<Prompts>> {
protected:
    // A click on the entry in the left-hand menu: its main button first when
    // its panel is folded.
    void ClickEntry(int menu, int sub) {
        menu::CPaneStackControl& stack = this->dlg_->PaneStack();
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
        for (const sim::RequestRecord& r : this->sim_->requestsToUs()) commands.push_back(r.command);
        return commands;
    }
    // The commands the instrument received in order, each whose answer the
    // program talked over marked with "!" (what a failed check prints).
    std::string CommandTrail() const {
        std::string out;
        for (const sim::RequestRecord& r : this->sim_->requestsToUs()) {
            if (!out.empty()) out += ' ';
            out += std::to_string(r.command);
            if (r.answerTalkedOver) out += '!';
        }
        return out;
    }
    std::size_t TimesSent(int command) const {
        const std::vector<int> sent = CommandsSent();
        return static_cast<std::size_t>(std::count(sent.begin(), sent.end(), command));
    }

    // Every command the program sent has an entry in the built-in `model`
    // (an unknown one would be answered with code 64).
    void ExpectModelAnswersEverythingSent(const std::string& model, const std::string& where) {
        const std::optional<sim::DeviceModel> known = sim::ModelRegistry::Builtin().make(model);
        ASSERT_TRUE(known) << model;
        std::set<int> unknown;
        for (int c : CommandsSent())
            if (!known->commands.count(static_cast<std::uint8_t>(c))) unknown.insert(c);
        EXPECT_TRUE(unknown.empty()) << where << ": the model has no answer to " << ::testing::PrintToString(unknown);
    }

    // "在线保存" into `file`.
    void SaveOnline(const std::filesystem::path& file) {
        ui::test::ExpectMenu(kCmdOnlineSave);
        ui::test::ExpectFileDialog(file.string());
        ASSERT_TRUE(ui::test::Click(*this->dlg_, kFileMenuButton));
        ui::ServePosted();
        ASSERT_TRUE(std::filesystem::exists(file)) << file;
    }

    // With the instrument found: "在线保存" with the monitor of 3.1 stopped,
    // and again while it polls with `poll` (a poll every `periodMs`): the
    // same file, no answer talked over; leaving the page for 1.1 ends the
    // polling before 1.1 sends its first command.
    void ExpectTheMonitorLeavesTheOnlineSaveAlone(int poll, int periodMs) {
        namespace fs = std::filesystem;
        using namespace std::chrono_literals;
        const fs::path stopped = this->folder_ / "stopped.tva";
        ASSERT_NO_FATAL_FAILURE(SaveOnline(stopped));

        ASSERT_NO_FATAL_FAILURE(ClickEntry(3, 1));
        ASSERT_TRUE(ui::WaitServing([&] { return TimesSent(poll) >= 2; }, 20s));
        const fs::path polling = this->folder_ / "polling.tva";
        ASSERT_NO_FATAL_FAILURE(SaveOnline(polling));
        const std::size_t pollsAtSaveEnd = TimesSent(poll);
        ASSERT_TRUE(ui::WaitServing([&] { return TimesSent(poll) >= pollsAtSaveEnd + 2; }, 20s));
        EXPECT_EQ(ReadWholeFile(polling), ReadWholeFile(stopped));
        EXPECT_EQ(this->sim_->answersTalkedOver(), 0u) << CommandTrail();

        // To page 1.1: once its first command is out, no poll follows.
        this->sim_->clearRequests();
        ASSERT_NO_FATAL_FAILURE(ClickEntry(1, 1));
        ui::test::AdvanceTime(periodMs);
        ui::ServePosted();
        const std::vector<int> sent = CommandsSent();
        const auto firstOfPage = std::find_if(sent.begin(), sent.end(), [poll](int c) { return c != poll; });
        ASSERT_NE(firstOfPage, sent.end()) << ::testing::PrintToString(sent);
        EXPECT_EQ(std::count(firstOfPage, sent.end(), poll), 0);
        EXPECT_TRUE(ui::test::FindDialog(19001).IsShownOnScreen());
    }

    // With the instrument found: the loop test of page 4.1 entered with the
    // `buttons` clicked in turn, the last of which sends the fixed current;
    // then the main window closed: the box `leftText` and 40 with 0 to the
    // instrument before the port closes.
    void ExpectClosingEndsTheLoopTest(std::initializer_list<int> buttons, const std::string& leftText) {
        ExpectClosingEndsTheLoopTest(buttons, [leftText] { ui::test::ExpectMessageBox(ui::kIdOk, leftText); });
    }
    // The same with the page's notice answered by `answerTheNotice` (a
    // plug-in's own box).
    void ExpectClosingEndsTheLoopTest(std::initializer_list<int> buttons,
                                      const std::function<void()>& answerTheNotice) {
        constexpr int kLoopPage = 19016, kFixedCurrent = 40;
        ASSERT_NO_FATAL_FAILURE(ClickEntry(4, 1));
        const ui::Window page = ui::test::FindDialog(kLoopPage);
        ASSERT_FALSE(page.IsNull());
        for (int id : buttons) {
            this->sim_->clearRequests();
            ASSERT_TRUE(ui::test::Click(page.Child(id))) << id;
        }
        ui::ServePosted();
        ASSERT_EQ(CommandsSent(), std::vector<int>{kFixedCurrent});
        EXPECT_TRUE(this->sim_->state().currentFixed);

        this->sim_->clearRequests();
        answerTheNotice();
        ASSERT_TRUE(ui::test::Click(*this->dlg_, kCloseButton));
        ui::ServePosted();
        EXPECT_EQ(this->dlg_->EndResult(), ui::kIdCancel);
        const std::vector<sim::RequestRecord> sent = this->sim_->requestsToUs();
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.back().command, kFixedCurrent);
        EXPECT_EQ(sent.back().data, (std::vector<std::uint8_t>{0, 0, 0, 0}));
        EXPECT_FALSE(this->sim_->state().currentFixed) << "the instrument left the fixed current";
    }

    // The walk over every entry after "查找地址0": no "Not found" in the
    // menu; each page at its place and alone, no box on the way, no "Not
    // found", nothing sent that `model` does not answer, and a picture of
    // the main window "<prefix>_<tag>_page_<menu>_<sub>.png" in `artefacts`,
    // checked: the page's grey over most of its area and its first caption
    // in the page's language (Chinese for the tag "zh").
    void WalkEveryEntry(std::span<const MenuEntry> entries, const std::string& model, const std::string& tag,
                        const std::filesystem::path& artefacts, const std::string& prefix) {
        namespace fs = std::filesystem;
        ASSERT_NO_FATAL_FAILURE(this->SearchAddressZero());
        fs::create_directories(artefacts);
        // The captions of the left-hand menu.
        const std::string menu = ui::test::Describe(this->dlg_->PaneStack().Control());
        EXPECT_EQ(menu.find("Not found"), std::string::npos) << menu;
        EXPECT_EQ(menu.find("Not Found"), std::string::npos) << menu;
        for (const MenuEntry& e : entries) {
            SCOPED_TRACE("entry " + EntryName(e));
            this->sim_->clearRequests();
            const std::size_t boxes = ui::test::MessageBoxes().size();
            ASSERT_NO_FATAL_FAILURE(ClickEntry(e.menu, e.sub));
            EXPECT_EQ(ui::test::MessageBoxes().size(), boxes) << "no box on the way";
            const ui::Window page = ui::test::FindDialog(e.dialog);
            ASSERT_FALSE(page.IsNull());
            EXPECT_TRUE(page.IsShownOnScreen());
            EXPECT_EQ(page.Parent(), static_cast<ui::Window>(*this->dlg_));
            EXPECT_EQ(page.GetRect().left, kPageLeft);
            EXPECT_EQ(page.GetRect().top, kPageTop);
            for (const MenuEntry& other : entries) {
                if (other.dialog == e.dialog) continue;
                const ui::Window o = ui::test::FindDialog(other.dialog);
                EXPECT_TRUE(o.IsNull() || !o.IsShownOnScreen()) << "page " << EntryName(other) << " shows too";
            }
            const std::string described = ui::test::Describe(page);
            EXPECT_EQ(described.find("Not found"), std::string::npos) << described;
            ExpectModelAnswersEverythingSent(model, "entry " + EntryName(e));

            const fs::path shot = artefacts / (prefix + "_" + tag + "_page_" + std::to_string(e.menu) + "_" +
                                               std::to_string(e.sub) + ".png");
            fs::remove(shot);
            ASSERT_TRUE(ui::test::Screenshot(*this->dlg_, shot.string()));
            EXPECT_GT(fs::file_size(shot), 10000u);
            const ui::Bitmap picture = ui::test::GrabWindow(*this->dlg_);
            ASSERT_FALSE(picture.IsNull());
            EXPECT_EQ(PngSize(shot), (ui::Size{picture.Width(), picture.Height()}));
            EXPECT_GT(ShareOfBackground(picture, page, kPageBackground), 0.5);
            const std::string caption = FirstCaption(page);
            EXPECT_FALSE(caption.empty());
            if (tag == "zh") {
                EXPECT_TRUE(HasNonAscii(caption)) << caption;
            }
        }
    }
};

}  // namespace tvx::window::testing
