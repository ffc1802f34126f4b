// The failed-read sweep: every menu entry of the plug-in of every simulated
// instrument, taken from the plug-in's own menu, with each read its show
// sends (recorded from a good show) made to fail in turn: silent during
// this show only (the record holds what page 1.1 read), silent from the
// plug-in's start on (page 1.1's read of it fails too), cut short, or
// answered for another parameter index or block where the read names one.
// After the failed read one input at a time is given the value a good show
// displays there or another value, or nothing is touched, and each button
// that writes (one that sends a write after a good show with an input
// changed) is pressed, every question answered "go on". The oracle: the instrument's stored state equals that
// of the same input and button after a good show, or the page refused with
// a box and sent nothing that writes.
//
// The pages where this does not hold yet are listed, by model and entry, in
// failed_read_sweep_open.txt: a page found that the list lacks fails; a
// listed page that holds is named so that it comes off the list.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "plugin_tests/page_sweep.h"
#include "pressure/pressure_commands.h"

#ifndef SWEEP_OPEN_LIST
#error "SWEEP_OPEN_LIST names the list of pages still open"
#endif

namespace plugin_tests {
namespace failed_read_sweep_test {
namespace {

using Bytes = std::vector<std::uint8_t>;
using tvx::plugin::testing::ModelHost;
using tvx::plugin::testing::PluginLibrary;

// A read of a show: its command and request.
struct Read {
    int command = 0;
    Bytes request;
    bool operator==(const Read&) const = default;
};

// How the read fails.
enum class Failure {
    Silent,           // no answer during this show
    SilentFromStart,  // no answer to any read like it from the plug-in's start
    Short,            // an answer cut to half its data during this show
    OtherIndex,       // the answer to another parameter index or block
};
constexpr Failure kFailures[] = {Failure::Silent, Failure::SilentFromStart, Failure::Short, Failure::OtherIndex};

const char* FailureText(Failure f) {
    switch (f) {
        case Failure::Silent: return "gets no answer";
        case Failure::SilentFromStart: return "gets no answer from the start";
        case Failure::Short: return "gets a short answer";
        case Failure::OtherIndex: return "gets the answer of another index";
    }
    return "";
}

// Where a request names the parameter or block its answer is for: the data
// blocks' number after the two guard bytes, the first byte of the indexed
// parameters' reads.
std::optional<std::size_t> IndexByte(int command, const Bytes& request) {
    if ((command == 201 || command == 202) && request.size() > 2) return 2;
    if ((command == 144 || command == 145) && !request.empty()) return 0;
    return std::nullopt;
}

struct Fault {
    int position = -1;          // the show's read that fails (-1: none)
    Failure failure = Failure::Silent;
    std::optional<Read> read;   // that read, for a failure from the start
};

struct Outcome {
    std::string state;
    Pressed pressed;
    std::vector<Read> reads;   // the show's own reads
    std::vector<PageInput> inputs;
    std::vector<int> buttons;
    bool shown = false;
};

// The open pages of the list for `model`: "model k.j" lines.
std::set<std::string> OpenPages(const std::string& model) {
    std::set<std::string> open;
    std::ifstream list(SWEEP_OPEN_LIST);
    std::string line;
    while (std::getline(list, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string m, entry;
        if (fields >> m >> entry && m == model) open.insert(entry);
    }
    return open;
}

class FailedReadSweep : public PageSweep {
protected:
    Outcome Once(int k, int j, const Fault& fault, const PageInput* input, int button) {
        Outcome out;
        auto counting = std::make_shared<int>(-1);
        auto seen = std::make_shared<std::vector<Read>>();
        const std::optional<Read> always =
            fault.failure == Failure::SilentFromStart ? fault.read : std::nullopt;
        const auto prepare = [&](tvx::sim::DeviceModel& model) {
            for (auto& [code, entry] : model.commands) {
                entry.handler = [command = int{code}, inner = entry.handler, counting, seen, target = fault.position,
                                 failure = fault.failure, always, page = std::this_thread::get_id()](
                                    tvx::sim::InstrumentState& s, const tvx::sim::Request& r) {
                    const Read read{command, Bytes(r.data.begin(), r.data.end())};
                    bool hit = always && *always == read;
                    // The show's own reads are those of the user-interface
                    // thread; a worker's polls come as they come.
                    if (*counting >= 0 && std::this_thread::get_id() == page) {
                        seen->push_back(read);
                        hit = hit || (!always && (*counting)++ == target);
                    }
                    if (!hit) return inner(s, r);
                    tvx::sim::Reply reply;
                    switch (failure) {
                        case Failure::Silent:
                        case Failure::SilentFromStart:
                            reply.silent = true;
                            break;
                        case Failure::Short:
                            reply = inner(s, r);
                            reply.data.resize(reply.data.size() / 2);
                            break;
                        case Failure::OtherIndex: {
                            Bytes other = read.request;
                            if (const auto at = IndexByte(command, other)) other[*at] ^= 0x01;
                            const tvx::sim::Request asked{r.command, other, r.longFrame};
                            reply = inner(s, asked);
                            break;
                        }
                    }
                    return reply;
                };
            }
        };
        out.state = Run(prepare, [&](PluginLibrary& library, ModelHost& host) {
            *counting = 0;
            library->setBtnDown(k, j);
            *counting = -1;
            out.reads = *seen;
            const ui::Window page = ShownPage(*hostWindow);
            out.shown = static_cast<bool>(page);
            if (!page) return;
            out.inputs = PageInputs(page);
            out.buttons = PageButtons(page);
            if (input) Give(page, *input);
            if (button != 0) out.pressed = Press(page, button, host);
        });
        return out;
    }
};

TEST_P(FailedReadSweep, AFailedReadLeavesNothingUnreadToShowAsWrittenOrToWrite) {
    int runs = 0;
    std::set<std::string> failing;
    std::vector<std::string> findings;
    for (const auto& [k, j] : Entries()) {
        const Outcome good = Once(k, j, {}, nullptr, 0);
        ++runs;
        if (!good.shown) continue;
        std::vector<const PageInput*> inputs{nullptr};
        for (const PageInput& in : good.inputs) inputs.push_back(&in);
        for (int b : good.buttons) {
            bool writes = false, popup = false;
            for (const PageInput* in : inputs) {
                std::optional<PageInput> changed;
                if (in) changed = Changed(*in);
                const Pressed p = Once(k, j, {}, changed ? &*changed : nullptr, b).pressed;
                ++runs;
                writes = writes || p.writes > 0;
                popup = popup || p.popup;
                if (writes || popup) break;
            }
            // A button that opens a popup is the popup's to sweep, not the page's.
            if (!writes || popup) continue;
            // Each input at the value a good show displays, and at another
            // value; or nothing touched.
            std::vector<std::optional<PageInput>> given{std::nullopt};
            for (const PageInput& in : good.inputs) {
                given.push_back(in);
                given.push_back(Changed(in));
            }
            for (const std::optional<PageInput>& in : given) {
                const PageInput* input = in ? &*in : nullptr;
                const Outcome control = Once(k, j, {}, input, b);
                ++runs;
                for (int r = 0; r < static_cast<int>(good.reads.size()); ++r) {
                    for (Failure failure : kFailures) {
                        if (failure == Failure::OtherIndex && !IndexByte(good.reads[r].command, good.reads[r].request))
                            continue;
                        const Fault fault{r, failure, good.reads[r]};
                        const Outcome faulty = Once(k, j, fault, input, b);
                        ++runs;
                        if (faulty.state == control.state) continue;
                        if (faulty.pressed.writes == 0 && faulty.pressed.boxes > 0) continue;
                        // A difference counts when it comes again, against a
                        // second control run too (a page whose own timing
                        // moves its result is not a finding).
                        const Outcome again = Once(k, j, fault, input, b);
                        const Outcome control2 = Once(k, j, {}, input, b);
                        runs += 2;
                        if (again.state == control.state || again.state == control2.state ||
                            faulty.state == control2.state)
                            continue;
                        const std::string entry = std::to_string(k) + "." + std::to_string(j);
                        failing.insert(entry);
                        std::ostringstream what;
                        what << entry << ": read " << good.reads[r].command << " " << FailureText(failure) << ", "
                             << (in ? "input " + std::to_string(in->id) + " \"" + in->text + "\"" : "nothing typed")
                             << ", button " << b << ": " << faulty.pressed.writes << " writes, "
                             << faulty.pressed.boxes << " boxes";
                        if (std::getenv("TAVRIX_SWEEP_STATES"))
                            what << "\n    control " << control.state << "\n    faulty  " << faulty.state;
                        findings.push_back(what.str());
                    }
                }
            }
        }
    }
    std::printf("failed-read sweep %s: %d runs, %zu findings on %zu pages\n", GetParam().c_str(), runs,
                findings.size(), failing.size());
    const std::set<std::string> open = OpenPages(GetParam());
    for (const std::string& entry : failing)
        if (!open.count(entry))
            for (const std::string& f : findings)
                if (f.rfind(entry + ":", 0) == 0) ADD_FAILURE() << GetParam() << " " << f;
    // A listed page that holds now is said (its entry can come off the
    // list), not failed: whether the sweep meets its fault may depend on
    // the page's own timing.
    for (const std::string& entry : open)
        if (!failing.count(entry))
            std::printf("%s %s holds now: take it off failed_read_sweep_open.txt\n", GetParam().c_str(),
                        entry.c_str());
}

// The oracle's state: a calibration block holding nothing but its number
// reads as one never written, so it is the same as absent; any other value,
// or another entry with its first byte alone set, is a difference.
TEST(SweepStoredState, ACalibrationBlockHoldingOnlyItsNumberIsOneNeverHeld) {
    const tvx::sim::InstrumentState absent;
    const std::string block = tvx::sim::pressure::CalBlockKey(absent, 20, 0);
    const std::string memoryBlock = tvx::sim::pressure::CalBlockKey(absent, 20, 0, "sensor memory ");
    Bytes numberOnly(tvx::sim::pressure::CalBlock::kSize, 0);
    numberOnly[0] = 20;
    Bytes holding = numberOnly;
    holding[4] = 0x3F;
    struct Case {
        const char* what;
        std::string name;
        Bytes value;
        bool same;
    };
    const Case cases[] = {
        {"block 20, its number alone", block, numberOnly, true},
        {"block 20 with a value", block, holding, false},
        {"a second memory's block, its number alone", memoryBlock, numberOnly, true},
        {"the block layout, its first byte alone", "calblock layout", {25, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tvx::sim::InstrumentState written;
        written.custom[c.name] = c.value;
        EXPECT_EQ(StoredState(written) == StoredState(absent), c.same);
    }
}

INSTANTIATE_TEST_SUITE_P(Simulator, FailedReadSweep,
                         ::testing::ValuesIn(tvx::sim::ModelRegistry::Builtin().names()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
}  // namespace failed_read_sweep_test
}  // namespace plugin_tests
