// Page 8.1 of the float flowmeter (Hostrane.so) and of the line's vortex
// flowmeter (Ilvarin.so) against their simulated instruments: Hostrane's
// silent read of five, the units of 144 beside the values, the float
// density, the 8-byte parameter writes stopped at the first failure, the
// model and inspector as sent, the reset without a question, protection and
// the auxiliary program; Ilvarin's five flow modes, its 14-byte parameter
// writes without a float density, its hidden factor caption and the reset
// after its question. Galvent's form is tested beside its plug-in.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "flow/flow_commands.h"
#include "level/level_commands.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "ui/app.h"
#include "vortex_plugin_fixture.h"

namespace vortex_production_test {
namespace {

using namespace std::chrono_literals;
using level::testing::Bytes;
using level::testing::CommandBytes;
using level::testing::FloatBytes;
using level::testing::LevelPlugin;
using vortex::testing::VortexPluginFixture;
namespace fs = std::filesystem;

// Drives the production page through its buttons and fields and compares the commands that reached
// the simulated instrument, byte for byte, with expected lists. A test sets the instrument's state
// before showing the page, because opening it starts the read, then presses buttons and checks
// controls, commands and message boxes. The shared fixture holds the helpers; the classes derived
// from it choose the plug-in. Read failures are collected in boxes, the page's own messages in
// ui::test::MessageBoxes(), so many tests check both. A message box has to be expected before the
// press that raises it, and a test that shows the page again under another state first unloads the
// plug-in.
constexpr int kPage = 19049;
constexpr int kWrite = 19000, kRead = 19001, kReset = 19002, kHelper = 19003;
constexpr int kModes = 19018, kGasDensity = 19008, kGasPressure = 19009, kGasTemperature = 19010;
constexpr int kLiquidDensity = 19011, kFloatDensity = 19012;
constexpr int kProductNumber = 19007, kInspector = 19013, kModel = 19014, kFloatNumber = 19015;
// Text of the box Ilvarin raises before a reset. Hostrane's reset test expects the success box
// alone.
constexpr const char* kQuestion = "提示：确定要进行该操作吗？";

// The static helpers look the page up by its id on each call and keep no window handle, so they
// still work after the plug-in was unloaded and loaded again.
class ProductionPageFixture : public VortexPluginFixture<> {
protected:
    using VortexPluginFixture<>::VortexPluginFixture;
    // Gives -1 when no item is selected, which is what a flow mode outside the list leads to.
    static int ModeSelection() { return ui::ComboBox(Page(kPage).Child(kModes)).GetCurSel(); }
    static bool ChooseMode(int index) { return ui::test::Select(Page(kPage).Child(kModes), index); }
    static void Enter(int control, const std::string& text) { Page(kPage).Child(control).SetText(text); }
    // The data of the 149 commands in the order they were sent, so writes[0] is the first. A
    // refused write is listed too: the instrument received it before refusing.
    std::vector<Bytes> ParameterWrites() const {
        std::vector<Bytes> out;
        for (const auto& [command, data] : Sent())
            if (command == 149) out.push_back(data);
        return out;
    }
    // Builds the expected data of one 149 command: the guard bytes, the parameter number, byte3,
    // the value and zeros up to length. Parameter(6, 2, {}, 8) is the guard, 6, 2 and zeros; the
    // number stands at index 2, where the Ilvarin test looks for it.
    static Bytes Parameter(std::uint8_t number, std::uint8_t byte3, const Bytes& rest, std::size_t length) {
        Bytes b = level::testing::Guard();
        b.push_back(number);
        b.push_back(byte3);
        b.insert(b.end(), rest.begin(), rest.end());
        // Pads with zeros, but would also cut a value that did not fit, so length has to cover
        // guard, number, byte3 and rest.
        b.resize(length, 0);
        return b;
    }
};

// ---- Hostrane ----

class HostraneProductionTest : public ProductionPageFixture {
protected:
    HostraneProductionTest() : ProductionPageFixture(LevelPlugin{"Hostrane", "hostrane"}) {}
};

TEST_F(HostraneProductionTest, TheReadIsFiveStepsAndARefusedOneEndsItWithoutABox) {
    // The last argument keeps the commands of the opening read in the records; without it the
    // records hold only what follows the show.
    ASSERT_TRUE(Show(8, 1, kPage, true));
    // 144 is asked twice, with 1 for the gas page and then with 0 for the liquid page.
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{13, {}}, {12, {}}, {172, {}}, {144, {1}}, {144, {0}}}));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{5}));
    EXPECT_EQ(Shown(kPage, kFloatDensity), "7.90000");
    // Without this the commands of the opening read would stand before those of the pressed read.
    host.ClearRecords();
    // 172 is the third step, so the read stops there and neither 144 is sent.
    host.Model().refusals.refuse(172, tvx::sim::rc::kInvalidSelection);
    ASSERT_TRUE(Press(kPage, kRead));
    EXPECT_EQ(host.Commands(), (std::vector<int>{13, 12, 172}));
    // The field showed a value from the good read; the failed one has to empty it, not leave the
    // old text.
    EXPECT_EQ(Shown(kPage, kInspector), "");
    EXPECT_EQ(Shown(kPage, kFloatDensity), "") << "nothing the read did not get";
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
}

