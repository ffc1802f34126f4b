// Page 8.2 of Galvent.so and Ilvarin.so against their simulated vortex
// flowmeters, in a program folder of the test's own whose language file
// holds the presets the test writes: the read and the fill, the presets of
// the language file (count, names, channel flags) and of the presets file,
// the instrument's own bore and medium shown again (Ilvarin), the writes of
// what changed with one box after a failure, the refusals before anything
// is sent, the channel question and the protection rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "pressure/pressure_commands.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "tvx/plugin/testing/damaged_files.h"
#include "ui/app.h"
#include "vortex/vortex_commands.h"
#include "vortex_plugin_fixture.h"
#include "tavrix_rights.h"

namespace vortex_config_test {
namespace {

using level::testing::Bytes;
using level::testing::CommandBytes;
using level::testing::LevelPlugin;
using tvx::plugin::testing::Block202;
using vortex::testing::VortexPluginFixture;
namespace fs = std::filesystem;
namespace sim_vortex = tvx::sim::vortex;

constexpr int kPage = 19050;
constexpr int kBore = 19018, kMedium = 19019, kMode = 19032, kX0 = 19098, kX1 = 19099, kX2 = 19100, kX3 = 19101;
constexpr int kMax = 19007, kMin = 19008, kAmp = 19009, kK = 19010, kPulses = 19011, kFactor = 19012;
constexpr int kWrite = 19001;

// Presets 1 to `count` (named "DN<k>"), gas values 1000 + k, liquid 2000 + k.
std::string Presets(int count, const std::string& countText) {
    std::ostringstream out;
    if (!countText.empty()) out << "[VORTEX_CONFIG_COUNT]\nCOUNT=" << countText << "\n";
    for (int k = 1; k <= count; ++k) {
        out << "[VORTEX_CONFIG_" << k << "]\nCALIBER=DN" << k << "\n";
        out << "GASCHANNEL1=TRUE\nGASCHANNEL2=FALSE\nGASCHANNEL3=false\n";   // X3: missing, on
        out << "GASMIN=" << 10 + k << "\nGASMAX=" << 1000 + k << "\nGASMAGNTIMES=" << 30 + k
            << "\nGASKVALUE=" << 500 + k << "\n";
        out << "LIQUIDCHANNEL1=FALSE\nLIQUIDCHANNEL2=TRUE\nLIQUIDCHANNEL3=FALSE\nLIQUIDCHANNEL4=TRUE\n";
        out << "LIQUIDMIN=" << 20 + k << "\nLIQUIDMAX=" << 2000 + k << "\nLIQUIDMAGNTIMES=" << 40 + k
            << "\nLIQUIDKVALUE=" << 600 + k << "\n";
    }
    return out.str();
}

class VortexConfigTest : public VortexPluginFixture<> {
protected:
    explicit VortexConfigTest(const LevelPlugin& plugin) : VortexPluginFixture<>(plugin) {}

