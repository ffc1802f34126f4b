// The plug-in's transport against a scripted host.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <cmath>
#include <limits>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "tvx/hart/codecs.h"
#include "tvx/hart/families/alarm_limit_layouts.h"
#include "tvx/hart/families/elvaro_layouts.h"
#include "tvx/hart/families/fenrow_layouts.h"
#include "tvx/hart/families/float_flow_layouts.h"
#include "tvx/hart/families/flow_layouts.h"
#include "tvx/hart/families/indexed_parameter_layouts.h"
#include "tvx/hart/families/level_layouts.h"
#include "tvx/hart/families/lumvar_layouts.h"
#include "tvx/hart/families/pressure_layouts.h"
#include "tvx/hart/families/quellan_layouts.h"
#include "tvx/hart/families/range_unit_layouts.h"
#include "tvx/hart/families/savrent_layouts.h"
#include "tvx/hart/families/target_layouts.h"
#include "tvx/hart/families/temperature_layouts.h"
#include "tvx/hart/families/vibration_layouts.h"
#include "tvx/hart/families/vortex_layouts.h"
#include "tvx/hart/families/vostrel_layouts.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/hart/request_keys.h"
#include "tvx/hart/request_writer.h"

namespace tvx::hart {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A host that answers every command with the answer set for it and records
// what it was asked. One at a time: the tests below never run two.
struct ScriptedHost {
    // What the host gives back for one command. With sendResult 0 Send returns before it touches
    // the buffer, so code, status and data then play no part.
    struct Answer {
        int sendResult = 1;
        std::uint8_t code = 0;
        std::uint8_t status = 0;
        Bytes data;
    };
    // Taken by Send, Response, Request, Progress and Reset. Polling and a test's own writes to
    // answers go without it, so a test has to set its answers before it starts threads.
    std::mutex mutex;
    Answer answers[256];
    std::array<std::uint8_t, 128> buffer{};
    std::vector<std::pair<int, Bytes>> sent;   // (command, request data)
    // Filled by Request, copied into the log by Send and then emptied, so a command is logged only
    // with the data handed over for it.
    Bytes pendingRequest;
    std::vector<int> progressSteps;
    int pollingAddress = 3;

    // The callbacks are static functions with no argument that names a host, so they all reach
    // this single one. Its state carries over from test to test until Reset.
    static ScriptedHost& Get() { static ScriptedHost host; return host; }
    // pollingAddress is not put back here; a test that changes it restores it itself.
    void Reset() {
        std::lock_guard lock(mutex);
        for (auto& a : answers) a = {};
        buffer = {};
        sent.clear();
        pendingRequest.clear();
        progressSteps.clear();
    }

