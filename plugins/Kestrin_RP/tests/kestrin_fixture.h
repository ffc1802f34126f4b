// Kestrin_RP.so loaded with dlopen by a test main program: a host window of
// the dialog layer, the five transport functions answered by the simulated
// Kestrin instrument, the load order of the main program.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "tvx/plugin/testing/model_host.h"
#include "tvx/plugin/testing/plugin_library.h"
#include "ui/gtest.h"

namespace kestrin_rp::testing {

inline constexpr int kHostTemplate = 900;
inline constexpr int kPageTemplate = 19001;

// The program folder of the build (where Kestrin_RP.so and Language/ are).
inline std::string BuildProgramFolder() {
    const char* dir = std::getenv("TAVRIX_PROGRAM_DIR");
    std::string folder = dir ? dir : ".";
    if (folder.back() != '/') folder += '/';
    return folder;
}

template <class Base = ui::test::UiTest>
class KestrinFixture : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        ASSERT_EQ(ui::RegisterTemplates("kestrin_test", "dialog 900 457 358\n font \"宋体\" 10\n style popup\nend\n"), "");
        hostWindow = std::make_unique<ui::Dialog>(kHostTemplate, ui::ResourceSet{"kestrin_test"});
        ASSERT_TRUE(hostWindow->Create());
        hostWindow->Move(0, 0);
        hostWindow->Show(true);
        ui::SetMainWindow(*hostWindow);
        libraryPath = BuildProgramFolder() + "Kestrin_RP.so";
    }
    void TearDown() override {
        if (library.Loaded()) {
            library->terminalDll();
            EXPECT_TRUE(library.Unload()) << "Kestrin_RP.so stayed in the process";
        }
        hostWindow.reset();
        Base::TearDown();
    }

    // Loads the library and binds the nine exports.
    void Load() {
        ASSERT_TRUE(library.Load(libraryPath)) << library.Error();
        ASSERT_TRUE(library->getHartHandle && library->getMainDlgPoint && library->getListButtonNumber &&
                    library->getBtnName && library->getSubBtnState && library->getSubBtnName &&
                    library->getLanguage && library->setBtnDown && library->terminalDll);
    }
    // The main program's start: GetHartHandle, GetMainDlgPoint, GetLanguage,
    // SetBtnDown(1, 1).
    void LoadAndStart(int languageId = 0) {
        Load();
        if (!library.Exports().Complete()) return;
        library.Start(hostWindow->Token(), languageId);
    }
    // TerminalDll and release; true when the library left the process.
    bool EndAndUnload() {
        library->terminalDll();
        return library.Unload();
    }

    ui::Window PageWindow() const { return ui::test::FindDialog(kPageTemplate); }
    std::string Field(int id) const {
        const ui::Window page = PageWindow();
        return page ? page.Child(id).GetText() : std::string("<no page>");
    }
    std::size_t BoxesWith(const std::string& text) const {
        std::size_t n = 0;
        for (const auto& box : ui::test::MessageBoxes()) n += box.text.find(text) != std::string::npos;
        return n;
    }

    tvx::plugin::testing::ModelHost host{"kestrin"};
    std::unique_ptr<ui::Dialog> hostWindow;
    tvx::plugin::testing::PluginLibrary library;
    std::string libraryPath;
};

}  // namespace kestrin_rp::testing
