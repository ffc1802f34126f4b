// Page 7.1 in-process against the simulated instrument's calibration-block
// store: the download sequence, its refusals, the read-back and the
// untouched-value rule, the spread and the acquisition.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "controls/message_box.h"
#include "pressure/pressure_commands.h"
#include "tvx/hart/hart_callbacks.h"
#include "tvx/hart/request_keys.h"
#include "tvx/pages/user_trim_dlg.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "tvx/plugin/testing/page_harness.h"
#include "tvx/texts/texts.h"

namespace tvx::pages {
namespace {

using plugin::testing::PageSetup;
using sim::InstrumentState;
namespace simp = sim::pressure;
using plugin::testing::Block201;
using plugin::testing::Block202;
using plugin::testing::CommandBytes;
using plugin::testing::SentWithData;
using plugin::testing::StoreBlock;

// The page with the popup replaced by a scripted answer.
class ScriptedTrim : public CUserTrimDlg {
public:
    using CUserTrimDlg::CUserTrimDlg;
    // Empty until a test sets it, which the page sees as a cancelled popup.
    std::optional<double> answer;
    int captures = 0;

protected:
    // Counts the call whatever the answer, so a test can tell a cancelled popup from one that was
    // not opened.
    std::optional<double> Capture() override {
        ++captures;
        return answer;
    }
};

class UserTrimPageTest : public plugin::testing::PageHarness {
protected:
    using P = CUserTrimDlg;
    // Passes no options, so this file checks the page's defaults.
    UserTrimPageTest()
        : PageHarness(PageSetup{{7, 1, P::kDialogId, "CUserTrimDlg", &plugin::MakePage<ScriptedTrim>},
                                {"pages", "framework"},
                                "Kestrin_RP"}) {}
    ScriptedTrim& Trim() { return dynamic_cast<ScriptedTrim&>(Page()); }

    // Shows the page, chooses n points and types both columns.
    void Enter(const std::vector<std::string>& collected, const std::vector<std::string>& standard) {
        Show();
        // Two points are index 0, hence the minus 2. Both lists need the same length, from two to
        // five entries. A failed ASSERT here leaves only this helper, and the calling test goes
        // on.
        ASSERT_TRUE(ui::test::Select(Page().GetCombo(P::kCount), static_cast<int>(collected.size()) - 2));
        for (std::size_t i = 0; i < collected.size(); ++i) {
            Page().SetItemText(P::kCollected[i], collected[i]);
            Page().SetItemText(P::kStandard[i], standard[i]);
        }
    }
    // Answers the next plug-in box with `button` (0: Escape), keeping its text.
    void AnswerBox(int button) {
        // Queues a handler for the next box, so it must come before the click that opens it. The
        // text is read before the box is closed.
        ui::test::OnModal(controls::kMessageBoxDialogId, [this, button](ui::Dialog& box) {
            boxTexts.push_back(box.GetItemText(controls::kMessageBoxTextId));
            if (button == 0) ui::test::PressKey(box.GetWindow(), ui::Key::Escape);
            else ui::test::Click(box, button);
        });
    }
    std::vector<CommandBytes> Sent() { return SentWithData(Instrument()); }
    std::vector<std::string> boxTexts;
};

TEST_F(UserTrimPageTest, ADownloadOfThreePointsWritesTheBlocksInOrder) {
    // 0x3D has bits that the mask 0xC3 must clear, and 0x03 has the direction bit 0x02 set, so the
    // test can see both change.
    Open([](InstrumentState& s) { StoreBlock(s, 0, 0x3D, 0x03); });
    // Falling standards with rising collected values: direction 0.
    Enter({"1.0", "2.0", "3.0"}, {"30", "20", "10"});
    // Drops the commands sent while the page was shown, leaving only those of the download.
    Instrument().ClearRecords();
    AnswerBox(controls::kMessageBoxLeftId);
    ui::test::Click(Page(), P::kDownloadButton);
    // The first flags write takes the calibrated bit 0x04 away, 0x3D & 0xC3 = 0x01, before count
    // and points change. The flags are then read again, and 0x05 goes out only after the last
    // point. The second byte becomes 0x01, as rising collected values clear bit 0x02.
    const std::vector<CommandBytes> expected{
        {202, Block202(0)},
        {201, Block201(0, 0x3D & 0xC3, 0x03)},
        {201, Block201(3, 3, 0)},
        {201, Block201(5, 0, 0, std::array<float, 3>{1.0f, 30.0f, 0.0f})},
        {201, Block201(5, 1, 0, std::array<float, 3>{2.0f, 20.0f, 0.0f})},
        {201, Block201(5, 2, 0, std::array<float, 3>{3.0f, 10.0f, 0.0f})},
        {202, Block202(0)},
        {201, Block201(0, (0x3D & 0xC3) | 0x04, 0x01)},
        {201, Block201(251, 0, 0)},
        {201, Block201(255, 0, 0)},
    };
    EXPECT_EQ(Sent(), expected);
    // The total equals the ten commands listed above.
    EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{10}));
    EXPECT_EQ(Shown(P::kInfo), "已经过3点用户校准");
    EXPECT_EQ(boxTexts, (std::vector<std::string>{texts::GetLangText("IDD_TRIMWARN", "IDW_TRIMWARNING3")}));
}

