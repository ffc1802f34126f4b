// Morvane_RP.so loaded with dlopen by a test main program, answered in-process
// by the simulated Morvane_RP instrument: the Ostrel frame's fixture on this
// plug-in.
#pragma once

#include "ostrel_fixture.h"

namespace morvane_rp::testing {

using ostrel::testing::Box;
using ostrel::testing::Bytes;
using ostrel::testing::CommandBytes;
using ostrel::testing::FloatBytes;
using ostrel::testing::kBoxLeft;
using ostrel::testing::kBoxRight;

template <class Base = ui::test::UiTest>
class MorvaneRpFixture : public ostrel::testing::OstrelFixture<Base> {
protected:
    MorvaneRpFixture() : ostrel::testing::OstrelFixture<Base>("Morvane_RP.so", "morvane_rp") {}
};

}  // namespace morvane_rp::testing
