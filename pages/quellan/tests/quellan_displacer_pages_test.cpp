// The Quellan layer's displacer page (8.1) on a plug-in of the layer loaded
// with dlopen against its simulated instrument (TVX_LAYER_PLUGIN,
// TVX_LAYER_MODEL): the six reads, the density rows by the types, the four
// groups written 17, 18, 129 and then 145, the tag's limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "level/level_commands.h"
#include "level_fixture.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "ui/app.h"

namespace level::testing {
namespace {

using tvx::plugin::testing::Block202;
using tvx::plugin::testing::StoreBlock;

// The numbers here are dialog and control ids. A control id is looked up inside its page, so the
// same number on another page of the layer is another control.
constexpr int kLayerDisplacerPage = 19049, kLayerDisplacerWrite = 19001;
// Three triples, one after the other: entries 0 to 2, 3 to 5 and 6 to 8. A density type shows or
// hides the same place in each triple: type 0 leaves the middle ones (19017, 19030, 19132), type 1
// the outer six. Keep the order when an id is added.
constexpr std::array<int, 9> kLayerWorkingRows{19016, 19017, 19050, 19029, 19030, 19031, 19131, 19132, 19138};
// Laid out in the same triples as the working rows, so type 1 again leaves entries 0, 2, 3, 5, 6
// and 8.
constexpr std::array<int, 9> kLayerCalRows{19012, 19013, 19014, 19026, 19027, 19028, 19128, 19129, 19130};

// The installation data of 128: mounting form, working pressure, 85.0 degC,
// connection size, displacer and body material as `codes` give them.
void SetLayerInstallation(tvx::sim::InstrumentState& s, std::array<std::uint8_t, 5> codes, float temperature) {
    // Bytes that no code fills stay 255. The nameplate write sends two of them back at its end, so
    // the fill value is part of what the tests expect.
    std::array<std::uint8_t, tvx::sim::pressure::kMaterialCount> install{};
    install.fill(255);
    install[0] = codes[0];
    install[1] = codes[1];
    Bytes t = FloatBytes(temperature);
    // The float takes bytes 2 to 5, which is why the third code lands on byte 6. With {1, 2, 0, 3,
    // 4} and 85.0 the block is 1, 2, four float bytes, 0, 3, 4, then 255s.
    std::copy(t.begin(), t.end(), install.begin() + 2);
    install[6] = codes[2];
    install[7] = codes[3];
    install[8] = codes[4];
    tvx::sim::pressure::SetMaterials(s, install);
}

// Stores a record whose values all differ, so a field filled from the wrong place shows up: height
// 812.5, density A 0.75, density B 1.25. The two types come from the caller because they decide
// which density rows are visible.
void SetLayerDisplacer(tvx::sim::InstrumentState& s, std::uint8_t measureType, std::uint8_t calType) {
    tvx::sim::level::DisplacerRecord d;
    d.height = 812.5f;
    d.densityA = 0.75f;
    d.densityB = 1.25f;
    d.measureType = measureType;
    tvx::sim::level::SetDisplacer(s, d);
    // The calibration type lives in block 2 and its two densities in block 23, apart from the
    // displacer record. That is why the page needs two 202 reads.
    StoreBlock(s, 2, calType, 0);
    StoreBlock(s, 23, 0, 0, 0.8f, 1.1f);
}

// Prepares the simulated instrument before a page is shown, since the page fills itself from what
// it reads then. Tests that need another state change it first and call Show afterwards; edits
// then go through the real controls and the write button.
class LayerDisplacerTest : public LevelFixture<>, public ::testing::WithParamInterface<LevelPlugin> {
protected:
    LayerDisplacerTest() : LevelFixture<>(GetParam()) {
        host.State().tag = "LT-7";
        SetLayerInstallation(host.State(), {1, 2, 0, 3, 4}, 85.0f);
        SetLayerDisplacer(host.State(), 0, 0);
    }
    static void Enter(int control, const std::string& text) { Page(kLayerDisplacerPage).Child(control).SetText(text); }
    // Gives -1 when no item is selected, which is how the page shows a code that has no item in
    // its list.
    static int Selection(int control) { return ui::ComboBox(Page(kLayerDisplacerPage).Child(control)).GetCurSel(); }
    static bool Visible(int control) { return Page(kLayerDisplacerPage).Child(control).IsVisible(); }
    // Gives the body of the first request with this command. An empty result means either that the
    // command was not sent or that it went out without data, so check the command list as well
    // when that matters.
    Bytes RequestOf(int command) const {
        for (const CommandBytes& c : Sent())
            if (c.first == command) return c.second;
        return {};
    }
};

// The two 202 requests differ only in the block they ask for, 2 and then 23, so the whole list is
// compared with bodies and order. The values on the page must then match what the fixture's
// constructor stored.
TEST_P(LayerDisplacerTest, ThePageReadsSixCommandsAndShowsTheRecord) {
    ASSERT_TRUE(Show(8, 1, kLayerDisplacerPage, true));
    // One progress run of six steps, one step for each command in the list below.
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{6}));
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{12, {}}, {13, {}}, {128, {}}, {144, {}}, {202, Block202(2)},
                                                  {202, Block202(23)}}));
    EXPECT_EQ(Shown(kLayerDisplacerPage, 19007), host.State().message);
    EXPECT_EQ(Shown(kLayerDisplacerPage, 19009), "LT-7");
    EXPECT_EQ(Shown(kLayerDisplacerPage, 19011), "812.500");
    EXPECT_EQ(Shown(kLayerDisplacerPage, 19008), "85.000");
    EXPECT_EQ(Shown(kLayerDisplacerPage, 19018), "外浮筒侧底安装式");
    EXPECT_EQ(Shown(kLayerDisplacerPage, 19019), "4.0MPa");
    EXPECT_EQ(Shown(kLayerDisplacerPage, 19032), "PN50");
    EXPECT_EQ(Shown(kLayerDisplacerPage, 19033), "Ti");
    EXPECT_EQ(Shown(kLayerDisplacerPage, 19034), "Ti");
    // Measuring type 0 uses the middle row, which holds density B (1.25). Density A (0.75) is read
    // too but has no visible row here.
    EXPECT_EQ(Shown(kLayerDisplacerPage, 19017), "1.250");
    EXPECT_EQ(Shown(kLayerDisplacerPage, 19015), "液位");
    EXPECT_EQ(Shown(kLayerDisplacerPage, 19013), "1.100");
    // For each id the expected visibility is computed, so the test catches a row that stays
    // visible as well as one that is missing.
    for (int id : kLayerWorkingRows) EXPECT_EQ(Visible(id), id == 19017 || id == 19030 || id == 19132) << id;
    EXPECT_TRUE(boxes.empty());
}

