// The value-acquisition popup against the simulated kestrin transmitter,
// answered in-process; the popup's pause runs at a tenth of its time.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "pressure/pressure_commands.h"
#include "tvx/hart/codecs.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/plugin/page_wait.h"
#include "tvx/plugin/testing/model_host.h"
#include "tvx/plugin/testing/worker_pauses.h"
#include "tvx/popups/value_capture_dlg.h"
#include "ui/gtest.h"

namespace tvx::popups {
namespace {

using namespace std::chrono_literals;
using plugin::testing::ModelHost;
namespace t = ui::test;

TEST(FormatReading, ThreeToFiveDecimalsByTheReadingsSize) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {9.99999f, "9.99999"}, {10.0, "10.0000"},   {-10.0, "-10.0000"}, {99.5, "99.5000"},
        {100.0, "100.000"},    {-100.0, "-100.0000"}, {-100.5, "-100.500"}, {0.0, "0.00000"},
        {-9.5, "-9.50000"},    {21.68432f, "21.6843"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatReading(c.value), c.text) << c.value;
}

// The test's main program: the model host's five functions, with a hook
// that runs on the sending thread before each command reaches the
// instrument (where the test may change the instrument or hold the poll).
ModelHost* g_host = nullptr;
// Set by the test on its own thread and read by the worker, so access goes through g_hookMutex. An
// empty function means no hook.
std::function<void(int)> g_beforeSend;
std::mutex g_hookMutex;

// A plain function, since its address goes into the transport's callbacks; that is why the hook
// lives in a global. The hook is copied under the lock and called outside it, so a hook that
// blocks a poll does not also block SetHook.
int HookedSend(int command) {
    std::function<void(int)> hook;
    {
        std::lock_guard lock(g_hookMutex);
        hook = g_beforeSend;
    }
    if (hook) hook(command);
    return ModelHost::Callbacks().sendHartCommand(command);
}

// Runs the popup against a simulated "kestrin" instrument, with the send callback replaced by
// HookedSend. Each test starts from an empty record in kPa and scripts the instrument before it
// opens the box.
class ValueCaptureTest : public ui::test::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        g_host = &host_;
        hart::HartCallbacks callbacks = ModelHost::Callbacks();
        callbacks.sendHartCommand = &HookedSend;
        hart::PluginTransport().Attach(callbacks);
        hart::PluginTransport().Record() = hart::DeviceRecord{};
        hart::PluginTransport().Record().pvUnit = sim::code::kUnitKpa;
    }
    void TearDown() override {
        // The hook goes first, because it may hold references to locals of a test that has already
        // returned.
        SetHook({});
        hart::PluginTransport().Detach();
        g_host = nullptr;
        UiTest::TearDown();
    }
    static void SetHook(std::function<void(int)> hook) {
        std::lock_guard lock(g_hookMutex);
        g_beforeSend = std::move(hook);
    }
    // Serves the window thread's tasks while it waits. Readings are shown by posted tasks, so a
    // plain sleep here would never see OK come on.
    static bool WaitFor(const std::function<bool()>& done) { return ui::WaitServing(done, 10s); }
    static bool OkEnabled(ui::Dialog& box) { return box.GetButton(ui::kIdOk).IsEnabled(); }

    // What the box showed when its first reading had arrived and OK was pressed.
    struct Taken {
        // The starting values are ones that a good run must replace, so a callback that never ran
        // shows up in the expectations.
        int result = -1;
        bool okAtStart = true;
        std::string caption, shown, unit;
    };
    // Opens the box, waits for the reading that enables OK, notes what is shown and presses OK.
    // The texts are read before the click, while the box still exists.
    static Taken TakeFirstReading(CValueCaptureDlg& capture) {
        Taken taken;
        t::OnModal(CValueCaptureDlg::kTemplateId, [&](ui::Dialog& box) {
            taken.caption = box.GetText();
            taken.okAtStart = OkEnabled(box);
            ASSERT_TRUE(WaitFor([&] { return OkEnabled(box); }));
            taken.shown = box.GetItemText(CValueCaptureDlg::kValueEdit);
            taken.unit = box.GetItemText(CValueCaptureDlg::kUnitLabel);
            t::Click(box, ui::kIdOk);
        });
        taken.result = capture.DoModal();
        return taken;
    }

    ModelHost host_{"kestrin"};
};

