// Templates (our own text format), dialog units, pictures and the resource
// folders.
#include <dlfcn.h>

#include <QImage>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "core.h"
#include "tvx/ini/number_text.h"

namespace ui {

// ---- Kinds -----------------------------------------------------------------

namespace {

// Why a template text without a dialog or a menu (an empty file) is refused.
constexpr const char* kNoTemplateText = "line 1: no dialog and no menu";
// Used for a file that has menus but no dialog. In a template folder that is an error too, while
// RegisterTemplates accepts it.
constexpr const char* kNoDialogText = "line 1: no dialog";

struct KindName {
    ControlKind kind;
    const char* name;
};
// The words that open a control line. ParseTemplates compares them with the lowered first word, so
// they must be in lower case; ControlKindName reads the same table the other way.
constexpr KindName kKinds[] = {
    {ControlKind::Static, "static"},     {ControlKind::Frame, "frame"},
    {ControlKind::Line, "line"},         {ControlKind::GroupBox, "groupbox"},
    {ControlKind::Picture, "picture"},   {ControlKind::Icon, "icon"},
    {ControlKind::Button, "button"},     {ControlKind::OwnerDrawButton, "ownerdraw"},
    {ControlKind::Edit, "edit"},         {ControlKind::ComboBox, "combo"},
    {ControlKind::LogCombo, "logcombo"}, {ControlKind::CheckBox, "checkbox"},
    {ControlKind::Radio, "radio"},       {ControlKind::ListView, "listview"},
    {ControlKind::Progress, "progress"}, {ControlKind::Custom, "custom"},
    {ControlKind::DatePicker, "datepicker"}, {ControlKind::ScrollBar, "scrollbar"},
};

// The cast to unsigned char is needed because tolower is undefined for negative values, and the
// bytes of UTF-8 text can be negative as char.
std::string Lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

// A kind that is not in the table gives "?", so the result is never null.
const char* ControlKindName(ControlKind kind) {
    for (auto& k : kKinds)
        if (k.kind == kind) return k.name;
    return "?";
}

// The parser stores flags in lower case and the comparison is exact, so the flag has to be passed
// in lower case.
bool ControlTemplate::HasFlag(const std::string& flag) const {
    return std::find(flags.begin(), flags.end(), flag) != flags.end();
}

// When a key appears twice the first pair wins. The parser lowers keys but leaves values as
// written.
std::optional<std::string> ControlTemplate::Value(const std::string& key) const {
    for (auto& kv : values)
        if (kv.first == key) return kv.second;
    return std::nullopt;
}

// A missing or empty value and one that is no valid int all give the fallback, so the caller
// cannot tell them apart.
int ControlTemplate::IntValue(const std::string& key, int fallback) const {
    auto v = Value(key);
    if (!v || v->empty()) return fallback;
    const std::optional<long long> x =
        tvx::ini::ParseDecimalInteger(*v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    return x ? static_cast<int>(*x) : fallback;
}

bool DialogTemplate::HasStyle(const std::string& style) const {
    return std::find(styles.begin(), styles.end(), style) != styles.end();
}

// When several controls share an id, such as -1, the first in template order is returned. The
// pointer leads into controls and is good only while that vector is unchanged.
const ControlTemplate* DialogTemplate::Control(int cid) const {
    for (auto& c : controls)
        if (c.id == cid) return &c;
    return nullptr;
}

// ---- Dialog units ----------------------------------------------------------

int FontPixelHeight(int points) { return (points * 96 + 36) / 72; }

// The face plays no part; the units follow from the point size alone, with 8 in place of a size
// that is not positive. For 8 points the height is (8 * 96 + 36) / 72 = 11, so the units are 6
// wide and 11 high.
DialogBaseUnits BaseUnitsForFont(const std::string&, int points) {
    int h = FontPixelHeight(points > 0 ? points : 8);
    return DialogBaseUnits{(h + 1) / 2, h};
}

namespace {

// The value as an int, held at the ends of the int range.
int Saturate(long long v) {
    if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

}  // namespace

// Rounds value * numerator / denominator to the nearest integer, with halves away from zero; a
// zero denominator gives -1. For example 7 * 6 / 4 is 10.5 and gives 11, and -7 * 6 / 4 gives -11.
int MulDivRound(int value, int numerator, int denominator) {
    if (denominator == 0) return -1;
    // 64-bit products of two ints cannot overflow; the quotient is held
    // at the int range.
    long long p = static_cast<long long>(value) * numerator;
    long long d = denominator;
    // The sign is put aside and the division done on absolute values, so that adding half the
    // divisor rounds both signs alike.
    bool neg = (p < 0) != (d < 0);
    // Subtracting from zero in unsigned arithmetic is defined for each value, even the smallest,
    // where a signed negation would overflow.
    unsigned long long ap = p < 0 ? 0ULL - static_cast<unsigned long long>(p) : static_cast<unsigned long long>(p);
    unsigned long long ad = d < 0 ? 0ULL - static_cast<unsigned long long>(d) : static_cast<unsigned long long>(d);
    unsigned long long q = (ap + ad / 2) / ad;
    // The limit is one above the largest int because, once negated, it is exactly the smallest
    // int. For a positive result Saturate takes the extra one off.
    const long long limit = static_cast<long long>(std::numeric_limits<int>::max()) + 1;
    if (q > static_cast<unsigned long long>(limit)) q = static_cast<unsigned long long>(limit);
    return Saturate(neg ? -static_cast<long long>(q) : static_cast<long long>(q));
}

// A horizontal unit is a quarter of base.x and a vertical one an eighth of base.y. With a base of
// 6 by 11, position 7, 7 and size 50 by 14 give left 11, top 10, width 75 and height 19, so the
// right is 86 and the bottom 29. The size is rounded apart from the position, so controls of equal
// size stay equal wherever they stand.
Rect DialogUnitsToPixels(const DialogBaseUnits& base, int x, int y, int cx, int cy) {
    int l = MulDivRound(x, base.x, 4);
    int t = MulDivRound(y, base.y, 8);
    return Rect{l, t, Saturate(static_cast<long long>(l) + MulDivRound(cx, base.x, 4)),
                Saturate(static_cast<long long>(t) + MulDivRound(cy, base.y, 8))};
}

// ---- Parser ----------------------------------------------------------------

namespace {

// quoted tells a text from a bare word with the same characters: ToInt refuses quoted tokens, and
// captions, faces and item texts must be quoted.
struct Token {
    std::string text;
    bool quoted = false;
};

// Splits one line at blanks, tabs and carriage returns. On an open quote it returns false with err
// set, and out may already hold the tokens before it. A blank or comment line succeeds with
// nothing in out.
bool Tokenize(const std::string& line, std::vector<Token>& out, std::string& err) {
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        // A comment can begin only where a token would; a # inside a word or a quoted text is an
        // ordinary character.
        if (c == '#') break;
        Token t;
        if (c == '"') {
            t.quoted = true;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char d = line[i++];
                if (d == '"') {
                    closed = true;
                    break;
                }
                // After a backslash, n and t give a line break and a tab, and other characters
                // stand for themselves. That is how a quote or a backslash gets into a text.
                if (d == '\\' && i < line.size()) {
                    char e = line[i++];
                    if (e == 'n') t.text.push_back('\n');
                    else if (e == 't') t.text.push_back('\t');
                    else t.text.push_back(e);
                    continue;
                }
                t.text.push_back(d);
            }
            if (!closed) {
                err = "unterminated string";
                return false;
            }
        } else {
            size_t start = i;
            // A quote inside a bare word carries it across blanks to the closing quote, so key="a
            // b" stays one token. Backslashes have no special meaning here.
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
                if (line[i] == '"') {
                    // key="value with blanks"
                    ++i;
                    while (i < line.size() && line[i] != '"') ++i;
                    if (i >= line.size()) {
                        err = "unterminated string";
                        return false;
                    }
                }
                ++i;
            }
            t.text = line.substr(start, i - start);
            // strip quotes of key="..."
            auto eq = t.text.find('=');
            // Only a value that both starts and ends with a quote loses them. For tip="A b" the =
            // is at 3 and the size is 9, so 9 - 3 - 3 = 3 characters are taken from position 5,
            // giving tip=A b.
            if (eq != std::string::npos && eq + 1 < t.text.size() && t.text[eq + 1] == '"' && t.text.back() == '"')
                t.text = t.text.substr(0, eq + 1) + t.text.substr(eq + 2, t.text.size() - eq - 3);
        }
        out.push_back(std::move(t));
    }
    return true;
}

// Template coordinates and sizes are dialog units in 16 bits, as dialog
// templates have always stored them: anything larger is a damaged file.
constexpr int kMinCoordinate = -32768;
constexpr int kMaxCoordinate = 32767;

bool InCoordinateRange(int v) { return v >= kMinCoordinate && v <= kMaxCoordinate; }

// Refuses quoted tokens, so "12" in quotes is a text and not a number. v is changed only on
// success.
bool ToInt(const Token& t, int& v) {
    if (t.quoted || t.text.empty()) return false;
    // A lone minus is short for -1. Where a size is expected, the parser then refuses it as
    // negative.
    if (t.text == "-") {
        v = -1;
        return true;
    }
    // Decimal only: "0340" is 340, never an octal 224, and "0x10" no number.
    const std::optional<long long> x =
        tvx::ini::ParseDecimalInteger(t.text, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    if (!x) return false;
    v = static_cast<int>(*x);
    return true;
}

}  // namespace

// Works line by line in three modes: Top expects a dialog or a menu, and the other two take lines
// up to the matching end. The first error stops the parse and drops what was read before, so the
// result has either complete templates or an error with its line number. A text without templates
// is no error here; the callers below check for it.
TemplateParseResult ParseTemplates(std::string_view text) {
    TemplateParseResult res;
    std::istringstream in{std::string(text)};
    std::string line;
    int lineNo = 0;
    enum class Mode { Top, Dialog, Menu } mode = Mode::Top;
    DialogTemplate dlg;
    MenuTemplate menu;
    // The innermost pop-up is last. The pointers stay valid because entries are added only to the
    // innermost list, so no vector that holds an open pop-up grows while it is open.
    std::vector<MenuItemTemplate*> menuStack;   // open pop-ups
    auto fail = [&](const std::string& msg) {
        res.error = "line " + std::to_string(lineNo) + ": " + msg;
        res.dialogs.clear();
        res.menus.clear();
        return res;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        // A UTF-8 byte order mark would otherwise stick to the first word and make it unknown.
        if (lineNo == 1 && line.size() >= 3 && static_cast<unsigned char>(line[0]) == 0xEF &&
            static_cast<unsigned char>(line[1]) == 0xBB && static_cast<unsigned char>(line[2]) == 0xBF)
            line = line.substr(3);
        std::vector<Token> tok;
        std::string err;
        if (!Tokenize(line, tok, err)) return fail(err);
        if (tok.empty()) continue;
        std::string head = Lower(tok[0].text);
        if (mode == Mode::Top) {
            if (head == "dialog") {
                // Starts from a fresh value, because the previous dialog was moved out of dlg at
                // its end line.
                dlg = DialogTemplate{};
                if (tok.size() != 4 || !ToInt(tok[1], dlg.id) || !ToInt(tok[2], dlg.cx) || !ToInt(tok[3], dlg.cy))
                    return fail("expected: dialog <id> <width> <height>");
                if (dlg.cx < 0 || dlg.cy < 0) return fail("negative dialog size");
                if (dlg.cx > kMaxCoordinate || dlg.cy > kMaxCoordinate)
                    return fail("dialog size out of range (0 to 32767)");
                mode = Mode::Dialog;
            } else if (head == "menu") {
                menu = MenuTemplate{};
                if (tok.size() != 2 || !ToInt(tok[1], menu.id)) return fail("expected: menu <id>");
                menuStack.clear();
                mode = Mode::Menu;
            } else {
                return fail("unexpected \"" + tok[0].text + "\"");
            }
            continue;
        }
        if (mode == Mode::Dialog) {
            if (head == "end") {
                res.dialogs.push_back(std::move(dlg));
                mode = Mode::Top;
            } else if (head == "font") {
                // Sizes from 1 to 72 points are accepted. A second font or caption line replaces
                // the first, while style lines add up.
                if (tok.size() != 3 || !tok[1].quoted || !ToInt(tok[2], dlg.fontPoints) || dlg.fontPoints <= 0 ||
                    dlg.fontPoints > 72)
                    return fail("expected: font \"<face>\" <points>");
                dlg.fontFace = tok[1].text;
            } else if (head == "caption") {
                if (tok.size() != 2 || !tok[1].quoted) return fail("expected: caption \"<text>\"");
                dlg.caption = tok[1].text;
            } else if (head == "style") {
                for (size_t i = 1; i < tok.size(); ++i) dlg.styles.push_back(Lower(tok[i].text));
            } else {
                // A line that opens with none of the dialog's own keywords has to be a control,
                // and controls keep the order of the file.
                ControlTemplate c;
                bool known = false;
                for (auto& k : kKinds)
                    if (head == k.name) {
                        c.kind = k.kind;
                        known = true;
                    }
                if (!known) return fail("unknown control kind \"" + tok[0].text + "\"");
                if (tok.size() < 6 || !ToInt(tok[1], c.id) || !ToInt(tok[2], c.x) || !ToInt(tok[3], c.y) ||
                    !ToInt(tok[4], c.cx) || !ToInt(tok[5], c.cy))
                    return fail("expected: " + head + " <id> <x> <y> <width> <height>");
                if (c.cx < 0 || c.cy < 0) return fail("negative control size");
                // The sums cannot overflow, since || reaches them only after the four values have
                // passed their own checks. A control at x 32000 with width 1000 would end at 33000
                // and is refused.
                if (!InCoordinateRange(c.x) || !InCoordinateRange(c.y) || c.cx > kMaxCoordinate ||
                    c.cy > kMaxCoordinate ||
                    !InCoordinateRange(c.x + c.cx) || !InCoordinateRange(c.y + c.cy))
                    return fail("control position or size out of range (-32768 to 32767)");
                // The first six tokens are the kind and its five numbers. A text may only follow
                // directly after them; one found further on is an error.
                size_t i = 6;
                if (i < tok.size() && tok[i].quoted) c.text = tok[i++].text;
                for (; i < tok.size(); ++i) {
                    if (tok[i].quoted) return fail("a second text on one control");
                    auto eq = tok[i].text.find('=');
                    // A word without = is a flag. Otherwise it is split at the first =, so a value
                    // may contain more of them.
                    if (eq == std::string::npos) c.flags.push_back(Lower(tok[i].text));
                    else c.values.emplace_back(Lower(tok[i].text.substr(0, eq)), tok[i].text.substr(eq + 1));
                }
                dlg.controls.push_back(std::move(c));
            }
            continue;
        }
        // Menu.
        auto current = [&]() -> std::vector<MenuItemTemplate>& {
            return menuStack.empty() ? menu.items : menuStack.back()->items;
        };
        if (head == "end") {
            // An end line closes the innermost open pop-up, and the menu itself only when none is
            // open.
            if (menuStack.empty()) {
                res.menus.push_back(std::move(menu));
                mode = Mode::Top;
            } else {
                menuStack.pop_back();
            }
        } else if (head == "popup") {
            if (tok.size() != 2 || !tok[1].quoted) return fail("expected: popup \"<text>\"");
            // Tested before the new one is added, so nine pop-ups can be open at once and a tenth
            // is refused. This also limits how deep Menu::FromTemplate recurses.
            if (menuStack.size() > 8) return fail("menus nested too deep");
            MenuItemTemplate p;
            p.text = tok[1].text;
            current().push_back(std::move(p));
            // The address is taken from the list and not from the local p, which is gone after
            // this block. current() is evaluated before the stack grows, so it still means the
            // parent's list.
            menuStack.push_back(&current().back());
        } else if (head == "item") {
            MenuItemTemplate it;
            if (tok.size() != 3 || !ToInt(tok[1], it.command) || !tok[2].quoted || it.command == 0)
                return fail("expected: item <command> \"<text>\"");
            it.text = tok[2].text;
            current().push_back(std::move(it));
        } else if (head == "separator") {
            MenuItemTemplate it;
            it.separator = true;
            current().push_back(std::move(it));
        } else {
            return fail("unexpected \"" + tok[0].text + "\" in a menu");
        }
    }
    // The text ended inside a dialog or a menu; the error names the line after the last one, where
    // the end was expected.
    if (mode != Mode::Top) {
        ++lineNo;
        return fail("missing \"end\"");
    }
    return res;
}

// ---- Bitmaps ---------------------------------------------------------------

struct Bitmap::Data {
    int w = 0;
    int h = 0;
    // Rows follow each other from the top without padding, each pixel as 0xAARRGGBB.
    std::vector<uint32_t> px;
};

// A size that is not positive, or that does not match the number of pixels, leaves the bitmap
// null. Both sides are widened before multiplying so that a large size does not overflow int.
Bitmap::Bitmap(int width, int height, std::vector<uint32_t> argb) {
    if (width <= 0 || height <= 0 || argb.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) return;
    auto d = std::make_shared<Data>();
    d->w = width;
    d->h = height;
    d->px = std::move(argb);
    d_ = d;
}

int Bitmap::Width() const { return d_ ? d_->w : 0; }
int Bitmap::Height() const { return d_ ? d_->h : 0; }
bool Bitmap::IsNull() const { return !d_; }
const uint32_t* Bitmap::Pixels() const { return d_ ? d_->px.data() : nullptr; }

// A null bitmap and a position outside it both give 0, which is transparent black.
uint32_t Bitmap::PixelArgb(int x, int y) const {
    if (!d_ || x < 0 || y < 0 || x >= d_->w || y >= d_->h) return 0;
    return d_->px[static_cast<size_t>(y) * static_cast<size_t>(d_->w) + static_cast<size_t>(x)];
}

// The alpha is dropped, so a position outside the picture reads as plain black.
Color Bitmap::PixelColor(int x, int y) const {
    uint32_t p = PixelArgb(x, y);
    return Rgb(static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p));
}

// ---- Resource folders ------------------------------------------------------

namespace {

// What is held for one module. Dialogs and menus are read together, with loaded to mark that this
// was tried, while bitmaps, icons and cursors are added one by one as they are asked for.
struct ModuleData {
    bool loaded = false;
    std::map<int, std::shared_ptr<DialogTemplate>> dialogs;
    std::map<int, std::shared_ptr<MenuTemplate>> menus;
    std::map<int, Bitmap> bitmaps;
    std::map<int, Icon> icons;
    std::map<int, Cursor> cursors;
};

// The state shared by the resource functions, guarded by mu. The mutex is not recursive: functions
// whose names end in Locked expect the caller to hold it and must not take it again.
struct Registry {
    std::mutex mu;
    std::filesystem::path root;
    bool rootChosen = false;
    std::map<std::string, ModuleData> modules;
    std::vector<std::shared_ptr<void>> graveyard;   // replaced templates stay valid
    std::vector<std::string> errors;
    ResourceSet defaults{"host", "framework"};
};

// Built at first use, so static objects elsewhere can ask for resources while they are being
// constructed.
Registry& R() {
    static Registry r;
    return r;
}

// Asks the loader which binary holds ResourceRoot and returns that binary's folder, or an empty
// path when the loader cannot tell.
std::filesystem::path LibraryDir() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&ResourceRoot), &info) && info.dli_fname)
        return std::filesystem::path(info.dli_fname).parent_path();
    return {};
}

