// A command the system refused for lack of permission, and the text that tells the user what to
// do about it. Linux passes vendor-specific commands through the block device (/dev/srN) only to
// a program with CAP_SYS_RAWIO; through the generic SCSI node (/dev/sgN, the ASPI driver's way)
// it passes every command to anyone who may open the node for reading and writing.
#pragma once

#include <cstdint>
#include <string>

namespace velkor {

class AtapiDevice;

// True for EPERM and EACCES.
bool IsAccessDeniedError(uint32_t error);

// True when the drive object's last command failed because the system refused it for lack of
// permission (the command never reached the drive).
bool LastCommandDenied(const AtapiDevice& device);

// The text for a refused command: names the device and both remedies.
std::string AccessDeniedText(const std::string& devicePath);
// The same for the drive object's current drive.
std::string AccessDeniedText(AtapiDevice& device);
// The same in one line, for a status bar.
std::string AccessDeniedStatus(const AtapiDevice& device);

// What the user sees on Linux when discovery found no drive at all: the nodes looked for, the
// driver that makes the generic ones, and the group that may open them, in one line.
std::string NoDriveNodesText();

// What the user sees when discovery could not open any drive for lack of permission: the
// missing permission and both ways to grant it, in one line.
std::string DiscoveryDeniedText();

}  // namespace velkor
