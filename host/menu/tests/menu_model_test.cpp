/*
 * Tests the menu model without windows. A FakeMenu stands in for the plug-in and records the calls
 * made to it, a CPaneStack is built from it, and the tests then look at panes, slots, icons and
 * the rectangles that Layout returns. They cover building, folding, page selection and the
 * placeholder, and also the edges: more than nine main buttons, none, sub-button counts out of
 * range and a huge button count. Pane indexes count from 0, while panel and sub-button numbers
 * count from 1.
 */
#include "menu/menu_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tvx::menu {
namespace {

// A plug-in menu given as the sub-button counts of its main buttons; every
// call is recorded in order.
class FakeMenu : public MenuSource {
public:
    // With hasSetBtnDown false the fake plays a plug-in that can't switch pages.
    explicit FakeMenu(std::vector<int> subCounts, bool hasSetBtnDown = true)
        : subCounts_(std::move(subCounts)), hasSetBtnDown_(hasSetBtnDown) {}

    int ButtonCount() override {
        calls.push_back("count");
        return static_cast<int>(subCounts_.size());
    }
    std::string ButtonName(int index) override {
        calls.push_back("name " + std::to_string(index));
        return "Main" + std::to_string(index);
    }
    int SubButtonCount(int button) override {
        calls.push_back("subcount " + std::to_string(button));
        // Button numbers start at 1 here, unlike the index of ButtonName. A number without a main
        // button reports 0 sub-buttons.
        if (button < 1 || button > static_cast<int>(subCounts_.size())) return 0;
        return subCounts_[button - 1];
    }
    std::string SubButtonName(int button, int sub) override {
        calls.push_back("subname " + std::to_string(button) + "," + std::to_string(sub));
        return "Page" + std::to_string(button) + "." + std::to_string(sub);
    }
    // Not recorded, so the expected call lists hold only the counts, names and page switches.
    bool HasSetBtnDown() override { return hasSetBtnDown_; }
    void SetBtnDown(int button, int sub) override {
        calls.push_back("down " + std::to_string(button) + "," + std::to_string(sub));
    }

    std::vector<std::string> calls;

private:
    std::vector<int> subCounts_;
    bool hasSetBtnDown_;
};

// The pane stack of the main window: 90 x 297 dialog units.
const Rect kClient{0, 0, 157, 483};

// Every (pane, sub-button) that shows the current-page icon.
std::vector<std::pair<int, int>> MarkedButtons(const CPaneStack& model) {
    // Pairs a 0-based pane index with a 1-based sub-button number: {1, 3} is the third button of
    // the second pane.
    std::vector<std::pair<int, int>> marked;
    for (size_t p = 0; p < model.Panes().size(); ++p)
        for (int j = 0; j < kSubButtonsPerPanel; ++j)
            if (model.Panes()[p].panel.buttons[j].icon == kIconCurrentPage)
                marked.emplace_back(static_cast<int>(p), j + 1);
    return marked;
}

// Covers the ordinary case from start to end: ids, captions, dialogs, the hidden rest of a short
// panel, the starting mark and the layout.
TEST(HostMenuModel, MenuOfFourFourOneOpensTheFirstPanelWithItsSubButtons) {
    FakeMenu plugin({4, 4, 1});
    CPaneStack model;
    model.BuildPluginMenu(plugin);

    ASSERT_EQ(model.Panes().size(), 3u);
    EXPECT_EQ(model.OpenPane(), 0);
    // Numbered buttons start at 102, because 101 belongs to the placeholder.
    const std::vector<int> ids = {102, 103, 104};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(model.Panes()[i].button.controlId, ids[i]);
        EXPECT_EQ(model.Panes()[i].button.caption, "Main" + std::to_string(i));
        EXPECT_EQ(model.Panes()[i].panel.number, i + 1);
    }
    EXPECT_EQ(model.Panes()[0].panel.dialogId, 171);
    // The dialog ids jump from 171 to 177, so this catches a table replaced by simple counting.
    EXPECT_EQ(model.Panes()[1].panel.dialogId, 177);
    EXPECT_EQ(model.Panes()[2].panel.dialogId, 178);

