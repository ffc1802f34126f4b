// Over the product's sources (not its tests, test helpers or fuzzers): no
// file read or write may end the program with an exception from the
// standard filesystem library, as a folder this user may not search once
// did. Every call of it that can throw has its error_code form, and no
// folder is walked with a range-for (whose increment throws).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The text of a source with its comments and string literals blanked out,
// line breaks kept (so offsets still give lines).
std::string CodeOnly(const std::string& text) {
    std::string out = text;
    enum { Code, Line, Block, String, Char } state = Code;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const char c = out[i];
        const char next = i + 1 < out.size() ? out[i + 1] : '\0';
        switch (state) {
            case Code:
                if (c == '/' && next == '/') state = Line;
                else if (c == '/' && next == '*') state = Block;
                else if (c == '"') state = String;
                else if (c == '\'') state = Char;
                else continue;
                out[i] = ' ';
                break;
            case Line:
                if (c == '\n') state = Code;
                else out[i] = ' ';
                break;
            case Block:
                if (c == '*' && next == '/') {
                    out[i] = out[i + 1] = ' ';
                    ++i;
                    state = Code;
                } else if (c != '\n') {
                    out[i] = ' ';
                }
                break;
            case String:
            case Char:
                if (c == '\\' && next != '\n') {
                    out[i] = out[i + 1] = ' ';
                    ++i;
                } else if (c == (state == String ? '"' : '\'') || c == '\n') {
                    out[i] = ' ';
                    state = Code;
                } else {
                    out[i] = ' ';
                }
                break;
        }
    }
    return out;
}

// The top-level arguments of the call whose "(" is at `open`.
std::vector<std::string> Arguments(const std::string& code, std::size_t open) {
    std::vector<std::string> args(1);
    int depth = 0;
    for (std::size_t i = open; i < code.size(); ++i) {
        const char c = code[i];
        if (c == '(' || c == '[' || c == '{') {
            if (depth++ == 0) continue;
        } else if (c == ')' || c == ']' || c == '}') {
            if (--depth == 0) break;
        } else if (c == ',' && depth == 1) {
            args.emplace_back();
            continue;
        }
        args.back().push_back(c);
    }
    for (std::string& a : args) {
        a.erase(0, a.find_first_not_of(" \t\r\n"));
        a.erase(a.find_last_not_of(" \t\r\n") + 1);
    }
    if (args.size() == 1 && args[0].empty()) args.clear();
    return args;
}

// A name of the library in the code: where its qualified name starts and
// where the name after "::" does.
struct Place {
    std::size_t start;
    std::size_t name;
};

std::vector<Place> LibraryPlaces(const std::string& code) {
    std::vector<Place> places;
    const auto word = [&code](std::size_t i) {
        return std::isalnum(static_cast<unsigned char>(code[i])) != 0 || code[i] == '_' || code[i] == ':';
    };
    for (std::size_t at = code.find("fs::"); at != std::string::npos; at = code.find("fs::", at + 1))
        if (at == 0 || !word(at - 1)) places.push_back({at, at + 4});
    for (std::size_t at = code.find("std::filesystem::"); at != std::string::npos;
         at = code.find("std::filesystem::", at + 1))
        if (at == 0 || !word(at - 1)) places.push_back({at, at + 17});
    return places;
}

bool IdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

// The identifier at `at` (empty when there is none), and past it.
std::string IdentifierAt(const std::string& code, std::size_t& at) {
    const std::size_t from = at;
    while (at < code.size() && IdentifierChar(code[at])) ++at;
    return code.substr(from, at - from);
}

void SkipBlanks(const std::string& code, std::size_t& at) {
    while (at < code.size() && std::isspace(static_cast<unsigned char>(code[at])) != 0) ++at;
}

