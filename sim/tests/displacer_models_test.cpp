// The simulated displacer level transmitters with installation data
// (quellan) and their float form (rostiv) through the in-process host.
#include <gtest/gtest.h>

#include <vector>

#include "host_transact.h"
#include "level/level_commands.h"
#include "tvx/hart/request_keys.h"
#include "tvx/plugin/testing/model_host.h"

namespace tvx::sim {
namespace {

using plugin::testing::ModelHost;
// The model tests' transaction helpers and request builders.
using namespace testing;


// Sends command requests to simulated displacer transmitters and checks the reply codes, the reply
// bytes and what later reads return. Each test creates its ModelHost before the first Transact,
// which takes no host argument, and the order of requests within a test matters because stored
// values carry over. Some tests set the state directly, to fix a reading or switch on write
// protection. Most write a value, then read it back through the paired read command.
TEST(DisplacerModels, InstallationDataIsStoredAsSentAndTheRangeCodeStays) {
    for (const char* model : {"quellan", "rostiv"}) {
        ModelHost host(model);
        const std::uint8_t rangeCode = Transact(128).data.at(12);
        const Bytes install = Cat(Cat({0, 2}, Float(85.0f)), {1, 3, 4, 255, 255});
        ASSERT_EQ(install.size(), 11u);
        EXPECT_EQ(Transact(129, install).data, install) << model;
        const Bytes read = Transact(128).data;
        ASSERT_EQ(read.size(), 22u) << model;
        EXPECT_EQ(Bytes(read.begin(), read.begin() + 10), Bytes(install.begin(), install.begin() + 10)) << model;
        EXPECT_EQ(read[12], rangeCode) << model;
    }
}

// The primary variable is set to 0.625 m in the state, so the expected answer is 0.625 * 1000 =
// 625 mm. Modes 0, 1 and 2 must all give it; the float follows two leading bytes.
TEST(DisplacerModels, ModeOneReadsTheLevelInMillimetres) {
    ModelHost host("quellan");
    host.State().pvUnit = level::kUnitMetre;
    host.State().pv = 0.625f;
    for (std::uint8_t mode : {0, 1, 2}) {
        const Answer a = Transact(200, {mode});
        ASSERT_EQ(a.code, rc::kSuccess) << int{mode};
        EXPECT_FLOAT_EQ(FloatAt(a.data, 2), 625.0f) << int{mode};
    }
    // Created while the first host still exists; the next request is expected to be answered by
    // this model.
    ModelHost nalbet("nalbet");
    EXPECT_EQ(Transact(200, {1}).code, rc::kInvalidSelection) << "only Quellan's form reads mode 1";
}

TEST(DisplacerModels, TheSensorIsABridgeThatFollowsTheExcitationInsideTheWindow) {
    ModelHost host("quellan");
    // Seven zero bytes, then the upper and lower bounds of the window, 625 and -625, behind the
    // guard.
    const Bytes window = Guarded(Cat(Bytes(7, 0), Cat(Float(625.0f), Float(-625.0f))));
    ASSERT_EQ(Transact(142, window).code, rc::kSuccess);
    struct Case {
        std::uint8_t code;
        float millivolts;
    };
    // Code 59 gives 2.5 + 5 * 59 = 297.5, which lies inside the window. Code 254 would give
    // 1272.5, beyond 625, and the reading is expected to stay at 2.5.
    for (const Case& c : {Case{59, 2.5f + 5.0f * 59}, Case{254, 2.5f}}) {
        ASSERT_EQ(Transact(201, Block(16, hart::ExcitationWriteKey(), c.code)).code, rc::kSuccess) << int{c.code};
        // The same variable in all four slots must give the same value in each; a slot is 6 bytes
        // with its float at offset 2.
        const Answer a = Transact(33, {4, 4, 4, 4});
        ASSERT_EQ(a.data.size(), 24u);
        for (std::size_t slot = 0; slot < 4; ++slot)
            EXPECT_FLOAT_EQ(FloatAt(a.data, 6 * slot + 2), c.millivolts) << int{c.code} << " slot " << slot;
    }
}

TEST(DisplacerModels, QuellansBlockStoreHasItsGapsAndItsPointBlocks) {
    ModelHost host("quellan");
    for (std::uint8_t block : {5, 11, 12, 13}) {
        // Writes the point with index 4 only. Index 0 must still read 0, which shows that each
        // index has a record of its own.
        ASSERT_EQ(Transact(201, Block(block, 4, 0, Cat({0}, Float(1.5f)))).code, rc::kSuccess) << int{block};
        EXPECT_FLOAT_EQ(FloatAt(Transact(202, Read(block, 4)).data, 4), 1.5f) << int{block};
        EXPECT_FLOAT_EQ(FloatAt(Transact(202, Read(block, 0)).data, 4), 0.0f) << int{block};
    }
    // Block 3 holds one record: the user calibration's point count, read
    // back whatever index the read names.
    ASSERT_EQ(Transact(201, Block(3, 4, 0)).code, rc::kSuccess);
    // Written under index 4 and read under index 0, the count still comes back.
    EXPECT_EQ(Transact(202, Read(3, 0)).data.at(1), 4);
    for (std::uint8_t block : {14, 19, 23}) EXPECT_EQ(Transact(201, Block(block)).code, rc::kSuccess) << int{block};
    // Blocks in the gaps must be refused for reading as well as for writing.
    for (std::uint8_t block : {15, 17, 20, 24}) {
        EXPECT_EQ(Transact(201, Block(block)).code, rc::kInvalidSelection) << int{block};
        EXPECT_EQ(Transact(202, Read(block)).code, rc::kInvalidSelection) << int{block};
    }
}

TEST(DisplacerModels, RostivsMediumDensityFloatDataAndNameplate) {
    ModelHost host("rostiv");
    const Bytes density = Guarded(Cat({91}, Float(0.85f)));
    // The write echoes the request with its guard, while the read answers the same unit and value
    // without it.
    EXPECT_EQ(Transact(145, density).data, density);
    EXPECT_EQ(Transact(144).data, Cat({91}, Float(0.85f)));

    // Three pairs of a unit byte and a float make 15 bytes, and the two closing bytes bring it to
    // 17.
    Bytes floatData = Cat(Cat(Cat({49}, Float(120.0f)), Cat({41}, Float(2.5f))), Cat(Cat({61}, Float(0.4f)), {2, 1}));
    ASSERT_EQ(floatData.size(), 17u);
    EXPECT_EQ(Transact(175, floatData).data, floatData);
    EXPECT_EQ(Transact(174).data, floatData);

    Bytes nameplate(24, ' ');
    // The last two bytes differ from the blank filling. The read must return only the first 22, so
    // neither letter may appear in it.
    nameplate[22] = 'X';
    nameplate[23] = 'Y';
    ASSERT_EQ(Transact(173, nameplate).code, rc::kSuccess);
    EXPECT_EQ(Transact(172).data, Bytes(nameplate.begin(), nameplate.begin() + 22));
    EXPECT_EQ(Transact(173, Bytes(22, ' ')).code, rc::kTooFewDataBytes) << "Rostiv's write is 24 bytes";
}

TEST(DisplacerModels, RostivRefusesBadAndProtectedWritesAndAnswersItsReads) {
    ModelHost host("rostiv");
    Bytes wrongGuard = Guarded(Cat({91}, Float(0.85f)));
    // Inverting every bit makes sure the byte no longer matches the guard, while the length and
    // the rest of the request stay valid.
    wrongGuard[0] ^= 0xFF;
    EXPECT_EQ(Transact(145, wrongGuard).code, rc::kInvalidSelection);
    // The guard is right here, so the refusal comes from the length alone.
    EXPECT_EQ(Transact(145, Guarded({91, 0, 0})).code, rc::kTooFewDataBytes);
    EXPECT_EQ(Transact(175, Bytes(16, 0)).code, rc::kTooFewDataBytes);
    // Still the model's starting unit and density, not the 91 and 0.85 of the refused write.
    EXPECT_EQ(Transact(144).data, Cat({90}, Float(0.998f))) << "nothing refused was stored";

    // The refusal applies to the second request for 174 only: the first and the third must
    // succeed.
    host.Model().refusals.refuse(174, rc::kAccessRestricted, 2);
    EXPECT_EQ(Transact(174).ok, 1);
    EXPECT_EQ(Transact(174).code, rc::kAccessRestricted);
    EXPECT_EQ(Transact(174).ok, 1);

    // The writes below have the full length, and the first also a valid guard, so the expected
    // code can be put down to the protection. The reads must go on working.
    host.State().writeProtect = 1;
    EXPECT_EQ(Transact(145, Guarded(Cat({91}, Float(0.7f)))).code, rc::kWriteProtected);
    EXPECT_EQ(Transact(175, Bytes(17, 0)).code, rc::kWriteProtected);
    EXPECT_EQ(Transact(173, Bytes(24, ' ')).code, rc::kWriteProtected);
    for (int read : {144, 174, 172}) EXPECT_EQ(Transact(read).code, rc::kSuccess) << read;
}

}  // namespace
}  // namespace tvx::sim
