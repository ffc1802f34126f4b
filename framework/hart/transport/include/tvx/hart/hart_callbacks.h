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

// The two bytes that begin every guarded device-specific request are a
// setting of the program folder: RequestGuard() of tvx/hart/request_keys.h.

inline constexpr std::size_t kResponseBufferSize = kHartResponseBufferSize;
inline constexpr std::size_t kMaxRequestData = kHartMaxRequestData;

}  // namespace tvx::hart
