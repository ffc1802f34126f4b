// Page 2.3 of the transmitters whose parameters go by index (Mervale,
// Norvel) in-process against their simulated instruments: the flow cut-off
// goes with the unit its read brought, never with one no read brought.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "tvx/hart/families/indexed_parameter_record.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/pages/pressure/indexed_parameter_table.h"
#include "tvx/plugin/testing/page_harness.h"

namespace tvx::pages::pressure {
namespace indexed_damping_test {
namespace {

using plugin::testing::FailedReadCase;
using plugin::testing::PageSetup;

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

INSTANTIATE_TEST_SUITE_P(Plugins, IndexedDampingTest,
                         ::testing::Values(Model{"Mervale", "mervale"}, Model{"Norvel", "norvel"}),
                         [](const ::testing::TestParamInfo<Model>& info) { return std::string(info.param.word); });

}  // namespace
}  // namespace indexed_damping_test
}  // namespace tvx::pages::pressure
