// The trend graph made over a placeholder: its operations, what it paints,
// and a screenshot of the primary variable's graph after 30 values.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "tvx/monitor/monitor_format.h"
#include "ui/gtest.h"
#include "ui/trend_graph.h"

namespace tvx::monitor {
namespace {

namespace t = ui::test;

// The dialog and placeholder numbers must match those in kTemplate. The graph needs a number of
// its own, because the placeholder stays in the dialog, hidden, and both are looked up by number.
constexpr int kDialog = 7100;
constexpr int kPlaceholder = 19136;
constexpr int kGraphId = 19236;
constexpr ui::Color kGreen = 0x00FF00;

constexpr const char* kTemplate = R"(
dialog 7100 200 120
  font "宋体" 9
  style child
  static 19136 10 10 180 100 "" hidden
end
)";

class GraphDlg : public ui::Dialog {
public:
    // The set name must be the one SetUp registers kTemplate under.
    GraphDlg() : ui::Dialog(kDialog, ui::ResourceSet{"graphtest"}) {}
};

// Graph 1 of the monitor page over an instrument range of 0 to 100.
void SetUpPrimaryGraph(ui::TrendGraph& graph) {
    graph.SetLineColor(0, kGreen);
    graph.SetGridSize(20);
    graph.ShowGrid(true);
    graph.ShowLabels(true);
    // GraphRangeFor takes the upper value first, SetRange the bottom. 100 and 0 give limits of -11
    // and 111, while the labels still name the range values, "100.0~" and "0.000".
    const GraphRange range = GraphRangeFor(100.0f, 0.0f);
    graph.SetRange(range.bottom, range.top);
    graph.SetTopLabel(range.topLabel);
    graph.SetBottomLabel(range.bottomLabel);
    graph.SetCaption("主", "变", "量");
}

// 30 polls of a slowly rising, wavering pressure.
std::vector<double> ThirtyValues() {
    std::vector<double> values;
    // The sine moves by at most 10 about a line from 20 to 78, so the values stay between 10 and
    // 88, inside the graph's limits, and none is held at an edge.
    for (int i = 0; i < 30; ++i) values.push_back(20.0 + 2.0 * i + 10.0 * std::sin(i / 3.0));
    return values;
}

class TrendGraphTest : public ui::test::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // A fatal failure here makes gtest skip the test body, so no test goes on without its
        // template.
        ASSERT_EQ(ui::RegisterTemplates("graphtest", kTemplate), "");
    }
};

TEST_F(TrendGraphTest, TakesThePlaceholdersPlaceAndKeepsItsSettings) {
    GraphDlg dlg;
    ASSERT_TRUE(dlg.Create());
    ui::TrendGraph graph;
    // The same graph object is used again right after, so a refused call must leave it fit for
    // another try.
    EXPECT_FALSE(graph.CreateOver(dlg, 4711)) << "no such placeholder";
    ASSERT_TRUE(graph.CreateOver(dlg, kPlaceholder, true, kGraphId));
    EXPECT_EQ(graph.Area().GetRect(), dlg.Item(kPlaceholder).GetRect());
    EXPECT_FALSE(dlg.Item(kPlaceholder).IsVisible());
    EXPECT_EQ(dlg.Item(kGraphId), graph.Area());
    EXPECT_TRUE(graph.Area().IsVisible());

    SetUpPrimaryGraph(graph);
    EXPECT_EQ(graph.LineColor(0), kGreen);
    EXPECT_EQ(graph.GridSize(), 20);
    EXPECT_TRUE(graph.GridShown());
    EXPECT_TRUE(graph.LabelsShown());
    // The limits come from float arithmetic, but for 100 and 0 the products round to exactly 11,
    // 10 and 1, so comparing them as doubles holds.
    EXPECT_DOUBLE_EQ(graph.RangeBottom(), -11.0);
    EXPECT_DOUBLE_EQ(graph.RangeTop(), 111.0);
    EXPECT_EQ(graph.TopLabel(), "100.0~");
    EXPECT_EQ(graph.BottomLabel(), "0.000");
    EXPECT_EQ(graph.Caption(), (std::vector<std::string>{"主", "变", "量"}));

    // A range the other way round is put right; an empty one is not taken.
    graph.SetRange(21.44, 2.24);
    EXPECT_DOUBLE_EQ(graph.RangeBottom(), 2.24);
    EXPECT_DOUBLE_EQ(graph.RangeTop(), 21.44);
    // Neither of these two calls may change the limits, so the one check after both still expects
    // 2.24 from the call before.
    graph.SetRange(5.0, 5.0);
    graph.SetRange(std::nan(""), 5.0);
    EXPECT_DOUBLE_EQ(graph.RangeBottom(), 2.24);

    // Once over a window; again over the window made anew, with its settings.
    EXPECT_FALSE(graph.CreateOver(dlg, kPlaceholder));
    dlg.DestroyWindow();
    EXPECT_FALSE(graph.IsCreated());
    ASSERT_TRUE(dlg.Create());
    ASSERT_TRUE(graph.CreateOver(dlg, kPlaceholder, true, kGraphId));
    // The settings were not made again after the second CreateOver, so the label shows that they
    // live in the graph object and outlast its window.
    EXPECT_EQ(graph.TopLabel(), "100.0~");
}

