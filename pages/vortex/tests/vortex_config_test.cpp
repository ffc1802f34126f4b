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
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <fstream>
#include <set>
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
#include "vortex_test_bytes.h"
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
// kPulses and kFactor are two views of one quantity, each the reciprocal of the other: 7500 pulses
// per m3 show as a factor of 0.000133333.
constexpr int kMax = 19007, kMin = 19008, kAmp = 19009, kK = 19010, kPulses = 19011, kFactor = 19012;
constexpr int kWrite = 19001;

// Presets 1 to `count` (named "DN<k>"), gas values 1000 + k, liquid 2000 + k.
std::string Presets(int count, const std::string& countText) {
    std::ostringstream out;
    // An empty count text leaves the whole count section out, which is a different case from a
    // count that is present but damaged.
    if (!countText.empty()) out << "[VORTEX_CONFIG_COUNT]\nCOUNT=" << countText << "\n";
    for (int k = 1; k <= count; ++k) {
        out << "[VORTEX_CONFIG_" << k << "]\nCALIBER=DN" << k << "\n";
        out << "GASCHANNEL1=TRUE\nGASCHANNEL2=FALSE\nGASCHANNEL3=TRUE\n";   // X3: missing, on
        // Each field has its own base number, so a value on the page tells which preset, medium
        // and field it came from: preset 5 gives 1005 and K 505 for gas, 2005 and K 605 for
        // liquid.
        out << "GASMIN=" << 10 + k << "\nGASMAX=" << 1000 + k << "\nGASMAGNTIMES=" << 30 + k
            << "\nGASKVALUE=" << 500 + k << "\n";
        out << "LIQUIDCHANNEL1=FALSE\nLIQUIDCHANNEL2=TRUE\nLIQUIDCHANNEL3=FALSE\nLIQUIDCHANNEL4=TRUE\n";
        out << "LIQUIDMIN=" << 20 + k << "\nLIQUIDMAX=" << 2000 + k << "\nLIQUIDMAGNTIMES=" << 40 + k
            << "\nLIQUIDKVALUE=" << 600 + k << "\n";
    }
    return out.str();
}

// Common ground of the tests of page 8.2: a private program folder with a language file the test
// controls, and a simulated instrument with known values. The values are chosen to differ from the
// presets, so a shown number reveals whether it came from the instrument or from a preset.
class VortexConfigTest : public VortexPluginFixture<> {
protected:
    explicit VortexConfigTest(const LevelPlugin& plugin) : VortexPluginFixture<>(plugin) {}

    void SetUp() override {
        VortexPluginFixture<>::SetUp();
        const fs::path language = fs::path(folder_.Path()) / "Language";
        // The built language file must be read before the folder link is removed a few lines
        // below, since afterwards this path no longer leads to it.
        std::ifstream in(language / "CHINESE" / (Plugin().word + "_CH.INI"));
        // The build's texts without its presets: the test writes its own.
        std::string line;
        bool presets = false;
        while (std::getline(in, line)) {
            // The flag changes only at a section header, so once a [VORTEX_CONFIG...] header is
            // met its lines are dropped until a header of another kind. rfind with position 0 is a
            // test for a prefix, so the count section and the numbered ones are both caught.
            if (!line.empty() && line[0] == '[') presets = line.rfind("[VORTEX_CONFIG", 0) == 0;
            if (!presets) builtLanguage_ += line + "\n";
        }
        // Removing a symbolic link leaves its target alone, so the build's own files stay as they
        // are while the test writes into real folders of the same name.
        fs::remove(language);   // the link to the build's folder
        fs::create_directories(language / "CHINESE");
        fs::create_directories(language / "ENGLISH");
        WritePresets(Presets(15, "15"));
        // Starts from the stored configuration and overwrites the fields the page shows, so the
        // rest keeps the simulator's values.
        sim_vortex::VortexConfig v = sim_vortex::StoredVortexConfig(host.State());
        // The bits for X1 (0x04) and X3 (0x01), so the boxes X0 to X3 show 0, 1, 0, 1. The
        // negative minimum below checks that frequencies are treated as signed.
        v.channelBits = 0x05;
        v.maxFrequency = 1500;
        v.minFrequency = -200;
        v.maxAmplification = 64;
        // Counted from zero: bore 3 is the fourth item of the list, preset 4. Mode 7 further down
        // is outside the list's range on purpose, to see how the page shows it.
        v.bore = 3;
        v.medium = 0;
        v.mode = 7;
        v.pulsesPerM3 = 7500.0f;
        sim_vortex::SetVortexConfig(host.State(), v);
        // The K value is not part of the configuration record; it is the second number of the
        // first pair in calibration block 11, which the page reads separately.
        tvx::sim::pressure::StoreCalBlock(host.State(), {.blockNumber = 11, .pairs = {{{0, 12.5f}}}});
    }
    // The plug-in's language file with `presets` after its texts.
    void WritePresets(const std::string& presets) {
        // The line break in between makes sure the first preset header starts on a line of its
        // own, even if the built text ends without one.
        folder_.Write(LanguageFile(0), builtLanguage_ + "\n" + presets);
    }
    void WritePresetFile(const std::string& text) { folder_.Write("涡街参数.txt", text); }
    // Shows 8.2 after the start; the records start after its read.
    bool ShowConfig() {
        LoadAndStart();
        // LoadAndStart() uses fatal assertions, which end only that function. Without this test
        // the helper would go on to press a menu button of a plug-in that did not start.
        if (HasFatalFailure()) return false;
        library->setBtnDown(8, 2);
        // The requests of the start and of the page's own read are dropped, so a test sees only
        // what its later actions send.
        host.ClearRecords();
        return Page(kPage) && Page(kPage).IsVisible();
    }
    // These helpers look the page up on each call and keep no handle, because the tests unload the
    // plug-in and show the page again several times.
    static int Checked(int id) { return ui::Button(Page(kPage).Child(id)).GetCheck(); }
    static int Selected(int id) { return ui::ComboBox(Page(kPage).Child(id)).GetCurSel(); }
    static bool Choose(int id, int index) { return ui::test::Select(Page(kPage).Child(id), index); }
    static void Type(int id, const std::string& text) { Page(kPage).Child(id).SetText(text); }
    // "写入" with the answer `answer` to a write-failure box when one is expected.
    void Write() { ASSERT_TRUE(Press(kPage, kWrite)); }

    tvx::plugin::testing::PrivateProgramFolder folder_;
    // The built language texts without any preset section. WritePresets() puts them in front of
    // the test's presets, so the page still finds its captions.
    std::string builtLanguage_;
};

// The plug-in with the full form: besides bore, medium, channels, frequencies and K value its page
// has the mode list and the pulse output.
class GalventConfigTest : public VortexConfigTest {
protected:
    GalventConfigTest() : VortexConfigTest(LevelPlugin{"Galvent", "galvent"}) {}
};

// The plug-in with the shorter form, without mode list and pulse output. It also differs in
// behaviour: choosing the instrument's own bore and medium brings back the instrument's values,
// and write protection disables none of the controls checked.
class IlvarinConfigTest : public VortexConfigTest {
protected:
    IlvarinConfigTest() : VortexConfigTest(LevelPlugin{"Ilvarin", "ilvarin"}) {}
};

TEST_F(GalventConfigTest, TheReadAndTheFill) {
    LoadAndStart();
    host.ClearRecords();
    library->setBtnDown(8, 2);
    // Two reads, two progress steps: the configuration with 150 and no data, then block 11 with
    // 202 for the K value.
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{2}));
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{150, Bytes{}}, {202, Block202(11)}}));
    struct Shown {
        int id;
        std::string text;
    };
    // The factor is derived and not read: 1 / 7500 = 0.000133333. The other texts come from the
    // values SetUp() stored, with K and pulses shown at three decimals.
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