TEST_F(HostraneProductionTest, TheFlowModeChoosesTheFieldsAndTheUnitsOfTheRightPage) {
    // The units are given in the record itself, so the labels checked below can only come from the
    // read.
    ChangeFlow([](tvx::sim::vortex::FlowRecord& f) {
        f.flowMode = 3;
        f.gasPressureUnit = 12;       // "KPA"
        f.gasTemperatureUnit = 32;    // "degC"
        f.secondLiquidUnit = 92;
    });
    ASSERT_TRUE(Show(8, 1, kPage));
    EXPECT_EQ(ModeSelection(), 3);
    EXPECT_EQ(Shown(kPage, kModes), "Gas Qm");
    for (int id : {kGasDensity, kGasPressure, kGasTemperature}) EXPECT_TRUE(Enabled(kPage, id)) << id;
    for (int id : {kLiquidDensity, kFloatDensity}) EXPECT_FALSE(Enabled(kPage, id)) << id;
    EXPECT_EQ(Shown(kPage, 19029), "kg/m3");
    EXPECT_EQ(Shown(kPage, 19030), "KPA");
    EXPECT_EQ(Shown(kPage, 19031), "degC");
    // Label 19128 belongs to the liquid side. In gas mode 3 it stays at g/cm3; in mode 0 further
    // down it shows kg/m3.
    EXPECT_EQ(Shown(kPage, 19128), "g/cm3") << "the liquid labels keep their texts";
    ASSERT_TRUE(EndAndUnload());

    SetFlowMode(0);
    ASSERT_TRUE(Show(8, 1, kPage));
    EXPECT_EQ(Shown(kPage, 19128), "kg/m3");
    for (int id : {kLiquidDensity, kFloatDensity}) EXPECT_TRUE(Enabled(kPage, id)) << id;
    // Choosing a mode moves the enabling from the liquid fields to the gas ones at once, with no
    // write or new read in between.
    ASSERT_TRUE(ChooseMode(2));
    for (int id : {kLiquidDensity, kFloatDensity}) EXPECT_FALSE(Enabled(kPage, id)) << id;
    EXPECT_TRUE(Enabled(kPage, kGasDensity));
}

