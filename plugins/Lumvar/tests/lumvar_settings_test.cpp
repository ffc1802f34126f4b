// Page 9.2 of Lumvar.so against the simulated Lumvar instrument: the read
// with the data version, the cut-off with its modes, the display
// temperature, the sensitivity and the user unit with the digit 3, write
// protection, and the text record against its golden files.
#include "settings_form_fixture.h"

namespace settings_form_testing {
namespace {

class LumvarSettingsTest : public SettingsFormTest {
protected:
    // Names the library to load and the simulated instrument model; the rest of the behaviour
    // comes from the shared settings fixture.
    LumvarSettingsTest() : SettingsFormTest("Lumvar.so", "lumvar") {}
};

TEST_F(LumvarSettingsTest, TheReadIsBlocksZeroAndTenTheOutputBlockAndTheVersion) {
    // In the flag byte 0x90, bit 0x10 means that the cut-off is on and bit 0x80 that the
    // temperature is displayed. Both lists therefore show their first entry below.
    SetBlock(host.State(), 0, 0x21, 0x90);
    // Block 10 holds the cut-off's mode code and its value: code 6 is entry 1 of the mode list and
    // 1.5 is shown as "1.500".
    SetBlock(host.State(), 10, 6, 0, 1.5f);
    SetOutput(host.State(), {12, 30, 27, 7, 26}, 0.248642f, 0.0125f);
    ShowSettings(0x24);
    library->setBtnDown(9, 2);   // every show reads again
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{4}));
    // The version comes from block 255, read last. Until it has arrived the page does not know
    // whether the instrument has cut-off modes.
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{202, Block202(0)}, {202, Block202(10)}, {239, {}},
                                                 {202, Block202(255)}}));
    EXPECT_EQ(Shown(kCutoffValue), "1.500");
    EXPECT_TRUE(Enabled(kCutoffValue));
    EXPECT_EQ(Selection(kCutoffChoice), 0);
    EXPECT_EQ(Selection(kCutoffMode), 1);
    EXPECT_TRUE(Visible(kCutoffMode) && Visible(kModeLabel) && Enabled(kCutoffMode));
    EXPECT_EQ(ui::ComboBox(Control(kCutoffMode)).Items(),
              (std::vector<std::string>{"零压力切除", "4mA和20mA点切除", "以上皆是"}));
    EXPECT_EQ(Selection(kDisplayTemperature), 0);
    EXPECT_EQ(ui::ComboBox(Control(kDisplayTemperature)).Items(), (std::vector<std::string>{"显示", "不显示"}));
    EXPECT_EQ(Shown(kUserUnit), "M3/H");
    EXPECT_EQ(Shown(kUserFactor), "1.000");
    // The instrument stores milliamps and the page shows microamps: 0.0125 mA becomes 12.500.
    EXPECT_EQ(Shown(kSensitivity), "12.500");
    EXPECT_TRUE(Enabled(kSensitivity) && Enabled(kWriteSensitivity));
    EXPECT_EQ(Shown(19020), "小压力切除：");
    EXPECT_EQ(Shown(kSave), "数据保存");
    EXPECT_EQ(Shown(19123), "输出灵密度系数范围：0 ～ 60μA");
}

TEST_F(LumvarSettingsTest, TheModeListShowsTheModeCodesItKnows) {
    // The codes 1, 6 and 7 stand for entries 0, 1 and 2. The third entry means "all of the above",
    // and 7 does contain the bits of both 1 and 6. Any other code leaves the list without a choice
    // instead of picking a near one.
    const std::pair<std::uint8_t, int> cases[] = {{1, 0}, {6, 1}, {7, 2}, {5, -1}, {0, -1}};
    for (const auto& [code, entry] : cases) {
        SetBlock(host.State(), 10, code, 0, 0.5f);
        ShowSettings(0x24);
        EXPECT_EQ(Selection(kCutoffMode), entry) << int{code};
    }
}

