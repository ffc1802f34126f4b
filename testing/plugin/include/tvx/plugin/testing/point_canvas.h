// A recording canvas that also keeps every point of each polyline (the
// recording keeps only its first and last point), for the curves of the
// printed reports.
#pragma once

#include <vector>

#include "ui/canvas.h"

namespace tvx::plugin::testing {

class PointCanvas : public ui::RecordingCanvas {
public:
    using RecordingCanvas::RecordingCanvas;
    using RecordingCanvas::Polyline;
    void Polyline(const std::vector<ui::Point>& pts) override {
        polylines.push_back(pts);
        RecordingCanvas::Polyline(pts);
    }
    std::vector<std::vector<ui::Point>> polylines;
};

}  // namespace tvx::plugin::testing
