// tavrix-sim: a simulated HART instrument on a pseudo-terminal.
//
//   tavrix-sim [--model NAME] [--address N] [--folder DIR] [--instant] [--trace] [--stdin]
//              [--fault FAULT]
//   tavrix-sim --list | --help
//
// The request keys (Keys.ini, see tvx/hart/request_keys.h) are read from the
// program folder DIR, by default the one of Tavrix beside this program.
//
// Once the terminal is ready it announces the port to Tavrix (the file
// <runtime folder>/tavrix-sim/<pid>.port, see port_announcement.h) and prints
// "PORT /dev/pts/N", then answers until it gets SIGINT, SIGTERM or SIGHUP (or
// its standard input closes, with --stdin). The file is removed on the way out.
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "hart_sim.h"
#include "port_announcement.h"
#include "tvx/hart/request_keys.h"

namespace {

constexpr int kMaxAddress = 15;
constexpr int kUsageError = 2;

const tvx::sim::ModelRegistry& Models() { return tvx::sim::ModelRegistry::Builtin(); }

// One line about a model, taken from the model itself: its identity, its
// message and the device-specific commands it answers.
std::string ModelLine(const std::string& name) {
    const std::optional<tvx::sim::DeviceModel> model = Models().make(name);
    if (!model) return name;
    char identity[64];
    std::snprintf(identity, sizeof identity, "maker 0x%02X type 0x%02X", model->state.identity.manufacturerId,
                  model->state.identity.deviceType);
    std::string line = name;
    line.append(name.size() < 15 ? 15 - name.size() : 1, ' ');
    line += identity;
    std::string message = model->state.message;
    while (!message.empty() && message.back() == ' ') message.pop_back();
    if (!message.empty()) line += ", \"" + message + "\"";
    std::string specific;
    for (const auto& [command, entry] : model->commands)
        if (command >= 128) specific += " " + std::to_string(command);
    line += specific.empty() ? "; universal and common-practice commands only" : "; also" + specific;
    line += model->commands.count(128) ? " (online save works)" : " (no command 128: online save fails)";
    return line;
}

void PrintModels(std::FILE* out, const char* indent) {
    for (const std::string& name : Models().names()) std::fprintf(out, "%s%s\n", indent, ModelLine(name).c_str());
}

// What a fault of the command line does to each answer.
const char* FaultMeaning(const std::string& name) {
    static const std::pair<const char*, const char*> kMeanings[] = {
        {"silence", "no answer"},
        {"one-preamble", "a single preamble byte"},
        {"bad-checksum", "the check byte inverted"},
        {"wrong-address", "another instrument's address"},
        {"wrong-command", "another command's number"},
        {"byte-count-over-27", "byte count 28"},
        {"comm-error", "response code 0x88, no data"},
        {"echo", "the request echoed before the answer"},
        {"noise", "that share of the bytes replaced by others"},
        {"lost", "that share of the bytes left out"},
        {"late", "the answer that much later"},
        {"split", "a gap that long halfway through"},
    };
    for (const auto& [n, meaning] : kMeanings)
        if (name == n) return meaning;
    return "";
}

int Help() {
    std::printf(
        "usage: tavrix-sim [--model NAME] [--address N] [--folder DIR] [--instant] [--trace] [--stdin]\n"
        "                  [--fault FAULT]\n"
        "       tavrix-sim --list | --help\n"
        "\n"
        "A simulated HART instrument on a pseudo-terminal. It prints \"PORT /dev/pts/N\"\n"
        "(choose that port in Tavrix) and answers until it is stopped (Ctrl-C).\n"
        "\n"
        "  --model NAME   the instrument (default kestrin), one of the models below\n"
        "  --address N    its polling address, 0 to %d (default 0)\n"
        "  --folder DIR   the program folder whose Keys.ini holds the request keys\n"
        "                 (default: the folder of Tavrix beside this program)\n"
        "  --instant      answer at once, without the line's pace (software slaves)\n"
        "  --trace        print every request and answer on standard error\n"
        "  --stdin        stop also when standard input closes\n"
        "  --fault FAULT  damage every answer with FAULT (below); the master should\n"
        "                 see each damaged answer fail and try again\n"
        "  --list         print the model names, one a line\n"
        "  --help         print this text\n"
        "\n"
        "Faults (SHARE: a number from 0 to 1, default 0.02; MS: milliseconds on the\n"
        "line's time scale, default 1000 for late, 100 for split):\n",
        kMaxAddress);
    std::string names = tvx::sim::FaultNamesHelp();
    for (std::size_t start = 0, end; (end = names.find('\n', start)) != std::string::npos; start = end + 1)
        std::printf("  %-22s%s\n", names.substr(start, end - start).c_str(),
                    FaultMeaning(names.substr(start, names.find_first_of(":[\n", start) - start)));
    std::printf("\nModels:\n");
    PrintModels(stdout, "  ");
    return 0;
}

int Wrong(const std::string& what) {
    std::fprintf(stderr, "tavrix-sim: %s\n(tavrix-sim --help lists the options)\n", what.c_str());
    return kUsageError;
}

int WrongModel(const std::string& name) {
    std::fprintf(stderr, "tavrix-sim: no model \"%s\"; the models are:\n", name.c_str());
    PrintModels(stderr, "  ");
    return kUsageError;
}

}  // namespace

