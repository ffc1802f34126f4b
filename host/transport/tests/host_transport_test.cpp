// The host's transport functions against the simulated Kestrin on a
// pseudo-terminal (timing scaled by TAVRIX_TIME_SCALE).
#include <gtest/gtest.h>

#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "fake_ui.h"
#include "hart_link.h"
#include "hart_sim.h"
#include "tvx/hart/codecs.h"
#include "tvx/hart/families/indexed_parameter_layouts.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/hart/request_writer.h"
#include "tvx/host/host_transport.h"

namespace tvx::host {
namespace host_transport_test {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::FakeUi;
using namespace std::chrono_literals;

// The simulator is started on this address and the transport is told the same one, so the two must
// agree. Being non-zero, it can also be told from the 0 that getPollingAddress returns while no
// transport is installed.
constexpr std::uint8_t kPolling = 3;

// The link's waits scaled down, unless the environment already says how.
const bool kTimeScaleSet = [] { return setenv("TAVRIX_TIME_SCALE", "0.3", 0) == 0; }();
constexpr auto kBound = 5000ms;

// Texts "<n>" show which keys a line is made of.
CmdWarnTexts NumberTexts() {
    CmdWarnTexts texts;
    // Keys run from 1 to kCmdWarnTextCount inclusive. An expected line such as "<33><26><30>"
    // therefore says that texts 33, 26 and 30 were joined in that order.
    for (int n = 1; n <= kCmdWarnTextCount; ++n) texts.Set(n, "<" + std::to_string(n) + ">");
    return texts;
}

// Four bytes, most significant first, as HART sends a float: 5.0f becomes 40 A0 00 00.
Bytes Float(float v) {
    Bytes b(4);
    hart::PutFloatBE(b.data(), v);
    return b;
}

// Appends to its own copy of the first argument and returns it, so nested calls build an answer
// from left to right and the named parts stay unchanged.
Bytes Cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Each test gets its own simulator, link and transport, with the instrument already identified and
// the recorded lines, positions, cursor changes and requests wiped. The test body acts as the
// user-interface thread: its commands reach FakeUi directly, while the updates of other threads
// wait for RunPosted.
class HostTransportOnSimulator : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        sim = sim::Simulator::StartModel("kestrin", kPolling, &error);
        // A fatal failure here skips the test body, but gtest still runs TearDown, which is why
        // TearDown checks sim before stopping it.
        ASSERT_TRUE(sim) << error;
        transport.SetUi(&ui);
        // A pseudo-terminal has no modem control lines, so the link gets its carrier signal from
        // the simulator, set before the port is opened.
        transport.WithLink([&](link::HartLink& l) { l.SetCarrierSource(sim->carrierSource()); });
        ASSERT_EQ(transport.OpenPort(sim->portPath()), 1);
        transport.SetPollingAddress(kPolling);
        // The search's identification gives the long address.
        ASSERT_EQ(transport.SendHartCommand(0), 1);
        // Queued tasks must run before the records are cleared; run later, they would put effects
        // of command 0 into the test's own lists.
        ui.RunPosted();
        ui.lines.clear();
        ui.positions.clear();
        ui.waitCursor.clear();
        sim->clearRequests();
    }
    void TearDown() override {
        // The C functions reach the transport through the installed pointer, and this transport
        // dies with the fixture. Uninstalling it keeps that pointer from outliving the object.
        InstallHostTransport(nullptr);
        transport.ClosePort();
        if (sim) sim->stop();
    }