// The test's 15 presets give list items 0 to 14, so a stored bore of 30 has no item to select and
// the list shows -1 instead of a wrong name.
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
    // Covers both ends of the count: 120 presets are cut to 100 names, and without a count section
    // none is offered although three preset sections stand in the file.
    const CountCase cases[] = {
        {Presets(120, "120"), 100},
        {Presets(3, ""), 0},   // no count: no presets
    };
    for (const CountCase& c : cases) {
        WritePresets(c.presets);
        ASSERT_TRUE(ShowConfig());
        const ui::ComboBox bores(Page(kPage).Child(kBore));
        EXPECT_EQ(bores.GetCount(), c.names);
        // Items count from zero, so item 99 is the hundredth and last name kept.
        if (c.names > 0) { EXPECT_EQ(bores.GetItemText(99), "DN100"); }
        if (c.names == 0) {
            const std::string max = Shown(kPage, kMax);
            // With no presets loaded a choice of medium has nothing to apply, so the frequency
            // already shown must survive it.
            ASSERT_TRUE(Choose(kMedium, 1));
            EXPECT_EQ(Shown(kPage, kMax), max) << "a medium choice does nothing";
        }
        ASSERT_TRUE(EndAndUnload());
    }
    WritePresets(Presets(15, "15"));
    ASSERT_TRUE(ShowConfig());
    ASSERT_TRUE(Choose(kMedium, 1));   // gas: 1 TRUE, 2 FALSE, 3 TRUE, 4 missing
    // The steps build on each other: the medium is switched with the instrument's bore still
    // selected, then item 4 picks preset 5, whose gas maximum is 1005.
    ASSERT_TRUE(Choose(kBore, 4));
    // X3 is on although the gas part of the preset has no entry for it: a missing channel counts
    // as on, while an explicit FALSE, as for X1, turns it off.
    EXPECT_EQ((std::vector<int>{Checked(kX0), Checked(kX1), Checked(kX2), Checked(kX3)}),
              (std::vector<int>{1, 0, 1, 1}));
    EXPECT_EQ(Shown(kPage, kMax), "1005");
    EXPECT_EQ(Shown(kPage, kK), "505");
    // The language presets carry no pulse entry, so the instrument's value has to stay, still in
    // its own three-decimal format.
    EXPECT_EQ(Shown(kPage, kPulses), "7500.000") << "the language presets leave the pulses";
    // Switching the medium alone applies the other half of the same preset: bore item 4 stays, and
    // its liquid maximum is 2005.
    ASSERT_TRUE(Choose(kMedium, 0));
    EXPECT_EQ(Shown(kPage, kMax), "2005");
    EXPECT_EQ((std::vector<int>{Checked(kX0), Checked(kX1), Checked(kX2), Checked(kX3)}),
              (std::vector<int>{0, 1, 0, 1}));
}

TEST_F(GalventConfigTest, ADamagedPresetCountIsRefusedByNameAndGivesNoPresets) {
    // Three presets are there, but the count "2x00" must not be read as 2. The count is refused as
    // a whole, the box names its key, and the bore list stays empty.
    WritePresets(Presets(3, "2x00"));
    // The answer is prepared before the page is shown, because the box comes up while the presets
    // load, inside ShowConfig().
    AnswerBox();
    ASSERT_TRUE(ShowConfig());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("COUNT"), std::string::npos) << boxes[0].text;
    EXPECT_EQ(ui::ComboBox(Page(kPage).Child(kBore)).GetCount(), 0);
}

// A section of the presets file as the page writes it.
std::string FileSection(int number, const std::string& medium, const std::string& bore, const std::string& mode,
                        const std::string& channels, int max, int min, int amp, int k, int pulses) {
    std::ostringstream out;
    out << "[配置" << number << "]\n介质类型=" << medium << "\n涡街口径=" << bore << "\n模式=" << mode << "\n";
    // `channels` needs four characters, one for each channel from X0 on; '1' writes the open text
    // and anything else the closed one. "1010" opens X0 and X2.
    for (int c = 0; c < 4; ++c) out << "通道X" << c << "=" << (channels[static_cast<std::size_t>(c)] == '1' ? "打开" : "关闭") << "\n";
    out << "最大频率=" << max << "\n最小频率=" << min << "\n最大放大倍数=" << amp << "\nK值=" << k
        << "\n1m3输出脉冲个数=" << pulses << "\n";
    return out.str();
}

// Gas sections 1 to 3 ("DN1" to "DN3", maximum 900 + k) and their liquid
// sections 16 to 18 (maximum 700 + k).
std::string PairedPresetFile() {
    std::string file;
    for (int k = 1; k <= 3; ++k)
        file += FileSection(k, "气体", "DN" + std::to_string(k), "旋进模式:1", "1010", 900 + k, 9, 33, 44, 2000);
    // The liquid section of a bore has the gas section's number plus 15, so 1 pairs with 16 and 3
    // with 18. The two halves differ in mode, channels and numbers, so a mix-up of the halves
    // shows in the fields.
    for (int k = 1; k <= 3; ++k)
        file += FileSection(k + 15, "液体", "DN" + std::to_string(k), "备用模式:3", "0101", 700 + k, 7, 22, 55, 4000);
    return file;
}

TEST_F(GalventConfigTest, ThePresetsFileTakesThePlaceOfTheLanguagePresets) {
    WritePresetFile(PairedPresetFile());
    ASSERT_TRUE(ShowConfig());
    const ui::ComboBox bores(Page(kPage).Child(kBore));
    // Three names instead of the language file's 15 show that the two sources are not merged.
    ASSERT_EQ(bores.GetCount(), 3) << "the presets' names";
    EXPECT_EQ(bores.GetItemText(1), "DN2");
    ASSERT_TRUE(Choose(kMedium, 1));
    // Item 1 with gas is section 2, hence 902. The mode index is the number after the colon in
    // "旋进模式:1", and the factor is 1 / 2000 = 0.0005.
    ASSERT_TRUE(Choose(kBore, 1));
    EXPECT_EQ(Shown(kPage, kMax), "902");
    EXPECT_EQ(Selected(kMode), 1);
    // The pulses appear as the file's integer, not as "2000.000", so the text also shows that the
    // value came from the preset.
    EXPECT_EQ(Shown(kPage, kPulses), "2000");
    EXPECT_EQ(Shown(kPage, kFactor), "0.000500000");
    EXPECT_EQ((std::vector<int>{Checked(kX0), Checked(kX1), Checked(kX2), Checked(kX3)}),
              (std::vector<int>{1, 0, 1, 0}));
    ASSERT_TRUE(Choose(kMedium, 0));   // the liquid section of the same bore: 17
    EXPECT_EQ(Shown(kPage, kMax), "702");
    // The liquid section 17 has the mode text "备用模式:3" and channels "0101", so the mode list and
    // all four boxes change along with the numbers.
    EXPECT_EQ(Selected(kMode), 3);
    EXPECT_EQ((std::vector<int>{Checked(kX0), Checked(kX1), Checked(kX2), Checked(kX3)}),
              (std::vector<int>{0, 1, 0, 1}));
}

// Sections pair by their numbers: a gas section out of use leaves every
// other preset where it is, and its liquid section still serves.
TEST_F(GalventConfigTest, SectionsPairByTheirNumbersNotByTheirPlaceInTheFile) {
    std::string file = PairedPresetFile();
    // Has to repeat section 2 of PairedPresetFile() byte for byte, since it is searched for in the
    // file and swapped for the damaged copy.
    const std::string second = FileSection(2, "气体", "DN2", "旋进模式:1", "1010", 902, 9, 33, 44, 2000);
    // The second gas section's medium damaged, and the liquid sections first.
    std::string damaged = second;
    // The length is given because the text holds a NUL, at which a plain literal would end: two
    // characters of three bytes each and the NUL make 7.
    damaged.replace(damaged.find("气体"), std::string("气体").size(), std::string("气\0体", 7));
    file.replace(file.find(second), second.size(), damaged);
    const std::size_t liquid = file.find("[配置16]");
    // Moves the liquid sections in front of the gas ones. Pairing by place in the file would now
    // go wrong, while pairing by section number is unaffected.
    file = file.substr(liquid) + file.substr(0, liquid);
    WritePresetFile(file);
    boxes.clear();
    AnswerBox();
    ASSERT_TRUE(ShowConfig());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("[配置2]"), std::string::npos) << boxes[0].text;
    EXPECT_NE(boxes[0].text.find("介质类型"), std::string::npos) << boxes[0].text;
    const ui::ComboBox bores(Page(kPage).Child(kBore));
    // Still three names: the bore of the damaged gas section takes its name from its liquid
    // partner, so the items after it do not move up.
    ASSERT_EQ(bores.GetCount(), 3);
    EXPECT_EQ(bores.GetItemText(1), "DN2") << "named by its liquid section";
    ASSERT_TRUE(Choose(kMedium, 0));
    for (int bore : {0, 1, 2}) {
        ASSERT_TRUE(Choose(kBore, bore));
        // Items 0 to 2 must give 701, 702 and 703; a shift by one section would show at once.
        EXPECT_EQ(Shown(kPage, kMax), std::to_string(701 + bore)) << "liquid DN" << bore + 1;
    }
    // The bore is still at the third item here, so the damaged gas section 2 is not touched and no
    // further box is expected.
    ASSERT_TRUE(Choose(kMedium, 1));
    ASSERT_TRUE(Choose(kBore, 2));
    EXPECT_EQ(Shown(kPage, kMax), "903");
}

