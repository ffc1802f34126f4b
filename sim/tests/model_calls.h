// A built-in model made as the model tests take it, and one request
// handed straight to a model.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "device_model.h"

namespace tvx::sim::testing {

// The built-in "kestrin" (a failed expectation and an empty model without it).
inline DeviceModel Kestrin() {
    std::optional<DeviceModel> model = ModelRegistry::Builtin().make("kestrin");
    EXPECT_TRUE(model.has_value());
    return model ? *model : DeviceModel{};
}

// `command` with `data` in a long frame.
inline Reply Handle(DeviceModel& m, std::uint8_t command, const std::vector<std::uint8_t>& data = {}) {
    return m.handle(Request{command, data, true});
}

}  // namespace tvx::sim::testing
