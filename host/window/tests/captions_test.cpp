// No caption is cut: every template of the program with its own texts, and
// the main window, page 1.1 and the offline page as the program shows them
// in each language (texts from the language files), measured in the fonts
// they are drawn with. Screenshots of them are kept under artifacts/.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/ui_prompts.h"
#include "msgbox/host_message.h"
#include "ui/gtest.h"
#include "window/main_dlg.h"
#include "window/testing/program_run.h"

namespace tvx::window {
namespace captions_test {
namespace {

namespace fs = std::filesystem;

constexpr int kCaptionsInfoPage = 19001;
constexpr int kOfflinePage = 22000;

std::string Lines(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += "\n  " + l;
    return out;
}

using TemplateCaptions = ui::test::UiQtTest;

class AnyTemplate : public ui::Dialog {
public:
    AnyTemplate(int id, const std::string& module) : ui::Dialog(id, ui::ResourceSet{module}) {}
};

TEST_F(TemplateCaptions, EveryTemplateOfTheProgramKeepsItsCaptionsWhole) {
    ASSERT_EQ(ui::RegisterTemplates("captions-test", "dialog 1 700 500\n  font \"宋体\" 9\n  style popup visible\nend\n"), "");
    AnyTemplate host(1, "captions-test");
    ASSERT_TRUE(host.Create());
    const fs::path root = ui::ResourceRoot() / "templates";
    int dialogs = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.path().extension() != ".dlg") continue;
        const std::string module = entry.path().parent_path().filename().string();
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        const ui::TemplateParseResult parsed = ui::ParseTemplates(text.str());
        ASSERT_TRUE(parsed.ok()) << entry.path() << ": " << parsed.error;
        for (const ui::DialogTemplate& t : parsed.dialogs) {
            SCOPED_TRACE(entry.path().string() + " dialog " + std::to_string(t.id));
            AnyTemplate d(t.id, module);
            ASSERT_TRUE(d.Create(host));
            d.Show(true);
            ui::ServePosted();
            EXPECT_EQ(ui::test::CutCaptions(d), std::vector<std::string>{}) << Lines(ui::test::CutCaptions(d));
            d.DestroyWindow();
            ++dialogs;
        }
    }
    EXPECT_GE(dialogs, 10);
    host.DestroyWindow();
}

struct Language {
    const char* setting;
    const char* tag;
};

class ProgramCaptions : public ui::test::OnQt<window::testing::ProgramRun<host::UiPrompts>>,
                        public ::testing::WithParamInterface<Language> {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        ASSERT_NO_FATAL_FAILURE(MakeProgramFolder("tavrix-captions", {"Kestrin_RP.so", "Sarnive.so", "DEVICE.CFG"}));
        // A software slave: it answers at once, on a pseudo-terminal.
        sim::SimOptions options;
        options.instant = true;
        std::string error;
        std::unique_ptr<sim::Simulator> simulator = sim::Simulator::StartModel("kestrin", 0, &error, options);
        ASSERT_TRUE(simulator) << error;
        ASSERT_NO_FATAL_FAILURE(StartProgram(std::move(simulator), GetParam().setting));
        dlg_->Move(0, 0);
        ui::ServePosted();
        fs::create_directories(TAVRIX_ARTIFACT_DIR);
    }

    // No caption of the window or its page is cut, "COM:" beside the
    // clear-log icon included.
    void Shot(ui::Window w, const std::string& name) {
        const fs::path shot = fs::path(TAVRIX_ARTIFACT_DIR) / (name + "_" + GetParam().tag + ".png");
        ASSERT_TRUE(ui::test::Screenshot(w, shot.string()));
        EXPECT_EQ(ui::test::CutCaptions(w), std::vector<std::string>{}) << name << Lines(ui::test::CutCaptions(w));
    }
};

TEST_P(ProgramCaptions, MainWindowPageOneOneAndTheOfflinePage) {
    ASSERT_NO_FATAL_FAILURE(Shot(*dlg_, "captions_main_window"));
    // The simulator's terminal: its own name in the box, the path in the
    // list and in the box's tip.
    const ui::ComboBox port(dlg_->Item(1014));
    const std::string path = port.GetItemText(port.GetCurSel());
    ASSERT_EQ(path.rfind("/dev/pts/", 0), 0u) << path;
    EXPECT_EQ(port.ShownText(), path.substr(5));
    EXPECT_EQ(port.GetToolTip(), path);

    // Page 1.1 from the instant slave.
    SearchAddressZero();
    ui::Window page = ui::test::FindDialog(kCaptionsInfoPage);
    ASSERT_FALSE(page.IsNull());
    ASSERT_TRUE(page.IsShownOnScreen());
    ASSERT_NE(page.OwnerDialog(), nullptr);
    EXPECT_EQ(page.OwnerDialog()->GetItemText(19007), "KESTRIN PRESSURE TRANSMITTER");
    ASSERT_NO_FATAL_FAILURE(Shot(*dlg_, "captions_page_1_1"));

    // The offline page of a saved file (the question before dropping the device).
    const fs::path file = folder_ / "user.tva";
    std::ofstream(file) << "[UserData]\r\nManufacture=Kestrin\r\nDevice=Kestrin_RP\r\nPreNum=5\r\nCommonCmdVer=5\r\n"
                           "SpecialCmdVer=2\r\nSoftwareVer=1.0\r\nHardwareVer=1.0\r\nDeviceNo=1193046\r\n"
                           "Message=KESTRIN PRESSURE TRANSMITTER\r\nStationTag=PT-101\r\nDescribe=TEST BENCH PT\r\n"
                           "Date=2023-07-05\r\nSensorNo=48879\r\nSensorUnit=12\r\nSensorHigh=250.000\r\n"
                           "SensorLow=-250.000\r\nSensorSpan=2.500\r\nAlarm=0\r\nFunction=开方\r\nMasterUnit=12\r\n"
                           "MasterHigh=100.000\r\nMasterLow=0.000\r\nDamping=0.400\r\nProtect=0\r\nFinialNo=660268\r\n"
                           "MODULE=3\r\nRANGE_CODE=37\r\n";
    ui::test::OnModal(host::kHostMessageDialogId, [](ui::Dialog& box) { ui::test::Click(box, host::kHostButtonLeft); });
    ui::test::ExpectFileDialog(file.string());
    dlg_->OnMenuCommand(kCmdOpenFile);
    ui::ServePosted();
    ui::Window offline = ui::test::FindDialog(kOfflinePage);
    ASSERT_FALSE(offline.IsNull());
    ASSERT_TRUE(offline.IsShownOnScreen());
    ASSERT_NO_FATAL_FAILURE(Shot(*dlg_, "captions_offline_page"));
}

INSTANTIATE_TEST_SUITE_P(Languages, ProgramCaptions,
                         ::testing::Values(Language{"Simple Chinese", "zh"}, Language{"English", "en"}),
                         [](const ::testing::TestParamInfo<Language>& i) { return std::string(i.param.tag); });

}  // namespace
}  // namespace captions_test
}  // namespace tvx::window
