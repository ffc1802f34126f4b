// The main program put together: the serial HART link, the host transport
// installed for the five transport functions, and the host roads asking the
// user through the given prompts (UiPrompts in the program). One per process; the main window (when there is one)
// hands its window to the transport (Transport().SetUi) and to the plug-ins
// (App().SetMainWindowToken).
#pragma once

#include <memory>

#include "app/host_app.h"
#include "app/transport_link.h"
#include "hart_link.h"
#include "tvx/host/host_transport.h"

namespace tvx::host {

class HostProgram {
public:
    // `prompts`: where questions and notices go; it must outlive the program.
    explicit HostProgram(HostPrompts& prompts, HostAppOptions options = {});
    // Ends the plug-in, closes the port, uninstalls the transport.
    ~HostProgram();
    HostProgram(const HostProgram&) = delete;
    HostProgram& operator=(const HostProgram&) = delete;

    HostApp& App() { return *app_; }
    HostTransport& Transport() { return transport_; }
    link::HartLink& Link() { return link_; }

private:
    link::HartLink link_;
    HostTransport transport_;
    TransportLink adapter_;
    HostPrompts& prompts_;
    std::unique_ptr<HostApp> app_;
};

}  // namespace tvx::host