TEST_P(LayerDisplacerTest, TheDensityRowsFollowTheTypes) {
    // The two vectors list the ids that must be visible; the rest of the nine must be hidden. An
    // empty vector therefore means that the whole block of rows is gone.
    struct Case {
        std::uint8_t measureType, calType;
        const char* calText;
        std::vector<int> workingShown, calShown;
    };
    // The last case takes types past the ones with a name: all rows are shown, the text says
    // unknown and the type list has no selection.
    const Case cases[] = {
        {1, 1, "界位", {19016, 19050, 19029, 19031, 19131, 19138}, {19012, 19014, 19026, 19028, 19128, 19130}},
        {2, 2, "密度", {}, {}},
        {3, 5, "未知", {kLayerWorkingRows.begin(), kLayerWorkingRows.end()}, {kLayerCalRows.begin(), kLayerCalRows.end()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.measureType));
        SetLayerDisplacer(host.State(), c.measureType, c.calType);
        ASSERT_TRUE(Show(8, 1, kLayerDisplacerPage));
        EXPECT_EQ(Shown(kLayerDisplacerPage, 19015), c.calText);
        // The list has an item for types 0 to 2, so type 3 must give -1 and not the nearest item.
        EXPECT_EQ(Selection(19045), c.measureType <= 2 ? c.measureType : -1);
        for (int id : kLayerWorkingRows)
            EXPECT_EQ(Visible(id), std::count(c.workingShown.begin(), c.workingShown.end(), id) == 1) << id;
        for (int id : kLayerCalRows)
            EXPECT_EQ(Visible(id), std::count(c.calShown.begin(), c.calShown.end(), id) == 1) << id;
        // Unloading ends the round, so the next Show starts the plug-in again and reads the newly
        // stored types.
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_P(LayerDisplacerTest, AFailedReadShowsOneBoxAndFillsFromTheRecord) {
    LoadAndStart();
    // The refusal is set after the start, so it meets the page's own 144 and not the start
    // sequence. The tag comes from 13, which is read before 144, and so must still appear.
    host.Model().refusals.refuse(144, tvx::sim::rc::kInvalidSelection);
    AnswerBox();
    library->setBtnDown(8, 1);
    ASSERT_EQ(boxes.size(), 1u);
    // rfind with position 0 tests only the beginning of the text, so the box may add details after
    // the common message.
    EXPECT_EQ(boxes[0].text.rfind(kReadFailure, 0), 0u) << boxes[0].text;
    EXPECT_TRUE(Page(kLayerDisplacerPage).IsVisible());
    EXPECT_EQ(Shown(kLayerDisplacerPage, 19009), "LT-7");
}

TEST_P(LayerDisplacerTest, AfterAFailedReadAGroupCarryingWhatItDidNotReadIsRefusedAndSendsNothing) {
    // Before, each of these sent its group with what the record held
    // around the typed value: 18 with the descriptor blank and the date
    // 00/00/1900, 129 with the other lists' codes and the working
    // temperature 0.
    struct Case {
        const char* what;
        // The command left unanswered while the page is shown. It need not be the one that reads
        // the edited field: silence on 12 leaves the result of 128 missing too.
        int silent;
        int field;
        const char* typed;   // a text, or a list's item index
        int write;
    };
    const Case cases[] = {
        {"13: the tag", 13, 19009, "LT-8", 18},
        {"128: the mounting form", 128, 19018, "2", 129},
        {"12: the mounting form, nothing after 12 read", 12, 19018, "2", 129},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Silent during the page's show only: the start read the identity.
        LoadAndStart();
        host.SetSilent({c.silent});
        AnswerBox();
        library->setBtnDown(8, 1);
        // The instrument answers again before the write. The missing write must then come from the
        // page's own check of what it has read, not from a mute instrument.
        host.SetSilent({});
        host.ClearRecords();
        ASSERT_EQ(boxes.size(), 1u) << "the show's read failure";
        // Both other cases leave 128 unread, so its fields must be blank and its lists without
        // selection instead of showing zeros or first items.
        if (c.silent != 13) {
            EXPECT_EQ(Shown(kLayerDisplacerPage, 19008), "") << "the working temperature";
            for (int id : {19018, 19019, 19032, 19033, 19034}) EXPECT_EQ(Selection(id), -1) << id;
        }
        if (c.field == 19018) {
            ASSERT_TRUE(ui::test::Select(Page(kLayerDisplacerPage).Child(c.field), std::stoi(c.typed)));
        } else {
            Enter(c.field, c.typed);
        }
        AnswerBox();
        ASSERT_TRUE(Press(kLayerDisplacerPage, kLayerDisplacerWrite));
        EXPECT_EQ(Count(c.write), 0u);
        // The first box came from the show and the second from the press, so the count is two.
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[1].text.rfind(kReadFailure, 0), 0u) << boxes[1].text;
        // The records of the boxes add up over the rounds; without this the next round's count of
        // one would fail.
        boxes.clear();
        ASSERT_TRUE(EndAndUnload());
    }
}

// The nameplate is written as a whole. The body must hold the new pressure item 5 between the
// mounting form and the temperature as read, with the other codes and the two 255s unchanged, 11
// bytes in all.
TEST_P(LayerDisplacerTest, OnlyTheWorkingPressureWritesTheNameplateAlone) {
    ASSERT_TRUE(Show(8, 1, kLayerDisplacerPage));
    ASSERT_TRUE(ui::test::Select(Page(kLayerDisplacerPage).Child(19019), 5));
    ASSERT_TRUE(Press(kLayerDisplacerPage, kLayerDisplacerWrite));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{1}));
    EXPECT_EQ(host.Commands(), (std::vector<int>{129}));
    Bytes expected{1, 5};
    const Bytes t = FloatBytes(85.0f);
    expected.insert(expected.end(), t.begin(), t.end());
    expected.insert(expected.end(), {0, 3, 4, 255, 255});
    EXPECT_EQ(RequestOf(129), expected);
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
}

