// The damaged-file table at the pages that load a file for a download, on
// the plug-ins of the program folder loaded with dlopen against their
// simulated instruments: the user calibration's point file (7.1) of the
// level, flow and target families, and the density compensation table of
// Vostrel's 7.2. Each damaged file is loaded and downloaded with every
// question answered "go on": it is refused by name and nothing is sent, or
// its damage lies where the page does not look and the page sends what the
// undamaged file sends.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "flow/flow_commands.h"
#include "level/level_commands.h"
#include "plugin_tests/loaded_plugin.h"
#include "target/target_commands.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "tvx/plugin/testing/damaged_files.h"
#include "tvx/plugin/testing/damaged_page.h"
#include "tvx/plugin/testing/program_folder.h"
#include "ui/test.h"

namespace plugin_tests {
namespace {

namespace fs = std::filesystem;
using tvx::plugin::testing::CommandBytes;
using tvx::plugin::testing::Damage;
using tvx::plugin::testing::PageRun;
using tvx::plugin::testing::ValueDamages;
using tvx::plugin::testing::ValueKind;
using tvx::plugin::testing::WriteBytes;

std::string Missing(const std::string& file, const std::string& key) {
    return "文件 " + file + " 缺少 " + key + "，没有使用该文件的数据。";
}
std::string Broken(const std::string& file, const std::string& key) {
    return "文件 " + file + " 中的 " + key + " 不是完整的数值，没有使用该文件的数据。";
}

// One page that loads a file: where it stands, the instrument it runs
// against, its file and what the user types after loading it.
struct LoadingPage {
    std::string what;
    std::string plugin;   // "<word>.so"
    std::string model;
    int button = 0, sub = 0, dialog = 0;
    std::function<void(tvx::sim::InstrumentState&)> instrument;
    int loadButton = 0, downloadButton = 0;
    std::string fileName;
    std::string file;
    std::vector<std::pair<int, std::string>> typed;
    // The damages of single values: {key, its good value, the refusal of a
    // text that is no number (the page's own, at the download)}.
    std::vector<std::pair<std::string, std::string>> values;
    std::string notNumber;
    std::string countKey, countValue;
    // A value the download does not use, damaged: nothing changes.
    std::string unusedEntry;
    // What the undamaged file's download sends among its commands.
    CommandBytes undamagedHolds;
};
void PrintTo(const LoadingPage& p, std::ostream* os) { *os << p.what; }

std::string KeyList(const std::string& section, const std::string& count,
                    const std::vector<std::pair<std::string, std::vector<std::string>>>& columns) {
    std::string text = "[" + section + "]\r\nTRIMPOINT=" + count + "\r\n";
    for (const auto& [stem, values] : columns)
        for (std::size_t i = 0; i < values.size(); ++i)
            text += stem + (i < 10 ? "0" : "") + std::to_string(i) + "=" + values[i] + "\r\n";
    return text;
}

// Five standard values of a user calibration, 0 to 100, in all sixteen keys.
std::string FivePoints() {
    std::vector<std::string> v = {"0.000", "25.000", "50.000", "75.000", "100.000"};
    v.resize(16);
    return KeyList("USERDATASTATE", "5", {{"DEMARCATEFLUX", v}});
}

// Four liquid points: -20, 10, 40, 70 degC; 0.998, 0.997, 0.992, 0.978
// g/cm3 heavy, 0.800 to 0.830 light.
std::string FourLiquidPoints() {
    std::vector<std::string> t = {"-20.000", "10.000", "40.000", "70.000"}, heavy = {"0.998", "0.997", "0.992", "0.978"},
                             light = {"0.800", "0.810", "0.820", "0.830"};
    t.resize(10);
    heavy.resize(10);
    light.resize(10);
    return KeyList("TEMPTRIM", "4", {{"temperature", t}, {"WeightDensity", heavy}, {"LightDensity", light}});
}

const std::vector<std::pair<int, std::string>> kFiveCollected = {
    {19011, "1"}, {19012, "2"}, {19013, "3"}, {19014, "4"}, {19015, "5"}};
constexpr const char* kPointsMissing = "请输入所选各校准点的采集值和标定值 ! ! !";

std::vector<LoadingPage> Pages() {
    using tvx::plugin::testing::Block201Units;
    const std::vector<std::pair<std::string, std::string>> points = {{"DEMARCATEFLUX00", "0.000"},
                                                                     {"DEMARCATEFLUX04", "100.000"}};
    LoadingPage nalbet{"Nalbet 7.1", "Nalbet.so", "nalbet", 7, 1, 19045,
                       [](tvx::sim::InstrumentState& s) {
                           s.pvUnit = s.rangeUnit = 48;   // cm
                           tvx::sim::level::DisplacerRecord d;
                           d.measureType = 1;
                           d.densityA = 0.8f;
                           d.densityB = 1.2f;
                           tvx::sim::level::SetDisplacer(s, d);
                       },
                       19134, 19001, "points.TXT", FivePoints(), kFiveCollected, points, kPointsMissing,
                       "TRIMPOINT", "5", "DEMARCATEFLUX09=", {201, Block201Units(5, 4, 0, {{{1, 5.0f}, {2, 1000.0f}, {3, 0.0f}}})}};
    LoadingPage wendrik{"Wendrik 7.1", "Wendrik.so", "wendrik", 7, 1, 19045,
                        [](tvx::sim::InstrumentState& s) {
                            s.pvUnit = s.rangeUnit = 19;   // m3/h
                            tvx::sim::flow::MediumData m;
                            m.mediumType = tvx::sim::flow::kLiquid;
                            m.liquidDensity = 0.85f;
                            m.floatDensity = 7.9f;
                            tvx::sim::flow::SetMedium(s, m);
                        },
                        19134, 19001, "points.TXT", FivePoints(), kFiveCollected, points,
                        "请输入所选各校准点的采集值和标定流量值 ! ! !", "TRIMPOINT", "5", "DEMARCATEFLUX12=", {}};
    LoadingPage ulmarin{"Ulmarin 7.1", "Ulmarin.so", "ulmarin", 7, 1, 19045,
                        [](tvx::sim::InstrumentState& s) {
                            s.pvUnit = s.rangeUnit = 75;   // kg/h
                            tvx::sim::target::TargetData data;
                            data.densityUnit = 91;
                            data.density = 0.998f;
                            data.medium = 1;
                            tvx::sim::target::SetTargetData(s, data);
                        },
                        19134, 19001, "points.TXT", FivePoints(), kFiveCollected, points, kPointsMissing,
                        "TRIMPOINT", "5", "DEMARCATEFLUX09=", {201, Block201Units(5, 4, 0, {{{1, 5.0f}, {2, 100.0f}, {3, 0.0f}}})}};
    // Vostrel's table in its interface form: three columns in use, the
    // densities sent in g/cm3 as typed.
    LoadingPage vostrel{"Vostrel 7.2", "Vostrel.so", "vostrel", 7, 2, 19046,
                        [](tvx::sim::InstrumentState& s) {
                            tvx::sim::level::DisplacerRecord d;
                            d.measureType = 1;
                            tvx::sim::level::SetDisplacer(s, d);
                        },
                        19002, 19001, "table.TXT", FourLiquidPoints(), {},
                        {{"temperature00", "-20.000"}, {"WeightDensity01", "0.997"}, {"LightDensity03", "0.830"}},
                        kPointsMissing, "TRIMPOINT", "4", "temperature07=",
                        {201, Block201Units(11, 1, 0, {{{1, 10.0f}, {2, 0.997f}, {3, 0.81f}}})}};
    return {nalbet, wendrik, ulmarin, vostrel};
}

class DamagedFilePageTest : public LoadedPlugin<>, public ::testing::WithParamInterface<LoadingPage> {
protected:
    DamagedFilePageTest() : LoadedPlugin<>(GetParam().plugin, GetParam().model) {}
    void SetUp() override {
        LoadedPlugin<>::SetUp();
        folder = std::make_unique<tvx::plugin::testing::PrivateProgramFolder>();
        if (GetParam().instrument) GetParam().instrument(host.State());
        start = host.State();
    }
    void TearDown() override {
        LoadedPlugin<>::TearDown();
        folder.reset();
    }

