// Wendrik's pages of menus 4.2, 6 and 7.2 in-process, each at its entry of
// the plug-in's profile against the simulated float flowmeter: the zero
// trim in the PV's flow unit, the materials, the self-test, the key test's
// lamps and the operating instructions.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "controls/message_box.h"
#include "flow/flow_commands.h"
#include "pressure/pressure_commands.h"
#include "profile.h"
#include "tvx/pages/flow/flow_conversion.h"
#include "tvx/pages/print_info_dlg.h"
#include "tvx/pages/flow/production_info_dlg.h"
#include "tvx/plugin/testing/program_folder.h"
#include "tvx/hart/request_writer.h"
#include "level/level_commands.h"
#include "tvx/pages/three_key_test_dlg.h"
#include "tvx/pages/zero_trim_dlg.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "tvx/plugin/testing/page_harness.h"
#include "tvx/texts/texts.h"
#include "ui/test.h"

namespace wendrik::testing {
namespace {

namespace flow = tvx::sim::flow;
using tvx::plugin::testing::Block201Units;
using tvx::plugin::testing::Block202;
using tvx::plugin::testing::CommandBytes;
using tvx::plugin::testing::Edit;
using tvx::plugin::testing::EditCase;
using tvx::plugin::testing::InstrumentSetup;
using tvx::plugin::testing::PageHarness;
using tvx::plugin::testing::PageSetup;
using tvx::plugin::testing::Sent;
using tvx::plugin::testing::ShownCase;
using tvx::plugin::testing::StoreBlock;
using tvx::sim::InstrumentState;
using Bytes = std::vector<std::uint8_t>;

// Takes the page from the plug-in's own profile, so the tests run with the decoder, units and
// modules the plug-in itself names. The pair must exist in the profile, because the result of Find
// is dereferenced at once.
PageSetup WendrikEntry(int button, int sub) {
    const tvx::plugin::PluginProfile p = Profile();
    return {*p.Find(button, sub), p.resourceModules, "Wendrik", "wendrik", 0, p.decoder, p.units};
}

// Shorthands shared by the page tests below. The usual course is ShowFresh with an instrument
// setup, then Refuse and AnswerBox where a failure is wanted, then a click or an update, and last
// a look at SentNow, Shown and boxes.
class WendrikServicePageTest : public PageHarness {
protected:
    using PageHarness::PageHarness;

    bool Enabled(int id) { return Page().Item(id).IsEnabled(); }
    int Selection(int id) { return Page().GetCombo(id).GetCurSel(); }
    void Click(int id) { ASSERT_TRUE(ui::test::Click(Page(), id)) << id; }
    void Type(int id, const std::string& text) { Page().Item(id).SetText(text); }
    // Clears the records after the showing, so the commands and progress steps a test sees later
    // come from its own action. Tests of the showing itself call Open and Show directly instead.
    void ShowFresh(const InstrumentSetup& instrument = {}) {
        Open(instrument);
        Show();
        Instrument().ClearRecords();
    }
    std::vector<CommandBytes> SentNow() { return tvx::plugin::testing::SentWithData(Instrument()); }
    // The next plug-in box answered with `button` and its text noted.
    void AnswerBox(int button = controls::kMessageBoxMiddleId) {
        // Has to be queued before the click that raises the box, since the box is modal and the
        // click does not return until it is answered. One call answers one box; an action that
        // raises two needs two calls.
        ui::test::OnModal(controls::kMessageBoxDialogId, [this, button](ui::Dialog& box) {
            boxes.push_back(box.GetItemText(controls::kMessageBoxTextId));
            ui::test::Click(box, button);
        });
    }
    // Makes the instrument answer this command with kInvalidSelection, which is how the tests
    // reach a page's failure path.
    void Refuse(int command) {
        Instrument().Model().refusals.refuse(static_cast<std::uint8_t>(command), tvx::sim::rc::kInvalidSelection);
    }
    // Grows over the whole test and is not emptied by ShowFresh or ClearRecords, so a size check
    // counts the boxes since the test began.
    std::vector<std::string> boxes;
};

// ---- 4.2 ----

constexpr int kZero = 19000, kTrimRead = 19001, kTrimDownload = 19002;
constexpr int kTrimState = 19007, kTrimValue = 19008, kTrimUnit = 19024;

// Returns a setup that holds copies of its arguments, so it can sit in a case table and run later,
// when the page is opened. The flags go into block 0 and the trim, a volume flow, into block 9.
InstrumentSetup Liquid(std::uint8_t pvUnit, float density, float trim, std::uint8_t stateFlags) {
    return [=](InstrumentState& s) {
        flow::MediumData m;
        m.mediumType = flow::kLiquid;
        m.liquidDensity = density;
        flow::SetMedium(s, m);
        s.pvUnit = pvUnit;
        StoreBlock(s, 0, stateFlags, 0x01);
        StoreBlock(s, 9, 0, 0, trim);
    };
}
// Leaves blocks 0 and 9 as the simulator has them; tests that depend on the flags or the stored
// trim write these first or use Liquid.
InstrumentSetup Gas(std::uint8_t pvUnit, float pressure, float temperature) {
    return [=](InstrumentState& s) {
        flow::MediumData m;
        m.mediumType = flow::kGas;
        m.gasPressure = pressure;
        m.gasTemperature = temperature;
        flow::SetMedium(s, m);
        s.pvUnit = pvUnit;
    };
}

class WendrikZeroTrimTest : public WendrikServicePageTest {
protected:
    WendrikZeroTrimTest() : WendrikServicePageTest(WendrikEntry(4, 2)) {}
};

TEST_F(WendrikZeroTrimTest, ShowingReadsTheMediumAndLabelsTheFlowUnit) {
    Open(Liquid(75, 1.0f, 0.25f, 0x20));
    Show();
    // Three commands and a progress of three steps: the showing reads the medium but not the trim,
    // which is why the value stays empty until the read button is pressed.
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{1, 144, 144}));
    EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{3}));
    const std::vector<CommandBytes> sent = SentNow();
    EXPECT_EQ(sent[1].second, (Bytes{0}));
    EXPECT_EQ(sent[2].second, (Bytes{0})) << "the record of the medium the first answer named";
    EXPECT_EQ(Shown(kTrimUnit), "kg/h");
    EXPECT_EQ(Shown(kTrimValue), "");
    EXPECT_EQ(Shown(19021), "说明：将当前的PV值调整为零") << "the zero trim's texts, not the level family's 4.3";
    EXPECT_EQ(Shown(19026), "读取零点微调校准数据：");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(WendrikZeroTrimTest, TheReadShowsBlockNineAsAFlowInThePvUnit) {
    struct Case {
        std::uint8_t flags;
        const char* state;
    };
    // Bit 0x20 of block 0 decides the state text. The second case sets another bit, so a page that
    // merely tested for a value other than zero would fail here.
    for (const Case& c : {Case{0x20, "已校准"}, Case{0x01, "未校准"}}) {
        SCOPED_TRACE(c.state);
        ShowFresh(Liquid(75, 1.0f, 0.25f, c.flags));
        Click(kTrimRead);
        EXPECT_EQ(SentNow(), (std::vector<CommandBytes>{{202, Block202(0)}, {202, Block202(9)}}));
        // Block 9 holds 0.25 m3/h. With a density of 1.0 g/cm3, which is 1000 kg/m3, that makes
        // 0.25 * 1000 = 250 kg/h.
        EXPECT_EQ(Shown(kTrimValue), "250.000");
        EXPECT_EQ(Shown(kTrimState), c.state);
    }
}

