/*
 * Turns a command the system refused for lack of permission into text for the user.
 * LastCommandDenied reads the device's last command status and stored errno. The text builders
 * take the path from the device's selected drive, or from the caller, and use a generic phrase
 * when it is empty. The one-line status texts share kAccessRemedies.
 */
#include "drive/AccessDenied.h"

#include <cerrno>
#include <cstring>

#include "drive/AtapiDevice.h"

namespace velkor {

// Only these two errno values count as a refusal for lack of permission.
bool IsAccessDeniedError(uint32_t error) { return error == EPERM || error == EACCES; }

bool LastCommandDenied(const AtapiDevice& device) {
    // LastError keeps the errno of the last failed request: it counts only when the last
    // command itself failed before reaching the drive.
    return device.LastCommand.Status == CommandStatus::Failed && IsAccessDeniedError(device.LastError);
}

std::string AccessDeniedText(const std::string& devicePath) {
    // An empty path, as SelectedPath gives when no drive is selected, reads as a generic phrase so
    // the sentence stays whole.
    const std::string device = devicePath.empty() ? std::string("the drive's device") : devicePath;
    return "The system refused the command for lack of permission.\n\n"
           "Linux sends this command to " + device +
           " only for a program with the capability CAP_SYS_RAWIO: run Velkor as root, or grant "
           "it the capability (setcap cap_sys_rawio+ep velkor).\n\n"
           "Or switch to the ASPI driver: it sends every command through the drive's generic SCSI "
           "node (/dev/sgN), which needs read and write access to that node (modprobe sg when it "
           "is missing).";
}

namespace {

// The two ways Linux lets a program reach the drives' full command set, in one line.
constexpr char kAccessRemedies[] =
    "Give the program the capability CAP_SYS_RAWIO to use the drive through /dev/srN, or use the ASPI "
    "driver with read/write access to the drive's /dev/sgN node.";

std::string SelectedPath(const AtapiDevice& device) {
    const DriveEntry* entry = device.GetSelectedDrive();
    // No selected drive yields an empty path, which every caller in this file replaces with a
    // generic phrase.
    if (!entry) return std::string();
    // strnlen bounds the length by the array's size, so a RootPath filled to its end without a NUL
    // still yields its contents without reading past it.
    return std::string(entry->RootPath, ::strnlen(entry->RootPath, sizeof entry->RootPath));
}

}  // namespace

std::string AccessDeniedText(AtapiDevice& device) { return AccessDeniedText(SelectedPath(device)); }

std::string AccessDeniedStatus(const AtapiDevice& device) {
    std::string path = SelectedPath(device);
    if (path.empty()) path = "the drive's device";
    // Unlike AccessDeniedText, this text stays on one line for a status bar and ends with the
    // shared remedies.
    return "Permission denied: the system did not pass the command to " + path + ". " + kAccessRemedies;
}

std::string NoDriveNodesText() {
    return "Linux: no drive could be opened at /dev/sr* or /dev/sg*. Load the generic SCSI driver with "
           "modprobe sg when there is no /dev/sg* node, and give the user read/write access to the nodes "
           "(on Debian, membership in the group cdrom).";
}

std::string DiscoveryDeniedText() {
    return std::string("Permission denied: the drives could not be opened (the user needs read/write access to "
                       "/dev/srN, usually through the group cdrom). ") +
           kAccessRemedies;
}

}  // namespace velkor
