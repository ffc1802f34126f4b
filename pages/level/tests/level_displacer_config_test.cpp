// The displacer configuration page's entry and its excitation texts,
// in-process.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "tvx/pages/level/displacer_config_dlg.h"

namespace tvx::pages::level {
namespace {

// Checks where the displacer configuration page sits in the menu and which dialog template it
// uses, and how its excitation text becomes a code byte or is refused.
TEST(DisplacerConfigEntry, StandsOnItsOwnTemplate) {
    const plugin::PageEntry e = DisplacerConfigEntry();
    EXPECT_EQ(e.button, 9);
    EXPECT_EQ(e.sub, 1);
    EXPECT_EQ(e.dialogId, 19053);
    EXPECT_EQ(e.className, "CDisplacerConfigDlg");
    EXPECT_EQ(e.make, &plugin::MakePage<CDisplacerConfigDlg>);
    EXPECT_EQ(e.templateModule, "level_displacer");
    EXPECT_EQ(DisplacerConfigEntry(8, 2).button, 8);
}

TEST(DisplacerConfigExcitation, ATextIsOffACurrentOrRefused) {
    struct Case {
        const char* text;
        std::optional<std::uint8_t> code;
    };
    // 254 comes from the exact text OFF, while the highest current here, 5.26, gives 253. 5.28 is
    // refused, so a current cannot turn into the OFF code. Blanks around a number are accepted,
    // around OFF they are not, and a unit after the number is refused.
    const Case cases[] = {
        {"OFF", 254},         {"2.0", 96},         {"1.247", 60},     {"0.4", 19},    {"0", 0},
        {" 0.2 ", 9},         {"5.25", 252},       {"5.26", 253},     {"5.28", {}},   {"6", {}},
        {"-0.1", {}},         {"abc", {}},         {"1.0mA", {}},     {"off", {}},    {"OFF ", {}},
        {"nan", {}},          {"inf", {}},         {"1e3", {}},       {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(CDisplacerConfigDlg::ExcitationCodeOf(c.text), c.code) << '"' << c.text << '"';
}

}  // namespace
}  // namespace tvx::pages::level
