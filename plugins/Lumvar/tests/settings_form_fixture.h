// Page 9.2 in the Lumvar family's form, in a plug-in of the family loaded
// with dlopen against its simulated instrument: the page shown at a data
// version, its controls driven as the user drives them, what went out, the
// plug-in's failure boxes and the plain boxes, and the text record saved
// into a folder of the test's own and compared with a golden file.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "plugin_tests/golden_text.h"
#include "plugin_tests/loaded_plugin.h"
#include "plugin_tests/text_record.h"
#include "pressure/pressure_commands.h"
#include "tvx/hart/request_keys.h"
#include "tvx/plugin/testing/bytes.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "tvx/plugin/testing/program_folder.h"
#include "ui/app.h"
#include "ui/test.h"

namespace settings_form_testing {

namespace fs = std::filesystem;
using tvx::plugin::testing::Block202;
using tvx::plugin::testing::Bytes;
using tvx::plugin::testing::CommandBytes;

inline constexpr int kPage = 19054;
inline constexpr int kCutoffChoice = 19018, kCutoffMode = 19032, kModeLabel = 19125, kCutoffValue = 19007;
inline constexpr int kWriteCutoff = 19002;
inline constexpr int kDisplayTemperature = 19019, kTrueTemperature = 19008, kWriteTemperature = 19003;
inline constexpr int kSensitivity = 19011, kWriteSensitivity = 19040;
inline constexpr int kUserUnit = 19009, kUserFactor = 19010, kWriteUserUnit = 19039;
inline constexpr int kBackup = 19000, kSave = 19001;

inline Bytes Float(float v) { return ::tvx::plugin::testing::FloatBytes(v); }
using ::tvx::plugin::testing::Guard;
using ::tvx::plugin::testing::Cat;
// Command 201 of a block with its two parameters, the pairs zero.
inline Bytes Flags201(std::uint8_t block, std::uint8_t p1 = 0, std::uint8_t p2 = 0) {
    return tvx::plugin::testing::Block201(block, p1, p2);
}
// Command 201 of block 10: the mode, 0, unit 57 (%) with the value, then zeros.
inline Bytes Cutoff201(std::uint8_t mode, float value) {
    return Cat(Cat(Cat(Guard(), {10, mode, 0, 57}), Float(value)), Bytes(10, 0));
}
// Command 238: the guard, five unit codes, factor, flag (and sensitivity).
inline Bytes Output238(const Bytes& codes, float factor, std::uint8_t flag) {
    return Cat(Cat(Cat(Guard(), codes), Float(factor)), {flag});
}

inline void SetBlock(tvx::sim::InstrumentState& s, std::uint8_t block, std::uint8_t p1, std::uint8_t p2 = 0,
                     float v1 = 0, float v2 = 0, float v3 = 0) {
    tvx::plugin::testing::StoreBlock(s, block, p1, p2, v1, v2, v3);
}
inline void SetOutput(tvx::sim::InstrumentState& s, std::array<std::uint8_t, 5> codes, float factor, float sensitivity,
                      std::uint8_t flag = 0) {
    tvx::sim::pressure::OutputBlock b;
    b.unitCodes = codes;
    b.factor = factor;
    b.flag = flag;
    b.sensitivity = sensitivity;
    tvx::sim::pressure::SetOutputBlock(s, b);
}

class SettingsFormTest : public plugin_tests::LoadedPlugin<> {
protected:
    SettingsFormTest(std::string file, const std::string& model) : LoadedPlugin(std::move(file), model) {}

    void SetUp() override {
        LoadedPlugin::SetUp();
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        LoadedPlugin::TearDown();
        fs::remove_all(dir);
    }