// TAVRIX_RESOURCE_DIR wins and is taken without checking that it exists. Next come a resources
// folder beside the library, the library's own folder if it has templates in it, and a resources
// folder under TAVRIX_PROGRAM_DIR.
std::filesystem::path ChooseRoot() {
    if (const char* env = std::getenv("TAVRIX_RESOURCE_DIR"); env && *env) return env;
    // Passing an error code keeps is_directory from throwing; a folder that cannot be examined
    // counts as absent.
    std::error_code ec;
    auto lib = LibraryDir();
    if (!lib.empty() && std::filesystem::is_directory(lib / "resources", ec)) return lib / "resources";
    if (!lib.empty() && std::filesystem::is_directory(lib / "templates", ec)) return lib;
    if (const char* prog = std::getenv("TAVRIX_PROGRAM_DIR"); prog && *prog) {
        std::filesystem::path p = std::filesystem::path(prog) / "resources";
        if (std::filesystem::is_directory(p, ec)) return p;
    }
    // Never the build or source tree: a program folder without its resources
    // says so, naming where they should be.
    return lib.empty() ? std::filesystem::path("resources") : lib / "resources";
}

// The choice is made once and kept, so a later change of the environment has no effect;
// SetResourceRoot can still replace it.
std::filesystem::path RootLocked(Registry& r) {
    if (!r.rootChosen) {
        r.root = ChooseRoot();
        r.rootChosen = true;
    }
    return r.root;
}

