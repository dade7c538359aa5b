#pragma once
// A scene object's view of one bridge segment, bound by the segment view builder. Main thread.
#include "Libraries/LevelModel/Messages/PackedSegment.h"
#include "Libraries/StandardScripts/Models/ModelView.h"

namespace Brenvik
{
class SegmentView : public Ostrevan::ModelView<KolvaneProtocolBuffersModel::PackedSegment>
{
    SCRIPT_CLASS(SegmentView, Ostrevan::ModelView<KolvaneProtocolBuffersModel::PackedSegment>)
};
} // namespace Brenvik
