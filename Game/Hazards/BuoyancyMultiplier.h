#pragma once
// BuoyancyMultiplier: scales the upward force water gives the rigid body on its object. Stored scene data
// may hold it under its misspelt former name.
#include "ScriptAPI/Core/BindingAttributes.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace Brenvik
{
class BuoyancyMultiplier final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(BuoyancyMultiplier, QuarnEngine::MonoBehaviour)

public:
    SCRIPT_ATTR(FormerlySerializedAs("bouyancyMultiplicator")) float multiplier = 1.0f;
};
} // namespace Brenvik
