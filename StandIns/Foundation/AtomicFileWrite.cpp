#include "StandIns/Foundation/AtomicFileWrite.h"

#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/RunFaults.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace AtomicFileWriteCpp
{
const AtomicFileWriteOps kSystemOps = {&::write, &::fsync, &::rename};
const AtomicFileWriteOps* s_Ops = &kSystemOps;

// A private file is one of the player's stores (its saves, preferences, run log): a run whose store
// could not be written lost what it meant to keep.
void ReportFailure(const char* path, const char* step, int error, AtomicFileAccess access)
{
    ErrorString(Format("Could not save '%s': %s failed (%s); the previous file is unchanged", path, step,
                       strerror(error))
                    .c_str());
    if (access == AtomicFileAccess::Private)
        RecordRunFault(RunFaultKind::SaveNotWritten, path);
}

// The folder part of a path ("." for a bare name).
void FolderOf(const char* path, char* folder, size_t size)
{
    const char* slash = strrchr(path, '/');
    if (slash == nullptr)
        snprintf(folder, size, ".");
    else if (slash == path)
        snprintf(folder, size, "/");
    else
        snprintf(folder, size, "%.*s", static_cast<int>(slash - path), path);
}

// The process's file mode creation mask, read without changing it (umask() would set it for a moment,
// for every thread); 022 where the kernel does not say.
mode_t CurrentUmask()
{
    mode_t mask = 022;
    if (FILE* status = fopen("/proc/self/status", "re"))
    {
        char line[128];
        unsigned int value = 0;
        while (fgets(line, sizeof(line), status) != nullptr)
            if (sscanf(line, "Umask: %o", &value) == 1)
            {
                mask = static_cast<mode_t>(value & 0777u);
                break;
            }
        fclose(status);
    }
    return mask;
}

bool WriteAll(int descriptor, const char* data, size_t size, int& error)
{
    while (size > 0)
    {
        const ssize_t written = s_Ops->write(descriptor, data, size);
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            error = errno;
            return false;
        }
        if (written == 0)
        {
            error = ENOSPC; // a write that makes no progress would loop forever
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}
} // namespace AtomicFileWriteCpp

void SetAtomicFileWriteOps(const AtomicFileWriteOps* ops)
{
    AtomicFileWriteCpp::s_Ops = ops != nullptr ? ops : &AtomicFileWriteCpp::kSystemOps;
}

bool WriteFileAtomically(const char* path, const void* data, size_t size, int* failure, AtomicFileAccess access)
{
    using namespace AtomicFileWriteCpp;
    char temporary[PATH_MAX];
    if (snprintf(temporary, sizeof(temporary), "%s%sXXXXXX", path, kAtomicWriteTempSuffix) >= PATH_MAX)
    {
        ReportFailure(path, "naming the temporary file", ENAMETOOLONG, access);
        if (failure != nullptr)
            *failure = ENAMETOOLONG;
        return false;
    }
    const int descriptor = mkostemp(temporary, O_CLOEXEC);
    if (descriptor < 0)
    {
        const int error = errno;
        ReportFailure(path, "creating the temporary file", error, access);
        if (failure != nullptr)
            *failure = error;
        return false;
    }
    // mkostemp makes the file 0600, which is what a private store wants; a shared file gets what open()
    // would have given it.
    int error = 0;
    const char* step = nullptr;
    if (access == AtomicFileAccess::Shared && fchmod(descriptor, 0666 & ~CurrentUmask()) != 0)
    {
        error = errno;
        step = "setting its permissions";
    }
    else if (!WriteAll(descriptor, static_cast<const char*>(data), size, error))
        step = "writing";
    else if (s_Ops->fsync(descriptor) != 0)
    {
        error = errno;
        step = "flushing to disk";
    }
    if (close(descriptor) != 0 && step == nullptr)
    {
        error = errno;
        step = "closing";
    }
    if (step == nullptr && s_Ops->rename(temporary, path) != 0)
    {
        error = errno;
        step = "renaming into place";
    }
    if (step != nullptr)
    {
        unlink(temporary);
        ReportFailure(path, step, error, access);
        if (failure != nullptr)
            *failure = error;
        return false;
    }
    // The rename is only durable once the folder's entry list is on the disk.
    char folder[PATH_MAX];
    FolderOf(path, folder, sizeof(folder));
    const int folderDescriptor = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderDescriptor >= 0)
    {
        // Some file systems refuse fsync on a folder (EINVAL); the data is in place all the same.
        if (s_Ops->fsync(folderDescriptor) != 0 && errno != EINVAL)
            WarningString(Format("Saved '%s', but flushing its folder failed (%s)", path, strerror(errno)).c_str());
        close(folderDescriptor);
    }
    return true;
}
