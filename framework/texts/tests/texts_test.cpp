/*
 * Checks the language-file, warning-text, INI and device-table lookups of tvx::texts against real
 * files. The fixture points TAVRIX_PROGRAM_DIR at a fresh temporary folder and records what the
 * message sink receives; the tests write their files there, then compare returned texts and
 * messages. The loaded language, warning texts, sink and message count live in the library,
 * outside the fixture. A test therefore loads a language before reading its texts, and compares
 * the count with a value taken at its start.
 */
#include "tvx/texts/texts.h"

#include <gtest/gtest.h>

#include <cstring>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace tvx::texts;

namespace {

// Parent folders are made first because ofstream does not create them. Binary mode keeps \r\n as
// given, and trunc drops all earlier content.
void WriteBytes(const fs::path& file, std::string_view bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Reads without newline conversion so that exact file bytes can be compared; a file that cannot be
// opened gives an empty string.
std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Has CRLF line ends and both IDW_WARING1 and IDW_WARING2. The \\n in the last value is a
// backslash and the letter n in the file, not a line break.
const char kChineseFile[] =
    "[WARING]\r\n"
    "IDW_WARNTITLE=警告\r\n"
    "IDW_WARING1=读取失败\r\n"
    "IDW_WARING2=写入失败\r\n"
    "[IDD_DIALOG1_1]\r\n"
    "IDC_STATIC1=设备信息\r\n"
    "IDC_STATIC2=第一行\\n第二行\r\n";

// Has bare LF line ends, and leaves out IDW_WARING2 to IDW_WARING5 so that a gap before
// IDW_WARING6 can be checked.
const char kEnglishFile[] =
    "[WARING]\n"
    "IDW_WARNTITLE=Warning\n"
    "IDW_WARING1=Read failed\n"
    "IDW_WARING6=Six\n"
    "[IDD_DIALOG1_1]\n"
    "IDC_STATIC1=Device information\n"
    "IDC_STATIC2=First line\\nsecond line\n";

// Each test runs against its own program folder.
class TextsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Copied into a string because the later setenv may invalidate the pointer that getenv
        // returned.
        if (const char* old = std::getenv("TAVRIX_PROGRAM_DIR")) saved_ = old;
        std::string tmpl = (fs::temp_directory_path() / "tvx-texts-XXXXXX").string();
        // mkdtemp overwrites the XXXXXX in place, so it needs a writable buffer, and dir_ can be
        // taken only afterwards.
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        ::setenv("TAVRIX_PROGRAM_DIR", dir_.c_str(), 1);
        // The sink captures this, so it must be removed before the fixture is destroyed.
        SetMessageSink([this](std::string_view text) { messages_.emplace_back(text); });
    }
    void TearDown() override {
        SetMessageSink({});
        if (saved_) {
            ::setenv("TAVRIX_PROGRAM_DIR", saved_->c_str(), 1);
        } else {
            ::unsetenv("TAVRIX_PROGRAM_DIR");
        }
        std::error_code ec;
        // The error_code overload keeps a failed cleanup from throwing out of TearDown.
        fs::remove_all(dir_, ec);
    }
    void WriteLanguageFiles() {
        WriteBytes(dir_ / "Language/CHINESE/Kestrin_RP_CH.INI", kChineseFile);
        WriteBytes(dir_ / "Language/ENGLISH/Kestrin_RP_EN.INI", kEnglishFile);
    }
    std::string Folder() const { return dir_.string() + "/"; }

    fs::path dir_;
    // Empty means the variable was not set, which TearDown restores with unsetenv; a variable set
    // to an empty string is kept as such.
    std::optional<std::string> saved_;
    std::vector<std::string> messages_;
};

TEST_F(TextsTest, ProgramFolderFollowsTheEnvironmentWithTrailingSlash) {
    EXPECT_EQ(ProgramFolder(), Folder());
    ::setenv("TAVRIX_PROGRAM_DIR", (dir_.string() + "/").c_str(), 1);
    // A folder that already ends in a slash does not get a second one.
    EXPECT_EQ(ProgramFolder(), Folder());
    ::unsetenv("TAVRIX_PROGRAM_DIR");
    // With the variable unset, the folder is that of the running executable. Cutting at rfind + 1
    // keeps the slash: /a/b/test gives /a/b/.
    const std::string exe = fs::read_symlink("/proc/self/exe").string();
    EXPECT_EQ(ProgramFolder(), exe.substr(0, exe.rfind('/') + 1));
}