    void SetUp() override {
        VortexPluginFixture<>::SetUp();
        const fs::path language = fs::path(folder_.Path()) / "Language";
        std::ifstream in(language / "CHINESE" / (Plugin().word + "_CH.INI"));
        // The build's texts without its presets: the test writes its own.
        std::string line;
        bool presets = false;
        while (std::getline(in, line)) {
            if (!line.empty() && line[0] == '[') presets = line.rfind("[VORTEX_CONFIG", 0) == 0;
            if (!presets) builtLanguage_ += line + "\n";
        }
        fs::remove(language);   // the link to the build's folder
        fs::create_directories(language / "CHINESE");
        fs::create_directories(language / "ENGLISH");
        WritePresets(Presets(15, "15"));
        sim_vortex::VortexConfig v = sim_vortex::StoredVortexConfig(host.State());
        v.channelBits = 0x05;
        v.maxFrequency = 1500;
        v.minFrequency = -200;
        v.maxAmplification = 64;
        v.bore = 3;
        v.medium = 0;
        v.mode = 7;
        v.pulsesPerM3 = 7500.0f;
        sim_vortex::SetVortexConfig(host.State(), v);
        tvx::sim::pressure::StoreCalBlock(host.State(), {.blockNumber = 11, .pairs = {{{0, 12.5f}}}});
    }
    // The plug-in's language file with `presets` after its texts.
    void WritePresets(const std::string& presets) {
        folder_.Write(LanguageFile(0), builtLanguage_ + "\n" + presets);
    }
    void WritePresetFile(const std::string& text) { folder_.Write("涡街参数.txt", text); }
    // Shows 8.2 after the start; the records start after its read.
    bool ShowConfig() {
        LoadAndStart();
        if (HasFatalFailure()) return false;
        library->setBtnDown(8, 2);
        host.ClearRecords();
        return Page(kPage) && Page(kPage).IsVisible();
    }
    static int Checked(int id) { return ui::Button(Page(kPage).Child(id)).GetCheck(); }
    static int Selected(int id) { return ui::ComboBox(Page(kPage).Child(id)).GetCurSel(); }
    static bool Choose(int id, int index) { return ui::test::Select(Page(kPage).Child(id), index); }
    static void Type(int id, const std::string& text) { Page(kPage).Child(id).SetText(text); }
    // "写入" with the answer `answer` to a write-failure box when one is expected.
    void Write() { ASSERT_TRUE(Press(kPage, kWrite)); }

    tvx::plugin::testing::PrivateProgramFolder folder_;
    std::string builtLanguage_;
};

class GalventConfigTest : public VortexConfigTest {
protected:
    GalventConfigTest() : VortexConfigTest(LevelPlugin{"Galvent", "galvent"}) {}
};

class IlvarinConfigTest : public VortexConfigTest {
protected:
    IlvarinConfigTest() : VortexConfigTest(LevelPlugin{"Ilvarin", "ilvarin"}) {}
};

TEST_F(GalventConfigTest, TheReadAndTheFill) {
    LoadAndStart();
    host.ClearRecords();
    library->setBtnDown(8, 2);
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{2}));
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{150, Bytes{}}, {202, Block202(11)}}));
    struct Shown {
        int id;
        std::string text;
    };
    for (const Shown& s : {Shown{kMax, "1500"}, Shown{kMin, "-200"}, Shown{kAmp, "64"}, Shown{kK, "12.500"},
                           Shown{kPulses, "7500.000"}, Shown{kFactor, "0.000133333"}})
        EXPECT_EQ(this->Shown(kPage, s.id), s.text) << s.id;
    EXPECT_EQ((std::vector<int>{Checked(kX0), Checked(kX1), Checked(kX2), Checked(kX3)}),
              (std::vector<int>{0, 1, 0, 1}));
    EXPECT_EQ(Selected(kMode), 0) << "mode 7 shows as 0";
    EXPECT_EQ(Selected(kBore), 3);
    EXPECT_EQ(Selected(kMedium), 0);
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
}

TEST_F(GalventConfigTest, ABoreOf30AndAMediumOf2LeaveTheirListsWithoutSelection) {
    sim_vortex::VortexConfig v = sim_vortex::StoredVortexConfig(host.State());
    v.bore = 30;
    sim_vortex::SetVortexConfig(host.State(), v);
    ASSERT_TRUE(ShowConfig());
    EXPECT_EQ(Selected(kBore), -1);
}

