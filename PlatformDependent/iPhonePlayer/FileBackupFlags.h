#pragma once
// Excluding files from the device backup. On the device this is the "com.apple.MobileBackup"
// extended attribute; on this host the same name in the "user." namespace
// (kBackupExclusionAttribute), the namespace unprivileged processes may write on Linux.
//
// In a namespace of its own: the file utilities have a SetFileFlags of the same shape that goes
// through the virtual file system (and, for local files, ends up here). Any thread.
#include <cstdint>

namespace iphone
{
constexpr const char* kBackupExclusionAttribute = "user.com.apple.MobileBackup";

// When mask has bit 0 or bit 3, and either value has bit 0 or bit 3 or mask has bit 3: excludes the
// file from the backup (value with bit 0 or bit 3) by setting the attribute to the single byte 1,
// or includes it again by removing the attribute; the result is whether that succeeded. Every
// other pair changes nothing and succeeds.
//
// A file system without extended attributes (ENOTSUP) has no backup marking to change and counts
// as success, as does removing an attribute that is not there: in both cases the file is in the
// state asked for.
bool SetFileFlags(const char* path, uint32_t mask, uint32_t value);

// The system call alone: on sets the attribute to the single byte 1, off removes it; true only when
// the call succeeded (removing an attribute that is not there fails; errno says why).
bool SetBackupExclusionAttribute(const char* path, bool on);

// Whether the file carries the exclusion attribute (false when it cannot be read).
bool IsExcludedFromBackup(const char* path);
} // namespace iphone
