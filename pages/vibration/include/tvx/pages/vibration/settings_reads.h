// The reads of the vibration settings that the room's pages share: command
// 148 for the measurement type and for the values of one type, and a read
// sequence whose requests are made from the record as the transactions
// before left it.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "tvx/hart/device_record.h"
#include "tvx/hart/request_writer.h"

namespace tvx::pages::vibration {

// One transaction of a read: the command and its request.
struct ReadStep {
    int command;
    std::function<tvx::hart::RequestWriter(const tvx::hart::DeviceRecord&)> request;
};

// A command without request data.
ReadStep PlainRead(int command);
// 148 [0, 0]: the measurement type.
ReadStep TypeRead();
// 148 [1, type]: the working amplitude and the two alarm limits of `type`.
ReadStep LimitsRead(std::uint8_t type);
// 148 [1, type] for the type the record holds.
ReadStep LimitsOfRecordedTypeRead();

// StartProgress over the steps, then each in order; the first failure ends
// the read with the read-failure box and gives 0. What the steps' commands
// brought before is taken back first, so the fields of a step the read did
// not reach show as unread.
int RunReads(const std::vector<ReadStep>& steps);

}  // namespace tvx::pages::vibration
