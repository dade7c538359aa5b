#pragma once
// Script classes of the scene components' tests: a segment source handing out the segment a test sets.
#include "Game/SceneComponents/Lines/ISegmentSource.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

namespace GameTests
{
using ScriptRuntime::Ref;

class FixedSegmentSource final : public Ostrevan::ExtendedBehaviour, public Brenvik::ISegmentSource
{
    SCRIPT_CLASS(FixedSegmentSource, Ostrevan::ExtendedBehaviour)

public:
    Ref<KolvaneProtocolBuffersModel::PackedSegment> GetCurrentSegment() override { return segment; }

    Ref<KolvaneProtocolBuffersModel::PackedSegment> segment;
};
} // namespace GameTests
