// tavrix-demo-walk: Tavrix without a display, through the walk a technician
// makes first, against an instrument on the given port:
//
//   1 the main window as it starts, the port chosen
//   2 "查找地址0" finds the instrument; its plug-in shows page 1.1, then
//     every entry of its left-hand menu is clicked in turn, a picture
//     <out>/menu_<k>_<j>.png of each
//   3 "在线保存" saves its configuration to <out>/demo.tva
//   4 "打开文件" gives the instrument up and Sarnive shows that file
//
// In English each entry's line also counts the texts its pages show and
// those of them that hold Chinese characters (texts no language file
// holds), and the walk ends the menu with the entries whose pages are
// mostly Chinese (more than half of their texts), the list the README keeps
// by plug-in:
//
//   demo walk: mostly Chinese in English, plug-in Quellan: 1.1 4.4
//
// Each step is kept as a picture <out>/<n>_<step>.png. The program folder
// and its settings file are the caller's (TAVRIX_PROGRAM_DIR, see
// scripts/demo); the walk answers the menus, dialogs and questions itself
// through the dialog layer's scripting, as a technician's clicks would.
//
//   tavrix-demo-walk --port /dev/pts/N --out FOLDER [--no-save]
//
// --no-save ends the walk after the menu, for an instrument that does not
// answer the online save's commands (the program would say "命令发送失败!!!").
#include <stdlib.h>

#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/host_program.h"
#include "app/transport_link.h"
#include "app/ui_prompts.h"
#include "msgbox/host_message.h"
#include "ui/app.h"
#include "ui/test.h"
#include "ui/window.h"
#include "window/main_dlg.h"

namespace {

namespace fs = std::filesystem;
namespace window = tvx::window;

// What appeared that the walk did not expect (a box, a dialog, a menu).
// With a handler installed the dialog layer answers from the walk's
// scripts instead of waiting for a user.
std::vector<std::string>& Failures() {
    static std::vector<std::string> failures;
    return failures;
}

// The offscreen platform has no window manager to pass a window's size
// hints to and says so for every window; nothing the walk's reader needs.
QtMessageHandler g_qtHandler = nullptr;
void QuietQtMessages(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (text.contains(QLatin1String("does not support propagateSizeHints"))) return;
    if (g_qtHandler) g_qtHandler(type, context, text);
}

int Usage() {
    std::fprintf(stderr, "usage: tavrix-demo-walk --port DEVICE --out FOLDER [--no-save]\n");
    return 2;
}

// Whether a text holds a Chinese character: the CJK ideographs and their
// extension, the CJK punctuation and the full-width forms ("：", "～").
bool HoldsChinese(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        std::size_t length = 1;
        char32_t point = byte;
        if (byte >= 0xF0) { length = 4; point = byte & 0x07u; }
        else if (byte >= 0xE0) { length = 3; point = byte & 0x0Fu; }
        else if (byte >= 0xC0) { length = 2; point = byte & 0x1Fu; }
        if (i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k) point = (point << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3Fu);
        if ((point >= 0x3000 && point <= 0x303F) || (point >= 0x3400 && point <= 0x4DBF) ||
            (point >= 0x4E00 && point <= 0x9FFF) || (point >= 0xF900 && point <= 0xFAFF) ||
            (point >= 0xFF00 && point <= 0xFFEF))
            return true;
        i += length;
    }
    return false;
}

// The texts a shown page puts before its reader: every visible control's
// own text, the chosen item of its lists, the headings and cells of its
// tables; how many there are and how many of them hold Chinese characters.
// A text without a letter (a number, a value not yet polled) is in no
// language and not counted, so a monitor's first poll changes nothing.
struct ShownTexts {
    int all = 0;
    int chinese = 0;
    void Add(const std::string& text) {
        const bool chinese = HoldsChinese(text);
        const bool letters = chinese || std::any_of(text.begin(), text.end(), [](char c) {
                                 return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
                             });
        if (!letters) return;
        ++all;
        if (chinese) ++this->chinese;
    }
    bool MostlyChinese() const { return 2 * chinese > all; }
};

