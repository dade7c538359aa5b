#pragma once
// A seeded random program of device operations from every family the graphics worker replays. It
// runs either as direct calls on a device or as commands recorded through a client's recording
// primitives, so that the two can be compared by the device's call log.
#include "Runtime/GfxDeviceThreaded/GfxDeviceClient.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// A random program of operations from every family the worker replays. Ops own their data, which
// stays alive (and in place) for the program's life, so commands may pass it by address.
class ReplayProgram
{
public:
    ReplayProgram(uint32_t seed, size_t count, bool withLargeBlocks);
    ~ReplayProgram();

    // The objects one device run needs: its buffers and state objects.
    struct Target;
    struct TargetDeleter
    {
        void operator()(Target* target) const;
    };
    using TargetPointer = std::unique_ptr<Target, TargetDeleter>;
    TargetPointer MakeTarget(GfxDevice& device) const;

    void RunDirect(GfxDevice& device, Target& target) const;
    // Records every operation into the client's current context with its recording primitives.
    void RunRecorded(GfxDeviceClient& client, Target& target) const;

    size_t GetStreamedBlockCount() const { return m_StreamedBlocks; }
    // The target's global sheet: a display list of the program called with it replays the values
    // the program prepared from it.
    static const ShaderPropertySheet* GetGlobalSheet(const Target& target);

    struct Op;

private:
    std::vector<std::unique_ptr<Op>> m_Ops;
    size_t m_StreamedBlocks = 0;
};
