/*
 * Lets tests watch what the behaviour hooks ask of a camera, a GUI module and an audio module.
 * Constructing the module fake puts it in both global module slots, so hooks called during its
 * lifetime reach it without being handed it. Creation raises a counter and destruction lowers it,
 * so zero at the end means everything made was given back. GUI and audio requests share one log,
 * which keeps their relative order.
 */
#pragma once
// Stand-ins for the modules the behaviour hooks drive, shared by the tests of the hooks and of the
// script behaviour that implements their host: a camera's image-filter list, and a GUI and audio
// module installed for the fake's lifetime that count what they made and record what they were asked.
#include "Runtime/Scripting/BehaviourModuleHooks.h"

#include <string>
#include <vector>

namespace BehaviourModuleFakes
{
class FakeCamera : public IImageFilterList
{
public:
    void AddImageFilter(const ImageFilter& filter) override { filters.push_back(filter); }
    void RemoveImageFilter(ScriptBehaviourHooksHost* behaviour, ImageFilterCallback callback) override
    {
        // Both the behaviour and the callback must match. A pair added twice loses both entries,
        // and a pair that was never added changes nothing.
        std::erase_if(filters, [&](const ImageFilter& f) { return f.behaviour == behaviour && f.callback == callback; });
    }
    std::vector<ImageFilter> filters;
};

class FakeModules : public IGUIModule, public IAudio
{
public:
    FakeModules()
    {
        SetGUIModule(this);
        SetAudioModule(this);
    }
    ~FakeModules() override
    {
        // The slots go back to null, not to what they held before, so no module is installed once
        // a fake has ended.
        SetGUIModule(nullptr);
        SetAudioModule(nullptr);
    }
    void* CreateGUIState() override
    {
        ++guiStates;
        // The counter's own address serves as a non-null opaque state. Each call returns the same
        // pointer, so only the count tells how many states were made.
        return &guiStates;
    }
    void DestroyGUIState(void*) override { --guiStates; }
    bool CallOnGUI(int32_t display, void* state, int32_t, int32_t, ScriptingMethodPtr, int32_t instanceID) override
    {
        // Only the display and the instance ID are logged: display 3 for instance 42 gives "gui
        // pass 3 of 42".
        calls.push_back("gui pass " + std::to_string(display) + " of " + std::to_string(instanceID));
        // True needs a state, so a successful pass also shows that the state was made before this
        // call.
        return state != nullptr;
    }
    void AddGUIBehaviour(GUIBehaviourNode& node) override { guiList.PushBack(node); }
    ScriptingClassPtr GetGUIStyleClass() override { return nullptr; }
    int32_t GetGUIDisplayMask(ScriptingClassPtr) override { return 6; }
    // The script-filter calls; every other audio operation is neutral.
    AudioCustomFilter* CreateCustomFilter(ScriptBehaviourHooksHost&) override
    {
        ++filters;
        // An address used purely as a handle; the DSP getter below casts the same pointer again,
        // and nothing here reads through it.
        return reinterpret_cast<AudioCustomFilter*>(&filters);
    }
    AudioKit::DSP* GetCustomFilterDSP(AudioCustomFilter* filter) override
    {
        return reinterpret_cast<AudioKit::DSP*>(filter);
    }
    int32_t SetDSPBypass(AudioKit::DSP*, bool bypass) override
    {
        calls.push_back(bypass ? "bypass" : "run");
        return 0;
    }
    void DestroyCustomFilter(AudioCustomFilter*) override { --filters; }
    AudioKit::DSP* GetOrCreateCustomFilterDSP(AudioCustomFilter* filter) override { return GetCustomFilterDSP(filter); }
    void SetListenerPause(bool) override {}
    void SetApplicationPause(bool) override {}
    void FixedUpdate() override {}
    void Update() override {}
    uint64_t GetDSPClock() override { return 0; }
    int32_t GetOutputSampleRate() override { return 0; }
    int32_t GetDSPBufferSize() override { return 0; }
    void NotifyVideoPlayersQuit() override {}
    void UpdateVideoTextures() override {}
    void NotifyVideoPlayersSceneLoad() override {}
    void NotifyVideoPlayersReserved1() override {}
    void NotifyVideoPlayersReserved2() override {}
    AudioClip* CreateStreamedAudioClip(void*, const char*, bool, bool, int32_t) override { return nullptr; }
    bool CanStreamFromURL(const char*) override { return false; }
    void ReservedSlot20() override {}
    void ReservedSlot21() override {}
    void ReservedSlot22() override {}
    void AwakeAudioManager(int32_t) override {}
    void SetOutputDevice(const void*) override {}
    void SetPreferredOutputDevice(const void*) override {}
    bool AcquireSampleProvider(uint32_t, AudioSampleProvider**) override { return false; }
    bool SampleProviderExists(uint32_t) override { return false; }
    void SetSampleProviderEnabled(AudioSampleProvider*, bool) override {}
    uint32_t ConsumeSampleFrames(AudioSampleProvider*, float*, uint32_t) override { return 0; }
    uint16_t GetSampleProviderChannelCount(AudioSampleProvider*) override { return 0; }
    uint32_t GetSampleProviderSampleRate(AudioSampleProvider*) override { return 0; }
    int32_t IsOutputAvailable() override { return 0; }
    int32_t GetNumOutputDrivers() override { return 0; }
    bool IsAudioDisabled() override { return true; }

    int guiStates = 0;
    // The linked nodes live in each behaviour's module state; the list does not own them.
    GUIBehaviourList guiList; // the behaviours that joined
    int filters = 0;
    std::vector<std::string> calls;
};
} // namespace BehaviourModuleFakes