// An id that is already present is replaced, so what is added last wins. The old template goes to
// the graveyard because FindDialog and FindMenu hand out raw pointers that a caller may still
// hold.
void AddParsed(Registry& r, ModuleData& m, const std::string& module, TemplateParseResult&& res) {
    for (auto& d : res.dialogs) {
        d.module = module;
        auto& slot = m.dialogs[d.id];
        if (slot) r.graveyard.push_back(slot);
        slot = std::make_shared<DialogTemplate>(std::move(d));
    }
    for (auto& mt : res.menus) {
        mt.module = module;
        auto& slot = m.menus[mt.id];
        if (slot) r.graveyard.push_back(slot);
        slot = std::make_shared<MenuTemplate>(std::move(mt));
    }
}

// Reads the module's .dlg files at the first request. A broken file is noted in errors and skipped
// while the others still load. The map keeps the returned reference valid when further modules are
// added, until SetResourceRoot clears it.
ModuleData& ModuleLocked(Registry& r, const std::string& module) {
    ModuleData& m = r.modules[module];
    if (m.loaded) return m;
    // Set before reading, so a module without a folder or with broken files is not tried again at
    // each lookup.
    m.loaded = true;
    std::error_code ec;
    auto dir = RootLocked(r) / "templates" / module;
    if (!std::filesystem::is_directory(dir, ec)) return m;
    std::vector<std::filesystem::path> files;
    // The error code versions do not throw. If the listing breaks off, the files found up to then
    // are still loaded.
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".dlg") files.push_back(it->path());
    if (ec) r.errors.push_back(dir.string() + ": " + ec.message());
    // A folder lists its entries in no fixed order. Sorting settles which file wins when two
    // define the same id: the later one by name.
    std::sort(files.begin(), files.end());
    for (auto& f : files) {
        std::ifstream in(f, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        // A file that did not open fails here. An empty one sets the fail bit of ss and not of in,
        // so it goes on to the parser and is reported as having no template.
        if (!in) {
            r.errors.push_back(f.string() + ": cannot be read");
            continue;
        }
        auto res = ParseTemplates(ss.str());
        // A file of the folder that yields no dialog (empty, blank lines or
        // carriage returns only, cut before its first dialog) is broken.
        if (res.ok() && res.dialogs.empty()) res.error = res.menus.empty() ? kNoTemplateText : kNoDialogText;
        if (!res.ok()) {
            r.errors.push_back(f.string() + ": " + res.error);
            continue;
        }
        AddParsed(r, m, module, std::move(res));
    }
    return m;
}