TEST_F(TextsTest, LanguageFileFollowsTheLanguageId) {
    EXPECT_EQ(LanguageFilePath(0, "Kestrin_RP"), Folder() + "Language/CHINESE/Kestrin_RP_CH.INI");
    EXPECT_EQ(LanguageFilePath(1, "Kestrin_RP"), Folder() + "Language/ENGLISH/Kestrin_RP_EN.INI");
    // Id 2 selects the same English file as id 1.
    EXPECT_EQ(LanguageFilePath(2, "Kestrin_RP"), Folder() + "Language/ENGLISH/Kestrin_RP_EN.INI");
    EXPECT_EQ(LanguageFilePath(0, "Lumvar"), Folder() + "Language/CHINESE/Lumvar_CH.INI");

    WriteLanguageFiles();
    ASSERT_TRUE(LoadLanguageFile(0, "Kestrin_RP"));
    EXPECT_EQ(GetLangText("IDD_DIALOG1_1", "IDC_STATIC1"), "设备信息");
    ASSERT_TRUE(LoadLanguageFile(1, "Kestrin_RP"));
    EXPECT_EQ(GetLangText("IDD_DIALOG1_1", "IDC_STATIC1"), "Device information");
    ASSERT_TRUE(LoadLanguageFile(2, "Kestrin_RP"));
    // Section and key names match without regard to case.
    EXPECT_EQ(GetLangText("idd_dialog1_1", "idc_static1"), "Device information");
    // Without arguments the path is that of the latest load.
    EXPECT_EQ(LanguageFilePath(), Folder() + "Language/ENGLISH/Kestrin_RP_EN.INI");
    EXPECT_TRUE(messages_.empty());
}

TEST_F(TextsTest, LangTextDefaultsAndLineBreaks) {
    WriteLanguageFiles();
    ASSERT_TRUE(LoadLanguageFile(0, "Kestrin_RP"));
    EXPECT_EQ(GetLangText("IDD_DIALOG1_1", "IDC_MISSING"), "Not found");
    EXPECT_EQ(GetLangText("NO_SECTION", "IDC_STATIC1"), "Not found");
    EXPECT_EQ(GetLangText("IDD_DIALOG1_1", "IDC_STATIC2"), "第一行\n第二行");
    // Each backslash directly followed by n becomes a line break. In the pair before the second n,
    // the first backslash is followed by a backslash and stays, so doubling does not escape the
    // sequence; the lone one at the end stays too.
    EXPECT_EQ(ExpandLineBreaks("a\\nb\\\\nc\\"), "a\nb\\\nc\\");
    EXPECT_EQ(ExpandLineBreaks("\\N stays"), "\\N stays");
}

TEST_F(TextsTest, WarningTextsAreReadAtLoad) {
    WriteLanguageFiles();
    ASSERT_TRUE(LoadLanguageFile(1, "Kestrin_RP"));
    WarningTexts w = Warnings();
    EXPECT_EQ(w.warnTitle, "Warning");
    EXPECT_EQ(w.warning[0], "Read failed");
    // The index is the key's number less one: the absent IDW_WARING2 leaves the default in
    // warning[1], and IDW_WARING6 fills warning[5].
    EXPECT_EQ(w.warning[1], "Not found");
    EXPECT_EQ(w.warning[5], "Six");

    // They stay as read until the next load.
    WriteBytes(dir_ / "Language/ENGLISH/Kestrin_RP_EN.INI", "[WARING]\nIDW_WARING1=Changed\n");
    EXPECT_EQ(Warnings().warning[0], "Read failed");
    ASSERT_TRUE(LoadLanguageFile(0, "Kestrin_RP"));
    w = Warnings();
    EXPECT_EQ(w.warnTitle, "警告");
    EXPECT_EQ(w.warning[0], "读取失败");
    EXPECT_EQ(w.warning[1], "写入失败");
}

