// Every simulated instrument with the plug-in the device table gives it, as
// the main program's search would load it: page 1.1 reads it without the
// warning that the configuration software is too old for its software
// revision, so a technician who tries a model meets no such box.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "device_model.h"
#include "loader/plugin_files.h"
#include "plugin_tests/loaded_plugin.h"
#include "tvx/ini/ini.h"

namespace plugin_tests {
namespace {

constexpr const char* kRevisionWarning = "组态软件版本过低";

// The library the search loads for the model's maker and device type: the
// table's name, or the fallback when that file is not in the program folder.
std::string PluginFileOf(const std::string& model) {
    const std::optional<tvx::sim::DeviceModel> m = tvx::sim::ModelRegistry::Builtin().make(model);
    if (!m) return "<no model " + model + ">";
    const tvx::sim::Identity& id = m->state.identity;
    char section[32];
    char key[32];
    std::snprintf(section, sizeof section, "MANUFACTURER 0x%02X", id.manufacturerId);
    std::snprintf(key, sizeof key, "DEVICE_DLL0x%02X", id.deviceType);
    const std::string folder = BuildProgramFolder();
    const std::string name = tvx::ini::ReadString(folder + "DEVICE.CFG", section, key, "Not Found", 256);
    const bool present = tvx::host::PluginFileExists(folder, name);
    return tvx::host::LibraryFileName(present ? name : std::string(tvx::host::kFallbackPluginName));
}

class EveryModel : public LoadedPlugin<>, public ::testing::WithParamInterface<std::string> {
protected:
    EveryModel() : LoadedPlugin(PluginFileOf(GetParam()), GetParam()) {}
};

TEST_P(EveryModel, ItsSoftwareRevisionIsWithinItsPluginsLimit) {
    SCOPED_TRACE(libraryPath);
    ASSERT_NO_FATAL_FAILURE(LoadAndStart(0));
    ASSERT_TRUE(PageWindow()) << "page 1.1 not shown";
    EXPECT_EQ(BoxesWith(kRevisionWarning), 0u) << "software revision " << int{host.State().identity.softwareRevision};
}

INSTANTIATE_TEST_SUITE_P(Simulator, EveryModel, ::testing::ValuesIn(tvx::sim::ModelRegistry::Builtin().names()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
}  // namespace plugin_tests
