// The Morvane family's forms of the value-acquisition popup and the P.V.
// transfer popup against the simulated Morvane transmitter: one poll after
// the other, an empty unit label until a reading has arrived, its own
// template.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "pressure/pressure_commands.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/pages/morvane/morvane_table.h"
#include "tvx/plugin/testing/model_host.h"
#include "tvx/plugin/testing/worker_pauses.h"
#include "tvx/popups/transfer_dlg.h"
#include "tvx/popups/value_capture_dlg.h"
#include "tvx/texts/texts.h"
#include "ui/app.h"
#include "ui/gtest.h"

namespace tvx::pages::morvane {
namespace {

using namespace std::chrono_literals;
using plugin::testing::ModelHost;
using popups::CTransferDlg;
using popups::CValueCaptureDlg;
namespace t = ui::test;

// The family's modules, its own first.
ui::ResourceSet Modules() { return ui::ResourceSet{"morvane", "lumvar", "pages", "framework"}; }

// Attaches the shared plugin transport to the simulated instrument for the length of one test.
// Each test scripts the model first, then lets a popup poll it from its worker while a modal
// callback plays the user.
class MorvanePopupsTest : public ui::test::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        hart::PluginTransport().Attach(ModelHost::Callbacks());
        // A fresh record keeps values left by an earlier test out of this one; the unit set next
        // is the one the capture test expects to read as "kPa".
        hart::PluginTransport().Record() = hart::DeviceRecord{};
        hart::PluginTransport().Record().pvUnit = sim::code::kUnitKpa;
    }
    void TearDown() override {
        hart::PluginTransport().Detach();
        UiTest::TearDown();
    }
    // Counts in one local copy of the command list, so both iterators belong to the same container
    // even if the worker adds a command meanwhile.
    std::size_t Count(int command) const {
        const std::vector<int> c = host_.Commands();
        return static_cast<std::size_t>(std::count(c.begin(), c.end(), command));
    }

    ModelHost host_{"morvane"};
};

// The framework's forms wait 500 ms between two polls; within one second
// the family's forms poll many times over.
constexpr std::size_t kManyPolls = 10;

// The callback reads the popup at its start and again after good polls, and the checks after
// DoModal compare both states. The scripted refusals put failed polls in the way of the first
// reading.
TEST_F(MorvanePopupsTest, CaptureInModeZeroPollsBackToBackAndNamesTheUnitOnlyAfterAGoodPoll) {
    sim::pressure::ScriptPressures(host_.State(), {12.5f});
    host_.Model().refusals.refuse(200, sim::rc::kInvalidSelection, 1);
    host_.Model().refusals.refuse(200, sim::rc::kInvalidSelection, 2);
    CValueCaptureDlg capture(Modules(), CaptureForm());
    capture.mode = 0;
    // These starting values are the opposite of what is expected, so the checks on the empty label
    // and the disabled OK button cannot pass unless the callback really ran.
    std::string title, unitAtStart = "<none>", value, unit;
    bool okAtStart = true;
    std::size_t polls = 0;
    // Has to exist before the worker starts, and stay until the checks, to see the pauses of the
    // whole run.
    const plugin::testing::WorkerPauses pauses;
    // Only registers the callback; it runs inside DoModal below and writes the locals it holds by
    // reference.
    t::OnModal(CValueCaptureDlg::kTemplateId, [&](ui::Dialog& box) {
        title = box.GetText();
        // Read before the first wait, which is what serves the window, so no reading has reached
        // the label yet.
        unitAtStart = box.GetItemText(CValueCaptureDlg::kUnitLabel);
        okAtStart = box.GetButton(ui::kIdOk).IsEnabled();
        // Reaching ten polls does not by itself prove there is no pause: with 500 ms between them
        // they would need about 4.5 s, well inside the limit of 20 s. The check on the longest
        // pause below settles that.
        ASSERT_TRUE(ui::WaitServing([&] { return Count(200) >= kManyPolls; }, 20s));
        ASSERT_TRUE(ui::WaitServing([&] { return box.GetButton(ui::kIdOk).IsEnabled(); }, 10s));
        value = box.GetItemText(CValueCaptureDlg::kValueEdit);
        unit = box.GetItemText(CValueCaptureDlg::kUnitLabel);
        t::Click(box, ui::kIdOk);
        // Taken directly after the click, so any poll sent later makes the count after DoModal
        // differ.
        polls = Count(200);
    });
    EXPECT_EQ(capture.DoModal(), ui::kIdOk);
    EXPECT_EQ(title, "数值采集");
    EXPECT_EQ(unitAtStart, "");
    EXPECT_FALSE(okAtStart);
    EXPECT_EQ(value, "12.5000");
    EXPECT_EQ(unit, "kPa");
    EXPECT_EQ(capture.accepted, 1);
    EXPECT_FLOAT_EQ(capture.capturedValue, 12.5f);
    // Without this check a run in which no pause was recorded could not be told from one whose
    // pauses were all zero.
    EXPECT_FALSE(pauses.Asked().empty());
    EXPECT_EQ(pauses.Longest(), 0ms) << "back to back: no pause between the polls";
    // Every poll is command 200 with the mode; none after the popup closed.
    EXPECT_EQ(Count(200), polls);
    for (const auto& request : host_.Requests()) EXPECT_EQ(request, (std::vector<std::uint8_t>{0}));
}