TEST_F(TextsTest, MissingLanguageFileReportsOnceAndEveryTextIsNotFound) {
    // The count carries over from earlier tests in the same process, so only differences from this
    // value are checked.
    const int before = MessageCount();
    EXPECT_FALSE(LoadLanguageFile(1, "Kestrin_RP"));
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0], "程序无法正常显示\n" + Folder() + "Language/ENGLISH/Kestrin_RP_EN.INI");
    EXPECT_EQ(GetLangText("IDD_DIALOG1_1", "IDC_STATIC1"), "Not found");
    EXPECT_EQ(GetLangText("WARING", "IDW_WARNTITLE"), "Not found");
    EXPECT_EQ(Warnings().warnTitle, "Not found");
    EXPECT_EQ(Warnings().warning[0], "Not found");
    // The lookups above fell back to their default without sending another message.
    EXPECT_EQ(messages_.size(), 1u);
    EXPECT_EQ(MessageCount(), before + 1);

    // Without a sink the message is still counted.
    SetMessageSink({});
    EXPECT_FALSE(LoadLanguageFile(0, "Kestrin_RP"));
    EXPECT_EQ(MessageCount(), before + 2);
}

// A language file that is there but cannot be read is not "missing": the
// message names it and says why.
TEST_F(TextsTest, AnUnreadableLanguageFileIsNamedWithTheReason) {
    // A folder under the file's name exists but fails to read with EISDIR. Unlike removed
    // permissions, this also fails for root.
    fs::create_directories(dir_ / "Language/CHINESE/Kestrin_RP_CH.INI");
    EXPECT_FALSE(LoadLanguageFile(0, "Kestrin_RP"));
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0], std::string(kMissingLanguageFileText) + "\n" + Folder() +
                                "Language/CHINESE/Kestrin_RP_CH.INI: " + std::strerror(EISDIR));
    EXPECT_EQ(GetLangText("WARING", "IDW_WARNTITLE"), "Not found");
}

// While the message is up (a box lets other windows run), the texts already
// come from the new language: the old file's texts are not shown under it.
TEST_F(TextsTest, TheMessageComesAfterTheNewLanguageIsInPlace) {
    WriteBytes(dir_ / "Language/CHINESE/Kestrin_RP_CH.INI", kChineseFile);
    ASSERT_TRUE(LoadLanguageFile(0, "Kestrin_RP"));
    std::string pathSeen, titleSeen, textSeen;
    // Replaces the fixture's sink and queries the library from inside the failing load, so the
    // strings hold the state at the moment of the message.
    SetMessageSink([&](std::string_view) {
        pathSeen = LanguageFilePath();
        titleSeen = Warnings().warnTitle;
        textSeen = GetLangText("IDD_DIALOG1_1", "IDC_STATIC1");
    });
    EXPECT_FALSE(LoadLanguageFile(1, "Kestrin_RP"));
    EXPECT_EQ(pathSeen, Folder() + "Language/ENGLISH/Kestrin_RP_EN.INI");
    EXPECT_EQ(titleSeen, "Not found");
    EXPECT_EQ(textSeen, "Not found");
}

TEST_F(TextsTest, LanguageFileFoundWhateverTheCaseOfItsName) {
    // Folders and file name are all lower-case here, unlike the path LanguageFilePath builds, so
    // an exact open would miss them on a case-sensitive file system.
    WriteBytes(dir_ / "language/english/kestrin_rp_en.ini", kEnglishFile);
    EXPECT_TRUE(LoadLanguageFile(1, "Kestrin_RP"));
    EXPECT_EQ(GetLangText("IDD_DIALOG1_1", "IDC_STATIC1"), "Device information");
    EXPECT_TRUE(messages_.empty());
}

TEST_F(TextsTest, GbLanguageFileReadsAsChinese) {
    // "[WARING]" / "IDW_WARNTITLE=中文" in GB18030.
    WriteBytes(dir_ / "Language/CHINESE/Kestrin_RP_CH.INI", "[WARING]\r\nIDW_WARNTITLE=\xD6\xD0\xCE\xC4\r\n");
    // The value's bytes are not valid UTF-8, since D0 cannot continue D6; they must be converted
    // from GB18030 to match the UTF-8 literal.
    ASSERT_TRUE(LoadLanguageFile(0, "Kestrin_RP"));
    EXPECT_EQ(Warnings().warnTitle, "中文");
}

