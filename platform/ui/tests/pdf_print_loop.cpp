// ui-pdf-print-loop FILE: prints a one-page PDF report to FILE again and
// again, writing the line "print" to standard output as each print starts,
// until it is killed; the tests of a print killed part of the way through
// run it.
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "ui/app.h"
#include "ui/print.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (!ui::Init(ui::Backend::Qt)) return 1;
    const ui::PrintDrawFn draw = [](ui::Canvas& c, const ui::PrintInfo& info) {
        for (int row = 0; row < 40; ++row) {
            const int y = 200 + row * 80;
            c.Rectangle(ui::Rect{100, y, info.pageSize.cx - 100, y + 70});
            c.TextOut(150, y + 10, "校准报告 report row " + std::to_string(row));
        }
    };
    for (;;) {
        static const char kLine[] = "print\n";
        if (::write(STDOUT_FILENO, kLine, sizeof kLine - 1) != static_cast<ssize_t>(sizeof kLine - 1)) return 1;
        if (!ui::PrintPageToPdf(draw, argv[1], 300)) return 1;
    }
}
