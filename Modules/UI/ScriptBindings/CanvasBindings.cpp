// The natives of the script class QuarnEngine.Canvas: each forwards to the engine canvas behind the
// script object (a null or destroyed one raises NullReferenceException), whose own rules decide what a
// nested canvas reads from its root or sorting canvas and which values it refuses. A null or destroyed
// camera is none. Main thread.
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Modules/UI/Canvas.h"
#include "Modules/UI/ScriptBindings/UIBindingObjects.h"
#include "Modules/UI/UIDefaultMaterials.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Math/Rectf.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

namespace CanvasBindings
{
namespace
{
::Canvas& Self(ScriptingObjectPtr self)
{
    // Returns a reference, so the natives below can call straight through it without a null test
    // of their own; the exception for a bad script object is raised here, before any canvas method
    // runs.
    return GetNativeOfScriptObject<::Canvas>(self);
}
} // namespace

int32_t get_renderMode(ScriptingObjectPtr self)
{
    return static_cast<int32_t>(Self(self).GetRenderMode());
}

void set_renderMode(ScriptingObjectPtr self, int32_t value)
{
    // The cast does no range check, so whatever number the script passes reaches SetRenderMode
    // unchanged.
    Self(self).SetRenderMode(static_cast<CanvasRenderMode>(value));
}

bool get_isRootCanvas(ScriptingObjectPtr self)
{
    return Self(self).IsRootCanvas();
}

// The rectangle goes back through a pointer instead of a return value, so the caller must supply
// valid storage for it.
void get_pixelRect_Injected(ScriptingObjectPtr self, Rectf* result)
{
    *result = Self(self).GetPixelRect();
}

float get_scaleFactor(ScriptingObjectPtr self)
{
    return Self(self).GetScaleFactor();
}

// This value also feeds pixel snapping, where it is the number of pixels per canvas unit and zero
// turns snapping off.
void set_scaleFactor(ScriptingObjectPtr self, float value)
{
    Self(self).SetScaleFactor(value);
}

float get_referencePixelsPerUnit(ScriptingObjectPtr self)
{
    return Self(self).GetReferencePixelsPerUnit();
}

void set_referencePixelsPerUnit(ScriptingObjectPtr self, float value)
{
    Self(self).SetReferencePixelsPerUnit(value);
}

bool get_pixelPerfect(ScriptingObjectPtr self)
{
    return Self(self).GetPixelPerfect();
}

int32_t get_renderOrder(ScriptingObjectPtr self)
{
    return Self(self).GetRenderOrder();
}

bool get_overrideSorting(ScriptingObjectPtr self)
{
    return Self(self).GetOverrideSorting();
}

void set_overrideSorting(ScriptingObjectPtr self, bool value)
{
    Self(self).SetOverrideSorting(value);
}

int32_t get_sortingOrder(ScriptingObjectPtr self)
{
    return Self(self).GetSortingOrder();
}

void set_sortingOrder(ScriptingObjectPtr self, int32_t value)
{
    Self(self).SetSortingOrder(value);
}

int32_t get_targetDisplay(ScriptingObjectPtr self)
{
    return Self(self).GetTargetDisplay();
}

int32_t get_sortingLayerID(ScriptingObjectPtr self)
{
    return Self(self).GetSortingLayerID();
}

void set_sortingLayerID(ScriptingObjectPtr self, int32_t value)
{
    Self(self).SetSortingLayerID(value);
}

int32_t get_additionalShaderChannels(ScriptingObjectPtr self)
{
    return Self(self).GetAdditionalShaderChannels();
}

// UpdateBatches copies this setting into the batch settings when it schedules a build, so a new
// value reaches the batches only with a later build.
void set_additionalShaderChannels(ScriptingObjectPtr self, int32_t value)
{
    Self(self).SetAdditionalShaderChannels(value);
}

ScriptingObjectPtr GetDefaultCanvasMaterial()
{
    // The leading colons select the engine function; without them the name would refer to this
    // native itself. There is no self here, so no canvas is needed to call it.
    return GetOrCreateScriptingWrapper(::GetDefaultCanvasMaterial());
}

ScriptingObjectPtr GetETC1SupportedCanvasMaterial()
{
    return GetOrCreateScriptingWrapper(::GetETC1SupportedCanvasMaterial());
}

ScriptingObjectPtr get_rootCanvas(ScriptingObjectPtr self)
{
    // GetRootCanvas returns a reference, so taking its address leaves no null case to handle,
    // unlike the camera getter below.
    return GetOrCreateScriptingWrapper(&Self(self).GetRootCanvas());
}

ScriptingObjectPtr get_worldCamera(ScriptingObjectPtr self)
{
    return GetOrCreateScriptingWrapper(Self(self).GetWorldCamera());
}

void set_worldCamera(ScriptingObjectPtr self, ScriptingObjectPtr value)
{
    // Only the argument may be null: passing none is an ordinary way to clear the camera, while a
    // null self still raises in Self.
    Self(self).SetWorldCamera(NativeOrNull<Camera>(value));
}
} // namespace CanvasBindings
