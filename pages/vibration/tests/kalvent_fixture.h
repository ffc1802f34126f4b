// Kalvent.so loaded with dlopen by a test main program, answered in-process
// by the simulated Kalvent instrument, with the Ostrel frame's helpers for
// the pages' windows and the plug-in's message boxes, and the instrument's
// vibration settings.
#pragma once

#include <cstdint>

#include "ostrel_fixture.h"
#include "ui/test.h"
#include "vibration/vibration_commands.h"

namespace kalvent::testing {

using ostrel::testing::Box;
using ostrel::testing::Bytes;
using ostrel::testing::CommandBytes;
using ostrel::testing::FloatBytes;

inline constexpr int kInfoPage = 19001, kPollPage = 19002, kTagPage = 19003, kListPage = 19004;
inline constexpr int kLoopPage = 19016;
inline constexpr const char* kReadFailure = ostrel::testing::kReadFailure;
inline constexpr const char* kReadFailureCaption = "警告";

// The helpers of the Ostrel frame's tests (pages, sent bytes, the plug-in's
// boxes) over Kalvent.so, with the instrument's vibration settings.
template <class Base = ui::test::UiTest>
class KalventFixture : public ostrel::testing::OstrelFixture<Base> {
protected:
    KalventFixture() : ostrel::testing::OstrelFixture<Base>("Kalvent.so", "kalvent") {}

    // The instrument's measurement type and the values of type `type`.
    void SetVibration(std::uint8_t measurementType, std::uint8_t type, tvx::sim::vibration::TypeLimits limits) {
        auto v = tvx::sim::vibration::StoredVibrationSettings(this->host.State());
        v.measurementType = measurementType;
        if (type < v.types.size()) v.types[type] = limits;
        tvx::sim::vibration::SetVibrationSettings(this->host.State(), v);
    }
};

}  // namespace kalvent::testing
