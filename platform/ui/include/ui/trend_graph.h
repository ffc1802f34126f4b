// A scrolling trend graph: the values pushed onto its lines run in from the
// right, the newest at the right edge, over an optional grid, with an
// optional label column on the left (top label, a three-part vertical
// caption, bottom label). It is made over a placeholder control of a
// template, taking its place and size, and painted through the layer's
// Canvas, so both backends draw the same calls.
//
//     ui::TrendGraph graph;
//     graph.CreateOver(page, 19136);       // the placeholder is hidden
//     graph.SetLineColor(0, 0x00FF00);
//     graph.SetGridSize(20);
//     graph.ShowGrid(true);
//     graph.ShowLabels(true);
//     graph.SetRange(-11, 111);
//     graph.SetCaption("主", "变", "量");
//     graph.Push(0, 42.5);                 // any thread
//     graph.Update();                      // scroll it in and redraw
//
// Every operation may be called from any thread; the painting runs on the
// user-interface thread. The handle is cheap to copy; copies share one graph.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/canvas.h"
#include "ui/dialog.h"
#include "ui/window.h"

namespace ui {

class TrendGraph {
public:
    static constexpr int kLines = 4;          // lines 0 to 3
    static constexpr int kPointSpacing = 4;   // pixels between two values
    static constexpr int kMaxValues = 1024;   // per line; older ones drop out

    TrendGraph();

    // Creates the graph in the placeholder's parent at the placeholder's
    // place and size and hides the placeholder. thickFrame: a sunken frame
    // around it. The graph's own control id is graphId. False when the
    // placeholder does not exist, while the graph's area of an earlier
    // create is still alive, or away from the user-interface thread. The
    // settings and values stay with the graph when its window goes.
    bool CreateOver(Dialog& dialog, int placeholderId, bool thickFrame = true, int graphId = -1);
    bool IsCreated() const;
    CustomArea Area() const;

    void SetLineColor(int line, Color color);
    void SetGridSize(int pixels);             // below 2: no grid lines
    void ShowGrid(bool on);
    void ShowLabels(bool on);
    // The values at the bottom and the top edge (swapped when given the
    // other way round; an empty or not finite range is not taken).
    void SetRange(double bottom, double top);
    void SetTopLabel(const std::string& text);
    void SetBottomLabel(const std::string& text);
    // The vertical caption between the labels, one part above the other.
    void SetCaption(const std::string& first, const std::string& second, const std::string& third);

    // Queues a value for the line; Update scrolls it in. A value that is not
    // a finite number leaves a gap.
    void Push(int line, double value);
    // Scrolls every queued value in and redraws.
    void Update();
    // Empties the line (shown and queued values) and redraws.
    void Clear(int line);

    // What the graph holds.
    std::vector<double> Values(int line) const;   // shown, oldest first
    Color LineColor(int line) const;
    int GridSize() const;
    bool GridShown() const;
    bool LabelsShown() const;
    double RangeBottom() const;
    double RangeTop() const;
    std::string TopLabel() const;
    std::string BottomLabel() const;
    std::vector<std::string> Caption() const;

    // The plotting area inside the frame and the label column, for a graph
    // of this size.
    Rect PlotRect(Canvas& canvas) const;
    // Paints the whole graph onto a canvas of the graph's size.
    void Paint(Canvas& canvas) const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace ui