TEST_F(UserTrimPageTest, FallingCollectedValuesSetTheDirectionBitInPvUnits) {
    Open([](InstrumentState& s) {
        s.rangeUnit = 12;
        // Starts with bit 0x02 clear, so finding it set afterwards is the download's doing.
        StoreBlock(s, 0, 0x00, 0x01);
    });
    // The collected values fall while the standards rise. Together with the test above, this shows
    // that the collected column decides the direction.
    Enter({"3", "2"}, {"10", "20"});
    Instrument().ClearRecords();
    AnswerBox(controls::kMessageBoxLeftId);
    ui::test::Click(Page(), P::kDownloadButton);
    const auto sent = Sent();
    // Read, flags, count, two points, read, flags, 251 and 255 make nine, which puts the second
    // flags write at index 6.
    ASSERT_EQ(sent.size(), 9u);
    EXPECT_EQ(sent[5].second, Block202(0));
    // The flags go from 0x00 to 0x04 for calibrated, and the second byte from 0x01 to 0x03 with
    // the direction bit.
    EXPECT_EQ(sent[6].second, Block201(0, 0x04, 0x03));
}

TEST_F(UserTrimPageTest, AFailureMidwayStopsAndEmptiesTheInformation) {
    Open([](InstrumentState& s) { StoreBlock(s, 0, 0x04, 0); });
    Enter({"1", "2", "3"}, {"10", "20", "30"});
    // An old text in the field, so that finding it empty later shows the failure cleared it.
    Page().SetItemText(P::kInfo, "earlier");
    // The flags are the first 201, the count the second, so the third carries the first point.
    Instrument().Model().refusals.refuse(201, sim::rc::kInvalidSelection, 3);   // the first point
    Instrument().ClearRecords();
    // Two boxes follow each other: the question, agreed to with the left button, then the failure
    // notice with its one button.
    AnswerBox(controls::kMessageBoxLeftId);
    AnswerBox(controls::kMessageBoxMiddleId);
    ui::test::Click(Page(), P::kDownloadButton);
    // The refused command is recorded as well, and nothing is sent after it: the remaining points,
    // the calibrated flag and the closing blocks are all left out.
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{202, 201, 201, 201}));
    ASSERT_EQ(boxTexts.size(), 2u);
    EXPECT_EQ(boxTexts[1], P::kFailedText);
    EXPECT_EQ(Shown(P::kInfo), "");
}