// Each value of a section damaged or outside its set: the section is named
// as the presets load and again when chosen, the fields a preset fills go
// empty, and "写入" then sends nothing of the preset shown before.
TEST_F(GalventConfigTest, ASectionWithAValueOutsideItsSetIsOutOfUseAndLeavesNothingToWrite) {
    // `original` is replaced by `value` at its first place in the file. `section` and `key` must
    // both appear in the box, and `medium` tells which half to select to reach the damaged
    // section.
    struct Case {
        std::string what, original, value, section, key;
        int medium;
    };
    const std::string gas1 = "[配置1]\n介质类型=气体\n涡街口径=DN1\n模式=旋进模式:1\n通道X0=打开";
    const Case cases[] = {
        {"a gas medium with a NUL", "[配置1]\n介质类型=气体", std::string("[配置1]\n介质类型=气\0体", 30), "[配置1]", "介质类型", 1},
        {"a gas medium after other text", "[配置1]\n介质类型=气体", "[配置1]\n介质类型=xx气体", "[配置1]", "介质类型", 1},
        {"a gas section given as liquid", "[配置1]\n介质类型=气体", "[配置1]\n介质类型=液体", "[配置1]", "介质类型", 1},
        {"a liquid section given as gas", "[配置16]\n介质类型=液体", "[配置16]\n介质类型=气体", "[配置16]", "介质类型", 0},
        {"a mode without its colon", "模式=旋进模式:1\n通道X0=打开", "模式=旋进模式1\n通道X0=打开", "[配置1]", "模式", 1},
        {"a mode with a NUL", "模式=旋进模式:1\n通道X0=打开", std::string("模式=旋进模式:\0" "1\n通道X0=打开", 38), "[配置1]", "模式", 1},
        {"a channel with a NUL", "通道X0=打开", std::string("通道X0=打\0开", 16), "[配置1]", "通道X0", 1},
        {"a channel of another text", "通道X0=打开", "通道X0=开", "[配置1]", "通道X0", 1},
        {"a channel missing", "通道X0=打开\n", "", "[配置1]", "通道X0", 1},
        {"a bore with a control byte", "涡街口径=DN1\n模式=旋进", "涡街口径=D\x01N1\n模式=旋进", "[配置1]", "涡街口径", 1},
        {"a bore with a control character of the upper range", "涡街口径=DN1\n模式=旋进", "涡街口径=D\xC2\x85N1\n模式=旋进", "[配置1]", "涡街口径", 1},
        {"a bore with a stray byte", "涡街口径=DN1\n模式=旋进", "涡街口径=D\xFFN1\n模式=旋进", "[配置1]", "涡街口径", 1},
        {"a liquid bore of another name", "[配置16]\n介质类型=液体\n涡街口径=DN1", "[配置16]\n介质类型=液体\n涡街口径=DN9", "[配置16]", "涡街口径", 0},
        {"a frequency past 16 bits", "最大频率=901", "最大频率=40000", "[配置1]", "最大频率", 1},
        {"a frequency below 16 bits", "最小频率=9\n最大放大倍数=33\nK值=44\n1m3输出脉冲个数=2000\n[配置2]",
         "最小频率=-40000\n最大放大倍数=33\nK值=44\n1m3输出脉冲个数=2000\n[配置2]", "[配置1]", "最小频率", 1},
        {"pulses that are no number", "1m3输出脉冲个数=2000\n[配置2]", "1m3输出脉冲个数=2000x\n[配置2]", "[配置1]", "1m3输出脉冲个数", 1},
    };
    const std::string good = PairedPresetFile();
    // Checks that the file begins with gas section 1, on which the cases rely: a text such as
    // "通道X0=打开" occurs in other sections too, and the first one found must belong to section 1.
    ASSERT_EQ(good.find(gas1), 0u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t at = good.find(c.original);
        ASSERT_NE(at, std::string::npos);
        // Built by joining std::string pieces, which keeps the NUL bytes some cases contain.
        WritePresetFile(good.substr(0, at) + c.value + good.substr(at + c.original.size()));
        boxes.clear();
        AnswerBox();
        ASSERT_TRUE(ShowConfig());
        ASSERT_EQ(boxes.size(), 1u) << "named as the presets load";
        for (const std::string& part : {std::string("涡街参数.txt"), c.section, c.key})
            EXPECT_NE(boxes[0].text.find(part), std::string::npos) << part << ": " << boxes[0].text;
        // A preset in use first, then the damaged one.
        ASSERT_TRUE(Choose(kMedium, c.medium));
        // Item 1 is an undamaged section and puts real numbers on the page: 902 for gas, 702 for
        // liquid. Only then does the later check mean something, namely that none of them is left
        // over.
        ASSERT_TRUE(Choose(kBore, 1));
        ASSERT_EQ(Shown(kPage, kMax), std::to_string((c.medium == 1 ? 900 : 700) + 2));
        AnswerBox();
        ASSERT_TRUE(Choose(kBore, 0));
        ASSERT_EQ(boxes.size(), 2u) << "named again when chosen";
        EXPECT_NE(boxes[1].text.find(c.key), std::string::npos) << boxes[1].text;
        // A refused section must empty what the previous preset had filled. Leaving 902 in place
        // would show one bore's name beside another bore's numbers.
        for (int id : {kMax, kMin, kAmp, kK, kPulses, kFactor}) EXPECT_EQ(Shown(kPage, id), "") << id;
        EXPECT_EQ(Selected(kMode), -1);
        EXPECT_EQ((std::vector<int>{Checked(kX0), Checked(kX1), Checked(kX2), Checked(kX3)}),
                  (std::vector<int>{0, 0, 0, 0}));
        host.ClearRecords();
        AnswerBox();
        Write();
        // The writing is refused by the page itself: the instrument would answer, yet no request
        // goes out and the third box is the read-failure text.
        EXPECT_EQ(Sent(), (std::vector<CommandBytes>{})) << "nothing of the preset shown before";
        ASSERT_EQ(boxes.size(), 3u);
        EXPECT_NE(boxes[2].text.find(ostrel::testing::kReadFailure), std::string::npos) << boxes[2].text;
        // A section in use fills the fields again.
        ASSERT_TRUE(Choose(kBore, 2));
        EXPECT_EQ(Shown(kPage, kMax), std::to_string((c.medium == 1 ? 900 : 700) + 3));
        ASSERT_TRUE(EndAndUnload());
    }
}

// A file without liquid sections (or cut before them): the liquid half is
// no preset, and choosing it leaves nothing to write; the instrument's
// values come back with a read.
TEST_F(GalventConfigTest, AMissingSectionIsNoPreset) {
    const std::string good = PairedPresetFile();
    // Cuts the file just before section 16, so the gas half is complete and the liquid half is
    // absent. The box below comes only when a liquid preset is chosen, not for the gas choice
    // before it.
    WritePresetFile(good.substr(0, good.find("[配置16]")));
    ASSERT_TRUE(ShowConfig());
    // The names come from the gas sections alone, so the list is complete even without their
    // liquid partners.
    EXPECT_EQ(ui::ComboBox(Page(kPage).Child(kBore)).GetCount(), 3);
    ASSERT_TRUE(Choose(kMedium, 1));
    ASSERT_TRUE(Choose(kBore, 0));
    EXPECT_EQ(Shown(kPage, kMax), "901");
    boxes.clear();
    AnswerBox();
    // Bore item 0 with liquid asks for section 16, and the box has to name that number although
    // the file has no such section.
    ASSERT_TRUE(Choose(kMedium, 0));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("[配置16]"), std::string::npos) << boxes[0].text;
    for (int id : {kMax, kMin, kAmp, kK, kPulses}) EXPECT_EQ(Shown(kPage, id), "") << id;
    host.ClearRecords();
    AnswerBox();
    Write();
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{})) << "no zeros written";
    // Reading again is the way back from the emptied fields: the instrument's 1500 returns, and
    // its mode 7 is shown as item 0 again.
    ASSERT_TRUE(Press(kPage, 19000));
    EXPECT_EQ(Shown(kPage, kMax), "1500");
    EXPECT_EQ(Selected(kMode), 0);
}

// A file cut short inside a section's name loses the sections after it
// without a key to name: the start names the file where it was cut; cut
// inside the last entry, that entry's section is named. The sections
// before the cut still serve.
TEST_F(GalventConfigTest, AFileCutShortIsNamedWhereItWasCut) {
    const std::string good = PairedPresetFile();
    struct Case {
        std::string file;
        std::string named;
    };
    // The first two cases stop inside a header, so the box quotes the broken text itself. The
    // third drops the last two bytes, the line end and a final zero: 4000 becomes 400, still a
    // valid number, so only the missing line end tells that it was cut.
    const Case cases[] = {
        // After a blank line, as the page writes its sections.
        {good.substr(0, good.find("[配置17]")) + "\n[配置1",
         "文件 涡街参数.txt 在 \"[配置1\" 处被截断，其后的配置不能使用。"},
        {good.substr(0, good.find("[配置17]")) + "\n[配", "文件 涡街参数.txt 在 \"[配\" 处被截断"},
        {good.substr(0, good.size() - 2), "[配置18] 中的 1m3输出脉冲个数"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        WritePresetFile(c.file);
        boxes.clear();
        AnswerBox();
        ASSERT_TRUE(ShowConfig());
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].text.find(c.named), std::string::npos) << boxes[0].text;
        // The gas sections come first in the file and lie before each of the cuts, so the three
        // bore names are there in every case.
        EXPECT_EQ(ui::ComboBox(Page(kPage).Child(kBore)).GetCount(), 3);
        ASSERT_TRUE(Choose(kMedium, 0));
        ASSERT_TRUE(Choose(kBore, 0));
        EXPECT_EQ(Shown(kPage, kMax), "701") << "the liquid section before the cut";
        ASSERT_TRUE(EndAndUnload());
    }
}

