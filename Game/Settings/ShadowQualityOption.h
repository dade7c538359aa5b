#pragma once
// A player option that also sets the engine's shadow quality, resolution and projection to its level of the chosen
// index, each only when it differs from the engine's. Main thread.
#include "Game/Settings/OptionChoice.h"
#include "Game/Settings/OptionModel.h"
#include "Game/Settings/ShadowQualityLevel.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/QualitySettings.h"
#include "StandIns/ScriptRuntime/List.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class ShadowQualityOption final : public OptionModel
{
    SCRIPT_CLASS(ShadowQualityOption, OptionModel)

public:
    void Ctor();
    void OnSelected(Ref<OptionChoice> choice) override;

    // One per choice, by index; a choice without one changes no engine setting.
    Ref<System::Collections::Generic::List<ShadowQualityLevel>> levels;
};
} // namespace Brenvik