// The set's own order comes first, and "common" is searched last unless the set already names it
// at another place.
std::vector<std::string> Order(const ResourceSet& s) {
    std::vector<std::string> v = s.Modules();
    if (std::find(v.begin(), v.end(), "common") == v.end()) v.push_back("common");
    return v;
}

// Gives a null bitmap when Qt cannot read the file. Other pixel formats are converted, so the rows
// can be copied as 32-bit values.
Bitmap LoadImageFile(const std::filesystem::path& p) {
    QImage img;
    if (!img.load(QString::fromStdString(p.string()))) return {};
    img = img.convertToFormat(QImage::Format_ARGB32);
    std::vector<uint32_t> px(static_cast<size_t>(img.width()) * static_cast<size_t>(img.height()));
    for (int y = 0; y < img.height(); ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(img.constScanLine(y));
        // Copied row by row through constScanLine, so the result is packed as Bitmap requires,
        // whatever the row length of the image.
        std::copy(row, row + img.width(), px.begin() + static_cast<ptrdiff_t>(y) * img.width());
    }
    return Bitmap(img.width(), img.height(), std::move(px));
}

// Extensions are tried in the order given: when both 12.png and 12.bmp exist and .png is listed
// first, id 12 gives the .png.
std::optional<std::filesystem::path> FindFile(const std::filesystem::path& dir, int id,
                                              std::initializer_list<const char*> exts) {
    std::error_code ec;
    for (const char* e : exts) {
        auto p = dir / (std::to_string(id) + e);
        if (std::filesystem::is_regular_file(p, ec)) return p;
    }
    return std::nullopt;
}

}  // namespace