TEST_F(TrendGraphTest, PushedValuesScrollInOnUpdateAndClearEmptiesALine) {
    GraphDlg dlg;
    ASSERT_TRUE(dlg.Create());
    ui::TrendGraph graph;
    ASSERT_TRUE(graph.CreateOver(dlg, kPlaceholder));
    graph.Push(0, 1.0);
    graph.Push(0, 2.0);
    graph.Push(1, 7.0);
    graph.Push(ui::TrendGraph::kLines, 9.0);   // no such line: ignored
    EXPECT_TRUE(graph.Values(0).empty()) << "pushed, not yet updated";
    graph.Update();
    EXPECT_EQ(graph.Values(0), (std::vector<double>{1.0, 2.0}));
    EXPECT_EQ(graph.Values(1), (std::vector<double>{7.0}));
    graph.Push(0, 3.0);
    graph.Clear(0);
    graph.Update();
    EXPECT_TRUE(graph.Values(0).empty()) << "a clear drops the queued values too";
    EXPECT_EQ(graph.Values(1), (std::vector<double>{7.0}));
    for (int i = 0; i < ui::TrendGraph::kMaxValues + 10; ++i) {
        graph.Push(1, i);
        if (i % 100 == 0) graph.Update();
    }
    graph.Update();
    EXPECT_EQ(graph.Values(1).size(), static_cast<std::size_t>(ui::TrendGraph::kMaxValues));
    EXPECT_EQ(graph.Values(1).back(), ui::TrendGraph::kMaxValues + 9.0);
}

