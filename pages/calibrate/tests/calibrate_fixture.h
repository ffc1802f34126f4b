// Kestrin_RP.so loaded with dlopen against the simulated Kestrin instrument,
// for the calibrate pages of menu 4: the page of an entry shown through the
// menu click, what the plug-in sent, and answers for its boxes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "plugin_tests/loaded_plugin.h"
#include "pressure/pressure_commands.h"
#include "tvx/hart/request_keys.h"
#include "tvx/plugin/testing/bytes.h"
#include "ui/app.h"
#include "ui/test.h"

namespace tvx::pages::testing {

using Bytes = std::vector<std::uint8_t>;
using Sent = std::pair<int, Bytes>;

inline constexpr const char* kReadFailure = "读取仪表数据失败";
inline constexpr int kBoxLeft = 19000;   // the plug-in box's "go on"
inline constexpr int kBoxRight = 19002;
inline constexpr std::uint8_t kMpa = 237;   // the unit code of MPa

inline Bytes Float(float v) { return ::tvx::plugin::testing::FloatBytes(v); }
using ::tvx::plugin::testing::Cat;
using ::tvx::plugin::testing::Guard;
inline Bytes Read202(std::uint8_t block) { return Cat(Guard(), {block, 0, 0}); }
inline Bytes Write201(std::uint8_t block, std::uint8_t p1 = 0, std::uint8_t p2 = 0, std::uint8_t unit = 0,
                      float value = 0.0f) {
    Bytes b = Cat(Guard(), {block, p1, p2, unit});
    b = Cat(b, Float(value));
    for (int k = 0; k < 2; ++k) b = Cat(b, Cat({0}, Float(0.0f)));
    return b;
}
inline void StoreBlock(sim::InstrumentState& s, std::uint8_t block, std::uint8_t p1, std::uint8_t p2 = 0,
                       float v1 = 0.0f, float v2 = 0.0f) {
    sim::pressure::CalBlock b;
    b.blockNumber = block;
    b.param1 = p1;
    b.param2 = p2;
    b.pairs[0] = {12, v1};
    b.pairs[1] = {12, v2};
    sim::pressure::StoreCalBlock(s, b);
}

class KestrinCalibrate : public plugin_tests::LoadedPlugin<> {
protected:
    KestrinCalibrate() : LoadedPlugin("Kestrin_RP.so", "kestrin") {}

    // Loads and starts the plug-in, shows page 4.`sub` and forgets what the
    // start sent; the page's own show stays recorded when `keepShow`.
    ui::Window ShowCalibrate(int sub, bool keepShow = false) {
        LoadAndStart();
        if (HasFatalFailure()) return {};
        host.ClearRecords();
        library->setBtnDown(4, sub);
        if (!keepShow) host.ClearRecords();
        return ui::test::FindDialog(19015 + sub);
    }
    std::vector<Sent> SentSoFar() const {
        std::vector<Sent> out;
        const auto commands = host.Commands();
        const auto requests = host.Requests();
        for (std::size_t i = 0; i < commands.size(); ++i) out.emplace_back(commands[i], requests[i]);
        return out;
    }
    // The next plug-in box is answered with `button`; its text is kept.
    void AnswerBox(int button = plugin_tests::kPluginBoxOnlyButton) {
        ui::test::OnModal(plugin_tests::kPluginBoxTemplate, [this, button](ui::Dialog& box) {
            boxTexts.push_back(box.GetItemText(plugin_tests::kPluginBoxText));
            ui::test::Click(box, button);
        });
    }
    static bool Click(const ui::Window& page, int id) { return ui::test::Click(page.Child(id)); }
    static bool Enabled(const ui::Window& page, int id) { return page.Child(id).IsEnabled(); }

    std::vector<std::string> boxTexts;
};

}  // namespace tvx::pages::testing
