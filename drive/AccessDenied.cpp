#include "drive/AccessDenied.h"

#include <cerrno>
#include <cstring>

#include "drive/AtapiDevice.h"

namespace velkor {

bool IsAccessDeniedError(uint32_t error) { return error == EPERM || error == EACCES; }

bool LastCommandDenied(const AtapiDevice& device) {
    // LastError keeps the errno of the last failed request: it counts only when the last
    // command itself failed before reaching the drive.
    return device.LastCommand.Status == CommandStatus::Failed && IsAccessDeniedError(device.LastError);
}

std::string AccessDeniedText(const std::string& devicePath) {
    const std::string device = devicePath.empty() ? std::string("the drive's device") : devicePath;
    return "The system refused the command for lack of permission.\n\n"
           "Linux sends this command to " + device +
           " only for a program with the capability CAP_SYS_RAWIO: run Velkor as root, or grant "
           "it the capability (setcap cap_sys_rawio+ep velkor).\n\n"
           "Or switch to the ASPI driver: it sends every command through the drive's generic SCSI "
           "node (/dev/sgN), which needs read and write access to that node (modprobe sg when it "
           "is missing).";
}

std::string AccessDeniedText(AtapiDevice& device) {
    const DriveEntry* entry = device.GetSelectedDrive();
    if (!entry) return AccessDeniedText(std::string());
    return AccessDeniedText(std::string(entry->RootPath, ::strnlen(entry->RootPath, sizeof entry->RootPath)));
}

}  // namespace velkor
