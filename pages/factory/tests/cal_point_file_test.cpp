// The calibration-point file and the range flag on their own: the keys
// written, what a load reads, a save written whole or not at all, and which
// flag texts tick the box or are refused.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tvx/ini/ini.h"
#include "tvx/plugin/field_text.h"
#include "tvx/pages/cal_point_file.h"
#include "tvx/pages/range_flag.h"
#include "tvx/plugin/testing/program_folder.h"

namespace tvx::pages {
namespace {

namespace fs = std::filesystem;
using plugin::testing::PrivateProgramFolder;

// Binary mode keeps each \r\n as stored, so comparisons are byte for byte. A file that cannot be
// opened reads as an empty text.
std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Gives each test a program folder of its own. The write hook is shared by the whole process, so
// TearDown clears it even when an ASSERT has left the test early.
class CalPointFileTest : public ::testing::Test {
protected:
    void TearDown() override { ini::testing::SetWriteHook({}); }
    // Joined without a separator, so the folder's path has to end in one.
    std::string File(const std::string& name) const { return folder.Path() + name; }
    PrivateProgramFolder folder;
};

// Fills the first n texts with multiples of ten and leaves the others empty: Numbered(3) holds
// "0.000", "10.000" and "20.000". n must not exceed the number of texts.
CalPointFile::Texts Numbered(int n) {
    CalPointFile::Texts t;
    for (int i = 0; i < n; ++i) t[static_cast<std::size_t>(i)] = std::to_string(10 * i) + ".000";
    return t;
}

TEST_F(CalPointFileTest, ASaveWritesTheCountAndAllFifteenKeys) {
    const std::string file = File("points.TXT");
    ASSERT_EQ(CalPointFile().Save(file, 3, Numbered(3)), ini::IniStatus::Ok);
    const auto doc = ini::IniDocument::Load(file);
    ASSERT_TRUE(doc);
    // The count plus fifteen points: unused points are written too, with empty values.
    EXPECT_EQ(doc->Keys("USERDATASTATE").size(), 16u);
    EXPECT_EQ(doc->Get("USERDATASTATE", "TRIMPOINT"), "3");
    EXPECT_EQ(doc->Get("USERDATASTATE", "DEMARCATEPRESS00"), "0.000");
    EXPECT_EQ(doc->Get("USERDATASTATE", "DEMARCATEPRESS02"), "20.000");
    EXPECT_EQ(doc->Get("USERDATASTATE", "DEMARCATEPRESS14"), "");
    const CalPointFile::Contents back = CalPointFile().Load(file);
    EXPECT_EQ(back.count, 3);
    // Holds only because the empty points are in the file: a key that is present but empty loads
    // as empty, whereas a missing one would load as "0.000".
    EXPECT_EQ(back.texts, Numbered(3));
}

// The stem given to the constructor replaces the pressure stem in every point key; the index is
// padded to two digits and starts at 00.
TEST_F(CalPointFileTest, AnotherStemNamesItsOwnKeys) {
    const CalPointFile flux("DEMARCATEFLUX");
    EXPECT_EQ(flux.PointKey(0), "DEMARCATEFLUX00");
    EXPECT_EQ(flux.PointKey(14), "DEMARCATEFLUX14");
    const std::string file = File("flux.txt");
    ASSERT_EQ(flux.Save(file, 2, Numbered(2)), ini::IniStatus::Ok);
    EXPECT_EQ(ini::IniDocument::Load(file)->Get("USERDATASTATE", "DEMARCATEFLUX01"), "10.000");
    // Both objects use the same section, so only the stem keeps the flux points from being read as
    // pressures.
    EXPECT_EQ(CalPointFile().Load(file).texts[1], "0.000") << "the pressure keys are not there";
}

// The count says three points but the file holds one; the load keeps that count and fills the gaps
// with the default instead of failing.
TEST_F(CalPointFileTest, ALoadReadsMissingKeysAsTheDefault) {
    const std::string file = File("short.txt");
    folder.Write("short.txt", "[USERDATASTATE]\r\nTRIMPOINT=3\r\nDEMARCATEPRESS00=12.5\r\n");
    const CalPointFile::Contents c = CalPointFile().Load(file);
    EXPECT_EQ(c.count, 3);
    EXPECT_EQ(c.texts[0], "12.5");
    EXPECT_EQ(c.texts[1], "0.000");
    EXPECT_EQ(c.texts[14], "0.000");
    // No file, or a file of another kind: no count.
    EXPECT_EQ(CalPointFile().Load(File("missing.txt")).count, 0);
    folder.Write("other.txt", "just some text\n");
    EXPECT_EQ(CalPointFile().Load(File("other.txt")).count, 0);
}

TEST_F(CalPointFileTest, ASaveKeepsTheRestOfAnExistingFile) {
    const std::string file = File("kept.txt");
    folder.Write("kept.txt", "; notes\r\n[OTHER]\r\nA=1\r\n[USERDATASTATE]\r\nTRIMPOINT=9\r\n");
    ASSERT_EQ(CalPointFile().Save(file, 2, Numbered(2)), ini::IniStatus::Ok);
    const std::string text = ReadAll(file);
    // rfind with position 0 is a starts-with test: the comment, the foreign section and the order
    // must stand unchanged, with TRIMPOINT going from 9 to 2 in place. The point keys that follow
    // are not compared.
    EXPECT_EQ(text.rfind("; notes\r\n[OTHER]\r\nA=1\r\n[USERDATASTATE]\r\nTRIMPOINT=2\r\n", 0), 0u) << text;
}

// Tries several causes of failure one after another on the same file; after each, the old bytes
// must still be there.
TEST_F(CalPointFileTest, AFailedSaveLeavesTheOldFileWhole) {
    const std::string file = File("old.txt");
    const std::string old = "[USERDATASTATE]\r\nTRIMPOINT=4\r\n";
    folder.Write("old.txt", old);
    // The disk fills up while the new text is written.
    ini::testing::SetWriteHook([](ini::testing::WriteStage, const fs::path&) { return false; });
    EXPECT_NE(CalPointFile().Save(file, 2, Numbered(2)), ini::IniStatus::Ok);
    // Cleared before the next saves, which would otherwise fail because of the hook and not for
    // the reason under test.
    ini::testing::SetWriteHook({});
    EXPECT_EQ(ReadAll(file), old);
    // A text with a line break would break the file: nothing is written.
    CalPointFile::Texts broken = Numbered(2);
    // Stored as it stands, this value would end its line early and open a section [X], with the
    // remaining points falling under it.
    broken[1] = "1\n[X]";
    EXPECT_EQ(CalPointFile().Save(file, 2, broken), ini::IniStatus::InvalidValue);
    EXPECT_EQ(ReadAll(file), old);
    // A read-only file is left alone.
    ASSERT_EQ(chmod(file.c_str(), 0444), 0);
    EXPECT_EQ(CalPointFile().Save(file, 2, Numbered(2)), ini::IniStatus::NotWritable);
    EXPECT_EQ(ReadAll(file), old);
    // A folder that does not exist.
    EXPECT_NE(CalPointFile().Save(File("no/such/folder.txt"), 2, Numbered(2)), ini::IniStatus::Ok);
}

TEST(LeadingInteger, ReadsTheCountAsTheFileWasMeant) {
    // Leading spaces and a sign are accepted, reading stops at the first character that is no
    // digit, and no digits give 0. So "2.9" is 2 without rounding, and values beyond an int stop
    // at its limits. The lowest int is written as a subtraction because 2147483648 does not fit an
    // int literal.
    const struct {
        const char* text;
        int value;
    } cases[] = {{"3", 3},   {" 15", 15},          {"0.000", 0},           {"2.9", 2},         {"-1", -1},
                 {"", 0},    {"abc", 0},           {"16x", 16},            {"99999999999", 2147483647},
                 {"+4", 4},  {"-99999999999", -2147483647 - 1}};
    for (const auto& c : cases) EXPECT_EQ(plugin::LeadingInteger(c.text), c.value) << c.text;
}

TEST_F(CalPointFileTest, AWhole0ClearsTheRangeFlagAndADamagedOneIsRefused) {
    const char* section = "TRIMPRESSTOMETER Kestrin_RP";
    EXPECT_EQ(RangeFlagPath(), folder.Path() + "Infor.sys");
    // The box is ticked by default, so a missing file is no error and brings no refusal.
    EXPECT_TRUE(ReadRangeFlag(section).ticked) << "no settings file";
    EXPECT_EQ(ReadRangeFlag(section).refusal, "");
    const std::string refused = "文件 Infor.sys 中的 nFlag 不是完整的数值，没有使用该文件的数据。";
    // Four outcomes: a whole zero, also "00" or with spaces around it, clears the flag; another
    // whole number ticks it; a missing key ticks it silently; an empty or malformed value ticks it
    // and brings the refusal.
    const struct {
        const char* line;
        bool ticked;
        bool refused;
    } cases[] = {{"nFlag=0", false, false},  {"nFlag = 0 ", false, false}, {"nFlag=00", false, false},
                 {"nFlag=1", true, false},   {"nFlag=2", true, false},     {"other=0", true, false},
                 {"nFlag=", true, true},     {"nFlag=0x1", true, true},    {"nFlag=1e0", true, true},
                 {"nFlag=0.000", true, true}, {"nFlag=off", true, true}};
    for (const auto& c : cases) {
        // Each case replaces the whole file, so none sees the line before it. The COM section in
        // front makes the reader find the flag by its section.
        folder.Write("Infor.sys", std::string("[COM port]\r\nCOM=3\r\n[") + section + "]\r\n" + c.line + "\r\n");
        const RangeFlag flag = ReadRangeFlag(section);
        EXPECT_EQ(flag.ticked, c.ticked) << c.line;
        EXPECT_EQ(flag.refusal, c.refused ? refused : "") << c.line;
        // This section is not in the file, so it must get the quiet default even while the other
        // section's flag is damaged.
        EXPECT_TRUE(ReadRangeFlag("TRIMPRESSTOMETER Lumvar").ticked) << "another plug-in's flag";
        EXPECT_EQ(ReadRangeFlag("TRIMPRESSTOMETER Lumvar").refusal, "");
    }
}

// The first write has to add the section, the second to change the value already there; the other
// settings must survive.
TEST_F(CalPointFileTest, WritingTheFlagKeepsTheSettings) {
    const char* section = "TRIMPRESSTOMETER Kestrin_RP";
    folder.Write("Infor.sys", "[COM port]\r\nCOM=3\r\n[LANGUAGE]\r\nLanguage=Chinese\r\n");
    ASSERT_TRUE(WriteRangeFlag(section, false));
    EXPECT_FALSE(ReadRangeFlag(section).ticked);
    // Compares the whole file: the new section goes to the end, after a blank line, and false is
    // stored as 0.
    EXPECT_EQ(folder.Read("Infor.sys"),
              "[COM port]\r\nCOM=3\r\n[LANGUAGE]\r\nLanguage=Chinese\r\n\r\n[TRIMPRESSTOMETER Kestrin_RP]\r\nnFlag=0\r\n");
    ASSERT_TRUE(WriteRangeFlag(section, true));
    EXPECT_TRUE(ReadRangeFlag(section).ticked);
    // Looks for the stored line itself, since a flag that had gone missing would also read as
    // ticked.
    EXPECT_NE(folder.Read("Infor.sys").find("nFlag=1\r\n"), std::string::npos);
}

}  // namespace
}  // namespace tvx::pages
