// The damaged-file sweep: every menu entry of the plug-in of every simulated
// instrument, taken from the plug-in's own menu, and at each page the
// buttons that ask a file dialog (the dialog's options tell a save from a
// load). A page that saves is saved from the instrument as a good show
// finds it into a folder of the test's own; that file is loaded back with
// each load button, alone and followed by each button that writes after
// the undamaged load. A page that only loads takes the file its dialog
// names in the program folder, where there is one. Each file then goes
// through the same runs damaged in each of the table's ways (FileVariants),
// every question answered "go on". The oracle: the instrument's stored
// state equals what the undamaged file gives, or it is unchanged (as the
// instrument started, or as the same button leaves it without a load) and a
// box names the file, and the key where the damage lies in one.
//
// The files of the program folder a page reads (DamagedProgramFolderSweep)
// are found by watching the folder while every entry is shown and each of
// its buttons pressed (those of a page shown inside the page too): a file
// the build ships, or one a page wrote there (with its inputs typed, or its
// check boxes clicked), is the undamaged file; a file a page reads there
// only when it is present, which neither the build ships nor a run writes
// (Infor.sys, Keys.ini, TrimData.ini, the template document), is placed
// there from a known-good copy. Each run that opened it (the show alone, or
// a button, with the lists chosen where the page has lists, and a button
// that saves with its file dialog answered) goes through the table's
// damages with every box answered "go on" and every print preview printed.
// The oracle: the instrument's stored state and what was printed (or the
// file the answered dialog named) equal what the undamaged file gives, or
// the state is unchanged, nothing printed and a box names the file (and the
// key; a binary file has none); a damage that only loses keys may give what
// the file without them gives (a missing key keeps the default its page
// gives it).
//
// The pages where this does not hold yet are listed, by model and entry, in
// damaged_file_sweep_open.txt: a page found that the list lacks fails; a
// listed page that holds is named so that it comes off the list.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "plugin_tests/page_sweep.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "tvx/plugin/testing/damaged_files.h"
#include "tvx/plugin/testing/program_folder.h"

#ifndef SWEEP_SHIPPED_FILES
#error "SWEEP_SHIPPED_FILES names the folder of the files the program folder ships"
#endif
#ifndef SWEEP_OPEN_LIST
#error "SWEEP_OPEN_LIST names the list of pages still open"
#endif

