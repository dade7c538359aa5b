#pragma once
// The objects the client hands out at once for compute programs, compute constant buffers and
// asynchronous readbacks, before the real ones exist: the worker fills in the real object when it
// runs the creating command (the client does at once while it forwards). Callers keep them as
// their handles and give them back to the device; the main thread never reads what the worker
// writes into them except through the device.
//
// Threads: made on the main thread; the real object's field written by the worker (or the main
// thread while it owns the device); the readback's completion fields the worker's, read by both.
#include "Runtime/GfxDevice/GfxAsyncReadbackData.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <atomic>
#include <cstdint>

// A compute-program handle: the cell's address is the program callers hold.
struct ClientComputeProgram
{
    ComputeProgram* real = nullptr;
};

inline ComputeProgram* ToComputeProgramHandle(ClientComputeProgram* cell)
{
    return reinterpret_cast<ComputeProgram*>(cell);
}
inline ClientComputeProgram* FromComputeProgramHandle(ComputeProgram* handle)
{
    return reinterpret_cast<ClientComputeProgram*>(handle);
}

// A compute constant buffer: the real device's handle and the buffer's size. Callers hold the
// cell's address as the buffer's 64-bit handle.
struct ClientConstantBuffer
{
    uint64_t real = 0;
    uint32_t size = 0;
};

// The client's asynchronous-readback record: callers read its status; the real device's record
// behind it is the worker's. Each request is numbered; the worker publishes the real status of the
// request it last ran (the status first, then the number, both with release stores), and the main
// thread takes a published status only when its number is the newest request's.
class ThreadedAsyncReadbackData : public GfxAsyncReadbackData
{
public:
    GfxAsyncReadbackData* m_RealData = nullptr;
    int32_t m_RequestCount = 0; // main thread
    std::atomic<int32_t> m_CompletedRequest{-1};
    std::atomic<int32_t> m_CompletedStatus{kStatusIdle};
};
