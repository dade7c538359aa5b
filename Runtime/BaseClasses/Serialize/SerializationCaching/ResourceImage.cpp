#include "Runtime/BaseClasses/Serialize/SerializationCaching/ResourceImage.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"

#include <cstring>
#include <limits>

ResourceImage::ResourceImage(const core::string& path)
{
    FileAccessor file;
    const bool opened = file.Open(path, FileOpenMode::Read);
    const uint64_t length = opened ? file.GetSize() : 0;
    // The size is a 32-bit field: a longer file cannot be addressed and is not read at all.
    QUARN_FAIL_RETURN_VOID_IF(
        length > std::numeric_limits<uint32_t>::max(),
        Format("Resource image couldn't be loaded completely: '%s' is larger than 4 GiB", path.c_str()).c_str());
    m_Size = static_cast<uint32_t>(length);
    // At least one byte, so the image always owns a buffer even for an empty or missing file.
    m_Data = static_cast<uint8_t*>(AllocateWithLabel(m_Size > 0 ? m_Size : 1, kMemResource, 16, __FILE__, __LINE__));
    uint64_t bytesRead = 0;
    m_Complete = opened && file.Read(m_Size, m_Data, bytesRead) && bytesRead == m_Size;
    if (!m_Complete)
    {
        if (bytesRead < m_Size)
            memset(m_Data + bytesRead, 0, m_Size - bytesRead);
        ErrorString(Format("Resource image couldn't be loaded completely: '%s'", path.c_str()).c_str());
    }
}

ResourceImage::~ResourceImage()
{
    if (m_Data != nullptr)
        FreeWithLabel(m_Data, kMemResource);
}