    static int Send(int command) {
        auto& h = Get();
        std::lock_guard lock(h.mutex);
        // Logged before the result is looked up, so a command that the host fails still counts as
        // sent. An empty log therefore proves that the transport never called.
        h.sent.emplace_back(command, h.pendingRequest);
        h.pendingRequest.clear();
        const Answer& a = h.answers[command & 0xFF];
        if (a.sendResult == 0) return 0;
        // The count covers the code and status as well as the data: four data bytes give 6. With
        // the three leading bytes, at most 125 data bytes fit the buffer of 128.
        h.buffer[0] = static_cast<std::uint8_t>(a.data.size() + 2);
        h.buffer[1] = a.code;
        h.buffer[2] = a.status;
        std::copy(a.data.begin(), a.data.end(), h.buffer.begin() + 3);   // the rest stays as it was
        return 1;
    }
    static void Response(std::uint8_t* out) {
        auto& h = Get();
        std::lock_guard lock(h.mutex);
        std::copy(h.buffer.begin(), h.buffer.end(), out);
    }
    static std::uint32_t Request(std::uint32_t length, const std::uint8_t* data) {
        auto& h = Get();
        std::lock_guard lock(h.mutex);
        const std::uint32_t n = std::min<std::uint32_t>(length, 38);
        h.pendingRequest.assign(data, data + n);
        return n;
    }
    static int Polling() { return Get().pollingAddress; }
    static void Progress(int n) {
        auto& h = Get();
        std::lock_guard lock(h.mutex);
        h.progressSteps.push_back(n);
    }
    static HartCallbacks Callbacks() { return {Send, Response, Request, Polling, Progress}; }
};

class HartTransportTest : public ::testing::Test {
protected:
    // The fixture, and with it the transport, is made new for each test, while the host is shared
    // and has to be emptied first.
    void SetUp() override {
        host().Reset();
        transport.Attach(ScriptedHost::Callbacks());
    }
    ScriptedHost& host() { return ScriptedHost::Get(); }
    // Scripts a successful send. For a host failure a test sets sendResult to 0 in answers
    // directly. The command is used as the index without masking, so it must lie in 0 to 255.
    void Answer(int command, std::uint8_t code, Bytes data, std::uint8_t status = 0) {
        host().answers[command] = {1, code, status, std::move(data)};
    }
    HartTransport transport;
};

const Bytes kDampingAnswer = {0x40, 0x00, 0x00, 0x00};                               // 2.0 s
// Nine bytes in the order unit, upper range, lower range, with each float's most significant byte
// first: 42 C8 00 00 is 100.
const Bytes kRangeAnswer = {0x0C, 0x42, 0xC8, 0x00, 0x00, 0xC2, 0x48, 0x00, 0x00};   // kPa, 100, -50

// The plug-in's judgement of response codes that the host let through.
TEST(AcceptResponseCode, Table) {
    struct Case { int command; std::uint8_t code; bool accepted; };
    // Command 202 falls under the default rule, so code 8 fails it although the same code passes
    // 130. The last row shows that bits above the low byte of the command do not matter.
    const Case cases[] = {
        {34, 0, true},  {34, 8, false}, {34, 1, false}, {34, 17, false}, {34, 33, false},
        {35, 0, true},  {35, 8, true},  {35, 9, true},  {35, 127, true},
        {130, 0, true}, {130, 8, true}, {130, 2, false}, {130, 5, false}, {130, 7, false},
        {130, 9, false}, {131, 6, true}, {131, 9, false}, {131, 3, true},
        {1, 0, true},   {1, 8, false},  {202, 8, false}, {256 + 35, 8, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AcceptResponseCode(c.command, c.code), c.accepted)
            << "command " << c.command << " code " << int(c.code);
    }
}

// RunHartCommand end to end: the code rule decides the result and whether
// the record changes.
TEST_F(HartTransportTest, ResponseCodeRuleDecidesResultAndDecode) {
    // result and decoded are kept apart because a command can succeed without a field to check:
    // 130 with code 8 returns 1, yet the loop looks at no field for it.
    struct Case {
        const char* name;
        int command;
        int sendResult;
        std::uint8_t code;
        Bytes data;
        int result;
        bool decoded;
    };
    const Case cases[] = {
        {"code 8 to 34 fails, damping kept", 34, 1, 8, kDampingAnswer, 0, false},
        {"code 0 to 34 succeeds", 34, 1, 0, kDampingAnswer, 1, true},
        {"code 8 to 35 succeeds, range decoded", 35, 1, 8, kRangeAnswer, 1, true},
        {"host failure to 35", 35, 0, 0, kRangeAnswer, 0, false},
        {"code 8 to 130 succeeds", 130, 1, 8, {0x01}, 1, false},
        {"code 9 to 131 fails", 131, 1, 9, {0x01}, 0, false},
        {"host failure (code 6) to 130", 130, 0, 6, {}, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The record outlives a command, so each case starts from an empty one. The 0.5 is a
        // marker: a decoded damping answer replaces it with 2.0, a failed command leaves it.
        transport.Record() = DeviceRecord{};
        transport.Record().damping = 0.5f;
        // Written directly because Answer() cannot script a failed send.
        host().answers[c.command] = {c.sendResult, c.code, 0, c.data};
        EXPECT_EQ(transport.RunHartCommand(c.command), c.result);
        const DeviceRecord& r = transport.Record();
        if (c.command == 34) {
            EXPECT_EQ(r.damping, c.decoded ? 2.0f : 0.5f);
        }
        if (c.command == 35) {
            EXPECT_EQ(r.upperRange, c.decoded ? 100.0f : 0.0f);
            EXPECT_EQ(r.lowerRange, c.decoded ? -50.0f : 0.0f);
            EXPECT_EQ(r.pvUnit, c.decoded ? 12 : 0);
        }
        // The code and status are cleared with the buffers either way.
        EXPECT_EQ(transport.LastExchange().responseCode, 0);
        EXPECT_EQ(transport.LastExchange().requestLength, 0);
    }
}

// RunHartCommand zeroes the length and the start of the request buffer when it ends, so the second
// run hands the host a length of 0 and is logged without data.
TEST_F(HartTransportTest, RequestGoesWithItsCommandOnly) {
    Answer(34, 0, kDampingAnswer);
    // SetRequestFloat writes bytes but not the length. Without this line the host would be given a
    // length of 0 and log an empty request.
    transport.SetRequestLength(4);
    ASSERT_EQ(transport.SetRequestFloat(0, 2.0f), 1);
    EXPECT_EQ(transport.RunHartCommand(34), 1);
    EXPECT_EQ(transport.RunHartCommand(34), 1);   // nothing set: no data
    ASSERT_EQ(host().sent.size(), 2u);
    EXPECT_EQ(host().sent[0].second, (Bytes{0x40, 0x00, 0x00, 0x00}));
    EXPECT_TRUE(host().sent[1].second.empty());
    // The cleared part of the request buffer is zero again.
    EXPECT_EQ(transport.LastExchange().requestData[0], 0);
}

TEST_F(HartTransportTest, GuardedRequest) {
    Bytes block(18, 0);   // a whole calibration block
    block[1] = 0x19;
    block[2] = 0x05;
    Answer(202, 0, block);
    // Five bytes: two of guard, the one set at index 2, and two that nothing has written and that
    // are therefore still zero. The expected guard is taken from RequestGuard(), so the test holds
    // whatever key is loaded.
    transport.SetRequestLength(5);
    transport.SetRequestGuard();
    transport.SetRequestByte(2, 0);
    EXPECT_EQ(transport.RunHartCommand(202), 1);
    ASSERT_EQ(host().sent.size(), 1u);
    EXPECT_EQ(host().sent[0].second, (Bytes{RequestGuard()[0], RequestGuard()[1], 0, 0, 0}));
}

// The guard is the program folder's setting, read when the host hands the
// transport over.
TEST_F(HartTransportTest, TheGuardComesFromKeysIniAtAttach) {
    std::string folder = (std::filesystem::temp_directory_path() / "tavrix_transport_keys_XXXXXX").string();
    // mkdtemp writes the final name over the X characters in place, which is why the template is
    // kept in a writable string.
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    // The stream is a temporary and closes at the end of the statement, so the file is complete on
    // disk before Attach reads it.
    std::ofstream(folder + "/Keys.ini") << "[REQUEST KEYS]\r\nRequestGuard=0x3C 0xC3\r\n";
    const char* before = std::getenv("TAVRIX_PROGRAM_DIR");
    // Copied at once, because the pointer from getenv may no longer be valid after setenv has
    // changed the variable.
    const std::string saved = before ? before : "";
    ::setenv("TAVRIX_PROGRAM_DIR", folder.c_str(), 1);
    // SetUp has already attached once, but before the variable pointed to this folder; only a new
    // Attach loads the keys written here.
    transport.Attach(ScriptedHost::Callbacks());
    if (before) ::setenv("TAVRIX_PROGRAM_DIR", saved.c_str(), 1);
    else ::unsetenv("TAVRIX_PROGRAM_DIR");
    std::filesystem::remove_all(folder);

    // The folder is already gone at this point: the guard used below comes from what Attach
    // loaded, not from the file.
    Answer(202, 0, Bytes(18, 0));
    transport.SetRequestLength(5);
    transport.SetRequestGuard();
    EXPECT_EQ(transport.RunHartCommand(202), 1);
    LoadRequestKeys(std::filesystem::path(folder) / "none");   // the default again for later tests
    ASSERT_EQ(host().sent.size(), 1u);
    EXPECT_EQ(host().sent[0].second, (Bytes{0x3C, 0xC3, 0, 0, 0}));
}

// The buffer has 128 bytes, so 127 is the last index for a byte. A float takes four, so 124 is its
// last start (124 to 127); from 125 it would reach index 128.
TEST_F(HartTransportTest, RequestWritesOutsideTheBufferAreRefused) {
    EXPECT_EQ(transport.SetRequestByte(127, 1), 1);
    EXPECT_EQ(transport.SetRequestByte(128, 1), 0);
    EXPECT_EQ(transport.SetRequestFloat(124, 1.0f), 1);
    EXPECT_EQ(transport.SetRequestFloat(125, 1.0f), 0);
}

// A value that is not a number never reaches the instrument.
TEST_F(HartTransportTest, NonFiniteFloatFailsTheCommandWithoutSending) {
    // A good answer is scripted, so the failures below can only come from the transport's own
    // refusal and not from the host.
    Answer(34, 0, kDampingAnswer);
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                      -std::numeric_limits<float>::infinity()}) {
        // Set again on each round, since the failed command before it has cleared the length
        // together with the refusal.
        transport.SetRequestLength(4);
        EXPECT_EQ(transport.SetRequestFloat(0, bad), 0);
        EXPECT_EQ(transport.RunHartCommand(34), 0);
    }
    EXPECT_TRUE(host().sent.empty());
    // The refusal covers that one command only.
    transport.SetRequestLength(4);
    transport.SetRequestFloat(0, 2.0f);
    EXPECT_EQ(transport.RunHartCommand(34), 1);
}

