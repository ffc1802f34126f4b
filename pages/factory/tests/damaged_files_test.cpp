// The files pages 8.1 and 8.2 download from, and the settings they send
// with (the request keys, the range flag), damaged as power losses, disks
// and editors damage them: a NUL, a line break or a stray byte inside a
// value, a damaged key name, a file cut short, a value longer than the
// readers' buffer, and values that are no number a float holds (1e40,
// hexadecimal, nan). Each damaged file is refused with its message, at the
// load or at the download, or its damage lies where the download does not
// look; the simulated instrument never receives a byte the undamaged file
// would not have sent, and the undamaged file's download is as before.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "controls/message_box.h"
#include "tvx/hart/request_keys.h"
#include "tvx/ini/ini.h"
#include "tvx/pages/linear_trim_dlg.h"
#include "tvx/pages/range_flag.h"
#include "tvx/pages/temp_comp_dlg.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "tvx/plugin/testing/damaged_files.h"
#include "tvx/plugin/testing/damaged_page.h"
#include "tvx/plugin/testing/page_harness.h"
#include "tvx/plugin/testing/program_folder.h"
#include "tvx/texts/texts.h"

namespace tvx::pages {
namespace {

using namespace std::chrono_literals;
using plugin::testing::CommandBytes;
using plugin::testing::Damage;
using plugin::testing::Damaged;
using plugin::testing::ExpectRefusedOrUnchanged;
using plugin::testing::PageRun;
using plugin::testing::ValueKind;
using plugin::testing::ValueDamages;
using plugin::testing::WriteBytes;
using plugin::testing::PageSetup;
using plugin::testing::PrivateProgramFolder;

std::string Missing(const std::string& file, const std::string& key) {
    return "文件 " + file + " 缺少 " + key + "，没有使用该文件的数据。";
}
std::string Broken(const std::string& file, const std::string& key) {
    return "文件 " + file + " 中的 " + key + " 不是完整的数值，没有使用该文件的数据。";
}

// The refusal both pages show for a table entry that is no number.
std::string IncompleteTable() { return texts::GetLangText("IDD_TRIMWARN", "IDW_TRIMWARNING1"); }

class DamagedFileTest : public plugin::testing::PageHarness {
protected:
    explicit DamagedFileTest(PageSetup setup) : PageHarness(std::move(setup)) {}

    void SetUp() override {
        ini::testing::ClearReadCache();
        PageHarness::SetUp();
    }
    void OpenPage() {
        Open([](sim::InstrumentState& s) {
            s.identity.deviceId = {0x01, 0x02, 0x03};
            s.pvUnit = 12;
            s.rangeUnit = 12;
        });
        Show();
        Instrument().ClearRecords();
        boxTexts.clear();
    }
    // Every box from now on: its text kept, answered with its left button
    // ("go on" for a question, the only one for a notice).
    void AnswerEveryBox() { plugin::testing::AnswerEveryBox(boxTexts); }
    void Press(int id) { ASSERT_TRUE(ui::test::Click(Page().Item(id))); }
    // What the run sent and showed.
    plugin::testing::PageRun Ran() { return {plugin::testing::SentWithData(Instrument()), boxTexts}; }
    bool BoxShown(const std::string& text) const {
        for (const std::string& b : boxTexts)
            if (b == text) return true;
        return false;
    }

    PrivateProgramFolder folder;
    std::vector<std::string> boxTexts;
};

// ---- Page 8.2 and TrimData.ini ----

class DamagedTrimRecordTest : public DamagedFileTest {
protected:
    DamagedTrimRecordTest()
        : DamagedFileTest(PageSetup{{8, 2, CTempCompDlg::kDialogId, "CTempCompDlg", &plugin::MakePage<CTempCompDlg>,
                                     plugin::HideRule::WhenVisible, plugin::PageOptions::Of(TempCompOptions{})},
                                    {"pages", "framework"},
                                    "Kestrin_RP"}) {}

