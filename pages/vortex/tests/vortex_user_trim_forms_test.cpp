// Page 7.1 of the vortex room's plug-ins, Galvent.so, Ilvarin.so and
// Hostrane.so, loaded with dlopen against their simulated instruments: the
// vortex form of the two vortex flowmeters (five rows, the fast entry
// showing "NULL", the cancel button) and the float form of the float
// flowmeter (eleven rows, "%", "100" and "0", no cancel), each read on
// showing with 15 and both medium pages, its texts in both languages.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "tvx/ini/ini.h"
#include "ui/app.h"
#include "vortex_plugin_fixture.h"

namespace vortex_user_trim_forms_test {
namespace {

using level::testing::Bytes;
using level::testing::CommandBytes;
using level::testing::LevelPlugin;
using vortex::testing::VortexPluginFixture;

constexpr int kTrimPage = 19045;

struct FormCase {
    LevelPlugin plugin;
    bool vortexForm;
    friend void PrintTo(const FormCase& c, std::ostream* os) { *os << c.plugin.word; }
};

class VortexUserTrimFormsTest : public VortexPluginFixture<>, public ::testing::WithParamInterface<FormCase> {
protected:
    VortexUserTrimFormsTest() : VortexPluginFixture<>(GetParam().plugin) {}
    static std::string At(int control) { return ui::test::FindDialog(kTrimPage).Child(control).GetText(); }
};

TEST_P(VortexUserTrimFormsTest, EachPluginShowsItsFormInBothLanguages) {
    const bool vortexForm = GetParam().vortexForm;
    SetFlowMode(1);
    for (int language : {0, 1}) {
        SCOPED_TRACE(language);
        LoadAndStart(language);
        ASSERT_FALSE(HasFatalFailure());
        host.ClearRecords();
        library->setBtnDown(7, 1);
        const ui::Window page = ui::test::FindDialog(kTrimPage);
        ASSERT_TRUE(page);
        EXPECT_TRUE(page.IsVisible());
        EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{15, {}}, {144, {1}}, {144, {1}}}));
        EXPECT_EQ(At(19007), "液体");
        EXPECT_EQ(At(19056), vortexForm ? "NULL" : "%");
        EXPECT_EQ(At(19009), vortexForm ? "NULL" : "100");
        EXPECT_EQ(At(19010), vortexForm ? "NULL" : "0");
        EXPECT_EQ(ui::ComboBox(page.Child(19018)).GetCount(), vortexForm ? 4 : 1);
        EXPECT_EQ(page.Child(19002).IsEnabled(), !vortexForm) << "the spread of the vortex form is never enabled";
        const char* group[2][2] = {{"快速输入流量标准值：", "Quick input of flows:"},
                                   {"快速输入修正系数", "Quick input of factors"}};
        EXPECT_EQ(At(19021), group[vortexForm ? 1 : 0][language]);
        for (int id : {19020, 19024, 19000, 19001}) EXPECT_EQ(At(id).find("Not"), std::string::npos) << id;
        // 19074: the cancel of the vortex form, the sixth acquire button of the float form.
        EXPECT_EQ(page.Child(19074).IsEnabled(), vortexForm);
        EXPECT_EQ(At(19074), vortexForm ? "取消用户校准" : "采集 6");
        EXPECT_TRUE(ui::test::MessageBoxes().empty());
        ASSERT_TRUE(EndAndUnload());
    }
}

INSTANTIATE_TEST_SUITE_P(VortexRoom, VortexUserTrimFormsTest,
                         ::testing::Values(FormCase{{"Galvent", "galvent"}, true}, FormCase{{"Ilvarin", "ilvarin"}, true},
                                           FormCase{{"Hostrane", "hostrane"}, false}),
                         [](const ::testing::TestParamInfo<FormCase>& info) { return info.param.plugin.word; });

// The vortex form's correction factors take one road whether typed or
// loaded from a factor file: the page sets no range on them, so a factor
// of -5, 3e38 or 65536 is downloaded alike from both, as the float it is.
class VortexFactorRoadTest : public VortexPluginFixture<>, public ::testing::WithParamInterface<LevelPlugin> {
protected:
    VortexFactorRoadTest() : VortexPluginFixture<>(GetParam()) {}
    static void Enter(int control, const std::string& text) { ui::test::FindDialog(kTrimPage).Child(control).SetText(text); }
    // The block-5 writes of a download of two points at 10 and 20 Hz with
    // the factors `first` and 1, typed or from a file.
    std::vector<Bytes> Downloaded(const std::string& first, bool fromFile) {
        LoadAndStart();
        if (HasFatalFailure()) return {};
        library->setBtnDown(7, 1);
        const ui::Window page = ui::test::FindDialog(kTrimPage);
        if (fromFile) {
            const std::string file = ::testing::TempDir() + "vortex_factors_" + GetParam().word + ".TXT";
            std::ofstream(file, std::ios::trunc) << "[USERDATASTATE]\nTRIMPOINT=2\nDEMARCATEFLUX00=" << first
                                                 << "\nDEMARCATEFLUX01=1\n";
            tvx::ini::testing::ClearReadCache();
            ui::test::ExpectFileDialog(file);
            EXPECT_TRUE(ui::test::Click(page.Child(19134)));
        } else {
            EXPECT_TRUE(ui::test::Select(page.Child(19018), 0));
            Enter(19016, first);
            Enter(19017, "1");
        }
        Enter(19011, "10");
        Enter(19012, "20");
        host.ClearRecords();
        AnswerBox(ostrel::testing::kBoxLeft);   // go on
        EXPECT_TRUE(ui::test::Click(page.Child(19001)));
        std::vector<Bytes> writes;
        for (const auto& [command, data] : Sent())
            if (command == 201 && data.size() > 2 && data[2] == 5) writes.push_back(data);
        EXPECT_TRUE(EndAndUnload());
        return writes;
    }
};

TEST_P(VortexFactorRoadTest, AFactorFromAFileGoesOutAsTheSameFactorTyped) {
    for (const std::string factor : {"-5", "3e38", "65536"}) {
        SCOPED_TRACE(factor);
        const std::vector<Bytes> typed = Downloaded(factor, false);
        boxes.clear();
        const std::vector<Bytes> loaded = Downloaded(factor, true);
        ASSERT_EQ(typed.size(), 2u);
        EXPECT_EQ(loaded, typed);
        boxes.clear();
    }
}

INSTANTIATE_TEST_SUITE_P(VortexRoom, VortexFactorRoadTest,
                         ::testing::Values(LevelPlugin{"Galvent", "galvent"}, LevelPlugin{"Ilvarin", "ilvarin"}),
                         [](const ::testing::TestParamInfo<LevelPlugin>& info) { return info.param.word; });

}  // namespace
}  // namespace vortex_user_trim_forms_test