// An answer without data (byte count 2) leaves the earlier data bytes in the
// buffer; the decoder must not take them.
TEST_F(HartTransportTest, AnAnswerWithoutDataFailsAndDecodesNothing) {
    Answer(34, 0, kDampingAnswer);
    ASSERT_EQ(transport.RunHartCommand(34), 1);
    // A marker that the scripted answer cannot produce: had the old data bytes been decoded again,
    // the field would read 2.0.
    transport.Record().damping = 7.0f;
    // The host now reports a byte count of 2 but leaves the 0x40 of the earlier answer in its
    // buffer, so the stale data really does reach the transport again.
    Answer(34, 0, {});
    EXPECT_EQ(transport.RunHartCommand(34), 0);
    EXPECT_EQ(transport.Record().damping, 7.0f);
    EXPECT_EQ(transport.ByteCount(), 2);
    EXPECT_EQ(transport.ResponseData()[0], 0x40);   // kept from the last answer with data
    EXPECT_EQ(transport.LastAnswerData().size(), 0u);
}

// Every family's decoded commands: an answer without data (byte count 2)
// or naming another index or block than the request's fails the command, changes
// no field, and tells the host once, so that it logs the answer and ends
// its progress; an answer the layout takes whole does neither.
TEST_F(HartTransportTest, EveryShortOrMismatchedAnswerOfEveryFamilyIsRefusedToTheHostOnce) {
    using R = DeviceRecord;
    using V = VortexLayouts<R>;
    using FF = FloatFlowLayouts<R>;
    // These rows are gathered here so that the loop below can treat them like the table of a
    // family.
    const DecodedCommand<R> vortex[] = {
        {V::kReadMedium, &V::kMediumPage, 0},   {V::kWriteParameter, &V::kParameterEcho, 0},
        {V::kReadVortexConfig, &V::kVortexConfig, 0}, {201, &V::kCalBlock, 2}, {202, &V::kCalBlock, 0},
        {44, &V::kPvUnit, 0},                   {FF::kReadMedium, &FF::kMediumPage, 0},
        {FF::kReadFlowConfig, &FF::kFlowConfig, 0}, {FF::kWriteParameter, &FF::kParameterEcho, 0},
    };
    struct Family {
        const char* name;
        std::span<const DecodedCommand<R>> commands;
    };
    const Family families[] = {
        {"standard", StandardDecodedCommands()},
        {"pressure", PressureLayouts<R>::kCommands},
        {"Lumvar", LumvarLayouts<R>::kCommands},
        {"range unit", RangeUnitLayouts<R>::kCommands},
        {"alarm limits", AlarmLimitLayouts<R>::kCommands},
        {"Savrent", SavrentLayouts<R>::kCommands},
        {"Fenrow", FenrowLayouts<R>::kCommands},
        {"temperature", TemperatureLayouts<R>::kCommands},
        {"temperature factory blocks", TemperatureLayouts<R>::kFactoryBlockCommands},
        {"vibration", VibrationLayouts<R>::kCommands},
        {"level", LevelLayouts<R>::kCommands},
        {"Quellan", QuellanLayouts<R>::kCommands},
        {"Rostiv", RostivLayouts<R>::kCommands},
        {"Vostrel", VostrelLayouts<R>::kCommands},
        {"Elvaro", ElvaroLayouts<R>::kCommands},
        {"target", TargetLayouts<R>::kCommands},
        {"capacitive target", CapacitiveTargetLayouts<R>::kCommands},
        {"flow", FlowLayouts<R>::kCommands},
        {"vortex and float flow", vortex},
        {"indexed parameters", IndexedParameterLayouts<R>::kCommands},
    };
    for (const Family& f : families) {
        int refused = 0;
        for (const DecodedCommand<R>& c : f.commands) {
            SCOPED_TRACE(std::string(f.name) + ", command " + std::to_string(c.command));
            // The decoder gets just this one row, so no other row of the family can take the
            // answer. The span points at the family's own table, which outlives the transport.
            HartTransport t{ResponseDecoder<R>(std::span(&c, 1))};
            t.Attach(ScriptedHost::Callbacks());
            // Emptied for each command, so that the signals counted below belong to this one
            // alone.
            host().Reset();
            // A request that names what it asks for where the command echoes it.
            const Bytes request(c.echoed < 0 ? 0 : static_cast<std::size_t>(c.echoed) + 1, 0x07);
            // Applies the layout to no data at all. If it is complete even then, it needs no field
            // and the empty answer counts as whole, unless the command has to echo a request byte,
            // which an empty answer cannot do.
            const bool whole = ApplyLayout(*c.layout, c.base, ByteReader{}, t.Record()).Complete() &&
                               (c.echoed < 0);
            // The trial run above was given this record to write to, so it is emptied before the
            // real command.
            t.Record() = R{};
            Answer(c.command, 0, {});
            t.SetRequest(request);
            EXPECT_EQ(t.RunHartCommand(c.command), whole ? 1 : 0);
            // Counts only the refusal value, so another progress call from the transport would not
            // be mistaken for one.
            const int signals = static_cast<int>(std::count(host().progressSteps.begin(), host().progressSteps.end(),
                                                            kHartAnswerRefused));
            EXPECT_EQ(signals, whole ? 0 : 1);
            refused += whole ? 0 : 1;
        }
        // If every row of a family counted as whole, the loop would have tested no refusal; at
        // least one row has to be refused.
        EXPECT_GT(refused, 0) << f.name;
    }
    // Mervale's upper trim asked, the lower trim's answer given: refused,
    // the lower trim's field untouched.
    HartTransport t{ResponseDecoder<R>(IndexedParameterLayouts<R>::kCommands)};
    t.Attach(ScriptedHost::Callbacks());
    host().Reset();
    // Must survive the refused answer. The scripted bytes 43 7A 00 00 are 250.0, which the field
    // takes only once the lower trim itself is asked for.
    t.Record().lowerTrimValue = 1.0f;
    Answer(144, 0, {kParameterLowerTrim, 12, 0x43, 0x7A, 0x00, 0x00});
    // The parameter is named in the first request byte and again in the first answer byte; the two
    // have to agree before anything is decoded.
    t.SetRequest(Bytes{kParameterUpperTrim});
    EXPECT_EQ(t.RunHartCommand(144), 0);
    EXPECT_EQ(t.Record().lowerTrimValue, 1.0f);
    EXPECT_EQ(host().progressSteps, (std::vector<int>{kHartAnswerRefused}));
    t.SetRequest(Bytes{kParameterLowerTrim});
    EXPECT_EQ(t.RunHartCommand(144), 1);
    EXPECT_EQ(t.Record().lowerTrimValue, 250.0f);
    // Block 5 asked, block 3 answered: refused, the record's block untouched.
    HartTransport blocks{ResponseDecoder<R>(PressureLayouts<R>::kCommands)};
    blocks.Attach(ScriptedHost::Callbacks());
    host().Reset();
    Bytes answer(18, 0);
    // The answer names its block in byte 0, the request in byte 2. Asked for 5, an answer of 3 is
    // refused; asked for 3, the same answer is taken.
    answer[0] = 3;
    Answer(202, 0, answer);
    blocks.SetRequest(Bytes{0x5A, 0x5A, 5, 0, 0});
    EXPECT_EQ(blocks.RunHartCommand(202), 0);
    EXPECT_EQ(blocks.Record().calBlock.blockNumber, 0);
    EXPECT_EQ(host().progressSteps, (std::vector<int>{kHartAnswerRefused}));
    blocks.SetRequest(Bytes{0x5A, 0x5A, 3, 0, 0});
    EXPECT_EQ(blocks.RunHartCommand(202), 1);
    EXPECT_EQ(blocks.Record().calBlock.blockNumber, 3);
    // The float flowmeters' medium record: the gas record asked, the
    // liquid record answered (its first unit 91, not 92): refused, the
    // record's pairs untouched; each record asked and answered is taken.
    HartTransport medium{ResponseDecoder<R>(FlowLayouts<R>::kCommands)};
    medium.Attach(ScriptedHost::Callbacks());
    // Both answers carry kMediumLiquid at index 1, so that byte cannot tell them apart. The unit
    // at index 2 does: 91 in the liquid record, 92 in the gas record.
    const Bytes liquid = {0x07, kMediumLiquid, 91, 0x3F, 0x7F, 0x7C, 0xEE, 91, 0x40, 0xFC, 0xCC, 0xCD, 0, 0, 0, 0, 0};
    const Bytes gas = {0x07, kMediumLiquid, 92, 0x3F, 0xA5, 0x1E, 0xB8, 237, 0x3F, 0, 0, 0, 35, 0x43, 0x92, 0x93, 0x33};
    struct MediumCase {
        std::uint8_t asked;
        // Held by reference, which works because liquid and gas are named objects that outlive the
        // loop.
        const Bytes& answer;
        int result;
        float value1;
    };
    for (const MediumCase& c : {MediumCase{kMediumGas, liquid, 0, 5.0f}, MediumCase{kMediumLiquid, gas, 0, 5.0f},
                                MediumCase{kMediumGas, gas, 1, 1.29f}, MediumCase{kMediumLiquid, liquid, 1, 0.998f}}) {
        SCOPED_TRACE(int{c.asked});
        host().Reset();
        // Put back on every round, since an accepted answer leaves its own value in the record and
        // would hide whether the next one was refused.
        medium.Record().mediumRecord.value1 = 5.0f;
        Answer(144, 0, c.answer);
        medium.SetRequest(Bytes{c.asked});
        EXPECT_EQ(medium.RunHartCommand(144), c.result);
        // The accepted values come from bytes 3 to 6 of the answers: 3F A5 1E B8 is 1.29 and 3F 7F
        // 7C EE is 0.998. Neither is exact in a float, hence the tolerance.
        EXPECT_NEAR(medium.Record().mediumRecord.value1, c.value1, 1e-4);
        EXPECT_EQ(host().progressSteps, c.result ? std::vector<int>{} : std::vector<int>{kHartAnswerRefused});
    }
}