TEST_F(HostraneProductionTest, AModeAndAGasDensityGoOutAsTwoEightByteParametersAndAFailedFirstStopsTheSecond) {
    // The refused pass has to come last, since its refusal of 149 is not cleared.
    for (bool refused : {false, true}) {
        SCOPED_TRACE(refused);
        // Back to mode 0, so that choosing 2 is a change in both passes and gives a 149/6.
        SetFlowMode(0);
        ASSERT_TRUE(Show(8, 1, kPage));
        ASSERT_TRUE(ChooseMode(2));
        // The second pass types another density, so it is a change even if the instrument kept 1.5
        // from the first.
        Enter(kGasDensity, refused ? "1.75" : "1.5");
        if (refused) host.Model().refusals.refuse(149, tvx::sim::rc::kInvalidSelection);
        // The recorded boxes add up over the passes, so the checks compare with the count before
        // the press.
        const std::size_t before = ui::test::MessageBoxes().size();
        if (refused) ui::test::ExpectMessageBox(ui::kIdOk, "命令发送失败");
        ASSERT_TRUE(Press(kPage, kWrite));
        const std::vector<Bytes> writes = ParameterWrites();
        if (refused) {
            ASSERT_EQ(writes.size(), 1u) << "no 149/11 after a refused 149/6";
            EXPECT_EQ(ui::test::MessageBoxes().size(), before + 1);
        } else {
            ASSERT_EQ(writes.size(), 2u);
            EXPECT_EQ(writes[1], Parameter(11, 0, FloatBytes(1.5f), 8));
            EXPECT_EQ(ui::test::MessageBoxes().size(), before);
        }
        // The mode travels as byte3 with no value after it: index 2 gives guard, 6, 2 and four
        // zeros. It goes first in both passes, ahead of the density.
        EXPECT_EQ(writes[0], Parameter(6, 2, {}, 8));
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(HostraneProductionTest, TheFloatDensityIsParameterFifteen) {
    SetFlowMode(1);
    ASSERT_TRUE(Show(8, 1, kPage));
    Enter(kFloatDensity, "8.05");
    ASSERT_TRUE(Press(kPage, kWrite));
    // One write only: the mode and the other densities were not touched and are not sent.
    EXPECT_EQ(ParameterWrites(), (std::vector<Bytes>{Parameter(15, 0, FloatBytes(8.05f), 8)}));
    // Checks the instrument's own record as well, so the text on the page cannot pass for a stored
    // value by itself.
    EXPECT_FLOAT_EQ(tvx::sim::vortex::StoredFlowRecord(host.State()).floatDensity, 8.05f);
    EXPECT_EQ(Shown(kPage, kFloatDensity), "8.05000");
}

TEST_F(HostraneProductionTest, TheModelIsSentAsItsFirstSixteenAndTheInspectorBlankPadded) {
    ASSERT_TRUE(Show(8, 1, kPage));
    // Twenty letters, of which the field shows A to P, the first sixteen, after the write.
    Enter(kModel, "ABCDEFGHIJKLMNOPQRST");
    Enter(kInspector, "AB");
    ASSERT_TRUE(Press(kPage, kWrite));
    EXPECT_EQ(Shown(kPage, kModel), "ABCDEFGHIJKLMNOP") << "as the instrument echoed it";
    const std::vector<CommandBytes> sent = Sent();
    // Looks for 173 among the commands sent, because the model goes out in the same press and 173
    // need not stand first.
    const auto plate = std::find_if(sent.begin(), sent.end(), [](const CommandBytes& c) { return c.first == 173; });
    ASSERT_NE(plate, sent.end());
    // The inspector takes the first eight bytes: "AB" and six blanks, not zeros.
    EXPECT_EQ(Bytes(plate->second.begin(), plate->second.begin() + 8), (Bytes{'A', 'B', ' ', ' ', ' ', ' ', ' ', ' '}));
}

TEST_F(HostraneProductionTest, TheResetAsksNothingAndUnderProtectionReadAndTheProgramStayUsable) {
    // Taken before the reset, so the test asks for exactly one more and not for an absolute count.
    const std::size_t resets = tvx::sim::flow::TotalizerResets(host.State());
    ASSERT_TRUE(Show(8, 1, kPage));
    ui::test::ExpectMessageBox(ui::kIdOk, "\"累积流量清零\"操作成功!");
    ASSERT_TRUE(Press(kPage, kReset));
    ASSERT_EQ(ui::test::MessageBoxes().size(), 1u) << "no question";
    // The reset carries the guard bytes and nothing else.
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{143, level::testing::Guard()}}));
    EXPECT_EQ(tvx::sim::flow::TotalizerResets(host.State()), resets + 1);
    ASSERT_TRUE(EndAndUnload());

    // Set between two visits, because the page learns of the protection when it is opened.
    host.State().writeProtect = 1;
    ASSERT_TRUE(Show(8, 1, kPage));
    for (int id : {kReset, kWrite, kModes, kProductNumber, kInspector, kModel, kFloatNumber, kGasDensity,
                   kLiquidDensity, kFloatDensity})
        EXPECT_FALSE(Enabled(kPage, id)) << id;
    EXPECT_TRUE(Enabled(kPage, kRead));
    EXPECT_TRUE(Enabled(kPage, kHelper));
    ASSERT_TRUE(Press(kPage, kRead));
    // The full five-step read still runs under protection; the records were emptied by the show,
    // so these five belong to the press.
    EXPECT_EQ(host.Commands().size(), 5u);
}

