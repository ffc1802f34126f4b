// The inspection record on paper: the record page's controls drawn as its
// template lays them out, scaled onto one A4 page, and written as a PDF.
// Drawn: every label, group box and frame, each field's text, each check
// box with "√" when checked. Left out: push buttons, drop-down lists (the
// stroke chooser), pictures and the program-painted areas. Controls named in
// `fieldTexts` (the date picker) are drawn as a field with that text.
#pragma once

#include <map>
#include <string>

#include "ui/canvas.h"
#include "ui/dialog.h"
#include "ui/print.h"

namespace tvx::pages::inspection {

struct RecordPrintOptions {
    std::map<int, std::string> fieldTexts;
    // How far the record's contents stand above their place in the
    // template (pixels: a scrolled record); the page shows the whole
    // template whatever part of it the window shows.
    int contentOffset = 0;
};

void DrawRecordPage(ui::Canvas& canvas, const ui::PrintInfo& info, const ui::Dialog& record,
                    const RecordPrintOptions& options);

// One A4 page at `path` (through a temporary file and a rename); false when
// it could not be written (or without the Qt backend).
bool PrintRecordToPdf(const ui::Dialog& record, const RecordPrintOptions& options, const std::string& path);

}  // namespace tvx::pages::inspection
