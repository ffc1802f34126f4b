#include "tvx/ini/ini.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <iconv.h>
#include <list>
#include <memory>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

#include "tvx/ini/local_time.h"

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

// Converts `bytes` from `fromCode` to UTF-8; bytes that do not convert become
// U+FFFD, or, when `strict`, end the conversion with nullopt.
std::optional<std::string> Convert(std::string_view bytes, const char* fromCode, bool strict = false) {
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
            if (strict) {
                iconv_close(cd);
                return std::nullopt;
            }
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

bool MayReplace(const fs::path& target);
void RemoveStaleTemps(const fs::path& dir);
void DropCached(const fs::path& file);

// Makes the temporary file of a save of `target` in its folder (after the
// stale ones of earlier saves are gone): its descriptor and, in `path`, its
// name; -1 with errno when none can be made.
int MakeTemp(const fs::path& target, std::string& path) {
    fs::path dir = target.parent_path();
    if (dir.empty()) dir = ".";
    RemoveStaleTemps(dir);
    std::string tmpl = (dir / ("." + target.filename().string() + ".tmp-XXXXXX")).string();
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0) path.assign(name.data());
    return fd;
}

// Writes `data` to `target` through a temporary file in the same folder.
IniStatus AtomicWrite(const fs::path& file, std::string_view data, int* error) {
    fs::path target = ResolvePath(file);
    std::error_code ec;
    if (fs::is_symlink(target, ec)) {
        fs::path real = fs::canonical(target, ec);
        if (!ec) target = real;
    }
    fs::path dir = target.parent_path();
    if (dir.empty()) dir = ".";
    if (!MayReplace(target)) return IniStatus::NotWritable;
    std::string tmpPath;
    int fd = MakeTemp(target, tmpPath);
    if (fd < 0) {
        if (error) *error = errno;
        return IniStatus::WriteFailed;
    }

    struct stat old {};
    mode_t mode = 0644;
    if (::stat(target.c_str(), &old) == 0) mode = old.st_mode & 07777;

    bool ok = WriteAll(fd, data) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
    if (!ok && error) *error = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        if (error) *error = errno;
    }
    if (ok) ok = CallHook(testing::WriteStage::TempWritten, target);
    if (!ok) {
        ::unlink(tmpPath.c_str());
        return IniStatus::WriteFailed;
    }
    if (::rename(tmpPath.c_str(), target.c_str()) != 0) {
        if (error) *error = errno;
        ::unlink(tmpPath.c_str());
        return IniStatus::RenameFailed;
    }
    DropCached(target);
    DropCached(ResolvePath(file));
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return IniStatus::Ok;
}

// Reads a file for a modification: Ok with a document (empty when missing),
// or ReadFailed when it exists but cannot be read, or its folder cannot be
// searched.
IniStatus LoadForWrite(const fs::path& file, IniDocument& doc) {
    IniStatus status = IniStatus::Ok;
    int error = 0;
    std::optional<IniDocument> loaded = IniDocument::Load(file, &status, &error);
    if (status != IniStatus::Ok) {
        Log("cannot write " + file.string() + ": it cannot be read (" + std::strerror(error) + ")");
        return status;
    }
    doc = loaded ? std::move(*loaded) : IniDocument();
    return IniStatus::Ok;
}

// ---- Log sink ----

struct LogState {
    std::mutex mutex;
    LogSink sink;
    // The last read failure logged per file, so a text read a thousand times
    // from an unreadable file is reported once (and again when it changes).
    std::unordered_map<std::string, int> readFailures;
};

// Function-local statics, not leaked heap objects: a plug-in's copy of the
// engine goes away with the plug-in.
LogState& LogStateRef() {
    static LogState state;
    return state;
}

void LogReadFailure(const fs::path& file, int error) {
    {
        LogState& s = LogStateRef();
        std::lock_guard<std::mutex> lock(s.mutex);
        auto [it, inserted] = s.readFailures.emplace(file.string(), error);
        if (!inserted && it->second == error) return;
        it->second = error;
    }
    Log("cannot read " + file.string() + ": " + std::strerror(error));
}

void ForgetReadFailure(const fs::path& file) {
    LogState& s = LogStateRef();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.readFailures.erase(file.string());
}

