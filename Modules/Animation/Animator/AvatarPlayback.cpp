/*
 * Records and replays animator memory through three indices into one frame array: the oldest
 * frame, the newest and the cursor, all -1 while nothing is recorded. SetFrameCapacity must come
 * first. RecordFrame then writes one place after the cursor and SeekToTime moves the cursor, so
 * recording after a seek goes on from the frame sought and drops later frames from the range that
 * seeks search.
 */
#include "Modules/Animation/Animator/AvatarPlayback.h"

#include "Modules/Animation/kinetra/Avatar.h"
#include "Modules/Animation/kinetra/Controller.h"
#include "Modules/Animation/kinetra/memory/BlobCopy.h"
#include "Runtime/Logging/ErrorMacros.h"

AvatarPlayback::AvatarPlayback(MemLabelId label) : m_Frames(label), m_Allocator(label) {}

AvatarPlayback::~AvatarPlayback()
{
    FreeFrames();
}

int32_t AvatarPlayback::Next(int32_t index) const
{
    // In a ring of 3 the index after 2 is 0, in a list it is 3. From -1 both give 0, the first
    // slot.
    return m_FrameCapacity > 0 ? (index + 1) % m_FrameCapacity : index + 1;
}

// Each copy is one block (CopyAsBlob), so a single free releases all it points to.
void AvatarPlayback::FreeFrame(Frame& frame)
{
    m_Allocator.Deallocate(frame.avatar);
    m_Allocator.Deallocate(frame.controller);
    frame = Frame{};
}

void AvatarPlayback::FreeFrames()
{
    for (Frame& frame : m_Frames)
        FreeFrame(frame);
    m_Frames.clear_dealloc();
}

void AvatarPlayback::SetFrameCapacity(int32_t capacity)
{
    FreeFrames();
    m_FrameCapacity = capacity < kUnboundedFrames ? kNoFrameStorage : capacity;
    if (m_FrameCapacity > 0)
        m_Frames.resize_initialized(static_cast<size_t>(m_FrameCapacity), Frame{});
    m_StartIndex = -1;
    m_LastIndex = -1;
    m_CursorIndex = -1;
}

void AvatarPlayback::RecordFrame(const kinetra::AvatarMemory& avatar, const kinetra::ControllerMemory* controller,
                                 float timeStep)
{
    QUARN_WARN_RETURN_VOID_IF(m_FrameCapacity == kNoFrameStorage,
                              "Could not record Animator. Frame allocation has failed.");
    Frame frame;
    // Read before the slot is written: in a ring of one frame the cursor's frame is the one
    // replaced below.
    frame.time = m_StartIndex == -1 ? 0.0f : m_Frames[static_cast<size_t>(m_CursorIndex)].time + timeStep;
    frame.avatar = kinetra::CopyAsBlob(avatar, m_Allocator);
    if (controller != nullptr)
        frame.controller = kinetra::CopyAsBlob(*controller, m_Allocator);

    m_CursorIndex = Next(m_CursorIndex);
    // Reaching the oldest frame means the ring is full, so the start moves on: with 3 slots the
    // fourth record goes to slot 0 and the start becomes 1.
    if (m_CursorIndex == m_StartIndex || m_StartIndex == -1)
        m_StartIndex = Next(m_StartIndex);
    m_LastIndex = m_CursorIndex;
    // An unbounded list recording after a seek back replaces the frame after the cursor, as a ring
    // does, so that the cursor always names the frame just written.
    const size_t slot = static_cast<size_t>(m_CursorIndex);
    if (slot < m_Frames.size())
    {
        FreeFrame(m_Frames[slot]);
        m_Frames[slot] = frame;
    }
    else
        m_Frames.push_back(frame);
}

float AvatarPlayback::SeekToTime(float time, kinetra::AvatarMemory*& avatar, kinetra::ControllerMemory*& controller)
{
    if (m_StartIndex == -1)
        return 0.0f;
    const int32_t end = Next(m_LastIndex);
    int32_t chosen = m_LastIndex;
    int32_t previous = m_StartIndex;
    // In a full ring end equals the start, so it is tested after the frame and not before. With
    // times 0, 0.5 and 1, a seek to 0.7 stops at 1 and picks 0.5.
    for (int32_t i = m_StartIndex;; i = Next(i))
    {
        if (m_Frames[static_cast<size_t>(i)].time > time)
        {
            chosen = previous;
            break;
        }
        previous = i;
        if (Next(i) == end)
            break;
    }
    m_CursorIndex = chosen;
    Frame& frame = m_Frames[static_cast<size_t>(chosen)];
    avatar = frame.avatar;
    controller = frame.controller;
    if (controller != nullptr)
        for (uint32_t i = 0; i < controller->m_StateMachineCount; ++i)
            if (!controller->m_StateMachineMemory[i].IsNull())
                controller->m_StateMachineMemory[i]->m_RebindPlayables = true;
    return frame.time;
}

float AvatarPlayback::GetCursorTime() const
{
    return m_CursorIndex == -1 ? -1.0f : m_Frames[static_cast<size_t>(m_CursorIndex)].time;
}

float AvatarPlayback::GetLastFrameTime() const
{
    return m_LastIndex == -1 ? -1.0f : m_Frames[static_cast<size_t>(m_LastIndex)].time;
}
