// The record reader: each kind of read against the damages a file suffers,
// the refusal naming the file and the first key that is missing or
// damaged, and a key with a default of its own read only when present.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tvx/ini/ini.h"
#include "tvx/plugin/record_reader.h"

namespace tvx::plugin {
namespace {

const std::string kMissing = "文件 a.ini 缺少 V，没有使用该文件的数据。";
const std::string kBroken = "文件 a.ini 中的 V 不是完整的数值，没有使用该文件的数据。";

struct ReadCase {
    const char* what;
    std::string file;   // the whole file: "[S]\r\n" then this
    std::optional<double> number;
    std::optional<int> count;
    std::optional<std::string> text;
    std::string refusal;   // of a number read
    bool textDamaged = false;   // a whole text read refuses it too
};

TEST(RecordReader, ReadsOnlyWholeValuesAndNamesTheFirstBadKey) {
    const std::string tooLong(1100, '7');
    const ReadCase cases[] = {
        {"a number", "V=12\r\n", 12.0, 12, "12", ""},
        {"blanks around", "V=  -3.5 \r\n", -3.5, std::nullopt, "-3.5", ""},
        {"a fraction is no count", "V=3.5\r\n", 3.5, std::nullopt, "3.5", ""},
        {"missing", "W=1\r\n", std::nullopt, std::nullopt, std::nullopt, kMissing},
        {"a damaged key name", "V\x01=1\r\n", std::nullopt, std::nullopt, std::nullopt, kMissing},
        {"empty", "V=\r\n", std::nullopt, std::nullopt, "", kBroken},
        {"a NUL inside", std::string("V=1\0" "2\r\n", 7), std::nullopt, std::nullopt, std::string("1\0" "2", 3), kBroken},
        {"a line break inside", "V=1\r\n0.000\r\n", std::nullopt, std::nullopt, "1", kBroken, true},
        {"the file cut in the value", "V=1", std::nullopt, std::nullopt, "1", kBroken, true},
        {"trailing text", "V=12abc\r\n", std::nullopt, std::nullopt, "12abc", kBroken},
        {"1e40", "V=1e40\r\n", std::nullopt, std::nullopt, "1e40", kBroken},
        {"3e38 as a count", "V=3e38\r\n", 3e38, std::nullopt, "3e38", ""},
        {"hexadecimal", "V=0x1p4\r\n", std::nullopt, std::nullopt, "0x1p4", kBroken},
        {"nan", "V=nan\r\n", std::nullopt, std::nullopt, "nan", kBroken},
        {"overlong", "V=" + tooLong + "\r\n", std::nullopt, std::nullopt, tooLong.substr(0, 1023), kBroken, true},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.what);
        const ini::IniDocument doc = ini::IniDocument::Parse("[S]\r\n" + c.file);
        RecordReader numbers(doc, "a.ini", "S");
        EXPECT_EQ(numbers.Number("V"), c.number);
        EXPECT_EQ(numbers.Refusal(), c.refusal);
        RecordReader counts(doc, "a.ini", "S");
        EXPECT_EQ(counts.Count("V"), c.count);
        RecordReader texts(doc, "a.ini", "S");
        EXPECT_EQ(texts.Text("V"), c.text);
        // A text is damaged only when missing, split or cut; a whole text
        // also when the buffer would cut it.
        RecordReader whole(doc, "a.ini", "S");
        whole.WholeText("V");
        EXPECT_EQ(whole.Refusal(), c.refusal == kMissing ? kMissing : c.textDamaged ? kBroken : "");
    }
}

TEST(RecordReader, TheRefusalNamesTheFirstKeyReadOrNeeded) {
    const ini::IniDocument doc = ini::IniDocument::Parse("[S]\r\nA=1\r\nB=x\r\nD=0\r\nE=2\r\n");
    RecordReader reader(doc, "t.txt", "S");
    EXPECT_EQ(reader.Count("A"), 1);
    EXPECT_EQ(reader.Count("B"), std::nullopt);
    EXPECT_EQ(reader.Count("C"), std::nullopt);
    EXPECT_EQ(reader.Flag("D"), false);
    EXPECT_EQ(reader.Flag("E"), true);
    EXPECT_EQ(reader.Refusal(), "文件 t.txt 中的 B 不是完整的数值，没有使用该文件的数据。");
    const std::vector<std::string> needed = {"A", "C", "B"};
    EXPECT_EQ(reader.Refusal(needed), "文件 t.txt 缺少 C，没有使用该文件的数据。");
    const std::vector<std::string> fine = {"A", "D"};
    EXPECT_EQ(reader.Refusal(fine), "");
    EXPECT_EQ(reader.MissingKeys(), (std::vector<std::string>{"C"}));
    EXPECT_EQ(reader.BrokenKeys(), (std::vector<std::string>{"B"}));
    // A key with a default of its own is read only when the file holds it.
    EXPECT_FALSE(reader.Has("Z"));
    EXPECT_TRUE(reader.Has("B"));
}

TEST(RecordReader, AFileThatIsNotThereHoldsNothingAndRefusesNothing) {
    RecordReader reader(std::filesystem::path("/nonexistent folder/none.ini"), "S");
    EXPECT_FALSE(reader.HasFile());
    EXPECT_EQ(reader.Number("V"), std::nullopt);
    EXPECT_EQ(reader.Refusal(), "");
    EXPECT_EQ(reader.FileName(), "none.ini");
}

}  // namespace
}  // namespace tvx::plugin
