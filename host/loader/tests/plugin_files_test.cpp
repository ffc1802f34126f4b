/*
 * Pins down how a name from the device table becomes a library in the program folder: which names
 * are plain, how the ending changes, how a revision prefix is added and when a file counts as
 * present. Three tests work on names alone; the last builds a folder on disk.
 */
#include "loader/plugin_files.h"

#include <gtest/gtest.h>

#include "test_folder.h"

namespace tvx::host {
namespace {

TEST(HostAppPluginFiles, PlainNames) {
    struct Case { const char* name; bool plain; };
    const Case cases[] = {
        {"Kestrin_RP.dll", true}, {"Normal.dll", true}, {"Ver1a_Kestrin_RP.dll", true},
        {"Not Found", true},      {"", false},          {"../Kestrin_RP.dll", false},
        {"sub/Kestrin_RP.dll", false}, {"/usr/lib/x.so", false}, {"..\\evil.dll", false},
        {"C:\\evil.dll", false},  {"a..b.dll", false},  {"..", false}, {".", false},
        {"tab\there.dll", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsPlainFileName(c.name), c.plain) << c.name;
}

TEST(HostAppPluginFiles, DllNamesMapToTheBuiltLibrary) {
    struct Case { const char* table; const char* file; };
    const Case cases[] = {
        {"Kestrin_RP.dll", "Kestrin_RP.so"}, {"Normal.DLL", "Normal.so"},
        {"Ver30_Jorvale.dll", "Ver30_Jorvale.so"}, {"Sarnive.so", "Sarnive.so"},
        {"Not Found", "Not Found"}, {".dll", ".dll"}, {"x.dll.txt", "x.dll.txt"},
    };
    // The ending is matched in either case and only at the very end, so Normal.DLL changes but
    // x.dll.txt does not; a bare .dll has no stem and stays as it is.
    for (const Case& c : cases) EXPECT_EQ(LibraryFileName(c.table), c.file) << c.table;
}

TEST(HostAppPluginFiles, RevisionName) {
    // The revision becomes two lower-case hexadecimal digits, zero-padded: 0x1A gives 1a, 0x05
    // gives 05.
    EXPECT_EQ(RevisionPluginName(0x1A, "Kestrin_RP.dll"), "Ver1a_Kestrin_RP.dll");
    EXPECT_EQ(RevisionPluginName(0x05, "Normal.dll"), "Ver05_Normal.dll");
    EXPECT_EQ(RevisionPluginName(0xFF, "A.dll"), "Verff_A.dll");
}

TEST(HostAppPluginFiles, ExistsOnlyAsAPlainFileOfTheFolder) {
    testing::TestFolder folder;
    folder.WriteFile("Kestrin_RP.so", "x");
    folder.WriteFile("sub/Inner.so", "x");
    folder.WriteFile("Folder.so/keep", "x");
    EXPECT_TRUE(PluginFileExists(folder.Path(), "Kestrin_RP.dll"));
    EXPECT_TRUE(PluginFileExists(folder.Path(), "Kestrin_RP.so"));
    // This name already ends in .so, so the inner .DLL is not mapped and no such file was written.
    EXPECT_FALSE(PluginFileExists(folder.Path(), "Kestrin_RP.DLL.so"));
    EXPECT_FALSE(PluginFileExists(folder.Path(), "sub/Inner.dll"));
    EXPECT_FALSE(PluginFileExists(folder.Path(), "Folder.dll"));  // a folder, not a file
    EXPECT_FALSE(PluginFileExists(folder.Path(), "Missing.dll"));
    EXPECT_EQ(PluginPath(folder.Path(), "../x.dll"), "");
}

}  // namespace
}  // namespace tvx::host
