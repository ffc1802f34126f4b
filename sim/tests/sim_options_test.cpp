// The simulator's command line: --help names every option and model, and a
// wrong argument names what is allowed.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "device_model.h"

namespace tvx::sim {
namespace {

// Runs the built tavrix-sim through a shell and judges it by its exit code and printed text.
// RunSim finds the program through TAVRIX_PROGRAM_DIR and hands back a SimRun, which the tests
// search or compare. The expected model names come from ModelRegistry::Builtin() in the test's own
// process, so a model added there is also demanded of --help and --list.
struct SimRun {
    // Stays -1 when the program was not started or did not exit normally; a real exit status is
    // never negative.
    int exitCode = -1;
    std::string output;   // standard output and error together
};

// tavrix-sim with `args` (quoted by the caller), its output collected.
SimRun RunSim(const std::string& args) {
    SimRun run;
    const char* dir = std::getenv("TAVRIX_PROGRAM_DIR");
    if (dir == nullptr) {
        ADD_FAILURE() << "TAVRIX_PROGRAM_DIR is not set";
        return run;
    }
    // The shell splits `args`, which is how `--address ''` arrives as an empty argument. Standard
    // error is merged because popen's pipe carries standard output alone, and /dev/null gives the
    // program an immediate end of input.
    const std::string command = "'" + std::string(dir) + "/tavrix-sim' " + args + " 2>&1 </dev/null";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
    // Comes after reading to the end of the output, since closing earlier could cut the program
    // off while it still writes. The result is a wait status, to be decoded before use.
    const int status = ::pclose(pipe);
    if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    return run;
}

TEST(SimCommandLine, HelpListsTheOptionsAndEveryModelOneLineEach) {
    const SimRun run = RunSim("--help");
    EXPECT_EQ(run.exitCode, 0);
    for (const char* option : {"--model", "--address", "--trace", "--stdin", "--fault", "noise[:SHARE]", "lost[:SHARE]",
                               "late[:MS]", "split[:MS]", "--list", "--help", "0 to 15"})
        EXPECT_NE(run.output.find(option), std::string::npos) << option;
    for (const std::string& name : ModelRegistry::Builtin().names()) {
        // The line break, indent and closing space match a whole name at the start of a line, not
        // a longer name that begins the same way.
        const std::string line = "\n  " + name + " ";
        const std::size_t at = run.output.find(line);
        ASSERT_NE(at, std::string::npos) << name;
        // The match starts on a line break, so the search begins one past it. With `at` 100 and
        // the next break at 160, the text is the 59 characters from 101.
        const std::size_t end = run.output.find('\n', at + 1);
        const std::string text = run.output.substr(at + 1, end - at - 1);
        EXPECT_NE(text.find("maker 0x"), std::string::npos) << text;
        EXPECT_NE(text.find("online save"), std::string::npos) << text;
    }
}

TEST(SimCommandLine, ModelLinesSayWhetherTheOnlineSaveWorks) {
    const SimRun run = RunSim("--help");
    const auto lineOf = [&](const std::string& name) {
        const std::size_t at = run.output.find("\n  " + name + " ");
        // A missing model gives an empty string, so the expectation fails; npos + 1 would wrap to
        // 0 and return the first line instead.
        return at == std::string::npos ? std::string() : run.output.substr(at + 1, run.output.find('\n', at + 1) - at - 1);
    };
    EXPECT_NE(lineOf("offline_a").find("(online save works)"), std::string::npos) << lineOf("offline_a");
    EXPECT_NE(lineOf("generic").find("no command 128"), std::string::npos) << lineOf("generic");
}

struct WrongCase {
    // Becomes the test's name suffix, so it must be unique and free of spaces and punctuation.
    const char* name;
    const char* args;
    const char* named;   // what the message must name
};

class SimWrongArguments : public ::testing::TestWithParam<WrongCase> {};

TEST_P(SimWrongArguments, ExitTwoNamingWhatIsAllowed) {
    const SimRun run = RunSim(GetParam().args);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.output.find(GetParam().named), std::string::npos) << run.output;
    // A refused command line must end before any port is announced.
    EXPECT_EQ(run.output.find("PORT "), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Cases, SimWrongArguments,
                         ::testing::Values(WrongCase{"AddressSixteen", "--address 16", "0 to 15"},
                                           WrongCase{"AddressNegative", "--address -1", "0 to 15"},
                                           WrongCase{"AddressNotANumber", "--address 3x", "0 to 15"},
                                           WrongCase{"AddressEmpty", "--address ''", "0 to 15"},
                                           WrongCase{"AddressMissing", "--address", "needs a value"},
                                           WrongCase{"ModelUnknownListsKestrin", "--model foo", "\n  kestrin "},
                                           WrongCase{"ModelUnknownListsOfflineA", "--model foo", "\n  offline_a "},
                                           WrongCase{"ModelMissing", "--model", "needs a value"},
                                           WrongCase{"UnknownOption", "--colour red", "--model, --address"},
                                           WrongCase{"FaultUnknown", "--fault thunder", "no fault \"thunder\""},
                                           WrongCase{"FaultShareTooLarge", "--fault noise:2", "from 0 to 1"},
                                           WrongCase{"FaultMissing", "--fault", "needs a value"},
                                           WrongCase{"FaultTwice", "--fault silence --fault echo", "once"}),
                         [](const ::testing::TestParamInfo<WrongCase>& info) { return std::string(info.param.name); });

TEST(SimCommandLine, ListPrintsTheNamesOnly) {
    const SimRun run = RunSim("--list");
    EXPECT_EQ(run.exitCode, 0);
    std::string expected;
    for (const std::string& name : ModelRegistry::Builtin().names()) expected += name + "\n";
    // Compares the whole output, so order, the last line break and any stray message on standard
    // error count too.
    EXPECT_EQ(run.output, expected);
}

}  // namespace
}  // namespace tvx::sim