    // This instrument's unfinished record of two temperatures and one
    // pressure, complete: what "继续未完校准" loads and the download sends.
    static std::string Record() {
        std::string text = "[FILERECORD]\r\nRecordCount=0\r\n[0]\r\n";
        const std::vector<std::pair<std::string, std::string>> values = {
            {"IDC_DEVICENO", "PT-1"},   {"IDC_ADDRESS", "66051"},     {"IDC_TEMPPOINT", "2"},
            {"IDC_PRESSPOINT", "1"},    {"IDC_UNIT", "kPa"},          {"IDC_PRESS1", "0.000"},
            {"IDC_DEMTEMP1", "20.000"}, {"IDC_DEMTEMP2", "60.000"},   {"IDC_TEMPSENSOR1", "1000.000"},
            {"IDC_TEMPSENSOR2", "2000.000"}, {"IDC_PRESS1_1", "0.512"}, {"IDC_PRESS2_1", "0.498"},
        };
        for (const std::string& key : plugin::testing::TrimRecordKeys(5)) {
            std::string value;
            for (const auto& [k, v] : values)
                if (k == key) value = v;
            text += key + "=" + value + "\r\n";
        }
        return text;
    }
    PageRun ContinueAndDownload(const std::string& file) {
        OpenPage();
        WriteBytes(std::filesystem::path(folder.Path()) / "TrimData.ini", file);
        AnswerEveryBox();
        // A file cut before this instrument's record holds none of it.
        ui::test::ExpectMessageBox(ui::kIdOk, CTempCompDlg::kNoRecordText);
        Press(CTempCompDlg::kContinueButton);
        Press(CTempCompDlg::kDownloadButton);
        ui::test::ClearScripts();
        return Ran();
    }
};

TEST_F(DamagedTrimRecordTest, ADamagedRecordIsRefusedAndSendsNothing) {
    const std::string file = Record();
    const PageRun undamaged = ContinueAndDownload(file);
    EXPECT_EQ(Page().GetItemText(CTempCompDlg::kInfo), "已经过2点温度, 1点压力校准!");

    std::vector<Damage> damages;
    for (const auto& [key, good] : std::vector<std::pair<std::string, std::string>>{
             {"IDC_PRESS2_1", "0.498"}, {"IDC_DEMTEMP2", "60.000"}, {"IDC_TEMPSENSOR1", "1000.000"}})
        for (Damage d : ValueDamages(key, good, Broken("TrimData.ini", key), Missing("TrimData.ini", key),
                                     IncompleteTable()))
            damages.push_back(std::move(d));
    // Damage in a row the record's counts do not use.
    damages.push_back({"a NUL in an unused row", "IDC_PRESS5_3=", std::string("IDC_PRESS5_3=1\0", 15), false, ""});
    damages.push_back({"a key the record needs, removed", "IDC_PRESS1=0.000\r\n", "", false,
                       Missing("TrimData.ini", "IDC_PRESS1")});

    // The file cut short or emptied: its record found no more, or refused.
    for (Damage d : plugin::testing::FileDamages(file, "*")) damages.push_back(std::move(d));

    ExpectRefusedOrUnchanged("TrimData.ini", file, damages, undamaged,
                             [this](const std::string& f) { return ContinueAndDownload(f); });
}

// ---- Page 8.1 and the calibration-point file ----

class DamagedPointFileTest : public DamagedFileTest {
protected:
    DamagedPointFileTest()
        : DamagedFileTest(PageSetup{{8, 1, CLinearTrimDlg::kDialogId, "CLinearTrimDlg",
                                     &plugin::MakePage<CLinearTrimDlg>, plugin::HideRule::WhenVisible,
                                     plugin::PageOptions::Of(LinearTrimOptions{})},
                                    {"pages", "framework"},
                                    "Kestrin_RP"}) {}

