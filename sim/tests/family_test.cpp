// The simulated pressure-transmitter families (lumvar, morvane, ostrel,
// morvane_rp, savrent, tolvane) through the in-process host of the plug-in tests.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pressure/pressure_commands.h"
#include "tvx/hart/request_keys.h"
#include "tvx/ini/ini.h"
#include "host_transact.h"
#include "tvx/plugin/testing/model_host.h"
#include "tvx/texts/texts.h"

namespace tvx::sim {
namespace family_test {
namespace {

using plugin::testing::ModelHost;
using testing::Bytes;
namespace fs = std::filesystem;

// Checks the answers of the simulated models command by command, inside the test process and
// without a port. Constructing a ModelHost puts one model behind the free function Transact, which
// sends a command and returns its status, response code and data; host.State() lets a test set
// what the instrument has measured or stored. A typical test writes with one command, compares the
// echo and reads the value back with another. The request keys are shared by the process, so the
// tests that load other keys use a fixture that restores the defaults.
const char* const kLumvarFamily[] = {"lumvar", "morvane"};
// These models take 12 or 20 bytes in command 238 and answer 239 with 19; the lumvar pair takes 12
// or 16 and answers with 15. Put a new model into the list whose lengths it follows.
const char* const kOstrelFamily[] = {"ostrel", "morvane_rp", "savrent", "tolvane"};
// The instruments with the sensor record and the two calibration memories.
const char* const kSensorRecordModels[] = {"savrent", "tolvane"};

// The model tests' transaction helpers and request builders.
using namespace testing;

TEST(FamilyModels, EachHasItsPairInTheDeviceTableWithModelAndPluginFile) {
    struct Case {
        const char* model;
        const char* word;
    };
    const Case cases[] = {{"lumvar", "Lumvar"},   {"morvane", "Morvane"},       {"ostrel", "Ostrel"},
                          {"morvane_rp", "Morvane_RP"}, {"savrent", "Savrent"}, {"tolvane", "Tolvane"}, {"kestrin", "Kestrin_RP"},
                          {"nalbet", "Nalbet"}, {"wendrik", "Wendrik"}, {"kalvent", "Kalvent"},
                          {"quellan", "Quellan"}, {"rostiv", "Rostiv"}, {"ulmarin", "Ulmarin"},
                          {"yorvant", "Yorvant"}, {"zelvain", "Zelvain"}, {"vostrel", "Vostrel"},
                          {"jorvale", "Jorvale"}, {"lorvane", "Lorvane"},
                          {"corvel", "Corvel"}, {"elvaro", "Elvaro"}, {"brevant", "Brevant"},
                          {"dalvine", "Dalvine"}, {"xarvel", "Xarvel"}, {"ambrel", "Ambrel"}};
    const fs::path table = ini::ResolvePath(fs::path(texts::ProgramFolder()) / "DEVICE.CFG");
    for (const Case& c : cases) {
        // Transact takes no host argument and talks to the model host that is alive, so each pass
        // of the loop makes its own and drops it at the end.
        ModelHost host(c.model);
        const Answer id = Transact(0);
        ASSERT_EQ(id.ok, 1) << c.model;
        const std::string section = texts::ManufacturerSection(id.data.at(1));
        char key[32];
        // The key is built from the type byte in two hex digits: 0x18 gives DEVICE_DLL0x18, and a
        // type below 0x10 keeps its leading zero, as in DEVICE_DLL0x0A.
        std::snprintf(key, sizeof key, "DEVICE_DLL0x%02X", id.data.at(2));
        EXPECT_EQ(ini::ReadString(table, section, texts::DeviceTypeKey(id.data.at(2)), "", 256), c.word) << c.model;
        EXPECT_EQ(ini::ReadString(table, section, key, "", 256), std::string(c.word) + ".dll") << c.model;
    }
}

TEST(FamilyModels, RevisionAndDataVersionDefaultsAndPerTestSettings) {
    struct Case {
        const char* model;
        std::uint8_t revision;
        std::uint8_t version;
    };
    for (const Case& c : {Case{"lumvar", 0x20, 0x24}, Case{"morvane", 0x10, 0x20}}) {
        ModelHost host(c.model);
        EXPECT_EQ(Transact(0).data.at(6), c.revision) << c.model;
        EXPECT_EQ(DataVersion(), c.version) << c.model;
        // The model looks at its state when it answers, so changes made here show in the next
        // Transact without a new host.
        host.State().identity.softwareRevision = 0x21;
        pressure::SetFirmwareByte(host.State(), 0x31);
        host.State().writeProtect = 1;
        EXPECT_EQ(Transact(0).data.at(6), 0x21);
        EXPECT_EQ(DataVersion(), 0x31);
        EXPECT_EQ(Transact(15).data.at(15), 1);
    }
}

TEST(FamilyModels, ClosingBlocksLeaveTheVersionAndBlockTenIsStored) {
    for (const char* model : {"lumvar", "morvane", "ostrel", "morvane_rp", "savrent", "tolvane"}) {
        ModelHost host(model);
        const std::uint8_t version = DataVersion();
        // The closing blocks carry 0x77 and 0x66 along; a model that stored either as its version
        // would change what DataVersion returns.
        for (std::uint8_t block : {249, 250, 251, 254, 255}) {
            EXPECT_EQ(Transact(201, Block(block, 0x77, 0x66)).code, rc::kSuccess) << model << " " << int{block};
            EXPECT_EQ(DataVersion(), version) << model << " " << int{block};
        }
        ASSERT_EQ(Transact(201, Block(10, 6, 0, Cat({57}, Float(1.5f)))).code, rc::kSuccess);
        const Answer ten = Transact(202, Read(10));
        // An answer to 202 has 18 bytes: three of header, the data, then zeros. Here that is 3 + 1
        // + 4 + 10.
        EXPECT_EQ(ten.data, Cat(Bytes{10, 6, 0, 57}, Cat(Float(1.5f), Bytes(10, 0)))) << model;
    }
}

TEST(FamilyModels, AnExcitationWriteNeedsTheKeyAndBlockFourteenReadsItsCodeBack) {
    for (const char* model : {"kestrin", "lumvar", "savrent"}) {
        ModelHost host(model);
        const std::uint8_t key = hart::ExcitationWriteKey();
        // Flipping all bits gives a wrong key whatever the setting is, so the test does not depend
        // on the key's value.
        EXPECT_EQ(Transact(201, Block(16, static_cast<std::uint8_t>(key ^ 0xFF), 48)).code, rc::kInvalidSelection) << model;
        EXPECT_EQ(Transact(202, Read(16)).data.at(2), 0) << model;   // nothing stored
        ASSERT_EQ(Transact(201, Block(16, key, 48)).code, rc::kSuccess) << model;
        // The code is written through block 16 and comes back in block 14, at byte 3.
        EXPECT_EQ(Transact(202, Read(14)).data.at(3), 48) << model;
        ASSERT_EQ(Transact(201, Block(16, key, pressure::kExcitationOff)).code, rc::kSuccess) << model;
        EXPECT_EQ(Transact(202, Read(14)).data.at(3), pressure::kExcitationOff) << model;
        // Block 8 keeps its two values; 254 closes without touching them.
        const Bytes pairs = Cat(Cat({0}, Float(2.5f)), Cat({0}, Float(-1.0f)));
        ASSERT_EQ(Transact(201, Block(8, 0, 0, pairs)).code, rc::kSuccess) << model;
        ASSERT_EQ(Transact(201, Block(254)).code, rc::kSuccess) << model;
        const Bytes eight = Transact(202, Read(8)).data;
        ASSERT_EQ(eight.size(), 18u) << model;
        // The first three bytes are the header; the two pairs, each a code byte and a float, fill
        // bytes 3 to 12.
        EXPECT_EQ(Bytes(eight.begin() + 3, eight.begin() + 13), pairs) << model;
    }
}

TEST(FamilyModels, BlockNineReadsBackWhatWasWritten) {
    for (const char* model : kOstrelFamily) {
        ModelHost host(model);
        const Bytes pairs = Cat(Cat({12}, Float(-0.25f)), Cat({12}, Float(3.0f)));
        ASSERT_EQ(Transact(201, Block(9, 1, 2, pairs)).ok, 1) << model;
        Bytes expected = Cat({9, 1, 2}, pairs);
        // The header and two pairs make 3 + 2 * 5 = 13 bytes, and the answer is filled with zeros
        // to 18.
        expected.resize(18, 0);
        EXPECT_EQ(Transact(202, Read(9)).data, expected) << model;
    }
}

// ---- Output block ----

Bytes UserUnit(std::uint8_t first) { return Guarded(Cat({first, 1, 2, 3, 26}, Cat(Float(0.5f), {1}))); }

TEST(LumvarOutputBlock, TwelveOrSixteenBytesAnyOtherLengthCodeFive) {
    for (const char* model : kLumvarFamily) {
        ModelHost host(model);
        const Bytes twelve = UserUnit(7);
        const Answer a = Transact(238, twelve);
        EXPECT_EQ(a.code, rc::kSuccess);
        EXPECT_EQ(a.data, twelve);
        const Answer b = Transact(239);
        ASSERT_EQ(b.data.size(), 15u) << model;
        // The answer to 239 has a byte of its own in front and leaves out the guard, so the ten
        // bytes sent at 2 to 11 come back at 1 to 10.
        EXPECT_EQ(Bytes(b.data.begin() + 1, b.data.begin() + 11), Bytes(twelve.begin() + 2, twelve.end()));

        const Bytes sixteen = Cat(UserUnit(9), Float(0.016f));
        EXPECT_EQ(Transact(238, sixteen).data, sixteen);
        const Answer c = Transact(239);
        ASSERT_EQ(c.data.size(), 15u);
        // The long form adds a float, which lands at bytes 11 to 14 and fills the answer: 1 + 10 +
        // 4 = 15.
        EXPECT_EQ(Bytes(c.data.begin() + 1, c.data.end()), Bytes(sixteen.begin() + 2, sixteen.end()));

        for (std::size_t n : {11u, 13u, 15u, 17u, 20u}) {
            // Starts as a valid 16-byte request and is then cut or padded, so the guard stays
            // right and the length is what gets refused. Lengths above 16 answer kTooFewDataBytes
            // too.
            Bytes other = Cat(UserUnit(3), Float(0.1f));
            other.resize(n, 0);
            EXPECT_EQ(Transact(238, other).code, rc::kTooFewDataBytes) << model << " " << n;
        }
        EXPECT_EQ(Transact(239).data, c.data) << "a refused write changes nothing";
    }
}

TEST(FrameworkOutputBlock, FieldsAsSentAndTheBlockWithFlowCutoff) {
    for (const char* model : kOstrelFamily) {
        ModelHost host(model);
        // The long form is the 12-byte user unit, the sensitivity and the flow cut-off: 12 + 4 + 4
        // = 20.
        const Bytes twenty = Cat(Cat(UserUnit(4), Float(0.02f)), Float(0.05f));
        EXPECT_EQ(Transact(238, twenty).data, twenty);
        const Bytes twelve = UserUnit(8);
        const Answer a = Transact(238, twelve);
        EXPECT_EQ(a.data, twelve) << model;
        const Answer b = Transact(239);
        ASSERT_EQ(b.data.size(), 19u) << model;
        // The short write replaces the ten bytes after the leading one; the floats 0.02 and 0.05
        // must still be those of the long write before it, so the order of the two writes matters.
        Bytes expected = Cat({0}, Bytes(twelve.begin() + 2, twelve.end()));
        expected = Cat(Cat(expected, Float(0.02f)), Float(0.05f));
        EXPECT_EQ(b.data, expected) << "sensitivity and flow cut-off are left";
        EXPECT_EQ(Transact(238, Cat(UserUnit(1), {0, 0, 0})).code, rc::kTooFewDataBytes);
        // Sixteen bytes are a full request for the lumvar models but are refused here, since the
        // sensitivity comes together with the flow cut-off or not at all.
        EXPECT_EQ(Transact(238, Cat(UserUnit(1), Float(0.1f))).code, rc::kTooFewDataBytes);
        EXPECT_EQ(Transact(240, pressure::GuardBytes()).data, pressure::GuardBytes());
    }
}

TEST(FamilyModels, DisplayBytesAreStoredAndEchoed) {
    for (const char* model : {"lumvar", "morvane", "ostrel", "morvane_rp", "savrent", "tolvane"}) {
        ModelHost host(model);
        EXPECT_EQ(Transact(164).data, Bytes(4, 0));
        EXPECT_EQ(Transact(165, {2, 3, 1, 4}).data, (Bytes{2, 3, 1, 4}));
        EXPECT_EQ(Transact(164).data, (Bytes{2, 3, 1, 4})) << model;
    }
}

// ---- Device variable 4 ----

Bytes Window(float upper, float lower) { return Guarded(Cat(Cat(Bytes(7, 0x11), Float(upper)), Float(lower))); }

TEST(SensorSignal, VariableFourCountsOverTheWindowOfTheLast142) {
    struct Case {
        float upper, lower, millivolts, counts;
    };
    // Counts are the signal's place in the window, scaled to 262140 and rounded: 938.43 / 4100 *
    // 262140 gives 60000, and 0 mV between -25 and 25 is halfway, 131070. The signals 40 and -30
    // mV lie outside the window and stop at its ends.
    const Case cases[] = {{4100, 0, 938.43f, 60000}, {25, -25, 0, 131070}, {25, -25, 40, 262140}, {25, -25, -30, 0}};
    for (const char* model : kLumvarFamily) {
        ModelHost host(model);
        for (const Case& c : cases) {
            const Bytes window = Window(c.upper, c.lower);
            ASSERT_EQ(Transact(142, window).data, window);
            // 141 returns the window without the guard, hence the two bytes skipped.
            EXPECT_EQ(Transact(141).data, Bytes(window.begin() + 2, window.end()));
            pressure::SetSensorSignal(host.State(), {.millivolts = c.millivolts, .reading = SignalSource::Reading::Counts});
            const Answer a = Transact(33, {4, 4, 4, 4});
            ASSERT_EQ(a.data.size(), 24u);
            // The same variable is asked for in four slots, and each slot must hold the whole
            // answer: code at 0, unit at 1, float at 2 to 5.
            for (std::size_t slot = 0; slot < 4; ++slot) {
                EXPECT_EQ(a.data[slot * 6], 4);
                EXPECT_EQ(wire::GetFloat(a.data, slot * 6 + 2), c.counts) << model << " " << c.millivolts;
            }
        }
    }
}

TEST(SensorSignal, ABridgeFollowsTheExcitationCodeAndTheWindowChangesTheCounts) {
    ModelHost host("lumvar");
    // With a bridge the signal is not fixed: it is the excitation code times 10 mV. Code 59 gives
    // 590 mV, and 590 / 4100 * 262140 = 37722.6 rounds to 37723 counts.
    pressure::SetSensorSignal(host.State(),
                              {.bridge = true, .millivoltsPerCode = 10.0f, .reading = SignalSource::Reading::Counts});
    ASSERT_EQ(Transact(142, Window(4100, 0)).ok, 1);
    ASSERT_EQ(Transact(201, Block(16, hart::ExcitationWriteKey(), 59)).ok, 1);  // 1.23 mA: 590 mV
    EXPECT_EQ(wire::GetFloat(Transact(33, {4}).data, 2), std::round(590.0 / 4100 * 262140));
    // Without excitation the bridge gives 0 mV, which is the lower end of this window and so 0
    // counts.
    ASSERT_EQ(Transact(201, Block(16, hart::ExcitationWriteKey(), pressure::kExcitationOff)).ok, 1);
    EXPECT_EQ(wire::GetFloat(Transact(33, {4}).data, 2), 0.0f);
    ASSERT_EQ(Transact(201, Block(16, hart::ExcitationWriteKey(), 38)).ok, 1);
    // The signal is not set again; the new window alone changes the scale. 380 mV between -760 and
    // 760 is (380 + 760) / 1520 = 0.75 of it, and 0.75 * 262140 = 196605.
    ASSERT_EQ(Transact(142, Window(760, -760)).ok, 1);  // 380 mV
    EXPECT_EQ(wire::GetFloat(Transact(33, {4}).data, 2), 196605.0f);
}

TEST(SensorSignal, KestrinReadsMillivoltsOrCountsAsTheTestSets) {
    ModelHost host("kestrin");
    ASSERT_EQ(Transact(142, Window(25, -25)).ok, 1);
    // No reading is named here, so the default applies: the value comes in millivolts, unscaled by
    // the window, and the unit byte says so.
    pressure::SetSensorSignal(host.State(), {.millivolts = 12.5f});
    Answer a = Transact(33, {4, 4, 4, 4});
    EXPECT_EQ(a.data[1], pressure::kUnitMillivolt);
    EXPECT_EQ(wire::GetFloat(a.data, 20), 12.5f);
    pressure::SetSensorSignal(host.State(), {.millivolts = 12.5f, .reading = SignalSource::Reading::Counts});
    // The same signal as counts: (12.5 + 25) / 50 = 0.75, which is 196605.
    EXPECT_EQ(wire::GetFloat(Transact(33, {4}).data, 2), 196605.0f);
}

// ---- Refusals, guard, write protection ----

TEST(FamilyModels, RefusedOnceFailsExactlyThatTransaction) {
    for (const char* model : kLumvarFamily) {
        ModelHost host(model);
        ASSERT_EQ(Transact(141).ok, 1);
        // The refusal is used up by the next 141, and the one after it passes. Commands() lists
        // the refused transaction as well, so three entries are expected.
        host.Model().refusals.refuse(141, rc::kBusy);
        EXPECT_EQ(Transact(141).ok, 0);
        EXPECT_EQ(Transact(141).ok, 1);
        EXPECT_EQ(host.Commands(), (std::vector<int>{141, 141, 141}));
    }
    ModelHost host("savrent");
    // The last argument counts the matching commands: two writes pass, the third answers 15 and
    // the fourth passes again.
    host.Model().refusals.refuse(201, pressure::kNoSensorCode, 3);
    std::vector<std::uint8_t> codes;
    for (int i = 0; i < 4; ++i) codes.push_back(Transact(201, Block(9)).code);
    EXPECT_EQ(codes, (std::vector<std::uint8_t>{0, 0, 15, 0}));
}

TEST(FamilyModels, AGuardedRequestWithoutTheGuardAnswersCodeTwo) {
    struct Case {
        int command;
        Bytes guarded;
    };
    // Built with the guard in force now. Each request must be valid in full, because it is also
    // sent unchanged and has to succeed.
    const Case cases[] = {{132, Guarded(Cat(Cat({3, 0, 12}, Float(100)), Float(0)))},
                          {142, Window(25, -25)},
                          {201, Block(9)},
                          {202, Read(9)},
                          {238, UserUnit(1)},
                          {240, pressure::GuardBytes()}};
    for (const char* model : {"lumvar", "morvane", "ostrel", "morvane_rp", "savrent", "tolvane"}) {
        ModelHost host(model);
        for (const Case& c : cases) {
            Bytes without = c.guarded;
            // One wrong byte of the pair is enough; the rest of the request stays valid, so code
            // two can come from the guard alone.
            without[0] ^= 0xFF;
            EXPECT_EQ(Transact(c.command, without).code, rc::kInvalidSelection) << model << " " << c.command;
            EXPECT_EQ(Transact(c.command, c.guarded).code, rc::kSuccess) << model << " " << c.command;
        }
    }
}

TEST(FamilyModels, WhileWriteProtectedTheWritesAnswerSevenAndTheReadsAnswer) {
    for (const char* model : kOstrelFamily) {
        ModelHost host(model);
        host.State().writeProtect = 1;
        EXPECT_EQ(Transact(201, Block(9)).code, rc::kWriteProtected) << model;
        EXPECT_EQ(Transact(238, UserUnit(1)).code, rc::kWriteProtected) << model;
        EXPECT_EQ(Transact(132, Guarded(Cat(Cat({3, 0, 12}, Float(100)), Float(0)))).code, rc::kWriteProtected);
        // Command 35 carries no guard pair and is refused all the same, so the protection does not
        // hang on the guard check.
        EXPECT_EQ(Transact(35, Cat(Cat({12}, Float(100)), Float(0))).code, rc::kWriteProtected);
        EXPECT_EQ(Transact(202, Read(9)).code, rc::kSuccess);
        EXPECT_EQ(Transact(239).code, rc::kSuccess);
    }
}

TEST(FamilyModels, SensorLimitsOf132AndTheRangeOf35AreWhat14And15Read) {
    for (const char* model : kOstrelFamily) {
        ModelHost host(model);
        // 132 and 35 take the upper value before the lower, and 14 and 15 give them back in that
        // order: the limits at bytes 4 and 8, the range at 3 and 7.
        ASSERT_EQ(Transact(132, Guarded(Cat(Cat({5, 0, 12}, Float(600)), Float(-50)))).ok, 1);
        const Answer limits = Transact(14);
        EXPECT_EQ(limits.data[3], 12);
        EXPECT_EQ(wire::GetFloat(limits.data, 4), 600.0f);
        EXPECT_EQ(wire::GetFloat(limits.data, 8), -50.0f);
        ASSERT_EQ(Transact(35, Cat(Cat({12}, Float(250)), Float(10))).ok, 1);
        const Answer range = Transact(15);
        EXPECT_EQ(wire::GetFloat(range.data, 3), 250.0f);
        EXPECT_EQ(wire::GetFloat(range.data, 7), 10.0f);
    }
}

// ---- Savrent's sensor record and memories ----

Bytes Copy(std::uint8_t record, hart::KeyPair pair = hart::CopyGuard()) { return Block(record, pair[0], pair[1]); }
// Byte 1 is the sensor type, 2 the sensor's valid flag, 3 the board's, and 8 is 1 while the two
// memories agree. The tests below index the record by these places.
Bytes Record48() { return Transact(202, Read(48)).data; }

TEST(SavrentMemories, TheSensorRecordAndItsType) {
    for (const char* model : kSensorRecordModels) {
        ModelHost host(model);
        EXPECT_EQ(Record48(), Cat(Bytes{48, 16, 1, 1, 0, 0, 0, 0, 1}, Bytes(9, 0))) << model;
        const Answer set = Transact(201, Block(48, 32));
        // The type goes out in the place of the index. The echo begins with the two guard bytes
        // and the block number, so it stands at byte 3.
        EXPECT_EQ(set.data.at(3), 32) << model;
        EXPECT_EQ(Record48().at(1), 32) << model;
    }
}

TEST(SavrentMemories, AWriteGoesToBothAndACopyMakesTheTargetValidAndEqual) {
    ModelHost host("savrent");
    const Bytes pairs = Cat({12}, Float(0.75f));
    ASSERT_EQ(Transact(201, Block(4, 3, 0, pairs)).ok, 1);
    // Compares the same block and index in both memories: one calibration write must reach the
    // sensor's copy and the board's.
    EXPECT_EQ(pressure::SensorCalBlock(host.State(), 4, 3).bytes(), pressure::StoredCalBlock(host.State(), 4, 3).bytes());

    // A change on the board alone: the sets differ.
    pressure::CalBlock board = pressure::StoredCalBlock(host.State(), 9);
    board.pairs[0].value = 2.0f;
    // Stores into the board's memory directly, past command 201, which would have written to both.
    // The sensor keeps 0.0 in block 9 while the board now has 2.0.
    pressure::StoreCalBlock(host.State(), board);
    pressure::SetSensorRecord(host.State(), {.type = 16, .sensorValid = 1, .boardValid = 0});
    EXPECT_EQ(Record48().at(8), 0);

    const Bytes before = Record48();
    // A copy with the wrong pair has to leave both the record and the data alone, so both are
    // compared after the refusal.
    const Answer refused = Transact(201, Copy(pressure::kCopySensorToBoard, {0x00, 0x00}));
    EXPECT_EQ(refused.code, rc::kInvalidSelection);
    EXPECT_EQ(Record48(), before);
    EXPECT_EQ(pressure::StoredCalBlock(host.State(), 9).pairs[0].value, 2.0f) << "nothing copied";

    ASSERT_EQ(Transact(201, Copy(pressure::kCopySensorToBoard)).ok, 1);
    const Bytes after = Record48();
    EXPECT_EQ(after.at(3), 1) << "board valid";
    EXPECT_EQ(after.at(8), 1) << "consistent";
    // The sensor's 0.0 has replaced the 2.0 set on the board, which shows the direction of the
    // copy.
    EXPECT_EQ(pressure::StoredCalBlock(host.State(), 9).pairs[0].value, 0.0f);

    // The first copy overwrote the board, so the changed block is stored again before the other
    // direction is tried. This time the sensor is the invalid side and must end up with 2.0.
    pressure::StoreCalBlock(host.State(), board);
    pressure::SetSensorRecord(host.State(), {.type = 16, .sensorValid = 0, .boardValid = 1});
    ASSERT_EQ(Transact(201, Copy(pressure::kCopyBoardToSensor)).ok, 1);
    EXPECT_EQ(Record48(), Cat(Bytes{48, 16, 1, 1, 0, 0, 0, 0, 1}, Bytes(9, 0)));
    EXPECT_EQ(pressure::SensorCalBlock(host.State(), 9).pairs[0].value, 2.0f);
}

TEST(SavrentMemories, WithoutASensorCalibrationWritesAnswerFifteenAndReadsStillAnswer) {
    ModelHost host("savrent");
    ASSERT_EQ(Transact(201, Block(9, 0, 0, Cat({12}, Float(1.0f)))).ok, 1);
    // The calibration above has to come first: once the type says that there is no sensor, such
    // writes are refused. Setting this type also clears both valid flags, as the record shows.
    ASSERT_EQ(Transact(201, Block(48, pressure::kNoSensor)).ok, 1);
    const Bytes record = Record48();
    EXPECT_EQ(Bytes(record.begin(), record.begin() + 4), (Bytes{48, 240, 0, 0}));
    EXPECT_EQ(Transact(201, Block(4, 1)).code, pressure::kNoSensorCode);
    EXPECT_EQ(Transact(201, Copy(pressure::kCopyBoardToSensor)).code, pressure::kNoSensorCode);
    const Answer nine = Transact(202, Read(9));
    EXPECT_EQ(nine.code, rc::kSuccess);
    // The value written before the sensor was taken away is still there; the float follows the
    // header and the pair's code byte, at 4.
    EXPECT_EQ(wire::GetFloat(nine.data, 4), 1.0f);
    EXPECT_EQ(Transact(201, Block(255)).code, rc::kSuccess) << "closing blocks go on";
}

// ---- Tolvane's curve block ----

TEST(TolvaneCurve, Block51KeepsIndexesZeroAndOneAndNoOther) {
    {
        // The inner scope ends this host before the savrent host below is made, so two hosts never
        // exist at once.
        ModelHost host("tolvane");
        // The two indexes get different first values, 1.5 and 2.5, so a store that ignored the
        // index would be noticed. Three pairs fill the block exactly: 3 + 3 * 5 = 18.
        for (std::uint8_t index : {0, 1}) {
            const Bytes pairs =
                Cat(Cat({12}, Float(1.5f + index)), Cat(Cat({12}, Float(-2.0f)), Cat({12}, Float(0.25f))));
            ASSERT_EQ(Transact(201, Block(51, index, 0, pairs)).ok, 1) << int{index};
            EXPECT_EQ(Transact(202, Read(51, index)).data, Cat({51, index, 0}, pairs)) << int{index};
        }
        EXPECT_EQ(wire::GetFloat(Transact(202, Read(51, 0)).data, 4), 1.5f) << "index 1 did not overwrite 0";
        EXPECT_EQ(Transact(201, Block(51, 2)).code, rc::kInvalidSelection);
        EXPECT_EQ(Transact(202, Read(51, 2)).code, rc::kInvalidSelection);
        // The store's other blocks stay those of the family.
        EXPECT_EQ(Transact(201, Block(17)).code, rc::kInvalidSelection);
        EXPECT_EQ(Transact(202, Read(16)).code, rc::kSuccess);
        EXPECT_EQ(Transact(202, Read(4, 15)).code, rc::kSuccess);
    }
    // Savrent shares the sensor record with tolvane but not the curve block, so the read is
    // refused.
    ModelHost savrent("savrent");
    EXPECT_EQ(Transact(202, Read(51)).code, rc::kInvalidSelection);
}

// ---- Local keys (the bytes the handler of 244 reports) ----

TEST(LocalKeys, EachModelStartsReleasedAndAScriptGivesOneRowPerPollTheLastRepeated) {
    struct Case {
        const char* model;
        pressure::KeyBytes released;
    };
    for (const Case& c : {Case{"lumvar", {0x16, 0, 0}}, Case{"morvane", {0x16, 0, 0}}, Case{"ostrel", {0x16, 0, 1}},
                          Case{"morvane_rp", {0x16, 0, 1}}, Case{"savrent", {0x1E, 0, 0}},
                          Case{"tolvane", {0x1E, 0, 0}}}) {
        ModelHost host(c.model);
        EXPECT_EQ(pressure::NextKeyBytes(host.State()), c.released) << c.model;
        // The second call shows that without a script a poll uses nothing up.
        EXPECT_EQ(pressure::NextKeyBytes(host.State()), c.released) << c.model;
    }
    ModelHost host("ostrel");
    // Two rows for four polls: the first is given once, and the last repeats when the script has
    // run out.
    pressure::SetKeyScript(host.State(), {{0x14, 0, 1}, {0x16, 0, 1}});
    std::vector<std::uint8_t> polls;
    for (int i = 0; i < 4; ++i) polls.push_back(pressure::NextKeyBytes(host.State())[0]);
    EXPECT_EQ(polls, (std::vector<std::uint8_t>{0x14, 0x16, 0x16, 0x16}));
    // An empty script does not bring the model's released bytes back; the polls then give three
    // zeros.
    pressure::SetKeyScript(host.State(), {});
    EXPECT_EQ(pressure::NextKeyBytes(host.State()), (pressure::KeyBytes{0, 0, 0}));
}

// ---- The request keys are the program folder's setting ----

class KeysFolder : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "tavrix_family_keys_XXXXXX").string();
        // mkdtemp writes the chosen name over the X characters, so it needs the string's own
        // writable buffer; the folder is taken from the string afterwards.
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        folder = tmpl;
        std::ofstream(folder / "Keys.ini") << "[REQUEST KEYS]\nRequestGuard=12 34\nCopyGuard=56 78\n";
    }
    void TearDown() override {
        // This path has no Keys.ini, so loading from it restores the defaults. Without this step
        // the pairs written in SetUp would stay in force for the tests that follow.
        hart::LoadRequestKeys(folder / "none");
        fs::remove_all(folder);
    }
    fs::path folder;
};

