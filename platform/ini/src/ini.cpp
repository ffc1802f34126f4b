#include "tvx/ini/ini.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <iconv.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace tvx::ini {

namespace fs = std::filesystem;

namespace {

// Files larger than this are not INI files of this system; they are refused
// rather than read into memory.
constexpr std::uintmax_t kMaxFileBytes = 64u * 1024u * 1024u;

std::mutex& WriteMutex() {
    static std::mutex m;
    return m;
}

std::mutex& HookMutex() {
    static std::mutex m;
    return m;
}

std::function<bool(testing::WriteStage, const fs::path&)>& Hook() {
    static std::function<bool(testing::WriteStage, const fs::path&)> hook;
    return hook;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

std::string_view TrimRight(std::string_view s) {
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    }
    return true;
}

std::string_view Unquote(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
        v.remove_prefix(1);
        v.remove_suffix(1);
    }
    return v;
}

struct LineInfo {
    enum Kind { Other, Section, Entry } kind = Other;
    std::string_view name;   // section name or key, trimmed
    std::string_view value;  // entry value, trimmed and unquoted
    std::size_t keyEnd = 0;  // entry: offset in the line just past the key
};

LineInfo Classify(std::string_view line) {
    LineInfo info;
    std::string_view s = Trim(line);
    if (s.empty() || s.front() == ';') return info;
    if (s.front() == '[') {
        std::size_t close = s.find(']');
        if (close == std::string_view::npos) return info;
        info.kind = LineInfo::Section;
        info.name = Trim(s.substr(1, close - 1));
        return info;
    }
    std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) return info;
    std::string_view before = line.substr(0, eq);
    std::string_view key = Trim(before);
    if (key.empty()) return info;
    info.kind = LineInfo::Entry;
    info.name = key;
    info.value = Unquote(Trim(line.substr(eq + 1)));
    info.keyEnd = TrimRight(before).size();
    return info;
}

bool ValidSection(std::string_view section) {
    if (section.empty()) return false;
    return section.find_first_of("]\r\n") == std::string_view::npos;
}

bool ValidKey(std::string_view key) {
    if (key.empty() || key.front() == ';' || key.front() == '[') return false;
    return key.find_first_of("=\r\n") == std::string_view::npos;
}

// The text to write after "key=" so that a read gives `value` back exactly:
// blanks at either end or a pair of enclosing quotes would otherwise be lost.
std::string EncodeValue(std::string_view value) {
    bool needsQuotes = !value.empty() &&
                       (IsBlank(value.front()) || IsBlank(value.back()) ||
                        (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                         value.back() == value.front()));
    if (!needsQuotes) return std::string(value);
    return "\"" + std::string(value) + "\"";
}

// Converts `bytes` from `fromCode` to UTF-8; bytes that do not convert become U+FFFD.
std::optional<std::string> Convert(std::string_view bytes, const char* fromCode) {
    iconv_t cd = iconv_open("UTF-8", fromCode);
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::string out;
    out.reserve(bytes.size() * 3 / 2 + 16);
    std::vector<char> in(bytes.begin(), bytes.end());
    char* inPtr = in.data();
    std::size_t inLeft = in.size();
    char chunk[1024];
    while (inLeft > 0) {
        char* outPtr = chunk;
        std::size_t outLeft = sizeof chunk;
        std::size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        out.append(chunk, static_cast<std::size_t>(outPtr - chunk));
        if (r == static_cast<std::size_t>(-1)) {
            if (errno == E2BIG) continue;
            // EILSEQ or EINVAL (cut at the end): replace one byte and go on.
            out.append("\xEF\xBF\xBD");
            ++inPtr;
            --inLeft;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    iconv_close(cd);
    return out;
}

bool ReadAll(int fd, std::string& out) {
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return true;
        out.append(buf, static_cast<std::size_t>(n));
        if (out.size() > kMaxFileBytes) return false;
    }
}

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool CallHook(testing::WriteStage stage, const fs::path& target) {
    std::function<bool(testing::WriteStage, const fs::path&)> hook;
    {
        std::lock_guard<std::mutex> lock(HookMutex());
        hook = Hook();
    }
    return !hook || hook(stage, target);
}

// Writes `data` to `target` through a temporary file in the same folder.
IniStatus AtomicWrite(const fs::path& file, std::string_view data) {
    fs::path target = ResolvePath(file);
    std::error_code ec;
    if (fs::is_symlink(target, ec)) {
        fs::path real = fs::canonical(target, ec);
        if (!ec) target = real;
    }
    fs::path dir = target.parent_path();
    if (dir.empty()) dir = ".";
    std::string tmpl = (dir / ("." + target.filename().string() + ".tmp-XXXXXX")).string();
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return IniStatus::WriteFailed;
    const std::string tmpPath(name.data());

    struct stat old {};
    mode_t mode = 0644;
    if (::stat(target.c_str(), &old) == 0) mode = old.st_mode & 07777;

    bool ok = WriteAll(fd, data) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
    if (::close(fd) != 0) ok = false;
    if (ok) ok = CallHook(testing::WriteStage::TempWritten, target);
    if (!ok) {
        ::unlink(tmpPath.c_str());
        return IniStatus::WriteFailed;
    }
    if (::rename(tmpPath.c_str(), target.c_str()) != 0) {
        ::unlink(tmpPath.c_str());
        return IniStatus::RenameFailed;
    }
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return IniStatus::Ok;
}

// Reads a file for a modification: Ok with a document (empty when missing),
// or ReadFailed when it exists but cannot be read.
IniStatus LoadForWrite(const fs::path& file, IniDocument& doc) {
    IniStatus status = IniStatus::Ok;
    std::optional<IniDocument> loaded = IniDocument::Load(file, &status);
    if (status != IniStatus::Ok) return status;
    doc = loaded ? std::move(*loaded) : IniDocument();
    return IniStatus::Ok;
}

}  // namespace

