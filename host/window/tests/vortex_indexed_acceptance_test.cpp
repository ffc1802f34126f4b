// The acceptance run of the vortex plug-ins Galvent, Hostrane and Ilvarin
// and of the indexed-parameter plug-ins Mervale and Norvel: Tavrix with the
// five plug-ins and the device table in a program folder of their own,
// against the simulated "galvent", "hostrane", "ilvarin", "mervale" or
// "norvel" instrument on a pseudo-terminal, driven only as a technician
// drives it: the poll menu, the left-hand menu and the pages' buttons.
//
// The pictures of the run are kept in the build's artefacts folder and
// checked there.
#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "indexed/indexed_commands.h"
#include "level/level_commands.h"
#include "plugin_tests/golden_text.h"
#include "pressure/pressure_commands.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "tvx/plugin/testing/damaged_files.h"
#include "vortex/vortex_commands.h"
#include "ui/app.h"
#include "ui/gtest.h"
#include "window/main_dlg.h"
#include "window/testing/five_point_report.h"
#include "window/testing/plugin_acceptance_run.h"

namespace tvx::window::testing {
namespace {

using namespace std::chrono_literals;

constexpr AcceptancePlugin kGalvent{"Galvent", "galvent", 20};
constexpr AcceptancePlugin kHostrane{"Hostrane", "hostrane", 18};
constexpr AcceptancePlugin kIlvarin{"Ilvarin", "ilvarin", 20};
constexpr AcceptancePlugin kMervale{"Mervale", "mervale", 11};
constexpr AcceptancePlugin kNorvel{"Norvel", "norvel", 11};

class VortexIndexedRun : public PluginAcceptanceRun {
protected:
    // The five plug-ins in the program folder, `model` on the line.
    void Start(const std::string& model, const std::string& language = kChineseRun.setting) {
        StartIn(model, language,
                {"Galvent.so", "Hostrane.so", "Ilvarin.so", "Mervale.so", "Norvel.so", "DEVICE.CFG"}, "");
    }
};

// ---- Every entry, in both languages ----

struct VortexIndexedWalkCase {
    AcceptancePlugin plugin;
    AcceptanceLanguage language;
};
void PrintTo(const VortexIndexedWalkCase& c, std::ostream* os) { *os << c.plugin.word << " " << c.language.tag; }

class VortexIndexedWalk : public VortexIndexedRun, public ::testing::WithParamInterface<VortexIndexedWalkCase> {};

TEST_P(VortexIndexedWalk, EveryEntryShowsItsPage) {
    ASSERT_NO_FATAL_FAILURE(Start(GetParam().plugin.model, GetParam().language.setting));
    ASSERT_NO_FATAL_FAILURE(WalkEveryMenuEntry(GetParam().plugin, GetParam().language));
}

INSTANTIATE_TEST_SUITE_P(PluginsAndLanguages, VortexIndexedWalk,
                         ::testing::Values(VortexIndexedWalkCase{kGalvent, kChineseRun},
                                           VortexIndexedWalkCase{kGalvent, kEnglishRun},
                                           VortexIndexedWalkCase{kHostrane, kChineseRun},
                                           VortexIndexedWalkCase{kHostrane, kEnglishRun},
                                           VortexIndexedWalkCase{kIlvarin, kChineseRun},
                                           VortexIndexedWalkCase{kIlvarin, kEnglishRun},
                                           VortexIndexedWalkCase{kMervale, kChineseRun},
                                           VortexIndexedWalkCase{kMervale, kEnglishRun},
                                           VortexIndexedWalkCase{kNorvel, kChineseRun},
                                           VortexIndexedWalkCase{kNorvel, kEnglishRun}),
                         [](const ::testing::TestParamInfo<VortexIndexedWalkCase>& i) {
                             return std::string(i.param.plugin.word) + "_" + i.param.language.tag;
                         });

// ---- Closing the program during a loop test ----

// A plug-in and the buttons of its page 4.1 that start a loop test.
struct VortexIndexedLoopCase {
    AcceptancePlugin plugin;
    std::initializer_list<int> buttons;
};
void PrintTo(const VortexIndexedLoopCase& c, std::ostream* os) { *os << c.plugin.word; }

class VortexIndexedLoopTestClose : public VortexIndexedRun,
                                   public ::testing::WithParamInterface<VortexIndexedLoopCase> {};

// A loop test running on page 4.1 when the main window is closed: the fixed
// current 0 goes to the instrument before the port closes.
TEST_P(VortexIndexedLoopTestClose, ClosingDuringALoopTestEndsIt) {
    ASSERT_NO_FATAL_FAILURE(Start(GetParam().plugin.model));
    ASSERT_NO_FATAL_FAILURE(SearchAddressZero());
    ASSERT_NO_FATAL_FAILURE(ExpectClosingEndsTheLoopTest(GetParam().buttons, "回路电流测试未退出"));
    EXPECT_FALSE(program_->App().PortOpen());
}

// The vortex pages' 4.1 at 8 mA; the indexed ones' with the current typed
// as it stands.
constexpr std::initializer_list<int> kVortexLoopTest = {19003, 19106, 19039};
constexpr std::initializer_list<int> kIndexedLoopTest = {19003, 19039};

INSTANTIATE_TEST_SUITE_P(Plugins, VortexIndexedLoopTestClose,
                         ::testing::Values(VortexIndexedLoopCase{kGalvent, kVortexLoopTest},
                                           VortexIndexedLoopCase{kHostrane, kVortexLoopTest},
                                           VortexIndexedLoopCase{kIlvarin, kVortexLoopTest},
                                           VortexIndexedLoopCase{kMervale, kIndexedLoopTest},
                                           VortexIndexedLoopCase{kNorvel, kIndexedLoopTest}),
                         [](const ::testing::TestParamInfo<VortexIndexedLoopCase>& i) {
                             return std::string(i.param.plugin.word);
                         });

// ---- Mervale and Norvel ----

// Page 2.4: the protection list and its write; page 4.2: the edits and
// buttons of the trims, the bias and the operation code.
constexpr int kProtectPage = 19009, kProtectList = 19018, kProtectWrite = 19000;
constexpr int kTrimPage = 19017, kLowerEdit = 19007, kUpperEdit = 19008, kBiasEdit = 19009, kCodeEdit = 19010;
constexpr int kLowerButton = 19000, kUpperButton = 19001, kBiasButton = 19002, kCodeButton = 19039;
constexpr const char* kCodeRange = "操作码必须在0到65535之间!";
// Page 2.3: the damping and its write.
constexpr int kDampingPage = 19008, kDampingEdit = 19007, kDampingWrite = 19001;

// The value bytes of a parameter (a unit and a float) as a float.
float StoredFloat(const sim::InstrumentState& s, std::uint8_t index) {
    const std::vector<std::uint8_t> bytes = sim::indexed::StoredParameter(s, index);
    if (bytes.size() != 5) return -1.0f;
    const std::uint32_t bits = std::uint32_t{bytes[1]} << 24 | std::uint32_t{bytes[2]} << 16 |
                               std::uint32_t{bytes[3]} << 8 | std::uint32_t{bytes[4]};
    return std::bit_cast<float>(bits);
}

class IndexedRun : public VortexIndexedRun, public ::testing::WithParamInterface<AcceptancePlugin> {
protected:
    void Found() {
        ASSERT_NO_FATAL_FAILURE(Start(GetParam().model));
        ASSERT_NO_FATAL_FAILURE(SearchAddressZero());
    }
};

// 2.4 switches the protection on and then off through parameter 153; the
// list shows the instrument's state after each.
TEST_P(IndexedRun, ProtectionIsSwitchedOnAndOff) {
    ASSERT_NO_FATAL_FAILURE(Found());
    for (const int state : {1, 0}) {
        SCOPED_TRACE(state);
        const ui::Window page = ShowEntry(2, 4, kProtectPage);
        ASSERT_FALSE(page.IsNull());
        sim_->clearRequests();
        ASSERT_TRUE(ui::test::Select(page.Child(kProtectList), state));
        ASSERT_TRUE(ui::test::Click(page.Child(kProtectWrite)));
        ui::ServePosted();
        EXPECT_EQ(CommandsSent(), (std::vector<int>{145, 15}));
        EXPECT_EQ(sim_->state().writeProtect, state);
        EXPECT_EQ(ui::ComboBox(page.Child(kProtectList)).GetCurSel(), state);
        EXPECT_TRUE(ui::test::MessageBoxes().empty());
    }
    ExpectModelAnswersEverythingSent("the protection");
}

// 4.2's operation code, trims and bias written, then read back equal on a
// new show of the page.
TEST_P(IndexedRun, OperationCodeTrimsAndBiasAreWrittenAndReadBack) {
    ASSERT_NO_FATAL_FAILURE(Found());
    ui::Window page = ShowEntry(4, 2, kTrimPage);
    ASSERT_FALSE(page.IsNull());
    struct Write {
        int edit, button;
        const char* typed;
    };
    for (const Write& w : {Write{kCodeEdit, kCodeButton, "1000"}, Write{kLowerEdit, kLowerButton, "-2.25"},
                           Write{kUpperEdit, kUpperButton, "300"}, Write{kBiasEdit, kBiasButton, "1.5"}}) {
        TypeInto(page.Child(w.edit), w.typed);
        ASSERT_TRUE(ui::test::Click(page.Child(w.button))) << w.edit;
        ui::ServePosted();
    }
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
    EXPECT_EQ(sim::indexed::StoredParameter(sim_->state(), sim::indexed::kOperationCode),
              (std::vector<std::uint8_t>{250, 0x03, 0xE8}));
    EXPECT_FLOAT_EQ(StoredFloat(sim_->state(), sim::indexed::kLowerTrim), -2.25f);
    EXPECT_FLOAT_EQ(StoredFloat(sim_->state(), sim::indexed::kUpperTrim), 300.0f);
    EXPECT_FLOAT_EQ(StoredFloat(sim_->state(), sim::indexed::kBias), 1.5f);

    ClickEntry(1, 1);
    page = ShowEntry(4, 2, kTrimPage);
    ASSERT_FALSE(page.IsNull());
    EXPECT_EQ(page.Child(kCodeEdit).GetText(), "1000");
    EXPECT_EQ(page.Child(kLowerEdit).GetText(), "-2.250");
    EXPECT_EQ(page.Child(kUpperEdit).GetText(), "300.000");
    EXPECT_EQ(page.Child(kBiasEdit).GetText(), "1.500");
    ExpectModelAnswersEverythingSent("the trims");
}

// 70000 as an operation code: refused with its message, nothing sent, the
// instrument's code as it was.
TEST_P(IndexedRun, AnOperationCodePastSixteenBitsIsRefused) {
    ASSERT_NO_FATAL_FAILURE(Found());
    const ui::Window page = ShowEntry(4, 2, kTrimPage);
    ASSERT_FALSE(page.IsNull());
    const std::vector<std::uint8_t> before = sim::indexed::StoredParameter(sim_->state(), sim::indexed::kOperationCode);
    TypeInto(page.Child(kCodeEdit), "70000");
    sim_->clearRequests();
    ui::test::ExpectMessageBox(ui::kIdOk, kCodeRange);
    ASSERT_TRUE(ui::test::Click(page.Child(kCodeButton)));
    ui::ServePosted();
    EXPECT_TRUE(ui::test::ScriptsDone());
    EXPECT_EQ(ui::test::MessageBoxes().size(), 1u);
    EXPECT_TRUE(sim_->requestsToUs().empty());
    EXPECT_EQ(sim::indexed::StoredParameter(sim_->state(), sim::indexed::kOperationCode), before);
}

INSTANTIATE_TEST_SUITE_P(Plugins, IndexedRun, ::testing::Values(kMervale, kNorvel),
                         [](const ::testing::TestParamInfo<AcceptancePlugin>& i) {
                             return std::string(i.param.word);
                         });

// Norvel's 2.3 writes the damping alone; "abc" as a damping is refused
// with one box and nothing sent, the instrument's damping as it was.
TEST_F(VortexIndexedRun, NorvelsDampingAloneAndAWordRefused) {
    ASSERT_NO_FATAL_FAILURE(Start(kNorvel.model));
    ASSERT_NO_FATAL_FAILURE(SearchAddressZero());
    const ui::Window page = ShowEntry(2, 3, kDampingPage);
    ASSERT_FALSE(page.IsNull());
    TypeInto(page.Child(kDampingEdit), "2.5");
    sim_->clearRequests();
    ASSERT_TRUE(ui::test::Click(page.Child(kDampingWrite)));
    ui::ServePosted();
    const std::vector<int> sent = CommandsSent();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), 34), 1) << ::testing::PrintToString(sent);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), 145), 0) << "no cut-off: " << ::testing::PrintToString(sent);
    EXPECT_FLOAT_EQ(sim_->state().damping, 2.5f);
    EXPECT_TRUE(ui::test::MessageBoxes().empty());

    TypeInto(page.Child(kDampingEdit), "abc");
    sim_->clearRequests();
    ui::test::ExpectMessageBox(ui::kIdOk);
    ASSERT_TRUE(ui::test::Click(page.Child(kDampingWrite)));
    ui::ServePosted();
    EXPECT_EQ(ui::test::MessageBoxes().size(), 1u);
    EXPECT_TRUE(sim_->requestsToUs().empty()) << ::testing::PrintToString(CommandsSent());
    EXPECT_FLOAT_EQ(sim_->state().damping, 2.5f);
    ExpectModelAnswersEverythingSent("the damping");
}

