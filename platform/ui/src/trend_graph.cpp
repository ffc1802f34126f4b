/*
 * Draws a scrolling graph of several value lines in a custom control that takes the place of a
 * dialog's placeholder. Push only queues values; Update moves them into the shown history, and
 * Paint draws that history with the newest value at the right edge. Settings and values live in
 * one State behind a mutex, and the setters store their change there and ask for a repaint. The
 * paint handler holds a copy of the TrendGraph that shares this State, so the control goes on
 * drawing after the creating object is gone.
 */
#include "ui/trend_graph.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <mutex>

namespace ui {

namespace {

constexpr Color kBackground = Rgb(0, 0, 0);
constexpr Color kGridColor = Rgb(0, 96, 0);
constexpr Color kLabelColor = Rgb(224, 224, 224);
constexpr int kFrame = 2;          // the sunken frame's width
constexpr int kLabelPadding = 4;   // around the label column's texts

bool ValidLine(int line) { return line >= 0 && line < TrendGraph::kLines; }

}  // namespace

// The mutex makes a State uncopyable, so Paint copies the fields it draws one by one. SetRange is
// the only writer of bottom and top after these defaults, which keeps both finite and bottom below
// top.
struct TrendGraph::State {
    mutable std::mutex mutex;
    CustomArea area;
    bool thickFrame = true;
    std::array<Color, kLines> colors{Rgb(0, 255, 0), Rgb(255, 255, 0), Rgb(0, 255, 255), Rgb(255, 0, 255)};
    std::array<std::deque<double>, kLines> shown;
    std::array<std::vector<double>, kLines> queued;
    int gridSize = 20;
    bool grid = true;
    bool labels = true;
    double bottom = 0.0;
    double top = 100.0;
    std::string topLabel;
    std::string bottomLabel;
    std::array<std::string, 3> caption;
    long long scrolled = 0;   // pixels the trend has moved, for the grid's phase

