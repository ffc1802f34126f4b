// Merges INI files into one, for the language files of the plug-ins:
//
//     tvx_merge_ini OUTPUT INPUT...
//
// The inputs are read in order; a later one adds to and overrides an earlier
// one. Sections come in the order of their first appearance; inside a
// section the keys keep the place and spelling of their first appearance,
// take the value of their last, and keys new to the section follow the
// section's keys. Section and key names match without regard to ASCII case,
// as the INI engine reads them. Comments and blank lines stay with the
// section or key they stand before; the heading comment (the lines before
// the first section) is the last input's that has one. Lines that begin
// with ";;" are notes of the source file and are not written out.
//
// Bytes are copied as they are: the inputs must be UTF-8 (a UTF-8 byte-order
// mark is kept from the first input), and the output has CR LF line ends
// when the first input has them, LF otherwise. The output is written through
// a temporary file and a rename, so a failed run leaves the old file whole.
// Exit status 0 on success; 1 with a message on standard error otherwise.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kBom = "\xEF\xBB\xBF";

struct Entry {
    std::vector<std::string> lead;   // comments and blank lines before it
    std::string key;                 // empty for a line that is not key=value
    std::string line;                // the line without its line end
};

struct Section {
    std::vector<std::string> lead;
    std::string name;
    std::string header;
    std::vector<Entry> entries;
    std::vector<std::string> tail;   // comments at the end of the last section
};

struct IniText {
    bool bom = false;
    bool crlf = false;
    std::vector<std::string> heading;
    std::vector<Section> sections;
};

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string_view Trim(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

bool IsValidUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t n = 0;
        unsigned min = 0;
        if (c < 0x80) { ++i; continue; }
        if ((c & 0xE0) == 0xC0) { n = 1; min = 0x80; }
        else if ((c & 0xF0) == 0xE0) { n = 2; min = 0x800; }
        else if ((c & 0xF8) == 0xF0) { n = 3; min = 0x10000; }
        else return false;
        if (i + n >= s.size()) return false;   // the sequence runs past the end
        unsigned value = c & (0x3F >> n);
        for (std::size_t k = 1; k <= n; ++k) {
            const auto d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            value = (value << 6) | (d & 0x3F);
        }
        if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
        i += n + 1;
    }
    return true;
}

std::optional<IniText> Parse(const fs::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file.string() + ": cannot be read";
        return std::nullopt;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string bytes = buffer.str();
    IniText text;
    if (bytes.starts_with(kBom)) {
        text.bom = true;
        bytes.erase(0, kBom.size());
    }
    if (!IsValidUtf8(bytes)) {
        error = file.string() + ": not UTF-8";
        return std::nullopt;
    }
    text.crlf = bytes.find("\r\n") != std::string::npos;

    std::vector<std::string> pending;
    std::size_t start = 0;
    int lineNo = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        start = end + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();

        const std::string_view t = Trim(line);
        if (t.starts_with(";;")) continue;   // a note of the source file only
        if (t.empty() || t.front() == ';' || t.front() == '#') {
            pending.push_back(line);
            continue;
        }
        if (t.front() == '[') {
            const std::size_t close = t.find(']');
            if (close == std::string_view::npos) {
                error = file.string() + ": line " + std::to_string(lineNo) + ": a section header without ']'";
                return std::nullopt;
            }
            Section s;
            s.lead = std::move(pending);
            pending.clear();
            s.name = std::string(Trim(t.substr(1, close - 1)));
            s.header = line;
            text.sections.push_back(std::move(s));
            continue;
        }
        if (text.sections.empty()) {
            error = file.string() + ": line " + std::to_string(lineNo) + ": a key before the first section";
            return std::nullopt;
        }
        Entry e;
        e.lead = std::move(pending);
        pending.clear();
        const std::size_t eq = t.find('=');
        if (eq != std::string_view::npos) e.key = std::string(Trim(t.substr(0, eq)));
        e.line = line;
        text.sections.back().entries.push_back(std::move(e));
    }
    if (text.sections.empty()) {
        text.heading = std::move(pending);
    } else {
        // The heading: the lines before the first section, up to the last
        // blank line among them (a comment right above the header is the
        // section's own).
        std::vector<std::string>& lead = text.sections.front().lead;
        const auto lastBlank = std::find_if(lead.rbegin(), lead.rend(),
                                            [](const std::string& l) { return Trim(l).empty(); });
        if (lastBlank != lead.rend()) {
            const auto cut = lastBlank.base();
            text.heading.assign(lead.begin(), cut);
            lead.erase(lead.begin(), cut);
        }
        text.sections.back().tail = std::move(pending);
    }
    return text;
}