// ---- Galvent ----

// 3.1 polls while the user switches to 3.2 and back: each page's polling
// has ended before the other page's first command, and no answer is
// talked over.
TEST_F(VortexIndexedRun, GalventsMonitorsEndTheirPollingBeforeTheOtherPageStarts) {
    constexpr int kPvPage = 19011, kSignalPage = 19012;
    const std::vector<std::uint8_t> kPvRequest{2, 0, 1, 4}, kSignalRequest{4, 2, 6, 7};
    const auto polls = [this](const std::vector<std::uint8_t>& request) {
        std::size_t n = 0;
        for (const sim::RequestRecord& r : sim_->requestsToUs()) n += r.command == 33 && r.data == request;
        return n;
    };
    ASSERT_NO_FATAL_FAILURE(Start(kGalvent.model));
    ASSERT_NO_FATAL_FAILURE(SearchAddressZero());
    ASSERT_FALSE(ShowEntry(3, 1, kPvPage).IsNull());
    ASSERT_TRUE(ui::WaitServing([&] { return polls(kPvRequest) >= 2; }, 20s));

    sim_->clearRequests();
    ASSERT_FALSE(ShowEntry(3, 2, kSignalPage).IsNull());
    ASSERT_TRUE(ui::WaitServing([&] { return polls(kSignalRequest) >= 2; }, 20s));
    std::vector<sim::RequestRecord> sent = sim_->requestsToUs();
    auto first = std::find_if(sent.begin(), sent.end(),
                              [&](const sim::RequestRecord& r) { return r.command == 33 && r.data == kSignalRequest; });
    ASSERT_NE(first, sent.end());
    EXPECT_TRUE(std::none_of(first, sent.end(),
                             [&](const sim::RequestRecord& r) { return r.command == 33 && r.data == kPvRequest; }))
        << "no poll of 3.1 once 3.2 polls";
    EXPECT_FALSE(ui::test::FindDialog(kPvPage).IsShownOnScreen());

    sim_->clearRequests();
    ASSERT_FALSE(ShowEntry(3, 1, kPvPage).IsNull());
    ASSERT_TRUE(ui::WaitServing([&] { return polls(kPvRequest) >= 2; }, 20s));
    sent = sim_->requestsToUs();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front().command, 15) << "3.2's polling ended before 3.1's read";
    EXPECT_EQ(polls(kSignalRequest), 0u);
    EXPECT_EQ(sim_->answersTalkedOver(), 0u) << CommandTrail();
    EXPECT_FALSE(ui::test::FindDialog(kSignalPage).IsShownOnScreen());
    ExpectModelAnswersEverythingSent("the monitors");
}

