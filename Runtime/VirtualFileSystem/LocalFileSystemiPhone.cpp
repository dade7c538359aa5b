/*
 * Copies the platform layer's folder paths into strings under kMemString and passes flag changes
 * to iphone::SetFileFlags with the entry's path. Nothing is cached here, so each call asks the
 * platform layer again.
 */
#include "Runtime/VirtualFileSystem/LocalFileSystemiPhone.h"

#include "PlatformDependent/iPhonePlayer/ApplicationFolders.h"
#include "PlatformDependent/iPhonePlayer/FileBackupFlags.h"

LocalFileSystemiPhone::LocalFileSystemiPhone() = default;

LocalFileSystemiPhone::~LocalFileSystemiPhone() = default;

bool LocalFileSystemiPhone::SetFlags(FileEntry& entry, uint32_t mask, uint32_t value)
{
    return iphone::SetFileFlags(entry.GetPath(), mask, value);
}

core::string LocalFileSystemiPhone::GetProgramPath()
{
    return core::string(ApplicationBundlePath(), kMemString);
}

// Program path and program folder are the same bundle path here.
core::string LocalFileSystemiPhone::GetProgramFolder()
{
    return GetProgramPath();
}

core::string LocalFileSystemiPhone::GetCachesFolder()
{
    return core::string(CachesFolderPath(), kMemString);
}

core::string LocalFileSystemiPhone::GetLibraryFolder()
{
    return core::string(LibraryFolderPath(), kMemString);
}