std::filesystem::path ResourceRoot() {
    std::lock_guard<std::mutex> l(R().mu);
    return RootLocked(R());
}

void SetResourceRoot(const std::filesystem::path& root) {
    std::lock_guard<std::mutex> l(R().mu);
    Registry& r = R();
    r.root = root;
    r.rootChosen = true;
    // Reload from the new root at the next use; registered text stays valid
    // (the old templates go to the graveyard), the errors of the old files go.
    for (auto& m : r.modules) {
        for (auto& d : m.second.dialogs) r.graveyard.push_back(d.second);
        for (auto& d : m.second.menus) r.graveyard.push_back(d.second);
    }
    // Pictures and cursors need no graveyard, because the Load methods return them by value and
    // not as pointers into these maps.
    r.modules.clear();
    r.errors.clear();
}

// Returns the error text, or an empty string on success; after an error nothing has been
// registered. Parsing touches no shared state, so it is done before taking the lock.
std::string RegisterTemplates(const std::string& module, std::string_view text) {
    auto res = ParseTemplates(text);
    if (res.ok() && res.dialogs.empty() && res.menus.empty()) res.error = kNoTemplateText;
    if (!res.ok()) return res.error;
    std::lock_guard<std::mutex> l(R().mu);
    Registry& r = R();
    // The module's files are loaded first, so registered templates replace those with the same id.
    // In the other order a later first load would overwrite them.
    ModuleData& m = ModuleLocked(r, module);
    AddParsed(r, m, module, std::move(res));
    return {};
}