// A byte count larger than the buffer (no valid answer has one) copies only
// what the buffer holds.
TEST(HartTransportBuffers, ByteCountBeyondTheBufferStaysInside) {
    HartTransport::Exchange x;
    std::array<std::uint8_t, kResponseBufferSize> raw{};
    raw.fill(0x77);
    // A count of 255 would mean 253 data bytes, but only 128 - 3 = 125 follow the leading three.
    // Index 124 is thus the last one copied, and 125 keeps its initial zero.
    raw[0] = 255;
    HartTransport::TakeResponse(x, raw);
    EXPECT_EQ(x.byteCount, 255);
    EXPECT_EQ(x.responseData[124], 0x77);
    EXPECT_EQ(x.responseData[125], 0x00);
    EXPECT_EQ(AnswerData(x.rawResponse).size(), 125u);
}

TEST_F(HartTransportTest, AShortAnswerIsAFailedReadAndChangesNothing) {
    // Values to tell a kept field from a written one. The short answer holds a whole transfer
    // function and unit before it breaks off, so the unchanged fields show that nothing is taken
    // over piece by piece.
    transport.Record().upperRange = 1.0f;
    transport.Record().lowerRange = 2.0f;
    Answer(15, 0, {0x00, 0x01, 0x0C, 0x42, 0xC8});   // cut inside the upper range
    EXPECT_EQ(transport.RunHartCommand(15), 0);
    EXPECT_EQ(transport.Record().transferFunction, 0);
    EXPECT_EQ(transport.Record().upperRange, 1.0f);
    EXPECT_EQ(transport.Record().lowerRange, 2.0f);
    // Without only the private label, an optional field: a good read.
    transport.Record().privateLabel = 0x77;
    // Sixteen bytes: three single ones, the floats 100, 0 and 1, and one more byte. The answer
    // ends just before the label, so the 0x77 set above has to remain.
    Answer(15, 0, {0x00, 0x01, 0x0C, 0x42, 0xC8, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x3F, 0x80, 0x00, 0x00, 0x00});
    EXPECT_EQ(transport.RunHartCommand(15), 1);
    EXPECT_EQ(transport.Record().transferFunction, 1);
    EXPECT_EQ(transport.Record().upperRange, 100.0f);
    EXPECT_EQ(transport.Record().privateLabel, 0x77);
}

