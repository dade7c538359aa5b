#pragma once
// Script components the behaviour tests attach to generated scenes, written the way game code writes
// them. Every callback appends "<game object name>:<event>" (with the frame the fixture counts) to one
// record the tests read. The module "MonoTests.dll" is generated from this header
// (Tests/Generated/MonoTestScripts.cpp).
#include "ScriptAPI/AsyncOperation.h"
#include "ScriptAPI/MonoBehaviour.h"
#include "ScriptAPI/ScriptableObject.h"
#include "ScriptAPI/YieldInstruction.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>
#include <string>
#include <vector>

namespace MonoTests
{
using ScriptRuntime::Ref;
using System::Collections::IEnumerator;

// The record every test script writes to.
struct Record
{
    static inline std::vector<std::string> s_Events;
    static inline int32_t s_Frame = 0;
    static void Add(const QuarnEngine::Object* self, const char* event);
};

// Logs every lifecycle callback.
class Probe : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(Probe, QuarnEngine::MonoBehaviour)

public:
    int32_t m_StartCount = 0;
    int32_t m_UpdateCount = 0;

private:
    void Awake();
    void OnEnable();
    void Start();
    void Update();
    void LateUpdate();
    void FixedUpdate();
    void OnDisable();
    void OnDestroy();
};

// Two classes of one shape whose script assets carry different execution orders.
class EarlyProbe : public Probe
{
    SCRIPT_CLASS(EarlyProbe, Probe)
};
class LateProbe : public Probe
{
    SCRIPT_CLASS(LateProbe, Probe)
};

// Callbacks declared wrongly: each is reported when the class's table is built and never called.
class WrongSignatures : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(WrongSignatures, QuarnEngine::MonoBehaviour)

public:
    Ref<IEnumerator> Update();                  // a coroutine where none may be
    void OnEnable(int32_t value);               // a parameter where none may be
    void OnApplicationPause(bool a, bool b);    // a message with two parameters
    void OnApplicationFocus(int32_t& focus);    // a message parameter by reference
    void OnApplicationQuit(int32_t value);      // a message without parameter type given one
    void LateUpdate();                          // right: still called
};

// Throws from Update each frame; the frame goes on.
class Thrower : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(Thrower, QuarnEngine::MonoBehaviour)

private:
    void Update();
};

// Throws from Awake: the behaviour is left disabled.
class AwakeThrower : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(AwakeThrower, QuarnEngine::MonoBehaviour)

private:
    void Awake();
    void OnEnable();
    void Update();
};

// Disables itself in Awake.
class AwakeDisabler : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(AwakeDisabler, QuarnEngine::MonoBehaviour)

private:
    void Awake();
    void OnEnable();
    void OnDisable();
};

// Destroys its game object in its own Update, then keeps using itself.
class SelfDestroyer : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(SelfDestroyer, QuarnEngine::MonoBehaviour)

public:
    int32_t m_AfterDestroy = 0;

private:
    void Update();
    void OnDestroy();
};

// Runs the test's action in its Update (from its second Update on, the walk calls it directly), after
// recording the call.
class Meddler : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(Meddler, QuarnEngine::MonoBehaviour)

public:
    SCRIPT_HIDDEN static inline void (*s_Action)(Meddler& self) = nullptr;

private:
    void Update();
};

// Coroutines of every yield kind.
class Routines : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(Routines, QuarnEngine::MonoBehaviour)

public:
    Ref<IEnumerator> YieldNull();
    Ref<IEnumerator> WaitSeconds(float seconds);
    Ref<IEnumerator> WaitFixed();
    Ref<IEnumerator> WaitEnd();
    Ref<IEnumerator> Outer();
    Ref<IEnumerator> Inner();
    Ref<IEnumerator> WaitAsync();
    Ref<IEnumerator> Forever();
    Ref<IEnumerator> Immediate(); // ends in its first step
    // Starts YieldNull from inside Update once (when asked).
    bool m_StartFromUpdate = false;
    Ref<QuarnEngine::AsyncOperation> m_Operation;

private:
    void Update();
    void LateUpdate();
    void FixedUpdate();
};

// Receives messages by name.
class Receiver : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(Receiver, QuarnEngine::MonoBehaviour)

public:
    void OnPing(int32_t value);
    void OnScale(float value);
    void OnWhole(int32_t value);
    void OnText(Ref<System::String> text);
    void OnTwo(int32_t a, int32_t b);
    void OnNothing();
    void OnApplicationPause(bool paused);
    void OnPreRender();
    void DestroyOnPing(int32_t value);
    Ref<IEnumerator> OnRoutine(int32_t value);
};

// A script object hosted without a game object: Awake, OnEnable, OnDisable and OnDestroy only.
class Settings : public QuarnEngine::ScriptableObject
{
    SCRIPT_CLASS(Settings, QuarnEngine::ScriptableObject)

private:
    void Awake();
    void OnEnable();
    void Update();
    void OnDisable();
    void OnDestroy();
};

// Answers the render, GUI and audio modules' callbacks.
class ModuleHooked : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(ModuleHooked, QuarnEngine::MonoBehaviour)

private:
    void Start();
    void OnRenderObject();
    void OnGUI();
    void OnAudioFilterRead(Ref<System::Array<float>> data, int32_t channels);
};

// Registers the module (after the core module).
void RegisterMonoTestScripts();
} // namespace MonoTests