void CountShownTexts(const ui::Window& parent, ShownTexts& texts) {
    for (const ui::Window& c : parent.Children()) {
        if (!c.IsVisible()) continue;
        if (c.IsDialog()) {
            CountShownTexts(c, texts);
            continue;
        }
        switch (c.Kind()) {
            case ui::ControlKind::ComboBox: {
                const ui::ComboBox list(c);
                texts.Add(list.GetCurSel() >= 0 ? list.GetItemText(list.GetCurSel()) : c.GetText());
                break;
            }
            case ui::ControlKind::ListView: {
                const ui::ListView table(c);
                for (int column = 0; column < table.GetColumnCount(); ++column) {
                    texts.Add(table.GetColumnHeading(column));
                    for (int row = 0; row < table.GetRowCount(); ++row) texts.Add(table.GetCellText(row, column));
                }
                break;
            }
            case ui::ControlKind::LogCombo:
            case ui::ControlKind::Picture:
            case ui::ControlKind::Icon:
            case ui::ControlKind::Progress:
            case ui::ControlKind::ScrollBar: break;
            default: texts.Add(c.GetText()); break;
        }
    }
}

class Walk {
public:
    Walk(window::CMainDlg& dlg, tvx::host::HostProgram& program, fs::path out)
        : dlg_(dlg), program_(program), out_(std::move(out)) {}

    // What the next step does, before it runs (some take seconds).
    void Announce(const std::string& what) const {
        std::printf("demo walk: %s ...\n", what.c_str());
        std::fflush(stdout);
    }

    bool Step(const char* name, bool ok, const std::string& what) {
        ++step_;
        const fs::path picture = out_ / (std::to_string(step_) + "_" + name + ".png");
        ui::ServePosted();
        const bool shot = ui::test::Screenshot(dlg_, picture.string());
        const bool good = ok && shot && Failures().size() == failuresSeen_;
        for (std::size_t i = failuresSeen_; i < Failures().size(); ++i)
            std::fprintf(stderr, "demo walk: unexpected: %s\n", Failures()[i].c_str());
        failuresSeen_ = Failures().size();
        std::printf("demo walk: %d %-12s %s  %s\n", step_, name, good ? "ok    " : "FAILED", what.c_str());
        if (!good) PrintMessageLog();
        if (shot) std::printf("               picture %s\n", picture.c_str());
        std::fflush(stdout);
        return good;
    }

    bool Run(const std::string& port, bool save) {
        const fs::path file = out_ / "demo.tva";
        const ui::ComboBox ports = dlg_.GetCombo(window::kPortCombo);
        const bool portChosen = ports.GetCurSel() >= 0 && ports.GetItemText(ports.GetCurSel()) == port;
        const std::string language = program_.App().LanguageId() == 1 ? "English" : "Chinese";
        if (!Step("start", portChosen,
                  "the main window in " + language + ", port " + port + (portChosen ? " chosen" : " NOT chosen")))
            return false;

        Announce("查找地址0: searching for the instrument at polling address 0");
        ui::test::ExpectMenu(window::kCmdSearchAddress0);
        ui::test::Click(dlg_, window::kPollMenuButton);
        ui::ServePosted();
        const bool found = program_.App().Session().DeviceOpen();
        if (!Step("page_1_1", found, found ? "查找地址0 found the instrument; page 1.1" : "查找地址0 found no instrument"))
            return false;
        Announce("every entry of the left-hand menu in turn");
        if (!WalkMenu()) return false;
        if (!save) {
            std::printf("demo walk: the online save and Sarnive are left out: this instrument does not answer "
                        "the save's commands\n");
            return true;
        }

        std::error_code ec;
        fs::remove(file, ec);
        Announce("在线保存: reading the instrument's configuration into " + file.string() +
                 " (some seconds)");
        ui::test::ExpectMenu(window::kCmdOnlineSave);
        ui::test::ExpectFileDialog(file.string());
        ui::test::Click(dlg_, window::kFileMenuButton);
        ui::ServePosted();
        const bool saved = SavedFileComplete(file);
        if (!Step("online_save", saved, saved ? "在线保存 wrote " + file.string() : "在线保存 wrote no complete file"))
            return false;

        Announce("打开文件: Sarnive opens the saved file");
        // Opening a file gives the instrument up: the question goes on with
        // its left button, "确定".
        ui::test::ExpectMenu(window::kCmdOpenFile);
        ui::test::OnModal(tvx::host::kHostMessageDialogId,
                          [](ui::Dialog& box) { ui::test::Click(box, tvx::host::kHostButtonLeft); });
        ui::test::ExpectFileDialog(file.string());
        ui::test::Click(dlg_, window::kFileMenuButton);
        ui::ServePosted();
        const bool opened = program_.App().Session().OfflineOpen() && ui::test::ScriptsDone();
        return Step("sarnive", opened, opened ? "打开文件: Sarnive shows " + file.string() : "打开文件 did not open Sarnive");
    }

private:
    // What the message log says of a failed step's transactions.
    void PrintMessageLog() const {
        for (const std::string& line : program_.Transport().LogLines())
            std::printf("               message log: %s\n", line.c_str());
    }

