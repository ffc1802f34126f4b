// Page 2.2 and its P.V. transfer popup in-process against the simulated
// instrument; the popup's pause runs on the tests' time scale.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "configure_test_support.h"
#include "tvx/pages/rerange_dlg.h"
#include "tvx/plugin/testing/page_harness.h"
#include "tvx/popups/transfer_dlg.h"
#include "tvx/texts/texts.h"
#include "ui/app.h"
#include "ui/test.h"

namespace tvx::pages {
namespace {

using namespace std::chrono_literals;
using plugin::testing::PageSetup;
using popups::CTransferDlg;
using sim::InstrumentState;
using testing::AnswerFailureBoxes;
using testing::FailureBoxes;
namespace t = ui::test;

// Runs the zero and span transfers through the real popup and checks the order of the commands
// they cause. RunTransfer registers a handler, then calls the page; the handler notes the popup's
// texts, waits for a polled reading and closes the box by the action the test passed in. While the
// popup is open it polls with command 1. After a confirmation 37 (zero) or 36 (span) follows, then
// 15 to read the range back. AfterPolls separates the two phases, so the records must be cleared
// after Show and before the transfer.
class RerangePageTest : public plugin::testing::PageHarness {
protected:
    RerangePageTest()
        : PageHarness(PageSetup{{2, 2, CRerangeDlg::kDialogId, "CRerangeDlg", &plugin::MakePage<CRerangeDlg>},
                                {"pages", "framework"},
                                "Kestrin_RP"}) {}
    CRerangeDlg& Rerange() { return dynamic_cast<CRerangeDlg&>(Page()); }