TEST_F(TrendGraphTest, PaintsLabelsCaptionGridAndTheNewestValueAtTheRightEdge) {
    GraphDlg dlg;
    ASSERT_TRUE(dlg.Create());
    ui::TrendGraph graph;
    ASSERT_TRUE(graph.CreateOver(dlg, kPlaceholder, true, kGraphId));
    SetUpPrimaryGraph(graph);
    // Measured against -11 to 111: the first and third values lie on the limits, the NaN has to
    // break the line, and 200 lies above the top.
    for (double v : std::vector<double>{-11.0, 50.0, 111.0, std::nan(""), 200.0}) graph.Push(0, v);
    graph.Update();

    const std::vector<ui::DrawOp> ops = t::PaintWindow(graph.Area(), false);
    // The texts are gathered first and then looked up, so the test does not depend on the order in
    // which labels and caption are drawn.
    auto texts = [&] {
        std::vector<std::string> out;
        for (const ui::DrawOp& op : ops)
            if (op.op == "text") out.push_back(op.text);
        return out;
    }();
    for (const char* text : {"100.0~", "0.000", "主", "变", "量"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), text), texts.end()) << text;
    EXPECT_TRUE(std::any_of(ops.begin(), ops.end(), [](const ui::DrawOp& op) { return op.op == "edge"; }))
        << "the thick frame";

    // The same painting on a canvas of the graph's size: the plot area, and
    // the trend in it, broken at the value that is not a number.
    ui::RecordingCanvas canvas(ui::Size{graph.Area().GetRect().Width(), graph.Area().GetRect().Height()});
    graph.Paint(canvas);
    // Asked for with the canvas just painted on, so that its edges can be compared with the
    // recorded coordinates.
    const ui::Rect plot = graph.PlotRect(canvas);
    std::vector<ui::DrawOp> lines;
    for (const ui::DrawOp& op : canvas.Ops())
        if ((op.op == "polyline" || op.op == "pixel") && op.color == kGreen) lines.push_back(op);
    // The NaN parts -11, 50 and 111 from the lone 200; a single point makes no line and is
    // recorded as a pixel. This must be an ASSERT, since lines[1] is read next.
    ASSERT_EQ(lines.size(), 2u) << "three values, a gap, one value";
    EXPECT_EQ(lines[1].op, "pixel");
    // The right edge of the rectangle is one past its last column, hence the 1 taken off.
    EXPECT_EQ(lines[1].rect.left, plot.right - 1) << "the newest value at the right edge";
    EXPECT_EQ(lines[1].rect.top, plot.top) << "a value above the range stays at the top edge";
    EXPECT_GT(plot.left, 2) << "the label column lies left of the plot";
}

using TrendGraphQtTest = ui::test::OnQt<TrendGraphTest>;

TEST_F(TrendGraphQtTest, ScreenshotOfThePrimaryGraphAfterThirtyValues) {
    GraphDlg dlg;
    ASSERT_TRUE(dlg.Create());
    dlg.Show(true);
    ui::TrendGraph graph;
    ASSERT_TRUE(graph.CreateOver(dlg, kPlaceholder, true, kGraphId));
    SetUpPrimaryGraph(graph);
    // One update for each push, as when polls arrive one at a time, so the picture is the result
    // of 30 scroll steps.
    for (double v : ThirtyValues()) {
        graph.Push(0, v);
        graph.Update();
    }
    ui::ServePosted();
    std::filesystem::create_directories(GRAPH_ARTIFACTS_DIR);
    const std::string png = std::string(GRAPH_ARTIFACTS_DIR) + "/trend_graph_30_values.png";
    ASSERT_TRUE(t::Screenshot(graph.Area(), png));
    // The size only shows that a picture was written; the pixel checks below judge what is in it.
    EXPECT_GT(std::filesystem::file_size(png), 500u);

    // The trend in the picture: green from the right edge back over 29 steps.
    const ui::Bitmap picture = t::GrabWindow(graph.Area());
    ASSERT_FALSE(picture.IsNull());
    // Both start outside the picture, on opposite sides, so the first green pixel sets them both.
    // Without any green pixel rightmost stays -1 and the check on the right edge fails.
    int leftmost = picture.Width(), rightmost = -1;
    for (int y = 0; y < picture.Height(); ++y) {
        for (int x = 0; x < picture.Width(); ++x) {
            // Only the exact colour counts, so a pixel blended with the background would be passed
            // over.
            if (picture.PixelColor(x, y) != kGreen) continue;
            leftmost = std::min(leftmost, x);
            rightmost = std::max(rightmost, x);
        }
    }
    const int right = picture.Width() - 1 - 2;   // inside the frame
    EXPECT_EQ(rightmost, right);
    // 30 values have 29 gaps between them, and the newest sits at the right edge, so the oldest
    // lies 29 spacings to its left, give or take a pixel.
    EXPECT_NEAR(leftmost, right - 29 * ui::TrendGraph::kPointSpacing, 1);
    // This point near the top right corner is clear of the trend, whose newest value, about 75.6,
    // lies well below it.
    EXPECT_EQ(picture.PixelColor(right - 2, 4), ui::Rgb(0, 0, 0)) << "black between the grid lines";
}

}  // namespace
}  // namespace tvx::monitor
