// Page 7.1 of the vortex room's plug-ins, Galvent.so, Ilvarin.so and
// Hostrane.so, loaded with dlopen against their simulated instruments: the
// vortex form of the two vortex flowmeters (five rows, the fast entry
// showing "NULL", the cancel button) and the float form of the float
// flowmeter (eleven rows, "%", "100" and "0", no cancel), each read on
// showing with 15 and both medium pages, its texts in both languages.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "ui/app.h"
#include "vortex_plugin_fixture.h"

namespace vortex_user_trim_forms_test {
namespace {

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

}  // namespace
}  // namespace vortex_user_trim_forms_test