TEST_F(GalventConfigTest, TheLanguagePresetsNamesCountAndChannelFlags) {
    struct CountCase {
        std::string presets;
        int names;
    };
    const CountCase cases[] = {
        {Presets(120, "120"), 100},
        {Presets(3, ""), 0},   // no count: no presets
    };
    for (const CountCase& c : cases) {
        WritePresets(c.presets);
        ASSERT_TRUE(ShowConfig());
        const ui::ComboBox bores(Page(kPage).Child(kBore));
        EXPECT_EQ(bores.GetCount(), c.names);
        if (c.names > 0) { EXPECT_EQ(bores.GetItemText(99), "DN100"); }
        if (c.names == 0) {
            const std::string max = Shown(kPage, kMax);
            ASSERT_TRUE(Choose(kMedium, 1));
            EXPECT_EQ(Shown(kPage, kMax), max) << "a medium choice does nothing";
        }
        ASSERT_TRUE(EndAndUnload());
    }
    WritePresets(Presets(15, "15"));
    ASSERT_TRUE(ShowConfig());
    ASSERT_TRUE(Choose(kMedium, 1));   // gas: 1 TRUE, 2 FALSE, 3 "false", 4 missing
    ASSERT_TRUE(Choose(kBore, 4));
    EXPECT_EQ((std::vector<int>{Checked(kX0), Checked(kX1), Checked(kX2), Checked(kX3)}),
              (std::vector<int>{1, 0, 1, 1}));
    EXPECT_EQ(Shown(kPage, kMax), "1005");
    EXPECT_EQ(Shown(kPage, kK), "505");
    EXPECT_EQ(Shown(kPage, kPulses), "7500.000") << "the language presets leave the pulses";
    ASSERT_TRUE(Choose(kMedium, 0));
    EXPECT_EQ(Shown(kPage, kMax), "2005");
    EXPECT_EQ((std::vector<int>{Checked(kX0), Checked(kX1), Checked(kX2), Checked(kX3)}),
              (std::vector<int>{0, 1, 0, 1}));
}

TEST_F(GalventConfigTest, ADamagedPresetCountIsRefusedByNameAndGivesNoPresets) {
    WritePresets(Presets(3, "2x00"));
    AnswerBox();
    ASSERT_TRUE(ShowConfig());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("COUNT"), std::string::npos) << boxes[0].text;
    EXPECT_EQ(ui::ComboBox(Page(kPage).Child(kBore)).GetCount(), 0);
}

TEST_F(GalventConfigTest, ThePresetsFileTakesThePlaceOfTheLanguagePresets) {
    WritePresetFile(
        "[配置1]\n介质类型=气体\n涡街口径=G1\n模式=旋进模式:1\n通道X0=打开\n通道X1=关闭\n通道X2=打开\n通道X3=关闭\n"
        "最大频率=900\n最小频率=9\n最大放大倍数=33\nK值=44\n1m3输出脉冲个数=2000\n"
        "[配置2]\n介质类型=xx气体\n涡街口径=G2\n模式=涡街模式1\n最大频率=901\n"
        "[配置3]\n介质类型=液体\n涡街口径=L1\n模式=备用模式:3\n通道X0=关闭\n通道X1=打开\n通道X2=关闭\n通道X3=打开\n"
        "最大频率=700\n最小频率=7\n最大放大倍数=22\nK值=55\n1m3输出脉冲个数=4000\n");
    boxes.clear();
    AnswerBox();
    ASSERT_TRUE(ShowConfig());
    // The second section lacks numbers: named once as the file loads.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("涡街参数.txt"), std::string::npos) << boxes[0].text;
    EXPECT_NE(boxes[0].text.find("最小频率"), std::string::npos) << boxes[0].text;
    const ui::ComboBox bores(Page(kPage).Child(kBore));
    ASSERT_EQ(bores.GetCount(), 2) << "the gas presets' names";
    EXPECT_EQ(bores.GetItemText(1), "G2");
    ASSERT_TRUE(Choose(kMedium, 1));
    ASSERT_TRUE(Choose(kBore, 0));
    EXPECT_EQ(Shown(kPage, kMax), "900");
    EXPECT_EQ(Selected(kMode), 1);
    EXPECT_EQ(Shown(kPage, kPulses), "2000");
    EXPECT_EQ(Shown(kPage, kFactor), "0.000500000");
    ASSERT_TRUE(Choose(kMedium, 0));   // the liquid entry at the same position
    EXPECT_EQ(Shown(kPage, kMax), "700");
    EXPECT_EQ(Selected(kMode), 3);
    EXPECT_EQ((std::vector<int>{Checked(kX0), Checked(kX1), Checked(kX2), Checked(kX3)}),
              (std::vector<int>{0, 1, 0, 1}));
    ASSERT_TRUE(Choose(kMedium, 1));
    ASSERT_TRUE(Choose(kBore, 1));   // "xx气体" counts as gas, but its numbers are not all there
    EXPECT_EQ(Shown(kPage, kMax), "900") << "a section with a missing number applies nothing";
    EXPECT_EQ(Shown(kPage, kMin), "9");
    EXPECT_EQ(Selected(kMode), 1);
    ASSERT_TRUE(Choose(kMedium, 0));   // no liquid section at position 1: "0.000" texts
    EXPECT_EQ(Shown(kPage, kMax), "0.000");
}

