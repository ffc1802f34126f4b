// Page 2.3 of the transmitters whose parameters go by index (Mervale,
// Norvel) in-process against their simulated instruments: the flow cut-off
// goes with the unit its read brought, never with one no read brought.
#include <gtest/gtest.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "tvx/hart/families/indexed_parameter_record.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/pages/pressure/indexed_parameter_table.h"
#include "tvx/plugin/testing/page_harness.h"
#include "controls/message_box.h"
#include "indexed/indexed_commands.h"
#include "ui/test.h"

namespace tvx::pages::pressure {
namespace indexed_damping_test {
namespace {

using plugin::testing::FailedReadCase;
using plugin::testing::PageSetup;

constexpr int kDamping = 19007;
constexpr int kCutoff = 19008;

struct Model {
    const char* word;
    const char* model;
};

PageSetup DampingSetup(const Model& m) {
    const plugin::PluginProfile profile = IndexedParameterProfile(m.word);
    PageSetup setup{*profile.Find(2, 3), {"indexed", "pages", "framework"}, m.word, m.model};
    setup.decoder = &IndexedParameterDecoder();
    setup.units = &IndexedParameterUnits();
    return setup;
}

class IndexedDampingTest : public plugin::testing::PageHarness, public ::testing::WithParamInterface<Model> {
protected:
    IndexedDampingTest() : PageHarness(DampingSetup(GetParam())) {}
};

std::vector<std::uint8_t> CutoffRequest(std::uint8_t unit, float value) {
    const std::uint32_t u = std::bit_cast<std::uint32_t>(value);
    return {hart::kParameterFlowCutoff, unit, static_cast<std::uint8_t>(u >> 24), static_cast<std::uint8_t>(u >> 16),
            static_cast<std::uint8_t>(u >> 8), static_cast<std::uint8_t>(u)};
}

// A cut-off typed after a failed read of the show goes nowhere: its unit
// came with the cut-off's read. Before, 145 carried the unit the record
// held (0 from the start).
TEST_P(IndexedDampingTest, ACutoffTypedAfterAFailedReadIsNotWrittenInAUnitNoReadBrought) {
    const auto squareRoot = [](sim::InstrumentState& s) { s.transferFunction = 1; };
    const FailedReadCase cases[] = {
        {"cut-off read silent", {144}, {{kCutoff, "5"}}, {}, squareRoot},
        {"cut-off read silent after a good show", {144}, {{kCutoff, "5"}}, {}, squareRoot, true},
        // The cut-off's read was not reached: its unit is of no read of this show.
        {"15 silent after a good show", {15}, {{kCutoff, "5"}}, {}, squareRoot, true},
    };
    ExpectSentAfterFailedRead(cases);
}

// A good read sends the cut-off in the unit it brought.
TEST_P(IndexedDampingTest, ACutoffTypedAfterAGoodReadGoesInTheUnitRead) {
    Open([](sim::InstrumentState& s) { s.transferFunction = 1; });
    Show();
    const std::uint8_t unit = hart::PluginTransport().Record().cutoffUnit;
    Instrument().ClearRecords();
    Page().SetItemText(kCutoff, "5");
    PressUpdate();
    ASSERT_EQ(Instrument().Commands(), (std::vector<int>{145}));
    EXPECT_EQ(Instrument().Requests()[0], CutoffRequest(unit, 5.0f));
}

// The read: the entry's command 15, then the cut-off by its index, in one
// progress run; a failure ends it with the read-failure box.
TEST_P(IndexedDampingTest, TheReadSendsCommand15ThenTheCutoffByIndex) {
    struct Case {
        const char* what;
        std::set<int> silent;
        bool shownBefore;
        std::vector<int> sent;
        std::vector<std::vector<std::uint8_t>> requests;
        int boxes;
        const char* damping;
        const char* cutoff;
    };
    const Case cases[] = {
        {"every answer", {}, false, {15, 144}, {{}, {hart::kParameterFlowCutoff}}, 0, "2.000", "5.000"},
        {"15 silent: the cut-off is not asked", {15}, false, {15}, {{}}, 1, "", ""},
        {"the cut-off silent", {144}, false, {15, 144}, {{}, {hart::kParameterFlowCutoff}}, 1, "2.000", ""},
        // A failed read shows nothing of the read before it, the cut-off it
        // did not reach included.
        {"15 silent after a good show", {15}, true, {15}, {{}}, 1, "", ""},
        {"the cut-off silent after a good show", {144}, true, {15, 144}, {{}, {hart::kParameterFlowCutoff}}, 1,
         "2.000", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open([](sim::InstrumentState& s) {
            s.damping = 2.0f;
            s.transferFunction = 1;
            sim::indexed::SetValueParameter(s, hart::kParameterFlowCutoff, 57, 5.0f);
        });
        if (c.shownBefore) Show();
        Instrument().SetSilent(c.silent);
        Instrument().ClearRecords();
        ui::test::ClearScripts();
        for (int k = 0; k < c.boxes; ++k)
            ui::test::OnModal(controls::kMessageBoxDialogId, [](ui::Dialog& box) { ui::test::Click(box, 19001); });
        Show();
        Instrument().SetSilent({});
        EXPECT_EQ(Instrument().Commands(), c.sent);
        EXPECT_EQ(Instrument().Requests(), c.requests);
        EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{2}));
        EXPECT_TRUE(ui::test::ScriptsDone()) << "the read-failure boxes";
        EXPECT_EQ(Shown(kDamping), c.damping);
        EXPECT_EQ(Shown(kCutoff), c.cutoff);
    }
}

INSTANTIATE_TEST_SUITE_P(Plugins, IndexedDampingTest,
                         ::testing::Values(Model{"Mervale", "mervale"}, Model{"Norvel", "norvel"}),
                         [](const ::testing::TestParamInfo<Model>& info) { return std::string(info.param.word); });

}  // namespace
}  // namespace indexed_damping_test
}  // namespace tvx::pages::pressure