    // The simulator answers `command` with `code`, `data` and `status`.
    void Answer(std::uint8_t command, std::uint8_t code, Bytes data, std::uint8_t status = 0) {
        // The lambda copies the arguments because it runs after Answer has returned. Registering a
        // command again replaces its answer, which lets a table of cases use command 1 with
        // several status bytes.
        sim->registerHandler(command, [=](sim::InstrumentState&, const sim::Request&) {
            sim::Reply reply;
            reply.responseCode = code;
            reply.data = data;
            reply.deviceStatus = status;
            return reply;
        });
    }
    // Reads the buffer of the calling thread, so it has to be called on the thread that sent the
    // command.
    Bytes LastAnswerData() {
        std::array<std::uint8_t, 128> buffer{};
        transport.GetHartResponse(buffer.data());
        // The first byte counts the response code, the device status and the data, so the data is
        // two shorter: a count of 6 gives 4 bytes, at indexes 3 to 6. A count of 2 or less gives
        // no data, where the unsigned subtraction could otherwise wrap.
        const std::size_t n = buffer[0] > 2 ? buffer[0] - 2u : 0u;
        return Bytes(buffer.begin() + 3, buffer.begin() + 3 + n);
    }

    std::unique_ptr<sim::Simulator> sim;
    FakeUi ui;
    // Declared before the transport, which is built from it. Members are destroyed in reverse
    // order, so the transport goes first, while the link and the ui it was given still exist.
    link::HartLink link;
    HostTransport transport{link, NumberTexts()};
};