TEST_F(WendrikZeroTrimTest, AGasDownloadStoresTheCalibrationFlowAndMarksTheTrim) {
    // Gas factor 0.2 from 0.5 MPa and the temperature that gives it.
    const float temperature = static_cast<float>(0.2 * 0.5 * 293.15 * 0.932 / 0.1013);
    ShowFresh(Gas(19, 0.5f, temperature));
    tvx::pages::flow::FlowInputs inputs;
    inputs.mediumType = 1;
    // Worked out from the same single floats the page reads. The 201 request is compared byte by
    // byte below, so the expected flow must match to the last bit, which a typed 2.5f might not.
    inputs.gasFactor = tvx::pages::flow::GasFactor(0.5f, temperature);
    const float stored = *tvx::pages::flow::ToCalibrationFlow(19, 0.5f, inputs);
    // Ties the expected value to hand arithmetic, 0.5 / 0.2 = 2.5; without it the test would
    // merely compare the conversion with itself.
    EXPECT_NEAR(stored, 2.5f, 1e-4f);
    Type(kTrimValue, "0.5");
    Click(kTrimDownload);
    EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{6}));
    // The order is part of the check. Block 9 takes the flow first, block 0 is read before it is
    // written with 0x20, block 254 follows, and the two reads at the end refill the page. The text
    // then comes back as 2.5 * 0.2 = 0.500.
    const std::vector<CommandBytes> want = {
        {201, Block201Units(9, 0, 0, {{{12, stored}}})},
        {202, Block202(0)},
        {201, Block201Units(0, 0x20, 0)},
        {201, Block201Units(254)},
        {202, Block202(0)},
        {202, Block202(9)},
    };
    EXPECT_EQ(SentNow(), want) << "no block 255";
    EXPECT_EQ(Shown(kTrimState), "已校准");
    EXPECT_EQ(Shown(kTrimValue), "0.500");
    EXPECT_TRUE(boxes.empty());

    Instrument().ClearRecords();
    Click(kTrimDownload);
    EXPECT_TRUE(Instrument().Commands().empty()) << "the text as read: nothing to download";
}