std::string_view IniStatusText(IniStatus status) {
    switch (status) {
        case IniStatus::Ok: return "ok";
        case IniStatus::InvalidName: return "invalid section or key name";
        case IniStatus::InvalidValue: return "the value holds a line break";
        case IniStatus::ReadFailed: return "the file could not be read";
        case IniStatus::WriteFailed: return "the file could not be written";
        case IniStatus::RenameFailed: return "the new file could not replace the old one";
    }
    return "unknown";
}

std::string CutToBuffer(std::string_view text, std::size_t bufferSize) {
    if (bufferSize == kNoCut || text.size() < bufferSize) return std::string(text);
    if (bufferSize == 0) return {};
    std::size_t cut = bufferSize - 1;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return std::string(text.substr(0, cut));
}

std::string ToLinuxPath(std::string_view path) {
    std::string out;
    out.reserve(path.size());
    for (char c : path) {
        char d = (c == '\\') ? '/' : c;
        if (d == '/' && !out.empty() && out.back() == '/') continue;
        out.push_back(d);
    }
    return out;
}

fs::path ResolvePath(const fs::path& path) {
    std::error_code ec;
    if (path.empty() || fs::exists(fs::symlink_status(path, ec))) return path;
    fs::path result;
    bool searching = true;
    for (const fs::path& part : path) {
        const std::string comp = part.string();
        if (!searching || comp.empty() || part == part.root_name() || part == part.root_directory() ||
            comp == "." || comp == "..") {
            result /= part;
            continue;
        }
        fs::path candidate = result / part;
        if (fs::exists(fs::symlink_status(candidate, ec))) {
            result = candidate;
            continue;
        }
        const fs::path folder = result.empty() ? fs::path(".") : result;
        std::string best;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            std::string name = it->path().filename().string();
            if (EqualNoCase(name, comp) && (best.empty() || name < best)) best = name;
        }
        ec.clear();
        if (best.empty()) {
            searching = false;
            result = candidate;
        } else {
            result /= best;
        }
    }
    return result;
}

bool IsValidUtf8(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t len;
        std::uint32_t cp;
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (n - i < len) return false;
        for (std::size_t k = 1; k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        if ((len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10FFFF ||
            (cp >= 0xD800 && cp <= 0xDFFF)) {
            return false;
        }
        i += len;
    }
    return true;
}

namespace {

std::string ReplaceInvalidUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        // Take the longest valid sequence starting here (1 to 4 bytes).
        std::size_t taken = 0;
        for (std::size_t len = 1; len <= 4 && i + len <= bytes.size(); ++len) {
            if (IsValidUtf8(bytes.substr(i, len))) {
                taken = len;
                break;
            }
        }
        if (taken == 0) {
            out.append("\xEF\xBF\xBD");
            ++i;
        } else {
            out.append(bytes.substr(i, taken));
            i += taken;
        }
    }
    return out;
}

}  // namespace

std::string DecodeText(std::string_view bytes) {
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        bytes.remove_prefix(3);
    } else if (bytes.size() >= 2 && (bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF")) {
        const char* code = bytes[0] == '\xFF' ? "UTF-16LE" : "UTF-16BE";
        if (auto converted = Convert(bytes.substr(2), code)) return ReplaceInvalidUtf8(*converted);
        return ReplaceInvalidUtf8(bytes.substr(2));
    }
    if (IsValidUtf8(bytes)) return std::string(bytes);
    if (auto converted = Convert(bytes, "GB18030")) return ReplaceInvalidUtf8(*converted);
    return ReplaceInvalidUtf8(bytes);
}

