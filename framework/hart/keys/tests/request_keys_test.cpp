// The request keys come from the program folder's Keys.ini, with defaults.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tvx/hart/request_keys.h"

namespace tvx::hart {
namespace {

namespace fs = std::filesystem;

// Gives each test its own temporary folder. The loaded settings belong to the whole process, so
// they must be put back after each test, or a later one would see its predecessor's keys.
class KeysFolder : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "tavrix_keys_XXXXXX").string();
        // mkdtemp replaces the six X in place, so it needs the string's writable buffer, and
        // `tmpl` holds the real name afterwards.
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        folder = tmpl;
    }
    void TearDown() override {
        LoadRequestKeys(folder / "none");  // back to the defaults for the next test
        fs::remove_all(folder);
    }
    void Write(const std::string& text, const char* name = "Keys.ini") {
        // Binary mode keeps line ends and NUL bytes exactly as the test wrote them. The stream is
        // a temporary, so the file is closed before the next statement reads it, and a second call
        // replaces the old contents.
        std::ofstream(folder / name, std::ios::binary) << text;
    }
    fs::path folder;
};

// Mixed case, prefixes, commas, tabs and single digits are accepted. Refused are a wrong number of
// bytes, "A55A" without a separator, a third digit as in "100", a prefix without digits, and
// signs.
TEST(KeyPairText, ParsesTwoHexBytesAndRefusesEverythingElse) {
    struct Case {
        const char* text;
        bool ok;
        KeyPair pair;
    };
    const Case cases[] = {
        {"A5 5A", true, {0xA5, 0x5A}},   {"a5,5a", true, {0xA5, 0x5A}},  {"0x01 0xfF", true, {0x01, 0xFF}},
        {" 7\t 0 ", true, {0x07, 0x00}}, {"", false, {}},                {"A5", false, {}},
        {"A5 5A 00", false, {}},         {"A55A", false, {}},            {"G1 00", false, {}},
        {"100 00", false, {}},           {"0x 00", false, {}},           {"-1 00", false, {}},
    };
    for (const Case& c : cases) {
        // The marker value shows that a refused text leaves the output untouched, even when its
        // first byte was good, as in "A5 5A 00".
        KeyPair pair{0xEE, 0xEE};
        EXPECT_EQ(ParseKeyPair(c.text, pair), c.ok) << c.text;
        if (c.ok) EXPECT_EQ(pair, c.pair) << c.text;
        else EXPECT_EQ(pair, (KeyPair{0xEE, 0xEE})) << c.text;
    }
    // 0x0A must keep its leading zero.
    EXPECT_EQ(FormatKeyPair({0x0A, 0xB0}), "0A B0");
}

// The same rules with a count of one, so a second byte such as in "3C 00" is now an error.
TEST(KeyByteText, ParsesOneHexByteAndRefusesEverythingElse) {
    struct Case {
        const char* text;
        bool ok;
        std::uint8_t byte;
    };
    const Case cases[] = {{"3C", true, 0x3C}, {"0x3c", true, 0x3C}, {" 7 ", true, 0x07}, {"", false, 0},
                          {"3C 00", false, 0}, {"100", false, 0},   {"zz", false, 0}};
    for (const Case& c : cases) {
        std::uint8_t byte = 0xEE;
        EXPECT_EQ(ParseKeyByte(c.text, byte), c.ok) << c.text;
        EXPECT_EQ(byte, c.ok ? c.byte : 0xEE) << c.text;
    }
}

// Uses ReadRequestKeys, which does not change the loaded settings. A missing file is a normal case
// and must leave no problem text.
TEST_F(KeysFolder, WithoutAFileTheDefaultsStand) {
    const RequestKeys keys = ReadRequestKeys(folder);
    EXPECT_EQ(keys.requestGuard, (KeyPair{0x5A, 0x5A}));
    EXPECT_EQ(keys.copyGuard, (KeyPair{0xC3, 0x3C}));
    EXPECT_EQ(keys.excitationWriteKey, 0x55);
    EXPECT_EQ(keys.fenrowGuard, (KeyPair{0x6A, 0xA6}));
    EXPECT_TRUE(keys.problems.empty());
}

TEST_F(KeysFolder, TheFileSetsBothPairsFoundWhateverItsCase) {
    // The file name, the section and three of the keys differ in case from the names the program
    // asks for, and the lines end in CR LF; all entries must still be found.
    Write("[request keys]\r\nREQUESTGUARD=12 34\r\nCopyGuard=0x56,0x78\r\nexcitationwritekey=9A\r\n"
          "fenrowguard=BC DE\r\n",
          "keys.INI");
    const RequestKeys keys = LoadRequestKeys(folder);
    // The accessors are checked as well as the returned value, because they answer from the stored
    // copy.
    EXPECT_EQ(ExcitationWriteKey(), 0x9A);
    EXPECT_EQ(FenrowGuard(), (KeyPair{0xBC, 0xDE}));
    EXPECT_EQ(keys.requestGuard, (KeyPair{0x12, 0x34}));
    EXPECT_EQ(keys.copyGuard, (KeyPair{0x56, 0x78}));
    EXPECT_EQ(RequestGuard(), (KeyPair{0x12, 0x34}));
    EXPECT_EQ(CopyGuard(), (KeyPair{0x56, 0x78}));
}

