// What a technician does on a page in the acceptance runs of the level,
// flow and target plug-ins: an entry clicked and its page found on the
// screen, a button pressed, a list item chosen, a text typed into an edit,
// and the plug-in's own box answered. The posted work of each step is
// served before the next.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/app.h"
#include "ui/gtest.h"

namespace tvx::window::testing {

template <class Run>
class PageSteps : public Run {
protected:
    // The plug-in's own box: its template and the control of its text.
    static constexpr int kOwnBoxTemplate = 19025, kOwnBoxText = 19033;

    // The entry clicked: its page `dialog`, which must be on the screen.
    ui::Window Open(int menu, int sub, int dialog) {
        this->ClickEntry(menu, sub);
        const ui::Window page = ui::test::FindDialog(dialog);
        EXPECT_FALSE(page.IsNull()) << menu << "." << sub;
        EXPECT_TRUE(page.IsNull() || page.IsShownOnScreen()) << menu << "." << sub;
        return page;
    }
    static void Press(const ui::Window& page, int id) {
        ASSERT_TRUE(ui::test::Click(page.Child(id))) << id;
        ui::ServePosted();
    }
    static void Choose(const ui::Window& page, int id, int item) {
        ASSERT_TRUE(ui::test::Select(page.Child(id), item)) << id;
        ui::ServePosted();
    }
    static int Selection(const ui::Window& page, int id) { return ui::ComboBox(page.Child(id)).GetCurSel(); }
    static void TypeInto(const ui::Window& page, int id, const std::string& text) {
        ui::Window edit = page.Child(id);
        edit.SetFocus();
        edit.SetText("");   // the old text selected and deleted
        ui::test::Type(edit, text);
        EXPECT_EQ(edit.GetText(), text) << id;
    }
    // The plug-in's next box answered with `button`, its text kept in
    // `pluginBoxes_`.
    void AnswerPluginBox(int button) {
        ui::test::OnModal(kOwnBoxTemplate, [this, button](ui::Dialog& box) {
            pluginBoxes_.push_back(box.GetItemText(kOwnBoxText));
            ui::test::Click(box, button);
        });
    }

    std::vector<std::string> pluginBoxes_;
};

}  // namespace tvx::window::testing