TEST_F(WendrikZeroTrimTest, TheDownloadRefusesWhatItCannotStore) {
    struct Case {
        const char* what;
        InstrumentSetup instrument;
        std::string typed;
        const char* refusal;
    };
    // The first two texts are not numbers. In the third the number is good, but going from kg/h to
    // a volume flow means dividing by the density, and that is 0.
    const Case cases[] = {
        {"empty", Liquid(19, 1.0f, 0, 0), "", tvx::pages::CZeroTrimDlg::kUnreasonableText},
        {"no number", Liquid(19, 1.0f, 0, 0), "abc", tvx::pages::CZeroTrimDlg::kUnreasonableText},
        {"mass unit, density 0", Liquid(75, 0.0f, 0, 0), "1.5", tvx::pages::flow::kInvalidMediumText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShowFresh(c.instrument);
        Type(kTrimValue, "9");
        Click(kTrimRead);   // so that the typed text differs from the one read
        Instrument().ClearRecords();
        // Announced before the click, as the box comes up during it.
        ui::test::ExpectMessageBox(ui::kIdOk, c.refusal);
        Type(kTrimValue, c.typed);
        Click(kTrimDownload);
        EXPECT_TRUE(Instrument().Commands().empty());
        // ASSERT, because back() on an empty list is undefined; the text comparison may run only
        // when a box was shown.
        ASSERT_FALSE(ui::test::MessageBoxes().empty());
        EXPECT_EQ(ui::test::MessageBoxes().back().text, c.refusal);
    }
}

TEST_F(WendrikZeroTrimTest, WithoutADensityTheReadShowsAnEmptyValue) {
    // A mass flow cannot be formed from density 0, so the value stays blank, while the state
    // depends on the flag alone and still appears.
    ShowFresh(Liquid(75, 0.0f, 0.25f, 0x20));
    Click(kTrimRead);
    EXPECT_EQ(Shown(kTrimValue), "");
    EXPECT_EQ(Shown(kTrimState), "已校准");
}

TEST_F(WendrikZeroTrimTest, ZeroPvOnlyAfterTheFirstButton) {
    const std::string refusal = tvx::texts::GetLangText("IDD_DIALOG2_2", "IWW_WARNING2");
    ShowFresh(Liquid(19, 1.0f, 0.0f, 0));
    AnswerBox(controls::kMessageBoxLeftId);
    Click(kZero);
    // After an accepted 43 the page reads two blocks again, so that its fields follow the
    // instrument.
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{43, 202, 202}));

    Instrument().ClearRecords();
    AnswerBox(controls::kMessageBoxRightId);
    Click(kZero);
    EXPECT_TRUE(Instrument().Commands().empty());

    // Two answers are queued: one for the question and one for the failure box that the refused 43
    // brings up. The page then skips the two reads. With one box from each earlier click, the
    // total is 1 + 1 + 2 = 4.
    Refuse(43);
    AnswerBox(controls::kMessageBoxLeftId);
    AnswerBox(controls::kMessageBoxLeftId);
    Click(kZero);
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{43}));
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_EQ(boxes.back(), refusal);
    EXPECT_EQ(refusal, "主变量调零失败！");
}

TEST_F(WendrikZeroTrimTest, TheSpecialUnitIsNamedAndAllowed) {
    ShowFresh(Liquid(253, 1.0f, 0.0f, 0));
    EXPECT_EQ(Shown(kTrimUnit), tvx::pages::flow::UnitName(253));
    EXPECT_EQ(Shown(kTrimUnit), "Special");
    AnswerBox(controls::kMessageBoxLeftId);
    Click(kZero);
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{43, 202, 202}));
    Instrument().ClearRecords();
    Type(kTrimValue, "0.1");
    Click(kTrimDownload);
    // The same six commands as in the gas download above, so unit 253 does not lead to a refusal.
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{201, 202, 201, 201, 202, 202}));
}

TEST_F(WendrikZeroTrimTest, AFailedShowingReadKeepsTheInputsOfTheLastGoodOne) {
    ShowFresh(Liquid(75, 2.0f, 0.25f, 0));
    Refuse(144);
    AnswerBox();
    // Shows the same page again without a new Open, so the page object keeps the density from its
    // first showing. The refused 144 must not overwrite it: 0.25 * 2.0 * 1000 = 500.
    Show();
    EXPECT_EQ(boxes.size(), 1u);
    Click(kTrimRead);
    EXPECT_EQ(Shown(kTrimValue), "500.000") << "density 2.0 of the first read";
}

// ---- 6.1 ----

InstrumentSetup MaterialBytes(std::array<std::uint8_t, 11> bytes) {
    return [bytes](InstrumentState& s) { tvx::sim::pressure::SetMaterials(s, bytes); };
}

class WendrikMaterialsTest : public WendrikServicePageTest {
protected:
    WendrikMaterialsTest() : WendrikServicePageTest(WendrikEntry(6, 1)) {}
};

TEST_F(WendrikMaterialsTest, EachListShowsItsByteByTheFlowCodes) {
    // The 9s stand at positions 3, 4, 9 and 10, counted from 0, which no list shows. Position 5
    // belongs to the mounting list, whose code is its entry plus 2: byte 8 selects entry 6, and in
    // the update test entry 1 is written as 3.
    const auto bytes = MaterialBytes({12, 4, 251, 9, 9, 8, 23, 5, 253, 9, 9});
    const ShownCase cases[] = {
        {"tube material", bytes, 19043, "不锈钢304"}, {"tube type", bytes, 19044, "高压型"},
        {"explosion", bytes, 19045, "特殊"},          {"mounting", bytes, 19018, "其他"},
        {"pressure", bytes, 19019, "其他"},           {"temperature", bytes, 19032, "高温"},
        {"connection", bytes, 19042, "无"},
    };
    ExpectShown(cases);
    ShowFresh(bytes);
    EXPECT_EQ(Selection(19043), 0);
    EXPECT_EQ(Selection(19044), 3);
    EXPECT_EQ(Selection(19045), 4);
    EXPECT_EQ(Selection(19018), 6);
    EXPECT_EQ(Selection(19019), 21);
    EXPECT_EQ(Selection(19032), 2);
    EXPECT_EQ(Selection(19042), 4);
    EXPECT_FALSE(Page().Item(19046).IsVisible());
    EXPECT_FALSE(Enabled(19046));
    EXPECT_EQ(Shown(19025), "测量管材质：");
}

TEST_F(WendrikMaterialsTest, WithoutItsSectionEveryItemIsNotFound) {
    // Named before the page is opened, because the lists get their texts while the page is set up.
    NameSection("Wendrik_NO_SUCH_SECTION");
    ShowFresh(MaterialBytes({12, 0, 10, 1, 2, 2, 2, 2, 1, 1, 2}));
    for (int id : {19018, 19019, 19032, 19042, 19043, 19044, 19045}) {
        const ui::ComboBox list = Page().GetCombo(id);
        // With an empty list the loop below would check nothing and pass, so the count is asserted
        // first.
        ASSERT_GT(list.GetCount(), 0) << id;
        for (int k = 0; k < list.GetCount(); ++k) EXPECT_EQ(list.GetItemText(k), "Not found") << id << " " << k;
    }
}

