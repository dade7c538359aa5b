#pragma once
// PersistentSingletonObject: the first object carrying it lives across scene loads; every later copy
// (another scene's, or a second one in the first scene) destroys its object as it wakes. The claim is
// never given back, so destroying the first object does not let a later copy take over. Main thread.
#include "ScriptAPI/Core/MonoBehaviour.h"

namespace OstrevanPlugins
{
class PersistentSingletonObject final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(PersistentSingletonObject, QuarnEngine::MonoBehaviour)

public:
    void Awake();
    // Engine messages the object answers without doing anything.
    void Start() {}
    void OnEnable() {}
    void OnDisable() {}

    bool get_enabledFlag() { return enabledFlag; }
    void set_enabledFlag(bool value)
    {
        if (value != enabledFlag)
            enabledFlag = value;
    }
    // For tests: a new run.
    SCRIPT_HIDDEN static void ResetForTests() { alreadyCreated = false; }

    bool enabledFlag = false;

private:
    static inline bool alreadyCreated = false;
};
} // namespace OstrevanPlugins
