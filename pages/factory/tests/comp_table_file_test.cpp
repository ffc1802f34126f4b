// The compensation-table file on its own: the keys written in their order
// with every row, what a load reads (missing keys, a third column it does
// not have), the count as a whole number, the refusal of a key a load needs
// that the file lacks or holds damaged, a save written whole or not at all.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tvx/ini/ini.h"
#include "tvx/pages/comp_table_file.h"
#include "tvx/plugin/testing/program_folder.h"

namespace tvx::pages {
namespace {

namespace fs = std::filesystem;

std::string CompFileText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class CompTableFileTest : public ::testing::Test {
protected:
    void TearDown() override { ini::testing::SetWriteHook({}); }
    fs::path File(const std::string& name) const { return fs::path(folder.Path()) / name; }
    // Three rows typed: temperatures -20, 10, 40 and densities 0.998, 0.990, 0.980.
    static std::vector<CompTableFile::Column> ThreeRows(int columns) {
        std::vector<CompTableFile::Column> table(static_cast<std::size_t>(columns));
        const char* values[3][3] = {{"-20.000", "10.000", "40.000"}, {"0.998", "0.990", "0.980"}, {"1", "2", "3"}};
        for (int c = 0; c < columns; ++c)
            for (int row = 0; row < 3; ++row) table[c][row] = values[c][row];
        return table;
    }
    plugin::testing::PrivateProgramFolder folder;
};

TEST_F(CompTableFileTest, ASaveWritesTheCountThenEveryRowOfEveryColumnInOrder) {
    const fs::path file = File("table.TXT");
    ASSERT_EQ(CompTableFile(2).Save(file, 3, ThreeRows(2)), ini::IniStatus::Ok);
    ini::testing::ClearReadCache();
    const std::string text = CompFileText(file);
    std::vector<std::string> keys = {"TRIMPOINT"};
    for (const char* stem : {"temperature", "WeightDensity"})
        for (int row = 0; row < 10; ++row) keys.push_back(CompTableFile::Key(stem[0] == 't' ? 0 : 1, row));
    std::size_t at = text.find("[TEMPTRIM]");
    ASSERT_NE(at, std::string::npos);
    for (const std::string& key : keys) {
        const std::size_t next = text.find(key + "=", at);
        ASSERT_NE(next, std::string::npos) << key;
        at = next;
    }
    EXPECT_EQ(text.find("LightDensity"), std::string::npos);
    EXPECT_EQ(ini::ReadString(file, "TEMPTRIM", "TRIMPOINT", "", 256), "3");
    EXPECT_EQ(ini::ReadString(file, "TEMPTRIM", "WeightDensity00", "?", 256), "0.998");
    EXPECT_EQ(ini::ReadString(file, "TEMPTRIM", "temperature09", "?", 256), "") << "empty rows are written";
}

TEST_F(CompTableFileTest, ALoadReadsTheTextsAsTheyStandAndAMissingKeyAsZero) {
    const fs::path file = File("table.TXT");
    ASSERT_EQ(CompTableFile(2).Save(file, 3, ThreeRows(2)), ini::IniStatus::Ok);
    ASSERT_EQ(ini::WriteString(file, "OTHER", "key", "kept"), ini::IniStatus::Ok);
    ASSERT_EQ(CompTableFile(2).Save(file, 4, ThreeRows(2)), ini::IniStatus::Ok);
    ASSERT_EQ(ini::WriteString(file, "TEMPTRIM", "temperature01", "abc"), ini::IniStatus::Ok);
    ini::testing::ClearReadCache();
    EXPECT_EQ(ini::ReadString(file, "OTHER", "key", "", 256), "kept") << "the rest of the file stays";

    const CompTableFile::Contents two = CompTableFile(2).Load(file);
    EXPECT_EQ(two.count, 4);
    ASSERT_EQ(two.table.size(), 2u);
    EXPECT_EQ(two.table[0][0], "-20.000");
    EXPECT_EQ(two.table[0][1], "abc") << "not validated on loading";
    EXPECT_EQ(two.table[1][2], "0.980");
    EXPECT_EQ(two.table[1][5], "");
    // A two-column file on a three-column page: the third column reads zero.
    const CompTableFile::Contents three = CompTableFile(3).Load(file);
    ASSERT_EQ(three.table.size(), 3u);
    for (const std::string& text : three.table[2]) EXPECT_EQ(text, "0.000");
    EXPECT_EQ(two.Refusal(), "");
    EXPECT_EQ(three.Refusal(), "文件 table.TXT 缺少 LightDensity00，没有使用该文件的数据。");
}

TEST_F(CompTableFileTest, AThreeColumnFileOnATwoColumnPageLeavesTheThirdAlone) {
    const fs::path file = File("three.TXT");
    ASSERT_EQ(CompTableFile(3).Save(file, 3, ThreeRows(3)), ini::IniStatus::Ok);
    ini::testing::ClearReadCache();
    EXPECT_EQ(ini::ReadString(file, "TEMPTRIM", "LightDensity02", "?", 256), "3");
    EXPECT_LT(CompFileText(file).find("WeightDensity09"), CompFileText(file).find("LightDensity00"));
    EXPECT_EQ(CompTableFile(2).Load(file).table.size(), 2u);
}

TEST_F(CompTableFileTest, AFileThatIsMissingOrHasNoCountLoadsNone) {
    const CompTableFile::Contents missing = CompTableFile(2).Load(File("none.TXT"));
    EXPECT_EQ(missing.count, 0);
    EXPECT_EQ(missing.table[0][0], "0.000");
    const fs::path file = File("nocount.TXT");
    ASSERT_EQ(ini::WriteString(file, "TEMPTRIM", "temperature00", "5"), ini::IniStatus::Ok);
    ini::testing::ClearReadCache();
    EXPECT_EQ(CompTableFile(2).Load(file).count, 0);
    EXPECT_EQ(CompTableFile(2).Load(file).Refusal(), "文件 nocount.TXT 缺少 TRIMPOINT，没有使用该文件的数据。");
    // Gone between the dialog and the load: named, nothing of it used.
    EXPECT_EQ(missing.Refusal(), "文件 none.TXT 无法读取");
    EXPECT_EQ(missing.Refusal(0), "文件 none.TXT 无法读取");
}

// The count is a whole decimal integer or the load is refused by name;
// never the head of a longer text ("3e38" is no 3).
TEST_F(CompTableFileTest, TheCountIsAWholeNumberOrTheLoadIsRefused) {
    struct Case {
        std::string text;
        int count;
        bool refused;
    };
    const Case cases[] = {{"3", 3, false},      {" 3 ", 3, false},   {"12", 12, false},  {"3.5", 0, true},
                          {"3e38", 0, true},    {"+4x", 0, true},    {"abc", 0, true},   {"", 0, true},
                          {std::string("1\0" "2", 3), 0, true},      {"1e3", 0, true},   {"99999999999", 0, true},
                          {"0x3", 0, true}};
    const fs::path file = File("count.TXT");
    for (const Case& c : cases) {
        ASSERT_EQ(CompTableFile(2).Save(file, 3, ThreeRows(2)), ini::IniStatus::Ok);
        std::string text = CompFileText(file);
        text.replace(text.find("TRIMPOINT=3"), 11, "TRIMPOINT=" + c.text);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
        ini::testing::ClearReadCache();
        const CompTableFile::Contents loaded = CompTableFile(2).Load(file);
        EXPECT_EQ(loaded.count, c.count) << c.text;
        EXPECT_EQ(loaded.Refusal(), c.refused ? "文件 count.TXT 中的 TRIMPOINT 不是完整的数值，没有使用该文件的数据。" : "")
            << c.text;
    }
    // A count of 2 to 10 needs its rows; a row past the count does not.
    ASSERT_EQ(ini::WriteString(file, "TEMPTRIM", "TRIMPOINT", "4"), ini::IniStatus::Ok);
    ASSERT_EQ(ini::DeleteKey(file, "TEMPTRIM", "WeightDensity03"), ini::IniStatus::Ok);
    ini::testing::ClearReadCache();
    EXPECT_EQ(CompTableFile(2).Load(file).Refusal(), "文件 count.TXT 缺少 WeightDensity03，没有使用该文件的数据。");
    ASSERT_EQ(ini::WriteString(file, "TEMPTRIM", "TRIMPOINT", "3"), ini::IniStatus::Ok);
    ini::testing::ClearReadCache();
    EXPECT_EQ(CompTableFile(2).Load(file).Refusal(), "");
}

TEST_F(CompTableFileTest, ASaveThatFailsLeavesTheOldFileAndSaysSo) {
    const fs::path file = File("table.TXT");
    ASSERT_EQ(CompTableFile(2).Save(file, 3, ThreeRows(2)), ini::IniStatus::Ok);
    const std::string before = CompFileText(file);
    ini::testing::SetWriteHook([](ini::testing::WriteStage, const fs::path&) { return false; });
    EXPECT_NE(CompTableFile(2).Save(file, 5, ThreeRows(2)), ini::IniStatus::Ok);
    ini::testing::SetWriteHook({});
    EXPECT_EQ(CompFileText(file), before);
    // A folder that is not there, and a text with a line break.
    EXPECT_NE(CompTableFile(2).Save(File("no folder") / "t.TXT", 2, ThreeRows(2)), ini::IniStatus::Ok);
    std::vector<CompTableFile::Column> broken = ThreeRows(2);
    broken[1][0] = "1\n[X]";
    EXPECT_NE(CompTableFile(2).Save(file, 2, broken), ini::IniStatus::Ok);
    EXPECT_EQ(CompFileText(file), before);
}

}  // namespace
}  // namespace tvx::pages