TEST_F(WendrikMaterialsTest, AnUpdateWritesElevenBytesWithTheFixedOnes) {
    // Positions 3, 4, 9 and 10 go out as 1, 2, 1, 2 whatever was read: 7s in the first case, 0s in
    // the second. The other bytes return as read, apart from the edited one. Tube type 253 matches
    // no entry, so it must survive the update unchanged.
    const EditCase cases[] = {
        {"another mounting",
         MaterialBytes({13, 0, 10, 7, 7, 2, 2, 2, 1, 7, 7}),
         {{19018, "", 1}},
         {{129, {13, 0, 10, 1, 2, 3, 2, 2, 1, 1, 2}}}},
        {"a tube type the list lacks is written back",
         MaterialBytes({12, 253, 10, 0, 0, 2, 2, 2, 1, 0, 0}),
         {{19043, "", 1}},
         {{129, {13, 253, 10, 1, 2, 2, 2, 2, 1, 1, 2}}}},
    };
    ExpectSent(cases);
}

TEST_F(WendrikMaterialsTest, AFailedWriteShowsTheCachedWarning) {
    ShowFresh(MaterialBytes({12, 0, 10, 1, 2, 2, 2, 2, 1, 1, 2}));
    Refuse(129);
    AnswerBox();
    // Byte 5 is 2, which is entry 0, so entry 2 is a real change; an update without one could send
    // no 129 to be refused.
    Apply({19018, "", 2});
    PressUpdate();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], tvx::texts::GetLangText("WARING", "IDW_WARING1"));
}

// ---- 6.2, 6.3, 7.2 ----

class WendrikSelfTestTest : public WendrikServicePageTest {
protected:
    WendrikSelfTestTest() : WendrikServicePageTest(WendrikEntry(6, 2)) {}
};

TEST_F(WendrikSelfTestTest, ARefusedReadShowsTheBoxAndKeepsTheStates) {
    ShowFresh();
    std::vector<std::string> before;
    for (int id = 19007; id <= 19011; ++id) before.push_back(Shown(id));
    // Makes sure the texts noted before are real states, since five empty strings would also
    // compare equal afterwards.
    EXPECT_EQ(before[0], "正常");
    // Changes the status bytes behind the page's back. Had the page taken over the refused answer,
    // the states would differ, so equal texts show that it kept the old ones.
    Instrument().State().additionalStatus.fill(0xFF);
    Refuse(48);
    AnswerBox();
    Click(19000);
    EXPECT_EQ(boxes.size(), 1u);
    for (int id = 19007; id <= 19011; ++id) EXPECT_EQ(Shown(id), before[static_cast<std::size_t>(id - 19007)]);
    EXPECT_EQ(Shown(19020), tvx::texts::GetLangText("IDD_DIALOG6_2_001", "IDC_STATIC1"));
}

class WendrikKeyTestTest : public WendrikServicePageTest {
protected:
    WendrikKeyTestTest() : WendrikServicePageTest(WendrikEntry(6, 3)) {}
    // A cast to a reference throws when the page is of another type, so a wrong profile entry
    // fails the test here instead of passing on a null pointer.
    tvx::pages::CThreeKeyTestDlg& KeyPage() { return dynamic_cast<tvx::pages::CThreeKeyTestDlg&>(Page()); }
};

TEST_F(WendrikKeyTestTest, ComingBackShowsTheLampsReleasedAndTheTextsAsTheyWere) {
    ShowFresh([](InstrumentState& s) { tvx::sim::pressure::ScriptKeyBytes(s, {{0x14, 0, 0, 0, 0}}); });
    Click(tvx::pages::CThreeKeyTestDlg::kStartButton);
    // The key bytes are read by a worker while this thread serves posted events; the lamp would
    // not change if the test just slept.
    ASSERT_TRUE(ui::WaitServing([&] { return KeyPage().Lamp(0).Pressed(); }, std::chrono::seconds(10)));
    EXPECT_FALSE(KeyPage().Lamp(1).Pressed());
    KeyPage().StopWorker();   // what a page switch does
    // Delivers what the worker posted before it stopped, so nothing late can press a lamp again
    // after Show. Lamp 0 must still be pressed here, which proves that Show releases it and not
    // the stop.
    ui::ServePosted();
    ASSERT_TRUE(KeyPage().Lamp(0).Pressed());
    Instrument().ClearRecords();
    Show();
    EXPECT_TRUE(Instrument().Commands().empty());
    for (std::size_t k = 0; k < 3; ++k) EXPECT_FALSE(KeyPage().Lamp(k).Pressed()) << k;
    EXPECT_EQ(Shown(19020), "按下");
    EXPECT_EQ(Shown(19021), "未按下");
}

class WendrikExplainTest : public WendrikServicePageTest {
protected:
    WendrikExplainTest() : WendrikServicePageTest(WendrikEntry(7, 2)) {}
};

TEST_F(WendrikExplainTest, EightTextsEachWithABlankLine) {
    ShowFresh();
    std::string want;
    for (int k = 1; k <= 8; ++k) want += tvx::texts::GetLangText("USEREXPLAIN", "TEXT" + std::to_string(k)) + "\r\n\r\n";
    EXPECT_EQ(Shown(19007), want);
    EXPECT_NE(want.find("流量"), std::string::npos) << "Wendrik's own instructions";
    EXPECT_TRUE(Instrument().Commands().empty());
}