// ---- Parsed files shared by the readers ----

// One file as the readers see it (the document finds its sections and keys
// through its own index).
struct ParsedFile {
    IniDocument doc;
};

std::string Fold(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = FoldAscii(c);
    return out;
}

struct FileStamp {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    std::int64_t mtimeNs = 0;
    std::int64_t ctimeNs = 0;
    bool operator==(const FileStamp&) const = default;
};

std::int64_t Ns(const timespec& t) { return static_cast<std::int64_t>(t.tv_sec) * 1000000000LL + t.tv_nsec; }

FileStamp StampOf(const struct stat& st) {
    return FileStamp{st.st_dev, st.st_ino, st.st_size, Ns(st.st_mtim), Ns(st.st_ctim)};
}

struct CacheEntry {
    FileStamp stamp;
    // A file changed within this long before it was read may change again
    // within the same timestamp tick; such a copy is not reused.
    bool settled = false;
    std::shared_ptr<const ParsedFile> parsed;
};

constexpr std::size_t kCacheEntries = 64;
constexpr std::int64_t kSettleNs = 50'000'000;   // 50 ms

struct ReadCache {
    std::mutex mutex;
    std::unordered_map<std::string, CacheEntry> entries;
    std::list<std::string> order;   // least recently loaded first
};

ReadCache& Cache() {
    static ReadCache cache;
    return cache;
}

void DropCached(const fs::path& file) {
    ReadCache& c = Cache();
    std::lock_guard<std::mutex> lock(c.mutex);
    if (c.entries.erase(file.string()) != 0) c.order.remove(file.string());
}

std::shared_ptr<const ParsedFile> Index(IniDocument doc);

// The parsed file, from the cache when the file is unchanged; null when it
// is missing or cannot be read (a read failure is logged).
std::shared_ptr<const ParsedFile> LoadParsed(const fs::path& file) {
    // A path that names the file as it is spelt is its own resolved path:
    // one stat instead of the search's and this one (a text read costs one
    // system call while the file stays as it is).
    fs::path real = file;
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) {
        real = ResolvePath(file);
        if (::stat(real.c_str(), &st) != 0) {
            if (errno != ENOENT && errno != ENOTDIR) LogReadFailure(real, errno);
            DropCached(real);
            return nullptr;
        }
    }
    const std::string key = real.string();
    const FileStamp stamp = StampOf(st);
    ReadCache& c = Cache();
    {
        std::lock_guard<std::mutex> lock(c.mutex);
        auto it = c.entries.find(key);
        if (it != c.entries.end() && it->second.settled && it->second.stamp == stamp) return it->second.parsed;
    }
    IniStatus status = IniStatus::Ok;
    int error = 0;
    std::optional<IniDocument> doc = IniDocument::Load(real, &status, &error);
    if (!doc) {
        if (status == IniStatus::ReadFailed) LogReadFailure(real, error != 0 ? error : EIO);
        DropCached(real);
        return nullptr;
    }
    ForgetReadFailure(real);
    std::shared_ptr<const ParsedFile> parsed = Index(std::move(*doc));
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const bool settled = Ns(now) - std::max(stamp.mtimeNs, stamp.ctimeNs) >= kSettleNs;
    std::lock_guard<std::mutex> lock(c.mutex);
    auto [it, inserted] = c.entries.try_emplace(key);
    if (inserted) {
        c.order.push_back(key);
        if (c.order.size() > kCacheEntries) {
            c.entries.erase(c.order.front());
            c.order.pop_front();
        }
    }
    it->second = CacheEntry{stamp, settled, parsed};
    return parsed;
}

// ---- Temporary files ----

constexpr std::string_view kTempMarker = ".tmp-";
constexpr std::size_t kTempSuffixChars = 6;   // mkostemp's XXXXXX
constexpr auto kStaleTempAge = std::chrono::minutes(1);

// True for a name this engine gives its temporary files: "." + file name +
// ".tmp-" + six characters.
bool IsTempName(std::string_view name) {
    if (name.size() < 1 + 1 + kTempMarker.size() + kTempSuffixChars || name.front() != '.') return false;
    const std::size_t marker = name.size() - kTempSuffixChars - kTempMarker.size();
    return name.substr(marker, kTempMarker.size()) == kTempMarker;
}