TEST_F(LumvarSettingsTest, BelowVersionTwoFourTheModesAreHiddenAndAStartWritesModeZero) {
    SetOutput(host.State(), {}, 0.248642f, 0.0125f);
    // 0x23 is the last version without modes. The sensitivity is still read and shown there but
    // cannot be changed.
    ShowSettings(0x23);
    EXPECT_FALSE(Visible(kCutoffMode));
    EXPECT_FALSE(Visible(kModeLabel));
    EXPECT_FALSE(Enabled(kSensitivity));
    EXPECT_FALSE(Enabled(kWriteSensitivity));
    EXPECT_EQ(Shown(kSensitivity), "12.500");
    Choose(kCutoffChoice, 0);
    Type(kCutoffValue, "2");
    Click(kWriteCutoff);   // an unexpected box fails the test
    const std::vector<CommandBytes> sent = Sent();
    // The start sends the same five commands as with modes. Index 2 is the write of block 10,
    // after the read and the write of block 0, and it carries mode 0 since there was no list to
    // choose from.
    ASSERT_EQ(sent.size(), 5u);
    EXPECT_EQ(sent[2], (CommandBytes{201, Cutoff201(0, 2.0f)}));
}

TEST_F(LumvarSettingsTest, TheCutoffIsCheckedBeforeAnythingIsSent) {
    struct Case {
        std::string typed;
        int mode;                        // entry of the mode list, -1 none
        std::vector<std::string> boxes;  // none: accepted
    };
    // The value may run from 0 to 3 with both ends included, so "3" passes and "3.001" does not.
    // The checks do not stop at the first problem, which is why the last case brings up two boxes
    // in a fixed order.
    const Case cases[] = {
        {"3", 0, {}},
        {"0", 2, {}},
        {"3.001", 0, {"输入数据不合理 ！！！"}},
        {"-1", 0, {"输入数据不合理 ！！！"}},
        {"", 0, {"请输入数据 ！！！"}},
        {"1", -1, {"请选择切除模式!"}},
        {"3.001", -1, {"输入数据不合理 ！！！", "请选择切除模式!"}},   // every check has its box
    };
    for (const Case& c : cases) {
        ShowSettings(0x24);
        Choose(kCutoffChoice, 0);
        // Set directly, as -1 stands for no choice and is not an entry that could be picked.
        ui::ComboBox(Control(kCutoffMode)).SetCurSel(c.mode);
        Type(kCutoffValue, c.typed);
        // The list of boxes grows over all cases, so the ones of this press begin at this index.
        const std::size_t before = ui::test::MessageBoxes().size();
        for (const std::string& text : c.boxes) ui::test::ExpectMessageBox(ui::kIdOk, text);
        Click(kWriteCutoff);
        const auto boxes = ui::test::MessageBoxes();
        // Must end the test on a mismatch, because the loop below reads the boxes by index.
        ASSERT_EQ(boxes.size(), before + c.boxes.size()) << c.typed;
        for (std::size_t i = 0; i < c.boxes.size(); ++i) {
            EXPECT_EQ(boxes[before + i].text, c.boxes[i]);
            EXPECT_EQ(boxes[before + i].caption, c.boxes[i] == "请选择切除模式!" ? "警告" : "") << c.boxes[i];
        }
        if (c.boxes.empty())
            EXPECT_EQ(host.Commands(), (std::vector<int>{202, 201, 201, 201, 202})) << c.typed;
        else
            EXPECT_TRUE(host.Commands().empty()) << c.typed;
    }
}

TEST_F(LumvarSettingsTest, AStartWritesTheFlagTheModeAndTheValueThenReadsBlockTenBack) {
    // The reverse of the mode list's display: entries 0, 1 and 2 are written as codes 1, 6 and 7.
    const std::pair<int, std::uint8_t> modes[] = {{0, 1}, {1, 6}, {2, 7}};
    for (const auto& [entry, code] : modes) {
        SetBlock(host.State(), 0, 0x21, 0x80, 5.0f);   // only the flags go back
        SetBlock(host.State(), 10, 0, 0, 0.0f);
        ShowSettings(0x24);
        Choose(kCutoffChoice, 0);
        Choose(kCutoffMode, entry);
        Type(kCutoffValue, "2.5");
        Click(kWriteCutoff);
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{5}));
        EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{202, Block202(0)},
                                                     {201, Flags201(0, 0x21, 0x90)},
                                                     {201, Cutoff201(code, 2.5f)},
                                                     {201, Flags201(255)},
                                                     {202, Block202(10)}}))
            << entry;
        // Typed as "2.5" and shown as "2.500", since the field is filled from the read of block 10
        // and not from the typed text.
        EXPECT_EQ(Shown(kCutoffValue), "2.500");
        EXPECT_EQ(Selection(kCutoffMode), entry);
        EXPECT_TRUE(Enabled(kCutoffValue) && Enabled(kCutoffMode));
    }
}

