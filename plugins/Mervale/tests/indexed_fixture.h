// The plug-ins of the other maker's transmitters (Mervale.so, Norvel.so)
// loaded with dlopen by a test main program against their simulated
// instruments: the fixture both plug-ins' tests share.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "plugin_tests/loaded_plugin.h"
#include "tvx/hart/codecs.h"
#include "tvx/plugin/testing/bytes.h"
#include "tvx/plugin/testing/program_folder.h"
#include "ui/app.h"

namespace indexed_tests {

using Bytes = std::vector<std::uint8_t>;
using Sent = std::vector<std::pair<int, Bytes>>;

// The failure texts of the plug-ins' box (section "WARING" of the file).
inline constexpr const char* kReadFailureText = "读取仪表数据失败，请检查HART通信连接！";

// One plug-in: its name (the language files' model word), its file and the
// simulated instrument that answers it.
struct IndexedPlugin {
    std::string name;
    std::string model;
    std::string File() const { return name + ".so"; }
};
inline const IndexedPlugin kMervale{"Mervale", "mervale"};
inline const IndexedPlugin kNorvel{"Norvel", "norvel"};
inline void PrintTo(const IndexedPlugin& p, std::ostream* os) { *os << p.name; }
inline std::string PluginName(const ::testing::TestParamInfo<IndexedPlugin>& info) { return info.param.name; }

using ::tvx::plugin::testing::FloatBytes;
using ::tvx::plugin::testing::Cat;

class IndexedPluginFixture : public plugin_tests::LoadedPlugin<> {
protected:
    explicit IndexedPluginFixture(IndexedPlugin which) : LoadedPlugin(which.File(), which.model), which_(std::move(which)) {}

    const IndexedPlugin& Which() const { return which_; }
    static ui::Window Page(int dialogId) { return ui::test::FindDialog(dialogId); }
    static std::string Text(int dialogId, int control) { return Page(dialogId).Child(control).GetText(); }
    static int Selection(int dialogId, int control) { return ui::ComboBox(Page(dialogId).Child(control)).GetCurSel(); }
    static bool Enabled(int dialogId, int control) { return Page(dialogId).Child(control).IsEnabled(); }

    // The commands and request bytes since the last ClearRecords.
    Sent SentSince() const {
        Sent out;
        const std::vector<int> commands = host.Commands();
        const std::vector<Bytes> requests = host.Requests();
        for (std::size_t i = 0; i < commands.size() && i < requests.size(); ++i) out.emplace_back(commands[i], requests[i]);
        return out;
    }
    // The instrument answers `command` with `code` and no data.
    void Refuse(int command, std::uint8_t code) {
        host.Model().commands[command].handler = [code](tvx::sim::InstrumentState&, const tvx::sim::Request&) {
            tvx::sim::Reply refused;
            refused.responseCode = code;
            return refused;
        };
    }
    // Shows the page of (button, sub); the records start after its read.
    ui::Window ShowPage(int button, int sub, int dialogId, int language = 0) {
        LoadAndStart(language);
        library->setBtnDown(button, sub);
        host.ClearRecords();
        return Page(dialogId);
    }

private:
    IndexedPlugin which_;
};

// The tests that run alike on both plug-ins.
class IndexedPagesTest : public ::testing::WithParamInterface<IndexedPlugin>, public IndexedPluginFixture {
protected:
    IndexedPagesTest() : IndexedPluginFixture(GetParam()) {}
};

// A program folder of its own, whose language file of the plug-in the test
// writes (or leaves out) beside the files of the main program and of
// another plug-in (Normal's, and the other of the two plug-ins').
class IndexedFolderTest : public IndexedPagesTest {
protected:
    void SetUp() override {
        IndexedPagesTest::SetUp();
        namespace fs = std::filesystem;
        const fs::path language = fs::path(folder_.Path()) / "Language";
        fs::remove(language);   // the link to the build's folder
        fs::create_directories(language / "CHINESE");
        fs::create_directories(language / "ENGLISH");
        folder_.Write("Language/ENGLISH.INI", "[WARNING]\nTITLE=Warning\n");
        folder_.Write("Language/ENGLISH/Normal_EN.INI", "[WARING]\nIDW_WARNTITLE=Warning\n[ListBtn]\nIDC_BUTTON1=Generic\n");
        folder_.Write("Language/CHINESE/Normal_CH.INI", "[WARING]\nIDW_WARNTITLE=警告\n[ListBtn]\nIDC_BUTTON1=通用\n");
        const std::string other = Which().name == kMervale.name ? kNorvel.name : kMervale.name;
        folder_.Write("Language/ENGLISH/" + other + "_EN.INI", "[ListBtn]\nIDC_BUTTON1=Other\n");
        folder_.Write("Language/CHINESE/" + other + "_CH.INI", "[ListBtn]\nIDC_BUTTON1=其他\n");
    }
    // The plug-in's own language file of `language` (0 Chinese).
    std::string OwnFile(int language) const {
        return language == 0 ? "Language/CHINESE/" + Which().name + "_CH.INI" : "Language/ENGLISH/" + Which().name + "_EN.INI";
    }
    tvx::plugin::testing::PrivateProgramFolder folder_;
};

}  // namespace indexed_tests