TEST_F(UserTrimPageTest, RefusalsSendNothing) {
    struct Case {
        const char* what;
        std::uint8_t pvUnit;
        std::vector<std::string> collected, standard;   // empty: no count chosen
        std::string text;                               // the box's text
        // Overridden only by the cases that pass every check and reach the question itself.
        int answer = controls::kMessageBoxMiddleId;   // a notice's one button
    };
    const std::string warn1 = texts::GetLangText("IDD_TRIMWARN", "IDW_TRIMWARNING1");
    const std::string warn2 = texts::GetLangText("IDD_TRIMWARN", "IDW_TRIMWARNING2");
    const std::string warn3 = texts::GetLangText("IDD_TRIMWARN", "IDW_TRIMWARNING3");
    // Each row fails one check, except the last two, which decline the question. 1e40 parses as a
    // double but lies beyond the largest float, about 3.4e38. Equal neighbours such as 2, 2 are
    // not strictly monotonic, and 1.0, 2.0, 1.5 turns back on itself.
    const Case cases[] = {
        {"special unit, no count", 253, {}, {}, P::kSpecialUnitText},
        {"special unit", 253, {"1", "2"}, {"1", "2"}, P::kSpecialUnitText},
        {"an empty point", 12, {"1", ""}, {"1", "2"}, warn1},
        {"a point that is not a number", 12, {"1", "2"}, {"1", "x"}, warn1},
        {"standards not strictly monotonic", 12, {"1", "2", "3"}, {"1", "2", "2"}, P::kStandardText},
        {"collected 1.0, 2.0, 1.5", 12, {"1.0", "2.0", "1.5"}, {"1", "2", "3"}, warn2},
        // Numbers as doubles that are none as the floats sent.
        // 1e40 is no number a float holds: refused as an entry that is none.
        {"a standard of 1e40 in the last row", 12, {"1", "2", "3"}, {"1", "2", "1e40"}, warn1},
        {"a collected 1e40 in the last row", 12, {"1", "2", "1e40"}, {"1", "2", "3"}, warn1},
        {"\"exit\" at the question", 12, {"1", "2"}, {"1", "2"}, warn3, controls::kMessageBoxRightId},
        {"Escape at the question", 12, {"1", "2"}, {"1", "2"}, warn3, 0},
    };
    for (const Case& c : cases) {
        // Opening anew for each case sets its unit and leaves no typed values from the case
        // before.
        Open([&](InstrumentState& s) { s.rangeUnit = c.pvUnit; });
        boxTexts.clear();
        if (c.collected.empty()) Show();
        else Enter(c.collected, c.standard);
        Instrument().ClearRecords();
        AnswerBox(c.answer);
        ui::test::Click(Page(), P::kDownloadButton);
        // Not even the flags are read until the checks are passed and the question is agreed to.
        EXPECT_TRUE(Instrument().Commands().empty()) << c.what;
        // Comparing the whole list also proves that just one box came: the first failed check ends
        // the download.
        EXPECT_EQ(boxTexts, (std::vector<std::string>{c.text})) << c.what;
        EXPECT_TRUE(ui::test::ScriptsDone()) << c.what;
    }
    // The close box at the question.
    Open();
    Enter({"1", "2"}, {"1", "2"});
    Instrument().ClearRecords();
    // Needs its own handler, as AnswerBox knows only buttons and Escape.
    ui::test::OnModal(controls::kMessageBoxDialogId, [](ui::Dialog& box) { ui::test::CloseBox(box.GetWindow()); });
    ui::test::Click(Page(), P::kDownloadButton);
    EXPECT_TRUE(Instrument().Commands().empty());
    // No count and a kPa unit: nothing at all.
    Open();
    Show();
    Instrument().ClearRecords();
    ui::test::Click(Page(), P::kDownloadButton);
    EXPECT_TRUE(Instrument().Commands().empty());
    EXPECT_TRUE(ui::test::ScriptsDone());
}

TEST_F(UserTrimPageTest, AnUncalibratedInstrumentShowsFivePointsDisabled) {
    Open([](InstrumentState& s) {
        // Bit 0x04 is clear, so the points below are leftovers to be shown but not a calibration.
        StoreBlock(s, 0, 0x01, 0);
        for (std::uint8_t i = 0; i < 5; ++i) StoreBlock(s, 5, i, 0, i + 0.5f, 10.0f * i);
    });
    Show();
    Instrument().ClearRecords();
    ui::test::Click(Page(), P::kReadButton);
    // Two reads come first, then one for each of the five points; the progress total counts the
    // five.
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{202, 202, 202, 202, 202, 202, 202}));
    EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{5}));
    EXPECT_EQ(Shown(P::kInfo), P::kNotCalibratedText);
    // Values read back show six significant digits: 4.5 becomes 4.50000 and 40 becomes 40.0000.
    EXPECT_EQ(Shown(P::kCollected[4]), "4.50000");
    EXPECT_EQ(Shown(P::kStandard[4]), "40.0000");
    // The rows hold values but stay closed in all three columns, because no count is in force.
    for (int i = 0; i < P::kPoints; ++i) {
        EXPECT_FALSE(Page().Item(P::kCollected[i]).IsEnabled()) << i;
        EXPECT_FALSE(Page().Item(P::kStandard[i]).IsEnabled()) << i;
        EXPECT_FALSE(Page().Item(P::kAcquire[i]).IsEnabled()) << i;
    }
}

TEST_F(UserTrimPageTest, OnePointCalibratedShowsOneRowWithoutACount) {
    Open([](InstrumentState& s) {
        StoreBlock(s, 0, 0x04, 0);
        // A count of one is valid in the instrument but has no entry in the list, which starts at
        // two. The selection therefore stays at -1 while the first row still opens.
        StoreBlock(s, 3, 1, 0);
        StoreBlock(s, 5, 0, 0, 1.0f, 2.0f);
    });
    Show();
    ui::test::Click(Page(), P::kReadButton);
    EXPECT_EQ(Shown(P::kInfo), "已经过1点用户校准");
    EXPECT_EQ(Page().GetCombo(P::kCount).GetCurSel(), -1);
    // The limit field stays closed here although a row is open.
    EXPECT_FALSE(Page().Item(P::kUpper).IsEnabled());
    EXPECT_TRUE(Page().Item(P::kCollected[0]).IsEnabled());
    EXPECT_TRUE(Page().Item(P::kAcquire[0]).IsEnabled());
    EXPECT_FALSE(Page().Item(P::kCollected[1]).IsEnabled());
}