    static std::string PointFile() {
        std::string text = "[USERDATASTATE]\r\nTRIMPOINT=3\r\n";
        const char* const points[] = {"0.000", "50.000", "100.000"};
        for (int i = 0; i < CalPointFile::kPointKeys; ++i)
            text += CalPointFile().PointKey(i) + "=" + (i < 3 ? points[i] : "0.000") + "\r\n";
        return text;
    }
    PageRun LoadAndDownload(const std::string& file) {
        OpenPage();
        return DownloadFrom(file);
    }
    // On the open page: the file loaded, the collected values entered, the
    // download pressed.
    PageRun DownloadFrom(const std::string& file) {
        const std::string path = folder.Path() + "points.txt";
        WriteBytes(path, file);
        ui::test::ExpectFileDialog(path);
        AnswerEveryBox();
        Press(CLinearTrimDlg::kLoadButton);
        const char* const collected[] = {"100", "200", "300"};
        for (int i = 0; i < 3; ++i) Page().SetItemText(CLinearTrimDlg::kCollected[i], collected[i]);
        Press(CLinearTrimDlg::kDownloadButton);
        ui::test::ClearScripts();
        return Ran();
    }
};

TEST_F(DamagedPointFileTest, ADamagedPointFileIsRefusedAndSendsNothing) {
    const std::string file = PointFile();
    const PageRun undamaged = LoadAndDownload(file);

    std::vector<Damage> damages;
    const std::string point = "DEMARCATEPRESS01", count = "TRIMPOINT";
    for (Damage d : ValueDamages(point, "50.000", Broken("points.txt", point), Missing("points.txt", point),
                                 IncompleteTable(), ValueKind::TypedNumber))
        damages.push_back(std::move(d));
    // The count is no table entry: a count that is no whole integer is
    // refused by name as the file is read.
    for (Damage d : ValueDamages(count, "3", "", Missing("points.txt", count), Broken("points.txt", count)))
        damages.push_back(std::move(d));
    damages.push_back({"a NUL in a point the count does not use", "DEMARCATEPRESS09=0.000",
                       std::string("DEMARCATEPRESS09=0\0.000", 23), false, ""});

    for (Damage d : plugin::testing::FileDamages(file)) damages.push_back(std::move(d));

    ExpectRefusedOrUnchanged("points.txt", file, damages, undamaged,
                             [this](const std::string& f) { return LoadAndDownload(f); });
}

// ---- Keys.ini and the range flag of Infor.sys, through page 8.1 ----

// A damaged request key is refused with its problem and its default
// stands, as for a missing key: the download sends what it sends without
// the entry (the simulated instrument, reading the same setting, takes it),
// never a key made from a part of the entry. A damaged key the page does
// not send changes nothing.
TEST_F(DamagedPointFileTest, ADamagedRequestKeyLeavesItsDefault) {
    const std::string keys = "[REQUEST KEYS]\r\nRequestGuard=12 34\r\nCopyGuard=56 78\r\nExcitationWriteKey=9A\r\n";
    const std::filesystem::path keysPath = std::filesystem::path(folder.Path()) / "Keys.ini";
    std::vector<std::string> problems;
    const auto run = [&](const std::string& text) {
        std::filesystem::remove(keysPath);
        WriteBytes(keysPath, text);
        problems = hart::ReadRequestKeys(folder.Path()).problems;
        return LoadAndDownload(PointFile()).sent;
    };
    const auto guard = [](const std::vector<CommandBytes>& sent) {
        for (const CommandBytes& c : sent)
            if (c.first == 201 && c.second.size() >= 2) return plugin::testing::Bytes(c.second.begin(), c.second.begin() + 2);
        return plugin::testing::Bytes{};
    };
    const std::vector<CommandBytes> undamaged = run(keys);
    ASSERT_FALSE(undamaged.empty());
    ASSERT_TRUE(problems.empty());
    EXPECT_EQ(guard(undamaged), (plugin::testing::Bytes{0x12, 0x34}));
    const std::vector<CommandBytes> withoutGuard = run("[REQUEST KEYS]\r\nCopyGuard=56 78\r\nExcitationWriteKey=9A\r\n");
    EXPECT_EQ(guard(withoutGuard), (plugin::testing::Bytes{0x5A, 0x5A}));

    // The box: the problem's head ("" for a key that is missing, which is
    // no problem); `used` the damaged entry is the one the page sends.
    struct KeyDamage {
        Damage damage;
        bool used;
    };
    std::vector<KeyDamage> damages;
    for (const char* key : {"RequestGuard", "CopyGuard"}) {
        const std::string named = "Keys.ini [REQUEST KEYS] " + std::string(key) + ": ";
        const std::string good = std::string(key) == "RequestGuard" ? "12 34" : "56 78";
        for (Damage d : ValueDamages(key, good, named, "", named)) damages.push_back({d, key == std::string("RequestGuard")});
        damages.push_back({{"a NUL-filled tail", key + ("=" + good), key + ("=" + good) + std::string(3, '\0'), false,
                            named},
                           key == std::string("RequestGuard")});
    }
    for (const auto& [d, used] : damages) {
        SCOPED_TRACE(d.what + " (" + d.original + ")");
        const std::vector<CommandBytes> sent = run(Damaged(keys, d));
        EXPECT_EQ(sent, used ? withoutGuard : undamaged);
        if (d.box == "*" || d.box.empty()) continue;
        bool shown = false;
        for (const std::string& p : problems) shown = shown || p.rfind(d.box, 0) == 0;
        EXPECT_TRUE(shown) << (problems.empty() ? "no problem" : problems.front());
    }
    // The next test's page reads the keys of a folder without the file.
    std::filesystem::remove(keysPath);
    hart::LoadRequestKeys(folder.Path());
}

// The range flag damaged. A missing key keeps the page's default, the box
// ticked (the user sees it before the download). A value that is there but
// no whole integer holds the download back with the refusal naming
// Infor.sys and nFlag, and nothing is sent, until the user sets the box.
TEST_F(DamagedPointFileTest, ADamagedRangeFlagRefusesTheDownloadByName) {
    const std::string section = "[TRIMPRESSTOMETER Kestrin_RP]\r\n";
    const std::filesystem::path infor = std::filesystem::path(folder.Path()) / "Infor.sys";
    const auto write = [&](const std::string& text) {
        std::filesystem::remove(infor);
        WriteBytes(infor, text);
    };
    const auto ticked = [&](const std::string& text) {
        write(text);
        OpenPage();
        return Page().GetButton(CLinearTrimDlg::kRangeCheck).GetCheck() == 1;
    };
    const auto run = [&](const std::string& text) {
        write(text);
        return LoadAndDownload(PointFile());
    };
    ASSERT_FALSE(ticked(section + "nFlag=0\r\n"));
    ASSERT_TRUE(ticked(section));
    const std::string broken = Broken("Infor.sys", "nFlag");
    PageRun clear;
    for (const std::string good : {"0", "1"}) {
        SCOPED_TRACE("nFlag=" + good);
        const std::string file = section + "nFlag=" + good + "\r\n";
        const PageRun undamaged = run(file);
        if (good == "0") clear = undamaged;
        std::vector<Damage> damages;
        for (Damage d : ValueDamages("nFlag", good, broken, "", broken)) {
            // The key's name damaged: the flag is missing and the box ticked.
            if (d.box.empty()) EXPECT_TRUE(ticked(Damaged(file, d))) << d.what;
            else damages.push_back(std::move(d));
        }
        const std::string entry = "nFlag=" + good;
        for (const char* value : {"0x1", "1e0", "yes", "1 0"})
            damages.push_back({std::string("the value ") + value, entry, "nFlag=" + std::string(value), false, broken});
        damages.push_back({"a line break inside", entry, entry + "\r\n0", false, broken});
        ExpectRefusedOrUnchanged("Infor.sys", file, damages, undamaged, run);
    }

    // The user's click sets the flag afresh, and the download goes on with
    // the box as the user left it.
    write(section + "nFlag=0x1\r\n");
    OpenPage();
    ASSERT_EQ(Page().GetButton(CLinearTrimDlg::kRangeCheck).GetCheck(), 1);
    Press(CLinearTrimDlg::kRangeCheck);
    ASSERT_EQ(Page().GetButton(CLinearTrimDlg::kRangeCheck).GetCheck(), 0);
    EXPECT_EQ(ReadRangeFlag("TRIMPRESSTOMETER Kestrin_RP").refusal, "");
    const PageRun mended = DownloadFrom(PointFile());
    EXPECT_EQ(mended.sent, clear.sent);
    EXPECT_EQ(mended.boxes, clear.boxes);
}

}  // namespace
}  // namespace tvx::pages
