/*
 * Checks how the port is chosen: from the settings file, from the command line, and by OpenPort,
 * which turns the settings into an open port or a failure text. LoadPortSettings returns either
 * complete settings or a message in two languages. An absent file or key means the defaults, but a
 * file that is present and damaged must give no settings at all. The files are written into a
 * ParportFolder, which also stands in for the program folder where the simulated port finds its
 * presence table.
 */
#include "parport_test_folder.h"

#include <tvx/parport/settings.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using tvx::parport::Backend;
using tvx::parport::LoadPortSettings;
using tvx::parport::PortSettings;
using tvx::parport::PortSettingsResult;
using tvx::parport::testing::ParportFolder;

TEST(PortSettingsFile, AMissingFileOrKeyGivesTheDefaults) {
    ParportFolder folder;
    const PortSettings defaults{Backend::Ppdev, "/dev/parport0", 0x378, false};
    const PortSettingsResult missing = LoadPortSettings(folder.Path() / tvx::parport::kSettingsFileName);
    ASSERT_TRUE(missing.settings) << missing.message.english;
    EXPECT_EQ(*missing.settings, defaults);
    // A [PORT] heading with no keys is enough for the defaults. Comments, blank lines and sections
    // with other names do not count as damage, although an unknown key inside [PORT] does.
    for (const char* text : {"[PORT]\r\n", "; the port\n[PORT]\n; none set\n\n[NOTES]\nWho=line 3\n"}) {
        SCOPED_TRACE(text);
        const PortSettingsResult result = LoadPortSettings(folder.Write(tvx::parport::kSettingsFileName, text));
        ASSERT_TRUE(result.settings) << result.message.english;
        EXPECT_EQ(*result.settings, defaults);
    }
}

TEST(PortSettingsFile, EveryKeyIsTakenAsWritten) {
    struct Case {
        const char* text;
        PortSettings settings;
    };
    // Section, key and backend names are read in either case, and spaces around the equals sign
    // are dropped. The base may be decimal: 888 is 3*256 + 7*16 + 8, which is 0x378. The greatest
    // base is 0xFFFD, because the control register lies at base + 2 and 0xFFFF is the last 16-bit
    // address.
    const Case cases[] = {
        {"[PORT]\nBackend=sim\nDevice=/dev/parport1\nBase=0x278\nExclusive=1\n",
         {Backend::Sim, "/dev/parport1", 0x278, true}},
        {"[port]\r\nbackend = PPDEV\r\nbase=888\r\nexclusive=0\r\n", {Backend::Ppdev, "/dev/parport0", 0x378, false}},
        {"[PORT]\nDevice=/dev/parports/0\nBase=0XFFFD\n", {Backend::Ppdev, "/dev/parports/0", 0xFFFD, false}},
        {"[PORT]\nBase=0\n", {Backend::Ppdev, "/dev/parport0", 0, false}},
    };
    ParportFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const PortSettingsResult result = LoadPortSettings(folder.Write(tvx::parport::kSettingsFileName, c.text));
        ASSERT_TRUE(result.settings) << result.message.english;
        // Keys that a row leaves out must still come back with their defaults, since the whole
        // structure is compared.
        EXPECT_EQ(*result.settings, c.settings);
    }
}