// ---- IniDocument ----

IniDocument IniDocument::Parse(std::string_view text) {
    IniDocument doc;
    if (text.empty()) return doc;
    std::size_t firstLf = text.find('\n');
    doc.crlf_ = firstLf != std::string_view::npos && firstLf > 0 && text[firstLf - 1] == '\r';
    if (firstLf == std::string_view::npos) doc.crlf_ = true;
    doc.finalNewline_ = text.back() == '\n';
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t lf = text.find('\n', start);
        std::size_t end = (lf == std::string_view::npos) ? text.size() : lf;
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        doc.lines_.emplace_back(line);
        if (lf == std::string_view::npos) break;
        start = lf + 1;
    }
    return doc;
}

std::optional<IniDocument> IniDocument::Load(const fs::path& file, IniStatus* status) {
    if (status) *status = IniStatus::Ok;
    const fs::path real = ResolvePath(file);
    std::error_code ec;
    fs::file_status st = fs::status(real, ec);
    if (!fs::exists(st)) return std::nullopt;
    if (!fs::is_regular_file(st)) {
        if (status) *status = IniStatus::ReadFailed;
        return std::nullopt;
    }
    int fd = ::open(real.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (status) *status = IniStatus::ReadFailed;
        return std::nullopt;
    }
    std::string bytes;
    bool ok = ReadAll(fd, bytes);
    ::close(fd);
    if (!ok) {
        if (status) *status = IniStatus::ReadFailed;
        return std::nullopt;
    }
    return Parse(DecodeText(bytes));
}

std::optional<std::string> IniDocument::Get(std::string_view section, std::string_view key) const {
    section = Trim(section);
    key = Trim(key);
    bool inSection = false;
    bool seen = false;
    for (const std::string& line : lines_) {
        LineInfo info = Classify(line);
        if (info.kind == LineInfo::Section) {
            if (seen) return std::nullopt;
            inSection = EqualNoCase(info.name, section);
            seen = inSection;
        } else if (info.kind == LineInfo::Entry && inSection && EqualNoCase(info.name, key)) {
            return std::string(info.value);
        }
    }
    return std::nullopt;
}

std::vector<std::string> IniDocument::Sections() const {
    std::vector<std::string> out;
    for (const std::string& line : lines_) {
        LineInfo info = Classify(line);
        if (info.kind != LineInfo::Section || info.name.empty()) continue;
        bool dup = false;
        for (const std::string& s : out) dup = dup || EqualNoCase(s, info.name);
        if (!dup) out.emplace_back(info.name);
    }
    return out;
}

bool IniDocument::HasSection(std::string_view section) const {
    section = Trim(section);
    for (const std::string& line : lines_) {
        LineInfo info = Classify(line);
        if (info.kind == LineInfo::Section && EqualNoCase(info.name, section)) return true;
    }
    return false;
}

std::vector<std::pair<std::string, std::string>> IniDocument::Entries(std::string_view section) const {
    section = Trim(section);
    std::vector<std::pair<std::string, std::string>> out;
    bool inSection = false;
    bool seen = false;
    for (const std::string& line : lines_) {
        LineInfo info = Classify(line);
        if (info.kind == LineInfo::Section) {
            if (seen) break;
            inSection = EqualNoCase(info.name, section);
            seen = inSection;
        } else if (info.kind == LineInfo::Entry && inSection) {
            bool dup = false;
            for (const auto& e : out) dup = dup || EqualNoCase(e.first, info.name);
            if (!dup) out.emplace_back(std::string(info.name), std::string(info.value));
        }
    }
    return out;
}

std::vector<std::string> IniDocument::Keys(std::string_view section) const {
    std::vector<std::string> out;
    for (auto& e : Entries(section)) out.push_back(std::move(e.first));
    return out;
}

IniStatus IniDocument::Set(std::string_view section, std::string_view key, std::string_view value) {
    section = Trim(section);
    key = Trim(key);
    if (!ValidSection(section) || !ValidKey(key)) return IniStatus::InvalidName;
    if (value.find_first_of("\r\n") != std::string_view::npos) return IniStatus::InvalidValue;
    const std::string encoded = EncodeValue(value);

    std::size_t header = lines_.size();   // index of the section's header
    std::size_t lastEntry = lines_.size();
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        LineInfo info = Classify(lines_[i]);
        if (info.kind == LineInfo::Section) {
            if (header != lines_.size()) break;
            if (EqualNoCase(info.name, section)) header = i;
        } else if (info.kind == LineInfo::Entry && header != lines_.size()) {
            if (EqualNoCase(info.name, key)) {
                lines_[i] = lines_[i].substr(0, info.keyEnd) + "=" + encoded;
                return IniStatus::Ok;
            }
            lastEntry = i;
        }
    }
    std::string entry = std::string(key) + "=" + encoded;
    if (header != lines_.size()) {
        std::size_t at = (lastEntry != lines_.size() ? lastEntry : header) + 1;
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), std::move(entry));
    } else {
        if (!lines_.empty() && !Trim(lines_.back()).empty()) lines_.emplace_back();
        lines_.push_back("[" + std::string(section) + "]");
        lines_.push_back(std::move(entry));
    }
    finalNewline_ = true;
    return IniStatus::Ok;
}