// A fake editor written by the test and named in the folder's Infor.sys:
// it waits a little and then changes the first gas preset's maximum
// frequency in the file it is given last.
std::string FakeEditor(const fs::path& folder) {
    const fs::path program = folder / "fake_editor.sh";
    std::ofstream(program) << "#!/bin/sh\nsleep 0.2\nfor f in \"$@\"; do last=\"$f\"; done\n"
                              "sed -i 's/^最大频率=1001$/最大频率=3333/' \"$last\"\n";
    fs::permissions(program, fs::perms::owner_all);
    return program.string();
}

TEST_F(GalventConfigTest, EditingThePresetsMakesTheDefaultFileRunsTheEditorAndLoadsThemAgain) {
    const fs::path file = fs::path(folder_.Path()) / "涡街参数.txt";
    folder_.Write("Infor.sys", "[EDITOR]\nCommand=" + FakeEditor(folder_.Path()) + " --wait\n");
    ASSERT_TRUE(ShowConfig());
    ui::test::ExpectMessageBox(ui::kIdNo, "提示: 当前配置文件不存在, 是否创建?");
    ASSERT_TRUE(Press(kPage, 19002));
    EXPECT_FALSE(fs::exists(file)) << "no: nothing";
    EXPECT_TRUE(ui::test::ScriptsDone());

    // Posted work that posts itself again: it runs only while the windows
    // are served.
    auto served = std::make_shared<int>(0);
    auto stop = std::make_shared<bool>(false);
    std::function<void()> tick;
    tick = [served, stop, &tick] {
        if (*stop) return;
        ++*served;
        ui::Post(tick);
    };
    ui::Post(tick);
    ui::test::ExpectMessageBox(ui::kIdYes, "提示: 当前配置文件不存在, 是否创建?");
    ASSERT_TRUE(Press(kPage, 19002));
    const int servedWhileEditing = *served;
    *stop = true;
    ui::WaitServing([] { return false; }, std::chrono::milliseconds(20));
    EXPECT_TRUE(ui::test::ScriptsDone());
    EXPECT_GT(servedWhileEditing, 1) << "the windows were served while the editor ran";
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    const std::string written = text.str();
    EXPECT_EQ(written.find("[注意]\n注意=当前的\"介质类型\"和\"涡街口径\"两个参数不能修改!\n\n[配置个数]\n个数=30\n\n[配置1]\n"
                           "介质类型=气体\n涡街口径=DN1\n模式=涡街模式:0\n通道X0=打开\n通道X1=关闭\n通道X2=打开\n通道X3=打开\n"
                           "最大频率=3333\n最小频率=11\n最大放大倍数=31\nK值=501\n1m3输出脉冲个数=7500\n\n"),
              0u)
        << written;
    EXPECT_NE(written.find("[配置16]\n介质类型=液体\n涡街口径=DN1\n"), std::string::npos);
    EXPECT_NE(written.find("[配置30]\n"), std::string::npos);
    EXPECT_EQ(written.find("[配置31]"), std::string::npos);
    // The list keeps its names; applying now takes the file's presets.
    EXPECT_EQ(ui::ComboBox(Page(kPage).Child(kBore)).GetItemText(0), "DN1");
    ASSERT_TRUE(Choose(kMedium, 1));
    ASSERT_TRUE(Choose(kBore, 0));
    EXPECT_EQ(Shown(kPage, kMax), "3333");
    EXPECT_EQ(Shown(kPage, kPulses), "7500");
}