TEST_F(HartTransportTest, WithoutTheHostNothingIsSent) {
    // Never attached, so its callbacks are empty. The fixture's transport is attached but stays
    // idle here, and the host's empty logs show that neither reached it.
    HartTransport detached;
    detached.SetRequestLength(2);
    EXPECT_EQ(detached.RunHartCommand(1), 0);
    EXPECT_EQ(detached.LastExchange().requestLength, 0);
    EXPECT_EQ(detached.QueryPollingAddress(), 0);
    // Without a callback this returns quietly; a call through the empty pointer would crash the
    // test.
    detached.StartProgress(3);
    EXPECT_TRUE(host().sent.empty());
    EXPECT_TRUE(host().progressSteps.empty());
}

TEST_F(HartTransportTest, HostServices) {
    host().pollingAddress = 0x1FF;   // only the byte is taken
    EXPECT_EQ(transport.QueryPollingAddress(), 0xFF);
    host().pollingAddress = 3;
    transport.StartProgress(4);
    EXPECT_EQ(host().progressSteps, (std::vector<int>{4}));
}

TEST_F(HartTransportTest, ProfileAndFamilyDecoders) {
    // The profile names 35 only, so the decoder has no layout for 34. The command still succeeds,
    // the record stays as it was, and the data reaches only the extra decoder.
    const std::uint8_t profile[] = {35};
    HartTransport t(StandardDecoderFor(profile));
    t.Attach(ScriptedHost::Callbacks());
    std::vector<int> extra;
    t.SetExtraDecoder([&](int command, const ByteReader& data) {
        extra.push_back(command);
        // The length of the damping answer: the extra decoder is given the data alone, without the
        // count, code and status bytes.
        EXPECT_EQ(data.size(), 4u);
    });
    Answer(34, 0, kDampingAnswer);
    EXPECT_EQ(t.RunHartCommand(34), 1);
    EXPECT_EQ(t.Record().damping, 0.0f);   // not in this plug-in's set
    EXPECT_EQ(extra, (std::vector<int>{34}));
}

