// A plug-in of the level family loaded with dlopen by a test main program,
// answered in-process by its simulated instrument: the frame fixture's
// helpers for pages, boxes and sent bytes, with the family's texts.
#pragma once

#include <string>
#include <utility>

#include "ostrel_fixture.h"
#include "tvx/hart/request_keys.h"
#include "tvx/plugin/testing/bytes.h"

namespace level::testing {

using ostrel::testing::Box;
using ostrel::testing::Bytes;
using ostrel::testing::CommandBytes;
using ostrel::testing::FloatBytes;
using ostrel::testing::kReadFailure;

// The two guard bytes that begin a guarded request.
using ::tvx::plugin::testing::Guard;

inline constexpr const char* kRevisionWarning = "组态软件版本过低,可能不支持部分仪表功能,请升级组态软件!";
inline constexpr const char* kNoLanguageFile = "程序无法正常显示";
inline constexpr const char* kCalibrationLeft = "回路电流校准未退出，系统将自动退出!";
inline constexpr const char* kTestLeft = "回路电流测试未退出，系统将自动退出!";
inline constexpr const char* kUnreasonable = "数据不合理 ! ! !";

// Whether the pages under test are the Quellan layer's form of the family's
// (TVX_LEVEL_QUELLAN_FORM).
#ifdef TVX_LEVEL_QUELLAN_FORM
inline constexpr bool kQuellanForm = true;
#else
inline constexpr bool kQuellanForm = false;
#endif

// The sub-entry of main button 2 with write protection and the alarm
// limits: 2.4 in the family's menu, 2.3 in the Quellan layer's.
inline constexpr int kProtectEntry = kQuellanForm ? 3 : 4;

// The plug-in under test.
struct LevelPlugin {
    std::string word;    // model word; the file is word + ".so"
    std::string model;   // its simulated instrument
    // The stem of its language files when it is not the model word.
    std::string languageStem = {};

    friend void PrintTo(const LevelPlugin& p, std::ostream* os) { *os << p.word; }
};

template <class Base = ui::test::UiTest>
class LevelFixture : public ostrel::testing::OstrelFixture<Base> {
protected:
    explicit LevelFixture(const LevelPlugin& plugin)
        : ostrel::testing::OstrelFixture<Base>(plugin.word + ".so", plugin.model), plugin_(plugin) {}

    const LevelPlugin& Plugin() const { return plugin_; }
    std::string LanguageFile(int language) const {
        const std::string& stem = plugin_.languageStem.empty() ? plugin_.word : plugin_.languageStem;
        return language == 0 ? "Language/CHINESE/" + stem + "_CH.INI" : "Language/ENGLISH/" + stem + "_EN.INI";
    }

private:
    LevelPlugin plugin_;
};

}  // namespace level::testing