// Removes this user's temporary files of the engine older than a minute:
// what a process killed in the middle of a save left behind.
void RemoveStaleTemps(const fs::path& dir) {
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    const int dfd = ::dirfd(d);
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const std::int64_t limit = Ns(now) - std::chrono::duration_cast<std::chrono::nanoseconds>(kStaleTempAge).count();
    while (dirent* e = ::readdir(d)) {
        if (!IsTempName(e->d_name)) continue;
        struct stat st {};
        if (::fstatat(dfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || Ns(st.st_mtim) > limit) continue;
        ::unlinkat(dfd, e->d_name, 0);
    }
    ::closedir(d);
}

// False when `target` exists and must not be replaced: no write bit in its
// mode (which even a privileged user respects here), or no write access.
bool MayReplace(const fs::path& target) {
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0) return true;
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return false;
    return ::access(target.c_str(), W_OK) == 0;
}

}  // namespace

std::string FileCheck::Reason() const {
    if (access == FileAccess::Readable) return {};
    if (access == FileAccess::Missing) return std::strerror(ENOENT);
    return std::strerror(error != 0 ? error : EIO);
}

FileCheck CheckReadable(const fs::path& file) {
    FileCheck check;
    const fs::path real = ResolvePath(file);
    struct stat st {};
    if (::stat(real.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return check;
        check.access = FileAccess::Unreadable;
        check.error = errno;
        return check;
    }
    if (S_ISDIR(st.st_mode)) {
        check.access = FileAccess::Unreadable;
        check.error = EISDIR;
        return check;
    }
    const int fd = ::open(real.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        check.access = FileAccess::Unreadable;
        check.error = errno;
        return check;
    }
    char byte;
    if (::read(fd, &byte, 1) < 0) {
        check.access = FileAccess::Unreadable;
        check.error = errno;
    } else {
        check.access = FileAccess::Readable;
    }
    ::close(fd);
    return check;
}

void SetLogSink(LogSink sink) {
    LogState& s = LogStateRef();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.sink = std::move(sink);
}

void Log(std::string_view text) {
    LogSink sink;
    {
        LogState& s = LogStateRef();
        std::lock_guard<std::mutex> lock(s.mutex);
        sink = s.sink;
    }
    if (sink) {
        sink(text);
        return;
    }
    std::fprintf(stderr, "tavrix: %.*s\n", static_cast<int>(text.size()), text.data());
}

fs::path DefaultLogFile() {
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && state[0] == '/')
        return fs::path(state) / "tavrix" / "tavrix.log";
    const char* home = std::getenv("HOME");
    std::string homeDir = home && home[0] == '/' ? home : "";
    if (homeDir.empty()) {
        if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/') homeDir = pw->pw_dir;
    }
    if (homeDir.empty()) return {};
    return fs::path(homeDir) / ".local" / "state" / "tavrix" / "tavrix.log";
}

LogSink StandardLogSink(const fs::path& logFile) {
    auto mutex = std::make_shared<std::mutex>();
    return [logFile, mutex](std::string_view text) {
        std::fprintf(stderr, "tavrix: %.*s\n", static_cast<int>(text.size()), text.data());
        if (logFile.empty()) return;
        std::lock_guard<std::mutex> lock(*mutex);
        std::error_code ec;
        const fs::path dir = logFile.parent_path();
        if (!fs::exists(dir, ec)) {
            fs::create_directories(dir, ec);
            ::chmod(dir.c_str(), 0700);
        }
        const int fd = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            std::fprintf(stderr, "tavrix: cannot write the log file %s: %s\n", logFile.c_str(), std::strerror(errno));
            return;
        }
        std::string line = LocalDateTimeText(true) + " ";
        line.append(text);
        line.push_back('\n');
        [[maybe_unused]] const bool written = WriteAll(fd, line);
        ::close(fd);
    };
}