    // Each entry of the plug-in's left-hand menu in turn (its main button
    // first where its panel is folded), a picture of each; page 1.1 again
    // at the end.
    bool WalkMenu() {
        tvx::menu::CPaneStackControl& stack = dlg_.PaneStack();
        bool good = true;
        const bool english = program_.App().LanguageId() == 1;
        std::string mostlyChinese;
        for (int p = 0; p < stack.PaneCount(); ++p) {
            for (int j = 1; j <= 4; ++j) {
                if (!stack.PanelOf(p).Item(1000 + j).IsVisible()) continue;
                if (!stack.PanelOf(p).IsVisible()) ui::test::Click(stack.MainButton(p).GetButton());
                ui::test::Click(stack.PanelOf(p), 1000 + j);
                ui::ServePosted();
                const std::string entry = std::to_string(p + 1) + "_" + std::to_string(j);
                const fs::path picture = out_ / ("menu_" + entry + ".png");
                const bool shot = ui::test::Screenshot(dlg_, picture.string()) && WriteShownTexts(out_ / ("menu_" + entry + ".txt"));
                ShownTexts texts;
                for (const ui::Window& c : dlg_.Children())
                    if (c.IsDialog() && c.IsShownOnScreen()) CountShownTexts(c, texts);
                const std::string dotted = std::to_string(p + 1) + "." + std::to_string(j);
                if (texts.MostlyChinese()) mostlyChinese += " " + dotted;
                const std::string covered = PageOverTheBar();
                if (!covered.empty()) std::fprintf(stderr, "demo walk: entry %s: %s\n", entry.c_str(), covered.c_str());
                const bool ok = shot && covered.empty() && Failures().size() == failuresSeen_;
                for (std::size_t i = failuresSeen_; i < Failures().size(); ++i)
                    std::fprintf(stderr, "demo walk: unexpected: %s\n", Failures()[i].c_str());
                failuresSeen_ = Failures().size();
                std::printf("demo walk:   entry %d.%d    %s  %s", p + 1, j, ok ? "ok    " : "FAILED", picture.c_str());
                if (english) std::printf("  Chinese %d of %d", texts.chinese, texts.all);
                std::printf("\n");
                if (!ok) PrintMessageLog();
                good = good && ok;
            }
        }
        if (english) {
            // The plug-in by its file (the fallback's too, which the device
            // table does not name).
            const std::string plugin = fs::path(program_.App().Session().Loader().Record().path).stem().string();
            std::printf("demo walk: mostly Chinese in English, plug-in %s:%s\n", plugin.c_str(),
                        mostlyChinese.empty() ? " none" : mostlyChinese.c_str());
        }
        std::fflush(stdout);
        if (stack.PaneCount() > 0 && stack.PanelOf(0).Item(1001).IsVisible()) {
            if (!stack.PanelOf(0).IsVisible()) ui::test::Click(stack.MainButton(0).GetButton());
            ui::test::Click(stack.PanelOf(0), 1001);
            ui::ServePosted();
        }
        return good;
    }

    // Beside each entry's picture, what its shown pages hold (one line a
    // window: kind, id, place, text, items), so the texts a language leaves
    // untranslated can be looked for without reading the pictures.
    bool WriteShownTexts(const fs::path& file) const {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        for (const ui::Window& c : dlg_.Children())
            if (c.IsDialog() && c.IsShownOnScreen()) out << ui::test::Describe(c);
        return static_cast<bool>(out);
    }