// Covers only the modules loaded so far; this call does not read any files itself.
std::vector<std::string> ResourceErrors() {
    std::lock_guard<std::mutex> l(R().mu);
    return R().errors;
}

// Empty when the dialog exists. Otherwise it gives the errors of files in the searched folders,
// one to a line, or names those folders when none of their files had an error.
std::string MissingDialogReason(const ResourceSet& set, int id) {
    // FindDialog takes the mutex itself, so it has to finish before the lock below. It also loads
    // the modules it searches, which is what fills errors.
    if (set.FindDialog(id)) return {};
    std::lock_guard<std::mutex> l(R().mu);
    Registry& r = R();
    std::string reason;
    std::string folders;
    for (const std::string& mod : Order(set)) {
        const std::string dir = (RootLocked(r) / "templates" / mod).string();
        folders += (folders.empty() ? "" : ", ") + dir;
        for (const std::string& e : r.errors) {
            // The slash is part of the comparison, so files in a folder "host2" are not counted
            // for "host".
            if (e.compare(0, dir.size() + 1, dir + "/") == 0) reason += (reason.empty() ? "" : "\n") + e;
        }
    }
    if (!reason.empty()) return reason;
    return "no dialog " + std::to_string(id) + " in " + folders;
}

void SetDefaultResources(const ResourceSet& set) {
    std::lock_guard<std::mutex> l(R().mu);
    R().defaults = set;
}

