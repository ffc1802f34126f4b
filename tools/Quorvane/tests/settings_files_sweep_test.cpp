// The program's two files of the program folder, "Quorvane.ini" and the
// presence table, through every damage of the damaged-file table: each
// variant gives what the undamaged file gives, or it is refused with a
// message naming the file (and the key the damage lies in) and nothing
// reaches a port: no settings to open one with, no register written.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "tvx/parport/presence.h"
#include "tvx/parport/settings.h"
#include "tvx/parport/sim.h"
#include "tvx/plugin/testing/damaged_files.h"
#include "tvx/plugin/testing/program_folder.h"

namespace {

namespace fs = std::filesystem;
using tvx::parport::PortSettings;
using tvx::plugin::testing::FileVariant;
using tvx::plugin::testing::FileVariants;
using tvx::plugin::testing::WriteBytes;

// Gives each test a folder of its own, named after the test. The sweeps rewrite one and the same
// file there for each variant, so two tests sharing a folder would read each other's damage.
class QuorvaneFileSweep : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = tvx::plugin::testing::CaseFolder("tvx_quorvane_sweep_",
                                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that ended before TearDown may have left its last variant here. The folder is
        // emptied first; remove_all takes a missing path as nothing to do.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override {
        std::error_code error;
        // The overload with an error code does not throw for a failed removal, so clean-up cannot
        // turn a finished test into a failure.
        fs::remove_all(folder_, error);
    }
    fs::path folder_;
};

// True only when both languages of the message hold the file's name and, if `key` is not empty,
// the key as well. An empty key stands for damage that is not tied to one entry, and then the
// file's name is enough.
bool Names(const tvx::parport::Text& message, const std::string& file, const std::string& key) {
    for (const std::string* m : {&message.english, &message.chinese})
        if (m->find(file) == std::string::npos || (!key.empty() && m->find(key) == std::string::npos)) return false;
    return true;
}

// Whether `bytes` holds the entry `key` on a line of its own, whole.
bool HoldsEntry(const std::string& bytes, const std::string& key) {
    // The line break in front keeps a key from matching inside another word, and means an entry on
    // the very first line is not found; the fixture begins with a comment line, so its entries all
    // qualify. The second search wants the line's own end: a file cut off after "Base=0x2" does
    // not hold Base.
    const std::size_t at = bytes.find("\n" + key + "=");
    return at != std::string::npos && bytes.find('\n', at + 1) != std::string::npos;
}

TEST_F(QuorvaneFileSweep, EveryDamageOfTheSettingsGivesTheirSettingsOrIsRefusedByName) {
    const std::string good = "; the port of the fixture\r\n[PORT]\r\nBackend=sim\r\nDevice=/dev/parport1\r\n"
                             "Base=0x278\r\nExclusive=1\r\n";
    const fs::path file = folder_ / tvx::parport::kSettingsFileName;
    WriteBytes(file, good);
    const tvx::parport::PortSettingsResult undamaged = tvx::parport::LoadPortSettings(file);
    ASSERT_TRUE(undamaged.settings) << undamaged.message.english;
    int refused = 0, same = 0, silent = 0;
    for (const FileVariant& v : FileVariants(good)) {
        SCOPED_TRACE(v.what);
        WriteBytes(file, v.bytes);
        const tvx::parport::PortSettingsResult r = tvx::parport::LoadPortSettings(file);
        // A key that is not in the file at all takes its default; a line
        // that is there, damaged, never does.
        PortSettings expected = *undamaged.settings;
        const PortSettings defaults;
        if (!HoldsEntry(v.bytes, "Backend")) expected.backend = defaults.backend;
        if (!HoldsEntry(v.bytes, "Device")) expected.device = defaults.device;
        if (!HoldsEntry(v.bytes, "Base")) expected.base = defaults.base;
        if (!HoldsEntry(v.bytes, "Exclusive")) expected.exclusive = defaults.exclusive;
        // Only two kinds of variant may fall back on defaults: one named as a missing key, and one
        // that is the good file cut exactly at a line end after the section header. The rfind at
        // position 0 tests that the variant is a prefix of the good text. Cut after "Backend=sim",
        // line end included, it must give sim and the defaults of the other three keys.
        const bool whole = v.what.rfind("a missing key", 0) == 0 ||
                           (!v.bytes.empty() && v.bytes.back() == '\n' && v.bytes.find("[PORT]") != std::string::npos &&
                            good.rfind(v.bytes, 0) == 0);
        if (r.settings && (*r.settings == *undamaged.settings || (whole && *r.settings == expected))) {
            ++same;
        } else if (!r.settings && Names(r.message, tvx::parport::kSettingsFileName, v.key)) {
            ++refused;
        } else {
            // Neither equal nor properly refused: settings with a wrong value were taken, or the
            // refusal does not name the file and key in both languages.
            ++silent;
            ADD_FAILURE() << (r.settings ? "taken: " + r.settings->device : "refused: " + r.message.english);
        }
    }
    std::printf("Quorvane.ini: %d refused by name, %d same as undamaged, %d silent\n", refused, same, silent);
}

