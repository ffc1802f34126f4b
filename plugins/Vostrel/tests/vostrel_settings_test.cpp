// Page 9.2 (the level room's settings page) on Vostrel.so against the
// simulated Vostrel instrument: the compensation rows of the device data
// report come from the density compensation table its decoders fill from
// record 11.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "level/level_commands.h"
#include "plugin_tests/text_record.h"
#include "settings_form_fixture.h"

namespace vostrel::testing {
namespace {

namespace sf = settings_form_testing;

class VostrelSettingsTest : public sf::SettingsFormTest {
protected:
    VostrelSettingsTest() : SettingsFormTest("Vostrel.so", "vostrel") { host.State().identity.softwareRevision = 0x10; }

    // A compensated instrument measuring `type` with two points in record 11.
    void Compensated(std::uint8_t type) {
        tvx::sim::level::DisplacerRecord d;
        d.measureType = type;
        tvx::sim::level::SetDisplacer(host.State(), d);
        tvx::sim::level::SetCalFlags(host.State(), 0x02, 0);
        sf::SetBlock(host.State(), 4, 2, 0);
        sf::SetBlock(host.State(), 11, 0, 0, 20.0f, 1.0f, 0.8f);
        sf::SetBlock(host.State(), 11, 1, 0, 60.0f, 0.98f, 0.78f);
        // The last record read before the table: its values must not stand in.
        sf::SetBlock(host.State(), 3, 0, 0, 7.0f, 7.0f, 7.0f);
    }
    // The words of the lines after the one that holds `header`.
    static std::vector<std::vector<std::string>> RowsAfter(const std::string& record, const std::string& header,
                                                           std::size_t count) {
        const std::vector<std::string> lines = plugin_tests::RecordLines(record);
        const auto at = std::find_if(lines.begin(), lines.end(),
                                     [&](const std::string& l) { return l.find(header) != std::string::npos; });
        std::vector<std::vector<std::string>> rows;
        for (auto it = at == lines.end() ? at : at + 1; it != lines.end() && rows.size() < count; ++it) {
            std::istringstream words(*it);
            rows.emplace_back(std::istream_iterator<std::string>(words), std::istream_iterator<std::string>());
        }
        return rows;
    }
};

TEST_F(VostrelSettingsTest, AnInterfaceTablePrintsTheTemperatureHeavyAndLightDensityOfEachPoint) {
    Compensated(1);
    ShowSettings(0x10);
    const std::string record = SaveRecord();
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
    const auto rows = RowsAfter(record, "重密度(g/cm3)", 2);
    const std::vector<std::vector<std::string>> expected = {{"20.000", "1.000", "0.800"},
                                                            {"60.000", "0.980", "0.780"}};
    EXPECT_EQ(rows, expected);
}

TEST_F(VostrelSettingsTest, ALevelTablePrintsTheTemperatureAndTheDensity) {
    Compensated(0);
    ShowSettings(0x10);
    const std::string record = SaveRecord();
    const auto rows = RowsAfter(record, "密度(g/cm3)", 2);
    const std::vector<std::vector<std::string>> expected = {{"20.000", "1.000"}, {"60.000", "0.980"}};
    EXPECT_EQ(rows, expected);
}

}  // namespace
}  // namespace vostrel::testing