TEST_F(LumvarSettingsTest, CancelKeepsTheTypedValueAndDisablesItAndTheModes) {
    SetBlock(host.State(), 0, 0x01, 0x90);
    SetBlock(host.State(), 10, 1, 0, 1.5f);
    ShowSettings(0x24);
    Type(kCutoffValue, "2");
    // Choosing in the list acts on the page alone. Nothing is sent until the write button is
    // pressed, and choosing start again makes the inputs usable.
    Choose(kCutoffChoice, 1);
    EXPECT_EQ(Shown(kCutoffValue), "2");
    EXPECT_FALSE(Enabled(kCutoffValue));
    EXPECT_FALSE(Enabled(kCutoffMode));
    Choose(kCutoffChoice, 0);
    EXPECT_TRUE(Enabled(kCutoffValue) && Enabled(kCutoffMode));
    Choose(kCutoffChoice, 1);
    EXPECT_TRUE(host.Commands().empty());
    Click(kWriteCutoff);
    // A cancel takes three steps where a start takes five: there is no mode or value to write and
    // block 10 is not read back.
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{3}));
    // The cancel writes block 0 back as read, with the flag cleared.
    const Bytes state = tvx::plugin::testing::Block201(0, 0x01, 0x80, std::array<float, 3>{0.0f, 0.0f, 0.0f});
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{202, Block202(0)}, {201, state}, {201, Flags201(255)}}));
    EXPECT_EQ(Selection(kCutoffChoice), 1);
    EXPECT_FALSE(Enabled(kCutoffValue));
    EXPECT_FALSE(Enabled(kCutoffMode));
}

TEST_F(LumvarSettingsTest, TheDisplayTemperatureAloneIsWrittenAndReadBack) {
    SetBlock(host.State(), 0, 0x01, 0x90);
    ShowSettings(0x24);
    Click(kWriteTemperature);   // nothing changed
    EXPECT_TRUE(host.Commands().empty());

    Choose(kDisplayTemperature, 1);
    Click(kWriteTemperature);
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{4}));
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{202, Block202(0)},
                                                 {201, Flags201(0, 0x01, 0x10)},
                                                 {201, Flags201(255)},
                                                 {202, Block202(0)}}));
    EXPECT_EQ(Selection(kDisplayTemperature), 1);
    host.ClearRecords();
    // The list is compared with the state last read back, so a second press without a new choice
    // has nothing to write.
    Click(kWriteTemperature);
    EXPECT_TRUE(host.Commands().empty());
    Choose(kDisplayTemperature, 0);
    Click(kWriteTemperature);
    ASSERT_EQ(Sent().size(), 4u);
    EXPECT_EQ(Sent()[1], (CommandBytes{201, Flags201(0, 0x01, 0x90)}));
}

TEST_F(LumvarSettingsTest, AFailedDisplayTemperatureWritePutsTheListBack) {
    SetBlock(host.State(), 0, 0x01, 0x90);
    ShowSettings(0x24);
    host.Model().refusals.refuse(201, tvx::sim::rc::kBusy);
    AnswerFailureBox();
    Choose(kDisplayTemperature, 1);
    Click(kWriteTemperature);
    // After the refused write of block 0 the write to block 255 is left out, but the read still
    // goes. It is this read that returns the list to the instrument's state.
    EXPECT_EQ(host.Commands(), (std::vector<int>{202, 201, 202}));
    EXPECT_EQ(failureBoxes.size(), 1u);
    EXPECT_EQ(Selection(kDisplayTemperature), 0);
}

