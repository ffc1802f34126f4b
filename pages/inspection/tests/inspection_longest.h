// The inspection record at its longest real values, and the page counts of
// its two printed forms: the word processor's (LibreOffice headless, a
// profile of the caller's folder) and the program's own PDF (pdfinfo).
//
// Longest: the instrument's 32-character message in "产品编号" and
// "MESSAGE" (without a blank, so that it can only wrap where the cell ends),
// its 8-character tag, the longest model and serial texts a technician
// types, 8 digits in every number cell (the performance table, the three
// figures, the range values with the longest unit name of the level
// instruments, the damping, the offset) and a full line of text in every
// other field.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "inspection_test_folder.h"

namespace inspection_testing {

inline constexpr const char* kLongestMessage = "LT-4711/DISPLACER/0-1200MM/WATER";

inline std::map<int, std::string> LongestRecordTexts() {
    std::map<int, std::string> texts;
    const char* line = "浮筒液位变送器出厂检验";
    for (const int id : {19057, 19065, 19071, 19072, 19076, 19078, 19079, 19080, 19081, 19082, 19172, 19173, 19007,
                         19016, 19017, 19008, 19009, 19010, 19027, 19019, 19020, 19022, 19023, 19024, 19026, 19229,
                         19214, 19215})
        texts[id] = line;
    for (const int id : {19170, 19171}) texts[id] = std::string(line) + "规程" + line + "规程";
    texts[19077] = kLongestMessage;   // 产品编号: the message as read, trimmed
    texts[19225] = kLongestMessage;   // MESSAGE
    texts[19058] = "LT-4711A";        // 位号: the instrument's tag
    texts[19064] = "UTD-25-DN80-PN40-316L";   // 型号规格
    texts[19021] = "UTD-25-DN80-PN40-316L";   // 变送器型号
    texts[19025] = "SN-20240305-000123";      // 变送器序列号
    for (const int id : {19011, 19012, 19013, 19014, 19015, 19050, 19051, 19052, 19055, 19056, 19059, 19060, 19061,
                         19062, 19063, 19066, 19067, 19068, 19069, 19070, 19073, 19084, 19085, 19086, 19087, 19090,
                         19091, 19092, 19093, 19094, 19074, 19088, 19089, 19095, 19096, 19097, 19098, 19099, 19100,
                         19101, 19075, 19102, 19103, 19104, 19105, 19106, 19107, 19108, 19109, 19110})
        texts[id] = "1234.5678";
    for (const int id : {19210, 19211, 19212}) texts[id] = "12345.678 %";
    texts[19227] = "-12345678 g/cm3";   // LRV
    texts[19226] = "-12345678 g/cm3";   // URV
    texts[19224] = "1234567.8 s";       // DAMPING
    texts[19228] = "1234.5678";         // OFFSET
    return texts;
}

// The pages of a PDF (pdfinfo); -1 when it cannot be read.
inline int PdfPageCount(const std::filesystem::path& pdf) {
    const std::filesystem::path info = pdf.string() + ".info";
    if (std::system(("pdfinfo '" + pdf.string() + "' > '" + info.string() + "' 2>&1").c_str()) != 0) return -1;
    const std::string text = FileBytes(info);
    const std::size_t at = text.find("Pages:");
    return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + 6);
}

// LibreOffice's command, or empty when it is not installed.
inline std::string OfficeCommand() {
    for (const char* name : {"soffice", "libreoffice"}) {
        const std::string probe = std::string("command -v ") + name + " > /dev/null 2>&1";
        if (std::system(probe.c_str()) == 0) return name;
    }
    return {};
}

// The word processor's rendering of `document` (a file in `folder`) as
// <stem>.pdf beside it: a profile of the folder's own, so that a running
// office or another test's profile is not touched; the time limit is a
// fail-safe. Empty on success, else what the office said.
inline std::string OfficeToPdf(const std::string& office, const std::filesystem::path& folder,
                               const std::string& document) {
    const std::filesystem::path log = folder / "office.log";
    const std::string convert = "cd '" + folder.string() + "' && HOME='" + folder.string() + "' timeout 600 " + office +
                                " -env:UserInstallation=file://" + (folder / "office-profile").string() +
                                " --headless --convert-to pdf --outdir . '" + document + "' > office.log 2>&1";
    const std::filesystem::path pdf = folder / (std::filesystem::path(document).stem().string() + ".pdf");
    if (std::system(convert.c_str()) != 0 || !std::filesystem::exists(pdf)) return "no PDF: " + FileBytes(log);
    return {};
}

}  // namespace inspection_testing

// Whether the office and poppler are there; under CI (CI set and not
// empty) their absence fails the calling test instead of skipping it.
#define INSPECTION_OFFICE_OR_END(office)                                                                          \
    const std::string office = ::inspection_testing::OfficeCommand();                                            \
    if (office.empty() ||                                                                                        \
        std::system("command -v pdftotext > /dev/null 2>&1 && command -v pdfinfo > /dev/null 2>&1") != 0) {     \
        const char* ci = std::getenv("CI");                                                                      \
        if (ci != nullptr && *ci != '\0')                                                                        \
            FAIL() << "LibreOffice (soffice) or pdftotext/pdfinfo is missing under CI: scripts/deps installs them"; \
        GTEST_SKIP() << "LibreOffice (soffice) or pdftotext/pdfinfo is not installed: the word processor's "      \
                        "rendering of the record is not checked";                                                \
    }