TEST_F(KeysFolder, TheModelsCheckTheGuardPairsOfTheSetting) {
    ModelHost host("savrent");
    ASSERT_EQ(Transact(202, Read(9)).code, rc::kSuccess);
    // The host already exists when the keys change, so the requests below show that the model
    // checks against the pairs in force at each request and not against a copy from its start.
    hart::LoadRequestKeys(folder);
    EXPECT_EQ(Transact(202, Cat({0xA5, 0x5A}, {9, 0, 0})).code, rc::kInvalidSelection);
    EXPECT_EQ(Transact(202, Cat({0x12, 0x34}, {9, 0, 0})).code, rc::kSuccess);
    // Block puts the guard now in force in front, so the request passes that check and the copy
    // pair alone decides between refusal and success.
    EXPECT_EQ(Transact(201, Block(pressure::kCopySensorToBoard, 0xC3, 0x3C)).code, rc::kInvalidSelection);
    EXPECT_EQ(Transact(201, Block(pressure::kCopySensorToBoard, 0x56, 0x78)).code, rc::kSuccess);
}

TEST_F(KeysFolder, TheExcitationWriteKeyIsTheSetting) {
    // Appending works because the request key section is the last one in the file, so the new line
    // belongs to it. It must be written before the keys are loaded.
    std::ofstream(folder / "Keys.ini", std::ios::app) << "ExcitationWriteKey=9A\n";
    ModelHost host("kestrin");
    hart::LoadRequestKeys(folder);
    // Written out by hand as 2 + 3 + 15 = 20 bytes. The guard is right in both requests, and they
    // differ in the key byte alone.
    EXPECT_EQ(Transact(201, Cat({0x12, 0x34}, Cat({16, 0x3C, 48}, Bytes(15, 0)))).code, rc::kInvalidSelection);
    EXPECT_EQ(Transact(201, Cat({0x12, 0x34}, Cat({16, 0x9A, 48}, Bytes(15, 0)))).code, rc::kSuccess);
}

}  // namespace
}  // namespace family_test
}  // namespace tvx::sim