namespace plugin_tests {
namespace damaged_file_sweep_test {
namespace {

namespace fs = std::filesystem;
using tvx::plugin::testing::FileVariants;
using Variant = tvx::plugin::testing::FileVariant;
using tvx::plugin::testing::ModelHost;
using tvx::plugin::testing::PluginLibrary;

// The open pages of the list for `model`: "model k.j" lines.
std::set<std::string> OpenPages(const std::string& model) {
    std::set<std::string> open;
    std::ifstream list(SWEEP_OPEN_LIST);
    std::string line;
    while (std::getline(list, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string m, entry;
        if (fields >> m >> entry && m == model) open.insert(entry);
    }
    return open;
}

std::string Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What one run gave: the stored state, the boxes' texts, and the file
// dialogs the pressed button asked.
struct Outcome {
    std::string state;
    std::vector<std::string> boxes;
    std::vector<ui::FileDialogOptions> dialogs;
    std::vector<int> buttons;
    std::vector<PageInput> inputs;
    std::size_t writes = 0;
    bool shown = false;
    bool popup = false;
};

class DamagedFileSweep : public PageSweep {
protected:
    void SetUp() override {
        PageSweep::SetUp();
        folder = tvx::plugin::testing::CaseFolder("tvx_dmgsweep_", GetParam());
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override {
        std::error_code error;
        fs::remove_all(folder, error);
        PageSweep::TearDown();
    }

    // The entry shown; `fill` given, its inputs filled; then each
    // button of `presses` in turn, the file dialogs answered with `path`
    // for the first of them (0: nothing pressed).
    Outcome Once(int k, int j, const std::vector<int>& presses, const std::optional<std::string>& path,
                 bool fill = false, bool fillAfterFirst = false) {
        Outcome out;
        out.state = Run(nullptr, [&](PluginLibrary& library, ModelHost& host) {
            library->setBtnDown(k, j);
            const ui::Window page = ShownPage(*hostWindow);
            out.shown = static_cast<bool>(page);
            if (!page) return;
            out.buttons = PageButtons(page);
            out.inputs = PageInputs(page);
            if (fill) Fill(page, true);
            for (std::size_t i = 0; i < presses.size(); ++i) {
                if (i == 1 && fillAfterFirst) Fill(page, false);
                if (presses[i] == 0) continue;   // no load: a control run
                const std::size_t before = ui::test::FileDialogsShown().size();
                const Pressed p = Press(page, presses[i], host, i == 0 ? path : std::nullopt, &out.boxes);
                const std::vector<ui::FileDialogOptions> shown = ui::test::FileDialogsShown();
                if (i == 0) out.dialogs.assign(shown.begin() + static_cast<std::ptrdiff_t>(before), shown.end());
                out.writes += p.writes;
                out.popup = out.popup || p.popup;
            }
        });
        return out;
    }

    // Each list at its last item (a count at its most) when `lists`, then
    // each edit left empty a number, rising in the page's order.
    static void Fill(const ui::Window& page, bool lists) {
        if (lists)
            for (PageInput in : PageInputs(page))
                if (in.list) {
                    in.selection = in.count - 1;
                    Give(page, in);
                }
        int n = 0;
        for (const PageInput& in : PageInputs(page))
            if (!in.list && in.text.empty()) page.Child(in.id).SetText(std::to_string(++n));
    }

    fs::path folder;
};

// The file a load dialog names in the program folder, where it names one.
std::optional<std::string> ShippedFile(const ui::FileDialogOptions& o) {
    if (o.initialName.empty()) return std::nullopt;
    for (const std::string& dir : {o.initialDirectory, BuildProgramFolder()}) {
        if (dir.empty()) continue;
        const fs::path p = fs::path(dir) / o.initialName;
        std::error_code error;
        if (fs::is_regular_file(p, error)) return Bytes(p);
    }
    return std::nullopt;
}

bool Holds(const std::vector<std::string>& boxes, const std::string& text) {
    for (const std::string& b : boxes)
        if (b.find(text) != std::string::npos) return true;
    return false;
}

TEST_P(DamagedFileSweep, ADamagedFileGivesWhatTheUndamagedGivesOrIsRefusedByName) {
    int runs = 0, pagesWithFiles = 0, files = 0, variantsRun = 0;
    int refusedByName = 0, sameAsUndamaged = 0, unnamed = 0, silent = 0;
    std::set<std::string> failing;
    std::vector<std::string> findings, notes;
    const std::string start = Run(nullptr, [](PluginLibrary&, ModelHost&) {});
    for (const auto& [k, j] : Entries()) {
        const std::string entry = std::to_string(k) + "." + std::to_string(j);
        const Outcome good = Once(k, j, {}, std::nullopt);
        ++runs;
        if (!good.shown) continue;
        // Each button once: the file dialogs it asks, and whether it writes.
        std::vector<int> saves, loads, writers;
        std::vector<ui::FileDialogOptions> loadOptions;
        const fs::path probe = folder / ("probe_" + entry);
        for (int b : good.buttons) {
            Outcome o = Once(k, j, {b}, probe.string());
            ++runs;
            // A save may want the page's inputs filled first.
            if (o.dialogs.empty() && !o.popup && o.writes == 0) {
                o = Once(k, j, {b}, probe.string(), true);
                ++runs;
            }
            for (const fs::directory_entry& e : fs::directory_iterator(folder)) fs::remove_all(e.path());
            if (o.popup) continue;
            bool asked = false;
            for (const ui::FileDialogOptions& d : o.dialogs) {
                asked = true;
                if (d.save) saves.push_back(b);
                else {
                    loads.push_back(b);
                    loadOptions.push_back(d);
                }
                break;
            }
            if (!asked) writers.push_back(b);
        }
        if (loads.empty()) continue;
        ++pagesWithFiles;
        // The page's own file, saved from the good show; else the shipped one.
        std::optional<std::string> file;
        std::string extension = ".txt";
        for (int b : saves) {
            for (const bool fill : {false, true}) {
                const fs::path saved = folder / ("saved_" + entry);
                for (const fs::directory_entry& e : fs::directory_iterator(folder)) fs::remove_all(e.path());
                const Outcome o = Once(k, j, {b}, saved.string(), fill);
                ++runs;
                if (std::getenv("TAVRIX_SWEEP_STATES"))
                    std::printf("  %s save %d%s: %zu boxes%s%s\n", entry.c_str(), b, fill ? " filled" : "",
                                o.boxes.size(), o.boxes.empty() ? "" : ": ",
                                o.boxes.empty() ? "" : o.boxes.front().c_str());
                for (const fs::directory_entry& e : fs::directory_iterator(folder))
                    if (e.is_regular_file() && fs::file_size(e.path()) > 0) {
                        file = Bytes(e.path());
                        if (e.path().has_extension()) extension = e.path().extension().string();
                    }
                if (file) break;
            }
            if (file) break;
        }
        for (std::size_t l = 0; l < loads.size(); ++l) {
            std::optional<std::string> bytes = file ? file : ShippedFile(loadOptions[l]);
            if (!bytes) {
                notes.push_back(entry + ": load button " + std::to_string(loads[l]) + " has no file to load");
                continue;
            }
            ++files;
            const std::string name = "sweep_" + entry + extension;
            const fs::path path = folder / name;
            const std::vector<Variant> variants = FileVariants(*bytes);
            std::vector<std::vector<int>> sequences{{loads[l]}};
            for (int w : writers) sequences.push_back({loads[l], w});
            bool swept = false;
            for (const std::vector<int>& seq : sequences) {
                tvx::plugin::testing::WriteBytes(path, *bytes);
                Outcome undamaged = Once(k, j, seq, path.string());
                ++runs;
                // A download may want what the user types after the load
                // (the collected values beside the file's standard ones).
                bool filled = false;
                if (seq.size() > 1 && undamaged.writes == 0) {
                    tvx::plugin::testing::WriteBytes(path, *bytes);
                    undamaged = Once(k, j, seq, path.string(), false, true);
                    ++runs;
                    filled = true;
                }
                // A run that writes nothing after the undamaged load
                // carries nothing of the file.
                if (undamaged.writes == 0) continue;
                swept = true;
                if (Holds(undamaged.boxes, name)) {
                    notes.push_back(entry + ": the page refuses its own file: " + undamaged.boxes.front());
                    continue;
                }
                const std::string control =
                    seq.size() > 1 ? Once(k, j, {0, seq[1]}, std::nullopt, false, filled).state : start;
                ++runs;
                for (const Variant& v : variants) {
                    ++variantsRun;
                    // 0 refused by name, 1 the undamaged file's result, 2
                    // refused without naming the file (or its key), 3 silent.
                    const auto judge = [&](const Outcome& o) {
                        if (o.state == undamaged.state) return 1;
                        const bool unchanged = o.state == start || o.state == control;
                        if (unchanged && Holds(o.boxes, name) && (v.key.empty() || Holds(o.boxes, v.key))) return 0;
                        return unchanged && !o.boxes.empty() ? 2 : 3;
                    };
                    tvx::plugin::testing::WriteBytes(path, v.bytes);
                    Outcome o = Once(k, j, seq, path.string(), false, filled);
                    ++runs;
                    int verdict = judge(o);
                    if (verdict >= 2) {
                        // A difference counts when it comes again.
                        tvx::plugin::testing::WriteBytes(path, v.bytes);
                        o = Once(k, j, seq, path.string(), false, filled);
                        ++runs;
                        verdict = judge(o);
                    }
                    if (verdict == 0) ++refusedByName;
                    else if (verdict == 1) ++sameAsUndamaged;
                    else {
                        ++(verdict == 2 ? unnamed : silent);
                        failing.insert(entry);
                        std::ostringstream what;
                        what << entry << ": load " << seq[0];
                        if (seq.size() > 1) what << " then button " << seq[1];
                        what << ", " << v.what << (verdict == 2 ? " (refused, the file not named)" : " (silent)")
                             << ": " << o.writes << " writes, "
                             << (o.boxes.empty() ? std::string("no box") : "box \"" + o.boxes.front() + "\"");
                        if (std::getenv("TAVRIX_SWEEP_STATES"))
                            what << "\n    undamaged " << undamaged.state << "\n    damaged   " << o.state;
                        findings.push_back(what.str());
                    }
                }
            }
            if (!swept)
                notes.push_back(entry + ": nothing writes after load button " + std::to_string(loads[l]) +
                                " loads the undamaged file");
        }
    }
    std::printf("damaged-file sweep %s: %d pages with a load, %d files, %d variant runs (%d runs): "
                "%d refused by name, %d same as undamaged, %d refused without the name, %d silent on %zu pages\n",
                GetParam().c_str(), pagesWithFiles, files, variantsRun, runs, refusedByName, sameAsUndamaged, unnamed,
                silent, failing.size());
    for (const std::string& n : notes) std::printf("  %s %s\n", GetParam().c_str(), n.c_str());
    const std::set<std::string> open = OpenPages(GetParam());
    for (const std::string& f : findings) {
        const std::string entry = f.substr(0, f.find(':'));
        if (!open.count(entry)) ADD_FAILURE() << GetParam() << " " << f;
        else if (std::getenv("TAVRIX_SWEEP_STATES")) std::printf("  open: %s %s\n", GetParam().c_str(), f.c_str());
    }
    for (const std::string& entry : open)
        if (!failing.count(entry))
            std::printf("%s %s holds now: take it off damaged_file_sweep_open.txt\n", GetParam().c_str(),
                        entry.c_str());
}

// The program folder of the runs below: the build's folders (Language/,
// resources/), programs and plug-ins linked, the files the program folder
// ships (those of SWEEP_SHIPPED_FILES beside the build's) copied, and
// TAVRIX_PROGRAM_DIR pointing there until the object goes; whatever else
// other tests left in the build's folder is not there. The kernel tells
// each file of the folder itself that is opened (inotify names the folder
// a file is opened in: the build's, for what is reached through a link),
// whoever opens it and however: so the files a page reads there are found
// by watching, never from a list.
class WatchedProgramFolder {
public:
    WatchedProgramFolder(fs::path path, const std::string& build) : path_(std::move(path)), build_(build) {
        const char* old = std::getenv("TAVRIX_PROGRAM_DIR");
        old_ = old ? old : "";
        std::error_code error;
        fs::remove_all(path_, error);
        fs::create_directories(path_);
        for (const fs::directory_entry& e : fs::directory_iterator(SWEEP_SHIPPED_FILES, error)) {
            const fs::path built = fs::path(build_) / e.path().filename();
            if (e.is_regular_file() && fs::is_regular_file(built, error))
                shipped_[e.path().filename().string()] = Bytes(built);
        }
        for (const fs::directory_entry& e : fs::directory_iterator(build_, error)) {
            const bool program = e.is_regular_file() && (e.path().extension() == ".so" ||
                                                         (e.status().permissions() & fs::perms::owner_exec) != fs::perms::none);
            if ((e.is_directory() || program) && !shipped_.count(e.path().filename().string()))
                linked_.push_back(e.path());
        }
        fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd_ >= 0) ::inotify_add_watch(fd_, path_.c_str(), IN_OPEN);
        Place({});
        setenv("TAVRIX_PROGRAM_DIR", path_.c_str(), 1);
    }
    ~WatchedProgramFolder() {
        if (old_.empty()) unsetenv("TAVRIX_PROGRAM_DIR");
        else setenv("TAVRIX_PROGRAM_DIR", old_.c_str(), 1);
        if (fd_ >= 0) ::close(fd_);
        std::error_code error;
        fs::remove_all(path_, error);
    }
    WatchedProgramFolder(const WatchedProgramFolder&) = delete;
    WatchedProgramFolder& operator=(const WatchedProgramFolder&) = delete;

    bool Watching() const { return fd_ >= 0; }
    // The program folder the runs' folder is made from.
    const std::string& Build() const { return build_; }
    // The files the build's program folder holds itself, by name.
    const std::map<std::string, std::string>& Shipped() const { return shipped_; }
    // The folder as the build has it, with `files` (name, bytes) written
    // over it; the opens this makes are not counted.
    void Place(const std::map<std::string, std::string>& files) {
        placed_ = files;
        std::error_code error;
        // A link to the build's folder that a run left as it was stays (the
        // same name, the same target): the folder is the same as made anew,
        // without some forty links made again at every run.
        std::set<fs::path> kept;
        for (const fs::directory_entry& e : fs::directory_iterator(path_, error)) {
            std::error_code linkError;
            const auto link = std::find_if(linked_.begin(), linked_.end(),
                                           [&e](const fs::path& p) { return p.filename() == e.path().filename(); });
            if (link != linked_.end() && e.is_symlink(linkError) && fs::read_symlink(e.path(), linkError) == *link &&
                !linkError) {
                kept.insert(link->filename());
                continue;
            }
            fs::remove_all(e.path(), error);
        }
        for (const fs::path& p : linked_)
            if (!kept.count(p.filename())) fs::create_symlink(p, path_ / p.filename(), error);
        for (const auto& [name, bytes] : shipped_)
            if (!files.count(name)) tvx::plugin::testing::WriteBytes(path_ / name, bytes);
        for (const auto& [name, bytes] : files) tvx::plugin::testing::WriteBytes(path_ / name, bytes);
        Opened();
    }
    // The files as Place left them written again, and the opens until now
    // dropped: what the plug-in's start read is not counted, and what it
    // keeps parsed of a file it read then is out of date, so a page reads
    // the file again.
    void Again() {
        for (const auto& [name, bytes] : shipped_)
            if (!placed_.count(name) && fs::is_regular_file(path_ / name)) tvx::plugin::testing::WriteBytes(path_ / name, bytes);
        for (const auto& [name, bytes] : placed_)
            if (fs::is_regular_file(path_ / name)) tvx::plugin::testing::WriteBytes(path_ / name, bytes);
        Opened();
    }
    // The files of the folder opened since the last call (the engine's
    // temporary files of a save left out).
    std::set<std::string> Opened() {
        std::set<std::string> names;
        if (fd_ < 0) return names;
        alignas(inotify_event) char buffer[16384];
        for (;;) {
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n <= 0) break;
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
                if (e->len == 0 || (e->mask & IN_ISDIR)) continue;
                const std::string name(e->name);
                if (name.front() == '.' && name.find(".tmp-") != std::string::npos) continue;
                names.insert(name);
            }
        }
        return names;
    }
    // The regular files of the folder that the build does not ship, or
    // that differ from the shipped ones: what the runs wrote there.
    std::map<std::string, std::string> Written() {
        std::map<std::string, std::string> files;
        std::error_code error;
        for (const fs::directory_entry& e : fs::directory_iterator(path_, error)) {
            const std::string name = e.path().filename().string();
            if (e.is_symlink() || !e.is_regular_file() || (name.front() == '.' && name.find(".tmp-") != std::string::npos))
                continue;
            std::string bytes = Bytes(e.path());
            const auto shipped = shipped_.find(name);
            if (shipped == shipped_.end() || shipped->second != bytes) files[name] = std::move(bytes);
        }
        Opened();
        return files;
    }

private:
    fs::path path_;
    std::string build_;
    std::string old_;
    std::map<std::string, std::string> shipped_;
    std::map<std::string, std::string> placed_;
    std::vector<fs::path> linked_;
    int fd_ = -1;
};

// One run of an entry for the program-folder sweep: the show, each list at
// its last item when `fill`, then `button` (0: none), every box answered
// "go on" and every print preview printed; with `answer`, the button's file
// dialogs answered with a file of the test's own folder, whose bytes count
// as printed (a document the page makes from a file of the program folder).
struct FolderRun {
    int k = 0, j = 0;
    int button = 0;
    bool fill = false;
    bool answer = false;
    int within = 0;   // the page inside the page that holds `button` (0: none)
    std::string Name() const {
        std::string n = std::to_string(k) + "." + std::to_string(j);
        if (fill) n += ", its lists chosen";
        if (button != 0) n += ", button " + std::to_string(button);
        if (within != 0) n += " of page " + std::to_string(within);
        if (answer) n += ", its file dialog answered";
        return n;
    }
};

// What a run gave: the instrument's stored state, what it printed, the
// boxes' texts, the buttons of the page.
struct FolderOutcome {
    std::string state;
    std::string printed;
    std::vector<std::string> boxes;
    std::vector<int> buttons;
    // The buttons of a page shown inside the page: (its id, the button's).
    std::vector<std::pair<int, int>> inner;
    // The lists' chosen texts, by list, after the fill.
    std::map<int, std::string> chosen;
    bool lists = false;   // the page shows a list
    bool shown = false;
    bool popup = false;
    bool saveDialog = false;   // the button asked a file dialog to save
};

// The file `good` as it reads without the keys that `v` only loses: a key
// missing or its name damaged (the file without that key's line), the file
// cut (its whole lines before the cut), CR-only lines and an empty file
// (no line at all). Nothing for a damage that changes what a key holds.
std::optional<std::string> WithoutLostKeys(const std::string& good, const Variant& v) {
    if (v.what.rfind("a missing key ", 0) == 0) return v.bytes;
    if (v.what.rfind("a damaged key name ", 0) == 0) {
        for (const tvx::plugin::testing::ValueLine& l : tvx::plugin::testing::ValueLines(good)) {
            if (good.compare(l.begin, l.equals - l.begin, v.key) != 0) continue;
            std::size_t end = good.find('\n', l.end);
            end = end == std::string::npos ? good.size() : end + 1;
            return good.substr(0, l.begin) + good.substr(end);
        }
        return std::nullopt;
    }
    if (v.what.rfind("the file cut at ", 0) == 0) {
        const std::size_t lastBreak = v.bytes.rfind('\n');
        return lastBreak == std::string::npos ? std::string() : v.bytes.substr(0, lastBreak + 1);
    }
    if (v.what == "CR-only lines" || v.what == "an empty file") return std::string();
    return std::nullopt;
}

// Known-good copies of the files a page of `model`'s plug-in reads from the
// program folder only when they are there, as a site keeps them: Infor.sys
// with the editor of the presets file beside what a page wrote there (the
// range flag), Keys.ini with the request keys as the program has them,
// TrimData.ini with an unfinished record of this instrument as the
// temperature-compensation page saves one, and the template document the
// build makes.
std::map<std::string, std::string> KnownGoodFiles(const std::string& model, const fs::path& build,
                                                  const std::map<std::string, std::string>& written) {
    std::map<std::string, std::string> files;
    const auto settings = written.find("Infor.sys");
    std::string infor = settings == written.end() ? std::string() : settings->second;
    const std::string end = infor.empty() || infor.find("\r\n") != std::string::npos ? "\r\n" : "\n";
    if (!infor.empty() && infor.back() != '\n') infor += end;
    files["Infor.sys"] = infor + "[EDITOR]" + end + "Command=/bin/true" + end;
    files["Keys.ini"] =
        "[REQUEST KEYS]\r\nRequestGuard=5A 5A\r\nCopyGuard=C3 3C\r\nExcitationWriteKey=55\r\nFenrowGuard=6A A6\r\n"
        "VortexParameterByte=B7\r\nWriteLockCode=6C\r\nWriteReleaseCode=9D\r\n";
    if (const std::optional<tvx::sim::DeviceModel> m = tvx::sim::ModelRegistry::Builtin().make(model)) {
        const std::array<std::uint8_t, 3>& id = m->state.identity.deviceId;
        const std::uint32_t address = (std::uint32_t{id[0]} << 16) | (std::uint32_t{id[1]} << 8) | id[2];
        const std::vector<std::pair<std::string, std::string>> values = {
            {"IDC_DEVICENO", "PT-1"},        {"IDC_ADDRESS", std::to_string(address)},
            {"IDC_TEMPPOINT", "2"},          {"IDC_PRESSPOINT", "1"},
            {"IDC_UNIT", "kPa"},             {"IDC_PRESS1", "0.000"},
            {"IDC_DEMTEMP1", "20.000"},      {"IDC_DEMTEMP2", "60.000"},
            {"IDC_TEMPSENSOR1", "1000.000"}, {"IDC_TEMPSENSOR2", "2000.000"},
            {"IDC_PRESS1_1", "0.512"},       {"IDC_PRESS2_1", "0.498"},
        };
        std::string record = "[FILERECORD]\r\nRecordCount=0\r\n[0]\r\n";
        // The standard page's record: five rows.
        for (const std::string& key : tvx::plugin::testing::TrimRecordKeys(5)) {
            std::string value;
            for (const auto& [k, v] : values)
                if (k == key) value = v;
            record += key + "=" + value + "\r\n";
        }
        files["TrimData.ini"] = record;
    }
    const fs::path document = build / "Template.docx";
    std::error_code error;
    if (fs::is_regular_file(document, error)) files["Template.docx"] = Bytes(document);
    return files;
}

class DamagedProgramFolderSweep : public DamagedFileSweep {
protected:
    // `type`: with `fill`, every edit is given a number too (what a page
    // saves into the program folder may want them; a run judged types
    // nothing, so a field a refused file leaves empty stays empty).
    // `choose`: with `fill`, each list takes the item of this text (what
    // the undamaged run chose) instead of its last. `checks`: with `type`,
    // every shown check box clicked once after the fill (a page that keeps
    // a check box's state in the program folder writes it then).
    FolderOutcome Go(const FolderRun& r, bool type = false, const std::map<int, std::string>* choose = nullptr,
                     bool checks = false) {
        FolderOutcome out;
        const fs::path answers = folder / "answered";
        if (r.answer) {
            std::error_code error;
            fs::remove_all(answers, error);
            fs::create_directories(answers);
        }
        out.state = Run(nullptr, [&](PluginLibrary& library, ModelHost& host) {
            if (watched) watched->Again();
            for (int i = 0; i < 6; ++i) {
                ui::test::ExpectPrintPreview(true);
                ui::test::ExpectMessageBox(ui::kIdYes);
                ui::test::OnModal(controls::kMessageBoxDialogId, [&out](ui::Dialog& box) {
                    out.boxes.push_back(box.GetItemText(controls::kMessageBoxTextId));
                    const int b = box.Item(controls::kMessageBoxLeftId).IsVisible() ? controls::kMessageBoxLeftId
                                                                                     : controls::kMessageBoxMiddleId;
                    ui::test::Click(box, b);
                });
            }
            const std::size_t standardBefore = ui::test::MessageBoxes().size();
            library->setBtnDown(r.k, r.j);
            const std::vector<ui::test::BoxRecord> standard = ui::test::MessageBoxes();
            for (std::size_t i = standardBefore; i < standard.size(); ++i) out.boxes.push_back(standard[i].text);
            const ui::Window page = ShownPage(*hostWindow);
            out.shown = static_cast<bool>(page);
            if (page) {
                out.buttons = PageButtons(page);
                // A page that holds another page inside it (the inspection
                // record within its host, which scrolls it) has that page's
                // enabled buttons too, in view or not.
                for (const ui::Window& c : page.Children())
                    if (c.IsDialog() && c.IsVisible())
                        for (const ui::Window& b : c.Children())
                            if (b.IsVisible() && b.IsEnabled() &&
                                (b.Kind() == ui::ControlKind::Button || b.Kind() == ui::ControlKind::OwnerDrawButton))
                                out.inner.emplace_back(c.Id(), b.Id());
                for (const PageInput& in : PageInputs(page)) out.lists = out.lists || in.list;
                if (r.fill && type) {
                    // Every edit a number of its own, what it showed before
                    // or not (a text the page showed for a missing value
                    // would not tell a missing key from a kept one).
                    Fill(page, true);
                    int n = 0;
                    for (const PageInput& in : PageInputs(page))
                        if (!in.list) page.Child(in.id).SetText(std::to_string(++n));
                    if (checks)
                        for (const ui::Window& c : page.Children())
                            if (c.Kind() == ui::ControlKind::CheckBox && c.IsShownOnScreen() && c.IsEnabled())
                                ui::test::Click(c);
                } else if (r.fill) {
                    // The items the undamaged run chose, by their texts;
                    // when a damaged file left a list without its item, the
                    // user cannot make the same choice, and makes none.
                    std::vector<PageInput> given;
                    bool offered = true;
                    for (PageInput in : PageInputs(page)) {
                        if (!in.list) continue;
                        in.selection = in.count - 1;
                        if (choose) {
                            const auto wanted = choose->find(in.id);
                            in.selection = -1;
                            const ui::ComboBox list(page.Child(in.id));
                            for (int i = 0; wanted != choose->end() && i < in.count; ++i)
                                if (list.GetItemText(i) == wanted->second) in.selection = i;
                            offered = offered && (in.selection >= 0 || wanted == choose->end());
                        }
                        if (in.selection >= 0) given.push_back(in);
                    }
                    if (offered)
                        for (const PageInput& in : given) Give(page, in);
                    for (const PageInput& in : PageInputs(page))
                        if (in.list && in.selection >= 0)
                            out.chosen[in.id] = ui::ComboBox(page.Child(in.id)).GetItemText(in.selection);
                }
                if (r.button != 0) {
                    for (int i = 0; i < 6; ++i) ui::test::ExpectPrintPreview(true);
                    const std::size_t dialogsBefore = ui::test::FileDialogsShown().size();
                    ui::Window on = page;
                    for (const ui::Window& c : page.Children())
                        if (r.within != 0 && c.IsDialog() && c.Id() == r.within) on = c;
                    const Pressed p =
                        Press(on, r.button, host,
                              r.answer ? std::optional<std::string>((answers / "document").string()) : std::nullopt,
                              &out.boxes);
                    out.popup = p.popup;
                    const std::vector<ui::FileDialogOptions> dialogs = ui::test::FileDialogsShown();
                    for (std::size_t i = dialogsBefore; i < dialogs.size(); ++i)
                        out.saveDialog = out.saveDialog || dialogs[i].save;
                }
            }
            for (const std::vector<ui::DrawOp>& sheet : ui::test::PrintPagesDrawn()) {
                out.printed += "[sheet]";
                for (const ui::DrawOp& op : sheet)
                    if (op.op == "text") out.printed += op.text + "|";
            }
        });
        if (r.answer) {
            std::error_code error;
            for (const fs::directory_entry& e : fs::directory_iterator(answers, error))
                if (e.is_regular_file() && e.path().filename().string().front() != '.')
                    out.printed += "[file " + e.path().filename().string() + "]" + Bytes(e.path());
        }
        return out;
    }

