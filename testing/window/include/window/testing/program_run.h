// The main window as the program runs it, in a program folder of its own:
// files of the build's program folder and its language files copied into a
// fresh temporary folder, a simulated instrument on a pseudo-terminal named
// in the settings file there, and the real host program, serial HART link,
// host transport and main window. `Prompts` answers the program's questions.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/host_program.h"
#include "app/transport_link.h"
#include "hart_sim.h"
#include "ui/gtest.h"
#include "window/main_dlg.h"

namespace tvx::window::testing {

template <class Prompts>
class ProgramRun : public ui::test::UiTest {
protected:
    // A new temporary folder "<prefix>-XXXXXX" with `files` of the build's
    // program folder and its Language folder becomes the program folder:
    // TAVRIX_PROGRAM_DIR names it until TearDown, so the plug-ins find their
    // files beside the host.
    void MakeProgramFolder(const std::string& prefix, std::initializer_list<const char*> files) {
        namespace fs = std::filesystem;
        const char* bin = std::getenv("TAVRIX_PROGRAM_DIR");
        ASSERT_NE(bin, nullptr);
        programDir_ = bin;
        std::string pattern = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        for (const char* file : files) fs::copy_file(programDir_ / file, folder_ / file);
        fs::copy(programDir_ / "Language", folder_ / "Language", fs::copy_options::recursive);
        ::setenv("TAVRIX_PROGRAM_DIR", folder_.c_str(), 1);
    }

    // The program against the started simulator: the settings file names its
    // port and the language (Simple Chinese unless given), the port list shows it, and the main window
    // is created (the caller serves what it posted); with `create` false the
    // window is made but not created (the test runs it with DoModal, as the
    // program does).
    void StartProgram(std::unique_ptr<sim::Simulator> simulator, const std::string& language = "Simple Chinese",
                      bool create = true) {
        sim_ = std::move(simulator);
        std::ofstream(folder_ / "Infor.sys")
            << "[COM port]\r\nCOM=" << sim_->portPath() << "\r\n[LANGUAGE]\r\nLanguage=" << language << "\r\n";

        host::HostAppOptions options;
        options.programFolder = folder_.string() + "/";
        options.runtimeFolder = folder_.string();
        options.ports.present = [port = sim_->portPath()](const std::string& path) { return path == port; };
        options.ports.deviceFolder = folder_.string();
        options.ports.extraPorts = {sim_->portPath()};
        program_ = std::make_unique<host::HostProgram>(prompts_, options);
        link_ = std::make_unique<host::TransportLink>(program_->Transport());
        dlg_ = std::make_unique<CMainDlg>(MainDlgServices{program_->App(), *link_, prompts_, &program_->Transport()});
        if (create) {
            ASSERT_TRUE(dlg_->Create());
        }
    }

    void TearDown() override {
        dlg_.reset();
        link_.reset();
        program_.reset();
        sim_.reset();
        if (!programDir_.empty()) ::setenv("TAVRIX_PROGRAM_DIR", programDir_.c_str(), 1);
        std::error_code ec;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
        UiTest::TearDown();
    }

    // "查找地址0" from the poll menu.
    void SearchAddressZero() {
        ui::test::ExpectMenu(kCmdSearchAddress0);
        ASSERT_TRUE(ui::test::Click(*dlg_, kPollMenuButton));
        ui::ServePosted();
        ASSERT_TRUE(program_->App().Session().DeviceOpen());
    }

    std::filesystem::path programDir_;
    std::filesystem::path folder_;
    std::unique_ptr<sim::Simulator> sim_;
    Prompts prompts_;
    std::unique_ptr<host::HostProgram> program_;
    std::unique_ptr<host::TransportLink> link_;
    std::unique_ptr<CMainDlg> dlg_;
};

}  // namespace tvx::window::testing
