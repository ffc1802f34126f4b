// Norvel.so against the simulated Norvel transmitter: what departs from
// Mervale. Its damping page 2.3 reads 15 only, shows the transfer function
// by its one item "线形" and never writes it, has no flow cut-off, and sends
// 34 only for a changed damping; its menu names that page without the
// cut-off.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "indexed_fixture.h"
#include "ui/app.h"

namespace norvel::testing {
namespace {

using namespace indexed_tests;

// 19008 names two things in this file: the page itself when given to Page(), and the cut-off
// control when looked up with Child() inside that page. The same number in both places is no slip.
constexpr int kDamping = 19008;
constexpr int kDampingEdit = 19007;
constexpr int kTransferList = 19018;

// Hands kNorvel to the shared fixture, which supplies the host, the library and the page helpers
// that the tests below use.
class NorvelTest : public IndexedPluginFixture {
protected:
    NorvelTest() : IndexedPluginFixture(kNorvel) {}
};

TEST_F(NorvelTest, TheDampingPageReadsFifteenOnlyAndShowsTheTransferFunctionByItsOneItem) {
    struct Case {
        std::uint8_t transfer;
        int selection;
    };
    // The list holds a single item, so just transfer function 0 has something to select. Codes 1
    // and 2 must leave the selection at -1 and not fall back to item 0, which would show a
    // function the instrument does not have.
    for (const Case& c : {Case{0, 0}, Case{1, -1}, Case{2, -1}}) {
        SCOPED_TRACE(int{c.transfer});
        host.State().transferFunction = c.transfer;
        host.State().damping = 1.25f;
        LoadAndStart();
        // Drops what loading and starting sent, so that the single command 15 and the single
        // progress step below belong to showing the page.
        host.ClearRecords();
        library->setBtnDown(2, 3);
        ASSERT_TRUE(Page(kDamping));
        EXPECT_EQ(SentSince(), (Sent{{15, {}}}));
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{1}));
        EXPECT_EQ(Text(kDamping, kDampingEdit), "1.250");
        const ui::ComboBox list(Page(kDamping).Child(kTransferList));
        ASSERT_EQ(list.GetCount(), 1);
        EXPECT_EQ(list.GetItemText(0), "线形");
        EXPECT_EQ(list.GetCurSel(), c.selection);
        // No cut-off field.
        EXPECT_FALSE(Page(kDamping).Child(19008));
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(NorvelTest, AnUpdateSendsThirtyFourOnlyForAChangedDampingAndNeverTheTransferFunction) {
    struct Case {
        std::string what;
        std::string typed;   // empty: left as shown
        Sent sent;
    };
    const Case cases[] = {
        {"unchanged", "", {}},
        {"changed", "2.5", {{34, FloatBytes(2.5f)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Transfer function 1 has no item in the list. If an update wrote back what the list
        // shows, the instrument would no longer hold 1 afterwards.
        host.State().transferFunction = 1;
        host.State().damping = 1.0f;
        LoadAndStart();
        library->setBtnDown(2, 3);
        // Cleared after the page is shown, because showing it sends 15 and that would otherwise
        // count as part of the update.
        host.ClearRecords();
        const ui::Window page = Page(kDamping);
        if (!c.typed.empty()) page.Child(kDampingEdit).SetText(c.typed);
        // The instrument's damping moves meanwhile: an update without a
        // change only fills from the record, with no read.
        host.State().damping = 7.0f;
        ASSERT_TRUE(ui::test::Click(page.Child(19001)));
        EXPECT_EQ(SentSince(), c.sent);
        // Left alone, the field returns to 1.000, the value read when the page was shown; a fresh
        // read would have given 7.000.
        EXPECT_EQ(Text(kDamping, kDampingEdit), c.typed.empty() ? "1.000" : "2.500");
        EXPECT_EQ(host.State().transferFunction, 1);
        EXPECT_EQ(Selection(kDamping, kTransferList), -1);
        EXPECT_TRUE(ui::test::MessageBoxes().empty());
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(NorvelTest, ARefusedDampingShowsOneBoxAndTheDampingAsItWas) {
    LoadAndStart();
    library->setBtnDown(2, 3);
    const std::string before = Text(kDamping, kDampingEdit);
    Refuse(34, tvx::sim::rc::kInvalidSelection);
    int boxes = 0;
    // Set up before the click, since the box opens while the click is being handled. The handler
    // presses the box's button, so the click can return.
    ui::test::OnModal(plugin_tests::kPluginBoxTemplate, [&](ui::Dialog& box) {
        ++boxes;
        EXPECT_EQ(box.GetItemText(plugin_tests::kPluginBoxText), kReadFailureText);
        ui::test::Click(box, plugin_tests::kPluginBoxOnlyButton);
    });
    // The text is a valid number, so it passes the page's own check and the refusal comes from the
    // instrument.
    Page(kDamping).Child(kDampingEdit).SetText("8046");
    host.ClearRecords();
    ASSERT_TRUE(ui::test::Click(Page(kDamping).Child(19001)));
    EXPECT_EQ(host.Commands(), (std::vector<int>{34}));
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(Text(kDamping, kDampingEdit), before);
}

TEST_F(NorvelTest, ADampingThatIsNoNumberIsRefusedBeforeAnything) {
    // Three ways to fail: no text, no digits, and a number too large for a double, whose limit is
    // about 1.8e308.
    for (const char* typed : {"", "fast", "1e400"}) {
        SCOPED_TRACE(typed);
        LoadAndStart();
        library->setBtnDown(2, 3);
        host.ClearRecords();
        Page(kDamping).Child(kDampingEdit).SetText(typed);
        ui::test::ExpectMessageBox(ui::kIdOk, "数据不合理 ! ! !");
        ASSERT_TRUE(ui::test::Click(Page(kDamping).Child(19001)));
        EXPECT_TRUE(host.Commands().empty());
        ASSERT_TRUE(EndAndUnload());
        ui::test::ClearScripts();
    }
}

TEST_F(NorvelTest, WriteProtectionLocksTheDampingAndTheListButNotTheButtons) {
    // The unprotected round comes second, which shows that the lock follows the instrument's state
    // and does not outlast a reload.
    for (std::uint8_t protect : {1, 0}) {
        SCOPED_TRACE(int{protect});
        host.State().writeProtect = protect;
        LoadAndStart();
        library->setBtnDown(2, 3);
        EXPECT_EQ(Enabled(kDamping, kDampingEdit), protect == 0);
        EXPECT_EQ(Enabled(kDamping, kTransferList), protect == 0);
        EXPECT_TRUE(Enabled(kDamping, 19000));
        EXPECT_TRUE(Enabled(kDamping, 19001));
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(NorvelTest, ThePageAndItsMenuEntryTakeTheirTextsInBothLanguages) {
    struct Case {
        int language;
        std::string entry, caption, update;
    };
    for (const Case& c : {Case{0, "阻尼", "阻尼时间(秒)：", "更新"}, Case{1, "Damping", "Damping (s):", "Update"}}) {
        SCOPED_TRACE(c.language);
        LoadAndStart(c.language);
        // A position of 0 means the caption begins with the entry's text; whatever follows it is
        // accepted.
        EXPECT_EQ(library.SubButtonText(2, 3, kSubButtonTextSize).find(c.entry), 0u);
        library->setBtnDown(2, 3);
        EXPECT_EQ(Text(kDamping, 19020), c.caption);
        EXPECT_EQ(Text(kDamping, 19001), c.update);
        ASSERT_TRUE(EndAndUnload());
    }
}

}  // namespace
}  // namespace norvel::testing
