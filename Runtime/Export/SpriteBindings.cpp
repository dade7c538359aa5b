// The natives of the script classes QuarnEngine.Sprite (its rectangle, normalised pivot, border, pixels per unit,
// bounds, texture coordinates, margins, texture and packing bits) and QuarnEngine.SpriteRenderer (its
// sprite). A null receiver or a destroyed object raises NullReferenceException. Main thread.
#include "Runtime/ScriptingBackend/Types/Generated/ScriptBindingSignatures.h"
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/Graphics/Renderers/SpriteRenderer.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

namespace SpriteBindings
{
int32_t GetPacked(ScriptingObjectPtr self)
{
    return (GetNativeOfScriptObject<Sprite>(self).GetRenderData().settingsRaw & SpriteSettings::kPacked) != 0 ? 1 : 0;
}

int32_t GetPackingMode(ScriptingObjectPtr self)
{
    return (GetNativeOfScriptObject<Sprite>(self).GetRenderData().settingsRaw & SpriteSettings::kPackingModeRectangle) != 0
               ? 1
               : 0;
}

float get_pixelsPerUnit(ScriptingObjectPtr self)
{
    return GetNativeOfScriptObject<Sprite>(self).GetPixelsToUnits();
}

void GetInnerUVs_Injected(ScriptingObjectPtr self, Vector4f* ret)
{
    *ret = GetNativeOfScriptObject<Sprite>(self).GetInnerUVs();
}

void GetOuterUVs_Injected(ScriptingObjectPtr self, Vector4f* ret)
{
    *ret = GetNativeOfScriptObject<Sprite>(self).GetOuterUVs();
}

void GetPadding_Injected(ScriptingObjectPtr self, Vector4f* ret)
{
    *ret = GetNativeOfScriptObject<Sprite>(self).GetPadding();
}

void GetTextureRect_Injected(ScriptingObjectPtr self, Rectf* ret)
{
    *ret = GetNativeOfScriptObject<Sprite>(self).GetRenderData().textureRect;
}

void get_border_Injected(ScriptingObjectPtr self, Vector4f* ret)
{
    *ret = GetNativeOfScriptObject<Sprite>(self).GetBorder();
}

void get_bounds_Injected(ScriptingObjectPtr self, AABB* ret)
{
    *ret = GetNativeOfScriptObject<Sprite>(self).GetBounds(0);
}

void get_pivot_Injected(ScriptingObjectPtr self, Vector2f* ret)
{
    *ret = GetNativeOfScriptObject<Sprite>(self).GetPivot();
}

void get_rect_Injected(ScriptingObjectPtr self, Rectf* ret)
{
    *ret = GetNativeOfScriptObject<Sprite>(self).GetRect();
}

ScriptingObjectPtr get_texture(ScriptingObjectPtr self)
{
    return GetOrCreateScriptingWrapper(GetNativeOfScriptObject<Sprite>(self).GetRenderData().GetTexture());
}
} // namespace SpriteBindings

namespace SpriteRendererBindings
{
ScriptingObjectPtr get_sprite(ScriptingObjectPtr self)
{
    return GetOrCreateScriptingWrapper(GetNativeOfScriptObject<SpriteRenderer>(self).GetSprite().Resolve());
}
} // namespace SpriteRendererBindings