std::string_view IniStatusText(IniStatus status) {
    switch (status) {
        case IniStatus::Ok: return "ok";
        case IniStatus::InvalidName: return "invalid section or key name";
        case IniStatus::InvalidValue: return "the value holds a line break";
        case IniStatus::ReadFailed: return "the file could not be read";
        case IniStatus::WriteFailed: return "the file could not be written";
        case IniStatus::RenameFailed: return "the new file could not replace the old one";
        case IniStatus::NotWritable: return "the file is read-only";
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

namespace {

// How many bytes fall outside valid UTF-8 sequences: in the whole text, in
// the worst line, and how many bytes are not ASCII at all; and, line by
// line, the non-ASCII bytes of the lines that are valid UTF-8 and of those
// that are not.
struct Utf8Strays {
    std::size_t stray = 0;
    std::size_t worstLine = 0;
    std::size_t nonAscii = 0;
    std::size_t inValidLines = 0;
    std::size_t inStrayLines = 0;
};

Utf8Strays CountStrays(std::string_view bytes) {
    Utf8Strays r;
    std::size_t line = 0;          // strays of the line so far
    std::size_t lineNonAscii = 0;  // its non-ASCII bytes so far
    const auto endLine = [&] {
        (line == 0 ? r.inValidLines : r.inStrayLines) += lineNonAscii;
        line = 0;
        lineNonAscii = 0;
    };
    std::size_t i = 0;
    while (i < bytes.size()) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80) {
            if (c == '\n') endLine();
            ++i;
            continue;
        }
        std::size_t taken = 0;
        for (std::size_t len = 2; len <= 4 && i + len <= bytes.size(); ++len) {
            if (IsValidUtf8(bytes.substr(i, len))) {
                taken = len;
                break;
            }
        }
        if (taken == 0) {
            ++r.stray;
            r.worstLine = std::max(r.worstLine, ++line);
            taken = 1;
        }
        r.nonAscii += taken;
        lineNonAscii += taken;
        i += taken;
    }
    endLine();
    return r;
}

}  // namespace

std::string DecodeText(std::string_view bytes, TextEncoding* chosen) {
    if (chosen) *chosen = TextEncoding::Utf8;
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        bytes.remove_prefix(3);
    } else if (bytes.size() >= 2 && (bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF")) {
        if (chosen) *chosen = TextEncoding::Utf16;
        const char* code = bytes[0] == '\xFF' ? "UTF-16LE" : "UTF-16BE";
        if (auto converted = Convert(bytes.substr(2), code)) return ReplaceInvalidUtf8(*converted);
        return ReplaceInvalidUtf8(bytes.substr(2));
    }
    const Utf8Strays strays = CountStrays(bytes);
    if (strays.stray == 0) return std::string(bytes);
    // A UTF-8 file with a stray byte here and there (a damaged comment, a
    // value typed in another encoding) stays UTF-8; so does one whose lines
    // that are valid UTF-8 hold more of its characters than the lines that
    // are not (one value in the legacy encoding never re-decodes the rest).
    // A legacy file is GB18030 in every line, where a line that happens to
    // be valid UTF-8 is short.
    if ((strays.worstLine <= 1 && strays.stray * 100 <= strays.nonAscii) ||
        strays.inValidLines > strays.inStrayLines)
        return ReplaceInvalidUtf8(bytes);
    if (auto converted = Convert(bytes, "GB18030", true)) {
        if (chosen) *chosen = TextEncoding::Gb18030;
        return ReplaceInvalidUtf8(*converted);
    }
    return ReplaceInvalidUtf8(bytes);
}

// ---- IniDocument ----

namespace {

// Calls `line(text, endsInLf, crBeforeEnd)` for each line of `text`: its
// text without the line end, whether a LF ends it, and whether one CR
// stood right before that LF (or, on a last line without one, at its very
// end), which the text then leaves out.
template <typename Line>
void SplitLines(std::string_view text, Line&& line) {
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t lf = text.find('\n', start);
        const std::size_t end = (lf == std::string_view::npos) ? text.size() : lf;
        std::string_view part = text.substr(start, end - start);
        const bool cr = !part.empty() && part.back() == '\r';
        if (cr) part.remove_suffix(1);
        line(part, lf != std::string_view::npos, cr);
        if (lf == std::string_view::npos) break;
        start = lf + 1;
    }
}

}  // namespace