bool IniDocument::RemoveKey(std::string_view section, std::string_view key) {
    section = Trim(section);
    key = Trim(key);
    bool inSection = false;
    bool seen = false;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        LineInfo info = Classify(lines_[i]);
        if (info.kind == LineInfo::Section) {
            if (seen) return false;
            inSection = EqualNoCase(info.name, section);
            seen = inSection;
        } else if (info.kind == LineInfo::Entry && inSection && EqualNoCase(info.name, key)) {
            lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i));
            return true;
        }
    }
    return false;
}

bool IniDocument::RemoveSection(std::string_view section) {
    section = Trim(section);
    std::size_t begin = lines_.size();
    std::size_t end = lines_.size();
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        LineInfo info = Classify(lines_[i]);
        if (info.kind != LineInfo::Section) continue;
        if (begin != lines_.size()) {
            end = i;
            break;
        }
        if (EqualNoCase(info.name, section)) begin = i;
    }
    if (begin == lines_.size()) return false;
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(begin),
                 lines_.begin() + static_cast<std::ptrdiff_t>(end));
    return true;
}

std::string IniDocument::Serialize() const {
    const std::string_view eol = crlf_ ? "\r\n" : "\n";
    std::string out;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        out += lines_[i];
        if (i + 1 < lines_.size() || finalNewline_) out += eol;
    }
    return out;
}

IniStatus IniDocument::Save(const fs::path& file) const { return AtomicWrite(file, Serialize()); }

// ---- Profile-string functions ----

std::string ReadString(const fs::path& file, std::string_view section, std::string_view key,
                       std::string_view defaultValue, std::size_t bufferSize) {
    std::optional<IniDocument> doc = IniDocument::Load(file);
    std::optional<std::string> value;
    if (doc) value = doc->Get(section, key);
    if (!value) return CutToBuffer(TrimRight(defaultValue), bufferSize);
    return CutToBuffer(*value, bufferSize);
}

IniStatus WriteString(const fs::path& file, std::string_view section, std::string_view key,
                      std::string_view value) {
    std::lock_guard<std::mutex> lock(WriteMutex());
    IniDocument doc;
    if (IniStatus s = LoadForWrite(file, doc); s != IniStatus::Ok) return s;
    const std::string before = doc.Serialize();
    const bool existed = doc.LineCount() > 0 || fs::exists(ResolvePath(file));
    if (IniStatus s = doc.Set(section, key, value); s != IniStatus::Ok) return s;
    if (existed && doc.Serialize() == before) return IniStatus::Ok;
    return doc.Save(file);
}

IniStatus DeleteKey(const fs::path& file, std::string_view section, std::string_view key) {
    std::lock_guard<std::mutex> lock(WriteMutex());
    IniDocument doc;
    if (IniStatus s = LoadForWrite(file, doc); s != IniStatus::Ok) return s;
    if (!doc.RemoveKey(section, key)) return IniStatus::Ok;
    return doc.Save(file);
}

IniStatus DeleteSection(const fs::path& file, std::string_view section) {
    std::lock_guard<std::mutex> lock(WriteMutex());
    IniDocument doc;
    if (IniStatus s = LoadForWrite(file, doc); s != IniStatus::Ok) return s;
    if (!doc.RemoveSection(section)) return IniStatus::Ok;
    return doc.Save(file);
}

std::vector<std::pair<std::string, std::string>> ReadSection(const fs::path& file,
                                                             std::string_view section) {
    std::optional<IniDocument> doc = IniDocument::Load(file);
    if (!doc) return {};
    return doc->Entries(section);
}

std::vector<std::string> ReadKeys(const fs::path& file, std::string_view section) {
    std::optional<IniDocument> doc = IniDocument::Load(file);
    if (!doc) return {};
    return doc->Keys(section);
}

std::vector<std::string> ReadSections(const fs::path& file) {
    std::optional<IniDocument> doc = IniDocument::Load(file);
    if (!doc) return {};
    return doc->Sections();
}

namespace testing {
void SetWriteHook(std::function<bool(WriteStage, const fs::path&)> hook) {
    std::lock_guard<std::mutex> lock(HookMutex());
    Hook() = std::move(hook);
}
}  // namespace testing

}  // namespace tvx::ini
