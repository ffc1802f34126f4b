// Page 6.3 of the Ostrel frame in-process in Savrent's column of the key
// table: the four keys in the first key byte alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <string>
#include <vector>

#include "profile.h"
#include "pressure/pressure_commands.h"
#include "tvx/pages/ostrel/ostrel_table.h"
#include "tvx/plugin/testing/page_harness.h"
#include "ui/app.h"
#include "ui/test.h"

namespace ostrel::testing {
namespace ostrel_key_column_test {
namespace {

using namespace std::chrono_literals;
using KeyBytes = std::array<std::uint8_t, 5>;

constexpr int kStart = 19000, kStop = 19001;
// "+Z", "-Z", "+S", "-S".
constexpr std::array<int, 4> kStates{19020, 19021, 19022, 19027};
constexpr const char* P = "按下";
constexpr const char* R = "未按下";

// Savrent's column of the frame's key table: byte 0 alone.
class SavrentColumnTest : public tvx::plugin::testing::PageHarness {
protected:
    // Static because its result is an argument of the base class's constructor, when no member may
    // be used yet. The key form is set on the local profile p before Find(6, 3) takes the page's
    // entry from it.
    static tvx::plugin::testing::PageSetup KeyTestAt() {
        tvx::plugin::PluginProfile p = Profile();
        p.SetOptions(6, 3, tvx::pages::ostrel::KeyTestForm(tvx::pages::ostrel::KeyBits::Savrent));
        return {*p.Find(6, 3), p.resourceModules, "Ostrel", "ostrel"};
    }
    SavrentColumnTest() : PageHarness(KeyTestAt()) {}
    std::size_t Polls() {
        const std::vector<int> c = Instrument().Commands();
        return static_cast<std::size_t>(std::count(c.begin(), c.end(), 244));
    }
};

TEST_F(SavrentColumnTest, TheKeysAreInTheFirstByte) {
    struct Case {
        KeyBytes keys;
        std::vector<std::string> states;
    };
    // A cleared bit means pressed: 0x0E is 0x1E without bit 4 and presses "-S", 0x16 lacks bit 3
    // and presses "+S". Bytes 1 and 2 change nothing, whether they are 0xFF and 0x01 as in the
    // second case or zero as in the others.
    const Case cases[] = {
        {{0x1E, 0x00, 0x00, 0, 0}, {R, R, R, R}},
        {{0x0E, 0xFF, 0x01, 0, 0}, {R, R, R, P}},
        {{0x16, 0x00, 0x00, 0, 0}, {R, R, P, R}},
        {{0xFF, 0x00, 0x00, 0, 0}, {R, R, R, R}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.keys));
        Open([&](tvx::sim::InstrumentState& s) { tvx::sim::pressure::ScriptKeyBytes(s, {c.keys}); });
        Show();
        ASSERT_TRUE(ui::test::Click(Page(), kStart));
        // Two polls with command 244 must be on record before the stop, and posted work is served
        // after it, so the texts are read once the scripted keys have had time to reach the page.
        ASSERT_TRUE(ui::WaitServing([&] { return Polls() >= 2; }, 10s));
        ASSERT_TRUE(ui::test::Click(Page(), kStop));
        ui::ServePosted();
        std::vector<std::string> states;
        for (int id : kStates) states.push_back(Shown(id));
        EXPECT_EQ(states, c.states);
    }
}

}  // namespace
}  // namespace ostrel_key_column_test
}  // namespace ostrel::testing
