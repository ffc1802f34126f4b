// Feeds arbitrary text to the template parser. A parsed dialog must convert
// to pixels without overflow at every font size the parser takes, a refusal
// must name its line, and every number the parser took must be the decimal
// text of its line (never octal, hexadecimal or a cut-off prefix).
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "ui/resources.h"

namespace {

struct Word {
    std::string text;   // a quoted word without its quotes
    bool quoted = false;
};

// The words of a line up to a comment: blanks separate them, a word that
// starts with a quote runs to the closing quote (a backslash escapes the
// character after it; \n and \t are a line break and a tab), and a quote
// inside a word runs to the next quote.
std::vector<Word> Words(const std::string& line) {
    std::vector<Word> words;
    std::size_t i = 0;
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (i < line.size()) {
        if (blank(line[i])) {
            ++i;
            continue;
        }
        if (line[i] == '#') break;
        Word w;
        if (line[i] == '"') {
            w.quoted = true;
            for (++i; i < line.size() && line[i] != '"'; ++i) {
                char c = line[i];
                if (c == '\\' && i + 1 < line.size()) {
                    c = line[++i];
                    if (c == 'n') c = '\n';
                    else if (c == 't') c = '\t';
                }
                w.text += c;
            }
            ++i;
        } else {
            while (i < line.size() && !blank(line[i])) {
                if (line[i] == '"') {
                    w.text += line[i++];
                    while (i < line.size() && line[i] != '"') w.text += line[i++];
                    if (i == line.size()) break;
                }
                w.text += line[i++];
            }
        }
        words.push_back(std::move(w));
    }
    return words;
}

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The number a word stands for, read independently: an optional sign and
// decimal digits only ("-" alone is -1); the parse must have taken it.
void ExpectNumber(const std::vector<Word>& words, std::size_t i, int parsed) {
    if (i >= words.size() || words[i].quoted) std::abort();
    const std::string& w = words[i].text;
    if (w == "-") {
        if (parsed != -1) std::abort();
        return;
    }
    std::size_t start = (w[0] == '+' || w[0] == '-') ? 1 : 0;
    if (start == w.size() || w.find_first_not_of("0123456789", start) != std::string::npos) std::abort();
    long long value = 0;
    for (std::size_t k = start; k < w.size(); ++k) {
        value = value * 10 + (w[k] - '0');
        if (value > 2147483648LL) std::abort();   // the parse took a number past the int range
    }
    if (w[0] == '-') value = -value;
    if (value != parsed) std::abort();
}

void CheckNumbers(std::string_view text, const ui::TemplateParseResult& r) {
    std::istringstream in{std::string(text)};
    std::string line;
    std::size_t dialog = 0, control = 0;
    bool inDialog = false, inMenu = false;
    std::string fontLine;
    int depth = 0;
    bool first = true;
    while (std::getline(in, line)) {
        if (first && line.rfind("\xEF\xBB\xBF", 0) == 0) line = line.substr(3);
        first = false;
        const std::vector<Word> w = Words(line);
        if (w.empty()) continue;
        const std::string head = Lower(w[0].text);
        if (inMenu) {
            if (head == "popup") ++depth;
            if (head == "end" && depth-- == 0) inMenu = false;
            continue;
        }
        if (!inDialog) {
            if (head == "menu") {
                inMenu = true;
                depth = 0;
                continue;
            }
            if (dialog >= r.dialogs.size()) std::abort();
            const ui::DialogTemplate& d = r.dialogs[dialog];
            ExpectNumber(w, 1, d.id);
            ExpectNumber(w, 2, d.cx);
            ExpectNumber(w, 3, d.cy);
            inDialog = true;
            control = 0;
            fontLine.clear();
            continue;
        }
        const ui::DialogTemplate& d = r.dialogs[dialog];
        if (head == "end") {
            if (control != d.controls.size()) std::abort();
            if (!fontLine.empty()) ExpectNumber(Words(fontLine), 2, d.fontPoints);
            inDialog = false;
            ++dialog;
        } else if (head == "font") {
            // The points follow the quoted face; a later font line of the
            // same dialog replaces an earlier one.
            fontLine = line;
        } else if (head != "caption" && head != "style") {
            if (control >= d.controls.size()) std::abort();
            const ui::ControlTemplate& c = d.controls[control++];
            ExpectNumber(w, 1, c.id);
            ExpectNumber(w, 2, c.x);
            ExpectNumber(w, 3, c.y);
            ExpectNumber(w, 4, c.cx);
            ExpectNumber(w, 5, c.cy);
        }
    }
    if (dialog != r.dialogs.size()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const ui::TemplateParseResult r = ui::ParseTemplates(text);
    if (!r.ok()) {
        if (r.error.rfind("line ", 0) != 0 || !r.dialogs.empty() || !r.menus.empty()) std::abort();
        return 0;
    }
    for (const ui::DialogTemplate& d : r.dialogs) {
        if (d.cx < 0 || d.cy < 0) std::abort();
        const ui::DialogBaseUnits base = ui::BaseUnitsForFont(d.fontFace, d.fontPoints);
        const ui::Rect size = ui::DialogUnitsToPixels(base, 0, 0, d.cx, d.cy);
        if (size.right < size.left || size.bottom < size.top) std::abort();
        for (const ui::ControlTemplate& c : d.controls) {
            if (c.cx < 0 || c.cy < 0) std::abort();
            const ui::Rect px = ui::DialogUnitsToPixels(base, c.x, c.y, c.cx, c.cy);
            if (px.right < px.left || px.bottom < px.top) std::abort();
            (void)c.IntValue("items", 0);
        }
    }
    CheckNumbers(text, r);
    return 0;
}
