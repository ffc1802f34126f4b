// Ostrel.so as the main program sees it, against the simulated Ostrel
// instrument: the frame's pages of menus 2 and 4 with their texts (the menu,
// the language files and the page map are the frame's, in frame_test.cpp).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ostrel_fixture.h"

namespace ostrel::testing {
namespace {

using OstrelTest = OstrelFixture<>;

TEST_F(OstrelTest, TheFramesPagesStandWithTheirTexts) {
    struct Case {
        int language;
        const char* write;     // 2.3's "写入"
        const char* zero;      // 4.3's zero button
        const char* special;   // 2.1's last range unit
    };
    const Case cases[] = {{0, "写入", "主变量调零", "特殊"}, {1, "Write", "Zero PV", "Special"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        LoadAndStart(c.language);
        library->setBtnDown(2, 3);
        EXPECT_EQ(Shown(19008, 19001), c.write);
        const ui::ComboBox transfer(Page(19008).Child(19018));
        ASSERT_EQ(transfer.GetCount(), 2);
        for (int i = 0; i < 2; ++i) EXPECT_EQ(transfer.GetItemText(i).find("Not found"), std::string::npos);
        library->setBtnDown(4, 3);
        EXPECT_EQ(Shown(19018, 19000), c.zero);
        for (int id : {19010, 19029, 19003, 19039, 19020, 19027}) EXPECT_TRUE(Page(19018).Child(id).IsVisible()) << id;
        for (int id : {19001, 19002, 19008}) EXPECT_FALSE(Page(19018).Child(id)) << id;
        // The cancel page with its zero row.
        library->setBtnDown(4, 4);
        for (int id : {19101, 19024, 19010}) EXPECT_TRUE(Page(19019).Child(id).IsVisible()) << id;
        library->setBtnDown(2, 1);
        const ui::ComboBox units(Page(19006).Child(19019));
        ASSERT_EQ(units.GetCount(), 23);
        EXPECT_EQ(units.GetItemText(22), c.special);
        for (int i = 0; i < units.GetCount(); ++i) EXPECT_EQ(units.GetItemText(i).find("Not found"), std::string::npos);
        ASSERT_TRUE(EndAndUnload());
    }
}

}  // namespace
}  // namespace ostrel::testing
