// The natives of the script class QuarnEngine.RectTransform: its layout values. Main thread.
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Runtime/Math/Rectf.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "Runtime/ScriptingTypes/ScriptBindingRecords.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/BaseClasses/Transform/RectTransform.h"

namespace RectTransformBindingsCpp
{
RectTransform& Self(ScriptingObjectPtr self)
{
    return GetNativeOfScriptObject<RectTransform>(self);
}
} // namespace RectTransformBindingsCpp

namespace RectTransformBindings
{
using RectTransformBindingsCpp::Self;

void get_anchorMin_Injected(ScriptingObjectPtr self, Vector2f* result)
{
    *result = Self(self).GetAnchorMin();
}

void set_anchorMin_Injected(ScriptingObjectPtr self, const Vector2f* value)
{
    Self(self).SetAnchorMin(*value);
}

void get_anchorMax_Injected(ScriptingObjectPtr self, Vector2f* result)
{
    *result = Self(self).GetAnchorMax();
}

void set_anchorMax_Injected(ScriptingObjectPtr self, const Vector2f* value)
{
    Self(self).SetAnchorMax(*value);
}

void get_anchoredPosition_Injected(ScriptingObjectPtr self, Vector2f* result)
{
    *result = Self(self).GetAnchoredPosition();
}

void set_anchoredPosition_Injected(ScriptingObjectPtr self, const Vector2f* value)
{
    Self(self).SetAnchoredPosition(*value);
}

void get_sizeDelta_Injected(ScriptingObjectPtr self, Vector2f* result)
{
    *result = Self(self).GetSizeDelta();
}

void set_sizeDelta_Injected(ScriptingObjectPtr self, const Vector2f* value)
{
    Self(self).SetSizeDelta(*value);
}

void get_pivot_Injected(ScriptingObjectPtr self, Vector2f* result)
{
    *result = Self(self).GetPivot();
}

void set_pivot_Injected(ScriptingObjectPtr self, const Vector2f* value)
{
    Self(self).SetPivot(*value);
}

void SetLayoutAlongAxis(ScriptingObjectPtr self, int32_t axis, float position, float size, float scaleFactor)
{
    Self(self).SetLayoutAlongAxis(axis, position, size, scaleFactor);
}

int32_t SetLayoutAlongAxisRun(int32_t axis, const ScriptBindingRecords::RectAxisPlacement* placements, int32_t count,
                              ScriptingObjectPtr foldedParent)
{
    // A child whose native is gone is left out, as the separate placement leaves out a destroyed child;
    // the count placed is of the placements handed in.
    dynamic_array<RectTransform::AxisPlacement> run(kMemTempAlloc);
    dynamic_array<int32_t> from(kMemTempAlloc);
    run.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
    {
        const ScriptBindingRecords::RectAxisPlacement& placement = placements[i];
        RectTransform* rect =
            ScriptingObjectWithIntPtrField<RectTransform>(static_cast<ScriptingObjectPtr>(placement.rect)).GetPtr();
        if (rect == nullptr)
        {
            from.push_back(i);
            continue;
        }
        run.push_back(RectTransform::AxisPlacement{rect, placement.position, placement.size, placement.scaleFactor});
    }
    const RectTransform* folded =
        foldedParent == nullptr ? nullptr : ScriptingObjectWithIntPtrField<RectTransform>(foldedParent).GetPtr();
    const size_t placed = RectTransform::SetLayoutAlongAxis(axis, run.data(), run.size(), folded);
    if (placed == run.size())
        return count;
    // The placed ones and the left-out ones before the last placed.
    int32_t handed = static_cast<int32_t>(placed);
    for (const int32_t skipped : from)
        if (skipped < handed)
            ++handed;
    return handed;
}

void get_rect_Injected(ScriptingObjectPtr self, Rectf* result)
{
    *result = Self(self).GetRect();
}
} // namespace RectTransformBindings