// 40000 as the vortex's highest frequency on 8.2: refused with the
// plug-in's box, nothing sent, the instrument's working parameters as they
// were.
TEST_F(VortexIndexedRun, GalventsFrequencyPastSixteenBitsIsRefused) {
    constexpr int kConfigPage = 19050, kMaxFrequency = 19007, kWrite = 19001;
    ASSERT_NO_FATAL_FAILURE(Start(kGalvent.model));
    ASSERT_NO_FATAL_FAILURE(SearchAddressZero());
    const ui::Window page = ShowEntry(8, 2, kConfigPage);
    ASSERT_FALSE(page.IsNull());
    const auto custom = sim_->state().custom;
    TypeInto(page.Child(kMaxFrequency), "40000");
    sim_->clearRequests();
    std::string said;
    ui::test::OnModal(kPluginBoxTemplate, [&said](ui::Dialog& box) {
        said = ui::test::Describe(box);
        ui::test::Click(box, kPluginBoxOnly);
    });
    ASSERT_TRUE(ui::test::Click(page.Child(kWrite)));
    ui::ServePosted();
    EXPECT_TRUE(ui::test::ScriptsDone());
    EXPECT_NE(said.find("数据不合理 ! ! !"), std::string::npos) << said;
    EXPECT_TRUE(sim_->requestsToUs().empty()) << ::testing::PrintToString(CommandsSent());
    EXPECT_TRUE(sim_->state().custom == custom) << "the instrument's store as it was";
}

// Hostrane's "辅助工具" on 8.1 starts the program folder's auxiliary program
// (a stub that leaves a marker beside its folder) and sends nothing to the
// instrument; the page goes on reading afterwards.
TEST_F(VortexIndexedRun, HostranesAuxiliaryProgramStartsFromTheProgramFolder) {
    constexpr int kProductionPage = 19049, kHelper = 19003, kRead = 19001;
    ASSERT_NO_FATAL_FAILURE(Start(kHostrane.model));
    const std::filesystem::path program = folder_ / "AssistantTool" / "WendrikTool1.exe", marker = folder_ / "marker";
    std::filesystem::create_directories(program.parent_path());
    std::ofstream(program) << "#!/bin/sh\necho started >> \"$(dirname \"$0\")/../marker\"\n";
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    ASSERT_NO_FATAL_FAILURE(SearchAddressZero());
    const ui::Window page = ShowEntry(8, 1, kProductionPage);
    ASSERT_FALSE(page.IsNull());
    sim_->clearRequests();
    ASSERT_TRUE(ui::test::Click(page.Child(kHelper)));
    EXPECT_TRUE(ui::WaitServing([&] { return ReadWholeFile(marker) == "started\n"; }, std::chrono::seconds(20)))
        << ReadWholeFile(marker);
    EXPECT_TRUE(CommandsSent().empty()) << "a program, not the instrument";
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
    ASSERT_TRUE(ui::test::Click(page.Child(kRead)));
    ui::ServePosted();
    EXPECT_FALSE(CommandsSent().empty()) << "the page goes on";
    ExpectModelAnswersEverythingSent("the production page");
}

