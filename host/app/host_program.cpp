/*
 * Connects the link, the transport and the user's prompts before the host application is built,
 * and takes them apart in reverse order.
 */
#include "app/host_program.h"

namespace tvx::host {

HostProgram::HostProgram(HostPrompts& prompts, HostAppOptions options)
    : transport_(link_), adapter_(transport_), prompts_(prompts) {
    HostLogSink log = options.log;
    link_.SetMessageSink([this, log](link::LinkMessageKind kind, const std::string& text) {
        if (kind == link::LinkMessageKind::MessageBox) {
            prompts_.StandardMessage(text);
        } else if (log) {
            log(text);
        }
    });
    InstallHostTransport(&transport_);
    app_ = std::make_unique<HostApp>(adapter_, prompts_, std::move(options));
}

HostProgram::~HostProgram() {
    // Ending the plug-in may still send commands, so the transport stays installed until the
    // application is gone.
    app_->Shutdown();
    app_.reset();
    InstallHostTransport(nullptr);
    link_.SetMessageSink({});
}

}  // namespace tvx::host
