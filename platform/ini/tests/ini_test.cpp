/*
 * Exercises the INI engine through its free functions on real files, and through IniDocument on
 * text held in memory. The file tests get a private temporary folder from their fixture, so a case
 * can compare whole files byte by byte and list the folder for leftovers. Plain reading, plain
 * writing and decoding run from tables of cases, while failures, access rights, cached copies,
 * logging and threads have tests of their own. The write hook and the log sink are installed
 * through free functions and would outlast a test, so the fixtures take them away again in
 * TearDown.
 */
#include "tvx/ini/ini.h"
#include "tvx/ini/number_text.h"
#include "tavrix_rights.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <utime.h>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using tvx::ini::IniStatus;

namespace {

// Owns one freshly made folder under the system's temporary directory and removes it, with all it
// holds, when the object dies. Every test thus starts from an empty folder and cannot see the
// files of another.
class TempDir {
public:
    TempDir() {
        // mkdtemp needs a template that ends in six X and overwrites them in place, so the text
        // must be a writable string of our own. On failure it returns null and path_ stays empty.
        std::string tmpl = (fs::temp_directory_path() / "tvx-ini-XXXXXX").string();
        char* made = ::mkdtemp(tmpl.data());
        if (made) path_ = made;
    }
    ~TempDir() {
        // The overloads that take an error_code do not throw on file system errors, which matters
        // in a destructor: an exception leaving it would end the whole test run.
        std::error_code ec;
        // The owner's rights come back first, because a folder without write and search rights
        // cannot be emptied. Only the top folder is reopened, so a test that closes a subfolder
        // has to open it again itself.
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Rewrites the file in place: an existing file keeps its identity and only its content changes,
// unlike a rename over it. The stream closes on return, so the bytes are there for the next read.
// A failure to open is not reported here.
void WriteBytes(const fs::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Returns the raw bytes with no change of line ends or encoding, which lets a test compare CR, LF
// and byte-order marks exactly. A missing file gives an empty string, just as an empty file does,
// so existence has to be tested separately.
std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Lists the plain names in the folder, those with a leading dot included, so a temporary file left
// behind shows up. The iterator promises no order, hence the sort before a comparison with a fixed
// list.
std::vector<std::string> FolderEntries(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class IniTest : public ::testing::Test {
protected:
    // The hook outlives the test that sets it. Left in place, it would let a later test's writes
    // fail, and call a lambda whose captured locals are gone.
    void TearDown() override { tvx::ini::testing::SetWriteHook({}); }
    // Only builds the path. Nothing is created, so a test that never writes to it works with a
    // missing file.
    fs::path File(std::string_view name = "test.ini") const { return dir_.path() / std::string(name); }
    TempDir dir_;
};

// ---- Reading ----

struct ReadCase {
    const char* name;
    std::string file;   // bytes of the file; "<none>" for no file
    std::string section;
    std::string key;
    std::string defaultValue;
    // Counts one byte for the terminator, as a C buffer would: with 4, the default "Default" comes
    // back as "Def". Sizes 0 and 1 both leave room for no text at all.
    std::size_t bufferSize;
    std::string expected;
};

// Written as escapes so that this source stays valid UTF-8. The bytes are not UTF-8 themselves:
// 0xD6 would open a two-byte character, but 0xD0 cannot continue one.
const std::string kGb18030Chinese = "\xD6\xD0\xCE\xC4";   // "中文" in GB18030
const std::size_t kBuf = tvx::ini::kTextBufferSize;

// Each row is one file and one lookup. Together they fix the reading rules: names match without
// regard to case, the first section and the first key of a name win, blanks around a value go
// before one matching pair of quotes does, and an empty value is a found value, not a missing one.
std::vector<ReadCase> ReadCases() {
    std::string longValue(5000, 'a');
    std::string chinese400;
    // Each character takes 3 bytes, 1200 in all. The cut case puts one "a" in front and expects 1
    // + 340 * 3 = 1021 bytes; a 341st character would need 1024. The row therefore holds only
    // while kTextBufferSize - 1 lies between 1021 and 1023.
    for (int i = 0; i < 400; ++i) chinese400 += "中";
    // The UTF-16 row passes its length, 18 bytes, because its text is full of zero bytes: two for
    // the mark and two for each of eight characters. Without the length the string would end at
    // the first zero.
    return {
        {"exact", "[S]\nK=v\n", "S", "K", "D", kBuf, "v"},
        {"case-insensitive section and key", "[Com Port]\r\ncom=COM3\r\n", "COM PORT", "COM", "D", kBuf, "COM3"},
        {"key and value trimmed", "[S]\n  Key  =   v a l \t\n", "S", "key", "D", kBuf, "v a l"},
        {"double quotes removed", "[S]\nK=\"  x  \"\n", "S", "K", "D", kBuf, "  x  "},
        {"single quotes removed", "[S]\nK='x'\n", "S", "K", "D", kBuf, "x"},
        {"unequal quotes kept", "[S]\nK=\"x'\n", "S", "K", "D", kBuf, "\"x'"},
        {"empty value is not missing", "[S]\nK=\n", "S", "K", "D", kBuf, ""},
        {"missing key gives default", "[S]\nK=v\n", "S", "X", "D", kBuf, "D"},
        {"missing section gives default", "[S]\nK=v\n", "T", "K", "D", kBuf, "D"},
        {"missing file gives default", "<none>", "S", "K", "Not found", kBuf, "Not found"},
        {"default loses trailing blanks", "<none>", "S", "K", "D  ", kBuf, "D"},
        {"line without '=' ignored", "[S]\nK\nnonsense line\nK=2\n", "S", "K", "D", kBuf, "2"},
        {"comment line ignored", "[S]\n;K=1\n  ; K=3\nK=2\n", "S", "K", "D", kBuf, "2"},
        {"'=' inside the value kept", "[S]\nK=a=b\n", "S", "K", "D", kBuf, "a=b"},
        {"first section wins", "[S]\nK=1\n[T]\nK=9\n[s]\nK=2\n", "S", "K", "D", kBuf, "1"},
        {"later duplicate section not searched", "[S]\nA=1\n[s]\nK=2\n", "S", "K", "D", kBuf, "D"},
        {"first key wins", "[S]\nK=1\nk=2\n", "S", "K", "D", kBuf, "1"},
        {"entries before any section ignored", "K=0\n[S]\nX=1\n", "S", "K", "D", kBuf, "D"},
        {"blanks inside brackets", "[ S ]\nK=v\n", "S", "K", "D", kBuf, "v"},
        {"CRLF file", "[S]\r\nK=v\r\nL=w\r\n", "S", "K", "D", kBuf, "v"},
        {"CRLF file without final line end", "[S]\r\nK=v", "S", "K", "D", kBuf, "v"},
        {"UTF-8 byte-order mark", "\xEF\xBB\xBF[S]\nK=v\n", "S", "K", "D", kBuf, "v"},
        {"GB18030 value", "[S]\r\nK=" + kGb18030Chinese + "\r\n", "S", "K", "D", kBuf, "中文"},
        {"GB18030 section name", "[" + kGb18030Chinese + "]\r\nK=1\r\n", "中文", "K", "D", kBuf, "1"},
        {"UTF-16LE with byte-order mark", std::string("\xFF\xFE[\0S\0]\0\n\0K\0=\0v\0\n\0", 18), "S", "K", "D", kBuf, "v"},
        {"UTF-8 Chinese kept", "[设备]\nK=压力变送器\n", "设备", "K", "D", kBuf, "压力变送器"},
        {"5000-character value cut at the buffer", "[S]\nK=" + longValue + "\n", "S", "K", "D", kBuf, std::string(kBuf - 1, 'a')},
        {"cut never splits a character", "[S]\nK=a" + chinese400 + "\n", "S", "K", "D", kBuf, "a" + chinese400.substr(0, 340 * 3)},
        {"buffer of 1 gives empty", "[S]\nK=v\n", "S", "K", "D", 1, ""},
        {"buffer of 0 gives empty", "[S]\nK=v\n", "S", "K", "D", 0, ""},
        {"default cut too", "<none>", "S", "K", "Default", 4, "Def"},
        {"no cut", "[S]\nK=" + longValue + "\n", "S", "K", "D", tvx::ini::kNoCut, longValue},
    };
}

// GoogleTest finds this overload by the argument's type and uses it in failure messages. Without
// it a case would be shown as a dump of its raw bytes.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class IniReadTest : public IniTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(IniReadTest, Reads) {
    const ReadCase& c = GetParam();
    // Skipping the write leaves the file missing, which is a different case from an empty file.
    if (c.file != "<none>") WriteBytes(File(), c.file);
    EXPECT_EQ(tvx::ini::ReadString(File(), c.section, c.key, c.defaultValue, c.bufferSize), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, IniReadTest, ::testing::ValuesIn(ReadCases()),
                         [](const ::testing::TestParamInfo<ReadCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores in a
                             // parameter's name, and the names must differ within the suite. "line
                             // without '=' ignored" becomes "line_without_____ignored", so two
                             // case names that differ only in punctuation would collide.
                             std::string n;
                             for (char ch : std::string(info.param.name)) {
                                 // The cast matters for bytes above 0x7F: as a plain char they may
                                 // be negative, and isalnum is undefined for such values.
                                 n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             }
                             return n;
                         });

// ---- Writing ----

struct WriteCase {
    const char* name;
    std::string before;   // "<none>" for no file
    std::string section;
    std::string key;
    std::string value;
    // The complete expected bytes, not just the changed line, so a touched comment, blank line or
    // line end fails the case.
    std::string after;
};

// The rows fix where and how a write lands. A replaced line is written anew as key=value, so "Com
// = COM1" becomes "Com=COM7" with the file's spelling of the key. A new key goes straight after
// the last entry, ahead of blank lines and comments that lead to the next section. A new section
// is set off by one blank line unless the file was empty. A new file gets CRLF, while an LF file
// keeps LF.
std::vector<WriteCase> WriteCases() {
    return {
        {"new file", "<none>", "S", "K", "v", "[S]\r\nK=v\r\n"},
        {"replace in place keeps comments and order",
         "; settings\r\n[A]\r\nx=1\r\n; note\r\ny=2\r\n[B]\r\nz=3\r\n", "A", "y", "9",
         "; settings\r\n[A]\r\nx=1\r\n; note\r\ny=9\r\n[B]\r\nz=3\r\n"},
        {"replace matches case-insensitively and keeps the key's spelling",
         "[Com Port]\nCom = COM1\n", "COM PORT", "COM", "COM7", "[Com Port]\nCom=COM7\n"},
        {"new key after the last entry of its section",
         "[A]\nx=1\n\n; about B\n[B]\nz=3\n", "A", "y", "2", "[A]\nx=1\ny=2\n\n; about B\n[B]\nz=3\n"},
        {"new key in an empty section", "[A]\n[B]\nz=3\n", "A", "k", "v", "[A]\nk=v\n[B]\nz=3\n"},
        {"new section appended", "[A]\nx=1\n", "B", "k", "v", "[A]\nx=1\n\n[B]\nk=v\n"},
        {"new section after a file without final line end", "[A]\r\nx=1", "B", "k", "v",
         "[A]\r\nx=1\r\n\r\n[B]\r\nk=v\r\n"},
        {"the last entry of a file without final line end replaced", "[A]\r\nx=1", "A", "x", "2", "[A]\r\nx=2\r\n"},
        {"empty file", "", "S", "K", "v", "[S]\r\nK=v\r\n"},
        {"lines without '=' survive", "[A]\r\njunk\r\nx=1\r\n", "A", "x", "2", "[A]\r\njunk\r\nx=2\r\n"},
        {"empty value", "[A]\nx=1\n", "A", "x", "", "[A]\nx=\n"},
        {"blanks at the ends are kept by quoting", "<none>", "S", "K", " v ", "[S]\r\nK=\" v \"\r\n"},
        {"enclosing quotes are kept by quoting", "<none>", "S", "K", "\"q\"", "[S]\r\nK=\"\"q\"\"\r\n"},
        {"GB18030 file is rewritten in UTF-8",
         "[S]\r\nName=" + kGb18030Chinese + "\r\n", "S", "K", "x", "[S]\r\nName=中文\r\nK=x\r\n"},
        {"UTF-8 value", "<none>", "用户", "描述", "压力", "[用户]\r\n描述=压力\r\n"},
    };
}

void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

class IniWriteTest : public IniTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(IniWriteTest, Writes) {
    const WriteCase& c = GetParam();
    if (c.before != "<none>") WriteBytes(File(), c.before);
    // An assertion, since comparing the file after a failed write would only add misleading
    // failures.
    ASSERT_EQ(tvx::ini::WriteString(File(), c.section, c.key, c.value), IniStatus::Ok);
    EXPECT_EQ(ReadBytes(File()), c.after);
    // The round trip matters for values that are quoted on disk: " v " is stored with quotes and
    // must come back with its blanks. kNoCut keeps the buffer limit out of it, and "<missing>"
    // tells a lost key from an empty value.
    EXPECT_EQ(tvx::ini::ReadString(File(), c.section, c.key, "<missing>", tvx::ini::kNoCut), c.value);
    // The folder must hold the target alone, so a successful write has left no temporary file
    // beside it.
    EXPECT_EQ(FolderEntries(dir_.path()), std::vector<std::string>{"test.ini"});
}

INSTANTIATE_TEST_SUITE_P(Cases, IniWriteTest, ::testing::ValuesIn(WriteCases()),
                         [](const ::testing::TestParamInfo<WriteCase>& info) {
                             std::string n;
                             for (char ch : std::string(info.param.name)) {
                                 n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             }
                             return n;
                         });

// Each refused text would change how the file parses. A section "a]b" would end at its bracket, a
// key "k=1" would read back as key k, ";k" would turn into a comment, and the value "1\n[B]" would
// open a new section on its second line.
TEST_F(IniTest, RefusesNamesAndValuesThatWouldBreakTheFile) {
    const std::string before = "[A]\nx=1\n";
    WriteBytes(File(), before);
    struct {
        const char* section;
        const char* key;
        const char* value;
        IniStatus status;
    } cases[] = {
        {"", "k", "v", IniStatus::InvalidName},      {"  ", "k", "v", IniStatus::InvalidName},
        {"a]b", "k", "v", IniStatus::InvalidName},   {"a\nb", "k", "v", IniStatus::InvalidName},
        {"A", "", "v", IniStatus::InvalidName},      {"A", "k=1", "v", IniStatus::InvalidName},
        {"A", ";k", "v", IniStatus::InvalidName},    {"A", "[k", "v", IniStatus::InvalidName},
        {"A", "x", "1\n[B]", IniStatus::InvalidValue}, {"A", "x", "1\r", IniStatus::InvalidValue},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tvx::ini::WriteString(File(), c.section, c.key, c.value), c.status)
            << c.section << "/" << c.key;
    }
    // The file is written once, before the loop, so this single check covers all the refusals:
    // none of them may have touched it.
    EXPECT_EQ(ReadBytes(File()), before);
}

TEST_F(IniTest, WriteInterruptedBeforeRenameLeavesOldFileWhole) {
    const std::string before = "[A]\r\nx=1\r\n; keep me\r\n";
    WriteBytes(File(), before);
    bool sawTemp = false;
    // The hook runs inside WriteString, at the point where the temporary file is complete but not
    // yet renamed over the target. It captures locals by reference, so it may not stay installed
    // beyond this test.
    tvx::ini::testing::SetWriteHook([&](tvx::ini::testing::WriteStage stage, const fs::path& target) {
        EXPECT_EQ(stage, tvx::ini::testing::WriteStage::TempWritten);
        EXPECT_EQ(target, File());
        // The new text lies complete in a temporary file beside the old one,
        // which is still untouched.
        for (const auto& e : fs::directory_iterator(dir_.path())) {
            // Whatever else lies in the folder is taken for the temporary file. This works because
            // the test itself has created only the target.
            if (e.path() == File()) continue;
            sawTemp = ReadBytes(e.path()) == "[A]\r\nx=2\r\n; keep me\r\n";
        }
        EXPECT_EQ(ReadBytes(File()), before);
        // Returning false makes the engine give up before the rename. The checks below then expect
        // WriteFailed, the old bytes, and no temporary file left.
        return false;   // the "crash"
    });
    EXPECT_EQ(tvx::ini::WriteString(File(), "A", "x", "2"), IniStatus::WriteFailed);
    EXPECT_TRUE(sawTemp);
    EXPECT_EQ(ReadBytes(File()), before);
    EXPECT_EQ(FolderEntries(dir_.path()), std::vector<std::string>{"test.ini"});

    // With the hook gone the same write has to succeed, which shows that the broken-off one left
    // nothing behind that blocks the next.
    tvx::ini::testing::SetWriteHook({});
    EXPECT_EQ(tvx::ini::WriteString(File(), "A", "x", "2"), IniStatus::Ok);
    EXPECT_EQ(ReadBytes(File()), "[A]\r\nx=2\r\n; keep me\r\n");
}

// A write may create a file but not the folder for it. The path is built and never made, so any
// folder found afterwards would come from the engine.
TEST_F(IniTest, WriteIntoMissingFolderFailsWithoutCreatingAnything) {
    const fs::path file = dir_.path() / "no-such-folder" / "x.ini";
    EXPECT_EQ(tvx::ini::WriteString(file, "A", "k", "v"), IniStatus::WriteFailed);
    EXPECT_FALSE(fs::exists(file.parent_path()));
}

// An engine that took an unreadable file for a missing one would start from nothing and save a
// file holding only the new key. ReadFailed must come before any write.
TEST_F(IniTest, UnreadableFileIsNeverOverwritten) {
    WriteBytes(File(), "[A]\nx=1\n");
    fs::permissions(File(), fs::perms::none);
    // A process with root's rights gets past the mode bits, so the refusal could not be observed.
    // The probe asks the system directly instead of comparing user ids.
    if (::access(File().c_str(), R_OK) == 0) {
        TAVRIX_SKIP_WITH_RIGHTS("running with rights that read any file");
    }
    EXPECT_EQ(tvx::ini::WriteString(File(), "A", "x", "2"), IniStatus::ReadFailed);
    // Reading rights must return before ReadBytes, which would otherwise give an empty string and
    // fail the comparison for the wrong reason.
    fs::permissions(File(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(ReadBytes(File()), "[A]\nx=1\n");
}

TEST_F(IniTest, ADirectoryInPlaceOfTheFileIsAReadFailure) {
    fs::create_directory(File());
    EXPECT_EQ(tvx::ini::WriteString(File(), "A", "x", "2"), IniStatus::ReadFailed);
    // A reader has no status to return, so the same obstacle that stops a write shows up here only
    // as the default.
    EXPECT_EQ(tvx::ini::ReadString(File(), "A", "x", "D", kBuf), "D");
    EXPECT_TRUE(fs::is_directory(File()));
}

TEST_F(IniTest, WriteKeepsPermissionsAndSymlink) {
    const fs::path real = File("real.ini");
    WriteBytes(real, "[A]\nx=1\n");
    fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write);
    // The link holds the bare name "real.ini", which is resolved from the link's own folder.
    fs::create_symlink(real.filename(), File("link.ini"));
    ASSERT_EQ(tvx::ini::WriteString(File("link.ini"), "A", "x", "2"), IniStatus::Ok);
    // A rename onto the link itself would put a plain file in its place and leave real.ini with
    // the old value. The engine therefore has to follow the link first and replace the file behind
    // it.
    EXPECT_TRUE(fs::is_symlink(File("link.ini")));
    EXPECT_EQ(ReadBytes(real), "[A]\nx=2\n");
    // Saving by rename yields a new file, so the old mode has to be carried over to it. The mask
    // drops the set-id and sticky bits from the comparison.
    EXPECT_EQ(fs::status(real).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

// Lists come in file order and follow the lookup rules: "tag=dup" is dropped as a second Tag, the
// line " junk" has no '=' and is left out, and the second section [userdata] adds neither entries
// nor a name.
TEST_F(IniTest, SectionKeysAndSectionList) {
    WriteBytes(File(), "; c\n[UserData]\nTag=T1\n junk\nDescriptor = \"D 1\" \ntag=dup\n[Other]\nA=1\n[userdata]\nZ=9\n");
    using Entries = std::vector<std::pair<std::string, std::string>>;
    // The extra parentheses keep the commas inside the braces from being taken as further macro
    // arguments.
    EXPECT_EQ(tvx::ini::ReadSection(File(), "USERDATA"), (Entries{{"Tag", "T1"}, {"Descriptor", "D 1"}}));
    EXPECT_EQ(tvx::ini::ReadKeys(File(), "userData"), (std::vector<std::string>{"Tag", "Descriptor"}));
    EXPECT_EQ(tvx::ini::ReadSections(File()), (std::vector<std::string>{"UserData", "Other"}));
    EXPECT_TRUE(tvx::ini::ReadSection(File(), "None").empty());
    EXPECT_TRUE(tvx::ini::ReadSections(File("missing.ini")).empty());
}

TEST_F(IniTest, DeleteKeyAndSection) {
    WriteBytes(File(), "[A]\nx=1\ny=2\n[B]\nz=3\n[C]\nw=4\n");
    EXPECT_EQ(tvx::ini::DeleteKey(File(), "a", "X"), IniStatus::Ok);
    EXPECT_EQ(ReadBytes(File()), "[A]\ny=2\n[B]\nz=3\n[C]\nw=4\n");
    EXPECT_EQ(tvx::ini::DeleteSection(File(), "b"), IniStatus::Ok);
    EXPECT_EQ(ReadBytes(File()), "[A]\ny=2\n[C]\nw=4\n");
    // Deleting what is not there counts as success, because the wanted state already holds. For a
    // missing file this must not create an empty one either.
    EXPECT_EQ(tvx::ini::DeleteKey(File(), "A", "missing"), IniStatus::Ok);
    EXPECT_EQ(tvx::ini::DeleteSection(File("none.ini"), "A"), IniStatus::Ok);
    EXPECT_FALSE(fs::exists(File("none.ini")));
}

// A save writes its own lines and no other: every other line keeps its line
// end and its bytes, whatever the first line's end is.
TEST_F(IniTest, EveryLineKeepsItsOwnLineEnd) {
    struct Case {
        const char* name;
        std::string before;
        // The operation under test is part of the case, so writes and deletions can share one loop
        // and one comparison.
        std::function<IniStatus(const fs::path&)> save;
        std::string after;
    };
    // Builds the save step of a case. The inner lambda copies the three pointers, which stay valid
    // because they point to string literals.
    const auto write = [](const char* section, const char* key, const char* value) {
        return [=](const fs::path& f) { return tvx::ini::WriteString(f, section, key, value); };
    };
    // TrimData.ini as another program left it: LF after the counter's
    // section, CRLF, then CR CR LF after one instrument's value.
    const std::string trimData = "[FILERECORD]\nRecordCount=1\r\n[1]\r\nIDC_ADDRESS=100001\r\nIDC_PRESS1_1=1.100\r\r\n";
    // A new line takes over the line end of the line it follows: z=3 comes after "x=1\n" and gets
    // LF, although the file begins with CRLF. A last line that stops at its CR is completed to
    // CRLF before y=2 is added. Removing a line takes its own line end with it and leaves the
    // neighbours' alone.
    const Case cases[] = {
        {"another record appended", trimData, write("2", "IDC_ADDRESS", "777777"),
         trimData + "\r\n[2]\r\nIDC_ADDRESS=777777\r\n"},
        {"the counter rewritten in its CRLF line", trimData, write("FILERECORD", "RecordCount", "2"),
         "[FILERECORD]\nRecordCount=2\r\n[1]\r\nIDC_ADDRESS=100001\r\nIDC_PRESS1_1=1.100\r\r\n"},
        {"a key added after a LF line", "[A]\r\nx=1\n[B]\r\ny=2\r\n", write("A", "z", "3"),
         "[A]\r\nx=1\nz=3\n[B]\r\ny=2\r\n"},
        {"a key removed", "[A]\nx=1\r\ny=2\nz=3\r\n",
         [](const fs::path& f) { return tvx::ini::DeleteKey(f, "A", "y"); }, "[A]\nx=1\r\nz=3\r\n"},
        {"a last line cut after its CR", "[A]\nx=1\r", write("A", "y", "2"), "[A]\nx=1\r\ny=2\r\n"},
        {"the last line of a cut file removed", "[A]\nx=1\r\ny=2",
         [](const fs::path& f) { return tvx::ini::DeleteKey(f, "A", "y"); }, "[A]\nx=1\r\n"},
        // The stray byte as it was read (U+FFFD): kept, it could make the
        // file read as another encoding once the lines around it change.
        {"the byte-order mark and a stray byte of a UTF-8 file",
         "\xEF\xBB\xBF[A]\r\nTitle=中文测试\r\nName=\xE5\x8E\x8B\xFF\xE5\x8A\x9B\r\nx=1\n", write("A", "x", "2"),
         "\xEF\xBB\xBF[A]\r\nTitle=中文测试\r\nName=\xE5\x8E\x8B\xEF\xBF\xBD\xE5\x8A\x9B\r\nx=2\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(File(), c.before);
        // All cases rewrite the same path in quick succession, so the parsed copy of the previous
        // case is dropped before the save reads the file.
        tvx::ini::testing::ClearReadCache();
        ASSERT_EQ(c.save(File()), IniStatus::Ok);
        EXPECT_EQ(ReadBytes(File()), c.after);
    }
    // The other instrument's value reads as before the save.
    WriteBytes(File(), trimData);
    tvx::ini::testing::ClearReadCache();
    // The value's line ends in CR CR LF, so the test compares with what the reader itself gave
    // before the save instead of fixing one reading of the extra CR.
    const std::string before = tvx::ini::ReadString(File(), "1", "IDC_PRESS1_1", "", tvx::ini::kNoCut);
    ASSERT_EQ(tvx::ini::WriteString(File(), "2", "IDC_ADDRESS", "777777"), IniStatus::Ok);
    EXPECT_EQ(tvx::ini::ReadString(File(), "1", "IDC_PRESS1_1", "", tvx::ini::kNoCut), before);
}

// Paths are matched to the names on disk folder by folder, without regard to case. This test needs
// a file system that tells case apart, since it later keeps device.cfg and DEVICE.CFG side by
// side.
TEST_F(IniTest, FileNamesResolveCaseInsensitively) {
    fs::create_directories(dir_.path() / "language" / "chinese");
    WriteBytes(dir_.path() / "language" / "chinese" / "kestrin_rp_ch.ini", "[WARING]\nIDW_WARNTITLE=T\n");
    WriteBytes(dir_.path() / "device.cfg", "[MANUFACTURER 0x85]\nDEVICE_TYPE0x0A=M\n");

    const fs::path lang = dir_.path() / tvx::ini::ToLinuxPath("Language\\CHINESE\\Kestrin_RP_CH.INI");
    EXPECT_EQ(tvx::ini::ReadString(lang, "WARING", "IDW_WARNTITLE", "D", kBuf), "T");
    // The result carries the spelling found on disk in each part, not the caller's: "Language"
    // comes back as "language" and "CHINESE" as "chinese".
    EXPECT_EQ(tvx::ini::ResolvePath(lang), dir_.path() / "language" / "chinese" / "kestrin_rp_ch.ini");

    // A write goes to the existing file, not to a second one.
    ASSERT_EQ(tvx::ini::WriteString(dir_.path() / "DEVICE.CFG", "MANUFACTURER 0x85", "X", "1"), IniStatus::Ok);
    EXPECT_EQ(FolderEntries(dir_.path()), (std::vector<std::string>{"device.cfg", "language"}));
    EXPECT_EQ(ReadBytes(dir_.path() / "device.cfg"), "[MANUFACTURER 0x85]\nDEVICE_TYPE0x0A=M\nX=1\n");

    // A new file keeps the caller's spelling; an exact name is preferred.
    ASSERT_EQ(tvx::ini::WriteString(dir_.path() / "language" / "New.ini", "S", "K", "v"), IniStatus::Ok);
    EXPECT_TRUE(fs::exists(dir_.path() / "language" / "New.ini"));
    // Both spellings now exist. The lookup must take the exact name before searching for a similar
    // one, or it would end up in device.cfg, which has no section [M].
    WriteBytes(dir_.path() / "DEVICE.CFG", "[M]\nK=upper\n");
    EXPECT_EQ(tvx::ini::ReadString(dir_.path() / "DEVICE.CFG", "M", "K", "D", kBuf), "upper");
}

// Works on the text alone, so no folder is needed. Backslashes become slashes and a run of
// separators shrinks to one, which is why "/opt/tavrix/\DEVICE.CFG" has a single slash before the
// file name. The case of letters is left for the later lookup.
TEST(IniPathTest, ToLinuxPath) {
    struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"Language\\CHINESE.INI", "Language/CHINESE.INI"},
        {"Language\\ENGLISH\\Kestrin_RP_EN.INI", "Language/ENGLISH/Kestrin_RP_EN.INI"},
        {"/opt/tavrix/\\DEVICE.CFG", "/opt/tavrix/DEVICE.CFG"},
        {"a\\\\b//c", "a/b/c"},
        {"Data.tva", "Data.tva"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(tvx::ini::ToLinuxPath(c.in), c.out) << c.in;
}

TEST(IniTextTest, CutToBufferAndUtf8Check) {
    EXPECT_EQ(tvx::ini::CutToBuffer("abcdef", 4), "abc");
    EXPECT_EQ(tvx::ini::CutToBuffer("abc", 4), "abc");
    // "ab中" takes 5 bytes. A size of 4 leaves room for 3, which would keep only the first byte of
    // the last character, so the cut moves back to "ab". A size of 6 just holds all 5 bytes.
    EXPECT_EQ(tvx::ini::CutToBuffer("ab中", 4), "ab");
    EXPECT_EQ(tvx::ini::CutToBuffer("ab中", 6), "ab中");
    EXPECT_TRUE(tvx::ini::IsValidUtf8("中文 abc"));
    EXPECT_FALSE(tvx::ini::IsValidUtf8(kGb18030Chinese));
    EXPECT_FALSE(tvx::ini::IsValidUtf8("\xC0\x80"));          // overlong
    EXPECT_FALSE(tvx::ini::IsValidUtf8("\xED\xA0\x80"));      // surrogate
    EXPECT_FALSE(tvx::ini::IsValidUtf8("\xE4\xB8"));          // cut
    // Bytes that are neither UTF-8 nor GB18030 come out as replacement characters.
    EXPECT_TRUE(tvx::ini::IsValidUtf8(tvx::ini::DecodeText("K=\xFF\x30\x80")));
}


// ---- Decoding, one encoding per file ----

struct DecodeCase {
    const char* name;
    std::string bytes;
    // The one encoding chosen for the whole file; single lines or values are not decided
    // separately.
    tvx::ini::TextEncoding encoding;
    std::string text;
};

TEST(IniDecodeTest, OneEncodingPerFileAndStrayBytesStayStray) {
    const std::string gbLine = "Function=" + kGb18030Chinese + "\r\n";
    // "\xC3\xA9" is valid UTF-8 ("é") and, read as GB18030, two other characters.
    const std::string gbWithUtf8Pair = "[S]\r\nA=" + kGb18030Chinese + "\xC3\xA9\r\nB=" + kGb18030Chinese + "\r\n";
    std::string longUtf8;   // 200 Chinese characters, then one stray byte in a comment
    for (int i = 0; i < 200; ++i) longUtf8 += "中";
    // The rows fix how the choice is made and what it costs. A stray byte does not turn a UTF-8
    // file into GB18030; each such byte becomes U+FFFD, the bytes EF BF BD, so a four-byte GB18030
    // value in a UTF-8 file gives four of them. In a GB18030 file, on the other hand, the pair C3
    // A9 is read as the character 茅, even on a line that would be valid UTF-8 by itself.
    const DecodeCase cases[] = {
        {"pure ASCII", "[S]\r\nK=1\r\n", tvx::ini::TextEncoding::Utf8, "[S]\r\nK=1\r\n"},
        {"UTF-8", "[S]\r\nFunction=线性\r\n", tvx::ini::TextEncoding::Utf8, "[S]\r\nFunction=线性\r\n"},
        {"GB18030", "[S]\r\n" + gbLine, tvx::ini::TextEncoding::Gb18030, "[S]\r\nFunction=中文\r\n"},
        {"UTF-8 with one stray byte, few characters", "[S]\r\nFunction=线性\r\n; \xFF",
         tvx::ini::TextEncoding::Utf8, "[S]\r\nFunction=线性\r\n; \xEF\xBF\xBD"},
        {"UTF-8 with one stray byte among many characters", "K=" + longUtf8 + "\n; \x80\n",
         tvx::ini::TextEncoding::Utf8, "K=" + longUtf8 + "\n; \xEF\xBF\xBD\n"},
        {"GB18030 with a UTF-8-looking pair", gbWithUtf8Pair, tvx::ini::TextEncoding::Gb18030,
         "[S]\r\nA=中文茅\r\nB=中文\r\n"},
        {"UTF-8 with one value in GB18030", "[S]\r\nA=浮筒液位计\r\nB=" + kGb18030Chinese + "\r\nC=合格\r\n",
         tvx::ini::TextEncoding::Utf8, "[S]\r\nA=浮筒液位计\r\nB=\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\r\nC=合格\r\n"},
        {"GB18030 with a short line that is valid UTF-8 by chance",
         "[S]\r\nA=" + kGb18030Chinese + kGb18030Chinese + "\r\nB=\xC3\xA9\r\n", tvx::ini::TextEncoding::Gb18030,
         "[S]\r\nA=中文中文\r\nB=茅\r\n"},
    };
    for (const DecodeCase& c : cases) {
        // Starts with a value no case expects, so a call that leaves it unset fails the check
        // below.
        tvx::ini::TextEncoding chosen = tvx::ini::TextEncoding::Utf16;
        EXPECT_EQ(tvx::ini::DecodeText(c.bytes, &chosen), c.text) << c.name;
        EXPECT_EQ(chosen, c.encoding) << c.name;
    }
}

// ---- Shared parsed copies ----

TEST_F(IniTest, ReadersSeeEveryChangeOfTheFile) {
    WriteBytes(File(), "[A]\nx=1\n");
    EXPECT_EQ(tvx::ini::ReadString(File(), "A", "x", "D", kBuf), "1");
    // Same size, written in place at once: the copy read within the same
    // timestamp tick is not trusted.
    WriteBytes(File(), "[A]\nx=2\n");
    EXPECT_EQ(tvx::ini::ReadString(File(), "A", "x", "D", kBuf), "2");
    // Same size and an old modification time again, but another file in its place.
    const fs::path other = File("other.ini");
    WriteBytes(other, "[A]\nx=3\n");
    // The rename puts a different file under the old name. Size and time may look the same, so the
    // cached copy has to be tied to the file's identity as well.
    fs::rename(other, File());
    EXPECT_EQ(tvx::ini::ReadString(File(), "A", "x", "D", kBuf), "3");
    // Our own write drops the copy.
    ASSERT_EQ(tvx::ini::WriteString(File(), "A", "x", "4"), IniStatus::Ok);
    EXPECT_EQ(tvx::ini::ReadString(File(), "A", "x", "D", kBuf), "4");
    // A cached copy must not outlive its file: once the file is removed, the answer is the default
    // and not the last known value.
    fs::remove(File());
    EXPECT_EQ(tvx::ini::ReadString(File(), "A", "x", "D", kBuf), "D");
}

// The whole document is what the readers read: it follows every change of
// the file, there is none for a missing file, and a file spelt in another
// case is found as the readers find it.
TEST_F(IniTest, TheWholeDocumentIsWhatTheReadersRead) {
    WriteBytes(File(), "[A]\nx=1\n");
    const std::shared_ptr<const tvx::ini::IniDocument> first = tvx::ini::ReadDocument(File());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Get("a", "X"), "1");
    EXPECT_EQ(tvx::ini::ReadString(File(), "A", "x", "D", kBuf), "1");

    struct Case {
        const char* what;
        // Returns nothing because ASSERT_EQ, used in one of the lambdas, leaves its function with
        // a bare return. Such a failure ends only the lambda; the loop goes on to the checks.
        std::function<void()> change;
        std::optional<std::string> x;   // none: no document
    };
    const Case cases[] = {
        {"rewritten with another value", [this] { WriteBytes(File(), "[A]\nx=2\n"); }, "2"},
        {"written by the engine", [this] { ASSERT_EQ(tvx::ini::WriteString(File(), "A", "x", "3"), IniStatus::Ok); }, "3"},
        {"another file put in its place",
         [this] {
             WriteBytes(File("Other.INI"), "[A]\nx=4\n");
             fs::rename(File("Other.INI"), File());
         },
         "4"},
        {"removed", [this] { fs::remove(File()); }, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        const std::shared_ptr<const tvx::ini::IniDocument> doc = tvx::ini::ReadDocument(File());
        // Whether there is a document at all is settled first, so the next line can use the
        // pointer. Get returns an optional, which lets it be compared with c.x directly.
        ASSERT_EQ(static_cast<bool>(doc), c.x.has_value());
        if (doc) EXPECT_EQ(doc->Get("A", "x"), c.x);
        // ReadString has no way to say "no document", so the empty case is translated to the
        // default "D". Both ways of reading must agree after each change.
        EXPECT_EQ(tvx::ini::ReadString(File(), "A", "x", "D", kBuf), c.x.value_or("D"));
    }
    // A spelling of another case reads the same file.
    WriteBytes(File(), "[A]\nx=5\n");
    fs::path upper = File();
    upper.replace_filename("TEST.INI");
    const std::shared_ptr<const tvx::ini::IniDocument> doc = tvx::ini::ReadDocument(upper);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->Get("A", "x"), "5");
}

// ---- Failures are reported, read-only files are kept ----

class IniLogTest : public IniTest {
protected:
    void SetUp() override {
        // The text arrives as a view that need not live longer than the call, so it is copied into
        // a string. The sink holds this fixture's address and must be removed before the fixture
        // dies.
        tvx::ini::SetLogSink([this](std::string_view text) { log_.emplace_back(text); });
    }
    void TearDown() override {
        tvx::ini::SetLogSink({});
        // Overriding TearDown hides the base version, so the write hook is reset only because of
        // this call.
        IniTest::TearDown();
    }
    std::vector<std::string> log_;
};

// A rename needs rights on the folder, not on the file it replaces, so the system would let a
// read-only file be replaced. The engine has to look at the write bits itself, and that check also
// holds for a process with root's rights.
TEST_F(IniLogTest, AFileWithoutWriteBitIsNotReplacedEvenWithAllRights) {
    WriteBytes(File(), "[A]\nx=1\n");
    fs::permissions(File(), fs::perms::owner_read | fs::perms::group_read);
    EXPECT_EQ(tvx::ini::WriteString(File(), "A", "x", "2"), IniStatus::NotWritable);
    EXPECT_EQ(ReadBytes(File()), "[A]\nx=1\n");
    ASSERT_EQ(log_.size(), 1u);
    EXPECT_NE(log_[0].find(File().string()), std::string::npos);
    EXPECT_NE(log_[0].find("read-only"), std::string::npos);
    // Only the write bit changes between the two calls, so the success now shows that the refusal
    // came from this bit alone.
    fs::permissions(File(), fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(tvx::ini::WriteString(File(), "A", "x", "2"), IniStatus::Ok);
}

TEST_F(IniLogTest, AFailedWriteIsLoggedWithTheReason) {
    const fs::path file = dir_.path() / "no-such-folder" / "x.ini";
    EXPECT_EQ(tvx::ini::WriteString(file, "A", "k", "v"), IniStatus::WriteFailed);
    ASSERT_EQ(log_.size(), 1u);
    EXPECT_NE(log_[0].find(file.string()), std::string::npos);
    // The system's own wording is looked up at run time, because it can differ between C libraries
    // and languages.
    EXPECT_NE(log_[0].find(std::strerror(ENOENT)), std::string::npos);
}

TEST_F(IniLogTest, UnreadableIsToldApartFromMissing) {
    EXPECT_EQ(tvx::ini::CheckReadable(File()).access, tvx::ini::FileAccess::Missing);
    fs::create_directory(File());
    const tvx::ini::FileCheck dir = tvx::ini::CheckReadable(File());
    EXPECT_EQ(dir.access, tvx::ini::FileAccess::Unreadable);
    // On Linux a directory can be opened for reading and fails only at the read itself, with
    // EISDIR. An open that succeeds is therefore not enough to call a path readable.
    EXPECT_EQ(dir.Reason(), std::strerror(EISDIR));
    fs::remove(File());
    WriteBytes(File(), "[A]\nx=1\n");
    EXPECT_EQ(tvx::ini::CheckReadable(File()).access, tvx::ini::FileAccess::Readable);
    // A reader of an unreadable file logs it once, not at every text.
    fs::remove(File());
    fs::create_directory(File());
    EXPECT_EQ(tvx::ini::ReadString(File(), "A", "x", "D", kBuf), "D");
    EXPECT_EQ(tvx::ini::ReadString(File(), "A", "y", "D", kBuf), "D");
    // The count covers the whole test: two lookups of different keys add one line between them,
    // and the CheckReadable calls above add none.
    EXPECT_EQ(log_.size(), 1u);
}

// A leftover is removed only if it is both old and named like the engine's own files: a leading
// dot, the file name, ".tmp-" and six characters. fresh has the right name but could belong to a
// save still running, foreign has four characters at the end, and other lacks the leading dot.
TEST_F(IniTest, StaleTemporaryFilesOfTheEngineAreRemoved) {
    WriteBytes(File(), "[A]\nx=1\n");
    const fs::path stale = File(".test.ini.tmp-AbC123");
    const fs::path fresh = File(".test.ini.tmp-Zz9876");
    const fs::path foreign = File(".test.ini.tmp-keep");   // not the engine's pattern
    const fs::path other = File("notes.tmp-AbC123");
    for (const fs::path& p : {stale, fresh, foreign, other}) WriteBytes(p, "x");
    // Taken from the file clock, whose starting point may differ from that of the system clock.
    const auto old = fs::file_time_type::clock::now() - std::chrono::minutes(5);
    for (const fs::path& p : {stale, foreign, other}) fs::last_write_time(p, old);
    ASSERT_EQ(tvx::ini::WriteString(File(), "A", "x", "2"), IniStatus::Ok);
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(fresh));
    EXPECT_TRUE(fs::exists(foreign));
    EXPECT_TRUE(fs::exists(other));
    // A probe for room beside a file leaves nothing of its own and clears
    // what a killed save or probe left, as a save does.
    fs::last_write_time(fresh, old);
    EXPECT_TRUE(tvx::ini::CanWriteBeside(File("report.pdf")));
    EXPECT_FALSE(fs::exists(fresh));
    EXPECT_EQ(FolderEntries(dir_.path()),
              (std::vector<std::string>{".test.ini.tmp-keep", "notes.tmp-AbC123", "test.ini"}));
}

// A program folder of another user that this one may not search: every
// read and write fails as a failure naming the file, none takes the file
// for a missing one (which a writer would replace), none throws.
TEST_F(IniLogTest, AFolderThatCannotBeSearchedIsAFailureNamingTheFile) {
    const fs::path folder = File("closed");
    const fs::path file = folder / "Infor.sys";
    fs::create_directory(folder);
    WriteBytes(file, "[A]\nx=1\n");
    // Without the search right the names in the folder can still be listed, but no file in it can
    // be opened or even examined. A missing file and a closed one then look alike unless the error
    // code is checked.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_write);
    if (::access(file.c_str(), R_OK) == 0) {
        // Opened again before the test is left, since TempDir reopens only its top folder and
        // could not empty this one.
        fs::permissions(folder, fs::perms::owner_all);
        TAVRIX_SKIP_WITH_RIGHTS("running with rights that search any folder");
    }
    IniStatus status = IniStatus::Ok;
    int error = 0;
    EXPECT_FALSE(tvx::ini::IniDocument::Load(file, &status, &error));
    EXPECT_EQ(status, IniStatus::ReadFailed);
    EXPECT_EQ(error, EACCES);
    EXPECT_EQ(tvx::ini::CheckReadable(file).access, tvx::ini::FileAccess::Unreadable);
    EXPECT_EQ(tvx::ini::ReadString(file, "A", "x", "D", kBuf), "D");
    EXPECT_EQ(tvx::ini::WriteString(file, "A", "x", "2"), IniStatus::ReadFailed);
    // new.ini does not exist, but the engine cannot find that out in a closed folder. It has to
    // report the failed look and may not assume a new file.
    EXPECT_EQ(tvx::ini::WriteString(folder / "new.ini", "A", "x", "2"), IniStatus::ReadFailed);
    EXPECT_EQ(tvx::ini::DeleteKey(file, "A", "x"), IniStatus::ReadFailed);
    // Replacing a whole file needs none of the old content, so there is no read that could fail
    // and the error is one of writing.
    EXPECT_EQ(tvx::ini::WriteFileAtomically(file, "x"), IniStatus::WriteFailed);
    EXPECT_FALSE(tvx::ini::CanWriteBeside(file, &error));
    EXPECT_EQ(error, EACCES);
    ASSERT_FALSE(log_.empty());
    for (const std::string& line : log_) {
        // The calls above name two different files, so the lines are checked for the folder they
        // share, together with the system's reason.
        EXPECT_NE(line.find(folder.string()), std::string::npos) << line;
        EXPECT_NE(line.find(std::strerror(EACCES)), std::string::npos) << line;
    }
    // The rights return before the last checks, which have to open the file and list the folder.
    fs::permissions(folder, fs::perms::owner_all);
    EXPECT_EQ(ReadBytes(file), "[A]\nx=1\n");
    EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"Infor.sys"});
}

TEST(IniLogFileTest, TheStandardSinkAppendsToTheStateFolder) {
    TempDir dir;
    const char* old = std::getenv("XDG_STATE_HOME");
    // Copied at once, because setenv may invalidate the pointer from getenv. The optional also
    // remembers whether the variable was set at all, so an unset one is removed again and not left
    // empty.
    const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    ::setenv("XDG_STATE_HOME", dir.path().c_str(), 1);
    const fs::path file = tvx::ini::DefaultLogFile();
    // The environment belongs to the whole process, so it is restored as soon as the path is
    // known. The sink below gets that path as an argument and no longer depends on the variable.
    if (saved) ::setenv("XDG_STATE_HOME", saved->c_str(), 1); else ::unsetenv("XDG_STATE_HOME");
    EXPECT_EQ(file, dir.path() / "tavrix" / "tavrix.log");
    const tvx::ini::LogSink sink = tvx::ini::StandardLogSink(file);
    ::testing::internal::CaptureStderr();
    sink("first");
    sink("second");
    const std::string err = ::testing::internal::GetCapturedStderr();
    // The sink writes to two places: standard error, captured here, and the log file read next.
    EXPECT_NE(err.find("first"), std::string::npos);
    const std::string text = ReadBytes(file);
    EXPECT_NE(text.find("first\n"), std::string::npos);
    EXPECT_NE(text.find("second\n"), std::string::npos);
    // Each line stamped with the local date and time to the second.
    EXPECT_TRUE(std::regex_search(
        text, std::regex("(^|\n)\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2} first\n\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2} second\n$")))
        << text;
    // The new temporary folder has no "tavrix" inside, so the engine has created it, and with
    // access for the owner alone.
    EXPECT_EQ(fs::status(file.parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);
}

// A save reads the whole file, changes it and puts a new one in its place. If two such saves
// overlapped, the later one would bring back an older state and drop the other thread's key. Three
// threads make 120 saves to one file, each thread in its own section, so every lost update shows
// as a missing key.
TEST_F(IniTest, ConcurrentWritersLoseNothing) {
    constexpr int kPerThread = 40;
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t) {
        // The section number is captured by value, because the loop goes on changing t while the
        // thread runs.
        threads.emplace_back([this, t] {
            for (int i = 0; i < kPerThread; ++i) {
                tvx::ini::WriteString(File(), "S" + std::to_string(t), "K" + std::to_string(i), std::to_string(i));
            }
        });
    }
    // The keys are counted only after every writer has finished, and the threads use this fixture,
    // so they must end before it does.
    for (auto& th : threads) th.join();
    for (int t = 0; t < 3; ++t) {
        EXPECT_EQ(tvx::ini::ReadKeys(File(), "S" + std::to_string(t)).size(), static_cast<std::size_t>(kPerThread));
    }
}

}  // namespace

// A value a line break split, or one a cut file may end inside, is told
// apart from a whole one; the value itself reads as Get reads it.
TEST(IniCheckedReadTest, ASplitOrCutValueIsBroken) {
    struct Case {
        const char* name;
        std::string text;
        std::optional<std::string> value;
        bool broken;
    };
    const Case cases[] = {
        {"whole", "[A]\r\nk=25.000\r\nnext=1\r\n", "25.000", false},
        {"followed by a blank line and a comment", "[A]\r\nk=25.000\r\n\r\n; note\r\nx", "25.000", false},
        {"followed by a section", "[A]\r\nk=25.000\r\n[B]\r\n", "25.000", false},
        {"split by a line break", "[A]\r\nk=2\r\n5.000\r\nnext=1\r\n", "2", true},
        {"split by a bare line feed", "[A]\nk=2\n5.000\n", "2", true},
        {"the last line, the file ending with a line break", "[A]\r\nk=25.000\r\n", "25.000", false},
        {"the last line of a cut file", "[A]\r\nk=25.0", "25.0", true},
        {"missing", "[A]\r\nj=1\r\n", std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const tvx::ini::IniDocument doc = tvx::ini::IniDocument::Parse(c.text);
        // Starts as the opposite of the expected answer, so GetChecked has to set it in each case,
        // also when the key is missing.
        bool broken = !c.broken;
        EXPECT_EQ(doc.GetChecked("A", "k", broken), c.value);
        EXPECT_EQ(broken, c.broken);
        EXPECT_EQ(doc.Get("A", "k"), c.value);
    }
}

// A key added to a section whose last entry a stray line follows is read
// back whole: it never lands where the stray line would continue it.
TEST(IniCheckedReadTest, StrayLinesOfOneSectionGoAndItsValuesReadWhole) {
    tvx::ini::IniDocument doc = tvx::ini::IniDocument::Parse(
        "[A]\r\nx=1\r\n2\r\n; note\r\n\r\ny=3\nrest\n[B]\nz=4\nstray\n[A]\nlater\n");
    // The two lines are "2" after x=1 and "rest" after y=3; the comment and the blank line stay.
    // "later" stands in a second section [A] and stays too, since only the first section of a name
    // is meant.
    EXPECT_EQ(doc.RemoveStrayLines("a"), 2u);
    EXPECT_EQ(doc.Serialize(), "[A]\r\nx=1\r\n; note\r\n\r\ny=3\n[B]\nz=4\nstray\n[A]\nlater\n");
    bool broken = true;
    EXPECT_EQ(doc.GetChecked("A", "x", broken), "1");
    EXPECT_FALSE(broken);
    EXPECT_EQ(doc.GetChecked("A", "y", broken), "3");
    EXPECT_FALSE(broken);
    EXPECT_EQ(doc.RemoveStrayLines("missing"), 0u);
}

TEST(IniCheckedReadTest, AnAddedKeyIsNeverSplitByAStrayLineOfItsSection) {
    const char* texts[] = {
        "[A]\r\nj=1\r\nstray\r\n[B]\r\nx=1\r\n",
        "[A]\r\nstray\r\nother stray\r\n",
        "[A]\r\nj=1\r\nstray\r\n\r\n; note\r\n",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        tvx::ini::IniDocument doc = tvx::ini::IniDocument::Parse(text);
        ASSERT_EQ(doc.Set("A", "k", "1"), IniStatus::Ok);
        // Whether a stray line follows the new key shows only in the written text, so the document
        // is serialized and parsed again. Placed directly after j=1, the key would be followed by
        // "stray" and its value would count as broken.
        const tvx::ini::IniDocument again = tvx::ini::IniDocument::Parse(doc.Serialize());
        bool broken = true;
        EXPECT_EQ(again.GetChecked("A", "k", broken), std::optional<std::string>("1"));
        EXPECT_FALSE(broken);
        EXPECT_EQ(again.Get("B", "x"), doc.Get("B", "x"));
    }
}

// Every change of a document shows in its next lookup, a copy answers
// from its own lines, and the first section and key of a name still win.
TEST(IniDocumentTest, LookupsFollowEveryChangeAndEveryCopyAnswersForItself) {
    tvx::ini::IniDocument doc = tvx::ini::IniDocument::Parse(
        "k=before any section\r\n[A]\r\nk=1\r\nK=2\r\n[b]\r\nx=3\r\n[a]\r\nk=4\r\nn=5\r\n");
    EXPECT_EQ(doc.Get("a", "K"), std::optional<std::string>("1"));
    // n stands only in the second section [a], which lookups do not reach because the first
    // section of a name hides it.
    EXPECT_EQ(doc.Get("A", "n"), std::nullopt);
    EXPECT_EQ(doc.Sections(), (std::vector<std::string>{"A", "b"}));
    // Copied after the first lookups and before any change, so the checks at the end show whether
    // the copy still depends on the original.
    const tvx::ini::IniDocument before = doc;

    ASSERT_EQ(doc.Set("A", "k", "10"), IniStatus::Ok);
    ASSERT_EQ(doc.Set("A", "new", "11"), IniStatus::Ok);
    ASSERT_EQ(doc.Set("C", "y", "12"), IniStatus::Ok);
    EXPECT_EQ(doc.Get("A", "k"), std::optional<std::string>("10"));
    EXPECT_EQ(doc.Get("A", "new"), std::optional<std::string>("11"));
    EXPECT_EQ(doc.Get("B", "x"), std::optional<std::string>("3"));
    EXPECT_EQ(doc.Get("c", "Y"), std::optional<std::string>("12"));
    EXPECT_EQ(doc.Entries("A"), (std::vector<std::pair<std::string, std::string>>{{"k", "10"}, {"new", "11"}}));

    // Removes one line, not every line of that name: k=10 goes and the hidden K=2 becomes the
    // answer. A second call is needed before the key is gone.
    EXPECT_TRUE(doc.RemoveKey("A", "k"));
    EXPECT_EQ(doc.Get("A", "k"), std::optional<std::string>("2"));
    EXPECT_TRUE(doc.RemoveKey("A", "k"));
    EXPECT_EQ(doc.Get("A", "k"), std::nullopt);
    EXPECT_TRUE(doc.RemoveSection("b"));
    EXPECT_FALSE(doc.HasSection("B"));
    EXPECT_EQ(doc.Get("C", "y"), std::optional<std::string>("12"));
    // The second section [a] is still in the document but is not listed, because its name was
    // already given by the first.
    EXPECT_EQ(doc.Sections(), (std::vector<std::string>{"A", "C"}));

    EXPECT_EQ(before.Get("A", "k"), std::optional<std::string>("1"));
    EXPECT_EQ(before.Get("B", "x"), std::optional<std::string>("3"));
    EXPECT_FALSE(before.HasSection("C"));
    // Created empty and then assigned, so that copy assignment is tested and not the copy
    // constructor used above.
    tvx::ini::IniDocument assigned;
    assigned = doc;
    EXPECT_EQ(assigned.Get("A", "new"), std::optional<std::string>("11"));
}

// One document read by several threads at once, as the shared parsed copy
// of a file is.
TEST(IniDocumentTest, SeveralThreadsReadOneDocument) {
    std::string text = "[S]\r\n";
    for (int i = 0; i < 200; ++i) text += "k" + std::to_string(i) + "=" + std::to_string(i) + "\r\n";
    // const, so the threads can only look up. The names are asked for in another case than they
    // are stored in, which makes each lookup go through the matching without regard to case.
    const tvx::ini::IniDocument doc = tvx::ini::IniDocument::Parse(text);
    // The threads only count mismatches, and the count is atomic because they may add to it at the
    // same time. The result is checked once, after the join.
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                if (doc.Get("s", "K" + std::to_string(i)) != std::optional<std::string>(std::to_string(i))) ++wrong;
            }
        });
    }
    for (std::thread& r : readers) r.join();
    EXPECT_EQ(wrong.load(), 0);
}

// Unlike WriteString, the bytes go to disk exactly as given: the text has no final line break and
// gets none. A failed write must leave the earlier content, not a mixture of both.
TEST_F(IniTest, AWholeFileIsWrittenThroughATemporaryFileOrNotAtAll) {
    WriteBytes(File("record.txt"), "old");
    EXPECT_EQ(tvx::ini::WriteFileAtomically(File("record.txt"), "new\r\ntext"), IniStatus::Ok);
    EXPECT_EQ(ReadBytes(File("record.txt")), "new\r\ntext");
    // Breaks the second write off before its rename. TearDown removes the hook again.
    tvx::ini::testing::SetWriteHook([](tvx::ini::testing::WriteStage, const fs::path&) { return false; });
    EXPECT_EQ(tvx::ini::WriteFileAtomically(File("record.txt"), "newer"), IniStatus::WriteFailed);
    EXPECT_EQ(ReadBytes(File("record.txt")), "new\r\ntext");
    EXPECT_EQ(FolderEntries(dir_.path()), std::vector<std::string>{"record.txt"});
}

// Addresses and bit patterns: decimal as the integer reader reads it, or
// "0x" hexadecimal, whole and in range.
TEST(NumberText, AnIntegerIsDecimalOrZeroXHexadecimal) {
    struct Case {
        const char* text;
        std::optional<long long> value;
    };
    // Blanks and tabs around the number are accepted, a line feed is not. A leading zero does not
    // mean octal, so "0340" is 340. The whole text must be used up, which rules out "378h", "1e3"
    // and "0x1p4". A hexadecimal number too long for long long is refused and neither wrapped nor
    // clamped.
    const Case cases[] = {
        {"0x378", 0x378}, {"0X37a", 0x37A}, {" \t0xF8 ", 0xF8}, {"888", 888}, {"0", 0}, {"0x0", 0},
        {"0xFFFF", 0xFFFF}, {"+12", 12}, {"0340", 340},
        {"0x10000", std::nullopt}, {"-1", std::nullopt}, {"0x", std::nullopt}, {"0x-1", std::nullopt},
        {"-0x1", std::nullopt}, {"0x1p4", std::nullopt}, {"0x 1", std::nullopt}, {"378h", std::nullopt},
        {"1e3", std::nullopt}, {"", std::nullopt}, {"0x1\n", std::nullopt},
        {"0xFFFFFFFFFFFFFFFFFFFF", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Both ends belong to the range: 0 and 0xFFFF are accepted, -1 and 0x10000 are not.
        EXPECT_EQ(tvx::ini::ParseDecimalOrHexInteger(c.text, 0, 0xFFFF), c.value);
    }
    // The value 1 is in range and leading blanks are allowed, so the refusal comes from the length
    // of the text, here 1022 + 3 = 1025 characters.
    EXPECT_EQ(tvx::ini::ParseDecimalOrHexInteger(std::string(1022, ' ') + "0x1", 0, 1), std::nullopt);
}