// ---- 8.1 ----

using P = tvx::pages::flow::CProductionInfoDlg;

// A 145 request: guard, medium and three pairs.
Bytes Medium145(std::uint8_t medium, std::array<std::pair<std::uint8_t, float>, 3> pairs) {
    // The array type fixes the count at three, so a medium with two values has to pass {0, 0.0f}
    // as its third pair.
    tvx::hart::RequestWriter r;
    r.Guard().Byte(medium);
    for (const auto& [unit, value] : pairs) r.Byte(unit).Float(value);
    return r.ToVector();
}

using Plate = std::array<std::uint8_t, tvx::sim::level::kNameplateSize>;
// A nameplate: inspector "LI", factory date, installation date, float "F7".
Plate PlateOf(std::array<std::uint8_t, 3> factory, std::array<std::uint8_t, 3> install) {
    // Positions 0 to 7 hold the inspector, 8 to 10 the factory date, 11 to 13 the installation
    // date, and the float number starts at 14. The blanks filled in first are what pads the two
    // short texts.
    Plate p;
    p.fill(' ');
    p[0] = 'L', p[1] = 'I';
    for (std::size_t k = 0; k < 3; ++k) p[8 + k] = factory[k], p[11 + k] = install[k];
    p[14] = 'F', p[15] = '7';
    return p;
}
// Builds the expected 173 data in the nameplate's order: 8 + 6 + 8 = 22 bytes. Shorter texts are
// padded with blanks, so "ab" becomes a, b and six blanks; longer ones are cut at eight.
Bytes Plate173(const std::string& inspector, std::array<std::uint8_t, 6> dates, const std::string& floatNumber) {
    Bytes b;
    for (std::size_t k = 0; k < 8; ++k) b.push_back(k < inspector.size() ? static_cast<std::uint8_t>(inspector[k]) : ' ');
    b.insert(b.end(), dates.begin(), dates.end());
    for (std::size_t k = 0; k < 8; ++k)
        b.push_back(k < floatNumber.size() ? static_cast<std::uint8_t>(floatNumber[k]) : ' ');
    return b;
}

// Dates are year, month, day with the year counted from 1900, so 108 stands for 2008 and 115 for
// 2015. The values of the medium stay at the defaults of MediumData, which the tests expect as
// 0.998, 7.9, 1.29, 0.5 and 293.15.
InstrumentSetup MediumOf(std::uint8_t type, Plate plate = PlateOf({108, 3, 15}, {115, 12, 1})) {
    return [type, plate](InstrumentState& s) {
        flow::MediumData m;
        m.mediumType = type;
        flow::SetMedium(s, m);
        tvx::sim::level::SetNameplate(s, plate);
    };
}

class WendrikProductionTest : public WendrikServicePageTest {
protected:
    WendrikProductionTest() : WendrikServicePageTest(WendrikEntry(8, 1)) {}
    P& ProductionPage() { return dynamic_cast<P&>(Page()); }
};

TEST_F(WendrikProductionTest, ALiquidShowsItsOwnValuesAndTheGasValuesReadFirst) {
    Open(MediumOf(flow::kLiquid));
    Show();
    EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{6}));
    // Six commands for six progress steps. The 144 with byte 1 fetches the gas record first, so
    // the gas fields are filled even though the medium is a liquid.
    const std::vector<CommandBytes> want = {{13, {}},    {12, {}},    {172, {}},
                                            {144, {1}}, {144, {0}}, {144, {0}}};
    EXPECT_EQ(SentNow(), want);
    // The list runs opposite to the byte on the wire: gas is entry 0 here, but is sent as 1 in
    // command 145.
    EXPECT_EQ(Selection(P::kMediumList), 1);
    EXPECT_EQ(Page().GetCombo(P::kMediumList).GetItemText(1), "液体");
    EXPECT_EQ(Shown(P::kLiquidDensity), "0.99800");
    EXPECT_EQ(Shown(P::kFloatDensity), "7.90000");
    EXPECT_EQ(Shown(P::kGasDensity), "1.29000");
    EXPECT_EQ(Shown(P::kGasPressure), "0.50000");
    EXPECT_EQ(Shown(P::kGasTemperature), "293.15000");   // 293.15 as stored, five decimals
    EXPECT_TRUE(Enabled(P::kLiquidDensity) && Enabled(P::kFloatDensity));
    EXPECT_FALSE(Enabled(P::kGasDensity) || Enabled(P::kGasPressure) || Enabled(P::kGasTemperature));
    EXPECT_EQ(Shown(19127), "g/cm3");
    EXPECT_EQ(Shown(P::kModel), "FLOAT BENCH");
    EXPECT_EQ(Shown(P::kProductNumber), "WENDRIK FLOWMETER");
    EXPECT_EQ(Shown(P::kInspector), "LI");
    EXPECT_EQ(Shown(P::kFloatNumber), "F7");
    EXPECT_EQ(Page().GetCombo(P::kFactoryYear).GetItemText(Selection(P::kFactoryYear)), "2008");
    EXPECT_EQ(Page().GetCombo(P::kInstallMonth).GetItemText(Selection(P::kInstallMonth)), "12");
}

