// The independent reader of the documents the tests write: python-docx, the
// library the word processor's users script with. The first "python3" on
// the PATH may be another Python without it (a virtual environment, a
// Python of one's own); the system's interpreter is where scripts/deps
// installs it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace tvx::document::testing {

inline constexpr const char* kNoDocxReader =
    "no python3 with python-docx (neither the first on the PATH nor /usr/bin/python3): "
    "scripts/deps installs python3-docx";

// The interpreter that imports docx, as a command; empty when none does.
inline std::string DocxReader() {
    for (const char* python : {"python3", "/usr/bin/python3"}) {
        const std::string probe = std::string(python) + " -c 'import docx' > /dev/null 2>&1";
        if (std::system(probe.c_str()) == 0) return python;
    }
    return {};
}

// Whether a missing reader fails the test instead of skipping it: under CI
// (CI set and not empty) a skipped document check would read as a passed one.
inline bool DocxReaderRequired() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && *ci != '\0';
}

}  // namespace tvx::document::testing

// In a test body: `python` is the reader's command, or the test ends here,
// failed under CI and skipped elsewhere, naming what is missing.
#define TVX_DOCX_READER_OR_END(python)                                                  \
    const std::string python = ::tvx::document::testing::DocxReader();                  \
    if (python.empty()) {                                                               \
        if (::tvx::document::testing::DocxReaderRequired())                             \
            FAIL() << ::tvx::document::testing::kNoDocxReader;                          \
        GTEST_SKIP() << ::tvx::document::testing::kNoDocxReader;                        \
    }
