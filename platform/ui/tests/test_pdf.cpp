// PDF output of a printed page (Qt backend, offscreen): a page drawn
// through the canvas into a one-page A4 PDF at the printer's resolution,
// a scripted preview whose print goes to a named PDF, and prints killed
// part of the way through.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "ui/gtest.h"

namespace {

namespace t = ui::test;

class UiPdf : public ui::test::UiQtTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        std::filesystem::create_directories(UI_ARTIFACTS_DIR);
    }
    static std::string Artifact(const std::string& name) { return std::string(UI_ARTIFACTS_DIR) + "/" + name; }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The number of page objects of a PDF ("/Type /Page", not "/Pages").
    static int Pages(const std::string& pdf) {
        const std::regex page("/Type\\s*/Page(?![s])");
        return static_cast<int>(std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), page), std::sregex_iterator()));
    }
};

struct Seen {
    ui::PrintInfo info;
    ui::Size size;
    int calls = 0;
};

ui::PrintDrawFn Drawer(Seen& seen) {
    return [&seen](ui::Canvas& c, const ui::PrintInfo& info) {
        seen.info = info;
        seen.size = c.GetSize();
        ++seen.calls;
        c.Rectangle(ui::Rect{100, 50, info.pageSize.cx - 100, info.pageSize.cy - 20});
        c.TextOut(200, 200, "报告 report");
    };
}

TEST_F(UiPdf, APageGoesIntoAOnePageA4PdfAtThePrintersResolution) {
    const std::string path = Artifact("ui_pdf_page.pdf");
    std::filesystem::remove(path);
    Seen seen;
    ASSERT_TRUE(ui::PrintPageToPdf(Drawer(seen), path, 300));
    EXPECT_EQ(seen.calls, 1);
    EXPECT_FALSE(seen.info.preview);
    EXPECT_EQ(seen.info.dpi, 300);
    // A4 at 300 dpi, the whole sheet.
    EXPECT_NEAR(seen.size.cx, 2480, 2);
    EXPECT_NEAR(seen.size.cy, 3508, 2);
    const std::string pdf = Read(path);
    ASSERT_GT(pdf.size(), 100u);
    EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
    EXPECT_EQ(Pages(pdf), 1);
    EXPECT_TRUE(std::regex_search(pdf, std::regex("/MediaBox\\s*\\[\\s*0\\s+0\\s+595(\\.\\d+)?\\s+84[12](\\.\\d+)?\\s*\\]")));
    // Nothing of the temporary file stays beside it.
    for (const auto& e : std::filesystem::directory_iterator(UI_ARTIFACTS_DIR))
        EXPECT_EQ(e.path().filename().string().find("ui_pdf_page.pdf.part"), std::string::npos);
}

TEST_F(UiPdf, AFailedPrintLeavesTheEarlierFileWhole) {
    const std::string path = Artifact("ui_pdf_kept.pdf");
    std::ofstream(path) << "earlier";
    Seen seen;
    EXPECT_FALSE(ui::PrintPageToPdf(Drawer(seen), path, 10));   // no such resolution
    EXPECT_FALSE(ui::PrintPageToPdf(Drawer(seen), Artifact("no-such-folder/x.pdf")));
    EXPECT_EQ(Read(path), "earlier");
    EXPECT_FALSE(std::filesystem::exists(Artifact("no-such-folder")));
}