TEST_F(WendrikProductionTest, AGasShowsItsUnitsAndEnablesItsEdits) {
    ShowFresh(MediumOf(flow::kGas));
    EXPECT_EQ(Selection(P::kMediumList), 0);
    EXPECT_TRUE(Enabled(P::kGasDensity) && Enabled(P::kGasPressure) && Enabled(P::kGasTemperature));
    EXPECT_FALSE(Enabled(P::kLiquidDensity) || Enabled(P::kFloatDensity));
    EXPECT_EQ(Shown(19029), tvx::pages::flow::UnitName(92));
    EXPECT_EQ(Shown(19031), tvx::pages::flow::UnitName(35));
    EXPECT_EQ(Shown(P::kLiquidDensity), "0.99800") << "the liquid record read before";
}

TEST_F(WendrikProductionTest, ChangingToGasWritesTheSelectionThenTheGasValuesInOneStep) {
    ShowFresh(MediumOf(flow::kLiquid));
    Apply({P::kMediumList, "", 0});
    // The handler is run directly. It swaps which edits are enabled and sends nothing itself, as
    // the expected commands below begin with the update.
    ProductionPage().OnMediumChanged();
    EXPECT_TRUE(Enabled(P::kGasDensity));
    EXPECT_FALSE(Enabled(P::kLiquidDensity));
    PressUpdate();
    EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{1}));
    // Both requests carry medium 1. The first makes the selection together with the liquid values
    // as they stand, the second brings the gas values. 293.14999f and 293.15f are the same single
    // float, as neighbours there lie about 0.00003 apart.
    const std::vector<CommandBytes> want = {
        {145, Medium145(1, {{{91, 0.998f}, {91, 7.9f}, {0, 0.0f}}})},
        {145, Medium145(1, {{{92, 1.29f}, {237, 0.5f}, {35, 293.14999f}}})},
    };
    EXPECT_EQ(SentNow(), want);
    EXPECT_EQ(flow::StoredMedium(Instrument().State()).mediumType, flow::kGas);
    EXPECT_EQ(Selection(P::kMediumList), 0);
}

TEST_F(WendrikProductionTest, EachGroupGoesOutOnlyWhenChanged) {
    // Command 173 carries the whole nameplate, so editing one field sends the others along. Years
    // 99 and 156 have no list entry and go back as read. A listed year is its entry plus 100:
    // entry 55 gives 155.
    const EditCase cases[] = {
        {"the inspector: the dates as the lists stand, blanks after it",
         MediumOf(flow::kLiquid),
         {{P::kInspector, "ab"}},
         {{173, Plate173("ab", {108, 3, 15, 115, 12, 1}, "F7")}}},
        {"nothing", MediumOf(flow::kLiquid), {}, {}},
        {"a factory year of 1999 is sent as read",
         MediumOf(flow::kLiquid, PlateOf({99, 3, 15}, {156, 12, 1})),
         {{P::kInspector, "X"}},
         {{173, Plate173("X", {99, 3, 15, 156, 12, 1}, "F7")}}},
        {"2055 goes out as 155",
         MediumOf(flow::kLiquid),
         {{P::kInstallYear, "", 55}},
         {{173, Plate173("LI", {108, 3, 15, 155, 12, 1}, "F7")}}},
        {"the float number", MediumOf(flow::kGas), {{P::kFloatNumber, "A-12"}},
         {{173, Plate173("LI", {108, 3, 15, 115, 12, 1}, "A-12")}}},
    };
    ExpectSent(cases);
}

TEST_F(WendrikProductionTest, TheModelAndTheProductNumberAreWrittenPacked) {
    tvx::hart::RequestWriter model;
    // Command 18 carries tag, descriptor and date together, so the tag and the date go back
    // unchanged with the new descriptor. Packed text puts four characters into three bytes: 8
    // characters take 6 bytes, 16 take 12 and the 32 of the message 24.
    model.Packed("FT-301", 8).Packed("FLOW 2", 16).Byte(7).Byte(8).Byte(125);
    tvx::hart::RequestWriter message;
    message.Packed("NEW NUMBER", 32);
    const EditCase cases[] = {
        {"model", MediumOf(flow::kLiquid), {{P::kModel, "FLOW 2"}}, {{18, model.ToVector()}}},
        {"product number", MediumOf(flow::kLiquid), {{P::kProductNumber, "NEW NUMBER"}}, {{17, message.ToVector()}}},
    };
    ExpectSent(cases);
}

TEST_F(WendrikProductionTest, NothingChangedSendsNothingAndRefills) {
    ShowFresh(MediumOf(flow::kLiquid));
    PressUpdate();
    EXPECT_TRUE(Instrument().Commands().empty());
    EXPECT_TRUE(Instrument().ProgressSteps().empty());
    EXPECT_EQ(Shown(P::kLiquidDensity), "0.99800");
}

TEST_F(WendrikProductionTest, DatesOutsideTheListsShowNoSelection) {
    struct Case {
        std::uint8_t year;
        int selection;
    };
    // The year list covers the bytes 100 to 155, so the entry is the byte minus 100: 121 gives 21.
    // One below and one above have no entry and give -1. Months and days start at 1, hence day 31
    // is entry 30 and day 0 has none.
    for (const Case& c : {Case{99, -1}, Case{156, -1}, Case{121, 21}, Case{100, 0}, Case{155, 55}}) {
        SCOPED_TRACE(int{c.year});
        ShowFresh(MediumOf(flow::kLiquid, PlateOf({c.year, 13, 0}, {115, 12, 31})));
        EXPECT_EQ(Selection(P::kFactoryYear), c.selection);
        EXPECT_EQ(Selection(P::kFactoryMonth), -1) << "month 13";
        EXPECT_EQ(Selection(P::kFactoryDay), -1) << "day 0";
        EXPECT_EQ(Selection(P::kInstallDay), 30);
    }
    ShowFresh(MediumOf(flow::kLiquid, PlateOf({121, 1, 1}, {115, 12, 1})));
    EXPECT_EQ(Page().GetCombo(P::kFactoryYear).GetItemText(Selection(P::kFactoryYear)), "2021");
}

