// The rows of page 1.4 that the vortex room's forms build alike.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "tvx/hart/device_record.h"
#include "tvx/pages/device_info_options.h"

namespace tvx::pages::vortex::list_rows {

// `value` printed with `format` (an empty text when it cannot be).
std::string Printed(const char* format, double value);

// The flow modes of a liquid and of a gas.
bool LiquidMode(std::uint8_t mode);
bool GasMode(std::uint8_t mode);
// The gas modes of the line's vortex flowmeter (2 to 4: volume, Qn, Qm).
bool LineGasMode(std::uint8_t mode);

// A row under a fixed title, listed while `shown` holds (always without it).
DeviceListRow Row(const char* title, std::function<std::string(const DeviceListSource&)> value,
                  std::function<bool(const DeviceListSource&)> shown = {});

// A medium value as the flow pages show one stored as a single float
// (flow::MediumValueText) and its unit, listed in the flow modes `mode` takes.
DeviceListRow MediumRow(const char* title, bool (*mode)(std::uint8_t), float hart::DeviceRecord::*field,
                        const char* unit);

}  // namespace tvx::pages::vortex::list_rows