// Mounting code 7 has no list item, so the selection is -1. Typing a new temperature forces the
// nameplate out, and its first byte must be the 7 that was read, not something made from the empty
// selection.
TEST_P(LayerDisplacerTest, AMountingCodeBeyondItsListGoesBackAsRead) {
    SetLayerInstallation(host.State(), {7, 2, 0, 3, 4}, 85.0f);
    ASSERT_TRUE(Show(8, 1, kLayerDisplacerPage));
    EXPECT_EQ(Selection(19018), -1);
    Enter(19008, "60");
    ASSERT_TRUE(Press(kLayerDisplacerPage, kLayerDisplacerWrite));
    const Bytes sent = RequestOf(129);
    ASSERT_EQ(sent.size(), 11u);
    EXPECT_EQ(sent[0], 7);
    EXPECT_EQ(Bytes(sent.begin() + 2, sent.begin() + 6), FloatBytes(60.0f));
}

TEST_P(LayerDisplacerTest, ALevelWriteKeepsTheLightDensityAsRead) {
    ASSERT_TRUE(Show(8, 1, kLayerDisplacerPage));
    Enter(19017, "0.8");
    ASSERT_TRUE(Press(kLayerDisplacerPage, kLayerDisplacerWrite));
    EXPECT_EQ(host.Commands(), (std::vector<int>{145}));
    // The guard, 49, the height, 91, density A as read, 91, the typed density B, the type.
    Bytes expected = Guard();
    // Appends one value as a unit byte and four float bytes, so three calls add 15 bytes after the
    // guard.
    const auto put = [&expected](std::uint8_t unit, float value) {
        expected.push_back(unit);
        const Bytes b = FloatBytes(value);
        expected.insert(expected.end(), b.begin(), b.end());
    };
    put(49, 812.5f);
    put(91, 0.75f);
    put(91, 0.8f);
    expected.push_back(0);
    EXPECT_EQ(RequestOf(145), expected);
}