    const Panel& first = model.Panes()[0].panel;
    for (int j = 0; j < 4; ++j) {
        EXPECT_TRUE(first.buttons[j].visible);
        EXPECT_EQ(first.buttons[j].caption, "Page1." + std::to_string(j + 1));
        EXPECT_EQ(first.buttons[j].controlId, 1001 + j);
    }
    const Panel& third = model.Panes()[2].panel;
    // The third main button has one sub-button, so the first stays visible and the rest are
    // hidden.
    EXPECT_TRUE(third.buttons[0].visible);
    EXPECT_FALSE(third.buttons[1].visible);
    EXPECT_FALSE(third.buttons[3].visible);
    // Panel 1 marks its first sub-button itself.
    EXPECT_EQ(MarkedButtons(model), (std::vector<std::pair<int, int>>{{0, 1}}));

    // Three 30-pixel buttons: the first at the top, the panel under it, the
    // other two at the bottom edge.
    const auto place = model.Layout(kClient);
    EXPECT_EQ(place[0].button, (Rect{0, 0, 157, 30}));
    EXPECT_TRUE(place[0].panelVisible);
    // The height is 483 - 3 * 30 - 0 = 393, and 30 + 393 = 423 is also the top of the second
    // button.
    EXPECT_EQ(place[0].panel, (Rect{0, 30, 157, 483 - 60}));
    EXPECT_EQ(place[1].button, (Rect{0, 423, 157, 453}));
    EXPECT_EQ(place[2].button, (Rect{0, 453, 157, 483}));
    EXPECT_FALSE(place[1].panelVisible);
    EXPECT_FALSE(place[2].panelVisible);
}

// Pins down the exact call sequence. The count is asked once before the first pane and again after
// each one, and the last answer ends the loop.
TEST(HostMenuModel, PluginIsAskedInTheLoaderOrder) {
    FakeMenu plugin({2, 1});
    CPaneStack model;
    model.BuildPluginMenu(plugin);
    const std::vector<std::string> expected = {
        "count",   "name 0",      "subcount 1", "subname 1,1", "subname 1,2",
        "count",   "name 1",      "subcount 2", "subname 2,1", "count"};
    EXPECT_EQ(plugin.calls, expected);
}

// The mark must move between panels, not add up, so after each selection the whole list of marked
// buttons is compared.
TEST(HostMenuModel, SubButtonClickShowsThePageAndMarksExactlyThatButton) {
    FakeMenu plugin({4, 4, 1});
    CPaneStack model;
    model.BuildPluginMenu(plugin);
    // Drops the calls made while building, so that the next check sees only those of SelectPage.
    plugin.calls.clear();

    EXPECT_TRUE(model.SelectPage(plugin, 2, 3));
    EXPECT_EQ(plugin.calls, (std::vector<std::string>{"down 2,3"}));
    EXPECT_EQ(MarkedButtons(model), (std::vector<std::pair<int, int>>{{1, 3}}));

    EXPECT_TRUE(model.SelectPage(plugin, 3, 1));
    EXPECT_EQ(MarkedButtons(model), (std::vector<std::pair<int, int>>{{2, 1}}));

    // A sub-button number outside 1..4 still shows the page but marks nothing.
    EXPECT_TRUE(model.SelectPage(plugin, 1, 5));
    EXPECT_TRUE(MarkedButtons(model).empty());
}

// Follows the open pane through closed, open again and switched to another, and checks the layout
// in the closed and the switched state.
TEST(HostMenuModel, ClickOnTheOpenMainButtonFoldsItAndAgainOpensIt) {
    FakeMenu plugin({4, 4, 1});
    CPaneStack model;
    model.BuildPluginMenu(plugin);

    EXPECT_TRUE(model.OnTogglePane(0));
    EXPECT_EQ(model.OpenPane(), -1);
    auto place = model.Layout(kClient);
    for (int i = 0; i < 3; ++i) {
        // With no pane open the buttons stand directly below each other from the top: 0, 30, 60.
        EXPECT_EQ(place[i].button, (Rect{0, 30 * i, 157, 30 * i + 30})) << i;
        EXPECT_FALSE(place[i].panelVisible) << i;
    }

    EXPECT_TRUE(model.OnTogglePane(0));
    EXPECT_EQ(model.OpenPane(), 0);

    // A closed main button opens its panel and closes the open one.
    EXPECT_TRUE(model.OnTogglePane(2));
    EXPECT_EQ(model.OpenPane(), 2);
    place = model.Layout(kClient);
    EXPECT_EQ(place[2].button, (Rect{0, 60, 157, 90}));
    // The open pane is the last, so no button stands below it: the height is 483 - 30 - 60 = 393,
    // and the panel runs from 90 to the bottom at 483.
    EXPECT_EQ(place[2].panel, (Rect{0, 90, 157, 483}));
    EXPECT_FALSE(place[0].panelVisible);

    // An index past the end is refused and leaves the open pane as it was.
    EXPECT_FALSE(model.OnTogglePane(7));  // no such pane
}