// The auxiliary program in a program folder of the test's own.
class HostraneHelperTest : public HostraneProductionTest {
protected:
    fs::path Program() const { return fs::path(folder_.Path()) / "AssistantTool" / "WendrikTool1.exe"; }
    fs::path Marker() const { return fs::path(folder_.Path()) / "marker"; }
    // Built anew for each test, so a program, go file or marker left by one test cannot be found
    // by another.
    tvx::plugin::testing::PrivateProgramFolder folder_{"tvx program "};
};

TEST_F(HostraneHelperTest, TheProgramStartsWithoutThePageWaitingAndAMissingOneIsNamed) {
    ASSERT_TRUE(Show(8, 1, kPage));
    // No program has been created yet, so the first press has to fail and name the full path it
    // tried.
    ui::test::ExpectMessageBox(ui::kIdOk, Program().string());
    ASSERT_TRUE(Press(kPage, kHelper));
    ASSERT_EQ(ui::test::MessageBoxes().size(), 1u);
    EXPECT_EQ(ui::test::MessageBoxes()[0].text, "无法启动辅助工具：" + Program().string());

    // A stub that leaves its marker once the test says go (or after ten
    // seconds): a page that waited for it would find the marker there.
    fs::create_directories(Program().parent_path());
    // The stub finds the folder as the parent of its own directory, where Marker() and the go file
    // lie. It polls 200 times at 0.05 s. The stream is a temporary, closed at the end of this
    // statement, so the script is complete before it is started.
    std::ofstream(Program()) << "#!/bin/sh\nd=\"$(dirname \"$0\")/..\"\nn=0\n"
                                "while [ ! -f \"$d/go\" ] && [ $n -lt 200 ]; do sleep 0.05; n=$((n+1)); done\n"
                                "echo started >> \"$d/marker\"\n";
    // A new file has no execute permission, and without it the program could not be started.
    fs::permissions(Program(), fs::perms::owner_all);
    ASSERT_TRUE(Press(kPage, kHelper));
    // The go file does not exist yet, so a marker here would mean that Press returned only after
    // the stub had run out its ten seconds.
    EXPECT_FALSE(fs::exists(Marker())) << "the page does not wait";
    std::ofstream(fs::path(folder_.Path()) / "go") << "go\n";
    // Waits longer than the stub's own limit of ten seconds, so a slow start does not fail the
    // test.
    ASSERT_TRUE(ui::WaitServing([&] { return fs::exists(Marker()); }, 20s));
    EXPECT_TRUE(host.Commands().empty());
    // Still the one box from the missing program: a successful start says nothing.
    EXPECT_EQ(ui::test::MessageBoxes().size(), 1u);
}

