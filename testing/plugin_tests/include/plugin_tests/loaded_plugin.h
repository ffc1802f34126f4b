// A device plug-in of the program folder loaded with dlopen by a test main
// program: a host window of the dialog layer, the five transport functions
// answered by a simulated instrument, the load order of the main program.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tvx/plugin/testing/model_host.h"
#include "tvx/plugin/testing/plugin_library.h"
#include "ui/gtest.h"

namespace plugin_tests {

inline constexpr int kHostTemplate = 900;
inline constexpr int kPageTemplate = 19001;   // page 1.1
// The plug-in's own message box: template, text, the button of a notice.
inline constexpr int kPluginBoxTemplate = 19025;
inline constexpr int kPluginBoxText = 19033;
inline constexpr int kPluginBoxOnlyButton = 19001;

// The program folder of the build (where the plug-ins and Language/ are),
// with a closing '/'.
inline std::string BuildProgramFolder() {
    const char* dir = std::getenv("TAVRIX_PROGRAM_DIR");
    std::string folder = dir ? dir : ".";
    if (folder.back() != '/') folder += '/';
    return folder;
}

template <class Base = ui::test::UiTest>
class LoadedPlugin : public Base {
protected:
    // `file`: the plug-in's file in the program folder; `model`: the
    // simulated instrument that answers it.
    LoadedPlugin(std::string file, const std::string& model) : host{model}, libraryFile_(std::move(file)) {}

    void SetUp() override {
        Base::SetUp();
        ASSERT_EQ(ui::RegisterTemplates("plugin_test", "dialog 900 457 358\n font \"宋体\" 10\n style popup\nend\n"), "");
        hostWindow = std::make_unique<ui::Dialog>(kHostTemplate, ui::ResourceSet{"plugin_test"});
        ASSERT_TRUE(hostWindow->Create());
        hostWindow->Move(0, 0);
        hostWindow->Show(true);
        ui::SetMainWindow(*hostWindow);
        libraryPath = BuildProgramFolder() + libraryFile_;
    }
    void TearDown() override {
        if (library.Loaded()) {
            library->terminalDll();
            EXPECT_TRUE(library.Unload()) << libraryFile_ << " stayed in the process";
        }
        hostWindow.reset();
        Base::TearDown();
    }

    // Loads the library and binds its exports (GetLanguage is optional: the
    // exports tests check each plug-in's exact set).
    void Load() {
        ASSERT_TRUE(library.Load(libraryPath)) << library.Error();
        ASSERT_TRUE(library->getHartHandle && library->getMainDlgPoint && library->getListButtonNumber &&
                    library->getBtnName && library->getSubBtnState && library->getSubBtnName &&
                    library->setBtnDown && library->terminalDll);
    }
    // The main program's load and start: the nine exports bound, then
    // GetHartHandle, GetMainDlgPoint, GetLanguage, SetBtnDown(1, 1).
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

    // After the start: one progress run of four steps for commands 0, 12,
    // 14 and 15, none with request bytes, and page 1.1 shown at its place
    // in the host window. Wrap in ASSERT_NO_FATAL_FAILURE.
    void ExpectPageOneReadAndShown() const {
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{4}));
        EXPECT_EQ(host.Commands(), (std::vector<int>{0, 12, 14, 15}));
        for (const auto& request : host.Requests()) EXPECT_TRUE(request.empty());

        const ui::Window page = PageWindow();
        ASSERT_TRUE(page);
        EXPECT_TRUE(page.IsVisible());
        EXPECT_EQ(page.Parent(), ui::Window(*hostWindow));
        EXPECT_EQ(page.GetRect().left, 165);
        EXPECT_EQ(page.GetRect().top, 62);
    }

    tvx::plugin::testing::ModelHost host;
    std::unique_ptr<ui::Dialog> hostWindow;
    tvx::plugin::testing::PluginLibrary library;
    std::string libraryPath;

private:
    std::string libraryFile_;
};

}  // namespace plugin_tests
