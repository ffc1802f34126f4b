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
// The pages where this does not hold yet are listed, by model and entry, in
// damaged_file_sweep_open.txt: a page found that the list lacks fails; a
// listed page that holds is named so that it comes off the list.
#include <gtest/gtest.h>

#include <algorithm>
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
#include <utility>
#include <vector>

#include "plugin_tests/page_sweep.h"
#include "tvx/plugin/testing/damaged_files.h"
#include "tvx/plugin/testing/program_folder.h"

#ifndef SWEEP_OPEN_LIST
#error "SWEEP_OPEN_LIST names the list of pages still open"
#endif

namespace plugin_tests {
namespace damaged_file_sweep_test {
namespace {

namespace fs = std::filesystem;
using tvx::plugin::testing::Damage;
using tvx::plugin::testing::ModelHost;
using tvx::plugin::testing::PluginLibrary;

// A damage of the table: the damaged bytes whole, and the key a refusal
// names ("" for a damage of the file as a whole).
struct Variant {
    std::string what;
    std::string bytes;
    std::string key;
};

// One "key=value" line of a file: where its key and value lie.
struct ValueLine {
    std::size_t begin = 0, equals = 0, end = 0;   // end: before the line's CR/LF
};

std::vector<ValueLine> ValueLines(const std::string& file) {
    std::vector<ValueLine> lines;
    std::size_t at = 0;
    while (at < file.size()) {
        std::size_t next = file.find('\n', at);
        if (next == std::string::npos) next = file.size();
        std::size_t end = next;
        while (end > at && file[end - 1] == '\r') --end;
        const std::size_t equals = file.find('=', at);
        if (equals != std::string::npos && equals > at && equals < end && file[at] != '[' && file[at] != ';')
            lines.push_back({at, equals, end});
        at = next + 1;
    }
    return lines;
}

// The table's damages of `file`, through Damaged: at up to eight value
// lines spread over the file a NUL, a stray byte and a line break inside
// the value, a damaged key name and the key missing; one overlong value;
// the file cut at 1 % to 90 % of its bytes; CR-only lines, mixed line ends
// and an empty file. 55 for a file of eight values or more.
std::vector<Variant> FileVariants(const std::string& file) {
    const auto whole = [&file](const std::string& bytes) {
        return tvx::plugin::testing::Damaged(file, Damage{"", file, bytes, true, "", false});
    };
    std::vector<Variant> variants;
    const std::vector<ValueLine> lines = ValueLines(file);
    std::vector<ValueLine> chosen;
    const std::size_t wanted = std::min<std::size_t>(8, lines.size());
    for (std::size_t i = 0; i < wanted; ++i) chosen.push_back(lines[i * lines.size() / wanted]);
    for (const ValueLine& l : chosen) {
        const std::string key = file.substr(l.begin, l.equals - l.begin);
        const std::size_t value = l.equals + 1;
        const std::size_t inside = value + std::min<std::size_t>(1, l.end - value);
        const auto insert = [&](std::size_t at, const std::string& what) {
            return file.substr(0, at) + what + file.substr(at);
        };
        variants.push_back({"a NUL inside " + key, whole(insert(inside, std::string(1, '\0'))), key});
        variants.push_back({"a stray byte inside " + key, whole(insert(inside, "\xFF")), key});
        variants.push_back({"a line break inside " + key, whole(insert(inside, "\r\n")), key});
        const std::size_t nameAt = l.begin + std::min<std::size_t>(1, key.size() - 1);
        variants.push_back({"a damaged key name " + key, whole(insert(nameAt, "\x01")), key});
        std::size_t lineEnd = file.find('\n', l.end);
        lineEnd = lineEnd == std::string::npos ? file.size() : lineEnd + 1;
        variants.push_back({"a missing key " + key, whole(file.substr(0, l.begin) + file.substr(lineEnd)), key});
    }
    if (!chosen.empty()) {
        const ValueLine& l = chosen.front();
        const std::string key = file.substr(l.begin, l.equals - l.begin);
        variants.push_back({"an overlong value " + key,
                            whole(file.substr(0, l.equals + 1) + std::string(1100, '0') + file.substr(l.equals + 1)),
                            key});
    }
    for (const int percent : {1, 5, 10, 20, 30, 40, 50, 60, 70, 80, 90})
        variants.push_back({"the file cut at " + std::to_string(percent) + " %",
                            whole(file.substr(0, file.size() * static_cast<std::size_t>(percent) / 100)), ""});
    std::string crOnly, mixed;
    for (std::size_t i = 0, line = 0; i < file.size(); ++i) {
        if (file[i] == '\n') {
            const bool afterCr = i > 0 && file[i - 1] == '\r';
            if (!afterCr) crOnly += '\r';
            // Mixed: the first line ends in LF, the others in CR LF, every
            // third in CR CR LF.
            if (afterCr) mixed.pop_back();
            mixed += line == 0 ? "\n" : line % 3 == 0 ? "\r\r\n" : "\r\n";
            ++line;
            continue;
        }
        crOnly += file[i];
        mixed += file[i];
    }
    variants.push_back({"CR-only lines", whole(crOnly), ""});
    variants.push_back({"mixed line ends", whole(mixed), ""});
    variants.push_back({"an empty file", whole(""), ""});
    return variants;
}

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

INSTANTIATE_TEST_SUITE_P(Simulator, DamagedFileSweep,
                         ::testing::ValuesIn(tvx::sim::ModelRegistry::Builtin().names()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
}  // namespace damaged_file_sweep_test
}  // namespace plugin_tests
