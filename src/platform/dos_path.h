// DOS paths of the game on the host file system.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Turns a path as the game writes it (".\r\vorn.cfg", "X:\maps\a.rta",
// "r\pstr.001") into a host path: ".\" is the installation directory (the
// working directory), "\" becomes "/", a drive letter goes through the drive
// map, and each name is matched case-insensitively against what exists.
// An unmapped drive gives an empty string.
std::string HostPath(std::string_view dosPath);

// The drive map: drive index 0 is "A". An empty directory removes the drive.
void SetDriveDirectory(int driveIndex, const std::string& hostDirectory, bool isCd);
std::string DriveDirectory(int driveIndex);
bool IsCdDrive(int driveIndex);
void ClearDriveMap();

} // namespace platform
