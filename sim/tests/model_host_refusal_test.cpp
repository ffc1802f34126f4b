// The in-process model host honours the refusal plan kept in the model, and
// its request log still shows the refused requests.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "pressure/pressure_commands.h"
#include "tvx/plugin/testing/model_host.h"

namespace tvx::sim {
namespace {

using plugin::testing::ModelHost;
using Bytes = std::vector<std::uint8_t>;

TEST(ModelHostRefusal, RefusedCommandsFailWithTheirCodeAndStayInTheLog) {
    ModelHost host("kestrin");
    // Without a count the refusal hits the first 162 only, so the second one below succeeds.
    host.Model().refusals.refuse(162, rc::kNotImplemented);
    host.Model().refusals.refuse(202, rc::kBusy, 2, Refusal::FromThenOn);
    const hart::HartCallbacks cb = ModelHost::Callbacks();
    // Two guard bytes, then block 255, index 0 and a closing zero.
    const Bytes block255 = {hart::RequestGuard()[0], hart::RequestGuard()[1], 0xFF, 0x00, 0x00};
    std::uint8_t response[128] = {};

    // The callback returns 1 for an answered command and 0 for a refused one; the response code is
    // then found in byte 1 of the response.
    EXPECT_EQ(cb.sendHartCommand(162), 0);
    cb.getHartResponse(response);
    EXPECT_EQ(response[1], rc::kNotImplemented);
    EXPECT_EQ(cb.sendHartCommand(162), 1);
    std::vector<int> codes;
    for (int i = 0; i < 3; ++i) {
        cb.setHartRequest(static_cast<std::uint32_t>(block255.size()), block255.data());
        codes.push_back(cb.sendHartCommand(202));
    }
    // The plan starts at the second 202 and stays on, so the first passes and the next two fail.
    EXPECT_EQ(codes, (std::vector<int>{1, 0, 0}));
    EXPECT_EQ(host.Commands(), (std::vector<int>{162, 162, 202, 202, 202}));
    EXPECT_EQ(host.Requests().back(), block255);
}

}  // namespace
}  // namespace tvx::sim
