// The calibration-flow calculator's dialog offscreen on the Qt backend,
// with its settings file in a folder of its own.
#include "flow_calc_dlg.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tvx/ini/ini.h"
#include "tvx/plugin/testing/damaged_files.h"
#include "ui/gtest.h"

namespace tvx::flowcalc {
namespace {

namespace t = ui::test;

class FlowCalcDlgTest : public t::UiQtTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        folder_ = std::filesystem::temp_directory_path() /
                  ("flowcalc-dlg-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        file_ = folder_ / kSettingsFileName;
    }
    void TearDown() override {
        if (dlg_) dlg_->DestroyWindow();
        dlg_.reset();
        UiTest::TearDown();
        std::filesystem::remove_all(folder_);
    }
    CFlowCalcDlg& Start() {
        dlg_ = std::make_unique<CFlowCalcDlg>(file_);
        EXPECT_TRUE(dlg_->Create());
        dlg_->Show(true);
        return *dlg_;
    }
    std::string Text(int id) const { return dlg_->GetItemText(id); }
    std::string FileText() const {
        std::ifstream in(file_, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string Stored(const char* key) const {
        return ini::ReadString(file_, kSettingsSection, key, "(missing)", ini::kTextBufferSize);
    }
    // Liquid, m3/h, the given limit and densities.
    void Liquid(const std::string& upper, const std::string& liquid, const std::string& floatDensity) {
        ASSERT_TRUE(t::Select(dlg_->Item(1000), kLiquid));
        ASSERT_TRUE(t::Select(dlg_->Item(1002), 1));
        dlg_->SetItemText(1004, upper);
        dlg_->SetItemText(1005, liquid);
        dlg_->SetItemText(1006, floatDensity);
    }

    std::filesystem::path folder_, file_;
    std::unique_ptr<CFlowCalcDlg> dlg_;
};

TEST_F(FlowCalcDlgTest, FirstRunWritesTheDefaultsAndShowsTheAirFlow) {
    CFlowCalcDlg& d = Start();
    EXPECT_EQ(Stored("MeasureMedium"), "1");
    EXPECT_EQ(Stored("COMBO2Unit"), "0");
    EXPECT_EQ(Stored("GasTemp"), "293.15");
    EXPECT_EQ(d.GetCombo(1000).GetCurSel(), kGas);
    EXPECT_EQ(d.GetCombo(1002).GetCurSel(), 0);
    EXPECT_EQ(d.GetCombo(1002).GetItemText(0), "m3/d");
    EXPECT_EQ(Text(1004), "100.0");
    EXPECT_EQ(Text(1003), "0.000");
    EXPECT_EQ(Text(1021), "空气");
    EXPECT_EQ(Text(1014), "气体");
    EXPECT_EQ(Text(1012), "m3/h");
    EXPECT_EQ(Text(1042), "相当空气流量：");
    EXPECT_EQ(Text(1016), "7.8");
    EXPECT_EQ(Text(1020), "3.88333");
    EXPECT_EQ(d.GetText(), "浮子流量计-标定流量计算软件");
    // Gas: its inputs light yellow and enabled, its calibration fields light
    // green; the liquid's grey and disabled.
    for (int id : {1007, 1008, 1009}) {
        EXPECT_EQ(d.Item(id).GetBkColor(), kLightYellow) << id;
        EXPECT_TRUE(d.Item(id).IsEnabled()) << id;
    }
    for (int id : {1017, 1018, 1019}) EXPECT_EQ(d.Item(id).GetBkColor(), kLightGreen) << id;
    for (int id : {1005, 1006, 1015, 1016}) {
        EXPECT_EQ(d.Item(id).GetBkColor(), kGrey) << id;
        EXPECT_FALSE(d.Item(id).IsEnabled()) << id;
    }
    EXPECT_EQ(d.Item(1022).GetTextColor(), kBlue);
    EXPECT_EQ(d.Item(1020).GetBkColor(), kLightGreen);
    // Every caption fits its control.
    EXPECT_EQ(t::CutCaptions(d), std::vector<std::string>{});
}

TEST_F(FlowCalcDlgTest, CalculateSavesAndAChangeAloneLeavesTheResult) {
    CFlowCalcDlg& d = Start();
    Liquid("1", "1.0", "7.8");
    // Choosing the medium and the unit does not calculate.
    EXPECT_EQ(Text(1020), "3.88333");
    EXPECT_EQ(Text(1021), "水");
    EXPECT_EQ(Text(1012), "l/h");
    EXPECT_EQ(d.Item(1005).GetBkColor(), kLightYellow);
    ASSERT_TRUE(t::Click(d, ui::kIdOk));
    EXPECT_EQ(Text(1020), "1000.00000");
    EXPECT_EQ(Stored("MeasureMedium"), "0");
    EXPECT_EQ(Stored("COMBO3Unit"), "1");
    EXPECT_EQ(Stored("LowLimit"), "0.000");
    EXPECT_EQ(Stored("UpperLimit"), "1");
    // Back to gas: colours and texts follow, the result stays.
    ASSERT_TRUE(t::Select(d.Item(1000), kGas));
    EXPECT_EQ(Text(1020), "1000.00000");
    EXPECT_EQ(Text(1021), "空气");
    EXPECT_EQ(d.Item(1005).GetBkColor(), kGrey);
    // Enter calculates too.
    t::PressKey(d, ui::Key::Enter);
    EXPECT_EQ(Text(1020), "0.93200");
    EXPECT_TRUE(d.IsCreated());
}

TEST_F(FlowCalcDlgTest, TypedFloatDensityIsCopiedToTheCalibrationSide) {
    CFlowCalcDlg& d = Start();
    ASSERT_TRUE(t::Select(d.Item(1000), kLiquid));
    d.SetItemText(1006, "");
    t::Type(d.Item(1006), "8.a5");   // the key filter drops the letter
    EXPECT_EQ(Text(1006), "8.5");
    EXPECT_EQ(Text(1016), "8.5");
}

TEST_F(FlowCalcDlgTest, DenserLiquidIsRefusedAndNothingChanges) {
    Start();
    Liquid("1", "8", "7.8");
    const std::string before = FileText();
    t::ExpectMessageBox(ui::kIdOk, kDensityText);
    ASSERT_TRUE(t::Click(*dlg_, ui::kIdOk));
    ASSERT_EQ(t::MessageBoxes().size(), 1u);
    EXPECT_EQ(t::MessageBoxes()[0].flags & 0xF, ui::kMbOk);
    EXPECT_EQ(Text(1020), "3.88333");
    EXPECT_EQ(FileText(), before);
}

TEST_F(FlowCalcDlgTest, FieldsOfTheMediumMustHoldNumbers) {
    Start();
    const std::string before = FileText();
    struct Case {
        int medium;
        int field;
        const char* text;
    };
    // The liquid's upper limit and densities, the gas's inputs; the other
    // medium's fields are not looked at.
    const Case cases[] = {{kGas, 1004, ""},      {kGas, 1004, "-"},    {kLiquid, 1005, "."},
                          {kLiquid, 1006, "1e"}, {kGas, 1009, ""},     {kGas, 1004, "1e40"}};
    for (const Case& c : cases) {
        ASSERT_TRUE(t::Select(dlg_->Item(1000), c.medium));
        const std::string kept = Text(c.field);
        dlg_->SetItemText(c.field, c.text);
        t::ExpectMessageBox(ui::kIdOk, kNotANumberText);
        ASSERT_TRUE(t::Click(*dlg_, ui::kIdOk));
        EXPECT_TRUE(t::ScriptsDone()) << c.field << " \"" << c.text << "\"";
        EXPECT_EQ(Text(1020), "3.88333");
        dlg_->SetItemText(c.field, kept);
    }
    EXPECT_EQ(FileText(), before);
    // A damaged field of the other medium does not stop the gas.
    dlg_->SetItemText(1005, "");
    ASSERT_TRUE(t::Click(*dlg_, ui::kIdOk));
    EXPECT_EQ(Text(1020), "3.88333");
    EXPECT_EQ(Stored("LiquidDensity"), "");
}

TEST_F(FlowCalcDlgTest, StoredNoSelectionSelectsNone) {
    // "-1", what "计算" saves without a medium.
    ini::WriteFileAtomically(file_, "[InfoData]\r\nMeasureMedium=-1\r\nCOMBO3Unit=3\r\nUpperLimit=100.1\r\n"
                                    "LiquidDensity=1.0\r\nBobberDensity=7.8\r\nGasDensity=1.293\r\n"
                                    "GasPress=0.1013\r\nGasTemp=293.15\r\n");
    CFlowCalcDlg& d = Start();
    EXPECT_TRUE(t::MessageBoxes().empty());
    EXPECT_EQ(d.GetCombo(1000).GetCurSel(), -1);
    // No field enabled or disabled, the liquid's colours, the limit in its unit.
    for (int id : {1005, 1007, 1015, 1017}) EXPECT_TRUE(d.Item(id).IsEnabled()) << id;
    EXPECT_EQ(d.Item(1005).GetBkColor(), kLightYellow);
    EXPECT_EQ(d.Item(1007).GetBkColor(), kGrey);
    EXPECT_EQ(Text(1020), "100.10000");
    EXPECT_EQ(Text(1021), "");
    EXPECT_EQ(Text(1007), "1.293");
}

// A damaged value is refused by its name: its field or list is left empty,
// nothing is calculated from the file, and the file stays as it is until
// "计算" saves what the fields then hold.
TEST_F(FlowCalcDlgTest, DamagedSettingsAreRefusedByNameAndNothingIsCalculated) {
    const auto file = [](const std::string& medium, const std::string& upper) {
        return "[InfoData]\r\nMeasureMedium=" + medium + "\r\nCOMBO3Unit=1\r\nUpperLimit=" + upper +
               "\r\nLiquidDensity=1.0\r\nBobberDensity=7.8\r\nGasDensity=1.293\r\nGasPress=0.1013\r\n"
               "GasTemp=293.15\r\n";
    };
    struct Case {
        const char* what;
        std::string bytes;
        const char* named;   // what the box says
        int medium;          // the list's selection
        const char* upper;   // the upper limit's field
    };
    const Case cases[] = {
        // Read as its leading digit, this was gas taken for liquid water.
        {"a NUL in the medium", file(std::string("1\0", 2), "100.0"), "文件 Info.sys 中的 MeasureMedium 已损坏", -1,
         "100.0"},
        {"a medium not in the list", file("2", "100.0"), "文件 Info.sys 中的 MeasureMedium 已损坏", -1, "100.0"},
        {"an overlong limit", file("1", std::string(10000, '7')), "文件 Info.sys 中的 UpperLimit 已损坏", kGas, ""},
        {"a limit split by a line break", file("1", "10\r\n0.0"), "文件 Info.sys 中的 UpperLimit 已损坏", kGas, ""},
        {"a missing key", "[InfoData]\r\nMeasureMedium=0\r\nCOMBO3Unit=1\r\nUpperLimit=5\r\n",
         "文件 Info.sys 缺少 LiquidDensity", kLiquid, "5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        plugin::testing::WriteBytes(file_, c.bytes);
        t::ExpectMessageBox(ui::kIdOk, c.named);
        CFlowCalcDlg& d = Start();
        EXPECT_TRUE(t::ScriptsDone());
        ASSERT_EQ(t::MessageBoxes().size(), 1u);
        EXPECT_EQ(t::MessageBoxes()[0].caption, kProgramName);
        EXPECT_EQ(d.GetCombo(1000).GetCurSel(), c.medium);
        EXPECT_EQ(Text(1004), c.upper);
        EXPECT_EQ(Text(1020), "");
        EXPECT_EQ(FileText(), c.bytes) << "the start wrote the file";
        d.DestroyWindow();
        dlg_.reset();
        t::ClearScripts();
    }
    // "计算" with the fields of the medium filled in saves what the fields
    // hold; the gas's, never read, stay refused.
    t::ExpectMessageBox(ui::kIdOk, "文件 Info.sys 缺少 LiquidDensity");
    Start();
    Liquid("2", "1.0", "7.8");
    ASSERT_TRUE(t::Click(*dlg_, ui::kIdOk));
    EXPECT_EQ(Text(1020), "2000.00000");
    EXPECT_EQ(LoadSettings(file_).refused, (std::vector<std::string>{"GasDensity", "GasPress", "GasTemp"}));
    EXPECT_EQ(Stored("LiquidDensity"), "1.0");
}

// Every damage of the damaged-file table, over the file the first start
// writes and over one "计算" saved for a liquid: the start shows what the
// undamaged file shows, or a box names the file (and the key the damage
// lies in), every field shows the undamaged file's value or nothing, no
// result is shown, and the file stays as it lies.
TEST_F(FlowCalcDlgTest, EveryDamageOfTheSettingsShowsTheirValuesOrIsRefusedByName) {
    struct Shown {
        int medium = -1, unit = -1;
        std::vector<std::string> fields;
        std::string result;
    };
    const auto shown = [this] {
        Shown s;
        s.medium = dlg_->GetCombo(1000).GetCurSel();
        s.unit = dlg_->GetCombo(1002).GetCurSel();
        for (int id = 1003; id <= 1009; ++id) s.fields.push_back(Text(id));
        s.result = Text(1020);
        return s;
    };
    const auto end = [this] {
        dlg_->DestroyWindow();
        dlg_.reset();
        t::ClearScripts();
    };
    std::vector<std::string> goods;
    Start();
    goods.push_back(FileText());
    Liquid("2", "1.0", "7.8");
    ASSERT_TRUE(t::Click(*dlg_, ui::kIdOk));
    goods.push_back(FileText());
    end();
    int refused = 0, same = 0, silent = 0;
    for (const std::string& good : goods) {
        plugin::testing::WriteBytes(file_, good);
        Start();
        const Shown undamaged = shown();
        ASSERT_TRUE(t::MessageBoxes().empty());
        ASSERT_FALSE(undamaged.result.empty());
        end();
        const std::vector<plugin::testing::FileVariant> variants = plugin::testing::FileVariants(good);
        EXPECT_EQ(variants.size(), 55u);
        for (const plugin::testing::FileVariant& v : variants) {
            SCOPED_TRACE(v.what);
            plugin::testing::WriteBytes(file_, v.bytes);
            t::ExpectMessageBox(ui::kIdOk);
            Start();
            const Shown s = shown();
            const std::vector<t::BoxRecord> boxes = t::MessageBoxes();
            const bool named = boxes.size() == 1 && boxes[0].text.find(kSettingsFileName) != std::string::npos &&
                               (v.key.empty() || boxes[0].text.find(v.key) != std::string::npos);
            bool partOfUndamaged = s.result.empty() && (s.medium == undamaged.medium || s.medium == -1) &&
                                   (s.unit == undamaged.unit || s.unit == -1) && FileText() == v.bytes;
            for (std::size_t i = 0; i < s.fields.size(); ++i)
                partOfUndamaged = partOfUndamaged && (s.fields[i] == undamaged.fields[i] || s.fields[i].empty());
            if (boxes.empty() && s.medium == undamaged.medium && s.unit == undamaged.unit &&
                s.fields == undamaged.fields && s.result == undamaged.result) {
                ++same;
            } else if (named && partOfUndamaged) {
                ++refused;
            } else {
                ++silent;
                ADD_FAILURE() << (boxes.empty() ? std::string("no box") : "box \"" + boxes[0].text + "\"")
                              << ", result \"" << s.result << "\"";
            }
            end();
        }
    }
    std::printf("Info.sys: %d refused by name, %d same as undamaged, %d silent\n", refused, same, silent);
}

// A German locale (decimal comma): the system's, or one made from the
// system's locale sources into the test's folder. False when neither can be had.
bool UseGermanLocale(const std::filesystem::path& folder) {
    if (std::setlocale(LC_ALL, "de_DE.UTF-8")) return true;
    if (!std::filesystem::exists("/usr/share/i18n/locales/de_DE")) return false;
    const std::string made = (folder / "locales").string();
    std::filesystem::create_directories(made);
    const std::string command = "localedef -i de_DE -f UTF-8 '" + made + "/de_DE.UTF-8' > /dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return false;
    ::setenv("LOCPATH", made.c_str(), 1);
    const bool ok = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    ::unsetenv("LOCPATH");
    return ok;
}

TEST_F(FlowCalcDlgTest, NumbersKeepThePointInAGermanLocale) {
    struct Restore {
        std::string saved = std::setlocale(LC_ALL, nullptr);
        ~Restore() { std::setlocale(LC_ALL, saved.c_str()); }
    } restore;
    if (!UseGermanLocale(folder_)) GTEST_SKIP() << "no German locale to be had";
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    EXPECT_STREQ(probe, "1,5");   // the locale is in force
    Start();
    Liquid("1.5", "1.0", "7.8");
    ASSERT_TRUE(t::Click(*dlg_, ui::kIdOk));
    EXPECT_EQ(Text(1020), "1500.00000");
    EXPECT_EQ(Stored("UpperLimit"), "1.5");
}

TEST_F(FlowCalcDlgTest, RunsModallyUntilExitOrEscape) {
    const std::function<void(ui::Dialog&)> endings[] = {
        [](ui::Dialog& d) { t::Click(d, ui::kIdCancel); },          // "退出"
        [](ui::Dialog& d) { t::PressKey(d, ui::Key::Escape); },
    };
    for (const auto& ending : endings) {
        CFlowCalcDlg d(file_);
        std::string shown;
        t::OnModal(kMainDialogId, [&](ui::Dialog& dlg) {
            shown = dlg.GetItemText(1020);
            ending(dlg);
        });
        EXPECT_EQ(d.DoModal(), ui::kIdCancel);
        EXPECT_EQ(shown, "3.88333");
    }
}

TEST_F(FlowCalcDlgTest, AboutFromTheContextMenu) {
    Start();
    t::ExpectMenu(16);
    t::OnModal(100, [](ui::Dialog& about) { t::Click(about, ui::kIdOk); });
    ASSERT_TRUE(t::ContextMenu(*dlg_, ui::Point{5, 5}));
    ASSERT_EQ(t::MenusShown().size(), 1u);
    EXPECT_EQ(t::MenusShown()[0].items.at(0).text, "关于 Wendrik_CS(&A)...");
    ASSERT_EQ(t::ModalsShown().size(), 1u);
    EXPECT_EQ(t::ModalsShown()[0].caption, "关于 Wendrik_CS");
    EXPECT_FALSE(dlg_->GetWindowIcon().IsNull());
}

}  // namespace
}  // namespace tvx::flowcalc