// A file that yields no section: the language file's presets serve, and
// the box says so.
TEST_F(GalventConfigTest, AFileWithoutSectionsLeavesTheLanguagePresetsToServe) {
    // Three ways to yield nothing: an empty file, entries without a header above them, and headers
    // that are not preset sections, among them the count section.
    for (const std::string& file : {std::string(), std::string("介质类型=气体\n涡街口径=G1\n最大频率=900\n"),
                                   std::string("[注意]\n注意=x\n[配置个数]\n个数=30\n")}) {
        SCOPED_TRACE(file);
        WritePresetFile(file);
        boxes.clear();
        AnswerBox();
        ASSERT_TRUE(ShowConfig());
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].text.find("涡街参数.txt"), std::string::npos) << boxes[0].text;
        EXPECT_NE(boxes[0].text.find("语言文件"), std::string::npos) << boxes[0].text;
        const ui::ComboBox bores(Page(kPage).Child(kBore));
        // The 15 names are those of the language file, and item 4 with gas gives its 1005 and not
        // the 900 written in the second file.
        ASSERT_EQ(bores.GetCount(), 15);
        ASSERT_TRUE(Choose(kMedium, 1));
        ASSERT_TRUE(Choose(kBore, 4));
        EXPECT_EQ(Shown(kPage, kMax), "1005");
        EXPECT_EQ(Shown(kPage, kPulses), "7500.000") << "the language presets leave the pulses";
        ASSERT_TRUE(EndAndUnload());
    }
}

// A fake editor written by the test and named in the folder's Infor.sys:
// it waits a little and then changes the first gas preset's maximum
// frequency in the file it is given last.
std::string FakeEditor(const fs::path& folder) {
    const fs::path program = folder / "fake_editor.sh";
    // The short sleep keeps the editor running long enough to see whether windows are served
    // meanwhile. The pattern is anchored at both ends, so only the line with exactly 1001, that of
    // gas preset 1, becomes 3333. The stream is a temporary, so the script is written and closed
    // at the end of the statement.
    std::ofstream(program) << "#!/bin/sh\nsleep 0.2\nfor f in \"$@\"; do last=\"$f\"; done\n"
                              "sed -i 's/^最大频率=1001$/最大频率=3333/' \"$last\"\n";
    // Without the execute right the script could not be started as a program.
    fs::permissions(program, fs::perms::owner_all);
    return program.string();
}

TEST_F(GalventConfigTest, EditingThePresetsMakesTheDefaultFileRunsTheEditorAndLoadsThemAgain) {
    const fs::path file = fs::path(folder_.Path()) / "涡街参数.txt";
    // The command carries an option, so the page must split it into program and arguments and add
    // the file as the last one, which is the one the script edits.
    folder_.Write("Infor.sys", "[EDITOR]\nCommand=" + FakeEditor(folder_.Path()) + " --wait\n");
    ASSERT_TRUE(ShowConfig());
    // Asked twice in this test: the answer no must leave the folder without a file, and only the
    // later yes creates it.
    ui::test::ExpectMessageBox(ui::kIdNo, "提示: 当前配置文件不存在, 是否创建?");
    ASSERT_TRUE(Press(kPage, 19002));
    EXPECT_FALSE(fs::exists(file)) << "no: nothing";
    EXPECT_TRUE(ui::test::ScriptsDone());

    // Posted work that posts itself again: it runs only while the windows
    // are served.
    auto served = std::make_shared<int>(0);
    auto stop = std::make_shared<bool>(false);
    std::function<void()> tick;
    // The function holds `tick` by reference in order to post itself again, so `tick` must live
    // until the last posted copy has run. The two counters are shared pointers, copied into it.
    tick = [served, stop, &tick] {
        if (*stop) return;
        ++*served;
        ui::Post(tick);
    };
    ui::Post(tick);
    ui::test::ExpectMessageBox(ui::kIdYes, "提示: 当前配置文件不存在, 是否创建?");
    ASSERT_TRUE(Press(kPage, 19002));
    // Taken right after the press returns, so it counts only the rounds served while the editor
    // was running. More than one proves that the wait did not block the windows.
    const int servedWhileEditing = *served;
    *stop = true;
    // Serves the windows once more after `stop` is set, so the copy still queued runs, sees the
    // flag and does not post again before `tick` goes out of scope.
    ui::WaitServing([] { return false; }, std::chrono::milliseconds(20));
    EXPECT_TRUE(ui::test::ScriptsDone());
    EXPECT_GT(servedWhileEditing, 1) << "the windows were served while the editor ran";
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    const std::string written = text.str();
    // Section 1 is gas preset 1 of the language file: minimum 11, amplification 31, K 501, and X3
    // open because its entry was missing. The maximum is already the editor's 3333. Searching for
    // position 0 also fixes the notice and the count section at the top.
    EXPECT_EQ(written.find("[注意]\n注意=当前的\"介质类型\"和\"涡街口径\"两个参数不能修改!\n\n[配置个数]\n个数=30\n\n[配置1]\n"
                           "介质类型=气体\n涡街口径=DN1\n模式=涡街模式:0\n通道X0=打开\n通道X1=关闭\n通道X2=打开\n通道X3=打开\n"
                           "最大频率=3333\n最小频率=11\n最大放大倍数=31\nK值=501\n1m3输出脉冲个数=7500\n\n"),
              0u)
        << written;
    EXPECT_NE(written.find("[配置16]\n介质类型=液体\n涡街口径=DN1\n"), std::string::npos);
    // 15 gas and 15 liquid sections make 30, with the first liquid one at 16, so 31 must not
    // exist.
    EXPECT_NE(written.find("[配置30]\n"), std::string::npos);
    EXPECT_EQ(written.find("[配置31]"), std::string::npos);
    // The list keeps its names; applying now takes the file's presets.
    EXPECT_EQ(ui::ComboBox(Page(kPage).Child(kBore)).GetItemText(0), "DN1");
    ASSERT_TRUE(Choose(kMedium, 1));
    ASSERT_TRUE(Choose(kBore, 0));
    EXPECT_EQ(Shown(kPage, kMax), "3333");
    // "7500" without decimals is the preset's form of the number; the instrument's own value would
    // read "7500.000".
    EXPECT_EQ(Shown(kPage, kPulses), "7500");
}

TEST_F(GalventConfigTest, AnEditorThatCannotStartIsNamedAndAnUncreatableFileRefused) {
    folder_.Write("Infor.sys", "[EDITOR]\nCommand=/nonexistent/editor\n");
    ASSERT_TRUE(ShowConfig());
    // The create question is answered with yes, so the file is made first and the start of the
    // editor fails only after that. The box then has to name the command, its key and the file
    // that holds it.
    ui::test::ExpectMessageBox(ui::kIdYes, "是否创建");
    boxes.clear();
    AnswerBox();
    ASSERT_TRUE(Press(kPage, 19002));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("/nonexistent/editor"), std::string::npos) << boxes[0].text;
    EXPECT_NE(boxes[0].text.find("[EDITOR] Command"), std::string::npos) << boxes[0].text;
    EXPECT_NE(boxes[0].text.find("Infor.sys"), std::string::npos) << boxes[0].text;
    ASSERT_TRUE(Choose(kMedium, 1));
    ASSERT_TRUE(Choose(kBore, 0));
    // The failed start must leave the loaded presets usable, so gas preset 1 still gives its
    // original 1001.
    EXPECT_EQ(Shown(kPage, kMax), "1001") << "the presets as loaded";
    ASSERT_TRUE(EndAndUnload());

    // File permissions do not hold back a privileged user, so the rest of the test could not
    // provoke the failure and is skipped.
    if (geteuid() == 0) {
        TAVRIX_SKIP_WITH_RIGHTS("a privileged user writes into a read-only folder");
    }
    // The first half of the test created the file; with it still there the page would not ask to
    // create one. It has to go before the write right is taken away, since removing a file needs
    // that right on the folder.
    fs::remove(fs::path(folder_.Path()) / "涡街参数.txt");
    fs::permissions(folder_.Path(), fs::perms::owner_write, fs::perm_options::remove);
    ASSERT_TRUE(ShowConfig());
    ui::test::ExpectMessageBox(ui::kIdYes, "是否创建");
    ui::test::ExpectMessageBox(ui::kIdOk, "错误: 文件创建失败!");
    ASSERT_TRUE(Press(kPage, 19002));
    EXPECT_TRUE(ui::test::ScriptsDone());
    EXPECT_FALSE(fs::exists(fs::path(folder_.Path()) / "涡街参数.txt"));
    // Gives the write right back, without which the folder's contents could not be removed
    // afterwards.
    fs::permissions(folder_.Path(), fs::perms::owner_write, fs::perm_options::add);
}