// 21.68432 lies between 10 and 100, so the box shows "21.6843", and OK parses that text back. The
// result therefore carries the display's rounding. The request holds the single byte 1, the mode.
TEST_F(ValueCaptureTest, ModeOneShowsThePressureInThePvUnitAndOkTakesTheShownValue) {
    sim::pressure::ScriptPressures(host_.State(), {21.68432f});
    CValueCaptureDlg capture;
    capture.mode = 1;
    const Taken taken = TakeFirstReading(capture);
    EXPECT_FALSE(taken.okAtStart) << "no reading yet";
    EXPECT_EQ(taken.result, ui::kIdOk);
    EXPECT_EQ(taken.caption, "数值采集");
    EXPECT_EQ(taken.shown, "21.6843");
    EXPECT_EQ(taken.unit, "kPa");
    EXPECT_EQ(capture.accepted, 1);
    EXPECT_FLOAT_EQ(capture.capturedValue, 21.6843f) << "the shown value, not the instrument's";
    const std::vector<int> commands = host_.Commands();
    ASSERT_FALSE(commands.empty());
    for (int c : commands) EXPECT_EQ(c, 200);
    EXPECT_EQ(host_.Requests().front(), (std::vector<std::uint8_t>{1}));
}

// Failed polls must neither stop the worker nor enable OK, and a cancel must leave the caller's
// value alone. A second popup then shows that the display recovers once answers come, and that a
// cancel after a good reading still accepts nothing.
TEST_F(ValueCaptureTest, OkStaysDisabledUntilAGoodReadingAndCancelBeforeOneAcceptsNothing) {
    host_.SetSilent({200});
    CValueCaptureDlg capture;
    capture.capturedValue = 7.5f;
    t::OnModal(CValueCaptureDlg::kTemplateId, [&](ui::Dialog& box) {
        EXPECT_EQ(box.GetItemText(CValueCaptureDlg::kUnitLabel), "kPa");
        // A third command can only come from a loop that went on after its first two failures.
        ASSERT_TRUE(WaitFor([&] { return host_.Commands().size() >= 3; })) << "the failed polls go on";
        // Served before the checks, so a reading posted by mistake would have reached the box by
        // now.
        ui::ServePosted();
        EXPECT_FALSE(OkEnabled(box));
        EXPECT_EQ(box.GetItemText(CValueCaptureDlg::kValueEdit), "");
        // Enter takes nothing over while OK is off.
        t::PressKey(box.Item(CValueCaptureDlg::kValueEdit), ui::Key::Enter);
        EXPECT_TRUE(box.IsCreated());
        EXPECT_EQ(capture.accepted, 0);
        t::Click(box, ui::kIdCancel);
    });
    EXPECT_EQ(capture.DoModal(), ui::kIdCancel);
    EXPECT_EQ(capture.accepted, 0);
    EXPECT_EQ(capture.capturedValue, 7.5f) << "left as it was";

    // Once the instrument answers, OK comes on with the reading.
    host_.SetSilent({});
    sim::pressure::ScriptPressures(host_.State(), {3.25f});
    // 3.25 is below 10 and so gets five decimals. Here OK is on, yet the cancel still leaves
    // accepted at 0.
    CValueCaptureDlg again;
    t::OnModal(CValueCaptureDlg::kTemplateId, [&](ui::Dialog& box) {
        ASSERT_TRUE(WaitFor([&] { return OkEnabled(box); }));
        EXPECT_EQ(box.GetItemText(CValueCaptureDlg::kValueEdit), "3.25000");
        t::Click(box, ui::kIdCancel);
    });
    EXPECT_EQ(again.DoModal(), ui::kIdCancel);
    EXPECT_EQ(again.accepted, 0);
}

