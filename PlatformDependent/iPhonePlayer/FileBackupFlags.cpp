#include "PlatformDependent/iPhonePlayer/FileBackupFlags.h"

#include <cerrno>
#include <sys/xattr.h>

namespace iphone
{
namespace FileBackupFlagsDetail
{
constexpr uint32_t kExcludeBits = 0x1 | 0x8;
constexpr uint32_t kAlwaysActsBit = 0x8;
} // namespace FileBackupFlagsDetail

bool SetFileFlags(const char* path, uint32_t mask, uint32_t value)
{
    using namespace FileBackupFlagsDetail;
    if (path == nullptr)
        return false;
    const bool acts = (mask & kExcludeBits) != 0 && ((value & kExcludeBits) != 0 || (mask & kAlwaysActsBit) != 0);
    if (!acts)
        return true;

    const bool exclude = (value & kExcludeBits) != 0;
    if (SetBackupExclusionAttribute(path, exclude))
        return true;
    return errno == ENOTSUP || (!exclude && errno == ENODATA);
}

bool SetBackupExclusionAttribute(const char* path, bool on)
{
    if (path == nullptr)
        return false;
    if (!on)
        return removexattr(path, kBackupExclusionAttribute) == 0;
    const unsigned char one = 1;
    return setxattr(path, kBackupExclusionAttribute, &one, sizeof(one), 0) == 0;
}

bool IsExcludedFromBackup(const char* path)
{
    unsigned char byte = 0;
    return path != nullptr && getxattr(path, kBackupExclusionAttribute, &byte, sizeof(byte)) == 1 && byte == 1;
}
} // namespace iphone