// Galvent's 8.2 without a presets file: "编辑配置信息" asks to create it, the
// file is written from the language presets, the program folder's editor
// (a stub changing the first gas preset's highest frequency) runs, and the
// presets are read again; the edited preset is applied, written and read
// back from the instrument.
TEST_F(VortexIndexedRun, GalventsPresetsFileIsCreatedEditedAndItsPresetWritten) {
    constexpr int kConfigPage = 19050, kBore = 19018, kMedium = 19019, kGas = 1, kWrite = 19001, kEdit = 19002;
    constexpr int kMax = 19007;
    ASSERT_NO_FATAL_FAILURE(Start(kGalvent.model));
    const std::filesystem::path editor = folder_ / "edit.sh", presets = folder_ / "涡街参数.txt";
    std::ofstream(editor) << "#!/bin/sh\nsed -i '0,/最大频率=/s/最大频率=.*/最大频率=2500/' \"$1\"\n";
    std::filesystem::permissions(editor, std::filesystem::perms::owner_all);
    std::ofstream(folder_ / "Infor.sys", std::ios::app) << "\r\n[EDITOR]\r\nCommand=" << editor.string() << "\r\n";
    ASSERT_FALSE(std::filesystem::exists(presets));
    ASSERT_NO_FATAL_FAILURE(SearchAddressZero());
    ui::Window page = ShowEntry(8, 2, kConfigPage);
    ASSERT_FALSE(page.IsNull());
    ui::test::ExpectMessageBox(ui::kIdYes, "是否创建");
    ASSERT_TRUE(ui::test::Click(page.Child(kEdit)));
    ui::ServePosted();
    EXPECT_TRUE(ui::test::ScriptsDone());
    ASSERT_TRUE(std::filesystem::exists(presets));
    EXPECT_NE(ReadWholeFile(presets).find("最大频率=2500"), std::string::npos) << "the editor ran on the file";
    ASSERT_TRUE(ui::test::Select(page.Child(kMedium), kGas));
    ASSERT_TRUE(ui::test::Select(page.Child(kBore), 0));
    EXPECT_EQ(page.Child(kMax).GetText(), "2500");
    const std::size_t boxes = ui::test::MessageBoxes().size();   // the creation question
    ASSERT_TRUE(ui::test::Click(page.Child(kWrite)));
    ui::ServePosted();
    EXPECT_EQ(ui::test::MessageBoxes().size(), boxes) << "the write shows no box";
    ASSERT_FALSE(ShowEntry(1, 1, 19001).IsNull());
    page = ShowEntry(8, 2, kConfigPage);
    ASSERT_FALSE(page.IsNull());
    EXPECT_EQ(page.Child(kMax).GetText(), "2500") << "read back from the instrument";
    ExpectModelAnswersEverythingSent("the presets file");
}

// ---- Damaged files met on the way ----

// The box of the plug-in, next shown: its text kept in `said`, closed.
void KeepTheNextPluginBox(std::vector<std::string>& said) {
    ui::test::OnModal(kPluginBoxTemplate, [&said](ui::Dialog& box) {
        said.push_back(ui::test::Describe(box));
        ui::test::Click(box, kPluginBoxOnly);
    });
}

class GalventsDamagedPresetsFile : public VortexIndexedRun,
                                   public ::testing::WithParamInterface<tvx::plugin::testing::Damage> {};

// A presets file whose first gas section holds a damaged highest frequency:
// 8.2 names the file and the key as it shows and again when the section is
// chosen, which applies nothing and leaves the working fields empty, and
// the instrument's working parameters stay as they were.
TEST_P(GalventsDamagedPresetsFile, NamesTheKeyAndAppliesNothing) {
    constexpr int kConfigPage = 19050, kBore = 19018, kMedium = 19019, kGas = 1, kMax = 19007;
    const tvx::plugin::testing::Damage& d = GetParam();
    ASSERT_NO_FATAL_FAILURE(Start(kGalvent.model));
    const std::string good =
        "[配置1]\r\n介质类型=气体\r\n涡街口径=DN15\r\n模式=涡街模式:0\r\n通道X0=打开\r\n通道X1=关闭\r\n"
        "通道X2=打开\r\n通道X3=打开\r\n最大频率=2500\r\n最小频率=11\r\n最大放大倍数=31\r\nK值=501\r\n"
        "1m3输出脉冲个数=7500\r\n";
    tvx::plugin::testing::WriteBytes(folder_ / "涡街参数.txt", tvx::plugin::testing::Damaged(good, d));
    ASSERT_NO_FATAL_FAILURE(SearchAddressZero());
    const auto custom = sim_->state().custom;
    std::vector<std::string> said;
    KeepTheNextPluginBox(said);
    const ui::Window page = ShowEntry(8, 2, kConfigPage);
    ASSERT_FALSE(page.IsNull());
    EXPECT_TRUE(ui::test::ScriptsDone());
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("涡街参数.txt"), std::string::npos) << said[0];
    if (!d.cutHere) { EXPECT_NE(said[0].find("最大频率"), std::string::npos) << said[0]; }
    ASSERT_TRUE(ui::test::Select(page.Child(kMedium), kGas));
    KeepTheNextPluginBox(said);
    ASSERT_TRUE(ui::test::Select(page.Child(kBore), 0));
    ui::ServePosted();
    EXPECT_TRUE(ui::test::ScriptsDone());
    ASSERT_EQ(said.size(), 2u) << "named again when chosen";
    EXPECT_NE(said[1].find("涡街参数.txt"), std::string::npos) << said[1];
    EXPECT_EQ(page.Child(kMax).GetText(), "") << "the damaged section applies nothing and leaves nothing to write";
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
    EXPECT_TRUE(sim_->state().custom == custom) << "the instrument's store as it was";
    ExpectModelAnswersEverythingSent("the damaged presets file");
}

std::vector<tvx::plugin::testing::Damage> PresetDamages() {
    std::vector<tvx::plugin::testing::Damage> chosen;
    for (const auto& d : tvx::plugin::testing::ValueDamages("最大频率", "2500", "", "", ""))
        if (d.what == "a NUL inside" || d.what == "a stray byte inside" || d.what == "the file cut inside the value")
            chosen.push_back(d);
    return chosen;
}