    // Callers hold the mutex, which also guards area. Until CreateOver has stored an area this
    // does nothing, so settings made earlier are kept for the first paint.
    void Redraw() {
        if (area) area.Invalidate();
    }
};

TrendGraph::TrendGraph() : state_(std::make_shared<State>()) {}

// Fails without touching the placeholder if it is missing, has no parent, or the graph already
// exists. CreateChild refuses calls from outside the UI thread, so this fails there too, and the
// placeholder stays visible.
bool TrendGraph::CreateOver(Dialog& dialog, int placeholderId, bool thickFrame, int graphId) {
    Window placeholder = dialog.Item(placeholderId);
    if (!placeholder || IsCreated()) return false;
    Window parent = placeholder.Parent();
    if (!parent) return false;
    {
        // Stored before the control exists, so that its first paint already has the right frame.
        // The lock ends with this block because Paint takes the same non-recursive mutex, and it
        // must not be held while the handler is set and the area shown.
        std::lock_guard lock(state_->mutex);
        state_->thickFrame = thickFrame;
    }
    // The new control gets the same parent as the placeholder, so the placeholder's rectangle can
    // be used without conversion. CreateChild splits the flag at its equals sign, and
    // CustomArea::ClassName reads the part after it.
    CustomArea area(parent.CreateChild(ControlKind::Custom, graphId, placeholder.GetRect(), "",
                                       {"class=trendgraph"}));
    if (!area) return false;
    placeholder.Show(false);
    TrendGraph self = *this;
    area.SetPaintHandler([self](Canvas& canvas) { self.Paint(canvas); });
    area.Show(true);
    std::lock_guard lock(state_->mutex);
    state_->area = area;
    return true;
}

bool TrendGraph::IsCreated() const {
    std::lock_guard lock(state_->mutex);
    return static_cast<bool>(state_->area);
}

CustomArea TrendGraph::Area() const {
    std::lock_guard lock(state_->mutex);
    return state_->area;
}

void TrendGraph::SetLineColor(int line, Color color) {
    if (!ValidLine(line)) return;
    std::lock_guard lock(state_->mutex);
    state_->colors[static_cast<std::size_t>(line)] = color;
    state_->Redraw();
}

void TrendGraph::SetGridSize(int pixels) {
    std::lock_guard lock(state_->mutex);
    state_->gridSize = pixels;
    state_->Redraw();
}

void TrendGraph::ShowGrid(bool on) {
    std::lock_guard lock(state_->mutex);
    state_->grid = on;
    state_->Redraw();
}

void TrendGraph::ShowLabels(bool on) {
    std::lock_guard lock(state_->mutex);
    state_->labels = on;
    state_->Redraw();
}

void TrendGraph::SetRange(double bottom, double top) {
    // Equal ends would make the span zero, and a NaN or infinity would spoil every y position, so
    // such a call leaves the old range in force. Reversed ends are accepted: SetRange(100, 0)
    // stores bottom 0 and top 100.
    if (!std::isfinite(bottom) || !std::isfinite(top) || bottom == top) return;
    if (top < bottom) std::swap(top, bottom);
    std::lock_guard lock(state_->mutex);
    state_->bottom = bottom;
    state_->top = top;
    state_->Redraw();
}

void TrendGraph::SetTopLabel(const std::string& text) {
    std::lock_guard lock(state_->mutex);
    state_->topLabel = text;
    state_->Redraw();
}

void TrendGraph::SetBottomLabel(const std::string& text) {
    std::lock_guard lock(state_->mutex);
    state_->bottomLabel = text;
    state_->Redraw();
}

void TrendGraph::SetCaption(const std::string& first, const std::string& second, const std::string& third) {
    std::lock_guard lock(state_->mutex);
    state_->caption = {first, second, third};
    state_->Redraw();
}

// Queues without a repaint; the value appears with the next Update. A full queue drops the
// newcomer, while the shown history in Update drops its oldest values instead, so a caller that
// never updates cannot grow the memory without bound.
void TrendGraph::Push(int line, double value) {
    if (!ValidLine(line)) return;
    std::lock_guard lock(state_->mutex);
    auto& queued = state_->queued[static_cast<std::size_t>(line)];
    if (queued.size() < static_cast<std::size_t>(kMaxValues)) queued.push_back(value);
}

// Takes the queued values of all lines in one step under the lock, so a paint sees either none or
// all of them. The distance added to scrolled is that of the longest queue, not the sum: queues of
// 3, 1, 0 and 0 values count as three points.
void TrendGraph::Update() {
    std::lock_guard lock(state_->mutex);
    std::size_t moved = 0;
    for (std::size_t i = 0; i < kLines; ++i) {
        auto& shown = state_->shown[i];
        auto& queued = state_->queued[i];
        moved = std::max(moved, queued.size());
        shown.insert(shown.end(), queued.begin(), queued.end());
        queued.clear();
        while (shown.size() > static_cast<std::size_t>(kMaxValues)) shown.pop_front();
    }
    state_->scrolled += static_cast<long long>(moved) * kPointSpacing;
    state_->Redraw();
}

// The queue is emptied as well, or the next Update would bring back values pushed before the call.
void TrendGraph::Clear(int line) {
    if (!ValidLine(line)) return;
    std::lock_guard lock(state_->mutex);
    state_->shown[static_cast<std::size_t>(line)].clear();
    state_->queued[static_cast<std::size_t>(line)].clear();
    state_->Redraw();
}

// Holds only what Update has already moved over; values still queued are not in it.
std::vector<double> TrendGraph::Values(int line) const {
    if (!ValidLine(line)) return {};
    std::lock_guard lock(state_->mutex);
    const auto& shown = state_->shown[static_cast<std::size_t>(line)];
    return {shown.begin(), shown.end()};
}

Color TrendGraph::LineColor(int line) const {
    if (!ValidLine(line)) return kNoColor;
    std::lock_guard lock(state_->mutex);
    return state_->colors[static_cast<std::size_t>(line)];
}

int TrendGraph::GridSize() const {
    std::lock_guard lock(state_->mutex);
    return state_->gridSize;
}

bool TrendGraph::GridShown() const {
    std::lock_guard lock(state_->mutex);
    return state_->grid;
}

bool TrendGraph::LabelsShown() const {
    std::lock_guard lock(state_->mutex);
    return state_->labels;
}

double TrendGraph::RangeBottom() const {
    std::lock_guard lock(state_->mutex);
    return state_->bottom;
}

double TrendGraph::RangeTop() const {
    std::lock_guard lock(state_->mutex);
    return state_->top;
}

std::string TrendGraph::TopLabel() const {
    std::lock_guard lock(state_->mutex);
    return state_->topLabel;
}

std::string TrendGraph::BottomLabel() const {
    std::lock_guard lock(state_->mutex);
    return state_->bottomLabel;
}

std::vector<std::string> TrendGraph::Caption() const {
    std::lock_guard lock(state_->mutex);
    return {state_->caption.begin(), state_->caption.end()};
}

namespace {

// The label column: as wide as its widest text.
int LabelColumnWidth(Canvas& canvas, const std::string& topLabel, const std::string& bottomLabel,
                     const std::array<std::string, 3>& caption) {
    int width = 0;
    for (const std::string* text : {&topLabel, &bottomLabel, &caption[0], &caption[1], &caption[2]}) {
        if (!text->empty()) width = std::max(width, canvas.MeasureText(*text).cx);
    }
    // The padding counts once on each side: a widest text of 30 pixels gives 38. With all texts
    // empty the column is still 8 pixels wide.
    return width + 2 * kLabelPadding;
}

Rect PlotArea(Canvas& canvas, const Rect& whole, bool thickFrame, bool labels, const std::string& topLabel,
              const std::string& bottomLabel, const std::array<std::string, 3>& caption) {
    Rect inner = thickFrame ? whole.Deflate(kFrame) : whole;
    if (labels) inner.left += LabelColumnWidth(canvas, topLabel, bottomLabel, caption);
    // A wide label can push the left edge past the right one: an inner area from 2 to 38 with a
    // column of 50 would start at 52. Pulling it back to 38 leaves a width of zero, not a negative
    // one, and Paint stops on the empty plot.
    inner.left = std::min(inner.left, inner.right);
    return inner;
}

}  // namespace

Rect TrendGraph::PlotRect(Canvas& canvas) const {
    std::lock_guard lock(state_->mutex);
    const Size size = canvas.GetSize();
    return PlotArea(canvas, Rect{0, 0, size.cx, size.cy}, state_->thickFrame, state_->labels, state_->topLabel,
                    state_->bottomLabel, state_->caption);
}

void TrendGraph::Paint(Canvas& canvas) const {
    // A copy of what is drawn, so that a worker pushing meanwhile never waits long.
    State s;
    {
        // A field that the drawing below starts to use must be added to this list, or Paint will
        // see its default value. The queue and the area are left out because nothing below reads
        // them.
        std::lock_guard lock(state_->mutex);
        s.thickFrame = state_->thickFrame;
        s.colors = state_->colors;
        s.shown = state_->shown;
        s.gridSize = state_->gridSize;
        s.grid = state_->grid;
        s.labels = state_->labels;
        s.bottom = state_->bottom;
        s.top = state_->top;
        s.topLabel = state_->topLabel;
        s.bottomLabel = state_->bottomLabel;
        s.caption = state_->caption;
        s.scrolled = state_->scrolled;
    }
    const Size size = canvas.GetSize();
    const Rect whole{0, 0, size.cx, size.cy};
    const Rect inner = s.thickFrame ? whole.Deflate(kFrame) : whole;
    canvas.FillRect(inner, kBackground);
    if (s.thickFrame) canvas.DrawEdge(whole, Edge::Sunken);
    const Rect plot = PlotArea(canvas, whole, s.thickFrame, s.labels, s.topLabel, s.bottomLabel, s.caption);
    // Leaves before Save, so that the pair of Save and Restore stays balanced. The background and
    // the frame are already drawn by then.
    if (plot.IsEmpty()) return;

    canvas.Save();
    canvas.ClipRect(inner);
    if (s.labels) {
        // Takes the padding off again on both sides. With inner.left 2 and a widest text of 30,
        // plot.left is 40 and the column runs from 6 to 36, exactly the text's width.
        const Rect column{inner.left + kLabelPadding, inner.top + 1, plot.left - kLabelPadding, inner.bottom - 1};
        canvas.SetBkMode(BkMode::Transparent);
        canvas.SetTextColor(kLabelColor);
        canvas.DrawText(s.topLabel, column, kTextRight | kTextSingleLine | kTextNoPrefix);
        canvas.DrawText(s.bottomLabel, column, kTextRight | kTextBottom | kTextSingleLine | kTextNoPrefix);
        const int lineHeight = canvas.MeasureText("0").cy;
        const int middle = (column.top + column.bottom) / 2;
        for (int i = 0; i < 3; ++i) {
            // Centres the second caption line on the middle, with the others one line above and
            // below. A middle of 50 and a line height of 14 give tops of 29, 43 and 57.
            const int top = middle + (i - 1) * lineHeight - lineHeight / 2;
            canvas.DrawText(s.caption[static_cast<std::size_t>(i)],
                            Rect{column.left, top, column.right, top + lineHeight},
                            kTextCenter | kTextSingleLine | kTextNoPrefix);
        }
        // The dividing line lies one pixel left of the plot, so it has to be drawn before the clip
        // is narrowed to the plot.
        canvas.FillRect(Rect{plot.left - 1, plot.top, plot.left, plot.bottom}, kGridColor);
    }

    canvas.ClipRect(plot);
    // Sizes below 2 turn the grid off here, since SetGridSize stores any number. A step of zero
    // would never end the loops and would divide by zero in the phase.
    if (s.grid && s.gridSize >= 2) {
        canvas.SetPen(Pen{PenStyle::Solid, 1, kGridColor});
        for (int y = plot.bottom - 1; y >= plot.top; y -= s.gridSize) {
            canvas.MoveTo(plot.left, y);
            canvas.LineTo(plot.right, y);
        }
        // The vertical lines move with the trend.
        const int phase = static_cast<int>(s.scrolled % s.gridSize);
        for (int x = plot.right - 1 - (s.gridSize - phase) % s.gridSize; x >= plot.left; x -= s.gridSize) {
            canvas.MoveTo(x, plot.top);
            canvas.LineTo(x, plot.bottom);
        }
    }

    const double span = s.top - s.bottom;
    const int height = plot.Height() - 1;
    auto yOf = [&](double v) {
        // Maps the range onto the pixel rows, with the top value highest. For a range of 0 to 100
        // and a plot from row 0 to 101, height is 100 and the value 25 lands on row 75. Values
        // outside the range stick to the nearest edge.
        const double share = span != 0.0 ? (v - s.bottom) / span : 0.0;
        const double y = plot.bottom - 1 - share * height;
        return static_cast<int>(std::lround(std::clamp(y, static_cast<double>(plot.top), plot.bottom - 1.0)));
    };
    // Two points more than the whole steps in the width, so that the segment coming in from beyond
    // the left edge is drawn too. At a width of 100 and a spacing of 3 this gives 35, of which 34
    // lie inside.
    const std::size_t visible = static_cast<std::size_t>(plot.Width() / kPointSpacing + 2);
    for (std::size_t line = 0; line < kLines; ++line) {
        const auto& values = s.shown[line];
        if (values.empty()) continue;
        canvas.SetPen(Pen{PenStyle::Solid, 1, s.colors[line]});
        const std::size_t first = values.size() > visible ? values.size() - visible : 0;
        std::vector<Point> run;
        auto flush = [&] {
            // A polyline needs two points, so a value standing alone between gaps is drawn as a
            // single pixel.
            if (run.size() == 1) canvas.SetPixel(run[0].x, run[0].y, s.colors[line]);
            else if (run.size() > 1) canvas.Polyline(run);
            run.clear();
        };
        for (std::size_t i = first; i < values.size(); ++i) {
            // Counts back from the newest value, which sits on the last column. The position
            // depends on the index, so a skipped value still takes up its place.
            const int x = plot.right - 1 - static_cast<int>(values.size() - 1 - i) * kPointSpacing;
            // NaN and infinity break the line: 5, NaN, 7, 8 draws a pixel for 5, a gap, and a
            // segment from 7 to 8.
            if (!std::isfinite(values[i])) {
                flush();
                continue;
            }
            run.push_back(Point{x, yOf(values[i])});
        }
        flush();
    }
    canvas.Restore();
}

}  // namespace ui
