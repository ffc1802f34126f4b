// Morvane_RP.so loaded with dlopen by a test main program, answered in-process
// by the simulated Morvane_RP instrument: the Ostrel frame's fixture on this
// plug-in.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "ostrel_fixture.h"
#include "tvx/ini/ini.h"
#include "tvx/plugin/testing/program_folder.h"

namespace morvane_rp::testing {

using ostrel::testing::Box;
using ostrel::testing::Bytes;
using ostrel::testing::CommandBytes;
using ostrel::testing::FloatBytes;
using ostrel::testing::kBoxLeft;
using ostrel::testing::kBoxRight;
using ostrel::testing::kReadFailure;

template <class Base = ui::test::UiTest>
class MorvaneRpFixture : public ostrel::testing::OstrelFixture<Base> {
protected:
    MorvaneRpFixture() : ostrel::testing::OstrelFixture<Base>("Morvane_RP.so", "morvane_rp") {}
};

// With a program folder of the test's own (the build's settings files
// Data.tva and TrimData.ini left out), where another plug-in of the program
// folder can take the loaded one's place.
class MorvaneRpFolderFixture : public MorvaneRpFixture<> {
protected:
    void SetUp() override {
        MorvaneRpFixture<>::SetUp();
        if (HasFatalFailure()) return;
        folder = std::make_unique<tvx::plugin::testing::PrivateProgramFolder>();
        std::error_code ec;
        for (const char* name : {"Data.tva", "TrimData.ini"})
            std::filesystem::remove(std::filesystem::path(folder->Path()) / name, ec);   // the build's, linked
        tvx::ini::testing::ClearReadCache();
    }
    void TearDown() override {
        MorvaneRpFixture<>::TearDown();
        folder.reset();
    }
    // `file` of the program folder is loaded next.
    void SwitchTo(const std::string& file) {
        if (this->library.Loaded()) {
            ASSERT_TRUE(this->EndAndUnload());
        }
        this->libraryPath = plugin_tests::BuildProgramFolder() + file;
    }

    std::unique_ptr<tvx::plugin::testing::PrivateProgramFolder> folder;
};

}  // namespace morvane_rp::testing