    WatchedProgramFolder* watched = nullptr;
};

TEST_P(DamagedProgramFolderSweep, ADamagedProgramFolderFileGivesWhatTheUndamagedGivesOrIsRefusedByName) {
    WatchedProgramFolder program(folder / "program", BuildProgramFolder());
    ASSERT_TRUE(program.Watching()) << "no inotify";
    watched = &program;
    const std::string start = Run(nullptr, [](PluginLibrary&, ModelHost&) {});
    // Every entry shown, and each of its buttons pressed, as shown and with
    // the inputs filled: first what the pages write into the folder (the
    // first page's file of each name), then, with those files in place,
    // which runs open which file of the folder.
    std::vector<FolderRun> runs;
    // The runs judged: those with the lists chosen only on a page that has
    // lists (elsewhere they are the runs without).
    std::vector<FolderRun> judged;
    for (const auto& [k, j] : Entries()) {
        program.Place({});
        const FolderOutcome shown = Go({k, j, 0, false});
        if (!shown.shown) continue;
        for (const bool fill : {false, true}) {
            runs.push_back({k, j, 0, fill});
            for (int b : shown.buttons) runs.push_back({k, j, b, fill});
            for (const auto& [within, b] : shown.inner) runs.push_back({k, j, b, fill, false, within});
        }
        for (const FolderRun& r : runs)
            if (r.k == k && r.j == j && (!r.fill || shown.lists)) judged.push_back(r);
    }
    // A file a run with its inputs typed writes is taken before one that
    // the page wrote from what it showed.
    std::map<std::string, std::string> pool;
    // The buttons that asked a file dialog to save, by entry.
    std::set<std::tuple<int, int, int, int>> saving;
    for (const bool fill : {true, false})
        for (const FolderRun& r : runs) {
            if (r.fill != fill) continue;
            program.Place({});
            if (Go(r, true).saveDialog) saving.insert({r.k, r.j, r.within, r.button});
            for (auto& [name, bytes] : program.Written())
                if (!bytes.empty()) pool.emplace(name, std::move(bytes));
        }
    // What a page keeps of its check boxes there (the range flag of the
    // linearisation pages), each page with its inputs typed and every check
    // box clicked once; a name the runs above wrote keeps their file.
    for (const FolderRun& r : runs) {
        if (!r.fill || r.button != 0) continue;
        program.Place({});
        Go(r, true, nullptr, true);
        for (auto& [name, bytes] : program.Written())
            if (!bytes.empty()) pool.emplace(name, std::move(bytes));
    }
    // The files a page reads there only when they are present, which
    // neither the build ships nor a run above writes, from a known-good copy.
    std::set<std::string> known;
    for (auto& [name, bytes] : KnownGoodFiles(GetParam(), program.Build(), pool))
        if (pool[name] != bytes) {
            pool[name] = std::move(bytes);
            known.insert(name);
        }
    std::map<std::string, std::string> files = program.Shipped();
    for (const auto& [name, bytes] : pool) files[name] = bytes;
    // A button that saves runs again with its file dialog answered: what it
    // makes from a file of the folder (a document from its template) is
    // judged as what it prints.
    for (std::size_t i = 0, n = judged.size(); i < n; ++i)
        if (judged[i].button != 0 && saving.count({judged[i].k, judged[i].j, judged[i].within, judged[i].button})) {
            FolderRun answered = judged[i];
            answered.answer = true;
            judged.push_back(answered);
        }
    std::map<std::string, std::vector<FolderRun>> readers;
    for (const FolderRun& r : judged) {
        program.Place(pool);
        Go(r);
        for (const std::string& name : program.Opened())
            if (files.count(name)) readers[name].push_back(r);
    }
    int variantsRun = 0, refusedByName = 0, sameAsUndamaged = 0, keysLost = 0, unnamed = 0, silent = 0;
    std::set<std::string> failing;
    std::vector<std::string> findings;
    for (const auto& [fileName, at] : readers) {
        // A named reference for the lambdas below: clang 14 captures no
        // structured binding.
        const std::string& name = fileName;
        const std::string& good = files.at(name);
        const std::vector<Variant> variants = FileVariants(good);
        // A binary file (a zip document) has no keys to name or lose: a
        // damaged one gives what the undamaged gives, or nothing and a box
        // naming the file.
        const bool binary = good.find('\0') != std::string::npos;
        const int counted[] = {refusedByName, sameAsUndamaged, keysLost, unnamed, silent};
        std::map<std::string, std::string> without = pool;
        without.erase(name);
        std::set<std::string> entries;
        for (const FolderRun& r : at) {
            entries.insert(std::to_string(r.k) + "." + std::to_string(r.j));
            std::map<std::string, std::string> placed = pool;
            placed[name] = good;
            program.Place(placed);
            FolderOutcome undamaged = Go(r);
            if (undamaged.popup) continue;
            // Unchanged: the instrument as it started, or as the same run
            // leaves it without the file.
            program.Place(without);
            if (program.Shipped().count(name)) std::filesystem::remove(folder / "program" / name);
            const std::string control = Go(r, false, &undamaged.chosen).state;
            for (const Variant& v : variants) {
                ++variantsRun;
                const auto judge = [&, &name = name](const FolderOutcome& o) {
                    if (o.state == undamaged.state && o.printed == undamaged.printed) return 1;
                    const bool unchanged = (o.state == start || o.state == control) && o.printed.empty();
                    if (unchanged && Holds(o.boxes, name) && (binary || v.key.empty() || Holds(o.boxes, v.key)))
                        return 0;
                    return unchanged && !o.boxes.empty() ? 2 : 3;
                };
                placed[name] = v.bytes;
                program.Place(placed);
                FolderOutcome o = Go(r, false, &undamaged.chosen);
                int verdict = judge(o);
                if (verdict >= 2) {
                    // A difference counts when it comes again, against the
                    // undamaged file run again too: a print holds the time
                    // it was made, which a minute may have turned since.
                    std::map<std::string, std::string> goodPlaced = placed;
                    goodPlaced[name] = good;
                    program.Place(goodPlaced);
                    const FolderOutcome again = Go(r, false, &undamaged.chosen);
                    if (!again.popup) undamaged.printed = again.printed;
                    program.Place(placed);
                    o = Go(r, false, &undamaged.chosen);
                    verdict = judge(o);
                }
                if (verdict >= 2 && !binary) {
                    // A damage that only loses keys (a key missing or its
                    // name damaged, the lines after a cut, no line read
                    // at all): the page reads the file without them, as
                    // it reads a file that never had them (a missing key
                    // keeps the default the page gives it).
                    if (const std::optional<std::string> without = WithoutLostKeys(good, v); without && *without == v.bytes) {
                        verdict = 4;
                    } else if (without) {
                        placed[name] = *without;
                        program.Place(placed);
                        const FolderOutcome lost = Go(r, false, &undamaged.chosen);
                        if (o.state == lost.state && o.printed == lost.printed) verdict = 4;
                        placed[name] = v.bytes;
                    }
                }
                if (verdict == 0) ++refusedByName;
                else if (verdict == 1) ++sameAsUndamaged;
                else if (verdict == 4) ++keysLost;
                else {
                    ++(verdict == 2 ? unnamed : silent);
                    const std::string entry = std::to_string(r.k) + "." + std::to_string(r.j);
                    failing.insert(entry);
                    std::ostringstream what;
                    what << entry << ": " << name << " at " << r.Name() << ", " << v.what
                         << (verdict == 2 ? " (refused, the file or key not named)" : " (silent)") << ": "
                         << (o.boxes.empty() ? std::string("no box") : "box \"" + o.boxes.front() + "\"");
                    if (std::getenv("TAVRIX_SWEEP_STATES"))
                        what << "\n    undamaged " << undamaged.state << " printed " << undamaged.printed
                             << "\n    damaged   " << o.state << " printed " << o.printed;
                    findings.push_back(what.str());
                }
            }
        }
        std::string list;
        for (const std::string& e : entries) list += " " + e;
        std::printf("  %s %s (%s) is read at%s: %d refused by name, %d same as undamaged, %d as the file without "
                    "the keys lost, %d refused without the name, %d silent\n",
                    GetParam().c_str(), name.c_str(),
                    program.Shipped().count(name) ? "shipped"
                    : known.count(name)           ? "a known-good copy"
                                                  : "written by a page",
                    list.c_str(), refusedByName - counted[0], sameAsUndamaged - counted[1], keysLost - counted[2],
                    unnamed - counted[3], silent - counted[4]);
    }
    std::printf("program-folder sweep %s: %zu files read in %zu runs, %d variant runs: %d refused by name, "
                "%d same as undamaged, %d as the file without the keys lost, %d refused without the name, "
                "%d silent on %zu pages\n",
                GetParam().c_str(), readers.size(), judged.size(), variantsRun, refusedByName, sameAsUndamaged,
                keysLost, unnamed, silent, failing.size());
    const std::set<std::string> open = OpenPages(GetParam());
    for (const std::string& f : findings) {
        const std::string entry = f.substr(0, f.find(':'));
        if (!open.count(entry)) ADD_FAILURE() << GetParam() << " " << f;
        else if (std::getenv("TAVRIX_SWEEP_STATES")) std::printf("  open: %s %s\n", GetParam().c_str(), f.c_str());
    }
}

INSTANTIATE_TEST_SUITE_P(Simulator, DamagedProgramFolderSweep,
                         ::testing::ValuesIn(tvx::sim::ModelRegistry::Builtin().names()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

INSTANTIATE_TEST_SUITE_P(Simulator, DamagedFileSweep,
                         ::testing::ValuesIn(tvx::sim::ModelRegistry::Builtin().names()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
}  // namespace damaged_file_sweep_test
}  // namespace plugin_tests
