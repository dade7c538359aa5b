#pragma once
// Script classes of the level objects' tests: a switch state set by hand, an editable object moved by hand
// (no level editor behind it), an editor object that counts its resets, a timeline probe (a target recording the times
// it hears, with a duration) and a timeline target that turns a body by its timeline's time.
#include "Game/LevelData/IEditableObject.h"
#include "Game/LevelEditor/IEditorResettable.h"
#include "Game/PhysicsComponents/FarseerRigidbody.h"
#include "Game/Switches/ISwitchState.h"
#include "Game/Timelines/AnimationTimeline.h"
#include "Game/Timelines/ITimelineDuration.h"
#include "Game/Timelines/ITimelineTarget.h"
#include "ScriptAPI/Core/MonoBehaviour.h"

#include <cstdint>
#include <vector>

namespace GameTests
{
using ScriptRuntime::Ref;

class ManualSwitchState final : public QuarnEngine::MonoBehaviour, public Brenvik::ISwitchState
{
    SCRIPT_CLASS(ManualSwitchState, QuarnEngine::MonoBehaviour)

public:
    void AddChangedHandler(Ref<System::Action<>> handler) override;
    void RemoveChangedHandler(Ref<System::Action<>> handler) override;
    bool get_IsOn() override { return isOn; }
    bool IsInverted() override { return inverted; }
    // Raises changed on a real change only.
    void SetOn(bool value);

    Ref<System::Action<>> changed;
    bool isOn = false;
    bool inverted = false;
};

class ManualEditableObject final : public QuarnEngine::MonoBehaviour, public Brenvik::IEditableObject
{
    SCRIPT_CLASS(ManualEditableObject, QuarnEngine::MonoBehaviour)

public:
    Brenvik::EditorObjectKindId get_EditorKind() override { return kind; }
    QuarnEngine::Vector3 get_Position() override;
    void AddMovedHandler(Ref<System::Action<>> handler) override;
    void RemoveMovedHandler(Ref<System::Action<>> handler) override;
    // Raises moved.
    void RaiseMoved();

    Brenvik::EditorObjectKindId kind = Brenvik::EditorObjectKindId::Portal;
    Ref<System::Action<>> moved;
};

class CountingResettable final : public QuarnEngine::MonoBehaviour, public Brenvik::IEditorResettable
{
    SCRIPT_CLASS(CountingResettable, QuarnEngine::MonoBehaviour)

public:
    void ResetForEditing() override { ++resets; }

    int32_t resets = 0;
};

class TimelineProbe final : public QuarnEngine::MonoBehaviour,
                            public Brenvik::ITimelineTarget,
                            public Brenvik::ITimelineDuration
{
    SCRIPT_CLASS(TimelineProbe, QuarnEngine::MonoBehaviour)

public:
    void Bind(Ref<Brenvik::AnimationTimeline> timeline) override;
    float GetDuration() override { return duration; }
    void OnTime(float time) { times.push_back(time); }

    Ref<System::Collections::Generic::List<Brenvik::AnimationTimeline>> bound;
    float duration = 1.0f;
    SCRIPT_HIDDEN std::vector<float> times;
};

// Poses its body at startAngle + time * degreesPerSecond.
class TimelineBodyTurner final : public QuarnEngine::MonoBehaviour, public Brenvik::ITimelineTarget
{
    SCRIPT_CLASS(TimelineBodyTurner, QuarnEngine::MonoBehaviour)

public:
    void Bind(Ref<Brenvik::AnimationTimeline> timeline) override;
    void OnTime(float time);

    Ref<Brenvik::FarseerRigidbody> body;
    float startAngle = 0.0f;
    float degreesPerSecond = 90.0f;
};
} // namespace GameTests
