// What the tests of the calibration pages expect on the wire and put into
// the simulated instrument's calibration-block store, written out byte by
// byte so that a test does not restate the page's own request builder.
//
//     EXPECT_EQ(SentWithData(Instrument()), (std::vector<CommandBytes>{
//         {202, Block202(0)},
//         {201, Block201(0, 0xC0, 0x03)},
//         {201, Block201(4, 0, 0, std::array<float, 3>{1.0f, 10.0f, 136.0f})},
//     }));
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pressure/pressure_commands.h"
#include "tvx/hart/request_keys.h"
#include "tvx/ini/ini.h"
#include "tvx/plugin/testing/model_host.h"

namespace tvx::plugin::testing {

using Bytes = std::vector<std::uint8_t>;
using CommandBytes = std::pair<int, Bytes>;
inline constexpr std::uint8_t kBlockUnitKpa = 12;

// Command 202: guard, block, point index, 0.
inline Bytes Block202(std::uint8_t block, std::uint8_t index = 0) {
    return {hart::RequestGuard()[0], hart::RequestGuard()[1], block, index, 0};
}

// Command 201: guard, block, param1, param2 and three (unit, value) pairs;
// without values every pair is zero, with them each pair's unit is kPa.
inline Bytes Block201(std::uint8_t block, std::uint8_t p1, std::uint8_t p2,
                      std::optional<std::array<float, 3>> values = {}) {
    Bytes b{hart::RequestGuard()[0], hart::RequestGuard()[1], block, p1, p2};
    for (std::size_t k = 0; k < 3; ++k) {
        b.push_back(values ? kBlockUnitKpa : 0);
        sim::wire::PutFloat(b, values ? (*values)[k] : 0.0f);
    }
    return b;
}

// Command 201 with a unit of its own in each pair (an empty pair: unit 0,
// value 0).
struct UnitValue {
    std::uint8_t unit = 0;
    float value = 0.0f;
};
inline Bytes Block201Units(std::uint8_t block, std::uint8_t p1 = 0, std::uint8_t p2 = 0,
                           std::array<UnitValue, 3> pairs = {}) {
    Bytes b{hart::RequestGuard()[0], hart::RequestGuard()[1], block, p1, p2};
    for (const UnitValue& p : pairs) {
        b.push_back(p.unit);
        sim::wire::PutFloat(b, p.value);
    }
    return b;
}

// Every key of a TrimData.ini record of `rows` table rows, in the order
// they are written.
inline std::vector<std::string> TrimRecordKeys(int rows) {
    std::vector<std::string> keys = {"IDC_DEVICENO", "IDC_ADDRESS", "IDC_TEMPPOINT", "IDC_PRESSPOINT", "IDC_UNIT",
                                     "IDC_PRESS1",   "IDC_PRESS2",  "IDC_PRESS3"};
    for (int t = 1; t <= rows; ++t) keys.push_back("IDC_DEMTEMP" + std::to_string(t));
    for (int t = 1; t <= rows; ++t) keys.push_back("IDC_TEMPSENSOR" + std::to_string(t));
    for (int t = 1; t <= rows; ++t)
        for (int c = 1; c <= 3; ++c) keys.push_back("IDC_PRESS" + std::to_string(t) + "_" + std::to_string(c));
    return keys;
}

// An unfinished record as a page saves it: every key of a record of `rows`
// rows with an empty value, for the test to fill the ones it needs.
inline void WriteEmptyTrimRecord(const std::filesystem::path& file, const std::string& section, int rows) {
    for (const std::string& key : TrimRecordKeys(rows)) ini::WriteString(file, section, key, "");
    ini::testing::ClearReadCache();
}

// Command 201 of one linearisation point (block 4): the index, the
// collected value, the standard pressure in kPa and the constant 136.0.
inline Bytes LinearPoint201(std::uint8_t index, float collected, float standardKpa) {
    return Block201(4, index, 0, std::array<float, 3>{collected, standardKpa, 136.0f});
}

// Command 35: the unit, then the upper and the lower range value.
inline Bytes Range35(std::uint8_t unit, float upper, float lower) {
    Bytes b{unit};
    sim::wire::PutFloat(b, upper);
    sim::wire::PutFloat(b, lower);
    return b;
}

// A block in the instrument's store, its three pairs in kPa.
inline void StoreBlock(sim::InstrumentState& s, std::uint8_t block, std::uint8_t p1, std::uint8_t p2, float v1 = 0,
                       float v2 = 0, float v3 = 0) {
    sim::pressure::CalBlock b;
    b.blockNumber = block;
    b.param1 = p1;
    b.param2 = p2;
    b.pairs[0] = {kBlockUnitKpa, v1};
    b.pairs[1] = {kBlockUnitKpa, v2};
    b.pairs[2] = {kBlockUnitKpa, v3};
    sim::pressure::StoreCalBlock(s, b);
}

// An `n`-point linearisation table in the store: block 0 (`state`,
// `param2`), block 2 with the count and block 4 per point with collected
// 10, 20, ... and standard 0, 50, ... kPa (and 136).
inline void StoreLinearTable(sim::InstrumentState& s, int n, std::uint8_t state = 0xC5, std::uint8_t param2 = 0x02) {
    StoreBlock(s, 0, state, param2);
    StoreBlock(s, 2, static_cast<std::uint8_t>(n), 0);
    for (int i = 0; i < n; ++i)
        StoreBlock(s, 4, static_cast<std::uint8_t>(i), 0, 10.0f * static_cast<float>(i + 1),
                   50.0f * static_cast<float>(i), 136.0f);
}

// Every command the plug-in sent, with its request bytes, in order.
inline std::vector<CommandBytes> SentWithData(const ModelHost& host) {
    std::vector<CommandBytes> out;
    const std::vector<int> commands = host.Commands();
    const std::vector<Bytes> requests = host.Requests();
    for (std::size_t i = 0; i < commands.size() && i < requests.size(); ++i) out.emplace_back(commands[i], requests[i]);
    return out;
}

}  // namespace tvx::plugin::testing
