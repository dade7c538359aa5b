/*
 * Tests containment by brute force: each segment of the part is compared with the bridge's
 * segments until one matches, and the first without a match ends the test. Only kinds and end
 * points are read, and neither message is changed.
 */
#include "Game/Tutorials/Goals/BridgeContainment.h"

#include "Game/Bridge/BridgeController.h"
#include "Game/Bridge/SelectionController.h"
#include "Game/Bridge/Store/NamedBridgeStore.h"
#include "Game/BridgeData/SelectionMode.h"
#include "Game/LevelState/LevelSource.h"
#include "Game/Tutorials/TutorialController.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Behaviours/InitializationBatch.h"
#include "Libraries/StandardScripts/Pooling/PoolExtensions.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/UI/Button.h"

#include <string>

namespace Brenvik
{
using KolvaneProtocolBuffersModel::PackedSegment;

namespace
{
bool SameSegment(const Ref<PackedSegment>& a, const Ref<PackedSegment>& b)
{
    if (a->GetKind() != b->GetKind())
        return false;
    const QuarnEngine::Vector2 as = a->GetStart(), ae = a->GetEnd(), bs = b->GetStart(), be = b->GetEnd();
    // Coordinates must be equal exactly, with no tolerance, so both bridges need the same
    // alignment.
    auto same = [](QuarnEngine::Vector2 p, QuarnEngine::Vector2 q) { return p.x == q.x && p.y == q.y; };
    // A segment from (0,0) to (2,0) equals one of the same kind from (2,0) to (0,0).
    return (same(as, bs) && same(ae, be)) || (same(as, be) && same(ae, bs));
}
} // namespace

bool BridgeContainment::Contains(Ref<BridgeModelMessage> bridge, Ref<BridgeModelMessage> part)
{
    if (!bridge || !part)
        ScriptRuntime::ThrowNullReference();
    // An empty part skips the loop and counts as contained; two equal segments in part may both
    // match the same bridge segment.
    for (int32_t i = 0; i < part->Segments->Count(); ++i)
    {
        bool found = false;
        for (int32_t j = 0; j < bridge->Segments->Count() && !found; ++j)
            found = SameSegment((*part->Segments)[i], (*bridge->Segments)[j]);
        if (!found)
            return false;
    }
    return true;
}
} // namespace Brenvik
