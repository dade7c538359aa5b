#pragma once
// The arguments of the device's render jobs: one loop object (Arg) that every job of a list reads,
// and one scratch (ArgScratch) per job with the job's own state. Both are reference counted
// (atomic, starting at 1) and released through the device, because a threaded device may still be
// replaying them after their owner let go; the last release runs the virtual destructor and frees
// the object with its memory label. Made on the main thread; jobs run wherever the device runs them.
#include "Runtime/GfxDevice/SharedGfxData.h"

#include <cstdint>

class GfxDevice;
struct JobFence;

namespace GfxDeviceAsyncCommand
{
// A loop object; its reference-count header follows the virtual-table pointer.
class Arg : public SharedGfxData
{
public:
    explicit Arg(MemLabelId label) : SharedGfxData(label) {}
};

// One job's state.
class ArgScratch : public Arg
{
public:
    explicit ArgScratch(MemLabelId label) : Arg(label) {}
    // After the job ran: what the job held for its run goes; the base clears m_Device.
    virtual void ReleaseJobResources() { m_Device = nullptr; }

    GfxDevice* m_Device = nullptr;
};
} // namespace GfxDeviceAsyncCommand

using AsyncCommandJobFunction = void (*)(GfxDeviceAsyncCommand::ArgScratch& scratch, GfxDeviceAsyncCommand::Arg& arg);

// Runs the jobs through the device as its render jobs (GfxDevice::ExecuteRenderJobs): the device
// waits for the fence, then for each scratch in order sets its m_Device, runs the job function with
// the scratch and the loop object, and calls the scratch's ReleaseJobResources. The scratches keep
// their references: the caller drops them afterwards.
void ExecuteAsyncCommandJobs(GfxDevice& device, int32_t jobCount, AsyncCommandJobFunction function,
                             GfxDeviceAsyncCommand::ArgScratch* const* scratches, GfxDeviceAsyncCommand::Arg& arg,
                             JobFence& dependency);