// In this mode the popup sends command 33 with four variable codes and shows the first of them,
// code 4. Its text has a fixed three decimals, where FormatReading would give the same only from
// 100 upwards.
TEST_F(ValueCaptureTest, ModeTwoFiftyReadsDeviceVariableFourWithThreeDecimals) {
    sim::pressure::ScriptPressures(host_.State(), {0.0f});   // the middle of the sensor: 131070 counts
    CValueCaptureDlg capture;
    capture.mode = CValueCaptureDlg::kVariablesMode;
    const Taken taken = TakeFirstReading(capture);
    EXPECT_EQ(taken.result, ui::kIdOk);
    EXPECT_EQ(taken.shown, "131070.000");
    EXPECT_EQ(taken.unit, "Specal");
    EXPECT_FLOAT_EQ(capture.capturedValue, 131070.0f);
    ASSERT_FALSE(host_.Commands().empty());
    EXPECT_EQ(host_.Commands().front(), 33);
    EXPECT_EQ(host_.Requests().front(), (std::vector<std::uint8_t>{4, 0, 1, 2}));
}

// The record is set to a pressure unit on purpose: the temperature must come out unconverted and
// labelled in degrees Celsius. capturedTemperature is checked because this mode fills it as the
// reading is shown.
TEST_F(ValueCaptureTest, ModeFourShowsTheTemperatureSensorInDegrees) {
    host_.State().live.temperature = 24.5f;
    hart::PluginTransport().Record().pvUnit = 7;   // bar: not a unit for a temperature
    CValueCaptureDlg capture;
    capture.mode = CValueCaptureDlg::kTemperatureMode;
    const Taken taken = TakeFirstReading(capture);
    EXPECT_EQ(taken.result, ui::kIdOk);
    EXPECT_EQ(taken.shown, "24.5000");
    EXPECT_EQ(taken.unit, "℃");
    EXPECT_FLOAT_EQ(capture.capturedTemperature, 24.5f);
}

// Guards the promise that the popup's worker is gone when DoModal returns, so a page's own
// commands never mix with late polls.
TEST_F(ValueCaptureTest, NoCommandFollowsThePopupsLastOneAfterItReturns) {
    sim::pressure::ScriptPressures(host_.State(), {12.0f});
    CValueCaptureDlg capture;
    t::OnModal(CValueCaptureDlg::kTemplateId, [&](ui::Dialog& box) {
        ASSERT_TRUE(WaitFor([&] { return host_.Commands().size() >= 2 && OkEnabled(box); }));
        t::Click(box, ui::kIdOk);
    });
    EXPECT_EQ(capture.DoModal(), ui::kIdOk);
    EXPECT_FALSE(capture.WorkerRunning()) << "its thread has ended when it returns";
    // Counted once the dialog has returned; a worker still alive would push the total past this
    // number plus the page's one command.
    const std::size_t polls = host_.Commands().size();
    // The page's next command comes after every poll of the popup.
    EXPECT_EQ(hart::RunHartCommand(15), 1);
    plugin::PageWait(1500ms);   // three of the popup's pauses
    const std::vector<int> commands = host_.Commands();
    ASSERT_EQ(commands.size(), polls + 1);
    EXPECT_EQ(commands.back(), 15);
}

