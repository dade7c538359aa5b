#pragma once
// A read of one file, queued with AsyncReadManagerThreaded::Request or run at once with ReadNow.
// Owned by the caller, who must keep it alive (and leave it unchanged, except m_Skip) until it has
// completed: its status left InProgress, or its callback ran. Status and skip are atomic because
// the caller polls and cancels from its own thread while the reader thread works on the request.
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/File/AsyncReadCommand.h"

#include <atomic>
#include <cstdint>

// The values are those the request's 32-bit status field carries.
enum class AsyncReadStatus : uint32_t
{
    Done = 0,
    InProgress = 1, // queued or being read
    Failed = 2,
};

struct AsyncReadRequest;

// Runs on the thread that served the request (the reader thread, or the caller of ReadNow). The
// request is complete once it is called: the callback may free it.
typedef void (*AsyncReadCallback)(AsyncReadRequest& request, AsyncReadStatus status);

struct AsyncReadRequest
{
    core::string m_Path{kMemFile};

    // The single region, read when m_ReadCommandCount is 0.
    void* m_Buffer = nullptr;
    uint64_t m_Size = 0;
    uint64_t m_Offset = 0;

    // Not written when a callback is set: the callback is then the only report.
    std::atomic<AsyncReadStatus> m_Status{AsyncReadStatus::Done};
    // A skipped request is not read and completes as failed; setting it after Request cancels a
    // request the reader is still to reach.
    std::atomic<bool> m_Skip{false};

    // Read in order in place of the single region when the count is not 0 (reader thread only).
    const AsyncReadCommand* m_ReadCommands = nullptr;
    uint32_t m_ReadCommandCount = 0;

    AsyncReadCallback m_Callback = nullptr;
    // Served before every request without it; among themselves in the order they were queued.
    bool m_Priority = false;
};