// Each thread has its own request and answer; the record takes both.
TEST_F(HartTransportTest, ThreadsKeepTheirOwnRequestsAndAnswers) {
    // The two answers differ in length, 5 and 8 data bytes, so a thread that read the other's
    // answer would notice it by the size.
    Answer(1, 0, {0x0C, 0x40, 0xA0, 0x00, 0x00});
    Answer(2, 0, {0x41, 0x60, 0x00, 0x00, 0x42, 0x7A, 0x00, 0x00});
    // Both threads count into this, and it is compared once after they have ended.
    std::atomic<int> failures{0};
    auto worker = [&](int command, std::uint8_t marker, std::size_t dataCount) {
        for (int i = 0; i < 200; ++i) {
            transport.SetRequestLength(1);
            transport.SetRequestByte(0, marker);
            // Invites the other thread in between filling and sending, the moment at which a
            // shared request buffer would get mixed up.
            std::this_thread::yield();
            if (transport.RunHartCommand(command) != 1) ++failures;
            if (transport.LastAnswerData().size() != dataCount) ++failures;
        }
    };
    std::thread a(worker, 1, 0xA1, 5);
    std::thread b(worker, 2, 0xB2, 8);
    // Both threads must have ended before the host's log and the record are read below, since the
    // test reads them without a lock.
    a.join();
    b.join();
    EXPECT_EQ(failures.load(), 0);
    ASSERT_EQ(host().sent.size(), 400u);
    // The order of the 400 entries depends on scheduling, so each is checked on its own: command 1
    // must carry A1 and command 2 must carry B2.
    for (const auto& [command, request] : host().sent) {
        EXPECT_EQ(request, (Bytes{static_cast<std::uint8_t>(command == 1 ? 0xA1 : 0xB2)}));
    }
    // 40 A0 00 00 from command 1 is 5.0 and 41 60 00 00 from command 2 is 14.0; one record holds
    // both.
    EXPECT_EQ(transport.Record().pvValue, 5.0f);
    EXPECT_EQ(transport.Record().loopCurrent, 14.0f);
}

// ---- The request writer ----