TEST_F(MorvanePopupsTest, CaptureInTheVariablesModeShowsSpecalAndThreeDecimals) {
    auto& vars = host_.State().transmitterVariables;
    // Any existing entry with code 4 goes first, so the one added next is the only value the popup
    // can find under that code; 1234.5678 then shows as 1234.568 with three decimals.
    vars.erase(std::remove_if(vars.begin(), vars.end(), [](const auto& v) { return v.code == 4; }), vars.end());
    vars.push_back({4, 0, 1234.5678f});
    CValueCaptureDlg capture(Modules(), CaptureForm());
    capture.mode = CValueCaptureDlg::kVariablesMode;
    std::string value, unit;
    t::OnModal(CValueCaptureDlg::kTemplateId, [&](ui::Dialog& box) {
        ASSERT_TRUE(ui::WaitServing([&] { return box.GetButton(ui::kIdOk).IsEnabled(); }, 10s));
        value = box.GetItemText(CValueCaptureDlg::kValueEdit);
        unit = box.GetItemText(CValueCaptureDlg::kUnitLabel);
        t::Click(box, ui::kIdOk);
    });
    EXPECT_EQ(capture.DoModal(), ui::kIdOk);
    EXPECT_EQ(value, "1234.568");
    EXPECT_EQ(unit, "Specal");
    // Stops the test here if nothing was sent, since taking the front of an empty list is
    // undefined.
    ASSERT_FALSE(host_.Commands().empty());
    EXPECT_EQ(host_.Commands().front(), 33);
    EXPECT_EQ(host_.Requests().front(), (std::vector<std::uint8_t>{4, 0, 1, 2}));
}

// Command 200 gets no answer, yet the worker has to keep polling. The value 7.0 set beforehand is
// a marker: Cancel must leave it as it was and keep accepted at 0.
TEST_F(MorvanePopupsTest, AFailingInstrumentLeavesTheValueEmptyAndCancelAcceptsNothing) {
    host_.SetSilent({200});
    CValueCaptureDlg capture(Modules(), CaptureForm());
    capture.mode = 1;
    capture.capturedValue = 7.0f;
    t::OnModal(CValueCaptureDlg::kTemplateId, [&](ui::Dialog& box) {
        ASSERT_TRUE(ui::WaitServing([&] { return Count(200) >= kManyPolls; }, 20s));
        // Lets updates the worker has already posted reach the window, so an empty field means
        // that no value came, not that one is still waiting.
        ui::ServePosted();
        EXPECT_EQ(box.GetItemText(CValueCaptureDlg::kValueEdit), "");
        EXPECT_EQ(box.GetItemText(CValueCaptureDlg::kUnitLabel), "");
        EXPECT_FALSE(box.GetButton(ui::kIdOk).IsEnabled());
        t::Click(box, ui::kIdCancel);
    });
    EXPECT_EQ(capture.DoModal(), ui::kIdCancel);
    EXPECT_EQ(capture.accepted, 0);
    EXPECT_EQ(capture.capturedValue, 7.0f);
    EXPECT_FALSE(capture.WorkerRunning());
}

