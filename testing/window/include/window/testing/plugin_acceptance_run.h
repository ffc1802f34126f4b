// The acceptance run of the Jorvale, Lorvane, Fenrow and Tolvane plug-ins:
// the acceptance run's roads (acceptance_run.h) with the four plug-ins,
// DEVICE.CFG and Keys.ini in a program folder of their own and one of their
// simulated instruments on a pseudo-terminal. The walk here takes the menu
// as the plug-in gave it and the page as it shows, so it needs no table of
// the plug-in's dialogs.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app/ui_prompts.h"
#include "ui/app.h"
#include "ui/gtest.h"
#include "window/main_dlg.h"
#include "window/testing/acceptance_run.h"
#include "window/testing/pdf_checks.h"

namespace tvx::window::testing {

// A plug-in of the run: its file's model word, its simulated instrument and
// the entries of its menu.
struct AcceptancePlugin {
    const char* word;
    const char* model;
    int entries;
    friend void PrintTo(const AcceptancePlugin& p, std::ostream* os) { *os << p.word; }
};

struct AcceptanceLanguage {
    const char* setting;
    const char* tag;
    friend void PrintTo(const AcceptanceLanguage& l, std::ostream* os) { *os << l.setting; }
};
inline constexpr AcceptanceLanguage kChineseRun{"Simple Chinese", "zh"};
inline constexpr AcceptanceLanguage kEnglishRun{"English", "en"};

// The plug-in's own box and the buttons of a question and of a notice.
inline constexpr int kPluginBoxTemplate = 19025, kPluginBoxGoOn = 19000, kPluginBoxOnly = 19001;
// Page 4.1's loop test at 12 mA: enter, the 12 mA point, send.
inline constexpr std::initializer_list<int> kLoopTestAtTwelveMilliamps = {19003, 19110, 19039};

// The plug-in's next question answered with its left button ("确定").
inline void GoOnAtTheNextQuestion() {
    ui::test::OnModal(kPluginBoxTemplate, [](ui::Dialog& box) { ui::test::Click(box, kPluginBoxGoOn); });
}

// The text typed into an edit as a user types it: focus, the old text
// selected and deleted, the new one keyed in.
inline void TypeInto(ui::Window edit, const std::string& text) {
    edit.SetFocus();
    edit.SetText("");
    ui::test::Type(edit, text);
    EXPECT_EQ(edit.GetText(), text) << edit.Id();
}

// The form shown on `page` that covers nearly all of it, its fields
// scrolled inside it (the inspection record of entry 5.1); a null window on
// a page that is its own ground.
inline ui::Window FormFillingThePage(const ui::Window& page) {
    const auto area = [](const ui::Rect& r) {
        return static_cast<long>(std::max(0, r.right - r.left)) * static_cast<long>(std::max(0, r.bottom - r.top));
    };
    for (const ui::Window& c : page.Children())
        if (c.IsDialog() && c.IsShownOnScreen() && area(c.GetRect()) * 10 >= area(page.GetRect()) * 9) return c;
    return {};
}

class PluginAcceptanceRun : public AcceptanceRunBase<host::UiPrompts> {
protected:
    static std::filesystem::path ArtefactFolder() {
        const std::filesystem::path dir = TAVRIX_ARTEFACT_DIR;
        std::filesystem::create_directories(dir);
        return dir;
    }

    // The four plug-ins in the program folder, `model` on the line.
    void StartWith(const std::string& model, const std::string& language = kChineseRun.setting) {
        StartIn(model, language, {"Jorvale.so", "Lorvane.so", "Fenrow.so", "Tolvane.so", "DEVICE.CFG"},
                // The request keys the plug-ins and the instrument share.
                "[REQUEST KEYS]\r\nRequestGuard=3C 5A\r\nFenrowGuard=21 43\r\n");
    }
    // `files` of the program folder, `model` on the line; Keys.ini holds
    // `keys` (none written when empty: the shared defaults).
    void StartIn(const std::string& model, const std::string& language, std::initializer_list<const char*> files,
                 const std::string& keys) {
        model_ = model;
        ASSERT_NO_FATAL_FAILURE(MakeProgramFolder("tavrix-" + model, files));
        if (!keys.empty()) std::ofstream(folder_ / "Keys.ini") << keys;
        std::string error;
        std::unique_ptr<sim::Simulator> simulator = sim::Simulator::StartModel(model, 0, &error);
        ASSERT_TRUE(simulator) << error;
        ASSERT_NO_FATAL_FAILURE(StartProgram(std::move(simulator), language));
        dlg_->Move(0, 0);
        ui::ServePosted();
    }

    // Every entry of the menu the plug-in gave, in order (the page not yet
    // known).
    std::vector<MenuEntry> MenuEntries() {
        std::vector<MenuEntry> out;
        const auto& panes = program_->App().Menu().Panes();
        for (std::size_t k = 0; k < panes.size(); ++k)
            for (std::size_t j = 0; j < panes[k].panel.buttons.size(); ++j)
                if (panes[k].panel.buttons[j].visible)
                    out.push_back({static_cast<int>(k) + 1, static_cast<int>(j) + 1, 0});
        return out;
    }

