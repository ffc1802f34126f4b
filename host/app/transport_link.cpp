/*
 * Adapts the HostLink interface to a HostTransport, keeping no state beyond the reference, so the
 * transport must outlive this object. Most calls pass straight to a transport method. Those that
 * need the HartLink itself go through WithLink(), which hands it to a lambda.
 */
#include "app/transport_link.h"

#include "app/host_texts.h"
#include "hart_link.h"

namespace tvx::host {

int TransportLink::CloseCommPort() { return transport_.ClosePort(); }

int TransportLink::CreateCommPort() {
    // The lambda's return value comes back through WithLink() as the result.
    return transport_.WithLink([](link::HartLink& link) { return link.CreateCommPort(); });
}

void TransportLink::ResetLinkState() { transport_.ResetLinkState(); }

void TransportLink::ClearOpenPortMarker() {
    transport_.WithLink([](link::HartLink& link) { link.ClearOpenPortMarker(); });
}

int TransportLink::OpenCommPort(const std::string& name) { return transport_.OpenPort(name); }

bool TransportLink::PortOpen() const { return transport_.HasOpenPort(); }

void TransportLink::SetPollingAddress(std::uint8_t address) { transport_.SetPollingAddress(address); }

void TransportLink::ForgetIdentity() { transport_.ForgetIdentity(); }

bool TransportLink::IdentityLost() const { return transport_.IdentityLost(); }

void TransportLink::SetProgressSteps(int steps) { transport_.SetProgressSteps(steps); }

uint32_t TransportLink::SetHartRequest(std::span<const std::uint8_t> data) {
    // The span is split into a 32-bit length and a pointer; an empty span passes length 0.
    return transport_.SetHartRequest(static_cast<std::uint32_t>(data.size()), data.data());
}

// Any nonzero result counts as success.
bool TransportLink::SendHartCommand(int command) { return transport_.SendHartCommand(command) != 0; }

void TransportLink::CountIdleTowardQuietGap() {
    transport_.WithLink([](link::HartLink& link) { link.CountIdleTowardQuietGap(); });
}

hart::HostDeviceRecord TransportLink::Record() const { return transport_.Record(); }

HostCallbacks TransportLink::Callbacks() const { return HostHartCallbacks(); }

void TransportLink::LoadLogTexts() {
    // The transport gets its texts from the host's language lookup, by section and key.
    transport_.SetTexts(CmdWarnTexts::Load(
        [](std::string_view section, std::string_view key) { return GetHostLangText(section, key); }));
}

}  // namespace tvx::host
