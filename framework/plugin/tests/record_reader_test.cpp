// The record reader: each kind of read against the damages a file suffers,
// the refusal naming the file and the first key that is missing or
// damaged, and a key with a default of its own read only when present.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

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

TEST(RecordReader, AFileThatIsNotThereHoldsNothingAndNamesItself) {
    RecordReader reader(std::filesystem::path("/nonexistent folder/none.ini"), "S");
    EXPECT_FALSE(reader.HasFile());
    EXPECT_EQ(reader.Number("V"), std::nullopt);
    EXPECT_EQ(reader.Refusal(), "");
    EXPECT_EQ(reader.FileName(), "none.ini");
    EXPECT_EQ(reader.FileRefusal(), "文件 none.ini 无法读取");
    // A folder is no file either; a document handed in always is one.
    RecordReader folder(std::filesystem::temp_directory_path(), "S");
    EXPECT_FALSE(folder.FileRefusal().empty());
    const ini::IniDocument doc = ini::IniDocument::Parse("[S]\r\nV=1\r\n");
    EXPECT_EQ(RecordReader(doc, "a.ini", "S").FileRefusal(), "");
}

const std::string kBrokenText = "文件 a.ini 中的 V 不是完整的文本，没有使用该文件的数据。";

TEST(RecordReader, AFreeTextHoldsNoControlNorUndecodedCharacter) {
    struct TextCase {
        const char* what;
        std::string value;   // the bytes after "V=" in a UTF-8 file
        std::optional<std::string> text;
    };
    const TextCase cases[] = {
        {"Chinese", "仪表厂ABC", "仪表厂ABC"},
        {"blanks inside", "A B", "A B"},
        {"empty", "", ""},
        {"a NUL", std::string("仪\0表厂ABC", 10), std::nullopt},
        {"a tab inside", "A\tB", std::nullopt},
        {"a CR inside", "A\rB", std::nullopt},
        {"an escape", "A\x1B[0mB", std::nullopt},
        {"DEL", "A\x7F", std::nullopt},
        {"a C1 control", "A\xC2\x85" "B", std::nullopt},
        {"a stray byte", "仪\xFF表", std::nullopt},
        {"a cut character at the line's end", "合格\xE6\xA0", std::nullopt},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Enough Chinese around the value that the file stays UTF-8.
        const std::string file = "[S]\r\nA=仪表厂仪表厂仪表厂仪表厂仪表厂仪表厂仪表厂仪表厂仪表厂仪表厂仪表厂仪表厂\r\nV=" +
                                 c.value + "\r\nW=仪表厂\r\n";
        const ini::IniDocument doc = ini::IniDocument::Parse(ini::DecodeText(file));
        RecordReader reader(doc, "a.ini", "S");
        EXPECT_EQ(reader.FreeText("V"), c.text);
        EXPECT_EQ(reader.Refusal(), c.text ? "" : kBrokenText);
    }
    // Split by a line break, or missing: as every read.
    const ini::IniDocument split = ini::IniDocument::Parse("[S]\r\nV=仪表\r\n厂ABC\r\n");
    RecordReader splitReader(split, "a.ini", "S");
    EXPECT_EQ(splitReader.FreeText("V"), std::nullopt);
    EXPECT_EQ(splitReader.Refusal(), kBrokenText);
    RecordReader missing(split, "a.ini", "S");
    EXPECT_EQ(missing.FreeText("X"), std::nullopt);
    EXPECT_EQ(missing.Refusal(), "文件 a.ini 缺少 X，没有使用该文件的数据。");
}

// A scratch file of the test's own, removed at the end.
class RecordReaderScratch {
public:
    explicit RecordReaderScratch(std::string_view bytes)
        : path_(std::filesystem::temp_directory_path() /
                ("record_reader_" + std::to_string(::getpid()) + "_" + std::to_string(++counter_) + ".ini")) {
        std::ofstream(path_, std::ios::binary) << bytes;
    }
    ~RecordReaderScratch() { std::filesystem::remove(path_); }
    const std::filesystem::path& Path() const { return path_; }

private:
    static inline int counter_ = 0;
    std::filesystem::path path_;
};

TEST(RecordReader, AGb18030FileIsOneReadingAndACutUtf8LineInItIsRefused) {
    // "合格" in GB18030 and in UTF-8.
    const std::string gbPass = "\xBA\xCF\xB8\xF1";
    const std::string utf8Pass = "\xE5\x90\x88\xE6\xA0\xBC";
    {
        RecordReaderScratch legacy("[S]\r\nV=" + gbPass + "\r\nW=" + gbPass + gbPass + "\r\n");
        RecordReader reader(legacy.Path(), "S");
        EXPECT_EQ(reader.FreeText("V"), "合格");
        EXPECT_EQ(reader.FreeText("W"), "合格合格");
        EXPECT_EQ(reader.Refusal(), "");
    }
    {
        // A UTF-8 file whose only Chinese line was cut inside its last
        // character reads as GB18030 ("鍚堟牸"): refused, the rest kept.
        RecordReaderScratch cut("[S]\r\nA=1\r\nV=" + utf8Pass + utf8Pass.substr(0, 2) + "\r\nW=x\r\n");
        RecordReader reader(cut.Path(), "S");
        EXPECT_EQ(reader.FreeText("W"), "x");
        EXPECT_EQ(reader.FreeText("v"), std::nullopt);
        EXPECT_EQ(reader.Refusal(), "文件 " + cut.Path().filename().string() + " 中的 v 不是完整的文本，没有使用该文件的数据。");
        // The same line in another section is not this section's.
        RecordReader other(cut.Path(), "T");
        EXPECT_EQ(other.FreeText("V"), std::nullopt);
        EXPECT_TRUE(other.BrokenKeys().empty());
    }
}

TEST(RecordReader, AClosedSetTakesOnlyItsOwnTexts) {
    constexpr std::array<std::string_view, 2> kMedia{"气体", "液体"};
    struct SetCase {
        std::string value;
        std::optional<std::size_t> at;
    };
    const SetCase cases[] = {
        {"气体", 0}, {"液体", 1}, {" 液体 ", 1}, {"液", std::nullopt}, {std::string("气\0体", 7), std::nullopt},
        {"", std::nullopt}, {"气体x", std::nullopt},
    };
    for (const SetCase& c : cases) {
        SCOPED_TRACE(c.value);
        const ini::IniDocument doc = ini::IniDocument::Parse("[S]\r\nV=" + c.value + "\r\n");
        RecordReader reader(doc, "a.ini", "S");
        EXPECT_EQ(reader.OneOf("V", kMedia), c.at);
        EXPECT_EQ(reader.Refusal(), c.at ? "" : kBrokenText);
    }
}

TEST(RecordReader, AKeyWrittenTwiceInItsSectionIsNamedOnce) {
    const ini::IniDocument doc = ini::IniDocument::Parse(
        "[S]\r\nA=1\r\nb=2\r\n; B=comment\r\nB = 3\r\nA=4\r\nA=5\r\nC=6\r\n"
        "[T]\r\nC=7\r\n[s]\r\nC=8\r\n");
    RecordReader reader(doc, "a.ini", "S");
    // In file order, as spelled first; another section's key, and one of a
    // later section of the same name (which no read reaches), are no repeat.
    EXPECT_EQ(reader.RepeatedKeys(), (std::vector<std::string>{"b", "A"}));
    EXPECT_TRUE(RecordReader(doc, "a.ini", "T").RepeatedKeys().empty());
    EXPECT_TRUE(RecordReader(doc, "a.ini", "U").RepeatedKeys().empty());
}

}  // namespace
}  // namespace tvx::plugin
