#pragma once
// The device's local handler: the POSIX handler with the application's folders and the backup
// flag answered by the platform layer (PlatformDependent/iPhonePlayer). The file system creates one
// at start; it is the root handler and the first member of the handler chain. Any thread.
#include "Runtime/VirtualFileSystem/LocalFileSystemPosix.h"

class LocalFileSystemiPhone : public LocalFileSystemPosix
{
public:
    LocalFileSystemiPhone();
    ~LocalFileSystemiPhone() override;

    // Excludes the file from the device backup, or includes it again (iphone::SetFileFlags).
    bool SetFlags(FileEntry& entry, uint32_t mask, uint32_t value) override;

    // The application bundle.
    core::string GetProgramPath() override;
    core::string GetProgramFolder() override;
    core::string GetCachesFolder() override;
    core::string GetLibraryFolder() override;
};