IniDocument IniDocument::Parse(std::string_view text) {
    IniDocument doc;
    if (text.empty()) return doc;
    const std::size_t firstLf = text.find('\n');
    doc.crlf_ = firstLf == std::string_view::npos || (firstLf > 0 && text[firstLf - 1] == '\r');
    doc.finalNewline_ = text.back() == '\n';
    SplitLines(text, [&doc](std::string_view line, bool endsInLf, bool cr) {
        doc.lines_.emplace_back(line);
        // A last line without its LF ends, once something follows it, as
        // its CR began to or as the first line does.
        doc.crLf_.push_back(endsInLf ? cr : (cr || doc.crlf_));
        if (!endsInLf) doc.finalCr_ = cr;
    });
    return doc;
}

IniDocument IniDocument::FromBytes(std::string_view bytes) {
    TextEncoding chosen = TextEncoding::Utf8;
    IniDocument doc = Parse(DecodeText(bytes, &chosen));
    // A UTF-8 file keeps its mark. Its stray bytes are not kept: written
    // back among lines a save changed, they could make the whole file read
    // in another encoding.
    doc.bom_ = chosen == TextEncoding::Utf8 && bytes.substr(0, 3) == "\xEF\xBB\xBF";
    return doc;
}

void IniDocument::ReplaceLine(std::size_t i, std::string text) {
    lines_[i] = std::move(text);
    Changed();
}

void IniDocument::InsertLine(std::size_t at, std::string text) {
    // A new line ends as the line before it does.
    const bool crLf = at > 0 ? crLf_[at - 1] : crlf_;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), std::move(text));
    crLf_.insert(crLf_.begin() + static_cast<std::ptrdiff_t>(at), crLf);
    Changed();
}

void IniDocument::EraseLines(std::size_t begin, std::size_t end) {
    // The line that becomes the last one keeps the end it has.
    if (end == lines_.size() && begin > 0) {
        finalNewline_ = true;
        finalCr_ = false;
    }
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(begin), lines_.begin() + static_cast<std::ptrdiff_t>(end));
    crLf_.erase(crLf_.begin() + static_cast<std::ptrdiff_t>(begin), crLf_.begin() + static_cast<std::ptrdiff_t>(end));
    Changed();
}

std::optional<IniDocument> IniDocument::Load(const fs::path& file, IniStatus* status, int* error) {
    if (status) *status = IniStatus::Ok;
    if (error) *error = 0;
    const fs::path real = ResolvePath(file);
    std::error_code ec;
    fs::file_status st = fs::status(real, ec);
    // A folder on the way that cannot be searched is no missing file: the
    // file may well be there, and a writer must not take it as empty.
    if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory) {
        if (status) *status = IniStatus::ReadFailed;
        if (error) *error = ec.value();
        return std::nullopt;
    }
    if (!fs::exists(st)) return std::nullopt;
    if (!fs::is_regular_file(st)) {
        if (status) *status = IniStatus::ReadFailed;
        if (error) *error = fs::is_directory(st) ? EISDIR : EINVAL;
        return std::nullopt;
    }
    int fd = ::open(real.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (status) *status = IniStatus::ReadFailed;
        if (error) *error = errno;
        return std::nullopt;
    }
    std::string bytes;
    errno = 0;
    bool ok = ReadAll(fd, bytes);
    const int readError = bytes.size() > kMaxFileBytes ? EFBIG : errno;
    ::close(fd);
    if (!ok) {
        if (status) *status = IniStatus::ReadFailed;
        if (error) *error = readError != 0 ? readError : EIO;
        return std::nullopt;
    }
    return FromBytes(bytes);
}

std::optional<std::string> IniDocument::Get(std::string_view section, std::string_view key) const {
    bool broken = false;
    return GetChecked(section, key, broken);
}

struct IniDocument::LookupIndex {
    struct Section {
        std::size_t header = 0;                              // line of "[name]"
        std::unordered_map<std::string, std::size_t> keys;   // folded key -> line of its first entry
    };
    // The first section of each folded name (later ones are never read).
    std::unordered_map<std::string, Section> sections;
    // First spellings in file order, empty names left out.
    std::vector<std::string> names;
};

