/*
 * Saves and loads inspection templates through InspectionTemplateFile and checks the file, the
 * status, the refusal text and the record that come out. Most tests take one path: FreshTepRecord
 * supplies entries, SavedTemplate turns them into real file bytes, Replaced damages one spot,
 * WriteTemplate puts the result at File(), and Load reads it into a second record. The Quellan
 * form holds 97 keys and the Rostiv form 64 of the same keys, so several tests save with one form
 * and load with the other. Reads pass through a shared ini cache, which has to be cleared after a
 * file is written behind its back. A refused load must leave the record exactly as it was, so
 * those tests compare it with a copy taken before.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "inspection_test_folder.h"
#include "tvx/ini/ini.h"
#include "tvx/plugin/testing/damaged_files.h"
#include "tvx/pages/inspection/inspection_template.h"
#include "tavrix_rights.h"

namespace fs = std::filesystem;
using namespace tvx::pages::inspection;

namespace {

// A fresh record as the page starts it (measurement points, standard
// outputs, the verdict; everything else empty and clear).
InspectionEntries FreshTepRecord() {
    InspectionEntries entries;
    // The two id lists run in parallel: entry i of `points` belongs to entry i of `outputs`. The
    // outputs rise linearly as 4 + 16 × the point, so 25% goes with 8.000 and 75% with 16.000.
    const int points[] = {19011, 19012, 19013, 19014, 19015};
    const char* pointTexts[] = {"0%", "25%", "50%", "75%", "100%"};
    const int outputs[] = {19050, 19051, 19052, 19055, 19056};
    const char* outputTexts[] = {"4.000", "8.000", "12.000", "16.000", "20.000"};
    for (int i = 0; i < 5; ++i) {
        entries.texts[points[i]] = pointTexts[i];
        entries.texts[outputs[i]] = outputTexts[i];
    }
    // With the five points and five outputs this makes eleven filled texts; the first test lists
    // the same eleven as `filled`, so a change here needs one there.
    entries.texts[19229] = "合格";
    return entries;
}

// Gives each test its own folder, an empty read cache and the helpers that make, damage and write
// a template. The tests' files are written both by Save and by plain streams, and the streams do
// not go through the ini functions.
class InspectionTemplateTest : public ::testing::Test {
protected:
    // The cache outlives a single test, so it is emptied before each one; what an earlier test
    // read cannot answer for this test's files.
    void SetUp() override { tvx::ini::testing::ClearReadCache(); }
    // Only builds the path; the file exists once a test saves or writes it.
    fs::path File(const std::string& name = "record.tep") const { return folder_.Path() / name; }
    // The bytes of a Quellan template saved from `entries`.
    std::string SavedTemplate(const InspectionEntries& entries) const {
        const fs::path saved = File("saved.tep");
        // Save merges into a file that is already there and leaves foreign keys standing, so an
        // earlier saved.tep could add keys that `entries` does not account for.
        fs::remove(saved);
        // EXPECT and not ASSERT, because GoogleTest's ASSERT macros return without a value and
        // cannot stand in a function that returns a string.
        EXPECT_EQ(InspectionTemplateFile(saved).Save(QuellanInspectionFormat(), entries), TemplateStatus::Ok);
        // Binary, so that the line ends stay "\r\n" as stored; many replacements search for them.
        std::ifstream in(saved, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    void WriteTemplate(const std::string& bytes) const {
        // The stream is a temporary and closes at the end of this statement, so the bytes are in
        // the file before the cache is cleared on the next line.
        std::ofstream(File(), std::ios::binary | std::ios::trunc) << bytes;
        tvx::ini::testing::ClearReadCache();
    }
    // Changes the first occurrence only. When `from` is absent the test fails and the text comes
    // back unchanged, so a case cannot pass quietly on an undamaged file.
    static std::string Replaced(std::string text, const std::string& from, const std::string& to) {
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) text.replace(at, from.size(), to);
        return text;
    }

    // GoogleTest builds a new fixture for each test, so the folder is new each time and goes away
    // with the fixture.
    inspection_testing::TestFolder folder_;
};

}  // namespace

// The count is 87 text keys plus 10 box keys. Empty texts are written too, as a key with nothing
// after the "=", because a load refuses a template that lacks a key of its form.
TEST_F(InspectionTemplateTest, AFreshQuellanRecordSavesItsNinetySevenKeys) {
    const InspectionTemplateFile file(File());
    ASSERT_EQ(file.Save(QuellanInspectionFormat(), FreshTepRecord()), TemplateStatus::Ok);
    const auto entries = tvx::ini::ReadSection(File(), "TEMPLATE");
    // ASSERT, since the loops below index up to entries[96].
    ASSERT_EQ(entries.size(), 97u);
    EXPECT_EQ(entries[0], (std::pair<std::string, std::string>{"19057", ""}));
    const std::set<std::string> filled{"19011", "19012", "19013", "19014", "19015", "19050",
                                       "19051", "19052", "19055", "19056", "19229"};
    // The keys must stand in the order of kTemplateTexts. Values are checked here only for the
    // texts a fresh record leaves empty.
    for (std::size_t i = 0; i < 87; ++i) {
        EXPECT_EQ(entries[i].first, std::to_string(kTemplateTexts[i]));
        if (!filled.count(entries[i].first)) { EXPECT_EQ(entries[i].second, "") << entries[i].first; }
    }
    // The boxes follow the texts directly, at positions 87 to 96, and a clear box is stored as "0"
    // rather than left out.
    for (std::size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(entries[87 + i], (std::pair<std::string, std::string>{std::to_string(kTemplateBoxes[i]), "0"}));
    }
    // The loop above skipped the filled values; the two ends of each series and the verdict are
    // sampled here.
    EXPECT_EQ(tvx::ini::ReadString(File(), "TEMPLATE", "19011", "", 1024), "0%");
    EXPECT_EQ(tvx::ini::ReadString(File(), "TEMPLATE", "19015", "", 1024), "100%");
    EXPECT_EQ(tvx::ini::ReadString(File(), "TEMPLATE", "19050", "", 1024), "4.000");
    EXPECT_EQ(tvx::ini::ReadString(File(), "TEMPLATE", "19056", "", 1024), "20.000");
    EXPECT_EQ(tvx::ini::ReadString(File(), "TEMPLATE", "19229", "", 1024), "合格");
}

TEST_F(InspectionTemplateTest, ARostivSaveOverAQuellanTemplateKeepsTheStrokeKeys) {
    InspectionEntries quellan = FreshTepRecord();
    // 19073 and 19212 belong to the Quellan form only. They get texts that are not empty, so that
    // a Rostiv save that cleared or dropped them would show.
    quellan.texts[19073] = "0.10";
    quellan.texts[19212] = "0.100 %";
    // A foreign section is put in the file before the first save; it has to survive both saves.
    tvx::ini::WriteString(File(), "OTHER", "kept", "yes");
    const InspectionTemplateFile file(File());
    ASSERT_EQ(file.Save(QuellanInspectionFormat(), quellan), TemplateStatus::Ok);
    InspectionEntries rostiv = FreshTepRecord();
    rostiv.texts[19057] = "浮球";
    ASSERT_EQ(file.Save(RostivInspectionFormat(), rostiv), TemplateStatus::Ok);
    // The second save rewrites its 64 keys in place and leaves the other 33, so the count stays
    // 97.
    EXPECT_EQ(tvx::ini::ReadSection(File(), "TEMPLATE").size(), 97u);
    EXPECT_EQ(tvx::ini::ReadString(File(), "TEMPLATE", "19057", "", 1024), "浮球");
    EXPECT_EQ(tvx::ini::ReadString(File(), "TEMPLATE", "19073", "", 1024), "0.10");
    EXPECT_EQ(tvx::ini::ReadString(File(), "TEMPLATE", "19212", "", 1024), "0.100 %");
    EXPECT_EQ(tvx::ini::ReadString(File(), "OTHER", "kept", "", 1024), "yes");

    // Saved to a new file, the Rostiv form writes just its own 64 keys, which shows that the other
    // 33 above came from the earlier Quellan save.
    const InspectionTemplateFile fresh(File("rostiv.tep"));
    ASSERT_EQ(fresh.Save(RostivInspectionFormat(), FreshTepRecord()), TemplateStatus::Ok);
    EXPECT_EQ(tvx::ini::ReadSection(File("rostiv.tep"), "TEMPLATE").size(), 64u);
}

TEST_F(InspectionTemplateTest, TextsComeBackAsTyped) {
    InspectionEntries saved;
    // These texts hold what the file's own syntax is made of: a line break, outer blanks, quotes
    // and "=". A raw line break would split the entry, and a value split that way is refused on
    // loading, so Save has to store it in another form that Load turns back.
    saved.texts[19057] = "第一行\n第二行";
    saved.texts[19064] = "  缩进 ";
    saved.texts[19065] = "\"引号\"";
    saved.texts[19071] = "x17 ^p <b> & =";
    const InspectionTemplateFile file(File());
    ASSERT_EQ(file.Save(QuellanInspectionFormat(), saved), TemplateStatus::Ok);
    // Starts empty, so equal texts can only have come from the file.
    InspectionEntries loaded;
    ASSERT_EQ(file.Load(QuellanInspectionFormat(), loaded), TemplateStatus::Ok);
    for (int control : {19057, 19064, 19065, 19071}) EXPECT_EQ(loaded.Text(control), saved.Text(control)) << control;
}

// A Rostiv template has no stroke keys, yet the Quellan form accepts it and fills them with
// "0.000". That differs from a Quellan template that has lost one of them, which is refused as
// damaged.
TEST_F(InspectionTemplateTest, ARostivTemplateIntoQuellanSetsTheStrokesToTheDefault) {
    InspectionEntries rostiv = FreshTepRecord();
    rostiv.boxes[19168] = true;
    ASSERT_EQ(InspectionTemplateFile(File()).Save(RostivInspectionFormat(), rostiv), TemplateStatus::Ok);
    InspectionEntries record;
    // Filled beforehand, so the "0.000" below proves that the old text is replaced and not just
    // left.
    record.texts[19073] = "1.00";
    record.texts[19058] = "TAG";
    ASSERT_EQ(InspectionTemplateFile(File()).Load(QuellanInspectionFormat(), record), TemplateStatus::Ok);
    // The stroke texts are the tail of kTemplateTexts, from kFloatTemplateTextCount on.
    for (std::size_t i = kFloatTemplateTextCount; i < kTemplateTexts.size(); ++i) {
        EXPECT_EQ(record.Text(kTemplateTexts[i]), "0.000") << kTemplateTexts[i];
    }
    EXPECT_EQ(record.Text(19013), "50%");
    EXPECT_TRUE(record.Checked(19168));
    EXPECT_FALSE(record.Checked(19169));
    // 19058 is no template key, so a load leaves what the record had.
    EXPECT_EQ(record.Text(19058), "TAG");
}

TEST_F(InspectionTemplateTest, AQuellanTemplateIntoRostivLeavesTheStrokes) {
    InspectionEntries quellan = FreshTepRecord();
    quellan.texts[19090] = "25.00";
    ASSERT_EQ(InspectionTemplateFile(File()).Save(QuellanInspectionFormat(), quellan), TemplateStatus::Ok);
    // The file holds "25.00" for 19090, but the Rostiv form does not read that key, so "typed" has
    // to stay. 19011 is in both forms and shows that the load did take place.
    InspectionEntries record;
    record.texts[19090] = "typed";
    record.texts[19210] = "0.100 %";
    ASSERT_EQ(InspectionTemplateFile(File()).Load(RostivInspectionFormat(), record), TemplateStatus::Ok);
    EXPECT_EQ(record.Text(19090), "typed");
    EXPECT_EQ(record.Text(19210), "0.100 %");
    EXPECT_EQ(record.Text(19011), "0%");
}

TEST_F(InspectionTemplateTest, BoxValuesAndTheFieldsATemplateNeverTouches) {
    const std::string good = SavedTemplate(FreshTepRecord());
    // Both 1 and 2 count as checked, blanks around the number are ignored, and a plus sign is
    // allowed. A minus sign is not, even before 0; a later test has "-0" refused.
    const struct {
        const char* value;
        bool checked;
    } boxes[] = {{"2", true}, {"1", true}, {" 1 ", true}, {"0", false}, {"+0", false}};
    for (const auto& b : boxes) {
        SCOPED_TRACE(b.value);
        WriteTemplate(Replaced(good, "19175=0", std::string("19175=") + b.value));
        InspectionEntries record;
        // The box starts in the opposite state, so a load that skipped it would fail.
        record.boxes[19175] = !b.checked;
        // These six controls and the date are not part of a template; they must come through a
        // successful load unchanged.
        const int untouched[] = {19058, 19077, 19227, 19226, 19224, 19225};
        for (int control : untouched) record.texts[control] = "device " + std::to_string(control);
        record.year = 2024;
        record.month = 3;
        record.day = 5;
        ASSERT_EQ(InspectionTemplateFile(File()).Load(QuellanInspectionFormat(), record), TemplateStatus::Ok);
        EXPECT_EQ(record.Checked(19175), b.checked);
        EXPECT_FALSE(record.Checked(19181));
        EXPECT_EQ(record.Text(19013), "50%");
        for (int control : untouched) EXPECT_EQ(record.Text(control), "device " + std::to_string(control));
        // The date is packed into one number for a single comparison: 2024 × 10000 + 3 × 100 + 5 =
        // 20240305.
        EXPECT_EQ(record.year * 10000 + record.month * 100 + record.day, 20240305);
    }
}

// A template that lacks a key of its form, holds one split by a line break
// or cut short, or a box that is no whole integer, is refused naming the
// key (a damaged text as a text, a box as a number); the record keeps
// every entry it had.
TEST_F(InspectionTemplateTest, ADamagedTemplateIsRefusedByNameAndNothingChanges) {
    const std::string good = SavedTemplate(FreshTepRecord());
    const std::string half = good.substr(0, good.size() / 2);
    // The line the cut ends in: its value cut short, or its key cut or gone.
    const std::size_t lineStart = half.rfind("\r\n") + 2;
    // Decides which refusal to expect. If the half ends in "19013=5", the key is there and its
    // text is damaged; if it ends in "190", the key counts as missing.
    const bool inValue = half.find('=', lineStart) != std::string::npos;
    // Taken from the whole file, since the half may hold only part of the key; each key has five
    // digits.
    const std::string cutKey = good.substr(lineStart, 5);
    // In the file cut at half, every key after the cut is missing as well, so the refusal must
    // name the first one that fails. "190\x01" is a literal of its own because a \x escape would
    // otherwise take the digits "13" into itself.
    const struct {
        const char* what;
        std::string file;
        std::string key;
        bool missing;
    } cases[] = {
        {"cut at half", half, cutKey, !inValue},
        {"a box damaged to hexadecimal", Replaced(good, "19175=0", "19175=0x1p4"), "19175", false},
        {"a box of 0.000", Replaced(good, "19175=0", "19175=0.000"), "19175", false},
        {"a line break inside a value", Replaced(good, "19013=50%", "19013=5\r\n0%"), "19013", false},
        {"a damaged key name", Replaced(good, "19013=50%", "190\x01" "13=50%"), "19013", true},
        {"a stroke cell of its own form removed", Replaced(good, "19090=\r\n", ""), "19090", true},
        {"a box removed", Replaced(good, "19181=0\r\n", ""), "19181", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteTemplate(c.file);
        InspectionEntries record = FreshTepRecord();
        // Both entries differ from the file, where 19057 is empty and 19168 is clear, so a load
        // that changed the record before it found the damage would be caught.
        record.texts[19057] = "typed";
        record.boxes[19168] = true;
        const InspectionEntries before = record;
        std::string refusal;
        EXPECT_EQ(InspectionTemplateFile(File()).Load(QuellanInspectionFormat(), record, &refusal),
                  TemplateStatus::Refused);
        // A box is a number, any other key a text.
        const auto& boxes = QuellanInspectionFormat().templateBoxes;
        const bool box = std::find(boxes.begin(), boxes.end(), std::stoi(c.key)) != boxes.end();
        // For example, "19175=0x1p4" must give "不是完整的数值" and the split 19013 "不是完整的文本", while the
        // removed 19181 gives "缺少".
        EXPECT_EQ(refusal, c.missing ? "文件 record.tep 缺少 " + c.key + "，没有使用该文件的数据。"
                                     : "文件 record.tep 中的 " + c.key + (box ? " 不是完整的数值" : " 不是完整的文本") +
                                           "，没有使用该文件的数据。");
        EXPECT_EQ(record.texts, before.texts);
        EXPECT_EQ(record.boxes, before.boxes);
    }
}

// A text that no reading of the file gives whole (a NUL, a control
// character, a stray byte, a legacy value among UTF-8 lines, a UTF-8
// character cut at its line's end, whichever encoding the file then reads
// in), a key of the form twice, or a box that is no state: refused naming
// the key, and the record keeps every entry it had.
TEST_F(InspectionTemplateTest, AForeignTextARepeatedKeyOrABoxOfNoStateIsRefusedByName) {
    InspectionEntries typed = FreshTepRecord();
    // Gives the file a second Chinese text, in which the cases below plant their bytes.
    typed.texts[19057] = "浮筒液位计";
    const std::string good = SavedTemplate(typed);
    // Six bytes in UTF-8, three a character, so pass.substr(0, 2) is a character without its last
    // byte. In the case where this is the only Chinese text, the six bytes and the two added ones
    // also form four well-formed GB18030 pairs, so the file as a whole can be read in that
    // encoding and the damage has to be noticed all the same.
    const std::string pass = "合格";   // 19229's text
    const std::string text = "文件 record.tep 中的 %s 不是完整的文本，没有使用该文件的数据。";
    const std::string twice = "文件 record.tep 中的 %s 出现了不止一次，没有使用该文件的数据。";
    const std::string range = "文件 record.tep 中的 %s 超出允许的范围，没有使用该文件的数据。";
    // The box cases are whole integers, unlike "0x1p4" or "0.000" in the test before, so they get
    // the range message and not the one about an incomplete number.
    const struct {
        const char* what;
        std::string file;
        std::string refusal;   // %s: the key
        std::string key;
    } cases[] = {
        {"a NUL inside", Replaced(good, "19057=浮筒", std::string("19057=浮\0筒", 11)), text, "19057"},
        {"a stray byte inside", Replaced(good, "19057=浮筒", "19057=浮\xFF筒"), text, "19057"},
        {"a tab inside", Replaced(good, "19013=50%", "19013=50\t%"), text, "19013"},
        {"an escape inside", Replaced(good, "19013=50%", "19013=5\x1B" "0%"), text, "19013"},
        {"a CR alone inside", Replaced(good, "19013=50%", "19013=5\r0%"), text, "19013"},
        {"a legacy value among UTF-8 lines", Replaced(good, "19064=\r\n", "19064=\xBA\xCF\xB8\xF1\r\n"), text,
         "19064"},
        {"a character cut at the line's end", Replaced(good, "19229=" + pass, "19229=" + pass + pass.substr(0, 2)),
         text, "19229"},
        {"the only Chinese text cut at its line's end, the file then GB18030",
         Replaced(Replaced(good, "19057=浮筒液位计", "19057="), "19229=" + pass,
                  "19229=" + pass + "\xE5\x93"), text, "19229"},
        {"a text key twice", Replaced(good, "19013=50%\r\n", "19013=50%\r\n19013=60%\r\n"), twice, "19013"},
        {"a box key twice", Replaced(good, "19175=0\r\n", "19175=0\r\n19175=1\r\n"), twice, "19175"},
        {"a box of 65536", Replaced(good, "19175=0", "19175=65536"), range, "19175"},
        {"a box of -5", Replaced(good, "19175=0", "19175=-5"), range, "19175"},
        {"a box of -1", Replaced(good, "19175=0", "19175=-1"), range, "19175"},
        {"a box of -0", Replaced(good, "19175=0", "19175=-0"), range, "19175"},
        {"a box of 3", Replaced(good, "19175=0", "19175=3"), range, "19175"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteTemplate(c.file);
        InspectionEntries record = FreshTepRecord();
        record.texts[19057] = "typed";
        record.boxes[19168] = true;
        const InspectionEntries before = record;
        std::string refusal;
        EXPECT_EQ(InspectionTemplateFile(File()).Load(QuellanInspectionFormat(), record, &refusal),
                  TemplateStatus::Refused);
        std::string expected = c.refusal;
        // The messages are plain strings, not printf formats; each holds one "%s", which is
        // replaced by the key.
        expected.replace(expected.find("%s"), 2, c.key);
        EXPECT_EQ(refusal, expected);
        EXPECT_EQ(record.texts, before.texts);
        EXPECT_EQ(record.boxes, before.boxes);
    }
    // A key outside the form may stand twice; so may one of another section.
    WriteTemplate(good + "[OTHER]\r\n19013=1\r\n");
    InspectionEntries record;
    EXPECT_EQ(InspectionTemplateFile(File()).Load(QuellanInspectionFormat(), record), TemplateStatus::Ok);
    // 99999 is no key of the form, so its repetition does not matter, whereas a repeated 19013 in
    // this section is refused.
    WriteTemplate(Replaced(good, "19013=50%\r\n", "19013=50%\r\n99999=a\r\n99999=b\r\n"));
    EXPECT_EQ(InspectionTemplateFile(File()).Load(QuellanInspectionFormat(), record), TemplateStatus::Ok);
    EXPECT_EQ(record.Text(19229), "合格");
}

// The shared damaged-file table over a text key and a box key of a saved
// template: each damage is refused naming its key (a text as a text, a box
// as a number) and the record keeps its entries, or, for an overlong text
// (which the form cuts to 1023 bytes), loads the cut text.
TEST_F(InspectionTemplateTest, TheDamagedFileTableRefusesByNameOrLoadsAsTheFormCuts) {
    using tvx::plugin::testing::Damage;
    const std::string good = SavedTemplate(FreshTepRecord());
    // These three build the refusal texts that the damage table carries in `box` and the loop
    // compares with what Load reports.
    const auto missing = [](const std::string& key) { return "文件 record.tep 缺少 " + key + "，没有使用该文件的数据。"; };
    const auto text = [](const std::string& key) {
        return "文件 record.tep 中的 " + key + " 不是完整的文本，没有使用该文件的数据。";
    };
    const auto number = [](const std::string& key) {
        return "文件 record.tep 中的 " + key + " 不是完整的数值，没有使用该文件的数据。";
    };
    std::vector<Damage> damages =
        tvx::plugin::testing::ValueDamages("19013", "50%", text("19013"), missing("19013"), text("19013"),
                                           tvx::plugin::testing::ValueKind::Text);
    // Runs before the box key's damages are added, so only the overlong text is expected to load;
    // an overlong box value keeps its refusal. An empty `box` marks a damage that loads.
    for (Damage& d : damages)
        if (d.what == "an overlong value") d.box = "";   // cut, as the form reads it
    for (Damage d : tvx::plugin::testing::ValueDamages("19175", "0", number("19175"), missing("19175"), number("19175")))
        damages.push_back(std::move(d));
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what + " of " + d.original);
        WriteTemplate(tvx::plugin::testing::Damaged(good, d));
        InspectionEntries record = FreshTepRecord();
        record.texts[19057] = "typed";
        const InspectionEntries before = record;
        std::string refusal;
        const TemplateStatus status = InspectionTemplateFile(File()).Load(QuellanInspectionFormat(), record, &refusal);
        // An overlong text of 19013 is cut to its first 1023 bytes and accepted, so the checks for
        // a refusal are skipped.
        if (d.box.empty()) {
            EXPECT_EQ(status, TemplateStatus::Ok);
            EXPECT_EQ(record.Text(19013), std::string(1023, '0'));
            continue;
        }
        EXPECT_EQ(status, TemplateStatus::Refused);
        // "*" stands for a refusal whose wording is left open; the status and the unchanged record
        // are still checked.
        if (d.box != "*") { EXPECT_EQ(refusal, d.box); }
        EXPECT_EQ(record.texts, before.texts);
        EXPECT_EQ(record.boxes, before.boxes);
    }
}

// A file without [TEMPLATE] and a file that does not exist both give ReadFailed, which is kept
// apart from Refused, the answer to a damaged template.
TEST_F(InspectionTemplateTest, AFileWithoutTheSectionIsRefusedAndNothingChanges) {
    std::ofstream(File()) << "[OTHER]\r\n19057=a\r\n";
    InspectionEntries record = FreshTepRecord();
    const InspectionEntries before = record;
    EXPECT_EQ(InspectionTemplateFile(File()).Load(QuellanInspectionFormat(), record), TemplateStatus::ReadFailed);
    EXPECT_EQ(InspectionTemplateFile(File("missing.tep")).Load(QuellanInspectionFormat(), record),
              TemplateStatus::ReadFailed);
    // One comparison after both loads is enough: a change made by either would still be there.
    EXPECT_EQ(record.texts, before.texts);
    EXPECT_EQ(record.boxes, before.boxes);
}

TEST_F(InspectionTemplateTest, ALegacyGbkTemplateLoadsItsChineseTexts) {
    // 19057=浮筒液位计 19229=合格, in GBK, the only texts that are not ASCII.
    std::string file = SavedTemplate(FreshTepRecord());
    // Both Chinese texts have to be in GBK. If 19229 stayed in UTF-8, the file would mix two
    // encodings, and a legacy value among UTF-8 lines is refused.
    file = Replaced(file, "19057=\r\n", "19057=\xB8\xA1\xCD\xB2\xD2\xBA\xCE\xBB\xBC\xC6\r\n");
    file = Replaced(file, "19229=合格\r\n", "19229=\xBA\xCF\xB8\xF1\r\n");
    WriteTemplate(file);
    InspectionEntries record;
    ASSERT_EQ(InspectionTemplateFile(File()).Load(QuellanInspectionFormat(), record), TemplateStatus::Ok);
    // The expected texts are UTF-8 literals, so this also checks that the load converts from GBK.
    EXPECT_EQ(record.Text(19057), "浮筒液位计");
    EXPECT_EQ(record.Text(19229), "合格");
}

TEST_F(InspectionTemplateTest, ALongValueLoadsItsFirst1023BytesInWholeCharacters) {
    // 1022 letters leave room for one more byte, and 液 takes three (bytes 1023 to 1025). The
    // character is dropped whole, so 1022 bytes load and not 1023.
    std::string value(1022, 'a');
    value += "液液";   // the first 液 would cross byte 1023
    WriteTemplate(Replaced(SavedTemplate(FreshTepRecord()), "19057=\r\n", "19057=" + value + "\r\n"));
    InspectionEntries record;
    ASSERT_EQ(InspectionTemplateFile(File()).Load(QuellanInspectionFormat(), record), TemplateStatus::Ok);
    EXPECT_EQ(record.Text(19057), std::string(1022, 'a'));
}

TEST_F(InspectionTemplateTest, AFileThatCannotBeWrittenStaysWhole) {
    std::ofstream(File()) << "[TEMPLATE]\r\n19057=old\r\n";
    // Read-only for the owner, so the old content can still be read and compared after the refused
    // save.
    fs::permissions(File(), fs::perms::owner_read);
    const std::string before = inspection_testing::FileBytes(File());
    InspectionEntries record = FreshTepRecord();
    EXPECT_EQ(InspectionTemplateFile(File()).Save(QuellanInspectionFormat(), record), TemplateStatus::WriteFailed);
    EXPECT_EQ(inspection_testing::FileBytes(File()), before);
    const fs::path locked = folder_.Path() / "locked";
    fs::create_directory(locked);
    // Without the write right no entry can be created in the folder, but it can still be listed,
    // which the last check needs.
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    // Asks the system instead of trusting the mode bits: a privileged user may write here in spite
    // of them, and then the save below would not fail.
    if (::access(locked.c_str(), W_OK) == 0) {
        TAVRIX_SKIP_WITH_RIGHTS("running with rights that write anywhere");
    }
    EXPECT_EQ(InspectionTemplateFile(locked / "new.tep").Save(QuellanInspectionFormat(), record),
              TemplateStatus::WriteFailed);
    // A failed save must leave nothing behind, neither new.tep nor a temporary file.
    EXPECT_TRUE(fs::is_empty(locked));
}