TEST_F(TextsTest, IniTextDefaultsAndWrite) {
    const std::string file = Folder() + "Data.tva";
    // The two readers differ in their default: GetIniText gives "0.000", ReadIniText "Not Found".
    // The file does not exist yet; the first write below creates it.
    EXPECT_EQ(GetIniText("PRINT", "Title", file), "0.000");
    EXPECT_EQ(ReadIniText("PRINT", "Title", file), "Not Found");

    EXPECT_EQ(WriteIniText("PRINT", "Title", "校准报告", file), 1);
    EXPECT_EQ(WriteIniText("PRINT", "Precision", "0.075", file), 1);
    EXPECT_EQ(GetIniText("PRINT", "Title", file), "校准报告");
    EXPECT_EQ(ReadIniText("print", "precision", file), "0.075");
    EXPECT_EQ(GetIniText("PRINT", "People", file), "0.000");
    // New keys go to the end of their section, lines end in CRLF, and no byte order mark is
    // written.
    EXPECT_EQ(ReadBytes(file), "[PRINT]\r\nTitle=校准报告\r\nPrecision=0.075\r\n");

    // A line break is stored as backslash-n and read back as a line break.
    EXPECT_EQ(WriteIniText("PRINT", "People", "A\r\nB\nC", file), 1);
    // The \r\n pair counts as one break, so the carriage return does not come back.
    EXPECT_EQ(GetIniText("PRINT", "People", file), "A\nB\nC");

    // Paths written with backslashes.
    EXPECT_EQ(WriteIniText("LANGUAGE", "Language", "English", Folder() + "sub\\Infor.sys"), 0);   // no folder yet
    // Writing creates a missing file but not a missing folder, so the same call succeeds only
    // after this step.
    fs::create_directory(dir_ / "sub");
    EXPECT_EQ(WriteIniText("LANGUAGE", "Language", "English", Folder() + "sub\\Infor.sys"), 1);
    // Read with a forward slash to show that the backslash was taken as a separator, not as part
    // of a file name.
    EXPECT_EQ(ReadIniText("LANGUAGE", "Language", Folder() + "sub/Infor.sys"), "English");

    // An empty section name or file path is refused with 0.
    EXPECT_EQ(WriteIniText("", "Language", "English", file), 0);
    EXPECT_EQ(WriteIniText("S", "K", "v", ""), 0);
}

TEST_F(TextsTest, ReadsAreCutAt1023Bytes) {
    const std::string file = Folder() + "long.ini";
    WriteBytes(file, "[S]\nK=" + std::string(5000, 'x') + "\n");
    // The 5000-byte value comes back as its first 1023 bytes from both readers.
    EXPECT_EQ(GetIniText("S", "K", file), std::string(1023, 'x'));
    EXPECT_EQ(ReadIniText("S", "K", file), std::string(1023, 'x'));
}

TEST_F(TextsTest, LookupDeviceName) {
    EXPECT_EQ(LookupDeviceName(0x85, 0x0A), "0.000");   // no table at all
    WriteBytes(dir_ / "DEVICE.CFG",
               "[MANUFACTURER 0x85]\r\n"
               "MANUFACTURER0x85=Maker\r\n"
               "DEVICE_TYPE0x0A=KRP-3051\r\n"
               "DEVICE_DLL0x0A=Kestrin_RP.dll\r\n"
               "device_type0x0b=lower-case key\r\n"
               "[MANUFACTURER 0x11]\r\n"
               "DEVICE_TYPE0x01=Other\r\n");
    // The section name has a blank before 0x; the key names have none.
    EXPECT_EQ(ManufacturerSection(0x85), "MANUFACTURER 0x85");
    EXPECT_EQ(DeviceTypeKey(0x0A), "DEVICE_TYPE0x0A");
    EXPECT_EQ(LookupDeviceName(0x85, 0x0A), "KRP-3051");
    // The key is built as DEVICE_TYPE0x0B and still finds the lower-case entry.
    EXPECT_EQ(LookupDeviceName(0x85, 0x0B), "lower-case key");
    EXPECT_EQ(LookupDeviceName(0x11, 0x01), "Other");
    EXPECT_EQ(LookupDeviceName(0x85, 0x0C), "0.000");   // no key
    EXPECT_EQ(LookupDeviceName(0x86, 0x0A), "0.000");   // no section
}

TEST_F(TextsTest, DeviceTableFoundInLowerCase) {
    // The table is found under a lower-case name too, and with bare LF line ends.
    WriteBytes(dir_ / "device.cfg", "[MANUFACTURER 0x85]\nDEVICE_TYPE0x0A=KRP-3051\n");
    EXPECT_EQ(LookupDeviceName(0x85, 0x0A), "KRP-3051");
}

}  // namespace
