/*
 * Translates port addresses into registers and errno values into reasons in both languages. The
 * ppdev port and the simulated port both decode addresses through RegisterAt, so they agree on
 * which addresses are theirs.
 */
#include "tvx/parport/port_io.h"

#include <cerrno>
#include <cstring>
#include <string>

namespace tvx::parport {

// With base 0x378, port 0x379 gives Status, while 0x377 and 0x37B give nothing.
std::optional<Register> RegisterAt(std::uint16_t base, std::uint16_t port) {
    if (port < base) return std::nullopt;
    switch (port - base) {
        case 0: return Register::Data;
        case 1: return Register::Status;
        case 2: return Register::Control;
        default: return std::nullopt;
    }
}

namespace {

struct KnownReason {
    int error;
    const char* chinese;
    const char* english;
};
// The reasons an open or a claim of the port meets, worded as the system
// words them, so that the box does not depend on the locale's catalogue.
constexpr KnownReason kKnownReasons[] = {
    {ENOENT, "没有那个文件或目录", "No such file or directory"},
    {EACCES, "权限不够", "Permission denied"},
    {EPERM, "不允许的操作", "Operation not permitted"},
    {EBUSY, "设备或资源忙", "Device or resource busy"},
    {ENXIO, "没有那个设备或地址", "No such device or address"},
    {ENODEV, "没有那个设备", "No such device"},
    {ENOTTY, "对设备不适当的 ioctl 操作", "Inappropriate ioctl for device"},
    {EIO, "输入/输出错误", "Input/output error"},
    {EINVAL, "无效的参数", "Invalid argument"},
    {ENOTDIR, "不是目录", "Not a directory"},
    {EINTR, "被中断的系统调用", "Interrupted system call"},
    {ENOMEM, "无法分配内存", "Cannot allocate memory"},
    {EMFILE, "打开的文件过多", "Too many open files"},
    {EISDIR, "是一个目录", "Is a directory"},
};

}  // namespace

// Expects a positive errno, not the negated form that the system calls return.
Text ErrorReason(int error) {
    for (const KnownReason& known : kKnownReasons) {
        if (known.error == error) return {known.chinese, known.english};
    }
    const std::string number = std::to_string(error);
    // glibc's strerrordesc_np is not translated by the locale and returns null for a number it
    // does not know; 9999 then reads "Error 9999".
    const char* described = ::strerrordesc_np(error);
    std::string english = described ? std::string(described) : "Error " + number;
    return {"错误 " + number + "（" + english + "）", english};
}

}  // namespace tvx::parport