TEST_F(QuorvaneFileSweep, EveryDamageOfThePresenceTableChecksAsTheTableOrIsRefusedByName) {
    std::ifstream in(TVX_SHIPPED_PRESENCE_TABLE, std::ios::binary);
    const std::string good{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // An unreadable table also ends here, since the stream then yields no bytes.
    ASSERT_FALSE(good.empty());
    const fs::path file = folder_ / tvx::parport::kPresenceFileName;
    // Runs one presence check against a simulated fixture. The simulator is built from the shipped
    // table and only the checker reads `file`, so damage can change what is asked of the port but
    // not what the fixture answers. The clock stands at zero and the wait does nothing, so the
    // sweep spends no real time; the log is handed out because the port ends with the call.
    const auto check = [&file](std::vector<tvx::parport::PortAccess>& log) {
        const tvx::parport::PresenceTableResult table =
            tvx::parport::LoadPresenceTable(TVX_SHIPPED_PRESENCE_TABLE);
        tvx::parport::SimPortIo port(0x378, tvx::parport::SimulatedFixture(table.table.value()),
                                     [] { return std::chrono::milliseconds(0); });
        const tvx::parport::PresenceResult result =
            tvx::parport::CheckFixturePresent(port, file, [](std::chrono::milliseconds) {});
        log = port.Log();
        return result;
    };
    WriteBytes(file, good);
    std::vector<tvx::parport::PortAccess> undamagedLog;
    const tvx::parport::PresenceResult undamaged = check(undamagedLog);
    ASSERT_TRUE(undamaged.present);
    int refused = 0, same = 0, silent = 0;
    const std::vector<FileVariant> variants = FileVariants(good);
    // A pinned count shows when variants drop out of the sweep unnoticed. It is an EXPECT, so the
    // sweep still runs when the number differs.
    EXPECT_EQ(variants.size(), 55u);
    for (const FileVariant& v : variants) {
        SCOPED_TRACE(v.what);
        WriteBytes(file, v.bytes);
        std::vector<tvx::parport::PortAccess> log;
        const tvx::parport::PresenceResult r = check(log);
        // Being present is not enough: the accesses must match those of the undamaged table one
        // for one, or a changed entry that still passes would go unseen.
        if (r.present && !r.refusal && log == undamagedLog) {
            // A refusal counts only with an empty log, which proves that the table was judged
            // before the first port access.
            ++same;
        } else if (!r.present && r.refusal && log.empty() && Names(*r.refusal, tvx::parport::kPresenceFileName, v.key)) {
            ++refused;
        } else {
            ++silent;
            ADD_FAILURE() << (r.refusal ? r.refusal->english : std::string("no refusal")) << ", "
                          << log.size() << " port accesses";
        }
    }
    std::printf("QuorvanePresence.ini: %d refused by name, %d same as undamaged, %d silent\n", refused, same,
                silent);
}

}  // namespace
