#pragma once
// A player option that only stores its choice. Main thread.
#include "Game/Settings/OptionModel.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/QualitySettings.h"
#include "StandIns/ScriptRuntime/List.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class ChoiceOption final : public OptionModel
{
    SCRIPT_CLASS(ChoiceOption, OptionModel)

public:
    void Ctor() { OptionModel::Ctor(); }
};
} // namespace Brenvik
