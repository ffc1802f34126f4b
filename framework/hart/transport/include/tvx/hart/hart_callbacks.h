// The five transport functions as one value, and what both sides of the
// plug-in boundary share about a request.
#pragma once

#include <array>
#include <cstdint>

#include "plugin_api.h"

namespace tvx::hart {

// The five functions the main program hands to a plug-in with GetHartHandle,
// in that order.
struct HartCallbacks {
    SendHartCommandFn sendHartCommand = nullptr;
    GetHartResponseFn getHartResponse = nullptr;
    SetHartRequestFn setHartRequest = nullptr;
    GetPollingAddressFn getPollingAddress = nullptr;
    SetProgressStepsFn setProgressSteps = nullptr;

    bool Complete() const {
        return sendHartCommand && getHartResponse && setHartRequest && getPollingAddress &&
               setProgressSteps;
    }
};

// The two bytes that begin every guarded device-specific request (the same
// in all of them); instruments echo them in front of their answer data.
inline constexpr std::array<std::uint8_t, 2> RequestGuard{0xA5, 0x5A};

inline constexpr std::size_t kResponseBufferSize = kHartResponseBufferSize;
inline constexpr std::size_t kMaxRequestData = kHartMaxRequestData;

}  // namespace tvx::hart
