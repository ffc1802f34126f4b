// For the tests of rights a user lacks (an unreadable file, a folder without
// write access), every test program's include: the process turns out to have
// the right anyway (root, or a file system that grants it).
//
//     if (::access(locked.c_str(), W_OK) == 0) {
//         TAVRIX_SKIP_WITH_RIGHTS("running with rights that write anywhere");
//     }
//
// Outside CI the case is skipped with that reason. Under CI (CI set and not
// empty) it fails instead: the test command runs such cases as an
// unprivileged user (UNPRIVILEGED on their tavrix_add_test call), so a check
// that finds the right there has lost its call's UNPRIVILEGED.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

namespace tavrix_testing {
inline bool UnderCi() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && *ci != '\0';
}
}  // namespace tavrix_testing

#define TAVRIX_SKIP_WITH_RIGHTS(why)                                                                        \
    do {                                                                                                    \
        if (::tavrix_testing::UnderCi()) {                                                                  \
            FAIL() << (why) << ": under CI this check runs unprivileged (UNPRIVILEGED on its tavrix_add_test call)"; \
        }                                                                                                   \
        GTEST_SKIP() << (why);                                                                              \
    } while (false)
