// What the main program's roads (start-up, port change, device search, the
// plug-in's start and end) need from the link, the transport and the user.
// The main program connects them to the serial HART link, the host transport
// and the dialog layer (host_app.h); tests put scripted ones in their place.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "loader/plugin_loader.h"
#include "tvx/hart/device_record.h"

namespace tvx::host {

// The port object and the transport, as the host's own roads use them.
class HostLink {
public:
    virtual ~HostLink() = default;

    // ---- Port (the link's port object) ----
    virtual int CloseCommPort() = 0;        // 0 when there was no port object
    virtual int CreateCommPort() = 0;       // 1, or -1 when it cannot be made
    virtual void ResetLinkState() = 0;      // polling address 0, request length 0, preambles 5
    virtual void ClearOpenPortMarker() = 0; // "no port open"
    virtual int OpenCommPort(const std::string& name) = 0;  // 1 open, 0 failed (it says why)
    virtual bool PortOpen() const = 0;      // the open-port marker is set

    // ---- Transport ----
    virtual void SetPollingAddress(std::uint8_t address) = 0;
    // Forgets the identity and long address of the instrument found last:
    // until command 0 answers whole again, no long frame goes to it.
    virtual void ForgetIdentity() = 0;
    // A page's command 0 was answered too short for the identity held: the
    // transport forgot it, and sends no long frame until a search finds an
    // instrument again.
    virtual bool IdentityLost() const { return false; }
    virtual void SetProgressSteps(int steps) = 0;
    virtual uint32_t SetHartRequest(std::span<const std::uint8_t> data) = 0;
    virtual bool SendHartCommand(int command) = 0;
    // What the host does from now until the next command (loading and
    // starting a plug-in after a search) is its own work, not a pause: it
    // counts toward that command's quiet gap where the line stays quiet.
    virtual void CountIdleTowardQuietGap() {}
    virtual hart::HostDeviceRecord Record() const = 0;
    // The five functions handed to a plug-in.
    virtual HostCallbacks Callbacks() const = 0;
    // The message-log texts (section "CMDWARN" of the host language file),
    // read once at start-up after the other host texts.
    virtual void LoadLogTexts() {}
};

// Questions and notices to the user.
class HostPrompts {
public:
    virtual ~HostPrompts() = default;
    // The language dialog: 1 English, 0 Chinese (also when closed without OK).
    virtual int AskLanguage() = 0;
    // The host message box: kind 1 a notice, kind 2 a question; 1, 2 or 3 for
    // the button pressed, 0 for Escape and the close box.
    virtual int HostMessage(const std::string& text, const std::string& caption, int kind) = 0;
    // The standard message box with an OK button and the program's caption.
    virtual void StandardMessage(const std::string& text) = 0;
};

inline constexpr int kHostNotice = 1;
inline constexpr int kHostQuestion = 2;

}  // namespace tvx::host