    // The entry clicked and its page `dialog`, which is on the screen.
    ui::Window ShowEntry(int menu, int sub, int dialog) {
        ClickEntry(menu, sub);
        const ui::Window page = ui::test::FindDialog(dialog);
        EXPECT_TRUE(page.IsShownOnScreen()) << dialog;
        return page;
    }

    // The one page of the main window on the screen (a null window and a
    // failure otherwise).
    ui::Window ThePage() const {
        std::vector<ui::Window> pages;
        for (const ui::Window& c : static_cast<ui::Window>(*dlg_).Children())
            if (c.IsDialog() && c.IsShownOnScreen()) pages.push_back(c);
        EXPECT_EQ(pages.size(), 1u);
        return pages.size() == 1 ? pages.front() : ui::Window{};
    }

    void ExpectModelAnswersEverythingSent(const std::string& where) {
        AcceptanceRunBase::ExpectModelAnswersEverythingSent(model_, where);
    }

    // After "查找地址0" the plug-in's file loaded and page 1.1 shown; then
    // every entry of the menu it gave, clicked in turn: no "Not found" in
    // the menu; each page at its place and alone, no box on the way, no "Not
    // found", nothing sent that the model does not answer, and a picture of
    // the main window in the artefacts, checked: the page's grey over most
    // of its area and its first caption in the page's language. The pages
    // of `textsToCome` (whose language sections are still to come) are
    // checked for their place, their box and their picture alone.
    void WalkEveryMenuEntry(const AcceptancePlugin& plugin, const AcceptanceLanguage& language,
                            const std::vector<MenuEntry>& textsToCome = {}) {
        namespace fs = std::filesystem;
        ASSERT_NO_FATAL_FAILURE(SearchAddressZero());
        EXPECT_EQ(program_->App().Session().Loader().Record().path, (folder_ / (std::string(plugin.word) + ".so")).string());
        EXPECT_EQ(ThePage().Id(), 19001);
        const std::string menu = ui::test::Describe(dlg_->PaneStack().Control());
        EXPECT_EQ(menu.find("Not found"), std::string::npos) << menu;
        const std::vector<MenuEntry> entries = MenuEntries();
        EXPECT_EQ(static_cast<int>(entries.size()), plugin.entries);
        for (const MenuEntry& e : entries) {
            SCOPED_TRACE("entry " + EntryName(e));
            sim_->clearRequests();
            const std::size_t boxes = ui::test::MessageBoxes().size();
            ASSERT_NO_FATAL_FAILURE(ClickEntry(e.menu, e.sub));
            EXPECT_EQ(ui::test::MessageBoxes().size(), boxes) << "no box on the way";
            const ui::Window page = ThePage();
            ASSERT_FALSE(page.IsNull());
            EXPECT_EQ(page.GetRect().left, kPageLeft);
            EXPECT_EQ(page.GetRect().top, kPageTop);
            const bool textsComing = std::any_of(textsToCome.begin(), textsToCome.end(), [&e](const MenuEntry& t) {
                return t.menu == e.menu && t.sub == e.sub;
            });
            const std::string described = textsComing ? std::string() : ui::test::Describe(page);
            EXPECT_EQ(described.find("Not found"), std::string::npos) << described;
            ExpectModelAnswersEverythingSent("entry " + EntryName(e));

            const fs::path shot = ArtefactFolder() / ("acceptance_" + std::string(plugin.model) + "_" + language.tag +
                                                      "_page_" + std::to_string(e.menu) + "_" + std::to_string(e.sub) +
                                                      ".png");
            fs::remove(shot);
            ASSERT_TRUE(ui::test::Screenshot(*dlg_, shot.string()));
            const ui::Bitmap picture = ui::test::GrabWindow(*dlg_);
            ASSERT_FALSE(picture.IsNull());
            EXPECT_EQ(PngSize(shot), (ui::Size{picture.Width(), picture.Height()}));
            // A form that fills the page (the scrolled inspection record)
            // shows its own ground: the skin's grey or the plain dialog's.
            const ui::Window form = FormFillingThePage(page);
            if (form.IsNull()) {
                EXPECT_GT(ShareOfBackground(picture, page, kPageBackground), 0.5);
            } else {
                const ui::Bitmap formPicture = ui::test::GrabWindow(form);
                EXPECT_GT(std::max(ShareOfBackground(formPicture, form, kPageBackground),
                                   ShareOfBackground(formPicture, form, ui::GetSysColor(ui::SysColor::BtnFace))),
                          0.5);
            }
            const std::string caption = FirstCaption(form.IsNull() ? page : form);
            EXPECT_FALSE(caption.empty());
            if (std::string(language.tag) == "zh" && !textsComing) {
                EXPECT_TRUE(HasNonAscii(caption)) << caption;
            }
        }
    }

    std::string model_;
};

}  // namespace tvx::window::testing
