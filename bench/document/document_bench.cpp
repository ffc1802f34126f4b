// Times the export of a full inspection record into Template.docx: 93
// fields of 2000 characters each (Chinese and ASCII mixed, line feeds
// among them), for both record forms. The pass over the template must stay
// linear in the text: each export under kBarMs. Exit code 1 when one is not.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tvx/document/document.h"
#include "tvx/pages/inspection/inspection_export.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace tvx::pages::inspection;

namespace {

constexpr double kBarMs = 500.0;
constexpr int kFieldCharacters = 2000;
constexpr int kRuns = 5;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// 2000 characters: ASCII, Chinese, a line feed now and then, and marker-like
// words that must stay as they are.
std::string LongField(int control) {
    std::string text;
    int characters = 0;
    while (characters < kFieldCharacters) {
        const int step = characters % 50;
        if (step == 0) text += "x17";
        else if (step == 25) text += "\n";
        else if (step % 3 == 0) text += "液";
        else text += static_cast<char>('a' + (control + characters) % 26);
        characters += step == 0 ? 3 : 1;
    }
    return text;
}

}  // namespace

int main() {
    const fs::path templ = TemplateDocumentPath();
    if (!fs::exists(templ)) {
        std::fprintf(stderr, "no template document at %s\n", templ.c_str());
        return 2;
    }
    std::string pattern = (fs::temp_directory_path() / "tvx-document-bench-XXXXXX").string();
    const fs::path folder = ::mkdtemp(pattern.data());
    InspectionEntries entries;
    for (const MarkerRow& row : QuellanMarkerTable()) entries.texts[row.control] = LongField(row.control);
    entries.boxes[19168] = true;
    entries.year = 2024;
    entries.month = 3;
    entries.day = 5;
    bool ok = true;
    for (const auto& [name, format] : {std::pair{"Quellan", &QuellanInspectionFormat()},
                                       std::pair{"Rostiv", &RostivInspectionFormat()}}) {
        double worst = 0;
        for (int run = 0; run < kRuns; ++run) {
            const auto start = Clock::now();
            const ExportOutcome outcome = ExportInspectionDocument(*format, entries, tvx::document::MakeDocxBackend,
                                                                   templ, folder / "record.docx");
            const double ms = Ms(Clock::now() - start);
            if (outcome.kind != ExportOutcome::Kind::Done) {
                std::fprintf(stderr, "%s: %s\n", name, outcome.text.c_str());
                ok = false;
            }
            worst = std::max(worst, ms);
        }
        const auto size = fs::file_size(folder / "record.docx");
        std::printf("%s: worst of %d exports %.1f ms (bar %.0f ms), document %ju bytes\n", name, kRuns, worst, kBarMs,
                    static_cast<std::uintmax_t>(size));
        if (worst >= kBarMs) ok = false;
    }
    if (!std::getenv("TAVRIX_BENCH_KEEP")) fs::remove_all(folder);
    else std::printf("kept %s\n", folder.c_str());
    return ok ? 0 : 1;
}
