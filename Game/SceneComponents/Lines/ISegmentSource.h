#pragma once
// What a segment line draws: the level scene's current segment, or none.
#include "Libraries/LevelModel/Messages/PackedSegment.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/LineRenderer.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Transform.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class ISegmentSource
{
    SCRIPT_INTERFACE(ISegmentSource)

public:
    virtual Ref<KolvaneProtocolBuffersModel::PackedSegment> GetCurrentSegment() = 0;
};
} // namespace Brenvik