    // What the popup showed when it was closed by `close`.
    struct Seen {
        std::string title, group, value;
        bool workerEndedBeforeReturn = false;
    };
    // Runs a transfer (mode 1 zero, 2 span); the popup waits for a reading
    // unless `waitForValue` is false, then `close` acts on it.
    Seen RunTransfer(int mode, const std::function<void(ui::Dialog&)>& close, bool waitForValue = true) {
        Seen seen;
        // Registered before the transfer starts, since the popup is modal and the page's call
        // returns only after it is closed. The captured references stay valid because the handler
        // runs within this function.
        t::OnModal(CTransferDlg::kTemplateId, [&](ui::Dialog& box) {
            seen.title = box.GetText();
            seen.group = box.GetItemText(CTransferDlg::kGroupBox);
            if (waitForValue) {
                // Ten seconds is only the upper bound; the wait ends as soon as the field holds
                // text.
                EXPECT_TRUE(ui::WaitServing([&] { return !box.GetItemText(CTransferDlg::kValueEdit).empty(); }, 10s));
            } else {
                // Several polls go unanswered.
                EXPECT_TRUE(ui::WaitServing(
                    [&] {
                        // One copy is kept because Sent returns a new vector at each call; begin
                        // and end of two calls would belong to different vectors.
                        const std::vector<int> sent = Sent();
                        // A second poll on its way shows that the first went without an answer and
                        // that polling continues.
                        return std::count(sent.begin(), sent.end(), 1) >= 2;
                    },
                    10s));
            }
            // Taken before `close` acts, while the box still holds its controls.
            seen.value = box.GetItemText(CTransferDlg::kValueEdit);
            close(box);
        });
        if (mode == 1)
            Rerange().OnZeroTransfer();
        else
            Rerange().OnSpanTransfer();
        return seen;
    }
    std::vector<int> Sent() { return Instrument().Commands(); }
    // The commands after the popup's polls, which must all come first.
    std::vector<int> AfterPolls() {
        const std::vector<int> c = Sent();
        // Searching backwards finds the last poll, and base() points just behind it: for {1, 1,
        // 37, 15} the rest is {37, 15}. Without any poll base() is the beginning and the whole
        // list is returned. A list such as {1, 37, 1} fails the check below, as a command stands
        // before the last poll.
        const auto last = std::find_if(c.rbegin(), c.rend(), [](int x) { return x == 1; });
        EXPECT_TRUE(std::all_of(c.begin(), last.base(), [](int x) { return x == 1; })) << "a poll after the caller's command";
        return {last.base(), c.end()};
    }
    static void Confirm(ui::Dialog& box) { t::Click(box, CTransferDlg::kConfirmButton); }
    static void Decline(ui::Dialog& box) { t::Click(box, CTransferDlg::kDeclineButton); }
};

TEST_F(RerangePageTest, ShowsThePresentRange) {
    const plugin::testing::ShownCase cases[] = {
        {"unit", {}, 19007, "kPa"}, {"upper", {}, 19008, "100.000"}, {"lower", {}, 19009, "0.000"}};
    ExpectShown(cases);
}

TEST_F(RerangePageTest, ThePopupTakesTheTextsOfItsModeAndShowsThePv) {
    struct Case {
        int mode;
        float pv;
        const char* title;
        const char* group;
        const char* value;
    };
    // Mode 1 announces the present value as the new lower limit, mode 2 as the new upper limit.
    // The value is shown with three decimals, so 12.3 reads "12.300".
    for (const Case c : {Case{1, 12.3f, "零点迁移", "当前主变量值将作为量程下限", "12.300"},
                         Case{2, -0.5f, "量程迁移", "当前主变量值将作为量程上限", "-0.500"}}) {
        Open([&](InstrumentState& s) { s.pv = c.pv; });
        Show();
        const Seen seen = RunTransfer(c.mode, Decline);
        EXPECT_EQ(seen.title, c.title);
        EXPECT_EQ(seen.group, c.group);
        EXPECT_EQ(seen.value, c.value);
    }
}

TEST_F(RerangePageTest, ConfirmingSendsTheTransferAndReadsTheRangeAfterThePollsEnded) {
    struct Case {
        int mode;
        int command;
    };
    for (const Case c : {Case{1, 37}, Case{2, 36}}) {
        Open([](InstrumentState& s) { s.pv = 20.0f; });
        Show();
        // The reads made by Show would otherwise stand before the first poll and break the check
        // in AfterPolls.
        Instrument().ClearRecords();
        RunTransfer(c.mode, Confirm);
        EXPECT_EQ(AfterPolls(), (std::vector<int>{c.command, 15})) << c.mode;
        // Zero moves the lower limit and span the upper one; the field shows 20.000 because 15 has
        // read it back.
        EXPECT_EQ(Page().GetItemText(c.mode == 1 ? 19009 : 19008), "20.000");
    }
}

TEST_F(RerangePageTest, DecliningEnterAndEscapeSendNothing) {
    // Enter counts as declining, so a stray key press cannot change the instrument's range.
    const std::function<void(ui::Dialog&)> closes[] = {
        Decline, [](ui::Dialog& box) { t::PressKey(box, ui::Key::Enter); },
        [](ui::Dialog& box) { t::PressKey(box, ui::Key::Escape); }};
    for (const auto& close : closes) {
        Open();
        Show();
        Instrument().ClearRecords();
        RunTransfer(1, close);
        EXPECT_TRUE(AfterPolls().empty());
    }
}

TEST_F(RerangePageTest, ARefusedTransferShowsItsTextsAndReadsNothing) {
    Open();
    // Can be set before Show, as showing the page does not send 37.
    Instrument().Model().refusals.refuse(37, sim::rc::kInvalidSelection);
    Show();
    Instrument().ClearRecords();
    t::ClearScripts();
    AnswerFailureBoxes(1);
    RunTransfer(1, Confirm);
    // No 15 follows, because a refused transfer leaves nothing new to read.
    EXPECT_EQ(AfterPolls(), (std::vector<int>{37}));
    ASSERT_EQ(FailureBoxes(), 1u);
    const auto modals = t::ModalsShown();
    // The failure box opens after the popup, so it is the last one recorded.
    EXPECT_EQ(modals.back().caption, "零点迁移");
}

TEST_F(RerangePageTest, ASilentInstrumentLeavesTheFieldEmptyAndBothButtonsWork) {
    struct Case {
        void (*close)(ui::Dialog&);
        std::vector<int> after;
    };
    // Only command 1 is silent; 37 and 15 are still answered. Confirming therefore works without a
    // reading on screen, and declining sends nothing more.
    for (const Case& c : {Case{Confirm, {37, 15}}, Case{Decline, {}}}) {
        Open();
        Show();
        // Set after Show, so that the page itself is filled normally.
        Instrument().SetSilent({1});
        Instrument().ClearRecords();
        const Seen seen = RunTransfer(1, c.close, false);
        EXPECT_EQ(seen.value, "");
        EXPECT_EQ(AfterPolls(), c.after);
    }
}

TEST_F(RerangePageTest, WriteProtectionDisablesBothTransfers) {
    Open([](InstrumentState& s) { s.writeProtect = 1; });
    Show();
    EXPECT_FALSE(Page().Item(CRerangeDlg::kZeroButton).IsEnabled());
    EXPECT_FALSE(Page().Item(CRerangeDlg::kSpanButton).IsEnabled());
}


// The refusal of either transfer, or of the read after an accepted one:
// the box carries the transfer's text and caption; the range shown is the
// one read before.
TEST_F(RerangePageTest, EachRefusalShowsTheTextAndCaptionOfItsTransfer) {
    struct Case {
        const char* what;
        int mode;
        int refused;
        std::vector<int> after;
        const char* text;
        const char* caption;
    };
    const Case cases[] = {
        {"zero transfer refused", 1, 37, {37}, "IDC_WARNINT1", "IDC_WTITLE1"},
        {"span transfer refused", 2, 36, {36}, "IDC_WARNINT2", "IDC_WTITLE2"},
        {"37 accepted, the read refused", 1, 15, {37, 15}, "IDC_WARNINT1", "IDC_WTITLE1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open([](InstrumentState& s) { s.pv = 20.0f; });
        Show();
        // Has to come after Show: the third case refuses 15, which Show needs to fill the range
        // the test later expects unchanged.
        Instrument().Model().refusals.refuse(c.refused, sim::rc::kInvalidSelection);
        Instrument().ClearRecords();
        t::ClearScripts();
        std::string text, caption;
        int boxes = 0;
        // Registered after ClearScripts, which would remove it. The texts are copied before the
        // click closes the box.
        t::OnModal(19025, [&](ui::Dialog& box) {
            ++boxes;
            text = box.GetItemText(19033);
            caption = box.GetText();
            t::Click(box, 19001);
        });
        RunTransfer(c.mode, Confirm);
        EXPECT_EQ(AfterPolls(), c.after);
        EXPECT_EQ(boxes, 1);
        EXPECT_EQ(text, texts::GetLangText("IDD_TRANSFERDLG", c.text));
        EXPECT_EQ(caption, texts::GetLangText("IDD_TRANSFERDLG", c.caption));
        // If the text were missing from the language table, both sides of the comparison above
        // could be empty and agree; this rules that out.
        EXPECT_FALSE(text.empty());
        // The range of the read on showing: the instrument's new one was not read.
        EXPECT_EQ(Page().GetItemText(19008), "100.000");
        EXPECT_EQ(Page().GetItemText(19009), "0.000");
    }
}

}  // namespace
}  // namespace tvx::pages