    // The plug-in started afresh on the instrument as it started, the page
    // shown, `text` loaded through the page's button, the typed values
    // entered and the download pressed.
    PageRun LoadAndDownload(const std::string& text) {
        const LoadingPage& p = GetParam();
        if (library.Loaded()) { EXPECT_TRUE(EndAndUnload()); }
        host.State() = start;
        LoadAndStart();
        if (HasFatalFailure()) return {};
        library->setBtnDown(p.button, p.sub);
        const ui::Window page = ui::test::FindDialog(p.dialog);
        EXPECT_TRUE(page);
        if (!page) return {};
        host.ClearRecords();
        const fs::path path = fs::path(folder->Path()) / p.fileName;
        WriteBytes(path, text);
        std::vector<std::string> boxes;
        tvx::plugin::testing::AnswerEveryBox(boxes);
        ui::test::ExpectFileDialog(path.string());
        EXPECT_TRUE(ui::test::Click(page.Child(p.loadButton)));
        for (const auto& [control, value] : p.typed) page.Child(control).SetText(value);
        EXPECT_TRUE(ui::test::Click(page.Child(p.downloadButton)));
        ui::test::ClearScripts();
        return {tvx::plugin::testing::SentWithData(host), boxes};
    }

    std::unique_ptr<tvx::plugin::testing::PrivateProgramFolder> folder;
    tvx::sim::InstrumentState start;
};

TEST_P(DamagedFilePageTest, ADamagedFileIsRefusedByNameAndSendsNothing) {
    const LoadingPage& p = GetParam();
    const PageRun undamaged = LoadAndDownload(p.file);
    ASSERT_FALSE(undamaged.sent.empty());
    EXPECT_TRUE(undamaged.boxes.size() == 1) << "only the question: " << undamaged.boxes.size();
    if (!p.undamagedHolds.second.empty()) {
        bool holds = false;
        for (const CommandBytes& c : undamaged.sent) holds = holds || c == p.undamagedHolds;
        EXPECT_TRUE(holds) << "the undamaged download sends its table as before: "
                           << ::testing::PrintToString(undamaged.sent);
    }

    std::vector<Damage> damages;
    for (const auto& [key, good] : p.values)
        for (Damage d : ValueDamages(key, good, Broken(p.fileName, key), Missing(p.fileName, key), p.notNumber,
                                     ValueKind::TypedNumber))
            damages.push_back(std::move(d));
    // The count is no table entry: one that is no whole integer is refused by
    // name as the file is read.
    for (Damage d : ValueDamages(p.countKey, p.countValue, "", Missing(p.fileName, p.countKey),
                                 Broken(p.fileName, p.countKey)))
        damages.push_back(std::move(d));
    damages.push_back({"a NUL in a value the count does not use", p.unusedEntry,
                       p.unusedEntry + std::string("1\0" "2", 3), false, ""});
    const std::string firstKey = p.values.front().first;
    damages.push_back({"a key the download needs, removed", firstKey + "=" + p.values.front().second + "\r\n", "",
                       false, Missing(p.fileName, firstKey)});
    for (Damage d : tvx::plugin::testing::FileDamages(p.file)) damages.push_back(std::move(d));

    tvx::plugin::testing::ExpectRefusedOrUnchanged(p.fileName, p.file, damages, undamaged,
                                                   [this](const std::string& f) { return LoadAndDownload(f); });
}

INSTANTIATE_TEST_SUITE_P(Pages, DamagedFilePageTest, ::testing::ValuesIn(Pages()),
                         [](const ::testing::TestParamInfo<LoadingPage>& i) {
                             std::string name = i.param.what;
                             for (char& c : name)
                                 if (c == ' ' || c == '.') c = '_';
                             return name;
                         });

}  // namespace
}  // namespace plugin_tests
