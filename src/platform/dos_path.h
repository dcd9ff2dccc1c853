// DOS paths of the game on the host file system.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Turns a path as the game writes it (".\r\vorn.cfg", "X:\maps\a.rta",
// "r\pstr.001") into a host path: ".\" and a path without a drive are the
// installation directory (the working directory), "\" and "/" separate names,
// a drive letter goes through the drive map, and each name is matched
// case-insensitively against what exists (an exact match wins; a name that
// does not exist is kept as written, and so are the names behind it). A
// trailing separator is kept. ".." steps back only over names of the path
// itself: a path that would leave its drive's directory gives an empty
// string, as does an unmapped drive. A path that starts with "/" is a host
// path (what a user names on the command line, or a test); "\" at the start
// is the root of the installation directory.
std::string HostPath(std::string_view dosPath);

// The drive map: drive index 0 is "A". An empty directory removes the drive.
// Until a test sets its own, the map holds C: (the working directory), the
// directory named by VORN_CD as the first CD drive (D:), and after it every
// mounted iso9660 or udf disc of the mount table as a further CD drive.
void SetDriveDirectory(int driveIndex, const std::string& hostDirectory, bool isCd);
std::string DriveDirectory(int driveIndex);
bool IsCdDrive(int driveIndex);
// Empties the map (no drive at all, not even the defaults).
void ClearDriveMap();
// Builds the default map again from the environment and the mount table.
void ResetDriveMap();

// Reads a mount table in the format of /proc/mounts and returns the mount
// points of iso9660 and udf file systems, in table order.
std::vector<std::string> CdMountPoints(std::string_view mountTable);

} // namespace platform
