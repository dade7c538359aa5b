#pragma once
// The store of an animator's recorded frames: each frame a copy of the avatar memory and, when the
// animator has a controller, of the controller memory, stamped with its time. A positive capacity
// makes the frames a ring that overwrites its oldest frame, 0 an unbounded list, and -1 (as built)
// means no frame storage: every record is then refused with a warning. Seeking picks the last frame
// not later than the asked time, clamped to the first and the last frame. Main thread.
#include "Modules/Animation/kinetra/memory/Allocators.h"
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

namespace kinetra
{
struct AvatarMemory;
struct ControllerMemory;
} // namespace kinetra

class AvatarPlayback
{
public:
    struct Frame
    {
        kinetra::AvatarMemory* avatar = nullptr;
        kinetra::ControllerMemory* controller = nullptr; // null for an animator without a controller
        float time = 0;
    };

    static constexpr int32_t kNoFrameStorage = -1;
    static constexpr int32_t kUnboundedFrames = 0;

    explicit AvatarPlayback(MemLabelId label);
    virtual ~AvatarPlayback();
    AvatarPlayback(const AvatarPlayback&) = delete;
    AvatarPlayback& operator=(const AvatarPlayback&) = delete;

    // Starts a recording: drops every frame and sizes the storage (a ring of capacity empty slots, an
    // unbounded list, or none).
    void SetFrameCapacity(int32_t capacity);
    // The first frame's time is 0, each further one the cursor frame's time plus timeStep.
    void RecordFrame(const kinetra::AvatarMemory& avatar, const kinetra::ControllerMemory* controller, float timeStep);
    // The chosen frame's time (0 with nothing recorded, outputs untouched); its copies stay owned by
    // the recorder, and the controller copy is marked so that its blend trees bind again.
    float SeekToTime(float time, kinetra::AvatarMemory*& avatar, kinetra::ControllerMemory*& controller);
    float GetCursorTime() const;
    float GetLastFrameTime() const;

    int32_t GetFrameCapacity() const { return m_FrameCapacity; }
    int32_t GetStartIndex() const { return m_StartIndex; }
    int32_t GetLastIndex() const { return m_LastIndex; }
    int32_t GetCursorIndex() const { return m_CursorIndex; }
    const dynamic_array<Frame>& GetFrames() const { return m_Frames; }

private:
    int32_t Next(int32_t index) const;
    void FreeFrame(Frame& frame);
    void FreeFrames();

    dynamic_array<Frame> m_Frames;
    int32_t m_FrameCapacity = kNoFrameStorage;
    int32_t m_StartIndex = -1;
    int32_t m_LastIndex = -1;
    int32_t m_CursorIndex = -1;
    kinetra::memory::HeapAllocator m_Allocator;
};
