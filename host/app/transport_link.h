// The host's roads on the real serial HART link, through the host transport
// (which serialises every transaction and every port change).
#pragma once

#include "app/host_services.h"
#include "tvx/host/host_transport.h"

namespace tvx::host {

class TransportLink : public HostLink {
public:
    explicit TransportLink(HostTransport& transport) : transport_(transport) {}

    int CloseCommPort() override;
    int CreateCommPort() override;
    void ResetLinkState() override;
    void ClearOpenPortMarker() override;
    int OpenCommPort(const std::string& name) override;
    bool PortOpen() const override;

    void SetPollingAddress(std::uint8_t address) override;
    void ForgetIdentity() override;
    bool IdentityLost() const override;
    void SetProgressSteps(int steps) override;
    uint32_t SetHartRequest(std::span<const std::uint8_t> data) override;
    bool SendHartCommand(int command) override;
    void CountIdleTowardQuietGap() override;
    hart::HostDeviceRecord Record() const override;
    HostCallbacks Callbacks() const override;
    void LoadLogTexts() override;

private:
    HostTransport& transport_;
};

}  // namespace tvx::host