TEST_F(WendrikProductionTest, UnreasonableMediumValuesAreRefusedButTheOtherGroupsGoOut) {
    tvx::hart::RequestWriter message;
    message.Packed("P-1", 32);
    // Zero, a negative number, a text and an empty field are refused alike. The medium group sends
    // nothing then, yet the product number still goes out, as the groups are handled separately.
    for (const char* typed : {"0", "-1", "abc", ""}) {
        SCOPED_TRACE(typed);
        ShowFresh(MediumOf(flow::kGas));
        Apply({P::kGasTemperature, typed});
        Apply({P::kProductNumber, "P-1"});
        ui::test::ExpectMessageBox(ui::kIdOk, tvx::pages::flow::kInvalidMediumText);
        PressUpdate();
        EXPECT_EQ(SentNow(), (std::vector<CommandBytes>{{17, message.ToVector()}}));
        ASSERT_FALSE(ui::test::MessageBoxes().empty());
        EXPECT_EQ(ui::test::MessageBoxes().back().text, tvx::pages::flow::kInvalidMediumText);
        EXPECT_EQ(Shown(P::kGasTemperature), "293.15000") << "refilled from the record";
    }
}

TEST_F(WendrikProductionTest, TheTotalizerResetReportsItsResult) {
    ShowFresh(MediumOf(flow::kLiquid));
    // Names a part of the text; the whole text is compared after the click.
    ui::test::ExpectMessageBox(ui::kIdOk, "操作成功");
    Click(P::kResetButton);
    EXPECT_EQ(SentNow(), (std::vector<CommandBytes>{{143, {tvx::hart::RequestGuard()[0], tvx::hart::RequestGuard()[1]}}}));
    ASSERT_FALSE(ui::test::MessageBoxes().empty());
    EXPECT_EQ(ui::test::MessageBoxes().back().text, "\"累计流量清零\"操作成功!");
    EXPECT_EQ(ui::test::MessageBoxes().back().caption, "提示");
    EXPECT_EQ(flow::TotalizerResets(Instrument().State()), 1u);
    EXPECT_TRUE(Instrument().ProgressSteps().empty());

    Instrument().ClearRecords();
    Refuse(143);
    ui::test::ExpectMessageBox(ui::kIdOk, "操作失败");
    Click(P::kResetButton);
    EXPECT_EQ(ui::test::MessageBoxes().back().text, "\"累计流量清零\"操作失败!");
    // The refused reset is sent once and not repeated, and the page does not read anything again.
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{143}));
    EXPECT_EQ(Shown(P::kLiquidDensity), "0.99800");
}

// The auxiliary program in a program folder of the test's own.
class WendrikHelperToolTest : public WendrikProductionTest {
protected:
    // Follows programFolder once a test has set it, so Program, Marker and WriteStub move to the
    // new folder together.
    std::filesystem::path Folder() const { return programFolder.empty() ? std::filesystem::path(folder.Path()) : programFolder; }
    std::filesystem::path Program() const { return Folder() / "AssistantTool" / "WendrikTool1.exe"; }
    std::filesystem::path Marker() const { return Folder() / "marker"; }
    // The stub leaves its marker in the program folder, which it finds from
    // its own path.
    void WriteStub(std::filesystem::perms perms) {
        std::filesystem::create_directories(Program().parent_path());
        // The stream is a temporary and closes at the end of this statement; a file still open for
        // writing could not be executed. The quotes around $0 keep a path with blanks in one
        // piece.
        std::ofstream(Program()) << "#!/bin/sh\necho started > \"$(dirname \"$0\")/../marker\"\n";
        // Replaces the file's mode, so the caller decides whether the stub can run: owner_all
        // includes the execute right, read and write alone do not.
        std::filesystem::permissions(Program(), perms);
    }
    std::filesystem::path programFolder;
    bool MarkerAppears() {
        // The shell creates the marker before echo writes into it, so a file that exists may still
        // be empty. The size is asked for second because file_size throws when there is no file.
        return ui::WaitServing([&] { return std::filesystem::exists(Marker()) && std::filesystem::file_size(Marker()) > 0; },
                               std::chrono::seconds(10));
    }
    tvx::plugin::testing::PrivateProgramFolder folder;
};

TEST_F(WendrikHelperToolTest, TheStubStartsAndThePageGoesOn) {
    WriteStub(std::filesystem::perms::owner_all);
    ShowFresh(MediumOf(flow::kLiquid));
    Click(P::kHelperButton);
    EXPECT_TRUE(MarkerAppears());
    EXPECT_TRUE(Instrument().Commands().empty());
    Click(P::kReadButton);
    // Six is the length of a full read: 13, 12, 172 and three times 144. The running tool must not
    // hold up the page.
    EXPECT_EQ(Instrument().Commands().size(), 6u) << "the page answers at once";
}

TEST_F(WendrikHelperToolTest, AProgramFolderWithBlanksAndShellCharactersStillStartsTheStub) {
    ShowFresh(MediumOf(flow::kLiquid));
    // From here on the program folder is one a shell would take apart.
    programFolder = std::filesystem::path(folder.Path()) / "my tools $(touch x); 'a'";
    WriteStub(std::filesystem::perms::owner_all);
    const std::string programDir = programFolder.string() + "/";
    setenv("TAVRIX_PROGRAM_DIR", programDir.c_str(), 1);
    Click(P::kHelperButton);
    EXPECT_TRUE(MarkerAppears());
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::current_path() / "x"));
    // The variable belongs to the process and outlives this test's objects, so it is set back to
    // the private folder.
    setenv("TAVRIX_PROGRAM_DIR", folder.Path().c_str(), 1);
}

