#pragma once
// PlatformPresetChoice: a scene's per-platform choice of a named preset (the maker library's platform
// number), forcing it or only suggesting it when the player chose none; and the start rule both preset
// components share: a forcing record wins, then the player's stored name, then a suggesting record, then
// the component's default name. Main thread.
#include "Libraries/StandardScripts/Utilities/PlatformUtility.h"
#include "StandIns/ScriptRuntime/List.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class SCRIPT_ATTR(Serializable) PlatformPresetChoice final : public System::Object
{
    SCRIPT_CLASS(PlatformPresetChoice, System::Object)

public:
    SCRIPT_HIDDEN static constexpr const char* kDefaultPresetName = "Default";

    void Ctor()
    {
        Object::Ctor();
        presetName = System::String::FromUtf8(kDefaultPresetName);
    }

    // The first record of the running platform, or null.
    static Ref<PlatformPresetChoice> FindForRunningPlatform(Ref<System::Collections::Generic::List<PlatformPresetChoice>> records)
    {
        const int32_t running = static_cast<int32_t>(
            Ostrevan::PlatformUtility::FromRuntimePlatform(QuarnEngine::Application::get_platform()));
        for (int32_t i = 0; records && i < records->Count(); ++i)
            if ((*records)[i] && (*records)[i]->platform == running)
                return (*records)[i];
        return {};
    }
    static Ref<System::String> StartName(Ref<PlatformPresetChoice> record, Ref<System::String> storedName,
                                         Ref<System::String> defaultName)
    {
        Ref<System::String> name = storedName;
        if (record && (record->force || System::String::IsNullOrEmpty(name.Get())))
            name = record->presetName;
        if (System::String::IsNullOrEmpty(name.Get()))
            name = defaultName;
        return name;
    }
    static bool Forces(const Ref<PlatformPresetChoice>& record) { return record && record->force; }
    // The first preset of that name (ordinal), or null.
    template <class P>
    SCRIPT_HIDDEN static Ref<P> FindNamed(const Ref<System::Collections::Generic::List<P>>& presets, const Ref<System::String>& name)
    {
        for (int32_t i = 0; presets && i < presets->Count(); ++i)
            if ((*presets)[i] && System::String::Equals((*presets)[i]->name.Get(), name.Get()))
                return (*presets)[i];
        return {};
    }

    int32_t platform = 0;
    Ref<System::String> presetName;
    bool force = false;
};
} // namespace Brenvik