INSTANTIATE_TEST_SUITE_P(Damages, GalventsDamagedPresetsFile, ::testing::ValuesIn(PresetDamages()),
                         [](const ::testing::TestParamInfo<tvx::plugin::testing::Damage>& i) {
                             std::string name;
                             for (char c : i.param.what) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

// Point files loaded on Galvent's 7.1: one counting six points (past the
// page's five) resets the page, no count chosen, and a download then has
// nothing to send; damaged ones are refused by the plug-in's box naming the
// file and the key, and nothing of them is shown. Nothing is sent on the way.
TEST_F(VortexIndexedRun, GalventsPointFilesPastThePageOrDamagedAreRefused) {
    constexpr int kTrimPage = 19045, kCount = 19018, kLoadPoints = 19134, kDownload = 19001;
    constexpr std::array<int, 5> kFactor{19016, 19017, 19050, 19051, 19052};
    ASSERT_NO_FATAL_FAILURE(Start(kGalvent.model));
    ASSERT_NO_FATAL_FAILURE(SearchAddressZero());
    const ui::Window page = ShowEntry(7, 1, kTrimPage);
    ASSERT_FALSE(page.IsNull());
    const auto custom = sim_->state().custom;
    const std::filesystem::path file = folder_ / "points.TXT";
    const std::string good =
        "[USERDATASTATE]\r\nTRIMPOINT=3\r\nDEMARCATEFLUX00=1.1\r\nDEMARCATEFLUX01=1.2\r\nDEMARCATEFLUX02=1.3\r\n";
    const auto load = [&](const std::string& bytes) {
        tvx::plugin::testing::WriteBytes(file, bytes);
        ui::test::ExpectFileDialog(file.string());
        ASSERT_TRUE(ui::test::Click(page.Child(kLoadPoints)));
        ui::ServePosted();
        EXPECT_TRUE(ui::test::ScriptsDone());
    };
    const auto nothingShown = [&] {
        EXPECT_EQ(ui::ComboBox(page.Child(kCount)).GetCurSel(), -1);
        for (int id : kFactor) EXPECT_EQ(page.Child(id).GetText(), "") << id;
    };
    sim_->clearRequests();

    // The good file loads: three factors.
    ASSERT_NO_FATAL_FAILURE(load(good));
    EXPECT_EQ(page.Child(kFactor[2]).GetText(), "1.3");

    {
        SCOPED_TRACE("six points");
        ASSERT_NO_FATAL_FAILURE(load(tvx::plugin::testing::Damaged(good, {"six", "TRIMPOINT=3", "TRIMPOINT=6", false, "", false})));
        nothingShown();
        // Without a count the download has nothing to send.
        ASSERT_TRUE(ui::test::Click(page.Child(kDownload)));
        ui::ServePosted();
        EXPECT_TRUE(ui::test::ScriptsDone());
    }
    const std::string refusedAs = "没有使用该文件的数据";
    for (const tvx::plugin::testing::Damage& d : tvx::plugin::testing::ValueDamages(
             "DEMARCATEFLUX01", "1.2", "DEMARCATEFLUX01", "DEMARCATEFLUX01", "DEMARCATEFLUX01")) {
        SCOPED_TRACE(d.what);
        ASSERT_NO_FATAL_FAILURE(load(good));
        std::vector<std::string> said;
        KeepTheNextPluginBox(said);
        ASSERT_NO_FATAL_FAILURE(load(tvx::plugin::testing::Damaged(good, d)));
        ASSERT_EQ(said.size(), 1u);
        EXPECT_NE(said[0].find("points.TXT"), std::string::npos) << said[0];
        EXPECT_NE(said[0].find(refusedAs), std::string::npos) << said[0];
        if (d.box != "*") { EXPECT_NE(said[0].find(d.box), std::string::npos) << said[0]; }
        nothingShown();
    }
    EXPECT_TRUE(sim_->requestsToUs().empty()) << ::testing::PrintToString(CommandsSent());
    EXPECT_TRUE(sim_->state().custom == custom) << "the instrument's store as it was";
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
}

// Ilvarin's 8.2 from its language file's presets: DN15 as a gas fills the
// working parameters of the first preset; written, they are what a new show
// reads back from the instrument.
TEST_F(VortexIndexedRun, IlvarinsLanguagePresetIsWrittenAndReadBack) {
    constexpr int kConfigPage = 19050, kBore = 19018, kMedium = 19019, kGas = 1, kWrite = 19001;
    constexpr int kMax = 19007, kMin = 19008, kAmp = 19009, kK = 19010;
    ASSERT_NO_FATAL_FAILURE(Start(kIlvarin.model));
    ASSERT_NO_FATAL_FAILURE(SearchAddressZero());
    ui::Window page = ShowEntry(8, 2, kConfigPage);
    ASSERT_FALSE(page.IsNull());
    ASSERT_TRUE(ui::test::Select(page.Child(kMedium), kGas));
    ASSERT_TRUE(ui::test::Select(page.Child(kBore), 0));
    const std::vector<std::pair<int, std::string>> preset = {{kMax, "3000"}, {kMin, "100"}, {kAmp, "32"}, {kK, "11111"}};
    for (const auto& [id, text] : preset) EXPECT_EQ(page.Child(id).GetText(), text) << id;
    ASSERT_TRUE(ui::test::Click(page.Child(kWrite)));
    ui::ServePosted();
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
    ASSERT_FALSE(ShowEntry(1, 1, 19001).IsNull());
    page = ShowEntry(8, 2, kConfigPage);
    ASSERT_FALSE(page.IsNull());
    // Read back, the K value shows with the page's three decimals.
    const std::vector<std::pair<int, std::string>> readBack = {{kMax, "3000"}, {kMin, "100"}, {kAmp, "32"}, {kK, "11111.000"}};
    for (const auto& [id, text] : readBack) EXPECT_EQ(page.Child(id).GetText(), text) << "read back: " << id;
    ExpectModelAnswersEverythingSent("the presets");
}

// 7.1: three factors typed, each point's frequency captured in the popup
// as the instrument measures it, the points downloaded, then read back
// equal on a new show of the page.
TEST_F(VortexIndexedRun, GalventsThreeCapturedPointsAreDownloadedAndReadBack) {
    constexpr int kTrimPage = 19045, kCount = 19018, kState = 19055, kPoints = 19057;
    constexpr int kRead = 19000, kDownload = 19001, kCapturePopup = 19063, kCaptured = 19007;
    constexpr int kThreePointsItem = 1;
    constexpr std::array<int, 3> kFrequency{19011, 19012, 19013}, kFactor{19016, 19017, 19050};
    constexpr std::array<int, 3> kCapture{19003, 19039, 19040};
    constexpr std::array<float, 3> kHertz{100.0f, 200.0f, 300.0f};
    constexpr std::array<const char*, 3> kFactors{"1.1", "1.2", "1.3"};
    ASSERT_NO_FATAL_FAILURE(Start(kGalvent.model));
    ASSERT_NO_FATAL_FAILURE(SearchAddressZero());
    ui::Window page = ShowEntry(7, 1, kTrimPage);
    ASSERT_FALSE(page.IsNull());
    ASSERT_TRUE(ui::test::Select(page.Child(kCount), kThreePointsItem));
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        TypeInto(page.Child(kFactor[i]), kFactors[i]);
        sim_->updateState([hertz = kHertz[i]](sim::InstrumentState& s) {
            sim::vortex::SetVariable(s, sim::vortex::kVariableFrequency, sim::vortex::kUnitHertz, hertz);
        });
        std::string captured;
        ui::test::OnModal(kCapturePopup, [&captured](ui::Dialog& popup) {
            ASSERT_TRUE(ui::WaitServing([&] { return popup.GetButton(ui::kIdOk).IsEnabled(); }, 30s));
            captured = popup.GetItemText(kCaptured);
            ui::test::Click(popup, ui::kIdOk);
        });
        ASSERT_TRUE(ui::test::Click(page.Child(kCapture[i])));
        ui::ServePosted();
        EXPECT_TRUE(ui::test::ScriptsDone());
        EXPECT_DOUBLE_EQ(std::stod(captured), kHertz[i]) << captured;
        EXPECT_EQ(page.Child(kFrequency[i]).GetText(), captured);
    }
    GoOnAtTheNextQuestion();
    ASSERT_TRUE(ui::test::Click(page.Child(kDownload)));
    ui::ServePosted();
    EXPECT_TRUE(ui::test::ScriptsDone());
    EXPECT_EQ(page.Child(kState).GetText(), "是");
    EXPECT_EQ(page.Child(kPoints).GetText(), "3点");

    ClickEntry(1, 1);
    page = ShowEntry(7, 1, kTrimPage);
    ASSERT_FALSE(page.IsNull());
    // Nothing of the typed or captured texts stands before the read.
    for (std::size_t i = 0; i < 3; ++i) {
        page.Child(kFrequency[i]).SetText("");
        page.Child(kFactor[i]).SetText("");
    }
    ASSERT_TRUE(ui::test::Click(page.Child(kRead)));
    ui::ServePosted();
    EXPECT_EQ(page.Child(kState).GetText(), "是");
    EXPECT_EQ(page.Child(kPoints).GetText(), "3点");
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(std::stod(page.Child(kFrequency[i]).GetText()), kHertz[i]) << page.Child(kFrequency[i]).GetText();
        EXPECT_NEAR(std::stod(page.Child(kFactor[i]).GetText()), std::stod(kFactors[i]), 1e-6)
            << page.Child(kFactor[i]).GetText();
    }
    EXPECT_EQ(ui::ComboBox(page.Child(kCount)).GetCurSel(), kThreePointsItem);
    EXPECT_EQ(ui::test::MessageBoxes().size(), 0u) << "the plug-in's own box asks; no standard box";
    ExpectModelAnswersEverythingSent("the user calibration");
}

