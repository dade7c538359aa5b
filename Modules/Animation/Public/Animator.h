#pragma once
// Animator (class ID 95): the component that plays a controller's state machine. It keeps the
// parameters scripts set, each by the hash of its name (the CRC-32 of the UTF-8 text, as StringToHash
// makes it): bound to an AnimatorController, exactly the controller's parameters (a name it lacks or
// a value of another type is refused with a status); without one, whatever is set. Every parameter
// call is recorded in order (GetCalls), so tests see what the game asked. Nothing is sampled or
// posed: clips only time the states and carry events. Main thread.
#include "Modules/Animation/AnimatorLayerPlayback.h"
#include "Modules/Animation/AnimatorParameterStore.h"
#include "Modules/Animation/Public/AnimatorStateInfo.h"
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class AnimatorController;
class RuntimeAnimatorController;

class Animator final : public Behaviour
{
    QUARN_DECLARE_OBJECT(Animator, Behaviour)
public:
    enum class CallKind : uint8_t
    {
        SetTrigger,
        SetBool,
        SetInteger,
        SetFloat,
        ResetTrigger,
    };
    struct Call
    {
        CallKind kind;
        int32_t nameHash;
        bool value;          // the bool set; true for a trigger, false for a reset
        int32_t intValue;    // SetInteger's value
        float floatValue;    // SetFloat's value
    };

    Animator(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode) {}

    // The CRC-32 of the UTF-8 text as a signed int; 0 for null and for the empty text. Any thread.
    static int32_t StringToHash(const char* utf8);

    // A trigger set twice is still one pending trigger.
    AnimatorParameterStatus SetTrigger(int32_t nameHash);
    AnimatorParameterStatus ResetTrigger(int32_t nameHash);
    AnimatorParameterStatus SetBool(int32_t nameHash, bool value);
    AnimatorParameterStatus SetInteger(int32_t nameHash, int32_t value);
    AnimatorParameterStatus SetFloat(int32_t nameHash, float value);
    AnimatorParameterStatus GetBool(int32_t nameHash, bool& value) const { return m_Parameters.GetBool(nameHash, value); }
    AnimatorParameterStatus GetInteger(int32_t nameHash, int32_t& value) const
    {
        return m_Parameters.GetInteger(nameHash, value);
    }
    AnimatorParameterStatus GetFloat(int32_t nameHash, float& value) const { return m_Parameters.GetFloat(nameHash, value); }
    // False for a parameter never set.
    bool GetBool(int32_t nameHash) const;
    bool IsTriggerSet(int32_t nameHash) const { return m_Parameters.IsTriggerSet(nameHash); }
    const dynamic_array<Call>& GetCalls() const { return m_Calls; }
    void ClearCalls() { m_Calls.clear(); }

    // Binding another controller resets the parameters to its defaults and every layer to its default
    // state (entered at the next step); null unbinds. The same controller again changes nothing.
    void SetRuntimeAnimatorController(RuntimeAnimatorController* controller);
    RuntimeAnimatorController* GetRuntimeAnimatorController() const;

    // Asks every layer (layer -1) or one layer to play the state of that name or path hash from the
    // normalised time (not a finite number: its start) at the next step. Nothing happens while the
    // animator is disabled or inactive or has no controller; an unknown layer or state is warned of.
    void Play(int32_t stateHash, int32_t layer, float normalizedTime);
    // False outside a blend, for an unknown layer and without a controller.
    bool IsInTransition(int32_t layer) const;
    // False (info untouched) without a controller, before the first step, for an unknown layer (warned
    // of) and for Next outside a blend.
    bool GetAnimatorStateInfo(int32_t layer, AnimatorStateInfoIndex which, AnimatorStateInfo& info) const;
    // One step of deltaTime seconds, whether or not the animator is enabled.
    void Update(float deltaTime);
    using Behaviour::Update; // the behaviour's per-frame hook, which an animator leaves empty

    // Enabled animators of active game objects are stepped once a frame by the animation module (or by
    // an explicit Update): each layer's playback advances (AnimatorLayerPlayback), then the state
    // behaviours of the controller's states hear their enters, updates and exits and the clips'
    // animation events go to the game object's script components, in the order the layers made them.
    // Disabling pauses it where it is.
    void AddToManager() override;
    void RemoveFromManager() override;

protected:
    ~Animator() override;

private:
    const AnimatorController* ResolveController() const;
    // The playbacks match the controller's layers (a layer added later starts in its default state).
    void SyncLayers(const AnimatorController& controller);
    void Dispatch(const AnimatorController& controller, const dynamic_array<AnimatorNotice>& notices);
    void Record(CallKind kind, int32_t nameHash, bool value, int32_t intValue = 0, float floatValue = 0.0f);

    AnimatorParameterStore m_Parameters;
    PPtr<RuntimeAnimatorController> m_Controller;
    dynamic_array<AnimatorLayerPlayback> m_Layers{kMemAnimation};
    dynamic_array<Call> m_Calls{kMemAnimation};
};