// What each answer does to the result, the log and the host's record.
TEST_F(HostTransportOnSimulator, ResponseCodesAndStatusBits) {
    struct Case {
        const char* name;
        std::uint8_t command;
        std::uint8_t code;
        std::uint8_t status;
        Bytes data;
        int result;
        std::vector<std::string> lines;
    };
    const Bytes pv = Cat({12}, Float(5.0f));
    const Bytes range = Cat(Cat({12}, Float(80.0f)), Float(-20.0f));
    // Seventeen bytes: the second is the transfer function, the third the unit, then come upper
    // range, lower range and damping as floats, and two closing bytes that the record checks leave
    // alone.
    const Bytes info = Cat(Cat(Cat(Cat({0, 1, 12}, Float(80.0f)), Float(-20.0f)), Float(2.0f)), {0, 0});
    // Status 0x11 has bits 0 and 4 set, which gives texts 26 and 30 behind the lead-in 33; bit 5
    // alone (0x20) logs nothing. Code 9 to command 38 fails without a line because that pair has
    // no text. With code 64, text 25 stands in place of the lead-in, before text 32 for status bit
    // 7.
    const Case cases[] = {
        {"code 0, status 0x00", 1, 0, 0x00, pv, 1, {}},
        {"code 0, status 0x11", 1, 0, 0x11, pv, 1, {"(0) <33><26><30>"}},
        {"status 0x20 alone", 1, 0, 0x20, pv, 1, {}},
        {"code 7 to 35", 35, 7, 0x00, range, 0, {"(0) <6>"}},
        {"code 9 to 38", 38, 9, 0x00, {}, 0, {}},
        {"code 8 to 15: decoded", 15, 8, 0x00, info, 1, {}},
        {"code 64 with malfunction", 128, 64, 0x80, {}, 0, {"(0) <25><32>"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptying the log restarts its numbering, so each expected line begins with (0).
        transport.ClearLog();
        Answer(c.command, c.code, c.data, c.status);
        EXPECT_EQ(transport.SendHartCommand(c.command), c.result);
        EXPECT_EQ(ui.lines, c.lines);
        EXPECT_EQ(transport.LogLines(), c.lines);
        EXPECT_EQ(LastAnswerData(), c.data);
    }
    const hart::HostDeviceRecord record = transport.Record();
    EXPECT_EQ(record.pvValue, 5.0f);
    EXPECT_EQ(record.rangeUnit, 12);          // from command 15, answered with code 8
    EXPECT_EQ(record.upperRange, 80.0f);
    EXPECT_EQ(record.damping, 2.0f);
    EXPECT_EQ(record.transferFunction, 1);
    EXPECT_EQ(ui.offThreadCalls, 0);
    EXPECT_EQ(ui.PostedCount(), 0u);          // all of it on the user-interface thread
}

// The simulator's own answer first puts 100.0 into the record. The refused answer carries a
// complete payload with 80.0, so decoding it in spite of code 16 would show as a changed upper
// range.
TEST_F(HostTransportOnSimulator, FailingCodeLeavesTheHostRecord) {
    ASSERT_EQ(transport.SendHartCommand(15), 1);
    ASSERT_EQ(transport.Record().upperRange, 100.0f);
    const Bytes info = Cat(Cat(Cat(Cat({0, 1, 12}, Float(80.0f)), Float(-20.0f)), Float(2.0f)), {0, 0});
    Answer(15, 16, info);
    EXPECT_EQ(transport.SendHartCommand(15), 0);
    EXPECT_EQ(transport.Record().upperRange, 100.0f);
    EXPECT_EQ(ui.lines, (std::vector<std::string>{"(0) <22>"}));
}

TEST_F(HostTransportOnSimulator, FiftyFirstLineEmptiesTheLog) {
    // Code 2 gives text 1, so the fifty calls leave the lines (0) to (49). The refused command
    // after them has to empty the full log before it writes its own line, which is then (0) again.
    for (int i = 0; i < 50; ++i) transport.CheckAndLogResponse(35, 2, 0);
    ASSERT_EQ(ui.lines.size(), 50u);
    EXPECT_EQ(ui.lines.back(), "(49) <1>");
    Answer(35, 7, {});
    EXPECT_EQ(transport.SendHartCommand(35), 0);
    EXPECT_EQ(ui.clears, 1);
    EXPECT_EQ(ui.lines, (std::vector<std::string>{"(0) <6>"}));
    EXPECT_EQ(transport.LogLines(), ui.lines);
}

TEST_F(HostTransportOnSimulator, NoAnswerAtAll) {
    // A line already in the log shows that the no-answer line takes the next number. That line has
    // no space after its number, unlike a line about an answer.
    transport.CheckAndLogResponse(35, 2, 0);
    transport.SetProgressSteps(3);
    // No request gets a reply under this plan, so the link uses up its attempts and the simulator
    // records one frame for each.
    sim->setFaultPlan({}, sim::Fault::Silence);
    EXPECT_EQ(transport.SendHartCommand(1), 0);
    EXPECT_EQ(ui.lines, (std::vector<std::string>{"(0) <1>", "(1)<34>"}));
    EXPECT_EQ(ui.positions.back(), 0);
    EXPECT_EQ(transport.ProgressPosition(), 0);
    EXPECT_EQ(sim->requestsToUs().size(), 3u) << "three attempts";
}

// A refusal's code stays in the thread's buffer until the next command;
// a command with no answer leaves the buffer empty, never the code before.
TEST_F(HostTransportOnSimulator, NoAnswerEmptiesTheResponseBuffer) {
    Answer(202, 15, {});
    EXPECT_EQ(transport.SendHartCommand(202), 0);
    std::array<std::uint8_t, 128> buffer{};
    transport.GetHartResponse(buffer.data());
    // Byte 0 is the count and byte 1 the response code.
    EXPECT_EQ(buffer[1], 15);
    sim->setFaultPlan({}, sim::Fault::Silence);
    EXPECT_EQ(transport.SendHartCommand(202), 0);
    // Filled with a pattern first, so the zeros expected below must have been written by
    // GetHartResponse, across all 128 bytes.
    buffer.fill(0xAA);
    transport.GetHartResponse(buffer.data());
    EXPECT_EQ(buffer, (std::array<std::uint8_t, 128>{}));
}

TEST_F(HostTransportOnSimulator, ProgressOverThreeCommands) {
    transport.SetProgressSteps(3);
    // With three steps the bar stands at 50 after the first command and at 100 after the second;
    // the third ends the run and puts it back to 0.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(transport.SendHartCommand(1), 1);
    EXPECT_EQ(ui.positions, (std::vector<int>{50, 100, 0}));
    // The next command finds the bar at rest.
    ASSERT_EQ(transport.SendHartCommand(1), 1);
    EXPECT_EQ(ui.positions, (std::vector<int>{50, 100, 0}));
}

// Just two of the three steps are used, so the closing 0 comes from the failure and not from the
// count running out. The later success adds no position, because the reset also stops the run.
TEST_F(HostTransportOnSimulator, FailureResetsTheProgress) {
    transport.SetProgressSteps(3);
    ASSERT_EQ(transport.SendHartCommand(1), 1);
    Answer(35, 7, {});
    EXPECT_EQ(transport.SendHartCommand(35), 0);
    EXPECT_EQ(ui.positions, (std::vector<int>{50, 100, 0}));   // advanced, then reset
    ASSERT_EQ(transport.SendHartCommand(1), 1);
    EXPECT_EQ(ui.positions.size(), 3u);
}

TEST_F(HostTransportOnSimulator, IdentityGivesTheLongAddressOfTheNextFrame) {
    const hart::HostDeviceRecord record = transport.Record();
    EXPECT_EQ(record.manufacturerId, 0xC5);
    // The first address byte keeps the low six bits of the manufacturer id: 0xC5 & 0x3F is 0x05.
    // The device type and the three-byte device number follow.
    EXPECT_EQ(record.longAddress, (std::array<std::uint8_t, 5>{0x05, 0x0A, 0x12, 0x34, 0x56}));
    EXPECT_EQ(transport.GetPollingAddress(), kPolling);
    ASSERT_EQ(transport.SendHartCommand(1), 1);
    ASSERT_TRUE(sim->waitForRequests(1, kBound));
    const Bytes frame = sim->requestsToUs().back().frame;
    ASSERT_GE(frame.size(), 6u);
    // 0x82 opens a request with a long address. The first address byte goes out as 0x85 because
    // the primary master sets bit 7: 0x05 | 0x80.
    EXPECT_EQ(Bytes(frame.begin(), frame.begin() + 6), (Bytes{0x82, 0x85, 0x0A, 0x12, 0x34, 0x56}));
}

TEST_F(HostTransportOnSimulator, RequestIsTakenForOneCommandAndCutAt38) {
    Bytes data(50);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i);
    // The return value is the number of bytes taken, which tells the caller that 50 were cut to
    // 38.
    EXPECT_EQ(transport.SetHartRequest(50, data.data()), 38u);
    EXPECT_EQ(transport.SetHartRequest(4, nullptr), 0u);
    // Set once more, so the check of the first frame does not depend on what the null call did to
    // the earlier request.
    EXPECT_EQ(transport.SetHartRequest(50, data.data()), 38u);
    Answer(17, 0, {});
    transport.SendHartCommand(17);
    transport.SendHartCommand(17);
    ASSERT_TRUE(sim->waitForRequests(2, kBound));
    const auto requests = sim->requestsToUs();
    ASSERT_GE(requests.size(), 2u);
    // The first frame carries bytes 0 to 37 and the last carries none, since the first command
    // used the request up. Looking at front and back still works if a retry has repeated a frame
    // in between.
    EXPECT_EQ(requests.front().data, Bytes(data.begin(), data.begin() + 38));
    EXPECT_TRUE(requests.back().data.empty());
}

// A worker's transaction updates the window only through posted tasks: the
// user-interface thread can wait for the worker without serving them.
TEST_F(HostTransportOnSimulator, WorkerUpdatesArePostedAndNeverBlock) {
    Answer(1, 0, Cat({12}, Float(5.0f)), 0x11);
    int result = -1;
    std::thread worker([&] { result = transport.SendHartCommand(1); });
    worker.join();   // the user-interface thread waits, serving nothing
    EXPECT_EQ(result, 1);
    // The worker has already put the line into the transport's own log, while the window's copy
    // exists just as a queued task until RunPosted.
    EXPECT_TRUE(ui.lines.empty());
    EXPECT_EQ(transport.LogLines(), (std::vector<std::string>{"(0) <33><26><30>"}));
    EXPECT_GT(ui.RunPosted(), 0u);
    EXPECT_EQ(ui.lines, transport.LogLines());
    EXPECT_EQ(ui.waitCursor, (std::vector<bool>{true, false}));
    EXPECT_EQ(ui.offThreadCalls, 0);
}

// A line posted by a worker before the user empties the log does not come back.
TEST_F(HostTransportOnSimulator, ClearingDropsLinesPostedBefore) {
    Answer(35, 7, {});
    std::thread worker([&] { transport.SendHartCommand(35); });
    worker.join();
    // Called between the worker's post and RunPosted, so the line's task is still queued when the
    // log is emptied and must add nothing when it runs.
    transport.ClearLog();
    ui.RunPosted();
    EXPECT_TRUE(ui.lines.empty());
    EXPECT_TRUE(transport.LogLines().empty());
}

// Two threads at once: whole transactions one after another, and each thread
// sends its own request and reads its own answer.
TEST_F(HostTransportOnSimulator, TwoThreadsSendingAtOnce) {
    constexpr int kEach = 5;
    std::atomic<int> failures{0};
    std::promise<void> go;
    // Both senders block on this future until go is set, so their loops start together and the
    // transactions really compete.
    std::shared_future<void> start = go.get_future().share();
    auto sender = [&](float damping) {
        start.wait();
        const Bytes request = Float(damping);
        for (int i = 0; i < kEach; ++i) {
            // The yield gives the other thread a chance to set its own request before this one is
            // sent. If the request or the answer were shared between threads, 1.0 and 2.0 would
            // get mixed here.
            transport.SetHartRequest(4, request.data());
            std::this_thread::yield();
            if (transport.SendHartCommand(34) != 1) ++failures;
            if (LastAnswerData() != request) ++failures;   // the echo of this thread's request
        }
    };
    std::thread a(sender, 1.0f);
    std::thread b(sender, 2.0f);
    go.set_value();
    a.join();
    b.join();
    EXPECT_EQ(failures.load(), 0);
    // Every frame whole and one thread's own (a retry repeats its frame).
    const auto requests = sim->requestsToUs();
    // Two threads with five commands each make at least ten frames; retries can add more, so the
    // counts are lower bounds.
    ASSERT_GE(requests.size(), 2u * kEach);
    int ones = 0;
    for (const auto& r : requests) {
        EXPECT_EQ(r.command, 34);
        EXPECT_TRUE(r.data == Float(1.0f) || r.data == Float(2.0f));
        ones += r.data == Float(1.0f);
    }
    EXPECT_GE(ones, kEach);
    ui.RunPosted();
    EXPECT_EQ(ui.offThreadCalls, 0);
}

// Closing the port waits for the transaction in progress, and a command
// without a port fails at once with the no-answer line.
TEST_F(HostTransportOnSimulator, ClosingThePortWaitsForTheTransaction) {
    // The async policy is needed: a deferred call would not start before get(), and no request
    // would reach the simulator for the wait below.
    std::future<int> inFlight = std::async(std::launch::async, [&] { return transport.SendHartCommand(1); });
    // Once the simulator has the request, the transaction is under way, so ClosePort is called in
    // the middle of it.
    ASSERT_TRUE(sim->waitForRequests(1, kBound));
    EXPECT_EQ(transport.ClosePort(), 1);
    EXPECT_EQ(inFlight.get(), 1) << "the transaction ran to its end";
    const std::size_t sent = sim->requestsToUs().size();
    // The posted updates of the finished transaction are served first and then cleared, so they
    // cannot mix with the line of the command sent without a port.
    ui.RunPosted();
    ui.lines.clear();
    transport.ClearLog();
    EXPECT_FALSE(transport.HasOpenPort());
    EXPECT_EQ(transport.SendHartCommand(1), 0);
    // Zero attempts and an unchanged request count both show that nothing was sent.
    EXPECT_EQ(transport.WithLink([](link::HartLink& l) { return l.LastOutcome().attemptsUsed; }), 0);
    EXPECT_EQ(ui.lines, (std::vector<std::string>{"(0)<34>"}));
    EXPECT_EQ(sim->requestsToUs().size(), sent);
}

TEST_F(HostTransportOnSimulator, TheWindowsAreServedInTheWaitsOfTheirThreadAndStartNoTransactionThere) {
    // Served from the user-interface thread's transaction; what runs there
    // cannot start a transaction inside it.
    int nested = -1;
    // The -1 marks that no nested call has finished yet. The first one stores its result, and
    // later serves then do nothing.
    ui.onServe = [&] {
        if (nested < 0) nested = transport.SendHartCommand(1);
    };
    EXPECT_EQ(transport.SendHartCommand(1), 1);
    EXPECT_GT(ui.serves, 2);
    EXPECT_EQ(nested, 0);
    // One frame, the outer command's: the nested call was turned away before it sent anything.
    EXPECT_EQ(sim->requestsToUs().size(), 1u);
    // A worker's transaction serves nothing.
    const int before = ui.serves;
    std::thread worker([&] { EXPECT_EQ(transport.SendHartCommand(1), 1); });
    worker.join();
    EXPECT_EQ(ui.serves, before);
    EXPECT_EQ(ui.offThreadCalls, 0);
    // The handler refers to the local variable nested, so it is removed before the test body ends;
    // TearDown still works with this transport and ui.
    ui.onServe = nullptr;
    ui.RunPosted();
}

TEST_F(HostTransportOnSimulator, TheFiveCFunctions) {
    const hart::HartCallbacks callbacks = HostHartCallbacks();
    ASSERT_TRUE(callbacks.Complete());
    std::array<std::uint8_t, 128> buffer{};
    buffer.fill(0xEE);
    // Nothing installed: every call fails at once.
    EXPECT_EQ(callbacks.sendHartCommand(1), 0);
    callbacks.getHartResponse(buffer.data());
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(callbacks.getPollingAddress(), 0);
    EXPECT_TRUE(sim->requestsToUs().empty());

    // The callbacks were fetched before this call and work after it, so they look up the installed
    // transport at the time of each call.
    InstallHostTransport(&transport);
    // These bytes are 2.0 as a big-endian float. The answer echoes them, and its count is 6: four
    // data bytes plus response code and device status.
    const std::uint8_t request[] = {0x40, 0x00, 0x00, 0x00};
    EXPECT_EQ(callbacks.setHartRequest(4, request), 4u);
    EXPECT_EQ(callbacks.sendHartCommand(34), 1);
    callbacks.getHartResponse(buffer.data());
    EXPECT_EQ(buffer[0], 6);
    EXPECT_EQ(Bytes(buffer.begin() + 3, buffer.begin() + 7), Bytes(request, request + 4));
    EXPECT_EQ(callbacks.getPollingAddress(), kPolling);
    // A single step shows 100 at once. The earlier command did not move the bar, as no progress
    // was running.
    callbacks.setProgressSteps(1);
    EXPECT_EQ(ui.positions, (std::vector<int>{100}));
}

// The plug-in's RunHartCommand over the host's functions: the plug-in's own
// rule on top of the host's.
TEST_F(HostTransportOnSimulator, PluginResponseCodeRule) {
    InstallHostTransport(&transport);
    // Each command passes through both layers: the plug-in calls the host's functions, these call
    // the installed transport, and the plug-in then judges the code again.
    hart::HartTransport plugin;
    plugin.Attach(HostHartCallbacks());
    struct Case {
        const char* name;
        std::uint8_t command;
        std::uint8_t code;
        Bytes data;
        int result;
        std::vector<std::string> lines;
    };
    const Bytes damping = Float(2.0f);
    const Bytes range = Cat(Cat({12}, Float(80.0f)), Float(-20.0f));
    // Codes 1 and 8 pass the host, so the log stays empty even where the plug-in returns 0. The
    // plug-in's verdict depends on the command: code 8 fails for 34 but is accepted for 35 and
    // 130.
    const Case cases[] = {
        {"code 8 to 34: host passes, plug-in fails", 34, 8, damping, 0, {}},
        {"code 8 to 35: accepted and decoded", 35, 8, range, 1, {}},
        {"code 1 to 1: host passes, plug-in fails", 1, 1, Cat({12}, Float(5.0f)), 0, {}},
        {"code 8 to 130: accepted", 130, 8, {0x01}, 1, {}},
        {"code 1 to 131: accepted", 131, 1, {0x01}, 1, {}},
        {"code 6 to 130: the host fails it", 130, 6, {}, 0, {"(0) <5>"}},
        {"code 9 to 131: the host fails it", 131, 9, {}, 0, {}},
        {"code 0 to 34: decoded", 34, 0, damping, 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        transport.ClearLog();
        // Starting values that none of the answers contain, so a decoded 2.0 or 80.0 can be told
        // from a field left alone.
        plugin.Record().damping = 0.25f;
        plugin.Record().upperRange = 0.0f;
        Answer(c.command, c.code, c.data);
        EXPECT_EQ(plugin.RunHartCommand(c.command), c.result);
        EXPECT_EQ(ui.lines, c.lines);
        if (c.command == 34) {
            EXPECT_EQ(plugin.Record().damping, c.result ? 2.0f : 0.25f);
        }
        if (c.command == 35) {
            EXPECT_EQ(plugin.Record().upperRange, 80.0f);
            EXPECT_EQ(plugin.Record().lowerRange, -20.0f);
            EXPECT_EQ(plugin.Record().pvUnit, 12);
        }
    }
}

// An answer the host took whole and the plug-in's decoder refused: one
// line as for the host's own short answers, and the progress ended.
TEST_F(HostTransportOnSimulator, AnAnswerAPluginsDecoderRefusesIsLoggedOnceAndEndsTheProgress) {
    InstallHostTransport(&transport);
    // Given a decoder for the indexed parameter commands, this plug-in checks the answer to 144
    // against the parameter it asked for.
    hart::HartTransport plugin{hart::ResponseDecoder<hart::DeviceRecord>(
        hart::IndexedParameterLayouts<hart::DeviceRecord>::kCommands)};
    plugin.Attach(HostHartCallbacks());
    const std::string line = "(0) <35> 3 <36> 144: <37>";
    struct Case {
        const char* name;
        Bytes answer;
    };
    // The host accepts both answers, as their code is 0. The second names the lower trim while the
    // request asks for the upper trim; its last four bytes are 250.0.
    const Case cases[] = {
        {"no data", {}},
        {"another parameter", {hart::kParameterLowerTrim, 12, 0x43, 0x7A, 0x00, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        transport.ClearLog();
        ui.RunPosted();
        ui.positions.clear();
        Answer(144, 0, c.answer);
        plugin.StartProgress(3);
        // Moves the three-step progress off its start, so it is still running when 144 is refused
        // and the final 0 has to come from the refusal.
        ASSERT_EQ(plugin.RunHartCommand(1), 1);
        EXPECT_EQ(plugin.Send(144, hart::RequestWriter().Byte(hart::kParameterUpperTrim)), 0);
        ui.RunPosted();
        EXPECT_EQ(ui.lines, (std::vector<std::string>{line}));
        EXPECT_EQ(transport.ProgressPosition(), 0);
        ASSERT_FALSE(ui.positions.empty());
        EXPECT_EQ(ui.positions.back(), 0);
    }
    // A refusal after a failed command, or a second one, adds no line.
    transport.ClearLog();
    ui.RunPosted();
    Answer(35, 7, {});
    EXPECT_EQ(transport.SendHartCommand(35), 0);
    // A refusal is reported through the step-count function with a special value. Here command 35
    // has already failed and logged its line, so neither report may add another.
    transport.SetProgressSteps(kHartAnswerRefused);
    transport.SetProgressSteps(kHartAnswerRefused);
    ui.RunPosted();
    EXPECT_EQ(ui.lines, (std::vector<std::string>{"(0) <6>"}));
}

}  // namespace
}  // namespace host_transport_test
}  // namespace tvx::host
