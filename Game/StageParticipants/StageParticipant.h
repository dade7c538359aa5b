#pragma once
// StageParticipant: the base of scene objects that take part in the numbered scene states without an
// animator: shown or hidden per state, put at their final placement at once or at the start of their
// animation, and animated into a state by a routine of their own after a per-state delay. Its
// initialisation indexes the per-state records (the first record of a state wins). State -1 is the
// director's base state, always visible. Main thread.
#include "Game/StageParticipants/ParticipantStateSettings.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/NativeValueClasses.h"
#include "ScriptAPI/Core/Renderer.h"

#include <cstdint>

namespace Ostrevan
{
class RoutineHandle;
}

namespace Brenvik
{
using ScriptRuntime::Ref;

class StageParticipant : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(StageParticipant, Ostrevan::ExtendedBehaviour)

public:
    SCRIPT_HIDDEN static constexpr int32_t kBaseState = -1;

    void Ctor();
    Ref<System::Object> OnInitialize() override;

    bool get_IsDone() { return isDone; }
    void set_IsDone(bool value) { isDone = value; }

    // Starts the state routine and keeps its handle (a routine still running is left to run).
    void AnimateToState(int32_t state);
    virtual Ref<System::Collections::IEnumerable> CreateStateRoutine(int32_t state) = 0;
    // At the start of the animation into the state, IsDone cleared.
    virtual void PrepareState(int32_t state) = 0;
    virtual void PlaceAtTargets(int32_t state) = 0;
    virtual void RestoreInitialPlacement() = 0;
    void Stop() { StopRoutines(); }
    // Finishes the held routine.
    virtual void StopRoutines();
    virtual bool IsVisibleInState(int32_t state);

    // Collects the hierarchy's renderers at the first call; later calls switch the same ones.
    void SetRenderersVisible(bool visible);
    bool ShouldSkipAnimation(int32_t state);
    float GetDelay(int32_t state);
    QuarnEngine::Vector3 GetDirectionRotation(int32_t state);

    float defaultDelay = 0.0f;
    float speed = 0.0f; // curve time per second
    float verticalDistance = 0.0f;
    float horizontalDistance = 0.0f;
    Ref<QuarnEngine::AnimationCurve> verticalCurve;
    Ref<QuarnEngine::AnimationCurve> horizontalCurve;
    bool holdPlacement = false;
    Ref<System::Collections::Generic::List<ParticipantStateSettings>> stateSettings;
    bool visibleByDefault = true;
    bool isDone = false;
    Ref<Ostrevan::RoutineHandle> routine;
    Ref<System::Collections::Generic::Dictionary<int32_t, ParticipantStateSettings>> settingsByState;
    Ref<System::Array<QuarnEngine::Renderer>> renderers;

protected:
    // The record of the state, null without one (or before the initialisation).
    Ref<ParticipantStateSettings> FindSettings(int32_t state);

private:
    Ref<System::Collections::IEnumerator> InitializeSteps();
};
} // namespace Brenvik
