// Yorvant.so loaded with dlopen against its simulated instrument: page 8.1
// in its capacitive form, with the coefficient K1 of record 20.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "level_fixture.h"
#include "pressure/pressure_commands.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "ui/app.h"

namespace yorvant::testing {
namespace {

using level::testing::Bytes;
using level::testing::CommandBytes;
using level::testing::FloatBytes;
using level::testing::Guard;
using level::testing::LevelFixture;
using level::testing::LevelPlugin;

// Templates and controls share one number range: 19001 is the write button and 19011 the K1 box on
// this page, though both numbers also name page templates elsewhere.
constexpr int kYorvantProductionPage = 19049, kYorvantProductionWrite = 19001, kYorvantK1 = 19011;
constexpr const char* kYorvantCommandFailed = "命令发送失败!";

// Command 201 of record 20: the guard, 20, 0, 0, 0, K1, then zeros.
Bytes K1Write(float k1) {
    // Six leading bytes, then the value, then zeros up to the fixed length of 20. With a four-byte
    // float K1 fills bytes 6 to 9 and ten zeros follow.
    Bytes b = {Guard()[0], Guard()[1], 20, 0, 0, 0};
    const Bytes value = FloatBytes(k1);
    b.insert(b.end(), value.begin(), value.end());
    b.resize(20, 0);
    return b;
}

class YorvantProductionTest : public LevelFixture<> {
protected:
    YorvantProductionTest() : LevelFixture<>(LevelPlugin{"Yorvant", "yorvant"}) {
        // Record 20 is filled in the constructor, before a test shows the page, so the first read
        // already finds K1 at 1.25.
        tvx::plugin::testing::StoreBlock(host.State(), 20, 0, 0, 1.25f);
    }
    // Replaces the whole text of a box on the production page, which must already be shown.
    // Nothing is sent until the write button is pressed.
    static void Type(int control, const std::string& text) { Page(kYorvantProductionPage).Child(control).SetText(text); }
    // Command numbers in sending order without their data, for tests where the order of the groups
    // is what counts.
    std::vector<int> SentCommands() const {
        std::vector<int> out;
        for (const CommandBytes& c : Sent()) out.push_back(c.first);
        return out;
    }
};

TEST_F(YorvantProductionTest, TheShowReadsRecordTwentyAndShowsK1WithItsLabels) {
    ASSERT_TRUE(Show(8, 1, kYorvantProductionPage, true));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{6}));
    // Six progress steps match six commands. The last of the two 202 reads is the one for record
    // 20, as the next line checks by its data.
    EXPECT_EQ(host.Commands(), (std::vector<int>{13, 12, 144, 172, 202, 202}));
    EXPECT_EQ(Sent().back().second, (Bytes{Guard()[0], Guard()[1], 20, 0, 0}));
    EXPECT_EQ(Shown(kYorvantProductionPage, kYorvantK1), "1.250");
    EXPECT_EQ(Shown(kYorvantProductionPage, 19132), "比例系数K1：");
    EXPECT_EQ(Shown(kYorvantProductionPage, 19029), "管径(D)：");
    EXPECT_EQ(Shown(kYorvantProductionPage, 19028), "靶径/管径(β)：");
    EXPECT_TRUE(Enabled(kYorvantProductionPage, kYorvantK1));
    ASSERT_TRUE(EndAndUnload());

    // Protection is set between an unload and a new show, so the page comes up with it in force
    // from the start.
    host.State().writeProtect = 1;
    ASSERT_TRUE(Show(8, 1, kYorvantProductionPage));
    EXPECT_FALSE(Enabled(kYorvantProductionPage, kYorvantK1));
    EXPECT_TRUE(Enabled(kYorvantProductionPage, 19051)) << "D stays usable";
}

