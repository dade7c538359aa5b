#pragma once
// The small numeric vocabularies of the file-system interface: open modes, seek origins, lock
// kinds, enumeration options and attribute flags. Their values are fixed (stored, compared and
// passed through unchanged by every handler).
#include <cstdint>

enum class FileOpenMode : int32_t
{
    Read = 0,
    Write = 1,     // create, truncate
    ReadWrite = 2, // keep contents, create when missing
    Append = 3,    // create when missing, position at the end
};

enum class FileSeekOrigin : int32_t
{
    Begin = 1,
    Current = 2,
    End = 3,
};

enum class FileLockKind : int32_t
{
    Shared = 1,
    Exclusive = 2,
    Release = 8,
};

// Options word of Enumerate (bit set). Hidden means the name begins with ".".
enum FileEnumerateOptions : uint32_t
{
    kEnumerateAll = 0,
    kEnumerateSkipHiddenFiles = 0x2,
    kEnumerateSkipHiddenDirectories = 0x4,
    kEnumerateSkipVisibleFiles = 0x8,
    kEnumerateSkipVisibleDirectories = 0x10,
    // Names beginning with ".", names equal to "cvs" in any case, names ending with "~".
    kEnumerateSkipSpecialNames = 0x20,
    // Files (not directories) whose names end with ".tmp" in any case.
    kEnumerateSkipTemporaryFiles = 0x40,
    // No records: the size of every file found is added to the caller's total instead.
    kEnumerateSizeOnly = 0x80,
};

// Attribute flags of SetFlags: the new word is (old AND NOT mask) OR value.
enum FileAttributeFlags : uint32_t
{
    kFileFlagExcludeFromBackup = 0x1,
    kFileFlagBit1 = 0x2,
    kFileFlagBit2 = 0x4, // the bit TestFlag4 reports
    kFileFlagExcludeFromBackupAlt = 0x8,
};

// Open-file options word: passed through to the handler's Open; the handlers ignore it.
constexpr uint32_t kFileOpenNoOptions = 0;

// GetPosition's answer when the position cannot be read.
constexpr uint64_t kInvalidFilePosition = ~uint64_t(0);
