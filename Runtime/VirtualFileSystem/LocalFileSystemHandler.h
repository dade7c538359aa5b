#pragma once
// The handler of the device's own file system, with the device's folders on top of the handler
// interface. The file system owns one (GetFileSystem().GetLocalHandler()); it serves every path
// no mounted handler claims and turns relative paths into absolute ones.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"

#include <cstdint>

class LocalFileSystemHandler : public FileSystemHandler
{
public:
    ~LocalFileSystemHandler() override;

    virtual core::string GetProgramPath() = 0;
    virtual core::string GetProgramFolder() = 0;
    virtual core::string GetManagedFolder() = 0;
    virtual core::string GetDataFolder() = 0;
    virtual core::string GetProgramContentsPath() = 0;
    virtual core::string GetCachesFolder() = 0;
    virtual core::string GetLibraryFolder() = 0;
    virtual core::string GetUserConfigFolder() = 0;
    // Reserved slot; empty.
    virtual core::string ReservedFolder() = 0;
    virtual core::string GetLastErrorText() = 0;
    // Reserved slot; 0.
    virtual uint64_t ReservedCount() = 0;
    // Bytes available to the process on the volume holding path.
    virtual bool GetFreeSpace(const char* path, uint64_t& bytes) = 0;
};