// Starts the print loop on `file` and kills it once it has started print
// number `print` (from 1): the kill lands anywhere in that print, from the
// drawing to the rename. False when the loop ended or fell silent first.
bool KillDuringPrint(const std::string& file, int print) {
    int out[2];
    if (::pipe(out) != 0) return false;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        ::execl(UI_PDF_PRINT_LOOP, "ui-pdf-print-loop", file.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    int started = 0;
    std::string seen;
    char buf[64];
    pollfd p{out[0], POLLIN, 0};
    // A fail-safe only: each print starts well within it.
    while (pid > 0 && started < print && ::poll(&p, 1, 60000) == 1) {
        const ssize_t n = ::read(out[0], buf, sizeof buf);
        if (n <= 0) break;
        seen.append(buf, static_cast<std::size_t>(n));
        for (std::size_t at; (at = seen.find('\n')) != std::string::npos; seen.erase(0, at + 1)) ++started;
    }
    if (pid > 0) ::kill(pid, SIGKILL);
    ::close(out[0]);
    int status = 0;
    const bool killed = pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFSIGNALED(status);
    return killed && started >= print;
}

// A whole PDF: its header, one page and the end-of-file marker at its end.
::testing::AssertionResult WholePdf(const std::string& pdf) {
    std::string_view tail(pdf);
    while (!tail.empty() && (tail.back() == '\n' || tail.back() == '\r')) tail.remove_suffix(1);
    const bool whole = pdf.compare(0, 5, "%PDF-") == 0 && tail.size() >= 5 && tail.substr(tail.size() - 5) == "%%EOF";
    if (!whole) return ::testing::AssertionFailure() << "a torn PDF of " << pdf.size() << " bytes";
    return ::testing::AssertionSuccess();
}

TEST_F(UiPdf, APrintKilledAnywhereLeavesNoTornFileAndTheNextPrintClearsWhatItLeft) {
    namespace fs = std::filesystem;
    const fs::path folder = Artifact("ui_pdf_killed");
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path file = folder / "report.pdf";
    for (int k = 0; k < 12; ++k) {
        SCOPED_TRACE(k);
        ASSERT_TRUE(KillDuringPrint(file.string(), k % 3 + 1));
        if (fs::exists(file)) {
            EXPECT_TRUE(WholePdf(Read(file.string())));
        }
    }
    // Temporary files as a killed print leaves them, a minute on: the
    // engine's, and the "<name>.part-<pid>" of an earlier version whose
    // process is gone (this test's, which runs, keeps its own).
    std::ofstream(folder / ".report.pdf.tmp-Kill01") << "%PDF-1.4 cut";
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
    const fs::path deadPart = folder / ("report.pdf.part-" + std::to_string(gone));
    const fs::path livePart = folder / ("report.pdf.part-" + std::to_string(::getpid()));
    std::ofstream(deadPart) << "%PDF-1.4 cut";
    std::ofstream(livePart) << "%PDF-1.4 being written";
    const auto minuteAgo = fs::file_time_type::clock::now() - std::chrono::minutes(2);
    for (const auto& e : fs::directory_iterator(folder)) fs::last_write_time(e.path(), minuteAgo);

    Seen seen;
    ASSERT_TRUE(ui::PrintPageToPdf(Drawer(seen), file.string(), 300));
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(folder)) left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"report.pdf", livePart.filename().string()}));
    const std::string pdf = Read(file.string());
    EXPECT_TRUE(WholePdf(pdf));
    EXPECT_EQ(Pages(pdf), 1);
}

TEST_F(UiPdf, AScriptedPreviewPrintsToTheNamedPdf) {
    const std::string path = Artifact("ui_pdf_preview.pdf");
    std::filesystem::remove(path);
    Seen seen;
    bool seenWhileOpen = false;
    t::ExpectPrintPreviewToPdf(path, [&] { seenWhileOpen = seen.calls == 1; });
    ui::PrintPreviewOptions o;
    o.title = "预览";
    EXPECT_TRUE(ui::ShowPrintPreview({}, Drawer(seen), o));
    EXPECT_TRUE(seenWhileOpen);
    // The preview, the printer's recording and the PDF.
    EXPECT_EQ(seen.calls, 3);
    EXPECT_EQ(seen.info.dpi, ui::kPdfDpi);
    EXPECT_EQ(Pages(Read(path)), 1);
    EXPECT_EQ(t::PrintPreviewTitles(), (std::vector<std::string>{"预览"}));
}

}  // namespace