// One button writes both: the display temperature first, then the trim,
// which goes on after a failed display write and is refused on its own.
TEST_F(LumvarSettingsTest, TheTemperatureButtonWritesTheDisplayTemperatureThenTheTrim) {
    struct Case {
        const char* what;
        bool displayRefused;
        const char* typed;
        std::vector<int> sent;
        std::size_t failureBoxes;
    };
    // The expected sequences are put together from two parts: four commands for the display
    // temperature and ten for the trim. With a refused display write the first part shrinks to
    // three, so thirteen commands go in all.
    const std::vector<int> display{202, 201, 201, 202};
    const std::vector<int> trim{200, 202, 202, 141, 202, 201, 202, 201, 201, 201};
    std::vector<int> both = display;
    both.insert(both.end(), trim.begin(), trim.end());
    std::vector<int> failedThenTrim{202, 201, 202};
    failedThenTrim.insert(failedThenTrim.end(), trim.begin(), trim.end());
    const Case cases[] = {
        {"both written", false, "25", both, 0},
        // (Each its own value: the field keeps what the case before typed.)
        {"the trim after a failed display write", true, "26", failedThenTrim, 1},
        {"a trim that is no number after the display write", false, "x", display, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The case before may have cleared the temperature bit. Unless it is set again, choosing
        // entry 1 would be no change and the display part would not be sent.
        SetBlock(host.State(), 0, 0x01, 0x90);
        host.State().live.temperature = 1000.0f;
        ShowSettings(0x24);
        if (c.displayRefused) {
            // Refuses a single 201. The later ones belong to the trim and must succeed, as only
            // one failure box is expected.
            host.Model().refusals.refuse(201, tvx::sim::rc::kBusy);
            AnswerFailureBox();
        }
        Choose(kDisplayTemperature, 1);
        Type(kTrueTemperature, c.typed);
        // Compared as a std::string, because == on two character pointers would compare addresses.
        if (std::string(c.typed) == "x") {
            // The trim's own check comes after the display commands, so the refusal does not take
            // them back: the four of them are still expected below.
            PressRefused(kWriteTemperature, "请填入校准数据");
        } else {
            Click(kWriteTemperature);
        }
        EXPECT_EQ(host.Commands(), c.sent);
        EXPECT_EQ(failureBoxes.size(), c.failureBoxes);
        // The recorded boxes add up over the cases and would spoil the next count.
        failureBoxes.clear();
    }
}

TEST_F(LumvarSettingsTest, TheTemperatureTrimReadsTheConfigurationForItsSlope) {
    host.State().live.temperature = 1000.0f;
    ShowSettings(0x24);
    Type(kTrueTemperature, "25");
    Click(kWriteTemperature);
    // The display temperature was not changed, so the button sends the trim's ten commands alone.
    EXPECT_EQ(host.Commands(), (std::vector<int>{200, 202, 202, 141, 202, 201, 202, 201, 201, 201}));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{8}));
}

TEST_F(LumvarSettingsTest, TheSensitivityIsWrittenInMilliampsBetweenTwoReads) {
    SetOutput(host.State(), {12, 30, 27, 7, 26}, 0.248642f, 0.0125f, 3);
    ShowSettings(0x24);
    Type(kSensitivity, "60");
    Click(kWriteSensitivity);
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{3}));
    // The write carries the unit, the factor and the digit back unchanged, followed by the new
    // sensitivity: 60 microamps go out as 0.06 mA. The first part is twelve bytes and the float
    // four, sixteen in all.
    const Bytes write = Cat(Output238({12, 30, 27, 7, 26}, 0.248642f, 3), Float(0.06f));
    ASSERT_EQ(write.size(), 16u);
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{239, {}}, {238, write}, {239, {}}}));
    EXPECT_EQ(Shown(kSensitivity), "60.000");

    // Every press writes, changed or not.
    host.ClearRecords();
    Click(kWriteSensitivity);
    EXPECT_EQ(host.Commands(), (std::vector<int>{239, 238, 239}));

    host.ClearRecords();
    Type(kSensitivity, "60.5");
    // 60 was accepted above, so the upper end belongs to the range and 60.5 is the first kind of
    // value to be refused. These checks run before the first read, hence the empty command list.
    PressRefused(kWriteSensitivity, "灵敏度系数范围在 0 ~ 60 !", "警告");
    Type(kSensitivity, "");
    PressRefused(kWriteSensitivity, "请填写输出灵敏度系数 !", "警告");
    EXPECT_TRUE(host.Commands().empty());

    // A failed write: the read after it still goes, and the box names it.
    host.Model().refusals.refuse(238, tvx::sim::rc::kBusy);
    Type(kSensitivity, "10");
    PressRefused(kWriteSensitivity, "写入灵敏度系数失败!", "错误");
    EXPECT_EQ(host.Commands(), (std::vector<int>{239, 238, 239}));
    // The typed 10 gives way to the instrument's value, because the read after the failed write
    // fills the field.
    EXPECT_EQ(Shown(kSensitivity), "60.000");
}