TEST_F(UserTrimPageTest, AValueLeftUntouchedGoesBackAsRead) {
    struct Case {
        const char* what;
        // What decides is the text, not whether the field was touched: the same text typed again
        // counts as unchanged.
        std::string typed;   // into point 1's collected field; empty: untouched
        // 1.234567 shows as 1.23457. Parsing that text would send a slightly different float, so
        // the value held from the read has to go back instead.
        float sent;          // kPa
    };
    const Case cases[] = {
        {"untouched", "", 1.234567f},
        {"retyped the same", "1.23457", 1.234567f},
        {"edited", "1.5", 1.5f},
    };
    for (const Case& c : cases) {
        Open([](InstrumentState& s) {
            StoreBlock(s, 0, 0x04, 0);
            StoreBlock(s, 3, 2, 0);
            // Has more digits than the field shows, which is what makes a loss by rounding
            // visible.
            StoreBlock(s, 5, 0, 0, 1.234567f, 10.0f);
            StoreBlock(s, 5, 1, 0, 2.0f, 20.0f);
        });
        Show();
        ui::test::Click(Page(), P::kReadButton);
        EXPECT_EQ(Shown(P::kCollected[0]), "1.23457") << c.what;
        if (!c.typed.empty()) Page().SetItemText(P::kCollected[0], c.typed);
        Instrument().ClearRecords();
        AnswerBox(controls::kMessageBoxLeftId);
        ui::test::Click(Page(), P::kDownloadButton);
        const auto sent = Sent();
        // Index 3 is the first point, after the read, the flags and the count.
        ASSERT_GE(sent.size(), 4u) << c.what;
        EXPECT_EQ(sent[3].second, Block201(5, 0, 0, std::array<float, 3>{c.sent, 10.0f, 0.0f})) << c.what;
    }
}

TEST_F(UserTrimPageTest, SpreadSharesTheLimitsOverThePoints) {
    Open();
    Show();
    Page().SetItemText(P::kUpper, "100");
    Page().SetItemText(P::kLower, "0");
    ui::test::Click(Page(), P::kSpreadButton);
    EXPECT_EQ(Shown(P::kStandard[0]), "") << "without a count nothing";
    // Index 3 means five points. The limits are typed again afterwards, so the result does not
    // depend on what choosing a count leaves in the fields.
    ASSERT_TRUE(ui::test::Select(Page().GetCombo(P::kCount), 3));
    Page().SetItemText(P::kUpper, "100");
    Page().SetItemText(P::kLower, "0");
    ui::test::Click(Page(), P::kSpreadButton);
    // Five points have four gaps: (100 - 0) / 4 = 25 between neighbours, with the lower limit in
    // the first row and the upper in the last.
    const char* expected[] = {"0.000", "25.000", "50.000", "75.000", "100.000"};
    for (int i = 0; i < P::kPoints; ++i) EXPECT_EQ(Shown(P::kStandard[i]), expected[i]) << i;
    // The limit typed as 100 is itself rewritten with three decimals.
    EXPECT_EQ(Shown(P::kUpper), "100.000");
    // A limit that is not a number is refused, nothing spread.
    Page().SetItemText(P::kLower, "");
    // A marker that no spread could produce; its survival shows that the refusal comes before any
    // row is written.
    Page().SetItemText(P::kStandard[0], "keep");
    AnswerBox(controls::kMessageBoxMiddleId);
    ui::test::Click(Page(), P::kSpreadButton);
    EXPECT_EQ(Shown(P::kStandard[0]), "keep");
    EXPECT_EQ(boxTexts, (std::vector<std::string>{texts::Warnings().warning[3]}));
}