std::shared_ptr<const IniDocument::LookupIndex> IniDocument::Index() const {
    if (std::shared_ptr<const LookupIndex> built = index_.Get()) return built;
    auto index = std::make_shared<LookupIndex>();
    // The reading rules: the first section of a name counts, later ones of
    // the same name are ignored; within it the first entry of a key wins;
    // entries before any section are ignored.
    LookupIndex::Section* current = nullptr;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const LineInfo info = Classify(lines_[i]);
        if (info.kind == LineInfo::Section) {
            auto [it, inserted] = index->sections.try_emplace(Fold(info.name));
            current = inserted ? &it->second : nullptr;
            if (inserted) {
                it->second.header = i;
                if (!info.name.empty()) index->names.emplace_back(info.name);
            }
        } else if (info.kind == LineInfo::Entry && current) {
            current->keys.try_emplace(Fold(info.name), i);
        }
    }
    index_.Set(index);
    return index;
}

std::optional<std::string> IniDocument::GetChecked(std::string_view section, std::string_view key,
                                                   bool& broken) const {
    broken = false;
    const std::shared_ptr<const LookupIndex> index = Index();
    const auto found = index->sections.find(Fold(Trim(section)));
    if (found == index->sections.end()) return std::nullopt;
    const auto entry = found->second.keys.find(Fold(Trim(key)));
    if (entry == found->second.keys.end()) return std::nullopt;
    const std::size_t i = entry->second;
    const LineInfo info = Classify(lines_[i]);
    if (i + 1 == lines_.size()) {
        broken = !finalNewline_;
    } else {
        const std::string_view next = Trim(lines_[i + 1]);
        broken = !next.empty() && next.front() != ';' && Classify(lines_[i + 1]).kind == LineInfo::Other;
    }
    return std::string(info.value);
}

std::vector<std::string> IniDocument::Sections() const { return Index()->names; }

bool IniDocument::HasSection(std::string_view section) const {
    return Index()->sections.count(Fold(Trim(section))) != 0;
}

std::vector<std::pair<std::string, std::string>> IniDocument::Entries(std::string_view section) const {
    std::vector<std::pair<std::string, std::string>> out;
    const std::shared_ptr<const LookupIndex> index = Index();
    const auto found = index->sections.find(Fold(Trim(section)));
    if (found == index->sections.end()) return out;
    const LookupIndex::Section& s = found->second;
    for (std::size_t i = s.header + 1; i < lines_.size(); ++i) {
        const LineInfo info = Classify(lines_[i]);
        if (info.kind == LineInfo::Section) break;
        if (info.kind != LineInfo::Entry) continue;
        // A key repeated in the section is listed once, with its first value.
        const auto first = s.keys.find(Fold(info.name));
        if (first != s.keys.end() && first->second == i) out.emplace_back(std::string(info.name), std::string(info.value));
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
                ReplaceLine(i, lines_[i].substr(0, info.keyEnd) + "=" + encoded);
                // The value written is whole: a last line without its line
                // break would read as a file cut short inside it.
                if (i + 1 == lines_.size()) finalNewline_ = true;
                return IniStatus::Ok;
            }
            lastEntry = i;
        }
    }
    std::string entry = std::string(key) + "=" + encoded;
    if (header != lines_.size()) {
        std::size_t at = (lastEntry != lines_.size() ? lastEntry : header) + 1;
        // A stray line (no key, no section, no comment) right after the
        // place would read as the rest of a split value of the new entry:
        // the entry goes after such lines, still inside its section.
        while (at < lines_.size() && Classify(lines_[at]).kind == LineInfo::Other) {
            const std::string_view line = Trim(lines_[at]);
            if (line.empty() || line.front() == ';') break;
            ++at;
        }
        InsertLine(at, std::move(entry));
    } else {
        if (!lines_.empty() && !Trim(lines_.back()).empty()) InsertLine(lines_.size(), {});
        InsertLine(lines_.size(), "[" + std::string(section) + "]");
        InsertLine(lines_.size(), std::move(entry));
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
            EraseLines(i, i + 1);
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
    EraseLines(begin, end);
    return true;
}