    // The plug-in started, the page shown at 9.`sub` on an instrument of
    // data version `version`; the records start after it.
    void ShowSettings(std::uint8_t version, int sub = 2) {
        tvx::sim::pressure::SetFirmwareByte(host.State(), version);
        if (!library.Loaded()) LoadAndStart();
        ASSERT_TRUE(library.Loaded());
        host.ClearRecords();
        library->setBtnDown(9, sub);
        ASSERT_TRUE(Page());
        host.ClearRecords();
    }
    static ui::Window Page() { return ui::test::FindDialog(kPage); }
    static ui::Window Control(int id) { return Page().Child(id); }
    static std::string Shown(int id) { return Control(id).GetText(); }
    static bool Enabled(int id) { return Control(id).IsEnabled(); }
    static bool Visible(int id) { return Control(id).IsVisible(); }
    static int Selection(int id) { return ui::ComboBox(Control(id)).GetCurSel(); }
    static void Type(int id, const std::string& text) { Control(id).SetText(text); }
    static void Click(int id) { ASSERT_TRUE(ui::test::Click(Control(id))) << id; }
    static void Choose(int id, int entry) { ASSERT_TRUE(ui::test::Select(Control(id), entry)) << id; }
    std::vector<CommandBytes> Sent() const { return tvx::plugin::testing::SentWithData(host); }

    // Presses `button` with one standard box of `text` (and `caption`) expected.
    void PressRefused(int button, const std::string& text, const std::string& caption = "") {
        const std::size_t before = ui::test::MessageBoxes().size();
        ui::test::ExpectMessageBox(ui::kIdOk, text);
        Click(button);
        const auto boxes = ui::test::MessageBoxes();
        ASSERT_EQ(boxes.size(), before + 1) << text;
        EXPECT_EQ(boxes.back().text, text);
        EXPECT_EQ(boxes.back().caption, caption) << text;
    }
    // The plug-in's next failure box is answered and its text kept.
    void AnswerFailureBox() {
        ui::test::OnModal(plugin_tests::kPluginBoxTemplate, [this](ui::Dialog& box) {
            failureBoxes.push_back(box.GetItemText(plugin_tests::kPluginBoxText));
            ui::test::Click(box, plugin_tests::kPluginBoxOnlyButton);
        });
    }

    // A write-protected instrument with the cut-off on, of data version 2.4:
    // every write control disabled, the mode list too; the save button usable.
    void ExpectOnlyTheSaveButtonUnderWriteProtection() {
        host.State().writeProtect = 1;
        SetBlock(host.State(), 0, 0, 0x10);
        ShowSettings(0x24);
        for (int id : {kBackup, kWriteCutoff, kWriteTemperature, kWriteUserUnit, kWriteSensitivity, kCutoffChoice,
                       kCutoffMode, kCutoffValue, kDisplayTemperature, kTrueTemperature, kUserUnit, kUserFactor,
                       kSensitivity})
            EXPECT_FALSE(Enabled(id)) << id;
        EXPECT_TRUE(Enabled(kSave));
    }

    // The plug-in's next question is answered with `button` (0: Escape)
    // and its text kept in `questions`.
    void Answer(int button) {
        ui::test::OnModal(plugin_tests::kPluginBoxTemplate, [this, button](ui::Dialog& box) {
            questions.push_back(box.GetItemText(plugin_tests::kPluginBoxText));
            if (button == 0) ui::test::PressKey(box.GetWindow(), ui::Key::Escape);
            else ui::test::Click(box, button);
        });
    }
    // How many reads (202) of `block` went out.
    std::size_t Reads(std::uint8_t block) const {
        const auto sent = Sent();
        return static_cast<std::size_t>(std::count_if(sent.begin(), sent.end(), [block](const auto& c) {
            return c.first == 202 && c.second.size() >= 3 && c.second[2] == block;
        }));
    }

    // The record saved from 19001 into the test's folder.
    std::string SaveRecord() {
        const fs::path file = dir / "record.txt";
        ui::test::ExpectFileDialog(file.string());
        Click(kSave);
        std::ifstream in(file, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
    // A golden record of the tests' folder (GOLDEN_DIR), byte for byte.
    static std::string Golden(const std::string& name) { return plugin_tests::GoldenText(GOLDEN_DIR, name); }
    // The record with its time line set to that of `golden`, after checking
    // that it is one: the minutes are the test's, not the record's.
    static std::string AtTheGoldenTime(const std::string& record, const std::string& golden) {
        return plugin_tests::AtGoldenTime(record, golden);
    }

    fs::path dir = tvx::plugin::testing::CaseFolder(
        "tvx_settings_", ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::vector<std::string> failureBoxes;
    std::vector<std::string> questions;
};

}  // namespace settings_form_testing
