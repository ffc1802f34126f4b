// Kestrin_RP.so loaded with dlopen by a test main program: a host window of
// the dialog layer, the five transport functions answered by the simulated
// Kestrin instrument, the load order of the main program.
#pragma once

#include "plugin_tests/loaded_plugin.h"

namespace kestrin_rp::testing {

template <class Base = ui::test::UiTest>
class KestrinFixture : public plugin_tests::LoadedPlugin<Base> {
protected:
    KestrinFixture() : plugin_tests::LoadedPlugin<Base>("Kestrin_RP.so", "kestrin") {}
};

}  // namespace kestrin_rp::testing