    // Where a shown page (a dialog inside the main window) reaches over the
    // main window's bottom bar (the port box, "COM:", the three buttons):
    // each dialog as far as its parents let it be seen, since a page that
    // scrolls (Quellan's record) is taller than the area that shows it.
    // Empty when none does.
    std::string PageOverTheBar() const {
        int barTop = dlg_.GetScreenRect().bottom;
        for (int id : {window::kPortCombo, window::kPortLabel, window::kFileMenuButton, window::kPollMenuButton,
                       window::kSearchAddress0Button})
            barTop = std::min(barTop, dlg_.Item(id).GetScreenRect().top);
        std::string found;
        std::function<void(const ui::Window&, const ui::Rect&)> visit = [&](const ui::Window& w, const ui::Rect& clip) {
            for (const ui::Window& c : w.Children()) {
                if (!c.IsDialog() || !c.IsShownOnScreen()) continue;
                const ui::Rect r = c.GetScreenRect();
                const ui::Rect seen{std::max(r.left, clip.left), std::max(r.top, clip.top), std::min(r.right, clip.right),
                                    std::min(r.bottom, clip.bottom)};
                if (seen.IsEmpty()) continue;
                if (seen.bottom > barTop && found.empty())
                    found = "dialog " + std::to_string(c.Id()) + " reaches to y " + std::to_string(seen.bottom) +
                            ", over the bottom bar at y " + std::to_string(barTop);
                visit(c, seen);
            }
        };
        visit(dlg_, dlg_.GetScreenRect());
        return found;
    }

    // Every value of the instrument is in: the 27 keys, none empty but the
    // ones an instrument may leave blank.
    static bool SavedFileComplete(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::string line;
        int keys = 0;
        bool deviceNo = false;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            const std::size_t eq = line.find('=');
            if (eq == std::string::npos) continue;
            ++keys;
            if (line.compare(0, eq, "DeviceNo") == 0 && eq + 1 < line.size()) deviceNo = true;
        }
        return keys == 27 && deviceNo;
    }

    window::CMainDlg& dlg_;
    tvx::host::HostProgram& program_;
    fs::path out_;
    int step_ = 0;
    std::size_t failuresSeen_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    std::string port;
    fs::path out;
    bool save = true;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--no-save") save = false;
        else if (arg == "--port" && i + 1 < argc) port = argv[++i];
        else if (arg == "--out" && i + 1 < argc) out = argv[++i];
        else return Usage();
    }
    if (port.empty() || out.empty()) return Usage();
    std::error_code ec;
    fs::create_directories(out, ec);
    if (!fs::is_directory(out, ec)) {
        std::fprintf(stderr, "tavrix-demo-walk: cannot make the folder %s\n", out.c_str());
        return 1;
    }

    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    g_qtHandler = qInstallMessageHandler(QuietQtMessages);
    if (!ui::Init(ui::Backend::Qt)) {
        std::fprintf(stderr, "tavrix-demo-walk: the user interface cannot start\n");
        return 1;
    }
    ui::test::SetFailureHandler([](const std::string& what) { Failures().push_back(what); });
    bool ok = false;
    {
        // The instance lock in the demo's program folder, so a Tavrix the
        // user runs at the same time is no second instance of this one.
        tvx::host::HostAppOptions options;
        const char* programFolder = std::getenv("TAVRIX_PROGRAM_DIR");
        options.runtimeFolder = programFolder && *programFolder ? programFolder : out.string();
        options.ports.extraPorts = {port};
        tvx::host::UiPrompts prompts;
        tvx::host::HostProgram program(prompts, options);
        tvx::host::TransportLink link(program.Transport());
        window::CMainDlg dlg({program.App(), link, prompts, &program.Transport()});
        const bool created = dlg.Create();
        if (created && dlg.EndResult() != 0) {
            // The program refused to start (its folder cannot be searched):
            // what it showed, then the end a user sees.
            for (const std::string& failure : Failures()) std::fprintf(stderr, "demo walk: %s\n", failure.c_str());
            std::fprintf(stderr, "tavrix-demo-walk: the program ended at its start\n");
        } else if (created) {
            dlg.Move(0, 0);
            ui::ServePosted();
            ok = Walk(dlg, program, out).Run(port, save);
        } else {
            std::fprintf(stderr, "tavrix-demo-walk: the main window did not start\n");
        }
        program.App().Shutdown();
    }
    ui::test::SetFailureHandler({});
    ui::Shutdown();
    return ok ? 0 : 1;
}