TEST_F(MorvanePopupsTest, TheTransferPopupPollsBackToBackAndEndsItsPollBeforeClosing) {
    host_.State().pv = 42.0f;
    CTransferDlg transfer(Modules(), TransferForm());
    transfer.mode = 2;
    std::string title, value;
    std::size_t polls = 0;
    const plugin::testing::WorkerPauses pauses;
    t::OnModal(CTransferDlg::kTemplateId, [&](ui::Dialog& box) {
        title = box.GetText();
        ASSERT_TRUE(ui::WaitServing([&] { return Count(1) >= kManyPolls; }, 20s));
        ASSERT_TRUE(ui::WaitServing([&] { return !box.GetItemText(CTransferDlg::kValueEdit).empty(); }, 10s));
        value = box.GetItemText(CTransferDlg::kValueEdit);
        // The click ends the poll, so the count taken next is final and both buttons are already
        // disabled while the callback still holds the box.
        t::Click(box, CTransferDlg::kConfirmButton);
        polls = Count(1);
        EXPECT_FALSE(box.Item(CTransferDlg::kConfirmButton).IsEnabled());
        EXPECT_FALSE(box.Item(CTransferDlg::kDeclineButton).IsEnabled());
    });
    // DoModal returns the OK id although another button was pressed; the user's choice is carried
    // by result, which is 1 for confirm.
    EXPECT_EQ(transfer.DoModal(), ui::kIdOk);
    EXPECT_EQ(title, texts::GetLangText(CTransferDlg::kSection, "IDC_TITLE2"));
    EXPECT_EQ(value, "42.000");
    EXPECT_EQ(transfer.result, 1);
    EXPECT_FALSE(transfer.WorkerRunning());
    EXPECT_EQ(Count(1), polls);
    EXPECT_FALSE(pauses.Asked().empty());
    EXPECT_EQ(pauses.Longest(), 0ms) << "back to back: no pause between the polls";
}

// Whether the wait cursor is up while a popup's button waits for the poll
// in progress to end: the instrument holds that poll until the button has
// been pressed and the window serves again, inside the wait.
class MorvaneClosingTest : public MorvanePopupsTest {
protected:
    // Holds the next poll of `command` once `armed` is set.
    void HoldNextPoll(int command) {
        auto& entry = host_.Model().commands[command];
        // A copy of the original handler is kept because the entry is overwritten next; every
        // poll, held or not, is still answered through it.
        const sim::CommandHandler answer = entry.handler;
        entry.handler = [this, answer](sim::InstrumentState& s, const sim::Request& r) {
            // The exchange clears the flag as it reads it, so one arming holds exactly one poll
            // and the following ones pass straight through.
            if (armed_.exchange(false)) {
                // Shared ownership, because the posted closure may run only after this handler has
                // given up waiting, about ten seconds later, and left its scope.
                const auto seen = std::make_shared<std::atomic<bool>>(false);
                ui::Post([this, seen] {
                    cursorWhileClosing_ = ui::IsWaitCursorShown() ? 1 : 0;
                    *seen = true;
                });
                // Set only after the closure is posted. The button is therefore pressed with the
                // closure already queued, and the next time the window serves is inside the
                // button's own wait.
                held_ = true;
                for (int i = 0; i < 10000 && !*seen; ++i) std::this_thread::sleep_for(1ms);
            }
            return answer(s, r);
        };
    }
    // Arms the hold and waits, without serving the windows, until a poll
    // is held; then presses `button` (the click runs the button at once).
    void PressWhileAPollIsHeld(ui::Dialog& box, int button) {
        armed_ = true;
        // Sleeps rather than serving the window: serving here would run the posted closure before
        // the click and record the cursor too early.
        for (int i = 0; i < 10000 && !held_; ++i) std::this_thread::sleep_for(1ms);
        ASSERT_TRUE(held_);
        t::Click(box, button);
    }