// ---- Ilvarin ----

class IlvarinProductionTest : public ProductionPageFixture {
protected:
    IlvarinProductionTest() : ProductionPageFixture(LevelPlugin{"Ilvarin", "ilvarin"}) {}
};

TEST_F(IlvarinProductionTest, FiveModesThreeOfThemGasAndAnUnknownModeNone) {
    // For a known mode the list index equals the mode number. Mode 5 lies past the last item, so
    // nothing is selected and both gas and liquid fields are disabled.
    struct Case {
        std::uint8_t mode;
        int selection;
        const char* item;
        bool gas, liquid;
    };
    const Case cases[] = {{1, 1, "Liquid Qm", false, true},
                          {3, 3, "Gas Qn", true, false},
                          {4, 4, "Gas Qm", true, false},
                          {5, -1, "", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.mode});
        SetFlowMode(c.mode);
        ASSERT_TRUE(Show(8, 1, kPage, true));
        // One step more than Hostrane: the discount factor is read last, with command 202.
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{6}));
        EXPECT_EQ(ModeSelection(), c.selection);
        EXPECT_EQ(Shown(kPage, kModes), c.item);
        for (int id : {kGasDensity, kGasPressure, kGasTemperature}) EXPECT_EQ(Enabled(kPage, id), c.gas) << id;
        EXPECT_EQ(Enabled(kPage, kLiquidDensity), c.liquid);
        EXPECT_FALSE(Page(kPage).Child(kFloatDensity)) << "no float density on this page";
        EXPECT_EQ(Shown(kPage, 19130), "比例系数：");
        ASSERT_TRUE(EndAndUnload());
    }
    SetFlowMode(0);
    ASSERT_TRUE(Show(8, 1, kPage));
    ASSERT_TRUE(ChooseMode(4));
    for (int id : {kGasDensity, kGasPressure, kGasTemperature}) EXPECT_TRUE(Enabled(kPage, id)) << id;
    EXPECT_FALSE(Enabled(kPage, kLiquidDensity));
    // Choosing a mode only changes the form; nothing is sent until the write button is pressed.
    EXPECT_TRUE(host.Commands().empty());
}

TEST_F(IlvarinProductionTest, GasQnAndEveryValueGoOutInFourteenBytesNeverAsParameterFifteen) {
    SetFlowMode(0);
    ASSERT_TRUE(Show(8, 1, kPage));
    // Typed while the liquid field is in use. Mode 3 disables it afterwards, yet the value still
    // goes out as the last write.
    Enter(kLiquidDensity, "1.02");
    ASSERT_TRUE(ChooseMode(3));
    Enter(kGasDensity, "1.3");
    Enter(kGasPressure, "0.5");
    Enter(kGasTemperature, "310");
    ASSERT_TRUE(Press(kPage, kWrite));
    const std::vector<Bytes> writes = ParameterWrites();
    // The mode, three gas values and the liquid density, in that order: 1 + 3 + 1.
    ASSERT_EQ(writes.size(), 5u);
    EXPECT_EQ(writes[0], Parameter(6, 3, {}, 14));
    EXPECT_EQ(writes[1], Parameter(11, 0, FloatBytes(1.3f), 14));
    EXPECT_EQ(writes[4], Parameter(8, 0, FloatBytes(1.02f), 14));
    for (const Bytes& w : writes) EXPECT_NE(w.at(2), 15);
    // The progress of the write counts the five parameters; it is the last entry because the write
    // was the last to run.
    EXPECT_EQ(host.ProgressSteps().back(), 5);
    EXPECT_EQ(ModeSelection(), 3);
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
}