const ResourceSet& DefaultResources() {
    std::lock_guard<std::mutex> l(R().mu);
    return R().defaults;
}

// Modules chosen for this id are tried first, then the usual order; null means that none has it.
// The pointer stays usable after the template is replaced or the root changes, since the graveyard
// keeps the old one.
const DialogTemplate* ResourceSet::FindDialog(int id) const {
    std::lock_guard<std::mutex> l(R().mu);
    for (const auto& [chosen, module] : chosenDialogs_) {
        if (chosen != id) continue;
        auto& m = ModuleLocked(R(), module);
        if (auto it = m.dialogs.find(id); it != m.dialogs.end()) return it->second.get();
    }
    for (auto& mod : Order(*this)) {
        auto& m = ModuleLocked(R(), mod);
        if (auto it = m.dialogs.find(id); it != m.dialogs.end()) return it->second.get();
    }
    return nullptr;
}

// Goes by the module order alone; chosenDialogs_ has no influence on menus.
const MenuTemplate* ResourceSet::FindMenu(int id) const {
    std::lock_guard<std::mutex> l(R().mu);
    for (auto& mod : Order(*this)) {
        auto& m = ModuleLocked(R(), mod);
        if (auto it = m.menus.find(id); it != m.menus.end()) return it->second.get();
    }
    return nullptr;
}

// A picture is read at its first request and then kept with its module. A missing one is not
// remembered, so the folders are searched again next time.
Bitmap ResourceSet::LoadBitmap(int id) const {
    std::lock_guard<std::mutex> l(R().mu);
    for (auto& mod : Order(*this)) {
        auto& m = ModuleLocked(R(), mod);
        if (auto it = m.bitmaps.find(id); it != m.bitmaps.end()) return it->second;
        if (auto f = FindFile(RootLocked(R()) / "bitmaps" / mod, id, {".png", ".bmp"})) {
            Bitmap b = LoadImageFile(*f);
            // A file that cannot be decoded is passed over, and the next module gets its turn.
            if (b.IsNull()) continue;
            // Set before storing, so that the cached bitmap carries the id as well.
            b.id = id;
            m.bitmaps[id] = b;
            return b;
        }
    }
    return {};
}

// Searches as LoadBitmap does, but under "icons". The id is put on the bitmap before the icon is
// made from it, and then on the icon too.
Icon ResourceSet::LoadIcon(int id) const {
    std::lock_guard<std::mutex> l(R().mu);
    for (auto& mod : Order(*this)) {
        auto& m = ModuleLocked(R(), mod);
        if (auto it = m.icons.find(id); it != m.icons.end()) return it->second;
        if (auto f = FindFile(RootLocked(R()) / "icons" / mod, id, {".png", ".bmp"})) {
            Bitmap b = LoadImageFile(*f);
            if (b.IsNull()) continue;
            b.id = id;
            Icon i(b);
            i.id = id;
            m.icons[id] = i;
            return i;
        }
    }
    return {};
}

namespace {

// The first bytes of a small text file ("" when it cannot be read).
std::string ReadSmallFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::string text(256, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // gcount tells how many of the at most 256 bytes arrived, so a short file gives just its own
    // bytes and an unreadable one an empty string.
    text.resize(static_cast<size_t>(in.gcount()));
    return text;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Takes the word off the front of text, so repeated calls walk through it. An empty result means
// that only blanks were left.
std::string_view FirstWord(std::string_view& text) {
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    size_t n = 0;
    while (n < text.size() && !IsSpace(text[n])) ++n;
    std::string_view word = text.substr(0, n);
    text.remove_prefix(n);
    return word;
}

}  // namespace

// Only the first word counts, in upper or lower case. An empty text or an unknown word gives the
// arrow.
CursorShape ParseCursorShape(std::string_view text) {
    const std::string name = Lower(std::string(FirstWord(text)));
    if (name == "ibeam") return CursorShape::IBeam;
    if (name == "wait") return CursorShape::Wait;
    if (name == "cross") return CursorShape::Cross;
    if (name == "hand") return CursorShape::Hand;
    if (name == "sizeall") return CursorShape::SizeAll;
    if (name == "no") return CursorShape::No;
    return CursorShape::Arrow;
}

// Expects x and then y. If either is missing or is no whole number the result is 0, 0, so half a
// hot spot is not used. Numbers outside the picture are moved to its edge: "40 -3" for 32 by 32
// pixels gives 31, 0.
Point ParseHotSpot(std::string_view text, int width, int height) {
    int v[2] = {0, 0};
    for (int& out : v) {
        const std::string_view word = FirstWord(text);
        long long x = 0;
        const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), x);
        // The number has to reach the end of the word, which refuses forms such as "12px".
        if (word.empty() || ec != std::errc() || end != word.data() + word.size()) return Point{0, 0};
        out = static_cast<int>(std::clamp<long long>(x, 0, std::numeric_limits<int>::max()));
    }
    // The inner max keeps the upper bound at 0 or more, because clamp requires that it is not
    // below the lower one.
    return Point{std::clamp(v[0], 0, std::max(width, 1) - 1), std::clamp(v[1], 0, std::max(height, 1) - 1)};
}