    // Runs `popup` (template `templateId`): once `ready`, `button` is
    // pressed while a poll is held. The wait cursor's state then: 1 shown,
    // 0 not, -1 never seen. Returns what DoModal returned in `shut`.
    template <class Popup>
    int CursorWhileClosing(Popup& popup, int templateId, int button, const std::function<bool(ui::Dialog&)>& ready,
                           int& shut) {
        // The same handler serves several popups in turn, so the marks of the previous one are
        // cleared before the next is shown; otherwise a stale held_ would let the button be
        // pressed with no poll held.
        held_ = false;
        cursorWhileClosing_ = -1;
        t::OnModal(templateId, [&](ui::Dialog& box) {
            ASSERT_TRUE(ui::WaitServing([&] { return ready(box); }, 10s));
            PressWhileAPollIsHeld(box, button);
        });
        shut = popup.DoModal();
        // Whatever was shown during the wait, the cursor must be back to normal once the popup has
        // closed.
        EXPECT_FALSE(ui::IsWaitCursorShown());
        return cursorWhileClosing_;
    }

    std::atomic<bool> armed_{false}, held_{false};
    std::atomic<int> cursorWhileClosing_{-1};
};

TEST_F(MorvaneClosingTest, TheCapturePopupsButtonsShowNoWaitCursorWhereTheFrameworksDo) {
    struct Case {
        const char* form;
        popups::CaptureOptions options;
        int button;
        int cursor;
    };
    const Case cases[] = {
        {"family, OK", CaptureForm(), ui::kIdOk, 0},
        {"family, Cancel", CaptureForm(), ui::kIdCancel, 0},
        {"framework, OK", popups::CaptureOptions{}, ui::kIdOk, 1},
    };
    sim::pressure::ScriptPressures(host_.State(), {12.5f});
    // Installed once, before the loop, because each call wraps the handler that is already in
    // place.
    HoldNextPoll(200);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        CValueCaptureDlg capture(Modules(), c.options);
        capture.mode = 1;
        int shut = 0;
        // The popup counts as ready once OK is enabled, so a good poll has come in before the next
        // one is held, for the Cancel case too.
        EXPECT_EQ(CursorWhileClosing(capture, CValueCaptureDlg::kTemplateId, c.button,
                                     [](ui::Dialog& box) { return box.GetButton(ui::kIdOk).IsEnabled(); }, shut),
                  c.cursor);
        EXPECT_EQ(shut, c.button);
    }
}

// Same procedure as for the capture popup, with command 1 held. The family's options must give 0
// for either button, and default options must give 1.
TEST_F(MorvaneClosingTest, TheTransferPopupsButtonsShowNoWaitCursorWhereTheFrameworksDo) {
    struct Case {
        const char* form;
        popups::TransferOptions options;
        int button;
        int cursor;
    };
    const Case cases[] = {
        {"family, confirm", TransferForm(), CTransferDlg::kConfirmButton, 0},
        {"family, decline", TransferForm(), CTransferDlg::kDeclineButton, 0},
        {"framework, confirm", popups::TransferOptions{}, CTransferDlg::kConfirmButton, 1},
    };
    HoldNextPoll(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        CTransferDlg transfer(Modules(), c.options);
        transfer.mode = 1;
        int shut = 0;
        EXPECT_EQ(CursorWhileClosing(transfer, CTransferDlg::kTemplateId, c.button,
                                     [](ui::Dialog& box) { return !box.GetItemText(CTransferDlg::kValueEdit).empty(); },
                                     shut),
                  c.cursor);
        // The choice is read from result rather than from DoModal: 1 after confirm, 0 after
        // decline.
        EXPECT_EQ(transfer.result, c.button == CTransferDlg::kConfirmButton ? 1 : 0);
    }
}

}  // namespace
}  // namespace tvx::pages::morvane