TEST(PortSettingsFile, ADamagedFileIsRefusedByItsKeyAndNoDefaultIsTaken) {
    struct Case {
        const char* text;
        const char* english;
    };
    // Base 0xFFFE is refused because base + 2 would pass 0xFFFF. "0x1p4" is a floating-point form
    // in C, so a lenient number parser would take it for 16. "Base=0x378" with no line end is
    // refused even though it looks complete, since a file cut short might have lost further
    // digits. A byte that is not valid UTF-8, such as 0xFF, is shown in the message as the
    // replacement character.
    const Case cases[] = {
        {"[PORT]\nBackend=raw\n", "Quorvane.ini [PORT] Backend: \"raw\" is no backend (ppdev or sim)"},
        {"[PORT]\nBackend=\n", "Quorvane.ini [PORT] Backend is empty"},
        {"[PORT]\nBase=0x10000\n", "Quorvane.ini [PORT] Base: \"0x10000\" is not a whole number from 0 to 0xFFFD"},
        {"[PORT]\nBase=0xFFFE\n", "Quorvane.ini [PORT] Base: \"0xFFFE\" is not a whole number from 0 to 0xFFFD"},
        {"[PORT]\nBase=-1\n", "Quorvane.ini [PORT] Base: \"-1\" is not a whole number from 0 to 0xFFFD"},
        {"[PORT]\nBase=0x1p4\n", "Quorvane.ini [PORT] Base: \"0x1p4\" is not a whole number from 0 to 0xFFFD"},
        {"[PORT]\nBase=378h\n", "Quorvane.ini [PORT] Base: \"378h\" is not a whole number from 0 to 0xFFFD"},
        {"[PORT]\nBase=0x\n", "Quorvane.ini [PORT] Base: \"0x\" is not a whole number from 0 to 0xFFFD"},
        {"[PORT]\nBase=\n", "Quorvane.ini [PORT] Base is empty"},
        {"[PORT]\nBase=0x378", "Quorvane.ini [PORT] Base is damaged"},
        {"[PORT]\nBase=0x3\n78\n", "Quorvane.ini [PORT] Base is damaged"},
        {"[PORT]\nDevice=/tmp/parport0\n", "Quorvane.ini [PORT] Device: \"/tmp/parport0\" is not a device below /dev"},
        {"[PORT]\nDevice=/dev/../etc/passwd\n",
         "Quorvane.ini [PORT] Device: \"/dev/../etc/passwd\" is not a device below /dev"},
        {"[PORT]\nDevice=/dev/\n", "Quorvane.ini [PORT] Device: \"/dev/\" is not a device below /dev"},
        {"[PORT]\nDevice=parport0\n", "Quorvane.ini [PORT] Device: \"parport0\" is not a device below /dev"},
        {"[PORT]\nDevice=/dev/parport\x01\n", "Quorvane.ini [PORT] Device: \"/dev/parport\x01\" is not a device below /dev"},
        {"[PORT]\nDevice=/dev/parport\xFF\n",
         "Quorvane.ini [PORT] Device: \"/dev/parport\xEF\xBF\xBD\" is not a device below /dev"},
        {"[PORT]\nExclusive=yes\n", "Quorvane.ini [PORT] Exclusive: \"yes\" is not a whole number from 0 to 1"},
        // A sign: no address, flag or byte has one.
        {"[PORT]\nBase=-0\n", "Quorvane.ini [PORT] Base: \"-0\" is not a whole number from 0 to 0xFFFD"},
        {"[PORT]\nBase=+888\n", "Quorvane.ini [PORT] Base: \"+888\" is not a whole number from 0 to 0xFFFD"},
        {"[PORT]\nExclusive=-0\n", "Quorvane.ini [PORT] Exclusive: \"-0\" is not a whole number from 0 to 1"},
        // A present file says where the port is, or it is damaged.
        {"", "Quorvane.ini has no [PORT] section"},
        {"; nothing\n[OTHER]\nBackend=sim\n", "Quorvane.ini has no [PORT] section"},
        {"[PO\x01RT]\nBase=0x278\n", "Quorvane.ini has no [PORT] section"},
        {"[PORT]\nBa\x01se=0x278\n", "Quorvane.ini [PORT] \"Ba\x01se\" is no setting (Backend, Device, Base, Exclusive)"},
        {"[PORT]\nDevice=/dev/parport1\nBase=0x278\nPort=2\n",
         "Quorvane.ini [PORT] \"Port\" is no setting (Backend, Device, Base, Exclusive)"},
        {"[PORT]\nBa\r\nse=0x278\n", "Quorvane.ini [PORT]: the line \"Ba\" is no setting (damaged)"},
        {"[PORT]\n; cut\nBas", "Quorvane.ini [PORT]: the line \"Bas\" is no setting (damaged)"},
        // The rest of a line cut short after a value reads as that value split.
        {"[PORT]\nDevice=/dev/parport1\nBas", "Quorvane.ini [PORT] Device is damaged"},
        {"[PORT]\nDevice=/dev/parport1\nBase=0x2", "Quorvane.ini [PORT] Base is damaged"},
    };
    ParportFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const PortSettingsResult result = LoadPortSettings(folder.Write(tvx::parport::kSettingsFileName, c.text));
        // One bad key discards the whole file; the keys that were good are not handed back with
        // it.
        EXPECT_FALSE(result.settings);
        // The full text is compared, so the key, the quoted value and the permitted range are all
        // fixed by the table. The Chinese text is held only to its opening.
        EXPECT_EQ(result.message.english, c.english);
        EXPECT_EQ(result.message.chinese.rfind("Quorvane.ini ", 0), 0u) << result.message.chinese;
    }
    // One Chinese message is compared in full, with the value quoted in the middle of the
    // sentence.
    const PortSettingsResult backend = LoadPortSettings(folder.Write(tvx::parport::kSettingsFileName,
                                                                     "[PORT]\nBackend=raw\n"));
    EXPECT_EQ(backend.message.chinese, "Quorvane.ini [PORT] Backend 的值 \"raw\" 不是可用的端口方式（ppdev 或 sim）");
    // A long value is shown cut, never inside a character.
    const PortSettingsResult long_value = LoadPortSettings(
        folder.Write(tvx::parport::kSettingsFileName, "[PORT]\nBackend=" + std::string(47, 'x') + "端口方式\n"));
    // After the 47 letters the next character takes three bytes in UTF-8, bytes 48 to 50. It is
    // left out whole and an ellipsis marks the cut, so the message stays valid text.
    EXPECT_EQ(long_value.message.english,
              "Quorvane.ini [PORT] Backend: \"" + std::string(47, 'x') + "…\" is no backend (ppdev or sim)");
}