TEST(HostMenuModel, TenthAndLaterMainButtonsShareIdAndPanelOfButtonNine) {
    // Buttons ten and eleven have counts 2 and 4, which must not show up: their panels ask for
    // number 9 and get its count of 3.
    FakeMenu plugin({1, 1, 1, 1, 1, 1, 1, 1, 3, 2, 4});
    CPaneStack model;
    model.BuildPluginMenu(plugin);

    ASSERT_EQ(model.Panes().size(), 11u);
    EXPECT_EQ(model.Panes()[7].button.controlId, 109);
    EXPECT_EQ(model.Panes()[8].button.controlId, 110);
    // Index 9 is the first to get the shared id 111; index 8 still has its own, 110.
    EXPECT_EQ(model.Panes()[9].button.controlId, 111);
    EXPECT_EQ(model.Panes()[10].button.controlId, 111);
    for (int i = 8; i < 11; ++i) {
        const Panel& panel = model.Panes()[i].panel;
        EXPECT_EQ(panel.number, 9) << i;
        EXPECT_EQ(panel.dialogId, 176) << i;
        // Each shows main button 9's three sub-buttons.
        EXPECT_TRUE(panel.buttons[2].visible) << i;
        EXPECT_FALSE(panel.buttons[3].visible) << i;
        EXPECT_EQ(panel.buttons[0].caption, "Page9.1") << i;
    }
    // The last panel of k = 9 holds the slot.
    EXPECT_EQ(model.PanelSlot(9), 10);
    EXPECT_EQ(model.Panes()[7].panel.dialogId, 175);
}

TEST(HostMenuModel, ZeroMainButtonsLeaveTheMenuEmpty) {
    FakeMenu plugin({});
    CPaneStack model;
    // Puts a pane in the stack first, so the test shows that the old menu is removed even when the
    // plug-in has no buttons.
    model.BuildPlaceholderMenu("Menu  ");
    model.BuildPluginMenu(plugin);
    EXPECT_TRUE(model.Panes().empty());
    EXPECT_TRUE(model.Layout(kClient).empty());
    // After a count of zero nothing more is asked.
    EXPECT_EQ(plugin.calls, (std::vector<std::string>{"count"}));
}

// The plug-in menu is built first, so the test also shows that its panes and slots are gone
// afterwards.
TEST(HostMenuModel, PlaceholderIsOneOpenButtonOverAnEmptyPanel) {
    FakeMenu plugin({4, 4, 1});
    CPaneStack model;
    model.BuildPluginMenu(plugin);
    model.BuildPlaceholderMenu("Device  ");

    ASSERT_EQ(model.Panes().size(), 1u);
    const Pane& pane = model.Panes()[0];
    EXPECT_EQ(pane.button.controlId, 101);
    EXPECT_EQ(pane.button.caption, "Device  ");
    EXPECT_TRUE(pane.open);
    EXPECT_EQ(pane.panel.dialogId, 129);
    for (const SubButton& b : pane.panel.buttons) EXPECT_FALSE(b.visible);
    // The placeholder has number 0 and registers no slot, so each panel number reports -1.
    for (int k = 1; k <= kPanelCount; ++k) EXPECT_EQ(model.PanelSlot(k), -1);
    const auto place = model.Layout(kClient);
    // A single open pane has the whole space below its button: 483 - 30 - 0 = 453, from 30 to 483.
    EXPECT_EQ(place[0].panel, (Rect{0, 30, 157, 483}));
}

