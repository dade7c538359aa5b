#pragma once
// What the analytics back end's tests share: an engine clock that moves only when the test steps
// it, a wait for the cloud worker to run every job queued before it, and container folders written
// by hand into an archive.
#include "Modules/QuarnAnalytics/Dispatcher/CloudJobScheduler.h"
#include "Runtime/Utilities/TimeSinceStartup.h"
#include "StandIns/Foundation/Tests/FoundationTestFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <sys/stat.h>

// Installed for the test's life; any thread may read it.
class SteppedEngineClock
{
public:
    explicit SteppedEngineClock(uint64_t startMs = 1000) : m_NowMs(startMs)
    {
        m_Source.read = [](void* self) { return static_cast<SteppedEngineClock*>(self)->m_NowMs.load() / 1000.0; };
        m_Source.context = this;
        m_Previous = SetEngineClockSource(&m_Source);
    }
    ~SteppedEngineClock() { SetEngineClockSource(m_Previous); }
    SteppedEngineClock(const SteppedEngineClock&) = delete;
    SteppedEngineClock& operator=(const SteppedEngineClock&) = delete;

    void StepSeconds(uint64_t seconds) { m_NowMs += seconds * 1000; }

private:
    std::atomic<uint64_t> m_NowMs;
    EngineClockSource m_Source;
    const EngineClockSource* m_Previous = nullptr;
};

// Returns once the worker ran every job scheduled before this call.
inline bool WaitForCloudWorker(QuarnEngine::Analytics::CloudJobScheduler& scheduler)
{
    return scheduler.WaitForQueuedJobs();
}

// Writes a container folder's files (name -> bytes) below the archive folder.
inline void WriteContainerFolder(const std::string& archive, const std::string& name,
                                 const std::map<std::string, std::string>& files)
{
    const std::string folder = archive + "/" + name;
    mkdir(archive.c_str(), 0700);
    mkdir(folder.c_str(), 0700);
    for (const auto& [file, bytes] : files)
    {
        FILE* out = fopen((folder + "/" + file).c_str(), "wb");
        ASSERT_NE(out, nullptr);
        fwrite(bytes.data(), 1, bytes.size(), out);
        fclose(out);
    }
}

inline bool FolderExists(const std::string& path)
{
    struct stat info{};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}