// Without an editor named in Infor.sys and without the desktop's opener on
// the search path, "编辑配置信息" says where to name one, in the page's language.
TEST_F(GalventConfigTest, WithoutAnyEditorThePageSaysWhereToNameOne) {
    WritePresetFile(PairedPresetFile());
    // An empty folder as the whole search path, so that a desktop opener installed on the test
    // machine is not found.
    const fs::path empty = fs::path(folder_.Path()) / "no_programs";
    fs::create_directories(empty);
    const char* path = std::getenv("PATH");
    // The value is copied because setenv may invalidate the pointer getenv returned. Later `path`
    // is only compared with null, which tells whether the variable existed at all.
    const std::string kept = path != nullptr ? path : "";
    setenv("PATH", empty.c_str(), 1);
    ASSERT_TRUE(ShowConfig());
    boxes.clear();
    AnswerBox();
    // The result is kept and asserted only after PATH is restored. A failing ASSERT_TRUE here
    // would return at once and leave the empty path to the tests after this one.
    const bool pressed = Press(kPage, 19002);
    if (path != nullptr) {
        setenv("PATH", kept.c_str(), 1);
    } else {
        unsetenv("PATH");
    }
    ASSERT_TRUE(pressed);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.find("无法打开配置文件"), 0u) << boxes[0].text;
    EXPECT_NE(boxes[0].text.find("[EDITOR] Command"), std::string::npos);
    EXPECT_NE(boxes[0].text.find("xdg-utils"), std::string::npos);
    ASSERT_TRUE(EndAndUnload());

    // In English, in English.
    folder_.Write(LanguageFile(1), builtLanguage_ + "\n" + Presets(15, "15"));
    // The path is emptied a second time, as it was restored after the first half; the same care
    // with the result of the press applies here.
    setenv("PATH", empty.c_str(), 1);
    LoadAndStart(1);
    library->setBtnDown(8, 2);
    boxes.clear();
    AnswerBox();
    // If the page did not come up, Press() is not called, PATH is still restored, and the
    // assertion below reports the failure.
    const bool pressedInEnglish = Page(kPage) && Press(kPage, 19002);
    if (path != nullptr) {
        setenv("PATH", kept.c_str(), 1);
    } else {
        unsetenv("PATH");
    }
    ASSERT_TRUE(pressedInEnglish);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.find("The presets file cannot be opened"), 0u) << boxes[0].text;
    EXPECT_NE(boxes[0].text.find("[EDITOR] Command"), std::string::npos);
}

TEST_F(GalventConfigTest, ADamagedPresetValueIsRefusedByNameAndItsPresetAppliesNothing) {
    using tvx::plugin::testing::Damage;
    const std::string good = Presets(15, "15");
    // The general damages of a number are applied to the gas maximum of preset 1, and the lines
    // below add kinds of damage specific to presets: channel words, the 16-bit range and a NUL in
    // a name.
    std::vector<Damage> damages = tvx::plugin::testing::ValueDamages("GASMAX", "1001", "GASMAX", "GASMAX", "GASMAX");
    // A channel is "TRUE" or "FALSE"; a frequency is one the edit takes.
    damages.push_back({"a channel with a NUL", "GASCHANNEL2=FALSE", std::string("GASCHANNEL2=FAL\0SE", 18), false, "GASCHANNEL2"});
    // The words are compared exactly, so small letters are refused and not taken as FALSE, nor as
    // the "on" of a missing entry.
    damages.push_back({"a channel in small letters", "GASCHANNEL2=FALSE", "GASCHANNEL2=false", false, "GASCHANNEL2"});
    damages.push_back({"a frequency past 16 bits", "GASMAX=1001", "GASMAX=40000", false, "GASMAX"});
    damages.push_back({"a bore with a NUL", "CALIBER=DN1\n", std::string("CALIBER=D\0N1\n", 13), false, "CALIBER"});
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        WritePresets(tvx::plugin::testing::Damaged(good, d));
        boxes.clear();
        AnswerBox();
        ASSERT_TRUE(ShowConfig());
        ASSERT_EQ(boxes.size(), 1u) << "named as the presets load";
        if (d.box != "*") { EXPECT_NE(boxes[0].text.find(d.box), std::string::npos) << boxes[0].text; }
        // The instrument's bore 3: preset 4, out of use too in a file cut before it.
        if (d.cutHere) AnswerBox();
        ASSERT_TRUE(Choose(kMedium, 1));
        AnswerBox();
        ASSERT_TRUE(Choose(kBore, 0));
        // One box at loading and one when preset 1 is chosen. In a cut file the choice of the
        // medium adds another, because preset 4, selected by the instrument's bore, is lost as
        // well.
        ASSERT_EQ(boxes.size(), d.cutHere ? 3u : 2u) << "named again when chosen";
        EXPECT_NE(boxes.back().text.find("VORTEX_CONFIG_1"), std::string::npos) << boxes.back().text;
        for (int id : {kMax, kMin, kAmp, kK}) EXPECT_EQ(Shown(kPage, id), "") << "the damaged preset applies nothing";
        // Only for damages that do not cut the file: after a cut, preset 2 is gone too and could
        // not apply.
        if (!d.cutHere) {
            ASSERT_TRUE(Choose(kBore, 1));
            EXPECT_EQ(Shown(kPage, kMax), "1002") << "the next preset applies";
        }
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(GalventConfigTest, ADamagedNumberOfThePresetsFileIsRefusedByNameAndItsSectionAppliesNothing) {
    using tvx::plugin::testing::Damage;
    const std::string good =
        "[配置1]\n介质类型=气体\n涡街口径=G1\n模式=旋进模式:1\n通道X0=打开\n通道X1=关闭\n通道X2=打开\n通道X3=关闭\n"
        "最大频率=2500\n最小频率=9\n最大放大倍数=33\nK值=44\n1m3输出脉冲个数=2000\n"
        "[配置16]\n介质类型=液体\n涡街口径=G1\n模式=涡街模式:0\n通道X0=关闭\n通道X1=打开\n通道X2=关闭\n通道X3=打开\n"
        "最大频率=700\n最小频率=7\n最大放大倍数=22\nK值=55\n1m3输出脉冲个数=4000\n";
    // The same number damages as for the language file, here on the maximum 2500 of gas section 1,
    // so both sources of presets are held to one rule.
    for (const Damage& d : tvx::plugin::testing::ValueDamages("最大频率", "2500", "最大频率", "最大频率", "最大频率")) {
        SCOPED_TRACE(d.what);
        WritePresetFile(tvx::plugin::testing::Damaged(good, d));
        boxes.clear();
        AnswerBox();
        ASSERT_TRUE(ShowConfig());
        ASSERT_EQ(boxes.size(), 1u);
        if (d.box != "*") { EXPECT_NE(boxes[0].text.find(d.box), std::string::npos) << boxes[0].text; }
        EXPECT_NE(boxes[0].text.find("[配置1]"), std::string::npos) << boxes[0].text;
        ASSERT_TRUE(Choose(kMedium, 1));   // the instrument's bore 3: no preset there
        AnswerBox();
        ASSERT_TRUE(Choose(kBore, 0));
        ASSERT_EQ(boxes.size(), 2u) << "named again when chosen";
        EXPECT_EQ(Shown(kPage, kMax), "") << "the damaged section applies nothing";
        // In a cut file the liquid section that follows is lost with the rest, so this check
        // applies only to damage inside the one value.
        if (!d.cutHere) {
            // The liquid section of the same bore is whole and applies.
            ASSERT_TRUE(Choose(kMedium, 0));
            EXPECT_EQ(Shown(kPage, kMax), "700");
        }
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(GalventConfigTest, APresetsFileWithAHugeSectionOrLineLoadsWithoutHarm) {
    const std::string numbers = "模式=涡街模式:0\n通道X0=打开\n通道X1=关闭\n通道X2=打开\n通道X3=关闭\n"
                                "最大频率=900\n最小频率=9\n最大放大倍数=33\nK值=44\n1m3输出脉冲个数=2000\n";
    std::string many = "[配置1]\n介质类型=气体\n涡街口径=G1\n" + numbers;
    // 200 further keys in the same section, after the ones the page needs. They must neither push
    // out the real entries nor be counted as presets, so one bore and its 900 remain.
    for (int k = 0; k < 200; ++k) many += "键" + std::to_string(k) + "=" + std::to_string(k) + "\n";
    WritePresetFile(many);
    ASSERT_TRUE(ShowConfig());
    ASSERT_EQ(ui::ComboBox(Page(kPage).Child(kBore)).GetCount(), 1);
    ASSERT_TRUE(Choose(kMedium, 1));
    ASSERT_TRUE(Choose(kBore, 0));
    EXPECT_EQ(Shown(kPage, kMax), "900");
    ASSERT_TRUE(EndAndUnload());
    // A bore name longer than the readers' buffer would be cut: refused by name.
    WritePresetFile("[配置1]\n介质类型=气体\n涡街口径=" + std::string(10000, 'A') + "\n" + numbers);
    boxes.clear();
    AnswerBox();
    ASSERT_TRUE(ShowConfig());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("涡街口径"), std::string::npos) << boxes[0].text;
    // The refused name has 10000 characters; the bound shows that the box names the key without
    // quoting the value.
    EXPECT_LT(boxes[0].text.size(), 400u) << "the name is not repeated";
}

TEST_F(GalventConfigTest, TheLiveFieldsOfThePulseOutput) {
    ASSERT_TRUE(ShowConfig());
    struct LiveCase {
        int typed;
        std::string text;
        int other;
        std::string shown;
    };
    // Each row types into one field and checks the other: 1 / 4000 = 0.00025 and 1 / 0.0005 =
    // 2000, the factor with nine decimals and the pulses with three. Zero has no reciprocal and
    // "abc" is no number, so both empty the other field.
    const LiveCase cases[] = {
        {kPulses, "4000", kFactor, "0.000250000"},
        {kFactor, "0.0005", kPulses, "2000.000"},
        {kPulses, "0", kFactor, ""},
        {kFactor, "abc", kPulses, ""},
    };
    for (const LiveCase& c : cases) {
        SCOPED_TRACE(c.text);
        // The two fields update each other, so the typed one is given the focus first, as when a
        // user types into it.
        Page(kPage).Child(c.typed).SetFocus();
        Type(c.typed, c.text);
        EXPECT_EQ(Shown(kPage, c.other), c.shown);
    }
}

TEST_F(GalventConfigTest, WritesOnlyWhatChangedInTheirOrder) {
    // `progress` is the number of steps announced for the write, and `commands` the requests in
    // their order. In these cases the two agree: five requests for the bore, one for each of the
    // other edits.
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
        // Cut to the expected length, because the page reads the instrument again after writing
        // and those requests follow in the record.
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
    // The bore step: guard, parameter 21, the bore's index 5, then zeros up to 14 bytes. Parameter
    // 22, the medium, comes next, and after it a 150 with the single byte 20.
    Bytes bore = guard;
    bore.insert(bore.end(), {21, 5});
    bore.resize(14, 0);
    EXPECT_EQ(sent[0], (CommandBytes{149, bore}));
    EXPECT_EQ(sent[1].second[2], 22);
    EXPECT_EQ(sent[2], (CommandBytes{150, Bytes{20}}));
    ASSERT_TRUE(EndAndUnload());

    // With 149 unanswered the first request of that command fails. The page must not send another
    // 149, but the K value travels in 201 and does not depend on it.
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

// Each way the read of a show fails, after a good show: the read ends at
// its failure with one box, and the fields show only what this read
// brought (block 11 of the show before is gone when the read stops
// before it).
TEST_F(GalventConfigTest, AFailedReadEndsAtItsFailureWithOneBoxAndShowsOnlyWhatItBrought) {
    struct Case {
        std::string what;
        std::function<void()> fail;
        std::vector<CommandBytes> sent;
        std::vector<int> progress;
        // The texts expected in the two fields after the failed read. They show how far it came:
        // 150 brings the maximum, block 11 the K value.
        std::string max, k;
    };
    const CommandBytes config{150, Bytes{}}, block{202, Block202(11)};
    // A short answer also ends the progress run with its failure mark.
    const Case cases[] = {
        {"150 silent", [this] { host.SetSilent({150}); }, {config}, {2}, "", ""},
        {"150 cut short", [this] { CutAnswers(150, 8); }, {config}, {2, -32767}, "", ""},
        {"block 11 silent", [this] { host.SetSilent({202}); }, {config, block}, {2}, "1500", ""},
        {"block 11 answered for block 10", [this] { AnswerAs(202, 2, 11, 10); }, {config, block}, {2}, "1500", ""},
    };
    auto& commands = host.Model().commands;
    // Copies of the simulator's handlers, taken before a case replaces one. They are put back at
    // the end of each round, so a spoiled answer does not reach the next case.
    const tvx::sim::CommandHandler configAnswer = commands[150].handler, blockAnswer = commands[202].handler;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A good show comes first, so the record already holds 12.500. Only then can the test tell
        // values of the present read from those left by an earlier one.
        ASSERT_TRUE(ShowConfig());
        ASSERT_EQ(Shown(kPage, kK), "12.500");
        // Leaves page 8.2, so that the button pressed below shows it anew and starts a new read.
        // The failure is set up only after this, which keeps it to the second read.
        library->setBtnDown(8, 1);
        c.fail();
        boxes.clear();
        AnswerBox();
        host.ClearRecords();
        library->setBtnDown(8, 2);
        EXPECT_EQ(Sent(), c.sent);
        EXPECT_EQ(host.ProgressSteps(), c.progress);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].text.find(ostrel::testing::kReadFailure), std::string::npos) << boxes[0].text;
        EXPECT_EQ(Shown(kPage, kMax), c.max);
        EXPECT_EQ(Shown(kPage, kK), c.k);
        EXPECT_TRUE(ui::test::ScriptsDone());
        host.SetSilent({});
        commands[150].handler = configAnswer;
        commands[202].handler = blockAnswer;
        ASSERT_TRUE(EndAndUnload());
    }
}