TEST_F(UserTrimPageTest, AnAcquisitionNeedsAStandardValueAndShowsTheCapture) {
    Open();
    Show();
    ASSERT_TRUE(ui::test::Select(Page().GetCombo(P::kCount), 0));
    // The standard field of row 0 is still empty, so the click must end in the warning, with no
    // popup opened.
    AnswerBox(controls::kMessageBoxMiddleId);
    ui::test::Click(Page(), P::kAcquire[0]);
    EXPECT_EQ(boxTexts, (std::vector<std::string>{texts::Warnings().warning[5]}));
    EXPECT_EQ(Trim().captures, 0);
    // Only the row's own standard value is needed: row 0 is still empty when row 1 is acquired.
    Page().SetItemText(P::kStandard[1], "20");
    Trim().answer = 12.345678;
    ui::test::Click(Page(), P::kAcquire[1]);
    EXPECT_EQ(Shown(P::kCollected[1]), "12.3457");
    // An empty answer stands for a cancelled popup.
    Trim().answer.reset();
    ui::test::Click(Page(), P::kAcquire[1]);
    EXPECT_EQ(Shown(P::kCollected[1]), "12.3457") << "a cancelled capture changes nothing";
}

TEST(PointMemory, AnUntouchedTextGivesTheValueRead) {
    plugin::PointMemory m;
    // Keeps the exact float beside the text shown for it; Take then brings in the field's present
    // text, and Value compares the two.
    m.Remember(1, 1.234567f, "1.23457");
    m.Take(1, "1.23457");
    EXPECT_EQ(m.Value(1), 1.234567f);
    m.Take(1, " 2.5 ");
    // Blanks around a number do not matter.
    EXPECT_EQ(m.Value(1), 2.5f);
    m.Take(1, "abc");
    // An entry that is no number gives no value. The float held from the read must not come back
    // in its place.
    EXPECT_EQ(m.Value(1), std::nullopt);
    m.Take(2, "");
    EXPECT_EQ(m.Value(2), std::nullopt);
    // This id was neither remembered nor taken.
    EXPECT_EQ(m.Value(3), std::nullopt);
    hart::DeviceRecord r;
    r.pvUnit = 253;
    EXPECT_TRUE(plugin::IsPvUnitSpecial(r));
    r.pvUnit = 12;
    EXPECT_FALSE(plugin::IsPvUnitSpecial(r));
}

// A held value goes back as read only under the key it was read under and
// while its text is the one shown; Forget drops it.
TEST(PointMemory, AHeldValueGoesBackOnlyUnderItsKey) {
    hart::DeviceRecord r;
    r.pvUnit = 48;
    r.deviceId = {1, 2, 3};
    // The key combines the unit, the device id and the medium's values. A change in one of them
    // means the held value may no longer match the text shown.
    const plugin::ConversionKey read = plugin::KeyOf(r, {1.0});
    struct Case {
        const char* what;
        // Changes the present record or medium after the read, before the key is built again.
        std::function<void(hart::DeviceRecord&, std::vector<double>&)> change;
        const char* taken;
        // What Untouched should return: the float as read, or nothing when the text has to be
        // converted.
        std::optional<float> untouched;
    };
    const Case cases[] = {
        {"nothing changed", [](hart::DeviceRecord&, std::vector<double>&) {}, "12.346", 123.45678f},
        {"another text", [](hart::DeviceRecord&, std::vector<double>&) {}, "12.3", std::nullopt},
        {"another unit", [](hart::DeviceRecord& d, std::vector<double>&) { d.pvUnit = 45; }, "12.346", std::nullopt},
        {"another medium", [](hart::DeviceRecord&, std::vector<double>& m) { m[0] = 0.85; }, "12.346", std::nullopt},
        {"another instrument", [](hart::DeviceRecord& d, std::vector<double>&) { d.deviceId[2] = 4; }, "12.346",
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        plugin::PointMemory m;
        // Text and value differ on purpose, 12.346 against 123.45678, as they do when a field
        // shows a converted value. Taking one for the other would fail the test.
        m.Remember(19016, 123.45678f, "12.346", read);
        m.Take(19016, c.taken);
        // Works on copies, so a case's change does not reach the next one.
        hart::DeviceRecord now = r;
        std::vector<double> medium{1.0};
        c.change(now, medium);
        EXPECT_EQ(m.Untouched(19016, plugin::KeyOf(now, medium)), c.untouched);
        // Typed ignores the key and gives the parsed text, even where Untouched returns the held
        // value.
        EXPECT_EQ(m.Typed(19016), static_cast<float>(std::stod(c.taken))) << "typed, to be converted";
    }
    plugin::PointMemory m;
    m.Remember(19016, 123.45678f, "12.346", read);
    m.Take(19016, "12.346");
    m.Forget();
    // Text and key both still match here, so the empty result comes from Forget alone.
    EXPECT_EQ(m.Untouched(19016, read), std::nullopt);
}

}  // namespace
}  // namespace tvx::pages