int main(int argc, char** argv) {
    std::string model = "kestrin";
    int address = 0;
    bool trace = false;
    bool watchStdin = false;
    bool instant = false;
    std::string folder;
    std::optional<tvx::sim::Fault> fault;
    tvx::sim::LineFaults lineFaults;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--model" || arg == "--address") {
            if (!hasValue) return Wrong(std::string(arg) + " needs a value");
        }
        if (arg == "--model") {
            model = argv[++i];
            if (!Models().make(model)) return WrongModel(model);
        } else if (arg == "--address") {
            const char* text = argv[++i];
            char* end = nullptr;
            errno = 0;
            const long value = std::strtol(text, &end, 10);
            if (*text == '\0' || *end != '\0' || errno != 0 || value < 0 || value > kMaxAddress)
                return Wrong("--address " + std::string(text) + ": the polling address is a number from 0 to " +
                             std::to_string(kMaxAddress));
            address = static_cast<int>(value);
        } else if (arg == "--folder") {
            if (!hasValue) return Wrong("--folder needs a value");
            folder = argv[++i];
        } else if (arg == "--trace") {
            trace = true;
        } else if (arg == "--stdin") {
            watchStdin = true;
        } else if (arg == "--instant") {
            instant = true;
        } else if (arg == "--fault") {
            if (!hasValue) return Wrong("--fault needs a value, e.g. --fault noise:0.02");
            if (fault) return Wrong("--fault is given once");
            std::string why;
            fault = tvx::sim::ParseFault(argv[++i], lineFaults, &why);
            if (!fault) return Wrong("--fault " + why);
        } else if (arg == "--list") {
            for (const auto& name : Models().names()) std::printf("%s\n", name.c_str());
            return 0;
        } else if (arg == "--help" || arg == "-h") {
            return Help();
        } else {
            return Wrong("unknown option \"" + std::string(arg) +
                         "\"; the options are --model, --address, --folder, --instant, --trace, --stdin, --fault, --list, "
                         "--help");
        }
    }

    if (folder.empty()) tvx::hart::LoadRequestKeys();
    else tvx::hart::LoadRequestKeys(folder);

    // The stop signals are blocked in every thread of the program and taken
    // from a signal descriptor by the main loop: a stop is read like any
    // input, and no handler has to interrupt a thread at the right moment.
    // One that comes before the loop waits for it.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    for (const int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stopSignals, s);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    const int stopFd = ::signalfd(-1, &stopSignals, SFD_CLOEXEC);
    if (stopFd < 0) {
        std::fprintf(stderr, "tavrix-sim: the stop signals cannot be received: %s\n", std::strerror(errno));
        return 1;
    }
    signal(SIGPIPE, SIG_IGN);

    tvx::sim::SimOptions options;
    options.instant = instant;
    options.lineFaults = lineFaults;
    if (trace) options.trace = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
    std::string error;
    auto sim = tvx::sim::Simulator::StartModel(model, static_cast<std::uint8_t>(address), &error, options);
    if (!sim) {
        std::fprintf(stderr, "tavrix-sim: %s\n", error.c_str());
        return 1;
    }
    if (fault) sim->setFaultPlan({}, *fault);
    // Announced before the PORT line, so whoever reads that line finds the file.
    tvx::sim::PortAnnouncement announcement;
    if (!announcement.Announce(sim->portPath(), &error))
        std::fprintf(stderr, "tavrix-sim: the port is not announced to Tavrix: %s\n", error.c_str());
    std::printf("PORT %s\n", sim->portPath().c_str());
    std::fflush(stdout);

    for (;;) {
        pollfd p[2] = {{stopFd, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        const int rc = ::poll(p, watchStdin ? 2 : 1, -1);
        if (rc < 0 && errno == EINTR) continue;
        if (rc < 0) {
            std::fprintf(stderr, "tavrix-sim: %s; stopping\n", std::strerror(errno));
            break;
        }
        if (p[0].revents != 0) break;   // SIGINT, SIGTERM or SIGHUP came
        if (watchStdin && p[1].revents != 0) {
            char buffer[64];
            if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) break;
        }
    }
    announcement.Withdraw();
    sim->stop();
    return 0;
}
