// Savrent.so loaded with dlopen by a test main program, answered in-process
// by the simulated Savrent instrument: the frame's fixture with Savrent's
// texts and helpers for its calibration blocks.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ostrel_fixture.h"
#include "tvx/hart/request_keys.h"
#include "tvx/plugin/testing/bytes.h"

namespace savrent::testing {

using ostrel::testing::Box;
using ostrel::testing::Bytes;
using ostrel::testing::CommandBytes;
using ostrel::testing::FloatBytes;
using ostrel::testing::kBoxLeft;
using ostrel::testing::kBoxRight;
using ostrel::testing::kReadFailure;

// `a` followed by `b`.
using ::tvx::plugin::testing::Cat;
// The guard of the plug-in's requests.
using ::tvx::plugin::testing::Guard;

inline constexpr const char* kRevisionWarning = "组态软件版本过低,可能不支持部分仪表功能,请升级组态软件!";
inline constexpr const char* kNoSensorText = "错误: 未连接传感器!";
inline constexpr const char* kErrorCaption = "错误";

template <class Base = ui::test::UiTest>
class SavrentFixture : public ostrel::testing::OstrelFixture<Base> {
protected:
    SavrentFixture() : ostrel::testing::OstrelFixture<Base>("Savrent.so", "savrent") {}
};

// A plug-in of the layer: its model word (the file is word + ".so") and its
// simulated instrument.
struct LayerPlugin {
    std::string word;
    std::string model;

    friend void PrintTo(const LayerPlugin& p, std::ostream* os) { *os << p.word; }
};
// The plug-ins whose pages the layer's suites run on.
inline const std::vector<LayerPlugin> kLayerPlugins{{"Savrent", "savrent"}, {"Tolvane", "tolvane"}};
inline std::string LayerPluginName(const ::testing::TestParamInfo<LayerPlugin>& info) { return info.param.word; }

// The fixture of a suite of the layer's pages, run on each of its plug-ins:
//     INSTANTIATE_TEST_SUITE_P(Plugin, Suite, ::testing::ValuesIn(kLayerPlugins), LayerPluginName);
// names each case after the plug-in ("Plugin/Suite.Case/Tolvane").
template <class Base = ui::test::UiTest>
class LayerFixture : public ostrel::testing::OstrelFixture<Base>, public ::testing::WithParamInterface<LayerPlugin> {
protected:
    LayerFixture() : ostrel::testing::OstrelFixture<Base>(GetParam().word + ".so", GetParam().model) {}
};

}  // namespace savrent::testing
