/*
 * Turns a page's reads, each a command with an optional request builder, into either an immediate
 * run or a ReadSequence for the plugin. Both ways build a request only when its turn comes, from
 * the transport's shared record, so a read can depend on what an earlier one stored.
 */
#include <utility>
#include <vector>

#include "tvx/hart/hart_transport.h"
#include "tvx/pages/configure_options.h"
#include "tvx/plugin/block_requests.h"
#include "tvx/plugin/menu_page.h"

namespace tvx::pages {

PageRead PageRead::Block(std::uint8_t block) {
    return {plugin::kReadBlockCommand,
            [block](hart::RequestWriter& r, const hart::DeviceRecord&) { r = plugin::ReadBlockRequest(block); }};
}

PageRead PageRead::Bytes(int command, std::vector<std::uint8_t> bytes) {
    return {command, [bytes = std::move(bytes)](hart::RequestWriter& r, const hart::DeviceRecord&) { r.Bytes(bytes); }};
}

// Returns 1 when every read succeeded, also for an empty list, and 0 at the first failure without
// sending the rest.
int RunPageReads(const std::vector<PageRead>& reads, bool failureBox) {
    // What these commands brought before is taken back; a failed read
    // leaves the fields of the commands it did not reach unknown.
    std::vector<int> commands;
    for (const PageRead& read : reads) commands.push_back(read.command);
    hart::PluginTransport().Withdraw(commands);
    hart::StartProgress(static_cast<int>(reads.size()));
    for (const PageRead& read : reads) {
        hart::RequestWriter request;
        if (read.request) read.request(request, hart::PluginTransport().Record());
        if (hart::SendRequest(read.command, request) != 1) {
            if (failureBox) plugin::ShowReadFailure();
            return 0;
        }
    }
    return 1;
}

// The builders are copied into the steps, so the sequence does not depend on the caller's list
// staying alive.
plugin::ReadSequence PageReadSequence(const std::vector<PageRead>& reads, bool failureBox) {
    plugin::ReadSequence sequence;
    for (const PageRead& read : reads)
        sequence.steps.push_back(plugin::ReadsWith(read.command, [request = read.request](hart::RequestWriter& r) {
            // For the record as the earlier reads left it.
            if (request) request(r, hart::PluginTransport().Record());
        }));
    sequence.failureBox = failureBox;
    return sequence;
}

}  // namespace tvx::pages
