// The Morvane family's own templates of pages it shares: each is the template
// it stands for control by control (the same ids, kinds, captions, flags and
// declarations, in the same order), and only the controls it names lie or
// measure otherwise, so every page reads, fills and writes with it as with
// the shared one.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tvx/pages/morvane/morvane_table.h"
#include "ui/resources.h"

namespace tvx::pages::morvane {
namespace {

struct Case {
    int dialog;
    const char* sharedModule;   // where the template it stands for lives
    std::set<int> moved;        // the controls placed or sized otherwise
};

std::string Geometry(const ui::ControlTemplate& c) {
    return std::to_string(c.x) + "," + std::to_string(c.y) + " " + std::to_string(c.cx) + "x" + std::to_string(c.cy);
}

TEST(MorvaneTemplates, EachStandsForItsSharedTemplateWithOnlyItsOwnControlsMoved) {
    const Case cases[] = {
        {19002, "pages", {19022}},
        {19006, "pages", {19021, 19022, 19023, 19024}},
        {19007, "pages", {19023, 19024}},
        {19016, "pages", {19026, 19029}},
        {19017, "pages", {19029}},
        {19018, "lumvar", {19024}},
        {19042, "pages", {19020, 19021, 19022, 19023, 19024}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        const ui::DialogTemplate* own = ui::ResourceSet{std::string(kResourceModule)}.FindDialog(c.dialog);
        const ui::DialogTemplate* shared = ui::ResourceSet{c.sharedModule}.FindDialog(c.dialog);
        ASSERT_NE(own, nullptr);
        ASSERT_NE(shared, nullptr);
        // The family's modules find its own first.
        const ui::DialogTemplate* found = ui::ResourceSet{"morvane", "lumvar", "pages", "framework"}.FindDialog(c.dialog);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->module, kResourceModule);

        EXPECT_EQ(own->cx, shared->cx);
        EXPECT_EQ(own->cy, shared->cy);
        EXPECT_EQ(own->fontFace, shared->fontFace);
        EXPECT_EQ(own->fontPoints, shared->fontPoints);
        EXPECT_EQ(own->styles, shared->styles);
        EXPECT_EQ(own->caption, shared->caption);
        ASSERT_EQ(own->controls.size(), shared->controls.size());
        std::set<int> moved;
        for (std::size_t i = 0; i < own->controls.size(); ++i) {
            const ui::ControlTemplate& a = own->controls[i];
            const ui::ControlTemplate& b = shared->controls[i];
            SCOPED_TRACE(b.id);
            EXPECT_EQ(a.id, b.id);
            EXPECT_EQ(a.kind, b.kind);
            EXPECT_EQ(a.text, b.text);
            EXPECT_EQ(a.flags, b.flags);
            EXPECT_EQ(a.values, b.values);
            if (Geometry(a) != Geometry(b)) moved.insert(a.id);
        }
        EXPECT_EQ(moved, c.moved);
    }
}

}  // namespace
}  // namespace tvx::pages::morvane