TEST_F(LumvarSettingsTest, TheUserUnitTakesTheDigitThree) {
    SetOutput(host.State(), {}, 0.248642f, 0.0125f, 3);
    ShowSettings(0x24);
    Type(kUserUnit, "M3/H");
    Click(kWriteUserUnit);
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{1}));
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{238, Output238({12, 30, 27, 7, 26}, 0.248642f, 3)}}));
    EXPECT_EQ(Shown(kUserUnit), "M3/H");   // filled again from the answer
    host.ClearRecords();
    // Unlike the sensitivity, an unchanged user unit is not written a second time.
    Click(kWriteUserUnit);
    EXPECT_TRUE(host.Commands().empty());

    // Of the digits only 2, 3 and 4 are allowed in a unit, so the 5 is refused although the letter
    // is fine.
    Type(kUserUnit, "M5");
    PressRefused(kWriteUserUnit, "说明：设置单位只能输入A～Z,/,的字符和2,3,4三个数字");
    // The unit is valid here, so it is the factor that is refused, once as zero and once as an
    // empty field.
    for (const char* factor : {"0", ""}) {
        Type(kUserUnit, "KPA");
        Type(kUserFactor, factor);
        PressRefused(kWriteUserUnit, "输入数据不合理 ！！！");
    }
    EXPECT_TRUE(host.Commands().empty());
}

TEST_F(LumvarSettingsTest, WriteProtectionLeavesOnlyTheSaveButton) {
    ExpectOnlyTheSaveButtonUnderWriteProtection();
}

TEST_F(LumvarSettingsTest, TheBackupGoesOnlyOnTheGoOnButton) {
    ShowSettings(0x24);
    std::vector<std::string> questions;
    constexpr int kGoOn = 19000, kQuit = 19002;   // "确定", "退出"
    // Quit comes first, so the single command 240 found at the end can only stem from the second
    // press.
    for (int button : {kQuit, kGoOn}) {
        // The handler runs later, inside the click on the backup button, and so has to be
        // registered before it. The button is captured by value; the list of questions by
        // reference, as it collects the texts of both rounds.
        ui::test::OnModal(plugin_tests::kPluginBoxTemplate, [&questions, button](ui::Dialog& box) {
            questions.push_back(box.GetItemText(plugin_tests::kPluginBoxText));
            ui::test::Click(box, button);
        });
        Click(kBackup);
    }
    EXPECT_EQ(questions, std::vector<std::string>(2, "确定要把当前数据备份到仪表吗？"));
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{240, Guard()}}));
}

TEST_F(LumvarSettingsTest, TheEnglishPageTakesItsOwnTexts) {
    // Loaded in English before the page is shown, as the language is handed over at the start.
    LoadAndStart(1);
    ShowSettings(0x24);
    EXPECT_EQ(Shown(kSave), "Save");
    EXPECT_EQ(Shown(kBackup), "Back up");
    EXPECT_EQ(ui::ComboBox(Control(kDisplayTemperature)).Items(), (std::vector<std::string>{"Shown", "Hidden"}));
    EXPECT_EQ(Shown(19120), "显示温度：");   // no key: the template's text
}

