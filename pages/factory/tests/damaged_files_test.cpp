// The files pages 8.1 and 8.2 download from, damaged as power losses, disks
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
#include "tvx/ini/ini.h"
#include "tvx/pages/linear_trim_dlg.h"
#include "tvx/pages/temp_comp_dlg.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "tvx/plugin/testing/page_harness.h"
#include "tvx/plugin/testing/program_folder.h"
#include "tvx/texts/texts.h"

namespace tvx::pages {
namespace {

using namespace std::chrono_literals;
using plugin::testing::CommandBytes;
using plugin::testing::PageSetup;
using plugin::testing::PrivateProgramFolder;

// One damage: `value` replaces the text `original` of the file (the whole
// file from `original` on when `cutHere`).
struct Damage {
    std::string what;
    std::string original;
    std::string value;
    bool cutHere = false;
    // The box the page shows for it; "" when the damage lies where the
    // download does not look (the download is then the undamaged one).
    std::string box;
};

std::string Damaged(const std::string& file, const Damage& d) {
    const std::size_t at = file.find(d.original);
    EXPECT_NE(at, std::string::npos) << d.what;
    if (at == std::string::npos) return file;
    if (d.cutHere) return file.substr(0, at) + d.value;
    return file.substr(0, at) + d.value + file.substr(at + d.original.size());
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    ini::testing::ClearReadCache();
}

// The damages of one value `key=good` of a file, and the box each brings:
// `broken` and `missing` for what the reader refuses by name, `notNumber`
// for a value the page's download refuses as no number ("*": any box). A
// value of one character cannot be split or cut inside.
std::vector<Damage> ValueDamages(const std::string& key, const std::string& good, const std::string& broken,
                                 const std::string& missing, const std::string& notNumber) {
    const std::string entry = key + "=" + good;
    const std::string head = good.substr(0, 1), tail = good.substr(1);
    std::vector<Damage> damages = {
        {"a NUL inside", entry, key + "=" + head + std::string(1, '\0') + tail, false, notNumber},
        {"a stray byte inside", entry, key + "=" + head + "\xFF" + tail, false, notNumber},
        {"a damaged key name", entry, key.substr(0, 3) + "\x01" + key.substr(3) + "=" + good, false, missing},
        {"an overlong value", entry, key + "=" + std::string(1100, '0') + good, false, notNumber},
        {"1e40", entry, key + "=1e40", false, notNumber},
        {"hexadecimal", entry, key + "=0x1p4", false, notNumber},
        {"nan", entry, key + "=nan", false, notNumber},
    };
    if (!tail.empty()) {
        damages.push_back({"a line break inside", entry, key + "=" + head + "\r\n" + tail, false, broken});
        // Cut there, the later keys are missing too: the first one the load
        // needs is named.
        damages.push_back({"the file cut inside the value", entry, key + "=" + head, true, "*"});
    }
    return damages;
}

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
    void AnswerEveryBox() {
        for (int i = 0; i < 4; ++i)
            ui::test::OnModal(controls::kMessageBoxDialogId, [this](ui::Dialog& box) {
                boxTexts.push_back(box.GetItemText(controls::kMessageBoxTextId));
                const int button = box.Item(controls::kMessageBoxLeftId).IsVisible() ? controls::kMessageBoxLeftId
                                                                                      : controls::kMessageBoxMiddleId;
                ui::test::Click(box, button);
            });
    }
    void Press(int id) { ASSERT_TRUE(ui::test::Click(Page().Item(id))); }
    std::vector<CommandBytes> Sent() { return plugin::testing::SentWithData(Instrument()); }
    // Each damage of `file` through `run` (the load and the download): a
    // refusal with its box and nothing sent, or the undamaged download.
    void ExpectRefusedOrUnchanged(const std::string& file, const std::vector<Damage>& damages,
                                  const std::vector<CommandBytes>& undamaged,
                                  const std::function<std::vector<CommandBytes>(const std::string&)>& run) {
        for (const Damage& d : damages) {
            SCOPED_TRACE(d.what + " (" + d.original + ")");
            const std::vector<CommandBytes> sent = run(Damaged(file, d));
            if (d.box.empty()) {
                EXPECT_EQ(sent, undamaged);
                continue;
            }
            EXPECT_TRUE(sent.empty()) << sent.size() << " commands sent";
            ASSERT_FALSE(boxTexts.empty());
            if (d.box != "*") {
                EXPECT_TRUE(BoxShown(d.box)) << boxTexts.front();
            }
        }
    }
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
    std::vector<CommandBytes> ContinueAndDownload(const std::string& file) {
        OpenPage();
        WriteBytes(std::filesystem::path(folder.Path()) / "TrimData.ini", file);
        AnswerEveryBox();
        Press(CTempCompDlg::kContinueButton);
        Press(CTempCompDlg::kDownloadButton);
        ui::test::ClearScripts();
        return Sent();
    }
};

TEST_F(DamagedTrimRecordTest, ADamagedRecordIsRefusedAndSendsNothing) {
    const std::string file = Record();
    const std::vector<CommandBytes> undamaged = ContinueAndDownload(file);
    ASSERT_FALSE(undamaged.empty());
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

    ExpectRefusedOrUnchanged(file, damages, undamaged, [this](const std::string& f) { return ContinueAndDownload(f); });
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
    std::vector<CommandBytes> LoadAndDownload(const std::string& file) {
        OpenPage();
        const std::string path = folder.Path() + "points.txt";
        WriteBytes(path, file);
        ui::test::ExpectFileDialog(path);
        AnswerEveryBox();
        Press(CLinearTrimDlg::kLoadButton);
        const char* const collected[] = {"100", "200", "300"};
        for (int i = 0; i < 3; ++i) Page().SetItemText(CLinearTrimDlg::kCollected[i], collected[i]);
        Press(CLinearTrimDlg::kDownloadButton);
        ui::test::ClearScripts();
        return Sent();
    }
};

TEST_F(DamagedPointFileTest, ADamagedPointFileIsRefusedAndSendsNothing) {
    const std::string file = PointFile();
    const std::vector<CommandBytes> undamaged = LoadAndDownload(file);
    ASSERT_FALSE(undamaged.empty());

    std::vector<Damage> damages;
    const std::string point = "DEMARCATEPRESS01", count = "TRIMPOINT";
    for (Damage d : ValueDamages(point, "50.000", Broken("points.txt", point), Missing("points.txt", point),
                                 IncompleteTable()))
        damages.push_back(std::move(d));
    // The count is no table entry: a count that is no whole integer is
    // refused by name as the file is read.
    for (Damage d : ValueDamages(count, "3", "", Missing("points.txt", count), Broken("points.txt", count)))
        damages.push_back(std::move(d));
    damages.push_back({"a NUL in a point the count does not use", "DEMARCATEPRESS09=0.000",
                       std::string("DEMARCATEPRESS09=0\0.000", 23), false, ""});

    ExpectRefusedOrUnchanged(file, damages, undamaged, [this](const std::string& f) { return LoadAndDownload(f); });
}

}  // namespace
}  // namespace tvx::pages
