// Wendrik's pages of menus 4.2, 6 and 7.2 in-process, each at its entry of
// the plug-in's profile against the simulated float flowmeter: the zero
// trim in the PV's flow unit, the materials, the self-test, the key test's
// lamps and the operating instructions.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "controls/message_box.h"
#include "flow/flow_commands.h"
#include "pressure/pressure_commands.h"
#include "profile.h"
#include "tvx/pages/flow/flow_conversion.h"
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

PageSetup WendrikEntry(int button, int sub) {
    const tvx::plugin::PluginProfile p = Profile();
    return {*p.Find(button, sub), p.resourceModules, "Wendrik", "wendrik", 0, p.decoder, p.units};
}

class WendrikServicePageTest : public PageHarness {
protected:
    using PageHarness::PageHarness;

    bool Enabled(int id) { return Page().Item(id).IsEnabled(); }
    int Selection(int id) { return Page().GetCombo(id).GetCurSel(); }
    void Click(int id) { ASSERT_TRUE(ui::test::Click(Page(), id)) << id; }
    void Type(int id, const std::string& text) { Page().Item(id).SetText(text); }
    void ShowFresh(const InstrumentSetup& instrument = {}) {
        Open(instrument);
        Show();
        Instrument().ClearRecords();
    }
    std::vector<CommandBytes> SentNow() { return tvx::plugin::testing::SentWithData(Instrument()); }
    // The next plug-in box answered with `button` and its text noted.
    void AnswerBox(int button = controls::kMessageBoxMiddleId) {
        ui::test::OnModal(controls::kMessageBoxDialogId, [this, button](ui::Dialog& box) {
            boxes.push_back(box.GetItemText(controls::kMessageBoxTextId));
            ui::test::Click(box, button);
        });
    }
    void Refuse(int command) {
        Instrument().Model().refusals.refuse(static_cast<std::uint8_t>(command), tvx::sim::rc::kInvalidSelection);
    }
    std::vector<std::string> boxes;
};

// ---- 4.2 ----

constexpr int kZero = 19000, kTrimRead = 19001, kTrimDownload = 19002;
constexpr int kTrimState = 19007, kTrimValue = 19008, kTrimUnit = 19024;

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
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{1, 144, 144}));
    EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{3}));
    const std::vector<CommandBytes> sent = SentNow();
    EXPECT_EQ(sent[1].second, (Bytes{0}));
    EXPECT_EQ(sent[2].second, (Bytes{0})) << "the record of the medium the first answer named";
    EXPECT_EQ(Shown(kTrimUnit), "kg/h");
    EXPECT_EQ(Shown(kTrimValue), "");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(WendrikZeroTrimTest, TheReadShowsBlockNineAsAFlowInThePvUnit) {
    struct Case {
        std::uint8_t flags;
        const char* state;
    };
    for (const Case& c : {Case{0x20, "已校准"}, Case{0x01, "未校准"}}) {
        SCOPED_TRACE(c.state);
        ShowFresh(Liquid(75, 1.0f, 0.25f, c.flags));
        Click(kTrimRead);
        EXPECT_EQ(SentNow(), (std::vector<CommandBytes>{{202, Block202(0)}, {202, Block202(9)}}));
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
    inputs.gasFactor = tvx::pages::flow::GasFactor(0.5f, temperature);
    const float stored = *tvx::pages::flow::ToCalibrationFlow(19, 0.5f, inputs);
    EXPECT_NEAR(stored, 2.5f, 1e-4f);
    Type(kTrimValue, "0.5");
    Click(kTrimDownload);
    EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{6}));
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
        ui::test::ExpectMessageBox(ui::kIdOk, c.refusal);
        Type(kTrimValue, c.typed);
        Click(kTrimDownload);
        EXPECT_TRUE(Instrument().Commands().empty());
        ASSERT_FALSE(ui::test::MessageBoxes().empty());
        EXPECT_EQ(ui::test::MessageBoxes().back().text, c.refusal);
    }
}

TEST_F(WendrikZeroTrimTest, WithoutADensityTheReadShowsAnEmptyValue) {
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
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{43, 202, 202}));

    Instrument().ClearRecords();
    AnswerBox(controls::kMessageBoxRightId);
    Click(kZero);
    EXPECT_TRUE(Instrument().Commands().empty());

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
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{201, 202, 201, 201, 202, 202}));
}

TEST_F(WendrikZeroTrimTest, AFailedShowingReadKeepsTheInputsOfTheLastGoodOne) {
    ShowFresh(Liquid(75, 2.0f, 0.25f, 0));
    Refuse(144);
    AnswerBox();
    Show();
    EXPECT_EQ(boxes.size(), 1u);
    Click(kTrimRead);
    EXPECT_EQ(Shown(kTrimValue), "500.000") << "density 2.0 of the first read";
}

// ---- 6.1 ----

constexpr int kMaterialsUpdate = 19001;

InstrumentSetup MaterialBytes(std::array<std::uint8_t, 11> bytes) {
    return [bytes](InstrumentState& s) { tvx::sim::pressure::SetMaterials(s, bytes); };
}

class WendrikMaterialsTest : public WendrikServicePageTest {
protected:
    WendrikMaterialsTest() : WendrikServicePageTest(WendrikEntry(6, 1)) {}
};

TEST_F(WendrikMaterialsTest, EachListShowsItsByteByTheFlowCodes) {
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
    NameSection("Wendrik_NO_SUCH_SECTION");
    ShowFresh(MaterialBytes({12, 0, 10, 1, 2, 2, 2, 2, 1, 1, 2}));
    for (int id : {19018, 19019, 19032, 19042, 19043, 19044, 19045}) {
        const ui::ComboBox list = Page().GetCombo(id);
        ASSERT_GT(list.GetCount(), 0) << id;
        for (int k = 0; k < list.GetCount(); ++k) EXPECT_EQ(list.GetItemText(k), "Not found") << id << " " << k;
    }
}

TEST_F(WendrikMaterialsTest, AnUpdateWritesElevenBytesWithTheFixedOnes) {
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
    EXPECT_EQ(before[0], "正常");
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
    tvx::pages::CThreeKeyTestDlg& KeyPage() { return dynamic_cast<tvx::pages::CThreeKeyTestDlg&>(Page()); }
};

TEST_F(WendrikKeyTestTest, ComingBackShowsTheLampsReleasedAndTheTextsAsTheyWere) {
    ShowFresh([](InstrumentState& s) { tvx::sim::pressure::ScriptKeyBytes(s, {{0x14, 0, 0, 0, 0}}); });
    Click(tvx::pages::CThreeKeyTestDlg::kStartButton);
    ASSERT_TRUE(ui::WaitServing([&] { return KeyPage().Lamp(0).Pressed(); }, std::chrono::seconds(10)));
    EXPECT_FALSE(KeyPage().Lamp(1).Pressed());
    KeyPage().StopWorker();   // what a page switch does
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

}  // namespace
}  // namespace wendrik::testing
