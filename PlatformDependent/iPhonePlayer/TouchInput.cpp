#include "PlatformDependent/iPhonePlayer/TouchInput.h"

namespace TouchInputCpp
{
struct Slot
{
    Touch touch;
    double lastTime = 0.0;
    bool live = false;
    bool changed = false; // since the last snapshot
};

Slot s_Slots[kMaxTouchCount];
Touch s_Snapshot[kMaxTouchCount];
uint32_t s_SnapshotCount = 0;

Slot* FindSlot(int32_t fingerId)
{
    for (Slot& slot : s_Slots)
    {
        if (slot.live && slot.touch.fingerId == fingerId)
            return &slot;
    }
    return nullptr;
}

Slot* FreeSlot()
{
    for (Slot& slot : s_Slots)
    {
        if (!slot.live)
            return &slot;
    }
    return nullptr;
}

bool IsFinished(TouchPhase phase)
{
    return phase == TouchPhase::Ended || phase == TouchPhase::Canceled;
}
} // namespace TouchInputCpp

void RecordTouch(int32_t fingerId, TouchPhase phase, TouchType type, float x, float y, int32_t tapCount, double time)
{
    using namespace TouchInputCpp;
    Slot* slot = FindSlot(fingerId);
    if (slot == nullptr)
    {
        slot = FreeSlot();
        if (slot == nullptr)
            return;
        *slot = Slot();
        slot->live = true;
        slot->touch.fingerId = fingerId;
        slot->touch.rawPositionX = x;
        slot->touch.rawPositionY = y;
        slot->touch.positionX = x;
        slot->touch.positionY = y;
        slot->lastTime = time;
    }
    Touch& touch = slot->touch;
    touch.deltaPositionX = x - touch.positionX;
    touch.deltaPositionY = y - touch.positionY;
    touch.positionX = x;
    touch.positionY = y;
    touch.deltaTime = static_cast<float>(time - slot->lastTime);
    slot->lastTime = time;
    touch.tapCount = tapCount;
    touch.phase = phase;
    touch.type = type;
    slot->changed = true;
}

void BuildTouchSnapshot()
{
    using namespace TouchInputCpp;
    s_SnapshotCount = 0;
    for (Slot& slot : s_Slots)
    {
        if (!slot.live)
            continue;
        if (!slot.changed && !IsFinished(slot.touch.phase))
        {
            slot.touch.phase = TouchPhase::Stationary;
            slot.touch.deltaPositionX = slot.touch.deltaPositionY = 0.0f;
        }
        s_Snapshot[s_SnapshotCount++] = slot.touch;
        slot.changed = false;
        if (IsFinished(slot.touch.phase))
            slot.live = false;
    }
}

uint32_t GetTouchCount()
{
    return TouchInputCpp::s_SnapshotCount;
}

bool GetTouch(uint32_t index, Touch& out)
{
    using namespace TouchInputCpp;
    if (index >= s_SnapshotCount)
        return false;
    out = s_Snapshot[index];
    return true;
}

uint32_t GetActiveTouchCount()
{
    using namespace TouchInputCpp;
    uint32_t count = 0;
    for (uint32_t i = 0; i < s_SnapshotCount; ++i)
    {
        const Touch& touch = s_Snapshot[i];
        if (!IsFinished(touch.phase) && touch.type != TouchType::Indirect)
            ++count;
    }
    return count;
}

void ResetAllTouches()
{
    using namespace TouchInputCpp;
    for (Slot& slot : s_Slots)
    {
        if (slot.live)
        {
            slot.touch.phase = TouchPhase::Canceled;
            slot.changed = true;
        }
    }
}

void ResetInputState()
{
    using namespace TouchInputCpp;
    for (Slot& slot : s_Slots)
        slot = Slot();
    s_SnapshotCount = 0;
}