TEST_F(KeysFolder, AnEntryThatIsNotTwoBytesIsRefusedAndTheDefaultUsed) {
    // Four ways to fail: no value at all, a character that is not a hexadecimal digit, two bytes
    // where one is wanted, and one where two are wanted.
    Write("[REQUEST KEYS]\nRequestGuard=\nCopyGuard=zz 00\nExcitationWriteKey=3C 3C\nFenrowGuard=12\n");
    const RequestKeys keys = LoadRequestKeys(folder);
    EXPECT_EQ(keys.requestGuard, (KeyPair{0x5A, 0x5A}));
    EXPECT_EQ(keys.copyGuard, (KeyPair{0xC3, 0x3C}));
    EXPECT_EQ(keys.excitationWriteKey, 0x55);
    EXPECT_EQ(keys.fenrowGuard, (KeyPair{0x6A, 0xA6}));
    EXPECT_EQ(FenrowGuard(), (KeyPair{0x6A, 0xA6}));
    // The size must be asserted before indexing. The indexes below follow the order in which
    // ReadRequestKeys reads the entries, not the order of the lines in the file.
    ASSERT_EQ(keys.problems.size(), 4u);
    EXPECT_EQ(keys.problems[3], "Keys.ini [REQUEST KEYS] FenrowGuard: \"12\" is not two bytes; 6A A6 is used");
    EXPECT_NE(keys.problems[2].find("not one byte; 55 is used"), std::string::npos);
    EXPECT_NE(keys.problems[1].find("CopyGuard"), std::string::npos);
    EXPECT_NE(keys.problems[1].find("C3 3C is used"), std::string::npos);
}

// The single-byte codes of the vortex parameter write and of the write
// protection: each from its own entry; a damaged one leaves its default and
// names itself, the others are still taken.
TEST_F(KeysFolder, TheSingleByteCodesOfTheFlowAndIndexedInstruments) {
    struct Case {
        const char* file;
        std::uint8_t vortex, lock, release;
        const char* problem;   // the entry refused, or ""
    };
    // A fresh object supplies the defaults, so the table need not repeat their numbers.
    const RequestKeys d;
    const Case cases[] = {
        {"", d.vortexParameterByte, d.writeLockCode, d.writeReleaseCode, ""},
        {"VortexParameterByte=0x11\nWriteLockCode=22\nWriteReleaseCode=33\n", 0x11, 0x22, 0x33, ""},
        {"VortexParameterByte=11 11\nWriteLockCode=22\nWriteReleaseCode=33\n", d.vortexParameterByte, 0x22, 0x33,
         "VortexParameterByte"},
        {"VortexParameterByte=11\nWriteLockCode=\nWriteReleaseCode=33\n", 0x11, d.writeLockCode, 0x33, "WriteLockCode"},
        {"VortexParameterByte=11\nWriteLockCode=22\nWriteReleaseCode=1FF\n", 0x11, 0x22, d.writeReleaseCode,
         "WriteReleaseCode"},
    };
    for (const Case& c : cases) {
        // Each round replaces the file, and the load replaces all settings, so a value from the
        // round before cannot make a check pass.
        Write(std::string("[REQUEST KEYS]\n") + c.file);
        const RequestKeys keys = LoadRequestKeys(folder);
        EXPECT_EQ(VortexParameterByte(), c.vortex) << c.file;
        EXPECT_EQ(WriteLockCode(), c.lock) << c.file;
        EXPECT_EQ(WriteReleaseCode(), c.release) << c.file;
        if (*c.problem == '\0') {
            EXPECT_TRUE(keys.problems.empty()) << c.file;
        } else {
            // ASSERT stops the test here when the list is empty, since the next lines read its
            // first element.
            ASSERT_EQ(keys.problems.size(), 1u) << c.file;
            // Searching for the name with ": " behind it ties the message to the refused entry.
            EXPECT_NE(keys.problems[0].find(std::string(c.problem) + ": "), std::string::npos) << keys.problems[0];
            EXPECT_NE(keys.problems[0].find("is not one byte"), std::string::npos) << keys.problems[0];
        }
    }
}

// A NUL, a line break inside an entry, or a file cut inside its last entry:
// the entry is refused as a whole, never its head taken.
TEST_F(KeysFolder, ADamagedEntryIsRefusedWhole) {
    // The length 74 is given because the text contains a NUL, at which a plain C string would end.
    // It covers the text up to the final 9, which has no line end after it.
    Write(std::string("[REQUEST KEYS]\nRequestGuard=12\0 34\nCopyGuard=56 78\r\n9\nExcitationWriteKey=9", 74));
    const RequestKeys keys = LoadRequestKeys(folder);
    const RequestKeys defaults;
    EXPECT_EQ(keys.requestGuard, defaults.requestGuard);
    // "56 78" would parse as a good pair by itself, so only the damage flag from the ini reader
    // can cause this refusal.
    EXPECT_EQ(keys.copyGuard, defaults.copyGuard) << "split by a line break";
    // A lone "9" is also a valid byte, 0x09. It is refused because the missing line end leaves
    // open whether more digits followed.
    EXPECT_EQ(keys.excitationWriteKey, defaults.excitationWriteKey) << "the file cut inside the entry";
    EXPECT_EQ(keys.problems.size(), 3u);
}

}  // namespace
}  // namespace tvx::hart