// Stages the race between OK and a poll in progress. The worker is held inside a send while the
// instrument's pressure changes from 1.5 to 2.5. OK is pressed, and the poll may finish only after
// the stop flag is up. The late 2.5 must not replace the 1.5 that the user saw.
TEST_F(ValueCaptureTest, AReadingArrivingAfterTheStopRequestIsNotShown) {
    sim::pressure::ScriptPressures(host_.State(), {1.5f});
    CValueCaptureDlg capture;
    std::mutex m;
    std::condition_variable cv;
    // All three flags are guarded by m: hold asks the next send to wait, held reports that it
    // does, and release lets it go.
    bool hold = false, held = false, release = false;
    std::thread releaser;
    t::OnModal(CValueCaptureDlg::kTemplateId, [&](ui::Dialog& box) {
        ASSERT_TRUE(WaitFor([&] { return OkEnabled(box); }));
        ASSERT_EQ(box.GetItemText(CValueCaptureDlg::kValueEdit), "1.50000");
        // Hold the next poll inside its transaction, with a new pressure.
        SetHook([&](int) {
            // A send that finds hold unset passes straight through. The one that finds it set
            // clears it, so exactly one poll is caught; its wait gives up m, so the other threads
            // can change the flags.
            std::unique_lock lock(m);
            if (!hold) return;
            hold = false;
            sim::pressure::ScriptPressures(host_.State(), {2.5f});
            held = true;
            cv.notify_all();
            cv.wait(lock, [&] { return release; });
        });
        {
            std::unique_lock lock(m);
            // Waiting for held makes sure that a poll is really in progress when OK is pressed;
            // otherwise the click could fall between two polls and prove nothing.
            hold = true;
            ASSERT_TRUE(cv.wait_for(lock, 10s, [&] { return held; }));
        }
        // Let the poll end only once the stop has been asked for.
        releaser = std::thread([&] {
            while (!capture.StopRequested()) std::this_thread::yield();
            std::lock_guard lock(m);
            release = true;
            cv.notify_all();
        });
        // The click stops the worker from the window thread, which is then busy waiting for the
        // held poll. A separate thread has to release it, or neither would go on.
        t::Click(box, ui::kIdOk);
    });
    EXPECT_EQ(capture.DoModal(), ui::kIdOk);
    // Joined before the mutex, the condition variable and the flags it refers to go out of scope.
    releaser.join();
    EXPECT_FLOAT_EQ(capture.capturedValue, 1.5f) << "the value shown when OK was pressed";
    ASSERT_FALSE(host_.Commands().empty());
}

// With a pause of 0 ms the worker still asks for its pause after each poll, but the time asked for
// must be zero. The options also turn the wait cursor off and start with an empty unit.
TEST_F(ValueCaptureTest, WithoutAPauseThePollsFollowOneAnother) {
    sim::pressure::ScriptPressures(host_.State(), {5.0f});
    CValueCaptureDlg capture(ui::ResourceSet{"framework"}, CaptureOptions{0ms, false, ""});
    std::string unitBefore;
    // Created before the box opens, so it sees the worker's pauses from the first poll on.
    const plugin::testing::WorkerPauses pauses;
    t::OnModal(CValueCaptureDlg::kTemplateId, [&](ui::Dialog& box) {
        unitBefore = box.GetItemText(CValueCaptureDlg::kUnitLabel);
        // Ten polls, and not one pause between them.
        ASSERT_TRUE(WaitFor([&] { return host_.Commands().size() >= 10; }));
        EXPECT_EQ(pauses.Longest(), 0ms);
        // The worker pauses after each command, so ten commands sent mean that at least nine
        // pauses have been asked for.
        EXPECT_GE(pauses.Asked().size(), 9u);
        EXPECT_FALSE(ui::IsWaitCursorShown());
        t::Click(box, ui::kIdCancel);
    });
    EXPECT_EQ(capture.DoModal(), ui::kIdCancel);
    EXPECT_EQ(unitBefore, "") << "this form starts with an empty unit";
}