std::size_t IniDocument::RemoveStrayLines(std::string_view section) {
    section = Trim(section);
    std::size_t removed = 0;
    bool inSection = false;
    bool seen = false;
    for (std::size_t i = 0; i < lines_.size();) {
        const LineInfo info = Classify(lines_[i]);
        if (info.kind == LineInfo::Section) {
            if (seen) break;
            inSection = EqualNoCase(info.name, section);
            seen = inSection;
        } else if (inSection && info.kind == LineInfo::Other) {
            const std::string_view line = Trim(lines_[i]);
            if (!line.empty() && line.front() != ';') {
                EraseLines(i, i + 1);
                ++removed;
                continue;
            }
        }
        ++i;
    }
    return removed;
}

std::string IniDocument::Serialize() const {
    std::string out = bom_ ? "\xEF\xBB\xBF" : "";
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        out += lines_[i];
        if (i + 1 < lines_.size() || finalNewline_) {
            out += crLf_[i] ? "\r\n" : "\n";
        } else if (finalCr_) {
            out += '\r';
        }
    }
    return out;
}

IniStatus IniDocument::Save(const fs::path& file) const { return WriteFileAtomically(file, Serialize()); }

IniStatus WriteFileAtomically(const fs::path& file, std::string_view bytes) {
    int error = 0;
    const IniStatus status = AtomicWrite(file, bytes, &error);
    if (status != IniStatus::Ok) {
        std::string text = "cannot write " + file.string() + ": " + std::string(IniStatusText(status));
        if (error != 0) text += std::string(" (") + std::strerror(error) + ")";
        Log(text);
    }
    return status;
}

bool CanWriteBeside(const fs::path& file, int* error) {
    if (error) *error = 0;
    std::string probe;
    const int fd = MakeTemp(ResolvePath(file), probe);
    if (fd < 0) {
        if (error) *error = errno;
        return false;
    }
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

// ---- Profile-string functions ----

namespace {

std::shared_ptr<const ParsedFile> Index(IniDocument doc) {
    auto parsed = std::make_shared<ParsedFile>();
    parsed->doc = std::move(doc);
    return parsed;
}

}  // namespace

std::string ReadString(const fs::path& file, std::string_view section, std::string_view key,
                       std::string_view defaultValue, std::size_t bufferSize) {
    std::shared_ptr<const ParsedFile> parsed = LoadParsed(file);
    if (parsed) {
        if (std::optional<std::string> value = parsed->doc.Get(section, key)) return CutToBuffer(*value, bufferSize);
    }
    return CutToBuffer(TrimRight(defaultValue), bufferSize);
}

IniStatus WriteString(const fs::path& file, std::string_view section, std::string_view key,
                      std::string_view value) {
    std::lock_guard<std::mutex> lock(WriteMutex());
    IniDocument doc;
    if (IniStatus s = LoadForWrite(file, doc); s != IniStatus::Ok) return s;
    const std::string before = doc.Serialize();
    std::error_code ec;
    const bool existed = doc.LineCount() > 0 || fs::exists(fs::symlink_status(ResolvePath(file), ec));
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
    std::shared_ptr<const ParsedFile> parsed = LoadParsed(file);
    if (!parsed) return {};
    return parsed->doc.Entries(section);
}

std::vector<std::string> ReadKeys(const fs::path& file, std::string_view section) {
    std::shared_ptr<const ParsedFile> parsed = LoadParsed(file);
    if (!parsed) return {};
    return parsed->doc.Keys(section);
}

std::vector<std::string> ReadSections(const fs::path& file) {
    std::shared_ptr<const ParsedFile> parsed = LoadParsed(file);
    if (!parsed) return {};
    return parsed->doc.Sections();
}

std::shared_ptr<const IniDocument> ReadDocument(const fs::path& file) {
    std::shared_ptr<const ParsedFile> parsed = LoadParsed(file);
    if (!parsed) return nullptr;
    return std::shared_ptr<const IniDocument>(parsed, &parsed->doc);
}

namespace testing {
void ClearReadCache() {
    ReadCache& c = Cache();
    std::lock_guard<std::mutex> lock(c.mutex);
    c.entries.clear();
    c.order.clear();
}

void SetWriteHook(std::function<bool(WriteStage, const fs::path&)> hook) {
    std::lock_guard<std::mutex> lock(HookMutex());
    Hook() = std::move(hook);
}
}  // namespace testing

}  // namespace tvx::ini
