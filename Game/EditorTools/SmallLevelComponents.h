#pragma once
// Small components of the level scene.
// KeyedRecordSetup: at start while playing, fills the keyed settings' table with key 1 -> first and
// key 2 -> second; level objects also call Setup directly.
// SignSource: a component whose first field is the float a PathFlip reads the sign of.
// PathFlip: mirrors its object from the sign source whenever the level path changes: the local scale
// becomes (x, -|y| * s, z), s = +1 for a source of 0 or more, else -1.
// EmptyMarker, EmptyBehaviourMarker: components that others test for; nothing of their own.
// Main thread.
#include "Game/EditorTools/KeyedSettings.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "Libraries/StandardScripts/Singletons/Singleton.h"
#include "ScriptAPI/Core/MonoBehaviour.h"

namespace Brenvik
{
using ScriptRuntime::Ref;
class PolylinePath;

class KeyedRecordSetup final : public Ostrevan::Singleton<KeyedRecordSetup>
{
    SCRIPT_CLASS(KeyedRecordSetup, Ostrevan::Singleton<KeyedRecordSetup>)

public:
    void Ctor();
    void Start() { SetupIfPlaying(); }
    void SetupIfPlaying();
    // A new table in the keyed settings holding the two records; nothing without the settings.
    void Setup();

    KeyedRecord first;
    KeyedRecord second;
};

class SignSource : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(SignSource, QuarnEngine::MonoBehaviour)

public:
    float value = 0.0f;
};

class PathFlip final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(PathFlip, Ostrevan::ExtendedBehaviour)

public:
    Ref<System::Object> OnInitialize() override;
    void OnEnable();
    void OnDisable();
    void Apply();

    // Found on this object at initialisation when not set.
    Ref<PolylinePath> path;
    Ref<SignSource> signSource;

private:
    Ref<System::Collections::IEnumerator> Initialize();
    void Listen(bool on);

    Ref<System::Action<>> m_OnPathChanged;
    bool m_Listening = false;
};

class EmptyMarker final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(EmptyMarker, QuarnEngine::MonoBehaviour)
};

class EmptyBehaviourMarker final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(EmptyBehaviourMarker, Ostrevan::ExtendedBehaviour)
};
} // namespace Brenvik