TEST_F(YorvantProductionTest, OnlyK1ChangedWritesRecordTwentyAloneThenReads144) {
    ASSERT_TRUE(Show(8, 1, kYorvantProductionPage));
    Type(kYorvantK1, "2.5");
    ASSERT_TRUE(Press(kYorvantProductionPage, kYorvantProductionWrite));
    // The progress counts the writes only: one step here although two commands go out, because the
    // closing 144 that reads back is not a step.
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{1}));
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{201, K1Write(2.5f)}, {144, {}}}));
    EXPECT_FLOAT_EQ(tvx::sim::pressure::StoredCalBlock(host.State(), 20).pairs[0].value, 2.5f);
    EXPECT_EQ(BoxesWith(kYorvantCommandFailed), 0u);
}

// Three changed boxes give three writes in a fixed order: 17 for the product number, 201 for K1,
// 18 for the model. The read 144 closes the run.
TEST_F(YorvantProductionTest, K1GoesAfterTheProductNumberAndBeforeTheModel) {
    ASSERT_TRUE(Show(8, 1, kYorvantProductionPage));
    Type(19007, "NO. 7");
    Type(19009, "FT-702B");
    Type(kYorvantK1, "0.75");
    ASSERT_TRUE(Press(kYorvantProductionPage, kYorvantProductionWrite));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{3}));
    EXPECT_EQ(SentCommands(), (std::vector<int>{17, 201, 18, 144}));
}

// The K1 box still holds the 1.250 it was shown with, so no 201 appears. The two boxes that were
// typed in give 18 and 145.
TEST_F(YorvantProductionTest, K1UnchangedIsNotWritten) {
    ASSERT_TRUE(Show(8, 1, kYorvantProductionPage));
    Type(19009, "FT-702B");
    Type(19051, "80");
    ASSERT_TRUE(Press(kYorvantProductionPage, kYorvantProductionWrite));
    EXPECT_EQ(SentCommands(), (std::vector<int>{18, 145, 144}));
}

// A refused group does not stop the ones after it: 173, 18 and 145 still follow the failed 201.
// The closing 144 is left out after a failure, unlike in the successful runs above.
TEST_F(YorvantProductionTest, ARefusedK1WriteStillSendsTheOtherGroupsAndOneBoxAtTheEnd) {
    ASSERT_TRUE(Show(8, 1, kYorvantProductionPage));
    Type(kYorvantK1, "3");
    Type(19008, "LI");
    Type(19009, "FT-702B");
    Type(19051, "80");
    host.Model().refusals.refuse(201, tvx::sim::rc::kInvalidSelection);
    // The answer is set up before the press because the box opens while the press is still being
    // handled.
    ui::test::ExpectMessageBox(ui::kIdOk, kYorvantCommandFailed);
    ASSERT_TRUE(Press(kYorvantProductionPage, kYorvantProductionWrite));
    EXPECT_EQ(SentCommands(), (std::vector<int>{201, 173, 18, 145}));
    EXPECT_EQ(BoxesWith(kYorvantCommandFailed), 1u);
    EXPECT_FLOAT_EQ(tvx::sim::pressure::StoredCalBlock(host.State(), 20).pairs[0].value, 1.25f);
}

TEST_F(YorvantProductionTest, AK1ThatIsNoNumberIsRefusedAndNothingSent) {
    ASSERT_TRUE(Show(8, 1, kYorvantProductionPage));
    // An empty box, a number with two points and a letter. The page is shown once for all three,
    // so it must stay usable after each refusal, and one bad value keeps even the closing read
    // from being sent.
    for (const char* typed : {"", "1.2.3", "k"}) {
        SCOPED_TRACE(typed);
        Type(kYorvantK1, typed);
        ui::test::ExpectMessageBox(ui::kIdOk, "数据不合理 ! ! !");
        ASSERT_TRUE(Press(kYorvantProductionPage, kYorvantProductionWrite));
        EXPECT_TRUE(host.Commands().empty());
    }
}

}  // namespace
}  // namespace yorvant::testing
