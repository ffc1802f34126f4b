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
#include "plugin_tests/page_sweep.h"
#include "tvx/ini/ini.h"

namespace plugin_tests {
namespace {

constexpr const char* kRevisionWarning = "组态软件版本过低";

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
