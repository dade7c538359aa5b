// The natives of the script class QuarnEngine.RectTransform: its layout values. Main thread.
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Runtime/Math/Rectf.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "Runtime/ScriptingTypes/ScriptBindingRecords.h"
#include "Runtime/BaseClasses/Transform/RectTransform.h"

#include <algorithm>

namespace RectTransformBindingsCpp
{
// Placements converted and handed to the native run at a time.
constexpr size_t kRunPart = 512;

RectTransform& Self(ScriptingObjectPtr self)
{
    return GetNativeOfScriptObject<RectTransform>(self);
}

// Null for a null wrapper or one whose native is gone.
RectTransform* NativeOf(ScriptingObjectPtr wrapper)
{
    return ScriptingObjectWithIntPtrField<RectTransform>(wrapper).GetPtr();
}

// The index after the placement handed in whose native was the part's `placed`-th (from 1), counting
// from the part's first placement: a part leaves out children whose native is gone.
int32_t HandedAfter(const ScriptBindingRecords::RectAxisPlacement* placements, int32_t partStart, size_t placed)
{
    if (placed == 0)
        return partStart;
    int32_t at = partStart;
    for (size_t found = 0;; ++at)
    {
        found += NativeOf(static_cast<ScriptingObjectPtr>(placements[at].rect)) != nullptr ? 1 : 0;
        if (found == placed)
            return at + 1;
    }
}
} // namespace RectTransformBindingsCpp

namespace RectTransformBindings
{
using RectTransformBindingsCpp::HandedAfter;
using RectTransformBindingsCpp::kRunPart;
using RectTransformBindingsCpp::NativeOf;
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
    const RectTransform* folded = foldedParent == nullptr ? nullptr : NativeOf(foldedParent);
    // Converted and placed a part at a time: a run usually ends at its first message, often its first
    // placement, and what follows is handed in again. A child whose native is gone is left out, as the
    // separate placement leaves out a destroyed child; the count handled is of the placements handed in.
    RectTransform::AxisPlacement part[kRunPart];
    int32_t next = 0;
    // The first part is the first placement alone: it is the one most often ending the run.
    size_t partSize = 1;
    while (next < count)
    {
        const int32_t partStart = next;
        const int32_t partEnd = std::min(count, next + static_cast<int32_t>(partSize));
        size_t size = 0;
        for (; next < partEnd; ++next)
        {
            const ScriptBindingRecords::RectAxisPlacement& placement = placements[next];
            RectTransform* rect = NativeOf(static_cast<ScriptingObjectPtr>(placement.rect));
            part[size] = RectTransform::AxisPlacement{rect, placement.position, placement.size, placement.scaleFactor};
            size += rect != nullptr ? 1 : 0;
        }
        if (size == 0)
            continue;
        // Until a message lets other code run, the caller's fold of the parent still stands for the
        // next part.
        bool endedByMessage = false;
        const size_t placed = RectTransform::SetLayoutAlongAxis(axis, part, size, folded, &endedByMessage);
        partSize = kRunPart;
        if (placed < size)
            return HandedAfter(placements, partStart, placed);
        if (!endedByMessage)
            continue;
        // A message at the last child left to place: the whole run was handled.
        for (int32_t rest = next; rest < count; ++rest)
            if (NativeOf(static_cast<ScriptingObjectPtr>(placements[rest].rect)) != nullptr)
                return HandedAfter(placements, partStart, placed);
        return count;
    }
    return count;
}

void get_rect_Injected(ScriptingObjectPtr self, Rectf* result)
{
    *result = Self(self).GetRect();
}
} // namespace RectTransformBindings
