/*
 * Moves the archive format's integers, byte runs and strings between memory and a FileAccessor.
 * The integer readers fetch bytes through ReadArchiveBytes and join them by shifts, so the result
 * does not depend on the host's byte order; the writers mirror them through WriteArchiveBytes. The
 * accessor's position is the state that successive calls share, so fields must be read in the
 * order they were written. A call that fails leaves the position wherever the accessor stopped.
 */
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStreamIO.h"

#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageFormat.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"

#include <cstring>

bool ReadArchiveBytes(FileAccessor& accessor, void* buffer, uint64_t size)
{
    if (size == 0)
        return true;
    uint64_t got = 0;
    // The accessor may report success for a short read, so the count is checked too.
    return accessor.Read(size, buffer, got) && got == size;
}

bool ReadArchiveU16(FileAccessor& accessor, uint16_t& value)
{
    uint8_t b[2];
    if (!ReadArchiveBytes(accessor, b, sizeof(b)))
        return false;
    // Bytes 0x12 0x34 give 0x1234. A failed read returns earlier and leaves value untouched.
    value = static_cast<uint16_t>((b[0] << 8) | b[1]);
    return true;
}

bool ReadArchiveU32(FileAccessor& accessor, uint32_t& value)
{
    uint8_t b[4];
    if (!ReadArchiveBytes(accessor, b, sizeof(b)))
        return false;
    // Each byte is widened before its shift: as a promoted int, 0x80 << 24 would run into the sign
    // bit.
    value = (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
    return true;
}

bool ReadArchiveU64(FileAccessor& accessor, uint64_t& value)
{
    uint32_t high, low;
    if (!ReadArchiveU32(accessor, high) || !ReadArchiveU32(accessor, low))
        return false;
    value = (uint64_t(high) << 32) | low;
    return true;
}

bool ReadArchiveString(FileAccessor& accessor, core::string& text)
{
    text.clear();
    char chunk[64];
    for (;;)
    {
        uint64_t got = 0;
        if (!accessor.Read(sizeof(chunk), chunk, got))
            return false;
        if (got == 0)
            return !text.empty(); // nothing at all is a failure; a string cut by the end ends there
        const void* nul = memchr(chunk, '\0', static_cast<size_t>(got));
        const size_t used = nul != nullptr ? static_cast<size_t>(static_cast<const char*>(nul) - chunk) : got;
        // Checked before the append, so text never grows past the limit.
        if (text.size() + used > kArchiveMaxStringLength)
            return false;
        text.append(chunk, used);
        if (nul != nullptr)
        {
            // Give back what was read past the NUL.
            const int64_t unused = static_cast<int64_t>(got - used - 1);
            // For "abc" and its NUL in a full chunk, used is 3 and unused 60: seeking back 60
            // lands just after the NUL.
            return unused == 0 || accessor.Seek(-unused, FileSeekOrigin::Current);
        }
        if (got < sizeof(chunk))
            return true; // the stream ended inside the string: it ends there
    }
}

uint64_t GetArchiveBytesLeft(FileAccessor& accessor)
{
    const uint64_t size = accessor.GetSize();
    const uint64_t position = accessor.GetPosition();
    // The comparison keeps the unsigned subtraction from wrapping.
    return position < size ? size - position : 0;
}

bool WriteArchiveBytes(FileAccessor& accessor, const void* data, uint64_t size)
{
    if (size == 0)
        return true;
    uint64_t written = 0;
    return accessor.Write(size, data, written) && written == size;
}

bool WriteArchiveU16(FileAccessor& accessor, uint16_t value)
{
    const uint8_t b[2] = {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    return WriteArchiveBytes(accessor, b, sizeof(b));
}

bool WriteArchiveU32(FileAccessor& accessor, uint32_t value)
{
    const uint8_t b[4] = {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                          static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    return WriteArchiveBytes(accessor, b, sizeof(b));
}

bool WriteArchiveU64(FileAccessor& accessor, uint64_t value)
{
    return WriteArchiveU32(accessor, static_cast<uint32_t>(value >> 32)) &&
           WriteArchiveU32(accessor, static_cast<uint32_t>(value));
}

bool WriteArchiveString(FileAccessor& accessor, const core::string& text)
{
    // An empty text still writes one byte, which ReadArchiveString reads back as an empty string
    // and true.
    return WriteArchiveBytes(accessor, text.c_str(), text.size() + 1);
}