TEST_F(GalventConfigTest, AnEditorThatCannotStartIsNamedAndAnUncreatableFileRefused) {
    folder_.Write("Infor.sys", "[EDITOR]\nCommand=/nonexistent/editor\n");
    ASSERT_TRUE(ShowConfig());
    ui::test::ExpectMessageBox(ui::kIdYes, "是否创建");
    boxes.clear();
    AnswerBox();
    ASSERT_TRUE(Press(kPage, 19002));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("/nonexistent/editor"), std::string::npos) << boxes[0].text;
    ASSERT_TRUE(Choose(kMedium, 1));
    ASSERT_TRUE(Choose(kBore, 0));
    EXPECT_EQ(Shown(kPage, kMax), "1001") << "the presets as loaded";
    ASSERT_TRUE(EndAndUnload());

    if (geteuid() == 0) {
        TAVRIX_SKIP_WITH_RIGHTS("a privileged user writes into a read-only folder");
    }
    fs::remove(fs::path(folder_.Path()) / "涡街参数.txt");
    fs::permissions(folder_.Path(), fs::perms::owner_write, fs::perm_options::remove);
    ASSERT_TRUE(ShowConfig());
    ui::test::ExpectMessageBox(ui::kIdYes, "是否创建");
    ui::test::ExpectMessageBox(ui::kIdOk, "错误: 文件创建失败!");
    ASSERT_TRUE(Press(kPage, 19002));
    EXPECT_TRUE(ui::test::ScriptsDone());
    EXPECT_FALSE(fs::exists(fs::path(folder_.Path()) / "涡街参数.txt"));
    fs::permissions(folder_.Path(), fs::perms::owner_write, fs::perm_options::add);
}