// The bytes of each write; a failed write leaves out the working
// parameters after it, not the K value or the pulses, and one
// "     命令发送失败！    " box follows.
TEST_F(GalventConfigTest, EachWriteSendsItsBytesAndFailedWritesEndInOneBox) {
    using vortex_test_bytes::Concat;
    using vortex_test_bytes::FloatParameter;
    // Parameter 17 with channels 0x05, maximum 1600 (06 40), minimum -200 (FF 38), amplification
    // 64 (00 40), mode 0 and one zero of padding. Only the maximum was typed; the rest is what the
    // page shows, sent along because the group goes as one.
    const CommandBytes working{149, Concat({vortex_test_bytes::Guard(),
                                         {17, tvx::hart::VortexParameterByte(), 0, 0x05, 0x06, 0x40, 0xFF, 0x38,
                                          0x00, 0x40, 0x00, 0x00}})};
    // 201 carries the whole of block 11, with the new K value in its first pair and the other
    // pairs at their defaults.
    const CommandBytes kValue{201, tvx::plugin::testing::Block201Units(11, 0, 0, {{{0, 13.0f}, {}, {}}})};
    const CommandBytes pulses{149, FloatParameter(23, 5000.0f, 14)};
    struct Case {
        std::string what;
        std::vector<std::pair<int, std::string>> typed;
        std::set<int> silent;
        std::vector<CommandBytes> sent;
        bool box;
    };
    const Case cases[] = {
        {"the K value", {{kK, "13"}}, {}, {kValue}, false},
        {"the pulses", {{kPulses, "5000"}}, {}, {pulses}, false},
        {"a frequency, the K value and the pulses", {{kMax, "1600"}, {kK, "13"}, {kPulses, "5000"}}, {},
         {working, kValue, pulses}, false},
        {"the working parameters failed", {{kMax, "1600"}, {kK, "13"}, {kPulses, "5000"}}, {149},
         {working, kValue, pulses}, true},
        {"the K value failed", {{kK, "13"}, {kPulses, "5000"}}, {201}, {kValue, pulses}, true},
    };
    // Each row on the instrument as the fixture set it up.
    const sim_vortex::VortexConfig stored = sim_vortex::StoredVortexConfig(host.State());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sim_vortex::SetVortexConfig(host.State(), stored);
        tvx::sim::pressure::StoreCalBlock(host.State(), {.blockNumber = 11, .pairs = {{{0, 12.5f}}}});
        ASSERT_TRUE(ShowConfig());
        for (const auto& [id, text] : c.typed) Type(id, text);
        host.SetSilent(c.silent);
        host.ClearRecords();
        // The record of boxes runs on through the cases, so the test counts from where this one
        // begins.
        const std::size_t before = ui::test::MessageBoxes().size();
        if (c.box) ui::test::ExpectMessageBox(ui::kIdOk, "     命令发送失败！    ");
        Write();
        EXPECT_EQ(Sent(), c.sent);
        // The typed entries of a case belong to different groups, so their number equals the
        // number of requests and of progress steps.
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{static_cast<int>(c.typed.size())}));
        const std::vector<ui::test::BoxRecord> shown = ui::test::MessageBoxes();
        // Failures are gathered: the write goes on with the remaining groups and shows a single
        // box, or none if nothing failed.
        ASSERT_EQ(shown.size(), before + (c.box ? 1u : 0u));
        if (c.box) {
            EXPECT_EQ(shown.back().caption, "警告");
            EXPECT_EQ(shown.back().flags, static_cast<unsigned>(ui::kMbOk | ui::kMbIconError));
        }
        EXPECT_TRUE(ui::test::ScriptsDone());
        host.SetSilent({});
        ASSERT_TRUE(EndAndUnload());
    }
}

