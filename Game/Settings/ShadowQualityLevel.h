/*
 * Holds three engine shadow values as plain data, starting at all shadows, medium resolution and
 * stable-fit projection.
 */
#pragma once
// The engine's shadow settings one choice stands for.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/QualitySettings.h"
#include "StandIns/ScriptRuntime/List.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

// Holds no link to its choice: ShadowQualityOption pairs the two by their index in the lists.
class SCRIPT_ATTR(Serializable) ShadowQualityLevel final : public System::Object
{
    SCRIPT_CLASS(ShadowQualityLevel, System::Object)

public:
    QuarnEngine::ShadowQuality shadows = QuarnEngine::ShadowQuality::All;
    QuarnEngine::ShadowResolution resolution = QuarnEngine::ShadowResolution::Medium;
    QuarnEngine::ShadowProjection projection = QuarnEngine::ShadowProjection::StableFit;
};
} // namespace Brenvik
