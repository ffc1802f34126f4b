// The guided linearisation's steps of page 8.1 as tables: the step after
// each code and what each step shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tvx/pages/fenrow/fenrow_linear_trim_dlg.h"

namespace tvx::pages::fenrow {
namespace {

// The codes a whole run sends after the start: each step's code is step - 1.
std::vector<int> RunCodes(int points, bool negative) {
    std::vector<int> codes;
    int step = CLinearTrimDlg::NextCalStep(0, points, negative);
    while (step != CLinearTrimDlg::kFinishStep && codes.size() < 40) {
        codes.push_back(step - 1);
        step = CLinearTrimDlg::NextCalStep(step - 1, points, negative);
    }
    return codes;
}

TEST(FenrowLinearSteps, ARunVisitsThePositivePointsThenTheNegativeOnes) {
    EXPECT_EQ(RunCodes(3, false), (std::vector<int>{11, 12, 13}));
    EXPECT_EQ(RunCodes(3, true), (std::vector<int>{11, 12, 13, 10, 9}));
    EXPECT_EQ(RunCodes(11, true),
              (std::vector<int>{11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(RunCodes(11, false), (std::vector<int>{11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21}));
}

TEST(FenrowLinearSteps, ACountLoweredDuringARunEndsItAtTheNextRule) {
    struct Case {
        int code, points;
        bool negative;
        int next;
    };
    const Case cases[] = {
        {13, 5, false, 15},   // N 5: the next positive point
        {14, 3, false, 1},    // N lowered to 3: past the last positive point, the finish
        {14, 3, true, 11},    // ... or the negative points
        {21, 3, true, 11},
        {8, 3, true, 1},      // past the last negative point of N 3 (code 9)
        {9, 3, true, 1},
        {10, 5, true, 10},    // N 5: the next negative point
        {0, 7, false, 12},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CLinearTrimDlg::NextCalStep(c.code, c.points, c.negative), c.next)
            << c.code << " N " << c.points << (c.negative ? " with negatives" : "");
}

TEST(FenrowLinearSteps, EachStepNamesItsTheoreticalValue) {
    const std::string tail = " kPa压力；如果是其他压力，请将实际压力值输入到“实际输入值”，请等待压力稳定后，点击“发送按钮”!";
    struct Case {
        int step;
        float lower;
        float theory;
        const char* value;
        const char* button;
    };
    const Case cases[] = {
        {12, -50.0f, 0.0f, "0.0", "发送正压点1数据"},
        {13, -50.0f, 25.0f, "25.000000", "发送正压点2数据"},
        {16, -50.0f, 100.0f, "100.000000", "发送正压点5数据"},
        {11, -50.0f, -12.5f, "-12.500", "发送负压点1数据"},
        {8, -50.0f, -50.0f, "-50.000", "发送负压点4数据"},
        {11, 0.0f, -25.0f, "-25.000", "发送负压点1数据"},
        {8, 0.0f, -100.0f, "-100.000", "发送负压点4数据"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        const CalStepView v = CLinearTrimDlg::ShowCalStep(c.step, 5, 100.0f, c.lower, "kPa");
        EXPECT_FLOAT_EQ(v.theory, c.theory);
        EXPECT_EQ(v.prompt, std::string("在压力输入端输入") + c.value + tail);
        EXPECT_EQ(v.button, c.button);
    }
    const CalStepView finish = CLinearTrimDlg::ShowCalStep(1, 5, 100.0f, -50.0f, "kPa");
    EXPECT_EQ(finish.prompt, "点击“完成校准按钮”，完成校准操作！");
    EXPECT_EQ(finish.button, "完成校准按钮");
    EXPECT_FLOAT_EQ(finish.theory, 0.0f);
}

TEST(FenrowLinearSteps, EverySlotHasOneRowAndNoneOutsideTheTable) {
    // Slot 10 is positive point 1, slots 11 to 20 positive points 2 to 11,
    // slots 9 down to 0 negative points 1 to 10, each on its two edits of
    // the template; nothing else is a slot.
    struct Case {
        int slot;
        char side;   // '+' positive, '-' negative, 0 none
        int row;
        int adc, pressure;
    };
    const Case cases[] = {
        {10, '+', 1, 19007, 19008}, {11, '+', 2, 19009, 19010}, {15, '+', 6, 19017, 19050},
        {20, '+', 11, 19061, 19062}, {9, '-', 1, 19063, 19064},  {4, '-', 6, 19087, 19088},
        {0, '-', 10, 19095, 19096},  {21, 0, 0, 0, 0},           {-1, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        const LinRow* row = CLinearTrimDlg::RowOfSlot(c.slot);
        if (c.side == 0) {
            EXPECT_EQ(row, nullptr);
            continue;
        }
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->adc, c.adc);
        EXPECT_EQ(row->pressure, c.pressure);
        EXPECT_EQ(c.side == '+' ? CLinearTrimDlg::PositiveSlot(c.row) : CLinearTrimDlg::NegativeSlot(c.row), c.slot);
    }
}

}  // namespace
}  // namespace tvx::pages::fenrow