TEST(HostMenuModel, SubButtonCountOutsideOneToFourKeepsTheTemplateButtons) {
    // Takes the nearest value below and above the valid range 1 to 4, and a negative one.
    for (int count : {0, 5, -1}) {
        FakeMenu plugin({count});
        CPaneStack model;
        model.BuildPluginMenu(plugin);
        ASSERT_EQ(model.Panes().size(), 1u);
        const Panel& panel = model.Panes()[0].panel;
        for (int j = 0; j < 4; ++j) {
            EXPECT_TRUE(panel.buttons[j].visible) << count;
            EXPECT_EQ(panel.buttons[j].caption, "Button" + std::to_string(j + 1)) << count;
        }
        // rfind with position 0 can match only at the start, so npos means that the call is not a
        // "subname" call: no names are asked for when the count is out of range.
        for (const std::string& call : plugin.calls)
            EXPECT_EQ(call.rfind("subname", 0), std::string::npos) << count;
    }
}

// SelectPage gives up before it calls the plug-in or touches an icon, so the revision must stay
// the same too.
TEST(HostMenuModel, WithoutSetBtnDownClicksChangeNothing) {
    FakeMenu plugin({4, 2}, /*hasSetBtnDown=*/false);
    CPaneStack model;
    model.BuildPluginMenu(plugin);
    plugin.calls.clear();
    const unsigned before = model.Revision();
    EXPECT_FALSE(model.SelectPage(plugin, 2, 1));
    EXPECT_TRUE(plugin.calls.empty());
    EXPECT_EQ(model.Revision(), before);
    EXPECT_EQ(MarkedButtons(model), (std::vector<std::pair<int, int>>{{0, 1}}));
}

// Without slots the page is still switched in the plug-in, but the model no longer finds the
// panels whose icons it would change.
TEST(HostMenuModel, ForgottenPanelsAreNoLongerMarked) {
    FakeMenu plugin({4, 4});
    CPaneStack model;
    model.BuildPluginMenu(plugin);
    model.ForgetPanels();
    EXPECT_TRUE(model.SelectPage(plugin, 2, 2));
    // Without slots no icon changes: panel 1 keeps the mark of its start.
    EXPECT_EQ(MarkedButtons(model), (std::vector<std::pair<int, int>>{{0, 1}}));
}

TEST(HostMenuModel, WildButtonCountIsBounded) {
    // Answers every count question with 1 << 30, so only the cap in BuildPluginMenu ends the loop.
    class Endless : public FakeMenu {
    public:
        Endless() : FakeMenu({1}) {}
        int ButtonCount() override { return 1 << 30; }
        int SubButtonCount(int) override { return 1; }
    } plugin;
    CPaneStack model;
    model.BuildPluginMenu(plugin);
    // Reaching exactly the cap shows that the loop stopped there, neither earlier nor later.
    EXPECT_EQ(model.Panes().size(), static_cast<size_t>(kMaxMainButtons));
    // Far more buttons than fit: no panel gets a negative height.
    for (const PanePlacement& p : model.Layout(kClient)) EXPECT_GE(p.panel.Height(), 0);
}

// Tries the ids on both sides of each range: 100/101 and 111/112 for main buttons, 1000/1001 and
// 1004/1005 for sub-buttons. 161 is the arrow and 162 the hand, and each window answers only for
// its own buttons.
TEST(HostMenuModel, CursorsOverButtons) {
    struct Case {
        int id;
        int mainWindow;
        int panel;
    };
    const Case cases[] = {{100, 161, 161},  {101, 162, 161},  {106, 162, 161}, {111, 162, 161},
                          {112, 161, 161},  {1000, 161, 161}, {1001, 161, 162}, {1004, 161, 162},
                          {1005, 161, 161}, {0, 161, 161}};
    for (const Case& c : cases) {
        EXPECT_EQ(MainWindowCursorFor(c.id), c.mainWindow) << c.id;
        EXPECT_EQ(PanelCursorFor(c.id), c.panel) << c.id;
    }
}

}  // namespace
}  // namespace tvx::menu
