// Savrent.so loaded with dlopen by a test main program, answered in-process
// by the simulated Savrent instrument: the frame's fixture with Savrent's
// texts and helpers for its calibration blocks.
#pragma once

#include <cstdint>
#include <string>

#include "ostrel_fixture.h"
#include "tvx/hart/request_keys.h"

namespace savrent::testing {

using ostrel::testing::Box;
using ostrel::testing::Bytes;
using ostrel::testing::CommandBytes;
using ostrel::testing::FloatBytes;
using ostrel::testing::kBoxLeft;
using ostrel::testing::kBoxRight;
using ostrel::testing::kReadFailure;

// `a` followed by `b`.
inline Bytes Cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// The guard of the plug-in's requests.
inline Bytes Guard() { return {tvx::hart::RequestGuard()[0], tvx::hart::RequestGuard()[1]}; }

inline constexpr const char* kRevisionWarning = "组态软件版本过低,可能不支持部分仪表功能,请升级组态软件!";
inline constexpr const char* kNoSensorText = "错误: 未连接传感器!";
inline constexpr const char* kErrorCaption = "错误";

// The plug-in of the layer under test: Savrent, unless the test program
// names another plug-in of the layer (TVX_FRAME_PLUGIN, TVX_FRAME_MODEL).
#if defined(TVX_FRAME_PLUGIN) && defined(TVX_FRAME_MODEL)
inline constexpr const char* kLayerPluginFile = TVX_FRAME_PLUGIN ".so";
inline constexpr const char* kLayerModel = TVX_FRAME_MODEL;
#else
inline constexpr const char* kLayerPluginFile = "Savrent.so";
inline constexpr const char* kLayerModel = "savrent";
#endif

template <class Base = ui::test::UiTest>
class SavrentFixture : public ostrel::testing::OstrelFixture<Base> {
protected:
    SavrentFixture() : ostrel::testing::OstrelFixture<Base>(kLayerPluginFile, kLayerModel) {}
};

}  // namespace savrent::testing
