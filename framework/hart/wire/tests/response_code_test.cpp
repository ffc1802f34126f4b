#include "tvx/hart/wire/response_code.h"

#include <gtest/gtest.h>

namespace tvx::hart::wire {
namespace {

// The codes below 0x80 are the message log's table (message_log_test).
TEST(ResponseCode, ACommunicationErrorNeverPasses) {
    for (int code = 0x80; code <= 0xFF; ++code)
        EXPECT_TRUE(ResponseCodeFails(static_cast<std::uint8_t>(code))) << code;
}

}  // namespace
}  // namespace tvx::hart::wire
