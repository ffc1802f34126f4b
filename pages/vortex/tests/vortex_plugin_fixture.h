// A plug-in of the vortex room loaded with dlopen against its simulated
// instrument (level_fixture.h), with what the family's tests share: the
// flow record of the instrument changed in place, answers cut short or
// given for another page or block, the rows of page 1.4, the monitor's
// polls and lists, and a program folder of the test's own whose language
// file the test writes.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "level_fixture.h"
#include "tvx/plugin/testing/program_folder.h"
#include "ui/app.h"
#include "ui/gtest.h"
#include "vortex/vortex_commands.h"

namespace vortex::testing {

template <class Base = ui::test::UiTest>
class VortexPluginFixture : public level::testing::LevelFixture<Base> {
protected:
    using level::testing::LevelFixture<Base>::LevelFixture;
    static constexpr int kListPage = 19004, kPvMonitorPage = 19011;

    // The instrument's flow record changed by `change`.
    void ChangeFlow(const std::function<void(tvx::sim::vortex::FlowRecord&)>& change) {
        tvx::sim::vortex::FlowRecord f = tvx::sim::vortex::StoredFlowRecord(this->host.State());
        change(f);
        tvx::sim::vortex::SetFlowRecord(this->host.State(), f);
    }
    void SetFlowMode(std::uint8_t mode) {
        ChangeFlow([mode](tvx::sim::vortex::FlowRecord& f) { f.flowMode = mode; });
    }
    // Each answer of `command` cut to its first `bytes` data bytes.
    void CutAnswers(int command, std::size_t bytes) {
        auto& entry = this->host.Model().commands[static_cast<std::size_t>(command)];
        const tvx::sim::CommandHandler answer = entry.handler;
        entry.handler = [answer, bytes](tvx::sim::InstrumentState& s, const tvx::sim::Request& r) {
            tvx::sim::Reply reply = answer(s, r);
            if (reply.data.size() > bytes) reply.data.resize(bytes);
            return reply;
        };
    }

    // Each request of `command` whose data byte `at` is `asked` answered as
    // if it were `answered` (an answer for another page or block).
    void AnswerAs(int command, std::size_t at, std::uint8_t asked, std::uint8_t answered) {
        auto& entry = this->host.Model().commands[static_cast<std::size_t>(command)];
        const tvx::sim::CommandHandler answer = entry.handler;
        entry.handler = [answer, at, asked, answered](tvx::sim::InstrumentState& s, const tvx::sim::Request& r) {
            std::vector<std::uint8_t> data(r.data.begin(), r.data.end());
            if (data.size() > at && data[at] == asked) data[at] = answered;
            return answer(s, tvx::sim::Request{r.command, data, r.longFrame});
        };
    }

    // Page 1.4: a column of its list, the value of the row titled `title`.
    static std::vector<std::string> ListColumn(int column) {
        const ui::ListView list(ui::test::FindDialog(kListPage).Child(19107));
        std::vector<std::string> out;
        for (int row = 0; row < list.GetRowCount(); ++row) out.push_back(list.GetCellText(row, column));
        return out;
    }
    static std::string ListValue(const std::string& title) {
        const std::vector<std::string> titles = ListColumn(0), values = ListColumn(1);
        for (std::size_t k = 0; k < titles.size() && k < values.size(); ++k)
            if (titles[k] == title) return values[k];
        return "<no row " + title + ">";
    }

    // Page 3.1: at least `n` polls since the records were cleared; a row's
    // list chosen and its selection; a control's text awaited.
    bool WaitPolls(std::size_t n) {
        return ui::WaitServing([&] { return this->Count(33) >= n; }, std::chrono::seconds(20));
    }
    static bool Choose(int control, int index) {
        return ui::test::Select(ui::test::FindDialog(kPvMonitorPage).Child(control), index);
    }
    static int Selection(int control) {
        return ui::ComboBox(ui::test::FindDialog(kPvMonitorPage).Child(control)).GetCurSel();
    }
    static bool WaitText(int page, int control, const std::string& text) {
        return ui::WaitServing([&] { return ui::test::FindDialog(page).Child(control).GetText() == text; },
                               std::chrono::seconds(20));
    }
};

// The same in a program folder of the test's own, without the build's
// language files: the test writes the plug-in's.
template <class Base = ui::test::UiTest>
class VortexCaptionFixture : public VortexPluginFixture<Base> {
protected:
    using VortexPluginFixture<Base>::VortexPluginFixture;

    void SetUp() override {
        VortexPluginFixture<Base>::SetUp();
        const std::filesystem::path language = std::filesystem::path(folder_.Path()) / "Language";
        std::filesystem::remove(language);   // the link to the build's folder
        std::filesystem::create_directories(language / "CHINESE");
        std::filesystem::create_directories(language / "ENGLISH");
    }
    void WriteLanguage(int language, const std::string& text) { folder_.Write(this->LanguageFile(language), text); }

    tvx::plugin::testing::PrivateProgramFolder folder_;
};

// Drawn by the Qt backend, in a program folder of the test's own (the
// build's language files and presets linked in).
using QtUiTest = ui::test::UiQtTest;
class VortexScreenFixture : public VortexPluginFixture<QtUiTest> {
protected:
    using VortexPluginFixture<QtUiTest>::VortexPluginFixture;
    void SetUp() override {
        VortexPluginFixture<QtUiTest>::SetUp();
        folder = std::make_unique<tvx::plugin::testing::PrivateProgramFolder>();
    }
    void TearDown() override {
        VortexPluginFixture<QtUiTest>::TearDown();
        folder.reset();
    }
    std::unique_ptr<tvx::plugin::testing::PrivateProgramFolder> folder;
};

}  // namespace vortex::testing
