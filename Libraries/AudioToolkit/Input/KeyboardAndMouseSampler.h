#pragma once
// The keyboard and mouse samplers and their dispatcher. A sampler keeps the current and the previous
// KeyboardAndMouseInputState; EngineInputSampler fills the current one from the engine's Input once a
// frame (named axes and buttons while the keyboard category is on, the pointer, wheel and three
// buttons while the mouse category is on; nothing while fingers touch the screen, after which the
// first sample starts with no differences). KeyboardAndMouseDispatcher publishes the current sample to
// the keyboard and mouse hubs and raises what changed against the previous one: axes that are or were
// away from 0, buttons Down, Held and Up, pointer moves and wheel changes. Main thread.
#include "Libraries/AudioToolkit/Input/KeyboardAndMouseInputState.h"
#include "Libraries/StandardScripts/Singletons/Singleton.h"

namespace OstrevanAudio
{
class KeyboardAndMouseSampler : public Ostrevan::Singleton<KeyboardAndMouseSampler>
{
    SCRIPT_CLASS(KeyboardAndMouseSampler, Ostrevan::Singleton<KeyboardAndMouseSampler>)

public:
    KeyboardAndMouseInputState GetCurrentState() { return current; }
    KeyboardAndMouseInputState GetPreviousState() { return previous; }
    void SetCurrentState(KeyboardAndMouseInputState state, bool freeze);
    virtual void Update();

    KeyboardAndMouseInputState current;
    KeyboardAndMouseInputState previous;
    bool frozen = false;
};

class EngineInputSampler final : public KeyboardAndMouseSampler
{
    SCRIPT_CLASS(EngineInputSampler, KeyboardAndMouseSampler)

public:
    void Ctor();
    void Update() override;

    Ref<System::Collections::Generic::List<System::String>> axisNames;
    Ref<System::Collections::Generic::List<System::String>> buttonNames;
    bool simulateMouseWithTouches = false;
    bool hasLastPointerPosition = false;
    QuarnEngine::Vector2 lastPointerPosition;
    Ref<System::Collections::Generic::List<AxisEntry>> axisValues;
    Ref<System::Collections::Generic::List<System::String>> heldButtons;
    bool resync = false;
};

class KeyboardAndMouseDispatcher final : public Ostrevan::Singleton<KeyboardAndMouseDispatcher>
{
    SCRIPT_CLASS(KeyboardAndMouseDispatcher, Ostrevan::Singleton<KeyboardAndMouseDispatcher>)

public:
    Ref<System::Object> OnInitialize() override;
    void Update();
    // Reports every held key and mouse button Up at once, keeping the pointer.
    void ReleaseAll();

    int32_t samplerKind = 0;
    Ref<KeyboardAndMouseSampler> sampler;

private:
    SCRIPT_HIDDEN void DispatchKeyboard(const KeyboardAndMouseInputState& cur, const KeyboardAndMouseInputState& prev);
    SCRIPT_HIDDEN void DispatchMouse(const KeyboardAndMouseInputState& cur, const KeyboardAndMouseInputState& prev);
};
} // namespace OstrevanAudio
