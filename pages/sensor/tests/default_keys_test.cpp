// The keys of the guarded requests as they stand without a Keys.ini in the
// program folder: every excitation write of pages 9.1 and 9.4 carries 85
// (0x55) after block 16, every ADC configuration begins with 90 (0x5A), the
// first byte of the request guard; and the simulated instrument takes both.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "pressure/pressure_commands.h"
#include "tvx/hart/request_keys.h"
#include "tvx/pages/sensor_auto_config_dlg.h"
#include "tvx/pages/sensor_config_dlg.h"
#include "tvx/plugin/testing/page_harness.h"
#include "tvx/plugin/testing/program_folder.h"
#include "ui/test.h"

namespace tvx::pages {
namespace {

namespace fs = std::filesystem;
namespace simp = sim::pressure;
using plugin::testing::PageSetup;
using plugin::testing::PrivateProgramFolder;
using Bytes = std::vector<std::uint8_t>;

// Both keys are written out here instead of being read from the hart functions, so a changed
// default makes these tests fail.
constexpr std::uint8_t kExcitationKey = 0x55;
constexpr std::uint8_t kGuardFirst = 0x5A;

// A program folder without Keys.ini, its keys the ones in use.
class NoKeysFile {
public:
    // folder_ is already built when this body runs. The file has to be gone before the keys are
    // loaded, or its values would be taken instead of the defaults.
    NoKeysFile() {
        fs::remove(fs::path(folder_.Path()) / hart::kKeysFile);
        hart::LoadRequestKeys(folder_.Path());
    }
    // The loaded keys are shared by the whole process. Loading them again here keeps the defaults
    // of the private folder from reaching later tests.
    ~NoKeysFile() { hart::LoadRequestKeys(); }

private:
    PrivateProgramFolder folder_;
};

TEST(DefaultKeys, AreTheBytesThePagesPrint) {
    // Needs a name: an unnamed temporary would be destroyed at the end of this statement and load
    // the usual keys again before the checks.
    NoKeysFile keys;
    EXPECT_EQ(hart::ExcitationWriteKey(), kExcitationKey);
    EXPECT_EQ(hart::RequestGuard()[0], kGuardFirst);
    EXPECT_EQ(hart::CopyGuard(), (hart::KeyPair{0xC3, 0x3C}));
}

// The block-16 writes and the ADC configurations a page sent.
struct Sent {
    std::vector<Bytes> excitations;
    std::vector<Bytes> windows;
};
// Commands and requests are matched by index, and each list of the result keeps the order of
// sending.
Sent KeyedRequests(const plugin::testing::ModelHost& host) {
    Sent out;
    const auto commands = host.Commands();
    const auto requests = host.Requests();
    for (std::size_t i = 0; i < commands.size(); ++i) {
        // Command 201 writes other blocks too, so the block number in byte 2, behind the two guard
        // bytes, decides. The size test comes first because byte 2 is read here, and the tests go
        // on to read bytes 3 and 4.
        if (commands[i] == 201 && requests[i].size() > 4 && requests[i][2] == simp::kExcitationBlock)
            out.excitations.push_back(requests[i]);
        if (commands[i] == 142) out.windows.push_back(requests[i]);
    }
    return out;
}

class SensorPageKeysTest : public plugin::testing::PageHarness {
protected:
    SensorPageKeysTest()
        : PageHarness(PageSetup{{9, 1, CSensorConfigDlg::kDialogId, "CSensorConfigDlg",
                                 &plugin::MakePage<CSensorConfigDlg>, plugin::HideRule::WhenVisible},
                                {"pages", "framework"},
                                "Kestrin_RP",
                                "kestrin"}) {
        NameSection("IDD_DIALOG9_1_001");
    }
    // Built after the PageHarness base and before the test body, so the default keys are in use by
    // the time the page opens and sends anything.
    NoKeysFile keys_;
};

TEST_F(SensorPageKeysTest, TheExcitationWriteAndTheWindowCarryTheDefaultKeys) {
    Open();
    Show();
    // Drops the requests of the show, so that the counts below cover only what the clicks send.
    Instrument().ClearRecords();
    Page().SetItemText(CSensorConfigDlg::kManualCurrent, "1.0");
    ASSERT_TRUE(ui::test::Click(Page(), CSensorConfigDlg::kSetMode));
    Page().SetItemText(CSensorConfigDlg::kSetLower, "0");
    Page().SetItemText(CSensorConfigDlg::kSetUpper, "500");
    // One click is expected to send both the excitation and the window, exactly once each.
    ASSERT_TRUE(ui::test::Click(Page(), CSensorConfigDlg::kWriteButton));
    const Sent sent = KeyedRequests(Instrument());
    // An assertion that ends the test, since the next lines index the first element.
    ASSERT_EQ(sent.excitations.size(), 1u);
    EXPECT_EQ(sent.excitations[0][3], kExcitationKey);
    // 1.0 mA at 48.128 codes per mA is 48.128, cut to 48.
    EXPECT_EQ(sent.excitations[0][4], 48);
    ASSERT_EQ(sent.windows.size(), 1u);
    EXPECT_EQ(sent.windows[0][0], kGuardFirst);
    EXPECT_EQ(sent.windows[0][2], kGuardFirst);   // the pattern's marker
    // The instrument took both: its excitation and its pattern are the new ones.
    EXPECT_EQ(simp::StoredCalBlock(Instrument().State(), simp::kExcitationBlock).param2, 48);
    // What the instrument stored is checked as well as what was sent: a request it had refused
    // would still appear in the record.
    EXPECT_EQ(simp::StoredSensorConfig(Instrument().State()).pattern[0], kGuardFirst);
    EXPECT_TRUE(ui::test::ModalsShown().empty());
}

class AutoConfigKeysTest : public plugin::testing::PageHarness {
protected:
    AutoConfigKeysTest()
        : PageHarness(PageSetup{{9, 4, CSensorAutoConfigDlg::kDialogId, "CSensorAutoConfigDlg",
                                 &plugin::MakePage<CSensorAutoConfigDlg>, plugin::HideRule::WhenVisible},
                                {"pages", "framework"},
                                "Kestrin_RP",
                                "kestrin"}) {}
    // As in the fixture above, the keys are replaced before the page opens and loaded again when
    // the test ends.
    NoKeysFile keys_;
};

TEST_F(AutoConfigKeysTest, TheFixedDiffusedSiliconConfigurationCarriesTheDefaultKeys) {
    Open();
    Show();
    Instrument().ClearRecords();
    using P = CSensorAutoConfigDlg;
    // The sensor kind and the first pressure entry are chosen before the start, because the run
    // takes its fixed settings from them.
    ASSERT_TRUE(ui::test::Click(Page(), P::kSilicon));
    ASSERT_TRUE(ui::test::Select(Page().Item(P::kPressure), 0));
    ASSERT_TRUE(ui::test::Click(Page(), P::kStartButton));
    const Sent sent = KeyedRequests(Instrument());
    ASSERT_EQ(sent.excitations.size(), 1u);
    EXPECT_EQ(sent.excitations[0][3], kExcitationKey);
    // 0.79 * 48.128 is 38.02, cut to 38.
    EXPECT_EQ(sent.excitations[0][4], 38);   // 0.79 mA
    ASSERT_EQ(sent.windows.size(), 1u);
    // Byte 2 is the first byte of the pattern, behind the two bytes of the request guard.
    EXPECT_EQ(sent.windows[0][2], kGuardFirst);
    EXPECT_EQ(simp::StoredCalBlock(Instrument().State(), simp::kExcitationBlock).param2, 38);
    EXPECT_EQ(simp::StoredSensorConfig(Instrument().State()).pattern[0], kGuardFirst);
    EXPECT_TRUE(ui::test::ModalsShown().empty());
}

}  // namespace
}  // namespace tvx::pages
