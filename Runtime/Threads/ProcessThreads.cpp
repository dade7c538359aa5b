#include "Runtime/Threads/ProcessThreads.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <sched.h>
#include <time.h>

namespace ProcessThreadsImpl
{
// The system's flag of a thread that entered its exit (its ninth stat field holds the flags).
constexpr unsigned long kExitingFlag = 0x4;
constexpr int kFlagsField = 9;

enum class TaskState
{
    Running,
    Exiting,
    Gone, // left the list while it was read
};

TaskState ReadTaskState(const char* id)
{
    char path[64];
    snprintf(path, sizeof(path), "/proc/self/task/%s/stat", id);
    FILE* file = fopen(path, "re");
    if (file == nullptr)
        return TaskState::Gone;
    char line[1024];
    const size_t length = fread(line, 1, sizeof(line) - 1, file);
    fclose(file);
    line[length] = '\0';
    // The name (second field) is in parentheses and may hold spaces or parentheses: the fields go on
    // after its last closing one, with the state as the third field.
    const char* field = strrchr(line, ')');
    if (field == nullptr)
        return TaskState::Gone;
    ++field;
    for (int index = 3; index <= kFlagsField; ++index)
    {
        while (*field == ' ')
            ++field;
        if (*field == '\0')
            return TaskState::Gone;
        if (index == 3 && (*field == 'Z' || *field == 'X'))
            return TaskState::Exiting;
        if (index == kFlagsField)
            return (strtoul(field, nullptr, 10) & kExitingFlag) != 0 ? TaskState::Exiting : TaskState::Running;
        while (*field != ' ' && *field != '\0')
            ++field;
    }
    return TaskState::Gone;
}

double MonotonicSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}
} // namespace ProcessThreadsImpl

ProcessThreadCount CountProcessThreads()
{
    using namespace ProcessThreadsImpl;
    ProcessThreadCount count;
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr)
        return count;
    while (const dirent* entry = readdir(tasks))
    {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9')
            continue;
        switch (ReadTaskState(entry->d_name))
        {
        case TaskState::Running:
            ++count.running;
            break;
        case TaskState::Exiting:
            ++count.exiting;
            break;
        case TaskState::Gone:
            break;
        }
    }
    closedir(tasks);
    return count;
}

bool WaitForExitingThreads(double maxSeconds)
{
    using namespace ProcessThreadsImpl;
    const double end = MonotonicSeconds() + maxSeconds;
    while (CountProcessThreads().exiting != 0)
    {
        if (MonotonicSeconds() >= end)
            return false;
        // The exiting threads need the processor this thread holds.
        sched_yield();
        const timespec pause{0, 1000000};
        nanosleep(&pause, nullptr);
    }
    return true;
}
