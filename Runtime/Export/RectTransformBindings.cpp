// The natives of the script class QuarnEngine.RectTransform: its layout values. Main thread.
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Runtime/Math/Rectf.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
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

void get_rect_Injected(ScriptingObjectPtr self, Rectf* result)
{
    *result = Self(self).GetRect();
}
} // namespace RectTransformBindings