// 9.1's instrument record of the simulated liquid instrument saved through
// the file dialog: equal to its golden file (UTF-8, CR LF) but for the
// time line.
TEST_F(VortexIndexedRun, GalventsRecordEqualsItsGoldenFile) {
    constexpr int kSettingsPage = 19054, kSaveRecord = 19001;
    ASSERT_NO_FATAL_FAILURE(Start(kGalvent.model));
    ASSERT_NO_FATAL_FAILURE(SearchAddressZero());
    const ui::Window page = ShowEntry(9, 1, kSettingsPage);
    ASSERT_FALSE(page.IsNull());
    const std::filesystem::path file = ArtefactFolder() / "acceptance_galvent_record.txt";
    std::filesystem::remove(file);
    ui::test::ExpectFileDialog(file.string());
    ASSERT_TRUE(ui::test::Click(page.Child(kSaveRecord)));
    ui::ServePosted();
    EXPECT_TRUE(ui::test::ScriptsDone());
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
    const std::string record = ReadWholeFile(file);
    const std::string golden = plugin_tests::GoldenText(VORTEX_GOLDEN_DIR, "galvent_liquid.txt");
    EXPECT_EQ(plugin_tests::AtGoldenTime(record, golden), golden);
    ExpectModelAnswersEverythingSent("the record");
}

// ---- Hostrane ----

// 2.1's full range and range unit written, then shown again on a new show
// of the page as the instrument holds them.
TEST_F(VortexIndexedRun, HostranesFullRangeAndRangeUnitAreWrittenAndShownAgain) {
    constexpr int kRangePage = 19006, kFullRange = 19014, kRangeUnit = 19018, kWrite = 19001;
    constexpr int kLitresPerHourItem = 4;
    constexpr std::uint8_t kLitresPerHour = 138;
    ASSERT_NO_FATAL_FAILURE(Start(kHostrane.model));
    ASSERT_NO_FATAL_FAILURE(SearchAddressZero());
    ui::Window page = ShowEntry(2, 1, kRangePage);
    ASSERT_FALSE(page.IsNull());
    TypeInto(page.Child(kFullRange), "20");
    ASSERT_TRUE(ui::test::Select(page.Child(kRangeUnit), kLitresPerHourItem));
    ASSERT_TRUE(ui::test::Click(page.Child(kWrite)));
    ui::ServePosted();
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
    EXPECT_FLOAT_EQ(sim::vortex::StoredFlowRecord(sim_->state()).fullRange, 20.0f);
    EXPECT_EQ(sim_->state().rangeUnit, kLitresPerHour);

    ClickEntry(1, 1);
    page = ShowEntry(2, 1, kRangePage);
    ASSERT_FALSE(page.IsNull());
    EXPECT_DOUBLE_EQ(std::stod(page.Child(kFullRange).GetText()), 20.0) << page.Child(kFullRange).GetText();
    EXPECT_EQ(ui::ComboBox(page.Child(kRangeUnit)).GetCurSel(), kLitresPerHourItem);
    ExpectModelAnswersEverythingSent("the range");
}