// Each option of a family's form, with the default row first: what mode 1
// shows, what the worker sends and whether OK waits before the stop.
TEST_F(ValueCaptureTest, TheFormsOptionsTakeEffect) {
    // Used as the record's unit in two rows. By default 150 kPa comes out as 21.7557 in this unit;
    // the form that converts only kPa leaves the same reading at 150.
    constexpr std::uint8_t kPsi = 6;
    CaptureOptions milli;
    // 150 times 0.001 is 0.15, which is below 10 and so appears with five decimals as "0.15000".
    milli.conversion = plugin::ScaledConversion(0.001);
    CaptureOptions onlyKpa;
    onlyKpa.conversion = plugin::ScaledConversion(0.001);
    // Narrows the conversion to kPa. The record in the other unit then takes the path where the
    // reading is shown as it came.
    onlyKpa.conversion.converts = [](int unit) { return unit == sim::code::kUnitKpa; };
    CaptureOptions threeDecimals;
    threeDecimals.readingText = [](double v) { return hart::FormatFloat(v, 3); };
    CaptureOptions variables;
    // Ignores both arguments, which shows that a form's own poll replaces the standard one even in
    // mode 1.
    variables.poll = [](std::uint8_t, std::uint8_t) { return CapturePoll{33, {9, 0, 1, 2}}; };
    CaptureOptions pausing;
    pausing.stopPause = 1000ms;
    struct Case {
        const char* what;
        CaptureOptions options;
        std::uint8_t pvUnit;
        const char* shown;   // null: not looked at
        CapturePoll firstPoll;
        std::vector<std::chrono::milliseconds> waits;   // the box's own waits on OK
    };
    const Case cases[] = {
        {"defaults: kPa in psi, FormatReading, command 200 with the mode, no pause", {}, kPsi, "21.7557",
         {200, {1}}, {}},
        {"a conversion of x0.001", milli, sim::code::kUnitKpa, "0.15000", {200, {1}}, {}},
        {"a unit the conversion does not take: the reading as it came", onlyKpa, kPsi, "150.000", {200, {1}}, {}},
        {"the reading in three decimals", threeDecimals, sim::code::kUnitKpa, "150.000", {200, {1}}, {}},
        {"command 33 in every mode", variables, sim::code::kUnitKpa, nullptr, {33, {9, 0, 1, 2}}, {}},
        {"a pause before the stop's wait", pausing, sim::code::kUnitKpa, "150.000", {200, {1}}, {1000ms}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Forgets the commands of the row before, so that front() below is this row's first poll.
        host_.ClearRecords();
        sim::pressure::ScriptPressures(host_.State(), {150.0f});
        hart::PluginTransport().Record().pvUnit = c.pvUnit;
        CValueCaptureDlg capture(ui::ResourceSet{"framework"}, c.options);
        capture.mode = 1;
        std::vector<std::chrono::milliseconds> waits;
        std::string shown;
        t::OnModal(CValueCaptureDlg::kTemplateId, [&](ui::Dialog& box) {
            ASSERT_TRUE(WaitFor([&] { return !host_.Commands().empty(); }));
            if (c.shown) {
                ASSERT_TRUE(WaitFor([&] { return OkEnabled(box); }));
            }
            shown = box.GetItemText(CValueCaptureDlg::kValueEdit);
            // Observed from just before the click, so that the list holds what the stop waits and
            // nothing from the opening. One entry of 1000 ms also shows that the repeated stop on
            // closing does not pause again.
            plugin::ObservePageWaits([&](std::chrono::milliseconds ms) { waits.push_back(ms); });
            // The row without an expected text does not wait for a reading, so OK may still be
            // off; the cancel then closes the box through the same stop.
            t::Click(box, OkEnabled(box) ? ui::kIdOk : ui::kIdCancel);
        });
        capture.DoModal();
        // Removed inside the loop, because the observer refers to this row's waits.
        plugin::ObservePageWaits({});
        if (c.shown) {
            EXPECT_EQ(shown, c.shown);
        }
        ASSERT_FALSE(host_.Commands().empty());
        EXPECT_EQ(host_.Commands().front(), c.firstPoll.command);
        EXPECT_EQ(host_.Requests().front(), c.firstPoll.request);
        EXPECT_EQ(waits, c.waits);
    }
}

// The popup's form that counts the readings the window thread showed.
class CountingCaptureDlg : public CValueCaptureDlg {
public:
    using CValueCaptureDlg::CValueCaptureDlg;
    int shown = 0;

protected:
    // Counts before passing the reading on. ShowNewest drops readings that come after a stop, so
    // those are not counted.
    void ShowValue(const hart::DeviceRecord& reading) override {
        ++shown;
        CValueCaptureDlg::ShowValue(reading);
    }
};

// Starves the window thread while the worker polls at full speed. Readings must replace one
// another in the single slot instead of piling up as tasks, and the one shown afterwards must be
// the newest.
TEST_F(ValueCaptureTest, AWindowThreadThatFallsBehindFindsOnlyTheNewestReadingWaiting) {
    // Readings 1 to 40 kPa, then 40 for ever; no pause between the polls.
    std::vector<float> script;
    for (int i = 1; i <= 40; ++i) script.push_back(static_cast<float>(i));
    sim::pressure::ScriptPressures(host_.State(), script);
    std::mutex m;
    std::condition_variable cv;
    int sends = 0;
    // Counts sends on the worker's thread and wakes holdFor. The count goes up before the
    // instrument answers, so the latest counted send may still be unanswered.
    SetHook([&](int) {
        std::lock_guard lock(m);
        ++sends;
        cv.notify_all();
    });
    // Holds the window thread, serving nothing, until the worker has sent
    // `more` further polls.
    auto holdFor = [&](int more) {
        // Blocks on the condition variable without serving posted tasks, which is what makes the
        // window thread fall behind. The wait gives up m, so the hook can go on counting.
        std::unique_lock lock(m);
        const int target = sends + more;
        return cv.wait_for(lock, 10s, [&] { return sends >= target; });
    };
    CountingCaptureDlg capture(ui::ResourceSet{"framework"}, CaptureOptions{0ms, false, ""});
    int most = 0, rounds = 0;
    t::OnModal(CValueCaptureDlg::kTemplateId, [&](ui::Dialog& box) {
        // Every scripted reading has been answered while nothing was served:
        // one waits, the newest, and one showing takes it.
        ASSERT_TRUE(holdFor(45));
        // The 45th send starts only after at least 44 polls have ended, more than the 40 scripted
        // readings. The waiting one is therefore 40, whatever was overwritten before it.
        EXPECT_EQ(capture.ReadingsWaiting(), 1);
        ui::ServePosted();
        // At least one and not exactly one, since a reading may already have been served while the
        // box was opening.
        EXPECT_GE(capture.shown, 1);
        EXPECT_EQ(box.GetItemText(CValueCaptureDlg::kValueEdit), "40.0000");
        // The window thread falling behind again and again, for half a minute
        // on the link's time scale: never more than one reading waits.
        const auto end = std::chrono::steady_clock::now() + plugin::PageTime(30000ms);
        while (std::chrono::steady_clock::now() < end) {
            ASSERT_TRUE(holdFor(5));
            // Five further sends mean at least four finished polls, so a reading is sure to be
            // waiting. That is why the maximum must be exactly 1 at the end, not merely at most 1.
            most = std::max(most, capture.ReadingsWaiting());
            ui::ServePosted();
            ++rounds;
        }
        t::Click(box, ui::kIdCancel);
    });
    EXPECT_EQ(capture.DoModal(), ui::kIdCancel);
    // Shows that the loop ran at all; without a round, the check on the maximum would say nothing
    // about repeated delays.
    EXPECT_GT(rounds, 0);
    EXPECT_EQ(most, 1);
    EXPECT_EQ(capture.ReadingsWaiting(), 0) << "the stop served what was posted";
}

}  // namespace
}  // namespace tvx::popups
