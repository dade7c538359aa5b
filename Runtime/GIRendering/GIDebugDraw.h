#pragma once
// The GI debug overlay's drawing: a GI texture of a renderer as a screen-corner quad with a border, the
// renderer's lightmap UV layout over it and bounds as wire boxes, all through immediate-mode draws on
// the main-thread device with three materials made on first use ("Hidden/GIDebug/TextureUV",
// "Unlit/Color" and "Hidden/GIDebug/UV1sAsPositions", found through the script mapper; a shader not
// found is looked up again at the next call). Every routine puts back the device state it changes.
// Main thread, between a camera's render passes.
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Math/Vector4f.h"

#include <cstdint>

class Object;
class Renderer;
class Texture;

// Which lightmap a texture type's UV layout lies in.
enum class GIDebugLightmapKind
{
    Realtime,
    Static,
};

// The overlay's texture types (0 to 14): static for 5, 6 and 8 to 14, realtime otherwise.
GIDebugLightmapKind GetGIDebugLightmapKind(int32_t type);

// The colours of the overlay.
inline constexpr ColorRGBAf kGIDebugBoxColor(51.0f / 255.0f, 111.0f / 255.0f, 244.0f / 255.0f, 95.0f / 255.0f);
inline constexpr ColorRGBAf kGIDebugHighlightColor(250.0f / 255.0f, 250.0f / 255.0f, 0.0f, 95.0f / 255.0f);
inline constexpr ColorRGBAf kGIDebugScaledBorderColor(1.0f, 1.0f, 1.0f, 1.0f);
inline constexpr ColorRGBAf kGIDebugBorderColor(242.0f / 255.0f, 184.0f / 255.0f, 68.0f / 255.0f, 1.0f);

// The same scale-offset into the device's "quarn_LightmapST" and "quarn_DynamicLightmapST".
void SetLightmapScaleOffsetBuiltins(float x, float y, float z, float w);

// How the texture view decodes a type: type 5 keeps the caller's decode vector (the lightmaps' own),
// no linear conversion, static UV1; every other type (-1, 1, 0, 0) (the texels as they are), static UV1
// for 6 and 8 to 14, conversion to linear for 2 and 3 in gamma colour space; type 3's scale 5 where the
// shared-exponent format cannot be sampled.
void GetGIDebugDecodeSettings(int32_t type, Vector4f& decode, bool& convertToLinear, bool& staticUV1);

// Each sets its material up and applies its pass: the pass index, or -1 without the shader.
int32_t SetupGIDebugTextureMaterial(Texture* texture, const Vector4f& scaleOffset, int32_t type, float exposure);
int32_t SetupFlatColorMaterial(const ColorRGBAf& color);
int32_t SetupUVLayoutMaterial(const ColorRGBAf& color, const Vector4f& scaleOffset, GIDebugLightmapKind kind);

// The box's twelve edges, its extents enlarged by 1 %, as lines in the box colour.
void DrawGIDebugBox(const AABB& bounds);
// The texture in the screen's lower left corner inside a border: at its own size for scale 0 (an
// orange border), fitted into the screen by the scale otherwise (a white border, and a renderer's UV
// layout over it). Nothing for a null texture.
void DrawGIDebugTexture(Texture* texture, int32_t type, Object* object, float scale);
// The renderer's mesh at its lightmap coordinates for the type's lightmap, in wireframe.
void DrawRendererUVLayout(int32_t type, Renderer& renderer, bool highlighted);

// Destroys the three materials (the next call makes them again).
void ReleaseGIDebugMaterials();
