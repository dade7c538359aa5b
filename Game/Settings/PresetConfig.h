#pragma once
// PresetConfig: scene data of a preset's set-up, read by whoever builds from it; it runs no code. Main
// thread.
#include "Game/Settings/PresetConfigEntry.h"
#include "ScriptAPI/Core/MonoBehaviour.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class PresetConfig final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(PresetConfig, QuarnEngine::MonoBehaviour)

public:
    void Ctor();

    SCRIPT_HIDDEN static constexpr int32_t kDefaultQuality = 95;
    SCRIPT_HIDDEN static constexpr const char* kDefaultName = "Default";
    SCRIPT_HIDDEN static constexpr const char* kDefaultFolder = "Presets";

    int32_t quality = kDefaultQuality;
    Ref<System::String> presetName;
    Ref<System::String> folder;
    Ref<System::Collections::Generic::List<PresetConfigEntry>> entries;
};
} // namespace Brenvik
