// The natives of the script classes QuarnEngine.Collider2D, QuarnEngine.EdgeCollider2D and
// QuarnEngine.PolygonCollider2D: the trigger switch and the outline points. A null receiver or a
// destroyed collider raises NullReferenceException and does nothing else. A script point array is
// handed over as its contiguous elements (a null array as no points); the collider copies them. Main
// thread.
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Modules/Physics2D/Public/Collider2D.h"
#include "Modules/Physics2D/Public/EdgeCollider2D.h"
#include "Modules/Physics2D/Public/PolygonCollider2D.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/Backend/ScriptingArray.h"

#include <cstddef>

namespace Collider2DBindingsCpp
{
struct PointSpan
{
    const Vector2f* points = nullptr;
    size_t count = 0;
};

PointSpan PointsOf(ScriptingArrayPtr array)
{
    const int32_t length = ScriptingArrayLength(array);
    if (length <= 0)
        return {};
    return {static_cast<const Vector2f*>(ScriptingArrayGetElementAddress(array, sizeof(Vector2f), 0)),
            static_cast<size_t>(length)};
}

// The receiver is resolved before the points are read.
template <class T> void SetPointsOf(ScriptingObjectPtr self, ScriptingArrayPtr points)
{
    T& collider = GetNativeOfScriptObject<T>(self);
    const PointSpan span = PointsOf(points);
    collider.SetPoints(span.points, span.count);
}
} // namespace Collider2DBindingsCpp

namespace Collider2DBindings
{
void set_isTrigger(ScriptingObjectPtr self, bool value)
{
    GetNativeOfScriptObject<Collider2D>(self).SetIsTrigger(value);
}
} // namespace Collider2DBindings

namespace EdgeCollider2DBindings
{
void set_points(ScriptingObjectPtr self, ScriptingArrayPtr points)
{
    Collider2DBindingsCpp::SetPointsOf<EdgeCollider2D>(self, points);
}
} // namespace EdgeCollider2DBindings

namespace PolygonCollider2DBindings
{
void set_points(ScriptingObjectPtr self, ScriptingArrayPtr points)
{
    Collider2DBindingsCpp::SetPointsOf<PolygonCollider2D>(self, points);
}

void set_pathCount(ScriptingObjectPtr self, int32_t count)
{
    GetNativeOfScriptObject<PolygonCollider2D>(self).SetPathCount(count);
}

void SetPath_Internal(ScriptingObjectPtr self, int32_t index, ScriptingArrayPtr points)
{
    PolygonCollider2D& collider = GetNativeOfScriptObject<PolygonCollider2D>(self);
    if (points == nullptr)
        ScriptingRaiseException(ScriptingCreateArgumentNullException("points"));
    const Collider2DBindingsCpp::PointSpan span = Collider2DBindingsCpp::PointsOf(points);
    collider.SetPath(index, span.points, span.count);
}
} // namespace PolygonCollider2DBindings
