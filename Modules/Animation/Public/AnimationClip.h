#pragma once
// AnimationClip (class ID 74): a named motion with a length in seconds, a looping flag and its
// animation events. Clips are built in code; they hold no curves, so playing one samples nothing: an
// animator only times its states by them and sends their events. Main thread.
#include "Modules/Animation/Public/Motion.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

// An event of a clip: at a normalised time of the clip (0 its start, 1 its end), the named script
// function is called on the script components of the animated object, with the text as its argument.
struct AnimationEvent
{
    core::string functionName{kMemAnimation};
    core::string data{kMemAnimation};
    float normalizedTime = 0.0f;
};

class AnimationClip final : public Motion
{
    QUARN_DECLARE_OBJECT(AnimationClip, Motion)
public:
    AnimationClip(MemLabelId label, ObjectCreationMode mode) : Motion(label, mode) {}

    float GetLength() const override { return m_Length; }
    // A length not above 0 (or not a number) is refused with an error: a state's time is divided by it.
    void SetLength(float seconds);
    bool IsLooping() const override { return m_Loop; }
    void SetLooping(bool loop) { m_Loop = loop; }

    // Kept in time order; an event at the time of earlier ones comes after them. A time outside 0..1 is
    // refused with an error.
    void AddEvent(const char* functionName, const char* data, float normalizedTime);
    const dynamic_array<AnimationEvent>& GetEvents() const { return m_Events; }

protected:
    ~AnimationClip() override = default;

private:
    float m_Length = 1.0f;
    bool m_Loop = false;
    dynamic_array<AnimationEvent> m_Events{kMemAnimation};
};
