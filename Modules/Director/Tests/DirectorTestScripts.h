#pragma once
// Script classes the director tests play: an asset whose playable is a script playable with a counting
// behaviour (its duration, a null answer and the outputs it makes are the test's to choose), an asset of
// another kind, a component that hears notifications, and one whose director handler throws. The module
// "DirectorTests.dll" is generated from this header (Tests/Generated/DirectorTestScripts.cpp).
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Playables/Notifications.h"
#include "ScriptAPI/Core/Playables/PlayableAsset.h"
#include "ScriptAPI/Core/Playables/PlayableBehaviour.h"
#include "ScriptAPI/Core/ScriptableObject.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace DirectorTests
{
// What the assets ask of the test: outputs to make in the new graph, beside the playable.
struct Hooks
{
    static inline void (*s_MakeOutputs)(QuarnEngine::Playables::PlayableGraph graph,
                                        QuarnEngine::Playables::Playable root) = nullptr;
};

// Counts the frames it is prepared for.
class CountingBehaviour : public QuarnEngine::Playables::PlayableBehaviour
{
    SCRIPT_CLASS(CountingBehaviour, QuarnEngine::Playables::PlayableBehaviour)

public:
    void PrepareFrame(QuarnEngine::Playables::Playable, QuarnEngine::Playables::PlayableFrameData) override
    {
        ++m_Prepared;
    }
    int32_t m_Prepared = 0;
};

// Its playable is a CountingBehaviour playable (the last one kept), or the null playable when asked.
class CountingAsset : public QuarnEngine::Playables::PlayableAsset
{
    SCRIPT_CLASS(CountingAsset, QuarnEngine::Playables::PlayableAsset)

public:
    QuarnEngine::Playables::Playable CreatePlayable(QuarnEngine::Playables::PlayableGraph graph,
                                                    ScriptRuntime::Ref<QuarnEngine::GameObject> owner) override;
    double get_duration() override { return m_Duration; }

    double m_Duration = 1.0;
    bool m_ReturnNull = false;
    int32_t m_Created = 0;
    ScriptRuntime::Ref<CountingBehaviour> m_Behaviour;
    ScriptRuntime::Ref<QuarnEngine::GameObject> m_Owner;
};

// An asset that is no playable asset.
class PlainAsset : public QuarnEngine::ScriptableObject
{
    SCRIPT_CLASS(PlainAsset, QuarnEngine::ScriptableObject)
};

// A component that receives an output's notifications.
class Listener : public QuarnEngine::MonoBehaviour, public QuarnEngine::Playables::INotificationReceiver
{
    SCRIPT_CLASS(Listener, QuarnEngine::MonoBehaviour)

public:
    void OnNotify(QuarnEngine::Playables::PlayableHandle, ScriptRuntime::Ref<QuarnEngine::Playables::INotification>,
                  ScriptRuntime::Ref<System::Object>) override
    {
        ++m_Heard;
    }
    int32_t m_Heard = 0;
};

// A component that is not a receiver.
class Bystander : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(Bystander, QuarnEngine::MonoBehaviour)
};

// Value-type fields inside value-type fields, and a reference-type one, for the field resolver.
struct SCRIPT_ATTR(System::SerializableAttribute) Inner
{
    SCRIPT_STRUCT(Inner)
    int32_t m_Count;
    float m_Weight;
};

struct SCRIPT_ATTR(System::SerializableAttribute) Outer
{
    SCRIPT_STRUCT(Outer)
    double m_Span;
    Inner m_Inner;
};

class Holder : public System::Object
{
    SCRIPT_CLASS(Holder, System::Object)

public:
    Inner m_Inner{};
};

class AnimatedBehaviour : public QuarnEngine::Playables::PlayableBehaviour
{
    SCRIPT_CLASS(AnimatedBehaviour, QuarnEngine::Playables::PlayableBehaviour)

public:
    int32_t m_Before = 0;
    Outer m_Outer{};
    bool m_Visible = false;
    double m_Wide = 0.0;
    int32_t m_Steps = 0;
    ScriptRuntime::Ref<Holder> m_Holder;
};

// Registers the module's classes (generated). Main thread, once, after the engine's modules.
void RegisterDirectorTestScripts();
} // namespace DirectorTests
