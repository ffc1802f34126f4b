// What the tests of a plug-in's linearity test (5.1), its report and its
// print header (5.2) share: Data.tva in a program folder of the test's own,
// the report as the scripted preview draws it, its drawing operations by
// kind and text, the texts of the standard boxes, the preview standing in
// for the host window, and the text and the picture of a printed PDF.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

#include "tvx/ini/ini.h"
#include "tvx/plugin/testing/ppm_picture.h"
#include "tvx/plugin/testing/program_folder.h"
#include "ui/dialog.h"
#include "ui/test.h"

namespace plugin_tests {

// The page of the scripted previews: 4800 x 6600 device units at 600 dpi,
// so that X(k) = 48 k and Y(k) = 66 k.
inline constexpr ui::Size kReportPage{4800, 6600};
inline constexpr int kReportDpi = 600;

// Data.tva of one test: a program folder of its own (the build's settings
// stay out), one section of the print header.
class ReportSettings {
public:
    explicit ReportSettings(std::string section) : section_(std::move(section)) {
        std::error_code ec;
        std::filesystem::remove(File(), ec);
    }
    std::filesystem::path File() const { return std::filesystem::path(folder_.Path()) / "Data.tva"; }
    // The section with `lines` ("Key=value\r\n" each), the file's only text.
    void WriteHeader(const std::string& lines) const { folder_.Write("Data.tva", "[" + section_ + "]\r\n" + lines); }
    void Write(const std::string& text) const { folder_.Write("Data.tva", text); }
    std::string Read() const { return folder_.Read("Data.tva"); }
    // A key as the file holds it now, "<missing>" without one.
    std::string Key(const char* key, const std::string& section = {}) const {
        tvx::ini::testing::ClearReadCache();
        return tvx::ini::ReadString(File(), section.empty() ? section_ : section, key, "<missing>", 1024);
    }

private:
    tvx::plugin::testing::PrivateProgramFolder folder_;
    std::string section_;
};

// The keys of `section` in the order the file holds them.
inline std::vector<std::string> SectionKeys(const std::string& file, const std::string& section) {
    std::vector<std::string> keys;
    bool inside = false;
    std::size_t start = 0;
    while (start < file.size()) {
        std::size_t end = file.find('\n', start);
        if (end == std::string::npos) end = file.size();
        std::string line = file.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == '[') inside = line == "[" + section + "]";
        else if (inside && line.find('=') != std::string::npos) keys.push_back(line.substr(0, line.find('=')));
        start = end + 1;
    }
    return keys;
}

// The drawing operations `op` (with the text `text`, when given).
inline std::vector<ui::DrawOp> FindOps(const std::vector<ui::DrawOp>& ops, const std::string& op,
                                       const std::string& text = {}) {
    std::vector<ui::DrawOp> out;
    for (const ui::DrawOp& o : ops)
        if (o.op == op && (text.empty() || o.text == text)) out.push_back(o);
    return out;
}

// A click on the print button with the preview closed at once, on the
// report page: the page it drew (nothing when no preview opened).
inline std::vector<ui::DrawOp> PrintedPage(const ui::Window& printButton) {
    ui::test::SetScriptedPrintPage(kReportPage, kReportDpi);
    ui::test::ExpectPrintPreview(false);
    EXPECT_TRUE(ui::test::Click(printButton));
    const auto pages = ui::test::PrintPagesDrawn();
    return pages.empty() ? std::vector<ui::DrawOp>{} : pages.back();
}

// The texts of the standard boxes shown so far.
inline std::vector<std::string> StandardBoxTexts() {
    std::vector<std::string> out;
    for (const auto& b : ui::test::MessageBoxes()) out.push_back(b.text);
    return out;
}

// The print button's preview, left in each way in turn: the host window
// (its text "Tavrix") is hidden while it stands and shown again after it,
// the page stays, and the preview is titled after the host window.
inline void ExpectPreviewStandsInForHost(ui::Dialog& host, const ui::Window& page, const ui::Window& printButton) {
    namespace t = ui::test;
    host.SetText("Tavrix");
    for (const t::PreviewAnswer answer :
         {t::PreviewAnswer::CloseButton, t::PreviewAnswer::CloseBox, t::PreviewAnswer::PrintDialogCancelled}) {
        SCOPED_TRACE(static_cast<int>(answer));
        t::ClearScripts();
        bool hostShownWhileOpen = true;
        t::ExpectPrintPreview(answer, [&] { hostShownWhileOpen = host.IsVisible(); });
        ASSERT_TRUE(t::Click(printButton));
        EXPECT_FALSE(hostShownWhileOpen);
        EXPECT_TRUE(host.IsVisible());
        EXPECT_TRUE(page.IsVisible());
        EXPECT_EQ(t::PrintPreviewTitles(), (std::vector<std::string>{"Tavrix (预览)"}));
    }
}

// The PDF's first bytes are a PDF's; its text as poppler reads it back
// (written beside it as `textFile`), nothing when poppler-utils is missing.
inline std::optional<std::string> PdfText(const std::string& pdf, const std::string& textFile) {
    std::ifstream in(pdf, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(bytes.substr(0, 5), "%PDF-");
    if (std::system("command -v pdftotext >/dev/null 2>&1") != 0) return std::nullopt;
    EXPECT_EQ(std::system(("pdftotext -layout '" + pdf + "' '" + textFile + "'").c_str()), 0);
    std::ifstream textIn(textFile, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(textIn)), {});
}

// The PDF's page as a picture for review (`stem`.png, at 80 dpi); false
// when pdftoppm (poppler-utils) is missing or fails.
inline bool PdfPicture(const std::string& pdf, const std::string& stem) {
    if (std::system("command -v pdftoppm >/dev/null 2>&1") != 0) return false;
    std::error_code ec;
    std::filesystem::remove(stem + ".png", ec);
    return std::system(("pdftoppm -png -r 80 -singlefile '" + pdf + "' '" + stem + "'").c_str()) == 0 &&
           std::filesystem::exists(stem + ".png");
}

// Whether the PDF's text holds `line`, blanks aside: poppler rejoins runs of
// Latin and CJK faces without the blanks drawn between them ("第1页").
inline bool PdfTextHas(const std::string& text, const std::string& line) {
    const auto squeeze = [](const std::string& s) {
        std::string out;
        for (const char c : s)
            if (c != ' ' && c != '\t') out.push_back(c);
        return out;
    };
    return squeeze(text).find(squeeze(line)) != std::string::npos;
}

// The PDF's page as pdftoppm writes it (P6), in hundredths of the page.
using ReportPicture = tvx::plugin::testing::PpmPicture;
using tvx::plugin::testing::DarkInk;
using tvx::plugin::testing::RedInk;

}  // namespace plugin_tests