TEST_F(WendrikHelperToolTest, AProgramThatCannotRunIsNamedInABox) {
    // The case without a file has to come first, since the stub written in the second pass stays
    // in the folder. That one exists but lacks the execute right.
    for (bool present : {false, true}) {
        SCOPED_TRACE(present);
        if (present) WriteStub(std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        ShowFresh(MediumOf(flow::kLiquid));
        ui::test::ExpectMessageBox(ui::kIdOk, Program().string());
        Click(P::kHelperButton);
        ASSERT_FALSE(ui::test::MessageBoxes().empty());
        EXPECT_NE(ui::test::MessageBoxes().back().text.find(Program().string()), std::string::npos);
        // A stub started in spite of the box would need a moment to leave its marker, so its
        // absence is checked after a short wait.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(std::filesystem::exists(Marker()));
    }
}

TEST(WendrikNameplateText, DecodesWhatItCanAndStopsAtTheField) {
    struct Case {
        std::array<char, 9> field;
        std::string text;
    };
    // Blanks around the text are dropped. The byte 0xFF ends it, so C and D are lost, whereas
    // 0x01, 0x7F and a 0xC3 without its following byte are skipped. The last field has no
    // terminator, and reading stops at its nine characters.
    const Case cases[] = {
        {{' ', 'a', 'b', ' ', ' ', ' ', ' ', ' ', '\0'}, "ab"},
        {{'A', 'B', static_cast<char>(0xFF), 'C', 'D', ' ', ' ', ' ', '\0'}, "AB"},
        {{'A', '\x01', 'B', static_cast<char>(0xC3), 'C', '\x7F', 'D', 'E', '\0'}, "ABCDE"},
        {{'1', '2', '3', '4', '5', '6', '7', '8', 'X'}, "12345678X"},
    };
    for (const Case& c : cases) EXPECT_EQ(P::NameplateText(c.field), c.text);
    // Whole characters only, then blanks.
    const auto bytes = P::NameplateBytes("张三ab");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "张三ab");
    const auto cut = P::NameplateBytes("abc张三");
    EXPECT_EQ(std::string(cut.begin(), cut.end()), "abc张  ");
}

// ---- 5.2 ----

class WendrikPrintHeaderTest : public WendrikServicePageTest {
protected:
    WendrikPrintHeaderTest() : WendrikServicePageTest(WendrikEntry(5, 2)) {}
    tvx::plugin::testing::PrivateProgramFolder folder;
};

TEST_F(WendrikPrintHeaderTest, TheHeaderGoesToSectionPrintAndAnotherPluginsSectionStays) {
    const std::string nalbet = "[NalbetPRINT]\r\nTitle=Nalbet title\r\nPeople=N\r\n";
    // Written before the page is opened, so that the page finds a file holding nothing but a
    // foreign section when it loads its header.
    folder.Write("Data.tva", nalbet);
    ShowFresh([](InstrumentState& s) {
        s.pvUnit = 19;
        s.rangeUnit = 19;
        s.lowerRange = 0.0f;
        s.upperRange = 1000.0f;
    });
    EXPECT_NE(Shown(tvx::pages::CPrintInfoDlg::kHeaderEdits[0]), "Nalbet title");
    EXPECT_EQ(Shown(19013), "0.000 ～ 1000.000  m3/h");
    Type(19017, "Flow report");
    Click(tvx::pages::CPrintInfoDlg::kWriteButton);
    const std::string file = folder.Read("Data.tva");
    EXPECT_NE(file.find(nalbet), std::string::npos) << "byte for byte";
    // The opening bracket matters: without it the search would already hit the end of
    // [NalbetPRINT].
    const std::size_t print = file.find("[PRINT]");
    ASSERT_NE(print, std::string::npos);
    const char* const keys[] = {"Title",   "Manufacture", "Model",   "Precision", "People",   "PeopleNo",
                                "Title01", "Title02",     "Title03", "Title04",   "Title05",  "Title06",
                                "Title07", "Title08",     "Content6", "Content7", "Content8"};
    std::size_t at = print;
    for (const char* key : keys) {
        // Each search starts behind the previous hit, so the keys must stand in just this order.
        // The line break and the equals sign pin down the whole key, so Title is not mistaken for
        // Title01.
        const std::size_t next = file.find(std::string("\n") + key + "=", at);
        ASSERT_NE(next, std::string::npos) << key;
        at = next + 1;
    }
    EXPECT_NE(file.find("\nTitle=Flow report", print), std::string::npos);
    EXPECT_EQ(std::count(file.begin(), file.end(), '['), 2) << "two sections and nothing else";
}

TEST_F(WendrikPrintHeaderTest, TheEditCursorOnlyOverTheContentFields) {
    ShowFresh();
    // Three edit fields carry cursor 19031, while the five items checked next carry 19071, so the
    // edit cursor must not spread over the whole page.
    for (int id : {19017, 19050, 19051}) EXPECT_EQ(Page().Item(id).GetCursor().id, 19031) << id;
    for (int id : {19007, 19011, 19016, 19055, 19059}) EXPECT_EQ(Page().Item(id).GetCursor().id, 19071) << id;
}

}  // namespace
}  // namespace wendrik::testing