// 7.1: "11" chosen, the eleven calibration flows spread from the limits,
// the collected values typed, the points downloaded, then read back equal
// on a new show of the page.
TEST_F(VortexIndexedRun, HostranesElevenSpreadPointsAreDownloadedAndReadBack) {
    constexpr int kTrimPage = 19045, kCount = 19018, kState = 19055, kPoints = 19057;
    constexpr int kRead = 19000, kDownload = 19001, kSpread = 19002;
    constexpr std::array<int, 11> kCollected{19011, 19012, 19013, 19014, 19015, 19058,
                                             19059, 19060, 19061, 19062, 19063};
    constexpr std::array<int, 11> kFlow{19016, 19017, 19050, 19051, 19052, 19069,
                                        19070, 19071, 19072, 19073, 19084};
    ASSERT_NO_FATAL_FAILURE(Start(kHostrane.model));
    ASSERT_NO_FATAL_FAILURE(SearchAddressZero());
    ui::Window page = ShowEntry(7, 1, kTrimPage);
    ASSERT_FALSE(page.IsNull());
    ASSERT_TRUE(ui::test::Select(page.Child(kCount), 0));
    sim_->clearRequests();
    ASSERT_TRUE(ui::test::Click(page.Child(kSpread)));
    ui::ServePosted();
    EXPECT_TRUE(sim_->requestsToUs().empty()) << "the spread sends nothing";
    for (std::size_t i = 0; i < 11; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(std::stod(page.Child(kFlow[i]).GetText()), 10.0 * static_cast<double>(i), 1e-3)
            << page.Child(kFlow[i]).GetText();
        TypeInto(page.Child(kCollected[i]), std::to_string(2 * i + 1));
    }
    GoOnAtTheNextQuestion();
    ASSERT_TRUE(ui::test::Click(page.Child(kDownload)));
    ui::ServePosted();
    EXPECT_TRUE(ui::test::ScriptsDone());
    EXPECT_EQ(page.Child(kState).GetText(), "是");
    EXPECT_EQ(page.Child(kPoints).GetText(), "11点");

    ClickEntry(1, 1);
    page = ShowEntry(7, 1, kTrimPage);
    ASSERT_FALSE(page.IsNull());
    // Nothing of the typed or spread texts stands before the read.
    for (std::size_t i = 0; i < 11; ++i) {
        page.Child(kCollected[i]).SetText("");
        page.Child(kFlow[i]).SetText("");
    }
    ASSERT_TRUE(ui::test::Click(page.Child(kRead)));
    ui::ServePosted();
    EXPECT_EQ(page.Child(kState).GetText(), "是");
    EXPECT_EQ(page.Child(kPoints).GetText(), "11点");
    EXPECT_EQ(ui::ComboBox(page.Child(kCount)).GetCurSel(), 0);
    for (std::size_t i = 0; i < 11; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(std::stod(page.Child(kCollected[i]).GetText()), static_cast<double>(2 * i + 1), 1e-3)
            << page.Child(kCollected[i]).GetText();
        EXPECT_NEAR(std::stod(page.Child(kFlow[i]).GetText()), 10.0 * static_cast<double>(i), 1e-3)
            << page.Child(kFlow[i]).GetText();
    }
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
    ExpectModelAnswersEverythingSent("the user calibration");
}

// 5.2's header written, 5.1's five rows acquired from the instrument
// (errors 0, 0.1, 0.25, -0.1 and 0 % of the span), the report printed from
// the preview into a PDF, which shows the frame, the table, the curve and
// the verdict.
TEST_F(VortexIndexedRun, HostranesLinearityReportIsPrintedToAPdf) {
    constexpr int kHeaderPage = 19040, kWriteHeader = 19000, kLinearityPage = 19039, kPrintReport = 19054;
    constexpr std::array<int, 5> kPercentEdits{19012, 19013, 19014, 19015, 19016};
    constexpr std::array<int, 5> kAcquireButtons{19000, 19001, 19002, 19003, 19039};
    constexpr std::array<const char*, 5> kPercents{"0", "25", "50", "75", "100"};
    const std::pair<int, std::string> kHeaderTyped[] = {{19017, "校准报告"}, {19007, "仪表厂"}, {19008, "HX-50"},
                                                        {19009, "0.5"},     {19010, "张三"},   {19011, "李四"}};
    ASSERT_NO_FATAL_FAILURE(Start(kHostrane.model));
    sim_->updateState([](sim::InstrumentState& s) {
        s.lowerRange = 0.0f;
        s.upperRange = 800.0f;
        sim::pressure::ScriptLoopReadings(
            s, {{0.0f, 4.0f}, {200.0f, 8.016f}, {400.0f, 12.04f}, {600.0f, 15.984f}, {800.0f, 20.0f}});
    });
    ASSERT_NO_FATAL_FAILURE(SearchAddressZero());
    const ui::Window header = ShowEntry(5, 2, kHeaderPage);
    ASSERT_FALSE(header.IsNull());
    for (const auto& [id, text] : kHeaderTyped) TypeInto(header.Child(id), text);
    ASSERT_TRUE(ui::test::Click(header.Child(kWriteHeader)));
    ui::ServePosted();

    const ui::Window page = ShowEntry(5, 1, kLinearityPage);
    ASSERT_FALSE(page.IsNull());
    for (std::size_t i = 0; i < kPercents.size(); ++i) {
        TypeInto(page.Child(kPercentEdits[i]), kPercents[i]);
        ASSERT_TRUE(ui::test::Click(page.Child(kAcquireButtons[i]))) << i;
        ui::ServePosted();
    }
    const std::string stem = (ArtefactFolder() / "acceptance_hostrane_calibration_report").string();
    const std::string pdf = stem + ".pdf";
    std::filesystem::remove(pdf);
    ui::test::ExpectPrintPreviewToPdf(pdf);
    ASSERT_TRUE(ui::test::Click(page.Child(kPrintReport)));
    ui::ServePosted();
    EXPECT_TRUE(ui::test::ScriptsDone());
    ASSERT_TRUE(std::filesystem::exists(pdf));
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
    ExpectModelAnswersEverythingSent("the linearity test");
    if (!ExpectTheFivePointReport(pdf, stem, {"校准报告", "实际流量", "测量流量", "核验员：李四"}))
        GTEST_SKIP() << "pdftoppm and pdftotext (poppler-utils) are needed to look into the PDF";
}