// Within a module a .cur file, read here as text that names a shape, goes before a .png picture.
// When no module has the id the result is the arrow, so the caller always gets a cursor.
Cursor ResourceSet::LoadCursor(int id) const {
    std::lock_guard<std::mutex> l(R().mu);
    for (auto& mod : Order(*this)) {
        auto& m = ModuleLocked(R(), mod);
        if (auto it = m.cursors.find(id); it != m.cursors.end()) return it->second;
        auto dir = RootLocked(R()) / "cursors" / mod;
        if (auto f = FindFile(dir, id, {".cur"})) {
            Cursor c(ParseCursorShape(ReadSmallFile(*f)));
            c.id = id;
            m.cursors[id] = c;
            return c;
        }
        if (auto f = FindFile(dir, id, {".png"})) {
            Bitmap b = LoadImageFile(*f);
            if (b.IsNull()) continue;
            // The hot spot is in a text file with the same id beside the picture. Without that
            // file the text is empty and the hot spot is 0, 0.
            const Point hot = ParseHotSpot(ReadSmallFile(dir / (std::to_string(id) + ".hot")), b.Width(), b.Height());
            Cursor c(b, hot);
            c.id = id;
            m.cursors[id] = c;
            return c;
        }
    }
    return Cursor(CursorShape::Arrow);
}

// With the index of a pop-up, the entries of that pop-up become the top level. An index out of
// range, such as -1, or one that is not a pop-up takes the whole menu.
Menu Menu::FromTemplate(const MenuTemplate& t, int popupIndex) {
    // A std::function is used because the lambda has to call itself for nested pop-ups.
    std::function<MenuItem(const MenuItemTemplate&)> conv = [&](const MenuItemTemplate& it) {
        MenuItem m;
        m.command = it.command;
        m.text = it.text;
        m.separator = it.separator;
        for (auto& c : it.items) m.items.push_back(conv(c));
        return m;
    };
    Menu out;
    if (popupIndex >= 0 && popupIndex < static_cast<int>(t.items.size()) && t.items[static_cast<size_t>(popupIndex)].IsPopup()) {
        for (auto& c : t.items[static_cast<size_t>(popupIndex)].items) out.items.push_back(conv(c));
    } else {
        for (auto& c : t.items) out.items.push_back(conv(c));
    }
    return out;
}

// ---- System colours --------------------------------------------------------

namespace {
std::mutex g_sysMu;
// Indexed by the value of SysColor, so the order here must follow that enum. Access goes through
// g_sysMu.
Color g_sys[] = {
    Rgb(240, 240, 240),  // BtnFace
    Rgb(0, 0, 0),        // BtnText
    Rgb(160, 160, 160),  // BtnShadow
    Rgb(255, 255, 255),  // BtnHighlight
    Rgb(227, 227, 227),  // Light3d
    Rgb(105, 105, 105),  // DkShadow3d
    Rgb(255, 255, 255),  // Window
    Rgb(0, 0, 0),        // WindowText
    Rgb(0, 120, 215),    // Highlight
    Rgb(255, 255, 255),  // HighlightText
    Rgb(109, 109, 109),  // GrayText
};
}  // namespace

Color GetSysColor(SysColor which) {
    std::lock_guard<std::mutex> l(g_sysMu);
    return g_sys[static_cast<int>(which)];
}

void SetSysColor(SysColor which, Color value) {
    {
        std::lock_guard<std::mutex> l(g_sysMu);
        Color& slot = g_sys[static_cast<int>(which)];
        // Only the low 24 bits are compared and stored. Setting the colour that is already there
        // returns without a broadcast.
        if (slot == (value & 0xFFFFFF)) return;
        slot = value & 0xFFFFFF;
    }
    // Sent after the block above has released g_sysMu; a receiver that calls GetSysColor on this
    // thread would otherwise wait for a lock its own caller holds.
    BroadcastSysColorChange();
}

}  // namespace ui