TEST(RequestWriter, WritesValuesInOrderMostSignificantFirst) {
    struct Case {
        const char* what;
        // Held by value: a chain returns a reference to its temporary writer, which is copied here
        // before that temporary ends.
        RequestWriter request;
        Bytes bytes;
    };
    // The packed row expects "abc" to give the same bytes as "ABC", so letter case is lost in
    // packing.
    const Case cases[] = {
        {"byte", RequestWriter().Byte(0x0C), {0x0C}},
        {"24-bit number", RequestWriter().U24(0x123456), {0x12, 0x34, 0x56}},
        {"24-bit number, low 24 bits", RequestWriter().U24(0x1000001), {0x00, 0x00, 0x01}},
        {"float", RequestWriter().Float(100.0f), {0x42, 0xC8, 0x00, 0x00}},
        {"guard", RequestWriter().Guard().Byte(0), {RequestGuard()[0], RequestGuard()[1], 0}},
        {"packed", RequestWriter().Packed("abc", 8), PackAsciiField("ABC", 8)},
        {"range", RequestWriter().Byte(0x0C).Float(100.0f).Float(0.0f),
         {0x0C, 0x42, 0xC8, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(c.request.Ok()) << c.what;
        EXPECT_EQ(c.request.ToVector(), c.bytes) << c.what;
    }
}

TEST(RequestWriter, WhatDoesNotFitOrMustNotBeSentSpoilsTheRequest) {
    struct Case {
        const char* what;
        RequestWriter request;
        bool ok;
        std::size_t size;   // bytes written: nothing of a value that spoilt it
    };
    const Bytes full(RequestWriter::kCapacity, 0x11);
    // A value goes in whole or not at all: at 36 bytes a float finds two free, and the size stays
    // 36. In the last row the byte would fit, but the refusal before it has already closed the
    // request.
    const Case cases[] = {
        {"exactly full", RequestWriter().Bytes(full), true, RequestWriter::kCapacity},
        {"one byte past", RequestWriter().Bytes(full).Byte(1), false, RequestWriter::kCapacity},
        {"a float past", RequestWriter().Bytes(Bytes(36, 0)).Float(1.0f), false, 36},
        {"not a number", RequestWriter().Byte(1).Float(std::numeric_limits<float>::quiet_NaN()), false, 1},
        {"infinity", RequestWriter().Float(std::numeric_limits<float>::infinity()), false, 0},
        {"field size not a multiple of 4", RequestWriter().Packed("TAG", 7), false, 0},
        {"after a refusal", RequestWriter().Float(NAN).Byte(1), false, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.request.Ok(), c.ok) << c.what;
        EXPECT_EQ(c.request.Size(), c.size) << c.what;
    }
}

TEST_F(HartTransportTest, ARequestGoesWithItsCommandASpoiltOneNeverLeaves) {
    Answer(35, 0, kRangeAnswer);
    EXPECT_EQ(transport.Send(35, RequestWriter().Byte(0x0C).Float(100.0f).Float(-50.0f)), 1);
    // The unit byte was accepted by the writer before the NaN spoilt it; Send must drop that byte
    // too and not forward a shortened request.
    EXPECT_EQ(transport.Send(35, RequestWriter().Byte(0x0C).Float(NAN)), 0);
    ASSERT_EQ(host().sent.size(), 1u);
    EXPECT_EQ(host().sent[0].second, (Bytes{0x0C, 0x42, 0xC8, 0x00, 0x00, 0xC2, 0x48, 0x00, 0x00}));
    EXPECT_EQ(transport.Record().upperRange, 100.0f);
    // Nothing of the spoilt request stays for the next command.
    EXPECT_EQ(transport.RunHartCommand(35), 1);
    EXPECT_TRUE(host().sent[1].second.empty());
}

// Where a value came from: only a complete answer makes its fields known.
TEST_F(HartTransportTest, AFieldIsKnownOnceACompleteAnswerBroughtIt) {
    // A reference into the transport's own record, not a copy, because Known goes by the address
    // of the field and not by its value.
    const DeviceRecord& r = transport.Record();
    EXPECT_FALSE(transport.Known(r.upperRange)) << "the empty record's zero is no value read";
    Answer(15, 0, {0x00, 0x01, 0x0C, 0x42, 0xC8});   // short: a failed read
    EXPECT_EQ(transport.RunHartCommand(15), 0);
    EXPECT_FALSE(transport.Known(r.transferFunction));
    Answer(15, 0, {0x00, 0x01, 0x0C, 0x42, 0xC8, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x3F, 0x80, 0x00, 0x00, 0x00});
    EXPECT_EQ(transport.RunHartCommand(15), 1);
    for (bool known : {transport.Known(r.transferFunction), transport.Known(r.upperRange),
                       transport.Known(r.lowerRange), transport.Known(r.damping)})
        EXPECT_TRUE(known);
    EXPECT_FALSE(transport.Known(r.privateLabel)) << "an optional field the answer left out";
    EXPECT_FALSE(transport.Known(r.sensorUpperLimit)) << "another command's field";
    const float copy = r.upperRange;
    EXPECT_FALSE(transport.Known(copy)) << "a copy carries no provenance";
    // A new connection: nothing of the old one is known.
    transport.Attach(ScriptedHost::Callbacks());
    EXPECT_FALSE(transport.Known(r.upperRange));
}

TEST_F(HartTransportTest, AReadTakesBackTheFieldsOfTheCommandsItSends) {
    const DeviceRecord& r = transport.Record();
    // Commands 15 and 34 both carry the damping. The steps below use this overlap to tell a field
    // taken back from one that the same read has already brought.
    Answer(15, 0, {0x00, 0x01, 0x0C, 0x42, 0xC8, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x3F, 0x80, 0x00, 0x00, 0x00});
    Answer(34, 0, kDampingAnswer);
    ASSERT_EQ(transport.RunHartCommand(15), 1);
    ASSERT_EQ(transport.RunHartCommand(34), 1);
    {
        // Outside a read a failed command takes nothing back (a refused write).
        host().answers[15].sendResult = 0;
        // No read is open, so RunHartCommand skips the withdrawal and the earlier good answer
        // still counts.
        EXPECT_EQ(transport.RunHartCommand(15), 0);
        EXPECT_TRUE(transport.Known(r.upperRange));
    }
    {
        const ReadScope reading(transport);
        // The fields of 15 are taken back before the command goes out, so the host's failure
        // leaves them unknown.
        EXPECT_EQ(transport.RunHartCommand(15), 0);
        EXPECT_FALSE(transport.Known(r.upperRange)) << "a failed read of this showing";
        EXPECT_FALSE(transport.Known(r.damping)) << "15 carries the damping too";
    }
    // What 15 brings in a read stays known when a later command of the same
    // read that carries the same field fails.
    host().answers[15].sendResult = 1;
    host().answers[34].sendResult = 0;
    {
        const ReadScope reading(transport);
        // The good answer enters the damping among the fields this read brought, and the
        // withdrawal for 34 on the next line passes over those.
        ASSERT_EQ(transport.RunHartCommand(15), 1);
        EXPECT_EQ(transport.RunHartCommand(34), 0);
        EXPECT_TRUE(transport.Known(r.upperRange));
        EXPECT_TRUE(transport.Known(r.damping)) << "brought by 15 in this read";
    }
    {
        // The next read that sends only 34 takes the damping back.
        const ReadScope reading(transport);
        // What the previous read brought was forgotten when it ended, so nothing spares the
        // damping now. The upper range stays known because 34 does not carry it.
        EXPECT_EQ(transport.RunHartCommand(34), 0);
        EXPECT_FALSE(transport.Known(r.damping));
        EXPECT_TRUE(transport.Known(r.upperRange));
    }
    // A sequence takes back all its commands at once.
    const int sequence[] = {15};
    // Called outside a read, so no field is spared and no withdrawal is remembered for later
    // commands.
    transport.Withdraw(sequence);
    EXPECT_FALSE(transport.Known(r.upperRange));
}

TEST_F(HartTransportTest, ARequestCarryingAnUnreadRecordValueNeverLeaves) {
    // The writer asks PluginTransport() about each field. Without this line the library's own
    // transport would be asked, and it knows nothing of this record's addresses.
    InstallPluginTransport(&transport);
    const DeviceRecord& r = transport.Record();
    RequestWriter unread;
    // pvUnit has not been read yet and spoils the request; the valid float after it does not
    // repair that.
    unread.RecordByte(r.pvUnit).Float(10.0f);
    EXPECT_FALSE(unread.Ok());
    EXPECT_TRUE(unread.Unread());
    // Clearing the buffers does not reset this count, so the test compares with the value before
    // and not with a fixed number.
    const unsigned before = transport.UnreadRefusals();
    EXPECT_EQ(transport.Send(35, unread), 0);
    EXPECT_EQ(transport.UnreadRefusals(), before + 1);
    EXPECT_TRUE(host().sent.empty());
    // Read, it goes as read; a copy of it never does.
    Answer(15, 0, {0x00, 0x01, 0x0C, 0x42, 0xC8, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x3F, 0x80, 0x00, 0x00, 0x00});
    Answer(35, 0, kRangeAnswer);
    ASSERT_EQ(transport.RunHartCommand(15), 1);
    RequestWriter read;
    read.RecordByte(r.pvUnit).RecordFloat(r.upperRange).Float(-50.0f);
    EXPECT_TRUE(read.Ok());
    EXPECT_EQ(transport.Send(35, read), 1);
    // Two entries, because the read with 15 is logged first; the write is therefore the one at
    // index 1.
    ASSERT_EQ(host().sent.size(), 2u);
    EXPECT_EQ(host().sent[1].second, (Bytes{0x0C, 0x42, 0xC8, 0x00, 0x00, 0xC2, 0x48, 0x00, 0x00}));
    const float copy = r.upperRange;
    // The copy has the right value at the wrong address. The serial lies in the record, but the
    // answer to 15 did not bring it, so Requires refuses it as well.
    EXPECT_TRUE(RequestWriter().RecordFloat(copy).Unread());
    EXPECT_TRUE(RequestWriter().Requires(r.sensorSerial).Unread());
    // The installed pointer owns nothing and the fixture's transport ends with this test, so it is
    // taken out first.
    InstallPluginTransport(nullptr);
}

// Each plug-in object installs a transport of its own: a fresh record and no
// host; without one the library's own transport serves.
TEST(PluginTransport, TheInstalledTransportServesUntilItIsRemoved) {
    // Asked while nothing is installed, so this is the library's own transport. The last check
    // expects the same object again, which holds because it is a static made once.
    HartTransport& own = PluginTransport();
    HartTransport mine;
    InstallPluginTransport(&mine);
    EXPECT_EQ(&PluginTransport(), &mine);
    InstallPluginTransport(nullptr);
    EXPECT_EQ(&PluginTransport(), &own);
}

}  // namespace
}  // namespace tvx::hart
