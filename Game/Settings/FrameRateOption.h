#pragma once
// A player option that also sets the application's target frame rate to the choice's number. Main thread.
#include "Game/Settings/OptionChoice.h"
#include "Game/Settings/OptionModel.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/QualitySettings.h"
#include "StandIns/ScriptRuntime/List.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class FrameRateOption final : public OptionModel
{
    SCRIPT_CLASS(FrameRateOption, OptionModel)

public:
    void Ctor() { OptionModel::Ctor(); }
    void OnSelected(Ref<OptionChoice> choice) override;
};
} // namespace Brenvik
