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
        std::erase_if(filters, [&](const ImageFilter& f) { return f.behaviour == behaviour && f.callback == callback; });
    }
    std::vector<ImageFilter> filters;
};

class FakeModules : public IGUIModule, public IAudioModule
{
public:
    FakeModules()
    {
        SetGUIModule(this);
        SetAudioModule(this);
    }
    ~FakeModules() override
    {
        SetGUIModule(nullptr);
        SetAudioModule(nullptr);
    }
    void* CreateGUIState() override
    {
        ++guiStates;
        return &guiStates;
    }
    void DestroyGUIState(void*) override { --guiStates; }
    bool CallGUI(int32_t pass, void* state, int32_t, int32_t, ScriptingMethodPtr, int32_t instanceID) override
    {
        calls.push_back("gui pass " + std::to_string(pass) + " of " + std::to_string(instanceID));
        return state != nullptr;
    }
    void* CreateScriptFilter(ScriptBehaviourHooksHost&) override
    {
        ++filters;
        return &filters;
    }
    void SetFilterBypass(void*, bool bypass) override { calls.push_back(bypass ? "bypass" : "run"); }
    void DestroyFilter(void*) override { --filters; }

    int guiStates = 0;
    int filters = 0;
    std::vector<std::string> calls;
};
} // namespace BehaviourModuleFakes
