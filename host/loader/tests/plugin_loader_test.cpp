/*
 * Drives PluginLoader and PluginModule with real libraries: a fixture is put into a test folder
 * under the plug-in's file name, loaded by its .dll name, and the calls it received are read back
 * with folder.Calls(). Each entry begins with the name the library was loaded under, so one
 * fixture can play several plug-ins in the same test. Comparing whole call lists checks the order
 * of steps as well as their presence. The last test loads no library and gives buffers straight to
 * TakePluginText.
 */
#include "loader/plugin_loader.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "test_folder.h"

namespace tvx::host {
namespace {

using testing::TestFolder;

int FakeSend(int) { return 0; }
// Clears the full response size, so whatever calls this must pass a buffer of at least
// kHartResponseBufferSize bytes.
void FakeResponse(uint8_t* buffer) { std::memset(buffer, 0, kHartResponseBufferSize); }
uint32_t FakeRequest(uint32_t length, const uint8_t*) { return length; }
int FakePollingAddress() { return 3; }
void FakeProgress(int) {}

HostCallbacks Callbacks() {
    // The initialisers are positional, so they must stay in the order in which GetHartHandle takes
    // the functions.
    return {FakeSend, FakeResponse, FakeRequest, FakePollingAddress, FakeProgress};
}

int g_window;  // stands for the main window object

TEST(HostAppPluginLoader, LoadsBindsAndAttachesInOrder) {
    TestFolder folder;
    folder.AddFixture("HostProbe.so", "Kestrin_RP.so");
    PluginModule loader(folder.Path());
    ASSERT_TRUE(PluginLoader(loader, "Kestrin_RP.dll", Callbacks(), &g_window)) << loader.Record().error;
    EXPECT_EQ(loader.Record().state, PluginState::Attached);
    EXPECT_EQ(loader.Record().path, folder.Path() + "Kestrin_RP.so");
    EXPECT_EQ(loader.Record().note, "");
    const std::vector<std::string> expected = {
        "Kestrin_RP.so load",
        "Kestrin_RP.so GetHartHandle 5",
        "Kestrin_RP.so GetMainDlgPoint window",
    };
    EXPECT_EQ(folder.Calls(), expected);
    // End was not called, so Release has to end the plug-in itself: TerminalDll must be logged
    // before the unload.
    loader.Release();
    EXPECT_EQ(loader.Record().state, PluginState::Unloaded);
    const std::vector<std::string> after = {"Kestrin_RP.so TerminalDll cmd40 0", "Kestrin_RP.so unload"};
    const auto calls = folder.Calls();
    // Three calls from attaching plus two from releasing; the assertion stops the test before
    // begin() + 3 could run past the end of a shorter list.
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(calls.begin() + 3, calls.end()), after);
}

TEST(HostAppPluginLoader, FixturesThatCannotBeLoaded) {
    struct Case { const char* fixture; const char* expectError; PluginState state; };
    // One library can be opened but lacks an export, the other cannot be opened at all. Both stop
    // at Found, because Bound is reached only with all six required exports resolved.
    const Case cases[] = {
        {"HostProbeNoBtnName.so", "missing required export GetBtnName", PluginState::Found},
        {"HostNotALibrary.so", "cannot load", PluginState::Found},
    };
    for (const Case& c : cases) {
        TestFolder folder;
        folder.AddFixture(c.fixture, "Broken.so");
        PluginModule loader(folder.Path());
        int notices = 0;
        loader.SetLoadFailureNotice([&notices] { ++notices; });
        EXPECT_FALSE(PluginLoader(loader, "Broken.dll", Callbacks(), &g_window)) << c.fixture;
        EXPECT_EQ(notices, 1) << c.fixture;
        EXPECT_FALSE(loader.Loaded());
        EXPECT_NE(loader.Record().error.find(c.expectError), std::string::npos) << loader.Record().error;
        EXPECT_EQ(loader.Record().state, c.state);
        // Nothing of a refused library is called; it may only have been mapped.
        for (const std::string& call : folder.Calls()) {
            EXPECT_TRUE(call == "Broken.so load" || call == "Broken.so unload") << call;
        }
        EXPECT_EQ(loader.ButtonCount(), 0);
        EXPECT_FALSE(loader.SelectPage(1, 1));
        // Nor does it stay in the process.
        void* still = dlopen((folder.Path() + "Broken.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
        // RTLD_NOLOAD loads nothing and gives a handle only when the library is still in the
        // process, so null proves the loader let go of it. A handle obtained this way holds a
        // reference of its own, which is why it is closed below.
        EXPECT_EQ(still, nullptr) << c.fixture;
        if (still) dlclose(still);
    }
}

// Every required export of the list, left out of a library in turn: the
// loader names it, calls nothing of the library, and keeps nothing loaded.
TEST(HostAppPluginLoader, EachMissingRequiredExportIsNamedAndNothingLoads) {
    std::vector<std::string> required;
// Expanded once for each entry of the export list, so the parameters must match the list's
// columns. Only the name and the kind are used; #name turns the export into the text that the
// error message and the fixture name are built from.
#define REQUIRED_NAME(name, member, result, parameters, arguments, kind, fallback) \
    if (kind == TAVRIX_REQUIRED) required.push_back(#name);
    TAVRIX_PLUGIN_EXPORTS(REQUIRED_NAME)
#undef REQUIRED_NAME
    ASSERT_EQ(required.size(), 6u);
    for (const std::string& name : required) {
        TestFolder folder;
        // Each required export has its own fixture, for example HostProbeNoGetBtnName.so. Adding a
        // required export to the list therefore needs a new fixture and a new expected count
        // above.
        folder.AddFixture("HostProbeNo" + name + ".so", "Broken.so");
        PluginModule loader(folder.Path());
        int notices = 0;
        loader.SetLoadFailureNotice([&notices] { ++notices; });
        EXPECT_FALSE(PluginLoader(loader, "Broken.dll", Callbacks(), &g_window)) << name;
        EXPECT_EQ(loader.Record().error, "missing required export " + name + " in " + folder.Path() + "Broken.so");
        EXPECT_EQ(notices, 1) << name;
        EXPECT_FALSE(loader.Loaded()) << name;
        EXPECT_EQ(folder.Calls(), (std::vector<std::string>{"Broken.so load", "Broken.so unload"})) << name;
        void* still = dlopen((folder.Path() + "Broken.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
        EXPECT_EQ(still, nullptr) << name;
        if (still) dlclose(still);
    }
}

TEST(HostAppPluginLoader, MissingFileAndUnsafeNamesFallBackToNormal) {
    const char* names[] = {"Missing.dll", "Not Found", "../Kestrin_RP.dll", "sub/Kestrin_RP.dll",
                           "/tmp/Kestrin_RP.dll", "..\\Kestrin_RP.dll"};
    for (const char* name : names) {
        TestFolder folder;
        folder.AddFixture("HostProbe.so", "Normal.so");
        // A loadable Kestrin_RP.so lies in the folder as well, so a loader that merely stripped
        // the directory from "../Kestrin_RP.dll" would load it and fail the path check below.
        folder.AddFixture("HostProbe.so", "Kestrin_RP.so");
        folder.WriteFile("sub/Kestrin_RP.so", "not this one");
        PluginModule loader(folder.Path());
        ASSERT_TRUE(PluginLoader(loader, name, Callbacks(), &g_window)) << name << ": " << loader.Record().error;
        EXPECT_EQ(loader.Record().path, folder.Path() + "Normal.so") << name;
        EXPECT_FALSE(loader.Record().note.empty());
        EXPECT_EQ(folder.Calls().front(), "Normal.so load") << name;
    }
}

TEST(HostAppPluginLoader, NeitherFileNorNormalGivesAnError) {
    TestFolder folder;
    PluginModule loader(folder.Path());
    EXPECT_FALSE(PluginLoader(loader, "Missing.dll", Callbacks(), &g_window));
    // The error has to name the fallback, the last file tried, and not just the name asked for.
    EXPECT_NE(loader.Record().error.find("Normal.so"), std::string::npos) << loader.Record().error;
    EXPECT_FALSE(loader.Loaded());
}

TEST(HostAppPluginLoader, MenuQuestionsAndOptionalExports) {
    TestFolder folder;
    folder.AddFixture("HostProbe.so", "Full.so");
    folder.AddFixture("HostProbeMinimal.so", "Minimal.so");

    PluginModule loader(folder.Path());
    ASSERT_TRUE(PluginLoader(loader, "Full.dll", Callbacks(), &g_window));
    loader.StartLanguage(1);
    EXPECT_EQ(loader.Record().state, PluginState::Running);
    EXPECT_TRUE(loader.SelectPage(2, 3));
    EXPECT_EQ(loader.ButtonCount(), 3);
    // Main button texts count from 0, while the sub-button calls count both numbers from 1: index
    // 0 is "Probe 1", and (2, 4) is "Page 2.4".
    EXPECT_EQ(loader.ButtonText(0), "Probe 1");
    EXPECT_EQ(loader.SubButtonCount(3), 1);
    EXPECT_EQ(loader.SubButtonText(2, 4), "Page 2.4");
    EXPECT_TRUE(loader.HasExport("TerminalDll"));
    EXPECT_FALSE(loader.PassSaveFilePath("/x.tva"));

    // Without GetLanguage, SetBtnDown and TerminalDll those steps are skipped.
    folder.ClearCalls();
    // Full.so is still loaded here, so the loader must end and release it first; that is why its
    // TerminalDll and unload entries come before "Minimal.so load" in the expected list.
    ASSERT_TRUE(PluginLoader(loader, "Minimal.dll", Callbacks(), &g_window));
    loader.StartLanguage(0);
    // The state moves on to Running even though there was no GetLanguage to call.
    EXPECT_EQ(loader.Record().state, PluginState::Running);
    EXPECT_FALSE(loader.SelectPage(1, 1));
    EXPECT_FALSE(loader.HasExport("GetLanguage"));
    loader.Release();
    const std::vector<std::string> expected = {
        "Full.so TerminalDll cmd40 0",        "Full.so unload",
        "Minimal.so load",            "Minimal.so GetHartHandle 5",
        "Minimal.so GetMainDlgPoint window", "Minimal.so unload",
    };
    EXPECT_EQ(folder.Calls(), expected);
}

TEST(HostAppPluginLoader, TerminalDllIsCalledOnceAndNothingAfterRelease) {
    TestFolder folder;
    folder.AddFixture("HostProbe.so", "P.so");
    PluginModule loader(folder.Path());
    ASSERT_TRUE(PluginLoader(loader, "P.dll", Callbacks(), &g_window));
    loader.End();
    // The first End unbinds TerminalDll, so neither this call nor the Release below may reach it
    // again.
    loader.End();
    EXPECT_EQ(loader.Record().state, PluginState::Terminated);
    loader.Release();
    loader.Release();
    EXPECT_FALSE(loader.SelectPage(1, 1));
    EXPECT_EQ(loader.ButtonText(0), "");
    int terminals = 0;
    // The comparison adds 1 for a match and 0 otherwise, which counts the TerminalDll entries.
    for (const auto& call : folder.Calls()) terminals += call == "P.so TerminalDll cmd40 0";
    EXPECT_EQ(terminals, 1);
    EXPECT_EQ(folder.Calls().back(), "P.so unload");
}

TEST(HostAppPluginLoader, TextsAreCutToTheBufferAtACharacterBoundary) {
    struct Case { std::string written; size_t size; std::string taken; };
    const std::string han = "\xE8\xAE\xBE";  // one three-byte character
    // A size of 52 leaves 51 bytes for text. With 50 letters the three-byte character would end at
    // 53, so it is dropped whole; with 48 it ends exactly at 51 and stays, and only the "b" is
    // lost. With 49 letters, two of its three bytes would fit, so the cut goes back to 49.
    const Case cases[] = {
        {"abc", 52, "abc"},
        {std::string(51, 'a'), 52, std::string(51, 'a')},
        {std::string(60, 'a'), 52, std::string(51, 'a')},
        {std::string(50, 'a') + han, 52, std::string(50, 'a')},
        {std::string(48, 'a') + han + "b", 52, std::string(48, 'a') + han},
        {std::string(49, 'a') + han + han, 52, std::string(49, 'a')},
        {"", 52, ""},
    };
    for (const Case& c : cases) {
        std::vector<char> buffer(c.written.begin(), c.written.end());
        // The added zeros supply the terminator. The buffer for "abc" is only 19 bytes although
        // the size passed is 52, so reading has to stop at the terminator to stay inside it.
        buffer.resize(c.written.size() + 16, '\0');
        EXPECT_EQ(TakePluginText(buffer.data(), c.size), c.taken) << c.written;
    }
}

}  // namespace
}  // namespace tvx::host
