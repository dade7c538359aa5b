#pragma once
// Big-endian integers, byte runs and NUL-terminated strings read from and written to a FileAccessor
// at its current position: the vocabulary of the archive format's headers, block tables and
// directories. Free functions; the accessor's thread.
#include "Runtime/Core/Containers/String.h"

#include <cstddef>
#include <cstdint>

class FileAccessor;

// Exactly size bytes, or false.
bool ReadArchiveBytes(FileAccessor& accessor, void* buffer, uint64_t size);
bool ReadArchiveU16(FileAccessor& accessor, uint16_t& value);
bool ReadArchiveU32(FileAccessor& accessor, uint32_t& value);
bool ReadArchiveU64(FileAccessor& accessor, uint64_t& value);
// Reads 64 bytes at a time until a NUL, then seeks to just after it. False when the stream ends
// before any byte, when a seek fails, or past kArchiveMaxStringLength; a string that runs into the
// end of the stream ends there.
bool ReadArchiveString(FileAccessor& accessor, core::string& text);
// Bytes between the current position and the end (0 when the position is past it).
uint64_t GetArchiveBytesLeft(FileAccessor& accessor);

// Each write must be complete.
bool WriteArchiveBytes(FileAccessor& accessor, const void* data, uint64_t size);
bool WriteArchiveU16(FileAccessor& accessor, uint16_t value);
bool WriteArchiveU32(FileAccessor& accessor, uint32_t value);
bool WriteArchiveU64(FileAccessor& accessor, uint64_t value);
// The characters and their NUL.
bool WriteArchiveString(FileAccessor& accessor, const core::string& text);
