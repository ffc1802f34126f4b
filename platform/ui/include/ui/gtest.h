// GoogleTest glue for the dialog layer: a fixture that starts the layer,
// fails the running test on every unexpected box or dialog, and checks at
// the end that every scripted answer was used.
//
//   class MyTest : public ui::test::UiTest {};     // headless by default
//   TEST_F(MyTest, Something) { ... }
//   using MyQtTest = ui::test::UiQtTest;           // the same, drawn by Qt
//   using MyPageQtTest = ui::test::OnQt<MyPageTest>;   // any such fixture on Qt
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

#include "ui/ui.h"

namespace ui::test {

class UiTest : public ::testing::Test {
protected:
    virtual Backend UiBackend() const { return Backend::Headless; }
    void SetUp() override {
        // Tests draw offscreen unless told otherwise.
        if (UiBackend() != Backend::Headless) setenv("QT_QPA_PLATFORM", "offscreen", 0);
        ASSERT_TRUE(ui::Init(UiBackend())) << "the dialog layer did not start";
        ClearScripts();
        SetFailureHandler([](const std::string& what) { ADD_FAILURE() << "ui: " << what; });
    }
    void TearDown() override {
        for (const std::string& s : UnusedScripts()) ADD_FAILURE() << "ui: unused script: " << s;
        SetFailureHandler({});
        ClearScripts();
        ui::Shutdown();
    }
};

// `Fixture` (a UiTest or a fixture derived from one) on the Qt backend,
// drawing offscreen; its constructors are kept.
template <class Fixture>
class OnQt : public Fixture {
public:
    using Fixture::Fixture;

protected:
    Backend UiBackend() const override { return Backend::Qt; }
};

using UiQtTest = OnQt<UiTest>;

}  // namespace ui::test
