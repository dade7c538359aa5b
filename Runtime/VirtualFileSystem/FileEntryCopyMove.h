#pragma once
// Copying and moving files and directory trees between any two handlers. Within one handler the
// handler's own Copy and Move do the work; across handlers (memory and device, say) the bytes
// stream through two FileAccessor objects and the source is deleted afterwards. Failures are silent
// (false, and the reason in the entries' last errors) except the log entries MoveEntry names. Any
// thread; the entries belong to the caller.
#include <cstdint>

class FileEntry;

// Option bits of CopyEntry and MoveEntry.
struct FileCopyOptions
{
    enum : uint32_t
    {
        None = 0,
        // Delete the destination (recursively) before copying.
        ReplaceExisting = 1u << 0,
        // MoveEntry without ReplaceExisting: move an existing destination aside to a backup first.
        BackupExisting = 1u << 1,
        // A file whose destination exists is left alone and counts as copied.
        KeepExisting = 1u << 2,
    };
};

// A directory is copied level by level: its direct children, each with the same options.
bool CopyEntry(FileEntry& source, FileEntry& destination, uint32_t options);

// Renames within one handler; otherwise (or when the handler cannot rename) copies and deletes.
// With BackupExisting (and not ReplaceExisting) an existing destination survives a failed move: it is
// kept as a backup ("<destination>.bak") that is restored after a failure. A backup that cannot be
// deleted and copied data that cannot be cleaned up are logged as errors; a rollback that cannot restore
// the data is a fatal error, as the data may now exist only in the backup or the destination the message
// names.
bool MoveEntry(FileEntry& source, FileEntry& destination, uint32_t options);
