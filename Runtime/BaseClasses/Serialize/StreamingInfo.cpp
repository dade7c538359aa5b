/*
 * Checks that a payload's byte range lies inside its resource file, then reads it synchronously
 * through the read manager. The read runs the check first, so the output buffer is not sized from
 * a range the file cannot hold. Failures are logged with the path as stored, while file access
 * uses its absolute form.
 */
#include "Runtime/BaseClasses/Serialize/StreamingInfo.h"

#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Runtime/File/AsyncReadRequest.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/FileUtilities/FileUtilities.h"

bool IsStreamingInfoInFile(const StreamingInfo& info)
{
    const core::string path = ToAbsolutePath(info.path.c_str());
    QUARN_FAIL_RETURN_IF(
        !IsFileCreated(path.c_str()), false,
        Format("Streamed data cannot be read: the resource file '%s' does not exist.", info.path.c_str()).c_str());
    const uint64_t length = GetFileLength(path.c_str());
    // The sum is taken in 64 bits because offset 0xFFFFFFF0 plus size 0x20 would wrap to 0x10 in
    // 32 bits and pass. A range that ends exactly at the file's length is accepted.
    QUARN_FAIL_RETURN_IF(static_cast<uint64_t>(info.offset) + info.size > length, false,
                         Format("Streamed data cannot be read: bytes %u to %llu lie outside the resource file '%s' "
                                "(%llu bytes).",
                                info.offset, static_cast<unsigned long long>(info.offset) + info.size,
                                info.path.c_str(), static_cast<unsigned long long>(length))
                             .c_str());
    return true;
}

bool ReadStreamingInfoData(const StreamingInfo& info, dynamic_array<uint8_t>& out)
{
    out.clear();
    if (!IsStreamingInfoInFile(info))
        return false;
    const core::string path = ToAbsolutePath(info.path.c_str());
    out.resize(info.size);
    // An empty payload still needs an existing file, but no request is issued for it.
    if (info.size == 0)
        return true;
    AsyncReadRequest request;
    request.m_Path = path;
    request.m_Buffer = out.data();
    request.m_Offset = info.offset;
    request.m_Size = info.size;
    GetAsyncReadManager().ReadNow(request);
    if (request.m_Status.load(std::memory_order_acquire) != AsyncReadStatus::Done)
    {
        out.clear();
        ErrorString(Format("Streamed data cannot be read: reading the resource file '%s' failed.", info.path.c_str())
                        .c_str());
        return false;
    }
    return true;
}