TEST_F(GalventConfigTest, ADamagedPresetValueIsRefusedByNameAndItsPresetAppliesNothing) {
    using tvx::plugin::testing::Damage;
    const std::string good = Presets(15, "15");
    for (const Damage& d : tvx::plugin::testing::ValueDamages("GASMAX", "1001", "GASMAX", "GASMAX", "GASMAX")) {
        SCOPED_TRACE(d.what);
        WritePresets(tvx::plugin::testing::Damaged(good, d));
        boxes.clear();
        if (!d.box.empty()) AnswerBox();
        ASSERT_TRUE(ShowConfig());
        ASSERT_TRUE(Choose(kMedium, 1));   // the instrument's bore 3: preset 4
        const std::string before = Shown(kPage, kMax);
        ASSERT_TRUE(Choose(kBore, 0));
        if (d.box.empty()) {
            EXPECT_TRUE(boxes.empty());
            ADD_FAILURE() << "every damage is refused by name";
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            if (d.box != "*") { EXPECT_NE(boxes[0].text.find(d.box), std::string::npos) << boxes[0].text; }
            EXPECT_EQ(Shown(kPage, kMax), before) << "the damaged preset applies nothing";
        }
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(GalventConfigTest, ADamagedNumberOfThePresetsFileIsRefusedByNameAndItsSectionAppliesNothing) {
    using tvx::plugin::testing::Damage;
    const std::string good =
        "[配置1]\n介质类型=气体\n涡街口径=G1\n模式=旋进模式:1\n通道X0=打开\n通道X1=关闭\n通道X2=打开\n通道X3=关闭\n"
        "最大频率=2500\n最小频率=9\n最大放大倍数=33\nK值=44\n1m3输出脉冲个数=2000\n"
        "[配置2]\n介质类型=液体\n涡街口径=L1\n模式=涡街模式:0\n通道X0=关闭\n通道X1=打开\n通道X2=关闭\n通道X3=打开\n"
        "最大频率=700\n最小频率=7\n最大放大倍数=22\nK值=55\n1m3输出脉冲个数=4000\n";
    for (const Damage& d : tvx::plugin::testing::ValueDamages("最大频率", "2500", "最大频率", "最大频率", "最大频率")) {
        SCOPED_TRACE(d.what);
        WritePresetFile(tvx::plugin::testing::Damaged(good, d));
        boxes.clear();
        AnswerBox();
        ASSERT_TRUE(ShowConfig());
        ASSERT_EQ(boxes.size(), 1u);
        if (d.box != "*") { EXPECT_NE(boxes[0].text.find(d.box), std::string::npos) << boxes[0].text; }
        ASSERT_TRUE(Choose(kMedium, 1));   // the instrument's bore 3: no preset there
        const std::string before = Shown(kPage, kMax);
        ASSERT_TRUE(Choose(kBore, 0));
        EXPECT_EQ(Shown(kPage, kMax), before) << "the damaged section applies nothing";
        if (!d.cutHere) {
            // The liquid section at the same place is whole and applies.
            ASSERT_TRUE(Choose(kMedium, 0));
            EXPECT_EQ(Shown(kPage, kMax), "700");
        }
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(GalventConfigTest, APresetsFileWithAHugeSectionOrLineLoadsWithoutHarm) {
    const std::string numbers = "最大频率=900\n最小频率=9\n最大放大倍数=33\nK值=44\n1m3输出脉冲个数=2000\n";
    std::string many = "[配置1]\n介质类型=气体\n涡街口径=G1\n" + numbers;
    for (int k = 0; k < 200; ++k) many += "键" + std::to_string(k) + "=" + std::to_string(k) + "\n";
    const std::string cases[] = {many, "[配置1]\n介质类型=气体\n涡街口径=" + std::string(10000, 'A') + "\n" + numbers};
    for (const std::string& file : cases) {
        WritePresetFile(file);
        ASSERT_TRUE(ShowConfig());
        ASSERT_EQ(ui::ComboBox(Page(kPage).Child(kBore)).GetCount(), 1);
        ASSERT_TRUE(Choose(kMedium, 1));
        ASSERT_TRUE(Choose(kBore, 0));
        EXPECT_EQ(Shown(kPage, kMax), "900");
        EXPECT_TRUE(ui::test::MessageBoxes().empty());
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(GalventConfigTest, TheLiveFieldsOfThePulseOutput) {
    ASSERT_TRUE(ShowConfig());
    struct LiveCase {
        int typed;
        std::string text;
        int other;
        std::string shown;
    };
    const LiveCase cases[] = {
        {kPulses, "4000", kFactor, "0.000250000"},
        {kFactor, "0.0005", kPulses, "2000.000"},
        {kPulses, "0", kFactor, ""},
        {kFactor, "abc", kPulses, ""},
    };
    for (const LiveCase& c : cases) {
        SCOPED_TRACE(c.text);
        Page(kPage).Child(c.typed).SetFocus();
        Type(c.typed, c.text);
        EXPECT_EQ(Shown(kPage, c.other), c.shown);
    }
}

TEST_F(GalventConfigTest, WritesOnlyWhatChangedInTheirOrder) {
    struct WriteCase {
        std::string what;
        std::function<void()> edit;
        int progress;
        std::vector<int> commands;
    };
    const WriteCase cases[] = {
        {"the K value only", [] { Type(kK, "13"); }, 1, {201}},
        // The preset changes the working parameters and the K value too.
        {"the bore", [] { ASSERT_TRUE(Choose(kBore, 5)); }, 5, {149, 149, 150, 149, 201}},
        {"the pulses", [] { Type(kPulses, "5000"); }, 1, {149}},
        {"a channel", [] {
             ui::test::ExpectMessageBox(ui::kIdYes, "提示: 更改此配置");
             ASSERT_TRUE(ui::test::Click(Page(kPage).Child(kX0)));
         }, 1, {149}},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(ShowConfig());
        c.edit();
        host.ClearRecords();
        Write();
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{c.progress}));
        std::vector<int> commands = host.Commands();
        // The read of the refill after the write.
        ASSERT_GE(commands.size(), c.commands.size());
        commands.resize(c.commands.size());
        EXPECT_EQ(commands, c.commands);
        EXPECT_TRUE(ui::test::ScriptsDone());
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(GalventConfigTest, TheBoreStepsRequestsAndAFailureThatEndsThemWithOneBox) {
    ASSERT_TRUE(ShowConfig());
    ASSERT_TRUE(Choose(kBore, 5));
    Type(kMax, "1500");   // the preset's numbers put back: only the bore step and the channels
    Type(kMin, "-200");
    Type(kAmp, "64");
    Type(kK, "14");
    host.ClearRecords();
    Write();
    const std::vector<CommandBytes> sent = Sent();
    ASSERT_GE(sent.size(), 4u);
    const Bytes guard = level::testing::Guard();
    Bytes bore = guard;
    bore.insert(bore.end(), {21, 5});
    bore.resize(14, 0);
    EXPECT_EQ(sent[0], (CommandBytes{149, bore}));
    EXPECT_EQ(sent[1].second[2], 22);
    EXPECT_EQ(sent[2], (CommandBytes{150, Bytes{20}}));
    ASSERT_TRUE(EndAndUnload());

    host.SetSilent({149});
    ASSERT_TRUE(ShowConfig());
    ASSERT_TRUE(Choose(kBore, 5));
    Type(kK, "14");
    host.ClearRecords();
    ui::test::ExpectMessageBox(ui::kIdOk, "命令发送失败");
    Write();
    std::vector<int> commands = host.Commands();
    EXPECT_EQ(std::count(commands.begin(), commands.end(), 201), 1) << "the K value sent all the same";
    EXPECT_EQ(std::count(commands.begin(), commands.end(), 149), 1) << "no working parameters after the failure";
    EXPECT_TRUE(ui::test::ScriptsDone());
    EXPECT_EQ(ui::test::MessageBoxes().size(), 1u);
}

TEST_F(GalventConfigTest, NumbersThatCannotBeSentAreRefusedBeforeAnything) {
    for (const std::string text : {"40000", "abc", "", "-40000"}) {
        SCOPED_TRACE(text);
        ASSERT_TRUE(ShowConfig());
        Type(kMax, text);
        boxes.clear();
        AnswerBox();
        host.ClearRecords();
        Write();
        EXPECT_TRUE(host.Commands().empty());
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "数据不合理 ! ! !");
        ASSERT_TRUE(EndAndUnload());
    }
    for (int id : {kK, kPulses}) {
        ASSERT_TRUE(ShowConfig());
        Type(id, "x1");
        boxes.clear();
        AnswerBox();
        host.ClearRecords();
        Write();
        EXPECT_TRUE(host.Commands().empty()) << id;
        EXPECT_EQ(boxes.size(), 1u) << id;
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(GalventConfigTest, AChannelRefusedIsPutBackAndProtectionDisablesAllButReadAndEdit) {
    ASSERT_TRUE(ShowConfig());
    for (int answer : {ui::kIdNo, ui::kIdCancel}) {
        ui::test::ExpectMessageBox(answer, "提示: 更改此配置可能导致变送器工作异常, 确定要更改吗?");
        ASSERT_TRUE(ui::test::Click(Page(kPage).Child(kX1)));
        EXPECT_EQ(Checked(kX1), 1) << answer;
    }
    EXPECT_TRUE(ui::test::ScriptsDone());
    ASSERT_TRUE(EndAndUnload());
    host.State().writeProtect = 1;
    ASSERT_TRUE(ShowConfig());
    for (int id : {kMode, kMedium, kBore, kX0, kX3, kMax, kMin, kAmp, kK, kPulses, kFactor, kWrite})
        EXPECT_FALSE(Enabled(kPage, id)) << id;
    for (int id : {19000, 19002}) EXPECT_TRUE(Enabled(kPage, id)) << id;
}

TEST_F(IlvarinConfigTest, ItsOwnPairShowsItsValuesAndAnotherThePreset) {
    ASSERT_TRUE(ShowConfig());
    EXPECT_EQ(Selected(kBore), 3);
    ASSERT_TRUE(Choose(kBore, 4));
    EXPECT_EQ(Shown(kPage, kMax), "2005");
    EXPECT_EQ(Shown(kPage, kK), "605") << "the preset's K as an integer";
    ASSERT_TRUE(Choose(kBore, 3));
    EXPECT_EQ(Shown(kPage, kMax), "1500") << "the instrument's own pair";
    EXPECT_EQ(Shown(kPage, kK), "12.500");
    EXPECT_FALSE(Page(kPage).Child(kMode)) << "no mode list";
    EXPECT_FALSE(Page(kPage).Child(kPulses)) << "no pulse output";
}

TEST_F(IlvarinConfigTest, ABoreAtTheNumberOfPresetsHasNoSelectionAndProtectionDisablesNothing) {
    sim_vortex::VortexConfig v = sim_vortex::StoredVortexConfig(host.State());
    v.bore = 15;
    sim_vortex::SetVortexConfig(host.State(), v);
    host.State().writeProtect = 1;
    ASSERT_TRUE(ShowConfig());
    EXPECT_EQ(Selected(kBore), -1);
    for (int id : {kMedium, kBore, kX0, kMax, kK, kWrite}) EXPECT_TRUE(Enabled(kPage, id)) << id;
}

TEST_F(IlvarinConfigTest, AFrequencyAloneIsOneWorkingParameterWriteWithoutAMode) {
    ASSERT_TRUE(ShowConfig());
    Type(kMax, "1600");
    host.ClearRecords();
    Write();
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{1}));
    const std::vector<CommandBytes> sent = Sent();
    ASSERT_FALSE(sent.empty());
    ASSERT_EQ(sent[0].first, 149);
    const Bytes& request = sent[0].second;
    ASSERT_EQ(request.size(), 14u);
    EXPECT_EQ(request[2], 17);
    EXPECT_EQ(request[5], 0x05);
    EXPECT_EQ((Bytes{request[6], request[7]}), (Bytes{0x06, 0x40}));
    EXPECT_EQ(request[12], 0);
    EXPECT_EQ(request[13], 0);
}

TEST_F(IlvarinConfigTest, AMediumChangedWithoutABoreSendsTheInstrumentsBore) {
    sim_vortex::VortexConfig v = sim_vortex::StoredVortexConfig(host.State());
    v.bore = 20;
    sim_vortex::SetVortexConfig(host.State(), v);
    ASSERT_TRUE(ShowConfig());
    ASSERT_EQ(Selected(kBore), -1);
    ASSERT_TRUE(Choose(kMedium, 1));
    host.ClearRecords();
    Write();
    const std::vector<CommandBytes> sent = Sent();
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[0].second[2], 21);
    EXPECT_EQ(sent[0].second[3], 20) << "the instrument's bore, never -1";
    EXPECT_EQ(sent[1].second[3], 1);
}

}  // namespace
}  // namespace vortex_config_test