// All four groups are changed, so the progress counts four steps. The refused 17 does not stop 18
// and 129, but 145 is left out, which leaves three commands sent.
TEST_P(LayerDisplacerTest, ARefusedProductNumberLetsTheTagAndNameplateRunButNotTheParameters) {
    ASSERT_TRUE(Show(8, 1, kLayerDisplacerPage));
    Enter(19007, "P-100");
    Enter(19009, "LT-8");
    Enter(19008, "70");
    Enter(19011, "900");
    host.Model().refusals.refuse(17, tvx::sim::rc::kInvalidSelection);
    ui::test::ExpectMessageBox(ui::kIdOk, "命令发送失败!");
    ASSERT_TRUE(Press(kLayerDisplacerPage, kLayerDisplacerWrite));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{4}));
    EXPECT_EQ(host.Commands(), (std::vector<int>{17, 18, 129}));
    ASSERT_EQ(ui::test::MessageBoxes().size(), 1u);
    EXPECT_EQ(ui::test::MessageBoxes()[0].caption, "警告");
    const Bytes tag = RequestOf(18);
    // The tag goes out with descriptor and date: 6 + 12 + 3 bytes. Eight characters packed at six
    // bits each make the 6 bytes compared below.
    ASSERT_EQ(tag.size(), 21u);
    Bytes packed;
    tvx::sim::wire::PutPacked(packed, "LT-8", 8);
    EXPECT_EQ(Bytes(tag.begin(), tag.begin() + 6), packed);
    // Only the first four characters are compared, so blanks that pad the tag to eight do not
    // matter.
    EXPECT_EQ(host.State().tag.substr(0, 4), "LT-8");
}

TEST_P(LayerDisplacerTest, ANinthTagCharacterIsRefusedAndEightKept) {
    ASSERT_TRUE(Show(8, 1, kLayerDisplacerPage));
    // The expected box is registered before the text is set, because the limit is checked as the
    // text changes and not when the write button is pressed.
    ui::test::ExpectMessageBox(ui::kIdOk, "提示: 位号最多8个字符!");
    Enter(19009, "ABCDEFGHI");
    EXPECT_EQ(Shown(kLayerDisplacerPage, 19009), "ABCDEFGH");
    ASSERT_EQ(ui::test::MessageBoxes().size(), 1u);
    EXPECT_EQ(ui::test::MessageBoxes()[0].caption, "提示");
}

TEST_P(LayerDisplacerTest, NonNumericValuesAreRefusedBeforeAnything) {
    // An empty density counts as not a number, just like letters. Each round spoils one field
    // only, so each of the three fields is shown to be checked by itself.
    for (const auto& [control, text] : {std::pair{19011, "abc"}, std::pair{19017, ""}, std::pair{19008, "x"}}) {
        SCOPED_TRACE(control);
        ASSERT_TRUE(Show(8, 1, kLayerDisplacerPage));
        Enter(control, text);
        ui::test::ExpectMessageBox(ui::kIdOk, kUnreasonable);
        ASSERT_TRUE(Press(kLayerDisplacerPage, kLayerDisplacerWrite));
        EXPECT_TRUE(host.Commands().empty());
        ASSERT_TRUE(EndAndUnload());
    }
}

// The tag and the nameplate fields stay open to editing, but the write button 19001 is among the
// disabled controls. The flag is set before the show, which is when the page takes it up.
TEST_P(LayerDisplacerTest, WriteProtectionDisablesTheParametersAndWrite) {
    host.State().writeProtect = 1;
    ASSERT_TRUE(Show(8, 1, kLayerDisplacerPage));
    for (int id : {19001, 19011, 19007, 19016, 19017, 19050, 19045})
        EXPECT_FALSE(Enabled(kLayerDisplacerPage, id)) << id;
    for (int id : {19009, 19008, 19018, 19019, 19032, 19033, 19034, 19000})
        EXPECT_TRUE(Enabled(kLayerDisplacerPage, id)) << id;
}

// The suffix of each test name is the plug-in's word. GoogleTest needs it to be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Plugin, LayerDisplacerTest, ::testing::Values(LevelPlugin{TVX_LAYER_PLUGIN, TVX_LAYER_MODEL}),
                         [](const ::testing::TestParamInfo<LevelPlugin>& info) { return info.param.word; });

}  // namespace
}  // namespace level::testing