TEST_F(IlvarinProductionTest, TheResetAsksFirst) {
    ASSERT_TRUE(Show(8, 1, kPage));
    ui::test::ExpectMessageBox(ui::kIdNo, kQuestion);
    ASSERT_TRUE(Press(kPage, kReset));
    // Answering no must stop the reset before any command.
    EXPECT_TRUE(host.Commands().empty());
    ui::test::ExpectMessageBox(ui::kIdYes, kQuestion);
    ui::test::ExpectMessageBox(ui::kIdOk, "\"累积流量清零\"操作成功!");
    ASSERT_TRUE(Press(kPage, kReset));
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{143, level::testing::Guard()}}));
    // The refused question, the accepted question and the success box.
    EXPECT_EQ(ui::test::MessageBoxes().size(), 3u);
}

// ---- The three plug-ins after a failed read ----

// Page 8.1 of each plug-in after a read that did not bring a field: the
// field shows nothing, and a step holding it that the user left as it was
// is refused with the read-failure box, nothing sent.
class ProductionAfterAFailedReadTest : public ProductionPageFixture,
                                       public ::testing::WithParamInterface<LevelPlugin> {
protected:
    ProductionAfterAFailedReadTest() : ProductionPageFixture(GetParam()) {}
    // Hostrane's read fails without a box.
    bool ReadBox() const { return GetParam().word != "Hostrane"; }
};

TEST_P(ProductionAfterAFailedReadTest, AFieldNoReadBroughtShowsNothingAndAStepHoldingItSendsNothing) {
    // fail is a function so that the fault can be set after the plug-in is loaded and, where asked
    // for, after a good visit. A fault set at once would spoil that visit too.
    struct Case {
        std::string what;
        std::function<void()> fail;
        bool earlierVisit;         // 8.1 shown once with every read answered first
        std::vector<int> empty;    // the fields shown empty
        int typed;                 // a field typed into, its step holding an unread field (0: none)
    };
    const Case cases[] = {
        {"13 refused", [this] { host.Model().refusals.refuse(13, tvx::sim::rc::kInvalidSelection); }, false,
         {kModel, kProductNumber, kInspector}, kModel},
        {"172 refused after a good visit",
         [this] { host.Model().refusals.refuse(172, tvx::sim::rc::kInvalidSelection); }, true,
         {kInspector, kFloatNumber}, kInspector},
        // Before, the gas values of the record showed as read ("0.00000",
        // or those of the earlier visit).
        {"the gas page answered as the liquid page", [this] { AnswerAs(144, 0, 1, 0); }, false,
         {kGasDensity, kGasPressure, kGasTemperature}, 0},
        {"the gas page answered as the liquid page after a good visit", [this] { AnswerAs(144, 0, 1, 0); }, true,
         {kGasDensity, kGasPressure, kGasTemperature}, 0},
    };
    // Mode 2 is a gas mode in all three plug-ins, so the gas density is a field in use.
    SetFlowMode(2);
    // What a good show displays.
    ASSERT_TRUE(Show(8, 1, kPage));
    const std::string gas = Shown(kPage, kGasDensity), model = Shown(kPage, kModel);
    // An empty text here would make the later checks for "" prove nothing.
    ASSERT_NE(gas, "");
    ASSERT_TRUE(EndAndUnload());
    auto& commands = host.Model().commands;
    // A copy of the normal handler. AnswerAs alters how 144 is answered, which clearing the
    // refusals does not undo, so the handler is put back in each pass.
    const tvx::sim::CommandHandler medium = commands[144].handler;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        if (c.earlierVisit) {
            ASSERT_TRUE(Show(8, 1, kPage));
            // Leaves 8.1 for another page, so that pressing 8.1 again opens it and reads anew.
            library->setBtnDown(1, 1);
        } else {
            LoadAndStart();
            ASSERT_FALSE(HasFatalFailure());
        }
        c.fail();
        // Queued before the page is opened, as the box comes up during the read; for Hostrane none
        // is expected.
        if (ReadBox()) AnswerBox();
        library->setBtnDown(8, 1);
        ASSERT_TRUE(Page(kPage) && Page(kPage).IsVisible());
        EXPECT_EQ(boxes.size(), ReadBox() ? 1u : 0u) << "the read's failure";
        for (int id : c.empty) EXPECT_EQ(Shown(kPage, id), "") << id;
        // The instrument answers normally from here on, so a write that sends nothing was held
        // back by the page and not refused.
        host.Model().refusals.clear();
        commands[144].handler = medium;
        if (c.typed != 0) {
            // Changes one field of the step and leaves its neighbours unread, as with the model
            // typed while product number and inspector are empty.
            Enter(c.typed, "AB-1");
            host.ClearRecords();
            boxes.clear();
            AnswerBox();
            ASSERT_TRUE(Press(kPage, kWrite));
            EXPECT_EQ(Sent(), (std::vector<CommandBytes>{})) << "nothing sent";
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_NE(boxes[0].text.find(ostrel::testing::kReadFailure), std::string::npos) << boxes[0].text;
            EXPECT_TRUE(ui::test::MessageBoxes().empty()) << "no write-failure box";
        }
        // A read that succeeds shows the instrument's values again.
        ASSERT_TRUE(Press(kPage, kRead));
        EXPECT_EQ(Shown(kPage, kGasDensity), gas);
        EXPECT_EQ(Shown(kPage, kModel), model);
        ASSERT_TRUE(EndAndUnload());
    }
}