bool EndsWith(const std::string& s, std::string_view tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// An argument that is an error_code to report into: a name ending in "ec"
// or "error".
bool ErrorCodeArgument(const std::string& arg) {
    if (arg.empty() || !std::all_of(arg.begin(), arg.end(), IdentifierChar)) return false;
    return EndsWith(arg, "ec") || EndsWith(arg, "error") || EndsWith(arg, "Error");
}

// An argument that is a status read with an error_code.
bool StatusArgument(const std::string& arg, const std::set<std::string>& statuses) {
    if (statuses.count(arg) != 0) return true;
    for (const char* head : {"fs::status(", "fs::symlink_status(", "std::filesystem::status(",
                             "std::filesystem::symlink_status("}) {
        if (arg.rfind(head, 0) == 0) {
            const std::vector<std::string> inner = Arguments(arg, arg.find('('));
            return !inner.empty() && ErrorCodeArgument(inner.back());
        }
    }
    return false;
}

// What is wrong with the source, one line each ("<file>:<line>: <call>").
std::vector<std::string> ThrowingCalls(const fs::path& file) {
    static const std::set<std::string> kThrowing = {
        "exists", "is_regular_file", "is_directory", "is_symlink", "is_empty", "file_size", "status",
        "symlink_status", "create_directory", "create_directories", "remove", "remove_all", "rename", "copy",
        "copy_file", "canonical", "weakly_canonical", "absolute", "last_write_time", "permissions", "space",
        "equivalent", "read_symlink", "resize_file", "current_path", "temp_directory_path", "directory_iterator",
        "recursive_directory_iterator"};
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string code = CodeOnly(text.str());
    const auto where = [&](std::size_t at) {
        return file.string() + ":" +
               std::to_string(1 + std::count(code.begin(), code.begin() + static_cast<std::ptrdiff_t>(at), '\n')) + ": ";
    };
    const std::vector<Place> places = LibraryPlaces(code);
    std::set<std::string> statuses;   // names declared as statuses: their own tests never throw
    struct Call {
        Place place;
        std::string name;
        std::size_t open;
    };
    std::vector<Call> calls;
    for (const Place& p : places) {
        std::size_t at = p.name;
        const std::string name = IdentifierAt(code, at);
        SkipBlanks(code, at);
        if (name == "file_status") {
            statuses.insert(IdentifierAt(code, at));
            continue;
        }
        if (kThrowing.count(name) == 0) continue;
        if (name.find("directory_iterator") != std::string::npos && at < code.size() && IdentifierChar(code[at])) {
            IdentifierAt(code, at);   // a declared iterator: "fs::directory_iterator it(dir, ec)"
            SkipBlanks(code, at);
        }
        if (at < code.size() && code[at] == '(') calls.push_back({p, name, at});
    }
    std::vector<std::string> found;
    for (const Call& c : calls) {
        const std::vector<std::string> args = Arguments(code, c.open);
        const bool withError = !args.empty() && ErrorCodeArgument(args.back());
        const bool ofStatus = args.size() == 1 && StatusArgument(args[0], statuses);
        if (!withError && !ofStatus) found.push_back(where(c.place.start) + c.name + "(" + (args.empty() ? "" : args[0]) + ")");
        // A folder walked by a range-for: its increment throws.
        const std::size_t before =
            c.place.start == 0 ? std::string::npos : code.find_last_not_of(" \t\r\n", c.place.start - 1);
        if (c.name.find("directory_iterator") != std::string::npos && before != std::string::npos &&
            code[before] == ':' && (before == 0 || code[before - 1] != ':'))
            found.push_back(where(c.place.start) + "a range-for over a folder");
    }
    return found;
}

TEST(IniTreeTest, NoFileReadOrWriteOfTheProductCanThrowFromTheFilesystemLibrary) {
    const fs::path source = TAVRIX_SOURCE_DIR;
    std::vector<std::string> found;
    std::size_t files = 0;
    for (const char* top : {"platform", "framework", "host", "pages", "plugins", "resources"}) {
        for (auto it = fs::recursive_directory_iterator(source / top); it != fs::recursive_directory_iterator(); ++it) {
            const std::string name = it->path().filename().string();
            if (it->is_directory() && (name == "tests" || name == "testing" || name == "fuzz")) {
                it.disable_recursion_pending();
                continue;
            }
            const std::string ext = it->path().extension().string();
            if (!it->is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
            ++files;
            for (std::string& f : ThrowingCalls(it->path())) found.push_back(std::move(f));
        }
    }
    EXPECT_GT(files, 100u);
    for (const std::string& f : found) ADD_FAILURE() << f;
}

// The check itself, on the forms it must tell apart.
TEST(IniTreeTest, TheCheckTellsTheThrowingFormsFromTheErrorCodeOnes) {
    struct Case {
        const char* code;
        bool flagged;
    };
    const Case cases[] = {
        {"bool b = fs::exists(path);", true},
        {"bool b = fs::exists(path, ec);", false},
        {"bool b = fs::exists(fs::symlink_status(p, ec));", false},
        {"fs::file_status st = fs::status(p, ec); if (!fs::exists(st)) return;", false},
        {"std::filesystem::rename(a, b);", true},
        {"std::filesystem::rename(a, b, error);", false},
        {"for (auto& e : fs::directory_iterator(dir, ec)) use(e);", true},
        {"for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {}", false},
        {"fs::directory_iterator it(dir);", true},
        {"// fs::remove(x);\nconst char* t = \"fs::remove(x)\";", false},
        {"auto n = fs::file_size(f(a, b));", true},
    };
    const fs::path file = fs::temp_directory_path() / ("tvx-tree-check-" + std::to_string(::getpid()) + ".cpp");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.code << "\n";
        EXPECT_EQ(!ThrowingCalls(file).empty(), c.flagged);
    }
    fs::remove(file);
}

}  // namespace