// Every calibration the record knows.
void Calibrated(tvx::sim::InstrumentState& s) {
    SetBlock(s, 0, 0x3F);
    SetBlock(s, 9, 0, 0, 0.25f);
    SetBlock(s, 7, 0, 0, 99.5f, 100.0f);
    SetBlock(s, 6, 0, 0, 0.5f, 0.0f);
    SetBlock(s, 3, 2);
    SetBlock(s, 5, 0, 0, 10.0f, 12.5f);
    SetBlock(s, 5, 1, 0, 90.0f, 88.0f);
    SetBlock(s, 2, 2);
    SetBlock(s, 4, 0, 0, 1234.5f, 0.0f);
    SetBlock(s, 4, 1, 0, 98765.0f, 100.0f);
    SetBlock(s, 1, 2, 3);
    SetBlock(s, 12, 0, 0, 0.0f, 50.0f, 100.0f);
    SetBlock(s, 11, 0, 0, 20.0f);
    SetBlock(s, 11, 1, 0, 60.0f);
    SetBlock(s, 13, 0, 0, 0.1f, 50.1f, 100.2f);
    SetBlock(s, 13, 1, 0, -0.1f, 49.9f, 99.8f);
}

TEST_F(LumvarSettingsTest, TheTextRecordIsTheGoldenFile) {
    struct Case {
        void (*instrument)(tvx::sim::InstrumentState&);
        const char* golden;
    };
    // The uncalibrated case must come first: both cases use the same instrument state, and nothing
    // removes the calibrations once Calibrated has set them.
    const Case cases[] = {{[](tvx::sim::InstrumentState&) {}, "lumvar_record_uncalibrated.txt"},
                          {Calibrated, "lumvar_record_calibrated.txt"}};
    for (const Case& c : cases) {
        c.instrument(host.State());
        ShowSettings(0x24);
        const std::string golden = Golden(c.golden);
        // The record contains the time of saving. It is brought to the golden file's time before
        // the comparison, which otherwise covers the whole text.
        EXPECT_EQ(AtTheGoldenTime(SaveRecord(), golden), golden) << c.golden;
        const auto dialogs = ui::test::FileDialogsShown();
        ASSERT_FALSE(dialogs.empty());
        EXPECT_EQ(dialogs.back().title, "保存文件");
        EXPECT_EQ(dialogs.back().filter, "(*.txt)|*.txt|");
    }
}

TEST_F(LumvarSettingsTest, AStartAfterAShowWithoutTheVersionSaysTheReadFailedAndSendsNothing) {
    // The mode the start writes goes by the data version: 239 or block 255
    // of the show refused leaves it unread.
    for (const int refusedRead : {1, 2}) {   // 1: 239, 2: block 255 (the third 202)
        SCOPED_TRACE(refusedRead);
        SetBlock(host.State(), 10, 6, 0, 1.5f);
        // Only the first round loads the library; the second goes on with the same one and so also
        // shows that a failed read can follow an earlier one.
        if (!library.Loaded()) LoadAndStart();
        tvx::sim::pressure::SetFirmwareByte(host.State(), 0x24);
        // Leaves page 9.2, so that the next click on it is a new show and reads the instrument
        // again.
        library->setBtnDown(1, 1);
        if (refusedRead == 1) host.Model().refusals.refuse(239, 32);
        else host.Model().refusals.refuse(202, 32, 3);
        AnswerFailureBox();
        library->setBtnDown(9, 2);
        ASSERT_EQ(failureBoxes.size(), 1u);
        // Drops the commands of the failed show, so that the empty list below speaks of the start
        // alone.
        host.ClearRecords();
        Choose(kCutoffChoice, 0);
        Type(kCutoffValue, "2");
        AnswerFailureBox();
        Click(kWriteCutoff);
        EXPECT_EQ(failureBoxes.size(), 2u) << "the read-failure box";
        EXPECT_TRUE(Sent().empty()) << "no cut-off with a mode no read decided";
        failureBoxes.clear();
        library->setBtnDown(1, 1);
    }
}

}  // namespace
}  // namespace settings_form_testing