// The read's steps in order, each after the one before: 13, 12, 172, the
// gas page, the liquid page and (with the discount factor) block 12; the
// first refusal ends it, with the box where the form shows one.
TEST_P(ProductionAfterAFailedReadTest, TheReadEndsAtItsFirstRefusal) {
    // Galvent and Ilvarin read the discount factor, Hostrane does not.
    const bool discount = GetParam().word != "Hostrane";
    std::vector<CommandBytes> all = {{13, {}}, {12, {}}, {172, {}}, {144, {1}}, {144, {0}}};
    if (discount) all.push_back({202, tvx::plugin::testing::Block202(12)});
    struct Case {
        int refused;   // 0: none
        std::size_t sent;
    };
    // sent counts the refused command too: refusing 172 gives 13, 12, 172, so 3. Refusing 144
    // stops at its first use, the gas page, so 4 and no liquid page.
    std::vector<Case> cases = {{0, all.size()}, {13, 1}, {172, 3}, {144, 4}};
    if (discount) cases.push_back({202, 6});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refused);
        boxes.clear();
        LoadAndStart();
        ASSERT_FALSE(HasFatalFailure());
        if (c.refused) host.Model().refusals.refuse(c.refused, tvx::sim::rc::kInvalidSelection);
        const bool box = c.refused != 0 && ReadBox();
        if (box) AnswerBox();
        // Drops what loading sent, so that Sent() starts with the page's first step.
        host.ClearRecords();
        library->setBtnDown(8, 1);
        host.Model().refusals.clear();
        EXPECT_EQ(Sent(), std::vector<CommandBytes>(all.begin(), all.begin() + static_cast<long>(c.sent)));
        // The progress is announced with its full length before the first answer, so even a
        // refusal of 13 shows 5 or 6.
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{discount ? 6 : 5}));
        EXPECT_EQ(boxes.size(), box ? 1u : 0u);
        ASSERT_TRUE(EndAndUnload());
    }
}

// The word becomes part of the test name, where googletest accepts only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(VortexRoom, ProductionAfterAFailedReadTest,
                         ::testing::Values(LevelPlugin{"Galvent", "galvent"}, LevelPlugin{"Hostrane", "hostrane"},
                                           LevelPlugin{"Ilvarin", "ilvarin"}),
                         [](const ::testing::TestParamInfo<LevelPlugin>& info) { return info.param.word; });

}  // namespace
}  // namespace vortex_production_test
