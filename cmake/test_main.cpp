// The test program of a room: its test cases come from the object files of
// the room's tavrix_add_test calls, its main() from GoogleTest
// (cmake/Tavrix.cmake).
//
// With TAVRIX_SKIP_LOG naming a file, every case that skips appends a line
// to it: "<program> <Suite.Case>: <reason>". CTest runs up to sixteen cases
// in one process and counts such a batch as passed, so the test command
// (scripts/test) names the skipped cases from this file.
#include <gtest/gtest.h>

#include <errno.h>   // program_invocation_short_name
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <utility>

namespace tavrix_test_main {
namespace {

class SkipLog : public ::testing::EmptyTestEventListener {
public:
    explicit SkipLog(std::string file) : file_(std::move(file)) {}

    void OnTestEnd(const ::testing::TestInfo& info) override {
        const ::testing::TestResult* result = info.result();
        if (result == nullptr || !result->Skipped()) return;
        std::string reason;
        for (int i = 0; i < result->total_part_count(); ++i) {
            const ::testing::TestPartResult& part = result->GetTestPartResult(i);
            if (part.skipped()) reason = part.message();
        }
        for (char& c : reason)
            if (c == '\n' || c == '\r') c = ' ';
        if (reason.empty()) reason = "(no reason given)";
        const std::string line =
            std::string(program_invocation_short_name) + " " + info.test_suite_name() + "." + info.name() + ": " + reason + "\n";
        // One write of one line: the lines of test processes running at once
        // do not mix.
        const int fd = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
        if (fd < 0) return;
        const ssize_t written = ::write(fd, line.data(), line.size());
        static_cast<void>(written);
        ::close(fd);
    }

private:
    std::string file_;
};

// Appended before main() (GoogleTest's) runs the cases.
const bool kSkipLogInstalled = [] {
    const char* file = std::getenv("TAVRIX_SKIP_LOG");
    if (file == nullptr || *file == '\0') return false;
    ::testing::UnitTest::GetInstance()->listeners().Append(new SkipLog(file));
    return true;
}();

}  // namespace
}  // namespace tavrix_test_main