// Block 11 not read: a K value typed refuses the whole update with the
// read-failure box, before the number checks and before anything of
// another group is sent.
TEST_F(GalventConfigTest, AKValueNoReadBroughtRefusesTheWholeUpdateBeforeTheChecks) {
    struct Case {
        std::string what;
        std::vector<std::pair<int, std::string>> typed;
    };
    const Case cases[] = {
        {"with a frequency", {{kMax, "1600"}, {kK, "13"}}},
        {"with the pulses", {{kPulses, "5000"}, {kK, "13"}}},
        {"a K value that is no number", {{kK, "x1"}}},
        {"with a frequency past 16 bits", {{kMax, "40000"}, {kK, "13"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoadAndStart();
        // Set after the start, so that only the read of page 8.2 meets it: 150 is answered and
        // fills the frequencies, while block 11 stays unread.
        host.SetSilent({202});
        AnswerBox();
        library->setBtnDown(8, 2);
        // The instrument answers again before the write, so an empty list of requests must come
        // from the page's refusal and not from a silent instrument.
        host.SetSilent({});
        ASSERT_EQ(Shown(kPage, kMax), "1500");
        for (const auto& [id, text] : c.typed) Type(id, text);
        host.ClearRecords();
        boxes.clear();
        AnswerBox();
        Write();
        EXPECT_EQ(Sent(), (std::vector<CommandBytes>{})) << "nothing sent";
        ASSERT_EQ(boxes.size(), 1u);
        // It is the read-failure text even for "x1" and 40000, which shows that the missing block
        // is noticed before the numbers are judged.
        EXPECT_NE(boxes[0].text.find(ostrel::testing::kReadFailure), std::string::npos) << boxes[0].text;
        for (const auto& [id, text] : c.typed) EXPECT_EQ(Shown(kPage, id), text) << "left as typed";
        ASSERT_TRUE(EndAndUnload());
    }
}

// A number that cannot be sent: one box of the page's text, nothing sent,
// the entries left as typed; the first changed group that fails is the one
// named.
TEST_F(GalventConfigTest, ANumberRefusedShowsThePagesTextAndLeavesTheEntriesAsTyped) {
    // In the last row the frequency is valid and both K value and pulses are not. Still a single
    // box appears, and the valid frequency is not sent ahead of it.
    const std::vector<std::pair<int, std::string>> cases[] = {
        {{kMin, "1.5e5"}},
        {{kAmp, "abc"}},
        {{kK, "x1"}},
        {{kPulses, "5000x"}},
        {{kMax, "1600"}, {kK, ""}, {kPulses, "x"}},
    };
    for (const auto& typed : cases) {
        SCOPED_TRACE(typed.front().second);
        ASSERT_TRUE(ShowConfig());
        for (const auto& [id, text] : typed) Type(id, text);
        host.ClearRecords();
        boxes.clear();
        AnswerBox();
        Write();
        // The numbers are judged before the first request, so a write is either complete or not
        // begun.
        EXPECT_TRUE(host.Commands().empty());
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "数据不合理 ! ! !");
        for (const auto& [id, text] : typed) EXPECT_EQ(Shown(kPage, id), text) << "left as typed";
        EXPECT_TRUE(ui::test::ScriptsDone());
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(GalventConfigTest, NumbersThatCannotBeSentAreRefusedBeforeAnything) {
    // 40000 and -40000 lie outside a signed 16-bit number, which runs from -32768 to 32767; sent
    // as they are they would wrap to other frequencies. The empty text is refused as well and not
    // taken as zero.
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
    // The K value and the pulses are floats, so only the text can be wrong, not the 16-bit range;
    // each is tried alone to show that its own group is checked.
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
    // No and Cancel must act alike. X1 is on at the start (channel bits 0x05), so the click turns
    // it off and the refused question has to turn it on again.
    for (int answer : {ui::kIdNo, ui::kIdCancel}) {
        ui::test::ExpectMessageBox(answer, "提示: 更改此配置可能导致变送器工作异常, 确定要更改吗?");
        ASSERT_TRUE(ui::test::Click(Page(kPage).Child(kX1)));
        EXPECT_EQ(Checked(kX1), 1) << answer;
    }
    EXPECT_TRUE(ui::test::ScriptsDone());
    ASSERT_TRUE(EndAndUnload());
    // Set while the plug-in is unloaded, so the next start finds the instrument protected.
    host.State().writeProtect = 1;
    ASSERT_TRUE(ShowConfig());
    for (int id : {kMode, kMedium, kBore, kX0, kX3, kMax, kMin, kAmp, kK, kPulses, kFactor, kWrite})
        EXPECT_FALSE(Enabled(kPage, id)) << id;
    // Reading and editing the presets file change nothing on the instrument, so these two buttons
    // stay usable.
    for (int id : {19000, 19002}) EXPECT_TRUE(Enabled(kPage, id)) << id;
}

TEST_F(IlvarinConfigTest, ItsOwnPairShowsItsValuesAndAnotherThePreset) {
    ASSERT_TRUE(ShowConfig());
    EXPECT_EQ(Selected(kBore), 3);
    // Away from the instrument's pair the preset applies: item 4 with liquid is preset 5, so 2005
    // and K 605.
    ASSERT_TRUE(Choose(kBore, 4));
    EXPECT_EQ(Shown(kPage, kMax), "2005");
    EXPECT_EQ(Shown(kPage, kK), "605") << "the preset's K as an integer";
    // Back at bore 3 with the unchanged medium the pair is the instrument's own again, and 1500
    // appears where preset 4 would give 2004. The decimals of "12.500" also mark it as the
    // instrument's value.
    ASSERT_TRUE(Choose(kBore, 3));
    EXPECT_EQ(Shown(kPage, kMax), "1500") << "the instrument's own pair";
    EXPECT_EQ(Shown(kPage, kK), "12.500");
    EXPECT_FALSE(Page(kPage).Child(kMode)) << "no mode list";
    EXPECT_FALSE(Page(kPage).Child(kPulses)) << "no pulse output";
}

TEST_F(IlvarinConfigTest, ABoreAtTheNumberOfPresetsHasNoSelectionAndProtectionDisablesNothing) {
    sim_vortex::VortexConfig v = sim_vortex::StoredVortexConfig(host.State());
    // The first index past the list: 15 presets are items 0 to 14. It guards against an off-by-one
    // that a far larger number would not reveal.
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
    // 1600 is 0x0640, high byte first. Byte 5 holds the channel bits as read, and byte 12, the
    // mode, is zero although the instrument stores mode 7, since this page has no mode list.
    EXPECT_EQ((Bytes{request[6], request[7]}), (Bytes{0x06, 0x40}));
    EXPECT_EQ(request[12], 0);
    EXPECT_EQ(request[13], 0);
}

TEST_F(IlvarinConfigTest, AMediumChangedWithoutABoreSendsTheInstrumentsBore) {
    sim_vortex::VortexConfig v = sim_vortex::StoredVortexConfig(host.State());
    // A bore past the 15 presets, so the list has no selection. Its index -1 must not end up in
    // the request as a byte; the write has to take the bore from the record.
    v.bore = 20;
    sim_vortex::SetVortexConfig(host.State(), v);
    ASSERT_TRUE(ShowConfig());
    ASSERT_EQ(Selected(kBore), -1);
    ASSERT_TRUE(Choose(kMedium, 1));
    host.ClearRecords();
    Write();
    const std::vector<CommandBytes> sent = Sent();
    ASSERT_GE(sent.size(), 2u);
    // The first request is parameter 21 with bore 20, the second carries the new medium 1 in the
    // same byte position.
    EXPECT_EQ(sent[0].second[2], 21);
    EXPECT_EQ(sent[0].second[3], 20) << "the instrument's bore, never -1";
    EXPECT_EQ(sent[1].second[3], 1);
}

// After a failed read of 150 a preset chosen counts as chosen in every
// field it fills, also a channel it leaves clear as the unread box shows
// it: every group goes, the working parameters with the preset's values.
TEST_F(IlvarinConfigTest, APresetChosenAfterAFailedReadWritesEveryFieldItFills) {
    using vortex_test_bytes::ByteParameter;
    using vortex_test_bytes::Concat;
    LoadAndStart();
    // Silenced only after the start, so the box counted below belongs to the read of page 8.2.
    host.SetSilent({150});
    AnswerBox();
    library->setBtnDown(8, 2);
    host.SetSilent({});
    ASSERT_EQ(boxes.size(), 1u) << "the read's failure";
    ASSERT_EQ(Shown(kPage, kMax), "");
    ASSERT_TRUE(Choose(kMedium, 1));
    ASSERT_TRUE(Choose(kBore, 4));   // gas DN5: X0 on, X1 off, X2 on, X3 (missing) on
    ASSERT_EQ(Checked(kX1), 0);
    host.ClearRecords();
    boxes.clear();
    Write();
    EXPECT_TRUE(boxes.empty());
    // Gas preset 5 in bytes: X0, X2 and X3 are 8 + 2 + 1 = 0x0B, maximum 1005 is 03 ED, minimum 15
    // is 0F, amplification 35 is 23 in hex, and the mode stays zero.
    const Bytes working = Concat({vortex_test_bytes::Guard(),
                               {17, tvx::hart::VortexParameterByte(), 0, 0x0B, 0x03, 0xED, 0x00, 0x0F, 0x00, 0x23, 0x00,
                                0x00}});
    // The full sequence: bore (21), medium (22), the 150 with 20, working parameters (17) and the
    // K value 505 in block 11. The preset's K value goes out although the show's read had failed,
    // whereas a K value typed by hand would have to wait for a read.
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{149, ByteParameter(21, 4, 14)},
                                                 {149, ByteParameter(22, 1, 14)},
                                                 {150, Bytes{20}},
                                                 {149, working},
                                                 {201, tvx::plugin::testing::Block201Units(11, 0, 0, {{{0, 505.0f}, {}, {}}})}}));
}

// Page 8.2 of both plug-ins after a failed read of the configuration: the
// fields it would have shown stay empty, and a write that would carry one
// of them is refused with the read-failure box and sends nothing, until a
// read succeeds.
class VortexConfigAfterAFailedReadTest : public VortexConfigTest, public ::testing::WithParamInterface<const char*> {
protected:
    VortexConfigAfterAFailedReadTest()
        : VortexConfigTest(std::string(GetParam()) == "Galvent" ? LevelPlugin{"Galvent", "galvent"}
                                                                : LevelPlugin{"Ilvarin", "ilvarin"}) {}
    // Tells the plug-in whose page has the mode list and the pulse field, so the checks of those
    // controls are left out for the other one.
    bool FullForm() const { return std::string(GetParam()) == "Galvent"; }
    // 150 unanswered from the start: page 1.1's read of it fails too.
    bool ShowSilentFromTheStart() {
        host.SetSilent({150});
        // Two answers are prepared because two reads of 150 fail: that of page 1.1 at the start
        // and that of page 8.2.
        AnswerBox();   // page 1.1's
        AnswerBox();
        return ShowConfig();
    }
    // Page 8.2 shown once with every read answered, so that the record holds
    // the instrument's values.
    bool ShowAfterAGoodVisit() {
        LoadAndStart();
        if (HasFatalFailure()) return false;
        library->setBtnDown(8, 2);
        // Going to another page and back makes 8.2 read again; the silence set in between hits
        // only that second read.
        library->setBtnDown(8, 1);
        host.SetSilent({150});
        AnswerBox();
        library->setBtnDown(8, 2);
        host.ClearRecords();
        return Page(kPage) && Page(kPage).IsVisible();
    }
};

TEST_P(VortexConfigAfterAFailedReadTest, TheFieldsStayEmptyAndAWriteOfTheirGroupSendsNothing) {
    struct Case {
        std::string what;
        // True for the variant where the record already holds good values from an earlier show.
        // The page must not fall back on them after the failed read.
        bool earlierVisit;
        std::function<void()> edit;
    };
    const Case cases[] = {
        {"a frequency, 150 silent from the start", false, [] { Type(kMax, "1600"); }},
        {"a frequency, after a good visit", true, [] { Type(kMax, "1600"); }},
        {"a channel", false, [] {
             ui::test::ExpectMessageBox(ui::kIdYes, "提示: 更改此配置");
             ASSERT_TRUE(ui::test::Click(Page(kPage).Child(kX0)));
         }},
        {"the medium without a bore", false, [] { ASSERT_TRUE(Choose(kMedium, 1)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sim_vortex::VortexConfig v = sim_vortex::StoredVortexConfig(host.State());
        // The end of each round writes 1600 to the instrument. Without putting 1500 back, typing
        // 1600 in the next case would be no change and nothing would be sent.
        v.maxFrequency = 1500;   // as the case before found it
        sim_vortex::SetVortexConfig(host.State(), v);
        boxes.clear();
        if (c.earlierVisit) {
            ASSERT_TRUE(ShowAfterAGoodVisit());
        } else {
            ASSERT_TRUE(ShowSilentFromTheStart());
        }
        ASSERT_FALSE(boxes.empty()) << "the read's failure";
        // Empty fields and lists without selection, not zeros: a zero could be taken for a value
        // of the instrument and written back.
        for (int id : {kMax, kMin, kAmp, kK}) EXPECT_EQ(Shown(kPage, id), "") << id;
        EXPECT_EQ((std::vector<int>{Checked(kX0), Checked(kX1), Checked(kX2), Checked(kX3)}),
                  (std::vector<int>{0, 0, 0, 0}));
        EXPECT_EQ(Selected(kBore), -1);
        EXPECT_EQ(Selected(kMedium), -1);
        if (FullForm()) {
            EXPECT_EQ(Shown(kPage, kPulses), "");
            EXPECT_EQ(Selected(kMode), -1);
        }
        // The instrument answers from here on, so what keeps the write from going out is the
        // page's knowledge that its fields were never read.
        host.SetSilent({});
        c.edit();
        host.ClearRecords();
        boxes.clear();
        AnswerBox();
        Write();
        EXPECT_EQ(Sent(), (std::vector<CommandBytes>{})) << "nothing sent";
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].text.find(ostrel::testing::kReadFailure), std::string::npos) << boxes[0].text;
        // A read that succeeds shows the instrument's values and lets the write go.
        ASSERT_TRUE(Press(kPage, 19000));
        // A value the test did not type itself, so it proves that the read refilled the page.
        EXPECT_EQ(Shown(kPage, kMin), "-200");
        Type(kMax, "1600");
        host.ClearRecords();
        Write();
        const std::vector<CommandBytes> sent = Sent();
        ASSERT_FALSE(sent.empty());
        // The expected request is built with byte 3 taken from what was sent, so that byte is not
        // judged here; the size test avoids reading past a short request. The other bytes are the
        // instrument's values with 1600 in place of the maximum.
        Bytes parameters = level::testing::Guard();
        parameters.insert(parameters.end(), {17, sent[0].second.size() > 3 ? sent[0].second[3] : std::uint8_t{0}, 0,
                                             0x05, 0x06, 0x40, 0xFF, 0x38, 0x00, 0x40, 0x00, 0x00});
        EXPECT_EQ(sent[0], (CommandBytes{149, parameters}));
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_P(VortexConfigAfterAFailedReadTest, AKValueTypedOverOneNoReadBroughtWaitsForAReadOfItsBlock) {
    // Each way the show's reads fail to bring block 11: before, the K value
    // typed there went out as 201 (the whole block rewritten) with no box.
    struct Case {
        std::string what;
        std::function<void()> fail;
    };
    const Case cases[] = {
        {"150 silent from the start", [this] {
             host.SetSilent({150});
             AnswerBox();   // page 1.1's
         }},
        {"150 cut short", [this] {
             CutAnswers(150, 8);
             AnswerBox();
         }},
        {"block 11 silent", [this] { host.SetSilent({202}); }},
        {"block 11 answered for block 10", [this] { AnswerAs(202, 2, 11, 10); }},
    };
    auto& commands = host.Model().commands;
    // Saved before the loop, since two of the cases replace a handler, and put back as soon as the
    // failed show is over.
    const tvx::sim::CommandHandler config = commands[150].handler, blocks = commands[202].handler;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An earlier round leaves 13 in the block, and the check after the successful read expects
        // 12.500.
        tvx::sim::pressure::StoreCalBlock(host.State(), {.blockNumber = 11, .pairs = {{{0, 12.5f}}}});
        c.fail();
        AnswerBox();
        ASSERT_TRUE(ShowConfig());
        ASSERT_FALSE(boxes.empty()) << "the read's failure";
        EXPECT_EQ(Shown(kPage, kK), "") << "no K value the read did not bring";
        host.SetSilent({});
        commands[150].handler = config;
        commands[202].handler = blocks;
        // A zero is typed on purpose: over an empty field it is still an entry, and it must lead
        // to the refusal and not pass as unchanged.
        Type(kK, "0.000");
        host.ClearRecords();
        boxes.clear();
        AnswerBox();
        Write();
        // 201 rewrites the whole block, so sending it without having read the block would
        // overwrite its other values with ones that were never fetched.
        EXPECT_EQ(Sent(), (std::vector<CommandBytes>{})) << "nothing sent";
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].text.find(ostrel::testing::kReadFailure), std::string::npos) << boxes[0].text;
        // A read that brings the block lets a typed K value go, alone.
        ASSERT_TRUE(Press(kPage, 19000));
        EXPECT_EQ(Shown(kPage, kK), "12.500");
        Type(kK, "13");
        host.ClearRecords();
        Write();
        const std::vector<int> sent = host.Commands();
        ASSERT_FALSE(sent.empty());
        // After the read the K value goes first and, as the next line checks, no 149 goes with it,
        // since nothing of that group was changed.
        EXPECT_EQ(sent[0], 201);
        EXPECT_EQ(std::count(sent.begin(), sent.end(), 149), 0);
        EXPECT_EQ(Shown(kPage, kK), "13.000") << "read back by the write";
        ASSERT_TRUE(EndAndUnload());
    }
}

INSTANTIATE_TEST_SUITE_P(VortexConfigPlugins, VortexConfigAfterAFailedReadTest, ::testing::Values("Galvent", "Ilvarin"));

}  // namespace
}  // namespace vortex_config_test
