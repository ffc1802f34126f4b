// The part of a plug-in's transport that its profile chooses.
#pragma once

namespace tvx::hart {

// How a plug-in's transport treats the answer of a failed transaction. The
// default is the plain form: a failure takes nothing over, and every clear
// zeroes the response code and status.
struct TransportPolicy {
    // The host's response buffer is copied in also when the host reports a
    // failure (nothing of it is decoded).
    bool fetchAfterFailure = false;
    // Clearing the buffers keeps the response code, the device status and
    // the spare byte, so that the code of the last answer stays readable
    // on the thread until its next transaction.
    bool keepCodeOnClear = false;
};

}  // namespace tvx::hart
