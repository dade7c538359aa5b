/*
 * Turns names given by callers into paths under the application folder and reads data assets from
 * there. The name check comes first in each lookup, before a path is built or the disk is touched,
 * and a refused name gives the same false or null as a missing file. Nothing is remembered between
 * calls. The caller owns an asset from Create and hands it back to Destroy with the same label.
 */
#include "StandIns/Foundation/MainBundle.h"

#include "PlatformDependent/iPhonePlayer/ApplicationFolders.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/LogAssert.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace MainBundleCpp
{
bool IsRegularFile(const char* path, struct stat& info)
{
    return stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

core::string DataAssetPath(const char* name)
{
    return Format("%s/%s/%s", ApplicationBundlePath(), kDataAssetsFolderName, name);
}
} // namespace MainBundleCpp

bool IsSafeBundleName(const char* name)
{
    if (name == nullptr || name[0] == '\0' || name[0] == '/')
        return false;
    const char* component = name;
    while (true)
    {
        const char* slash = strchr(component, '/');
        const size_t length = slash != nullptr ? static_cast<size_t>(slash - component) : strlen(component);
        // The names "a//b" and "a/" both yield a component of length 0 and are refused; ".hidden"
        // passes, as only the exact "." and ".." are barred.
        if (length == 0 || (length == 1 && component[0] == '.') ||
            (length == 2 && component[0] == '.' && component[1] == '.'))
            return false;
        if (slash == nullptr)
            return true;
        component = slash + 1;
    }
}

bool PathForResource(const char* name, const char* type, const char* folder, core::string& path)
{
    if (!IsSafeBundleName(name) || (type != nullptr && strchr(type, '/') != nullptr))
        return false;
    const char* base = folder != nullptr ? folder : ApplicationBundlePath();
    if (type != nullptr && type[0] != '\0')
        path = Format("%s/%s.%s", base, name, type);
    else
        path = Format("%s/%s", base, name);
    struct stat info;
    // path is already filled in, so it holds the path that was tried even when the result is
    // false.
    return stat(path.c_str(), &info) == 0;
}

DataAsset* DataAsset::Create(const char* name, MemLabelId label)
{
    using namespace MainBundleCpp;
    if (!IsSafeBundleName(name))
        return nullptr;
    const core::string path = DataAssetPath(name);
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr)
        return nullptr;
    struct stat info;
    // fopen can open a folder for reading, so the type is checked on the open file, which also
    // gives the size of the very file being read.
    if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode))
    {
        fclose(file);
        return nullptr;
    }
    DataAsset* asset = QUARN_NEW_ARGS(DataAsset, label, label);
    asset->m_Data.resize_uninitialized(static_cast<size_t>(info.st_size));
    // An empty file is a valid asset of length 0: the read is skipped and 0 matches the expected
    // size.
    const size_t read = asset->m_Data.empty() ? 0 : fread(asset->m_Data.data(), 1, asset->m_Data.size(), file);
    fclose(file);
    if (read != asset->m_Data.size())
    {
        ErrorString(Format("Could not read the data asset '%s' (%s)", path.c_str(), strerror(errno)).c_str());
        QUARN_DELETE(asset, label);
        return nullptr;
    }
    return asset;
}

void DataAsset::Destroy(DataAsset* asset, MemLabelId label)
{
    if (asset != nullptr)
        QUARN_DELETE(asset, label);
}

bool GetDataAssetLength(const char* name, uint64_t& length)
{
    using namespace MainBundleCpp;
    if (!IsSafeBundleName(name))
        return false;
    struct stat info;
    if (!IsRegularFile(DataAssetPath(name).c_str(), info))
        return false;
    length = static_cast<uint64_t>(info.st_size);
    return true;
}