Section* FindSection(IniText& text, const std::string& name) {
    const std::string key = Lower(name);
    for (Section& s : text.sections)
        if (Lower(s.name) == key) return &s;
    return nullptr;
}

Entry* FindEntry(Section& section, const std::string& key) {
    if (key.empty()) return nullptr;
    const std::string k = Lower(key);
    for (Entry& e : section.entries)
        if (Lower(e.key) == k) return &e;
    return nullptr;
}

void MergeEntries(Section& target, std::vector<Entry> entries) {
    for (Entry& e : entries) {
        if (Entry* existing = FindEntry(target, e.key)) {
            // The value of the later file under the first file's key.
            const std::size_t eq = e.line.find('=');
            const std::size_t eqOld = existing->line.find('=');
            existing->line = existing->line.substr(0, eqOld) + e.line.substr(eq);
        } else {
            target.entries.push_back(std::move(e));
        }
    }
}

// The directive "@from=<section>" in a section: the section takes the keys
// of that section as the files before this one give them (a shared page
// standing at another menu entry keeps its texts), then its own keys. The
// directive itself is not written out.
std::optional<std::string> TakeFromDirective(Section& s) {
    for (auto it = s.entries.begin(); it != s.entries.end(); ++it) {
        if (Lower(it->key) != "@from") continue;
        const std::size_t eq = it->line.find('=');
        std::string source(Trim(std::string_view(it->line).substr(eq + 1)));
        s.entries.erase(it);
        return source;
    }
    return std::nullopt;
}

bool MergeInto(IniText& into, IniText&& from, std::string& error) {
    if (!from.heading.empty()) into.heading = std::move(from.heading);
    for (Section& s : from.sections) {
        std::vector<Entry> copied;
        if (const std::optional<std::string> source = TakeFromDirective(s)) {
            const Section* found = FindSection(into, *source);
            if (found == nullptr) {
                error = "[" + s.name + "]: @from names [" + *source + "], which no earlier file has";
                return false;
            }
            for (const Entry& e : found->entries) copied.push_back({{}, e.key, e.line});
        }
        Section* target = FindSection(into, s.name);
        if (target == nullptr) {
            Section added;
            added.lead = std::move(s.lead);
            added.name = s.name;
            added.header = s.header;
            into.sections.push_back(std::move(added));
            target = &into.sections.back();
        }
        MergeEntries(*target, std::move(copied));
        MergeEntries(*target, std::move(s.entries));
        target->tail.insert(target->tail.end(), s.tail.begin(), s.tail.end());
    }
    return true;
}

std::string Render(const IniText& text) {
    const std::string_view eol = text.crlf ? "\r\n" : "\n";
    std::string out;
    if (text.bom) out += kBom;
    bool lastBlank = true;
    auto put = [&](const std::string& line) {
        out += line;
        out += eol;
        lastBlank = Trim(line).empty();
    };
    for (const std::string& l : text.heading) put(l);
    for (const Section& s : text.sections) {
        // Sections from different files stay apart by a blank line.
        if (!lastBlank && (s.lead.empty() || !Trim(s.lead.front()).empty())) put("");
        for (const std::string& l : s.lead) put(l);
        put(s.header);
        for (const Entry& e : s.entries) {
            for (const std::string& l : e.lead) put(l);
            put(e.line);
        }
        for (const std::string& l : s.tail) put(l);
    }
    return out;
}

bool WriteReplacing(const fs::path& file, const std::string& bytes, std::string& error) {
    std::error_code ec;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    const fs::path temp = file.string() + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            error = temp.string() + ": cannot be written";
            fs::remove(temp, ec);
            return false;
        }
    }
    fs::rename(temp, file, ec);
    if (ec) {
        error = file.string() + ": " + ec.message();
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: tvx_merge_ini OUTPUT INPUT...\n";
        return 1;
    }
    std::string error;
    IniText merged;
    for (int i = 2; i < argc; ++i) {
        std::optional<IniText> text = Parse(argv[i], error);
        if (!text) {
            std::cerr << "tvx_merge_ini: " << error << "\n";
            return 1;
        }
        if (i == 2) {
            merged.bom = text->bom;
            merged.crlf = text->crlf;
        }
        if (!MergeInto(merged, std::move(*text), error)) {
            std::cerr << "tvx_merge_ini: " << argv[i] << ": " << error << "\n";
            return 1;
        }
    }
    if (!WriteReplacing(argv[1], Render(merged), error)) {
        std::cerr << "tvx_merge_ini: " << error << "\n";
        return 1;
    }
    return 0;
}