// 8.1: the flow mode switched from a liquid to gas and the gas density
// written, both held by the instrument and shown again on a new show.
TEST_F(VortexIndexedRun, HostranesModeSwitchedToGasWithItsDensity) {
    constexpr int kProductionPage = 19049, kWrite = 19000, kModes = 19018, kGasDensity = 19008;
    constexpr int kGasVolumeItem = 2;
    ASSERT_NO_FATAL_FAILURE(Start(kHostrane.model));
    ASSERT_NO_FATAL_FAILURE(SearchAddressZero());
    ASSERT_EQ(sim::vortex::StoredFlowRecord(sim_->state()).flowMode, 0) << "a liquid to begin with";
    ui::Window page = ShowEntry(8, 1, kProductionPage);
    ASSERT_FALSE(page.IsNull());
    ASSERT_TRUE(ui::test::Select(page.Child(kModes), kGasVolumeItem));
    TypeInto(page.Child(kGasDensity), "1.5");
    ASSERT_TRUE(ui::test::Click(page.Child(kWrite)));
    ui::ServePosted();
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
    EXPECT_EQ(sim::vortex::StoredFlowRecord(sim_->state()).flowMode, kGasVolumeItem);
    EXPECT_FLOAT_EQ(sim::vortex::StoredFlowRecord(sim_->state()).gasDensity, 1.5f);

    ClickEntry(1, 1);
    page = ShowEntry(8, 1, kProductionPage);
    ASSERT_FALSE(page.IsNull());
    EXPECT_EQ(ui::ComboBox(page.Child(kModes)).GetCurSel(), kGasVolumeItem);
    EXPECT_DOUBLE_EQ(std::stod(page.Child(kGasDensity).GetText()), 1.5) << page.Child(kGasDensity).GetText();
    ExpectModelAnswersEverythingSent("the production data");
}

// ---- Ilvarin ----

// 2.1 in flow mode 3: the flow unit "Nm3/h" goes at once, and the range
// write carries the range unit, not the PV unit, with zero below.
TEST_F(VortexIndexedRun, IlvarinsRangeInModeThreeCarriesTheRangeUnit) {
    constexpr int kRangePage = 19006, kFlowUnit = 19019, kUpper = 19009, kWrite = 19001;
    constexpr int kStandardCubicMetresPerHourItem = 1;
    constexpr std::uint8_t kCubicMetresPerHour = 19, kKilogramsPerHour = 75;
    ASSERT_NO_FATAL_FAILURE(Start(kIlvarin.model));
    sim_->updateState([](sim::InstrumentState& s) {
        sim::vortex::FlowRecord f = sim::vortex::StoredFlowRecord(s);
        f.flowMode = 3;
        sim::vortex::SetFlowRecord(s, f);
        s.pvUnit = kKilogramsPerHour;
        s.rangeUnit = kCubicMetresPerHour;
    });
    ASSERT_NO_FATAL_FAILURE(SearchAddressZero());
    const ui::Window page = ShowEntry(2, 1, kRangePage);
    ASSERT_FALSE(page.IsNull());
    const ui::ComboBox flowUnit(page.Child(kFlowUnit));
    ASSERT_GT(flowUnit.GetCount(), kStandardCubicMetresPerHourItem);
    EXPECT_EQ(flowUnit.GetItemText(kStandardCubicMetresPerHourItem), "Nm3/h");
    sim_->clearRequests();
    ASSERT_TRUE(ui::test::Select(page.Child(kFlowUnit), kStandardCubicMetresPerHourItem));
    ui::ServePosted();
    EXPECT_EQ(CommandsSent(), (std::vector<int>{44, 14, 15}));
    EXPECT_EQ(sim_->state().pvUnit, kCubicMetresPerHour);

    TypeInto(page.Child(kUpper), "30");
    sim_->clearRequests();
    ASSERT_TRUE(ui::test::Click(page.Child(kWrite)));
    ui::ServePosted();
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
    const std::vector<sim::RequestRecord> sent = sim_->requestsToUs();
    const auto range = std::find_if(sent.begin(), sent.end(), [](const sim::RequestRecord& r) { return r.command == 35; });
    ASSERT_NE(range, sent.end()) << ::testing::PrintToString(CommandsSent());
    ASSERT_FALSE(range->data.empty());
    EXPECT_EQ(range->data[0], kCubicMetresPerHour) << "the range unit";
    EXPECT_FLOAT_EQ(sim_->state().upperRange, 30.0f);
    EXPECT_FLOAT_EQ(sim_->state().lowerRange, 0.0f) << "zero below";
    ExpectModelAnswersEverythingSent("the range");
}

// 9.1's record of a gas instrument at standard conditions with the
// low-flow cut-off on: its full-range line holds the instrument's full
// range, and the whole record equals its golden file but for the time line.
TEST_F(VortexIndexedRun, IlvarinsRecordHoldsTheInstrumentsFullRange) {
    constexpr int kSettingsPage = 19054, kSaveRecord = 19001;
    ASSERT_NO_FATAL_FAILURE(Start(kIlvarin.model));
    sim_->updateState([](sim::InstrumentState& s) {
        sim::level::SetCalFlags(s, 0x00, 0x13);
        plugin::testing::StoreBlock(s, 10, 0, 0, 5.0f);
        plugin::testing::StoreBlock(s, 12, 0, 0, 0.975f);
        sim::vortex::FlowRecord f = sim::vortex::StoredFlowRecord(s);
        f.flowMode = 3;
        f.fullRange = 90.0f;
        sim::vortex::SetFlowRecord(s, f);
        s.rangeUnit = 24;   // the range unit apart from the PV unit
    });
    ASSERT_NO_FATAL_FAILURE(SearchAddressZero());
    const ui::Window page = ShowEntry(9, 1, kSettingsPage);
    ASSERT_FALSE(page.IsNull());
    const std::filesystem::path file = ArtefactFolder() / "acceptance_ilvarin_record.txt";
    std::filesystem::remove(file);
    ui::test::ExpectFileDialog(file.string());
    ASSERT_TRUE(ui::test::Click(page.Child(kSaveRecord)));
    ui::ServePosted();
    EXPECT_TRUE(ui::test::ScriptsDone());
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
    const std::string record = ReadWholeFile(file);
    EXPECT_NE(record.find("\r\n        100%量程：90.000000\r\n"), std::string::npos) << record;
    const std::string golden = plugin_tests::GoldenText(VORTEX_GOLDEN_DIR, "ilvarin_gas_qn.txt");
    EXPECT_EQ(plugin_tests::AtGoldenTime(record, golden), golden);
    ExpectModelAnswersEverythingSent("the record");
}

}  // namespace
}  // namespace tvx::window::testing