TEST(PortSettingsFile, AFileThatCannotBeReadIsRefused) {
    ParportFolder folder;
    // A folder in the file's place exists but cannot be read, which must not be mistaken for an
    // absent file and answered with the defaults.
    std::filesystem::create_directory(folder.Path() / tvx::parport::kSettingsFileName);
    const PortSettingsResult result = LoadPortSettings(folder.Path() / tvx::parport::kSettingsFileName);
    EXPECT_FALSE(result.settings);
    // Only the opening is compared, because the system's reason follows it.
    EXPECT_EQ(result.message.english.rfind("Cannot read Quorvane.ini: ", 0), 0u) << result.message.english;
    EXPECT_EQ(result.message.chinese.rfind("无法读取 Quorvane.ini：", 0), 0u) << result.message.chinese;
}

TEST(PortCommandLine, OnlyTheSimulatedPortAndItsLogAreTaken) {
    struct Case {
        std::vector<std::string> arguments;
        bool sim;
        const char* log;
        const char* refusal;   // English, "" for none
    };
    // The command line can switch to the simulated port but cannot name a real one; a device path
    // is refused even in the right form. An option that belongs to something else, such as
    // --lang=en, is passed over without a refusal. The order does not matter, and a space in the
    // log's path is kept.
    const Case cases[] = {
        {{}, false, "", ""},
        {{"--port=sim"}, true, "", ""},
        {{"--lang=en", "--port-log=/tmp/port log.txt", "--port=sim"}, true, "/tmp/port log.txt", ""},
        {{"--port=/dev/parport1"}, false, "", "The option \"--port=/dev/parport1\" is not known: only --port=sim is"},
        {{"--port=ppdev"}, false, "", "The option \"--port=ppdev\" is not known: only --port=sim is"},
        {{"--port-log="}, false, "", "The option --port-log= names no file"},
    };
    for (const Case& c : cases) {
        const tvx::parport::PortOptions options = tvx::parport::ParsePortOptions(c.arguments);
        EXPECT_EQ(options.sim, c.sim);
        // An absent log file is compared as an empty path, so a row with "" expects that none was
        // taken, including the row where --port-log= names nothing.
        EXPECT_EQ(options.logFile.value_or(""), std::filesystem::path(c.log));
        EXPECT_EQ(options.refusal ? options.refusal->english : "", c.refusal);
    }
}

TEST(PortOpening, TheSimulatedPortAnswersTheProgramFoldersTable) {
    ParportFolder folder;
    // The table has to be in the folder before OpenPort runs, because the simulated fixture is
    // built from it while the port is opened.
    folder.Write(tvx::parport::kPresenceFileName, tvx::parport::testing::ShippedPresenceText());
    PortSettings settings;
    settings.backend = Backend::Sim;
    settings.base = 0x278;
    tvx::parport::OpenedPort opened = tvx::parport::OpenPort(settings, folder.Path());
    ASSERT_TRUE(opened.io);
    // sim points at the same object that io owns, giving access to the log. It is valid only while
    // io lives.
    ASSERT_EQ(opened.sim, opened.io.get());
    EXPECT_EQ(opened.io->Base(), 0x278);
    const tvx::parport::PresenceResult result = tvx::parport::CheckFixturePresent(
        *opened.io, folder.Path() / tvx::parport::kPresenceFileName, [](std::chrono::milliseconds) {});
    EXPECT_TRUE(result.present);
    // The last access is the closing write to the control register, at 0x278 + 2 = 0x27A.
    EXPECT_EQ(opened.sim->Log().back().port, 0x27A);

    // Without a table the simulated lines float: the check is refused
    // before the port, and the port answers as an empty one.
    std::filesystem::remove(folder.Path() / tvx::parport::kPresenceFileName);
    // A missing table does not stop the simulated port from opening. It opens without a fixture,
    // so the status register at 0x279 reads 0xFF.
    tvx::parport::OpenedPort bare = tvx::parport::OpenPort(settings, folder.Path());
    ASSERT_TRUE(bare.sim);
    EXPECT_EQ(bare.io->In(0x279), 0xFF);
}

// No system object is passed, so the real calls run and the missing device gives a true ENOENT.
// Both pointers stay null and the failure carries the errno along with the text to show.
TEST(PortOpening, APortThatCannotBeOpenedGivesTheBoxText) {
    ParportFolder folder;
    PortSettings settings;
    // Set directly on the structure, so the settings file's own checks play no part here.
    settings.device = "/dev/tvx-no-such-parport";
    const tvx::parport::OpenedPort opened = tvx::parport::OpenPort(settings, folder.Path());
    EXPECT_FALSE(opened.io);
    EXPECT_FALSE(opened.sim);
    ASSERT_TRUE(opened.failure);
    EXPECT_EQ(opened.failure->error, ENOENT);
    EXPECT_EQ(opened.failure->text.chinese, "无法打开并口 /dev/tvx-no-such-parport：没有那个文件或目录");
    EXPECT_EQ(tvx::parport::OpenFailureHint().english,
              "See the parallel-port notes in the README. Without a port, Quorvane --port=sim runs with the "
              "simulated fixture.");
    // Both languages must name the same option, so that a user without a port can start the
    // simulated one.
    EXPECT_NE(tvx::parport::OpenFailureHint().chinese.find("Quorvane --port=sim"), std::string::npos);
}

}  // namespace
