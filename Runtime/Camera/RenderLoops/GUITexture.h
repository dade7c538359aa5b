#pragma once
// The GUI's textured rectangles: the GUI-to-clip matrices and screen size that pixel snapping reads,
// the two built-in GUI materials ("Hidden/Internal-GUITexture", "Hidden/Internal-GUIRoundedRect"),
// the texture and rounded-rectangle material properties, and DrawGUITexture, which writes a plain
// quad or a nine-slice grid straight into the device's dynamic geometry buffer and draws it with the
// current device matrices. GUI coordinates have y growing downward. Main thread.
#include "Runtime/Math/ColorRGBA32.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Rectf.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Math/Vector4f.h"

#include <cstdint>

class Material;
class Texture;

// One vertex of a GUI texture draw: position (z always 0), colour, first texture coordinate.
struct GUITextureVertex
{
    float x, y, z;
    ColorRGBA32 color;
    float u, v;
};
static_assert(sizeof(GUITextureVertex) == 24, "the GUI texture vertex is 24 bytes");

constexpr uint32_t kGUITextureQuadVertexCount = 4;
constexpr uint32_t kGUITextureQuadIndexCount = 6;
constexpr uint32_t kGUITextureGridVertexCount = 16;
constexpr uint32_t kGUITextureGridIndexCount = 54;

// The GUI-to-clip matrix and its inverse (identity until set) and the screen size in pixels.
void SetGUIMatrices(const Matrix4x4f& guiToClip, const Matrix4x4f& clipToGUI);
void SetGUIScreenSize(float width, float height);
// Moves with every call of the two above: while it stays, a snapped point or rect is what it was.
uint32_t GetGUIPixelSnapVersion();
// Whether the GUI shader converts textures to sRGB itself in linear colour space ("_ManualTex2SRGB").
void SetGUIManualTex2SRGB(bool manual);

// The point moved onto the nearest pixel corner (0.48 bias); `pixel` receives the pixel. Without a
// screen size the point comes back unchanged as both.
Vector2f SnapPointToPixels(const Vector2f& point, Vector2f* pixel = nullptr);
// Both corners snapped; `pixelRect` receives the rectangle in pixels.
Rectf SnapRectToPixels(const Rectf& rect, Rectf* pixelRect = nullptr);

struct GUITextureMaterials
{
    Material* texture = nullptr;
    Material* roundedRect = nullptr;
};
// Made on first use from the shaders of those names; a shader that is not found leaves its material
// null (asked again on the next call).
GUITextureMaterials GetGUITextureMaterials();

// "_MainTex" and its scale (a padded non-power-of-two texture samples only its own part),
// "_ManualTex2SRGB".
void SetGUITextureProperties(Material& material, const Texture& texture);
// The rounded-rectangle shader's values: the snapped rectangle with its size at least 0, the corner
// radii clamped to half its smaller side, and the border widths (left, top, right, bottom) each
// within the side less its corner's radius; border widths all 0 fill the rectangle.
struct GUIRoundedRectValues
{
    Vector4f rect;
    Vector4f borderWidths;
    Vector4f cornerRadiuses;
};
GUIRoundedRectValues ComputeGUIRoundedRectValues(const Rectf& rect, const Vector4f& borderWidths,
                                                 const Vector4f& cornerRadiuses);
// Sets "_Rect", "_BorderWidths" and "_CornerRadiuses" from ComputeGUIRoundedRectValues.
void SetGUIRoundedRectProperties(Material& material, const Rectf& rect, const Vector4f& borderWidths,
                                 const Vector4f& cornerRadiuses);

// The geometry of one draw of a texture with the texel size and data size: 4 vertices and 6 indices
// when every border is 0, else the 4 x 4 grid's 16 vertices and 54 indices (room for those). The
// screen rectangle is snapped first. Returns the vertex count.
uint32_t BuildGUITextureGeometry(const Rectf& screenRect, const Vector2f& texelSize, int32_t dataWidth,
                                 int32_t dataHeight, const Rectf& sourceRect,
                                 int32_t leftBorder, int32_t rightBorder, int32_t topBorder, int32_t bottomBorder,
                                 ColorRGBA32 color, GUITextureVertex* vertices, uint16_t* indices);

// Draws the texture's source rectangle (0..1, origin bottom left) over the screen rectangle with pixel
// borders; a null material uses the built-in GUI texture material; pass -1 draws every pass.
void DrawGUITexture(const Rectf& screenRect, Texture* texture, const Rectf& sourceRect, int32_t leftBorder,
                    int32_t rightBorder, int32_t topBorder, int32_t bottomBorder, ColorRGBA32 color,
                    const Vector4f& borderWidths, const Vector4f& cornerRadiuses, Material* material, int32_t pass);
// The full source rectangle, zero border widths and corner radiuses, with or without pixel borders.
void DrawGUITexture(const Rectf& screenRect, Texture* texture, ColorRGBA32 color, Material* material, int32_t pass);
void DrawGUITexture(const Rectf& screenRect, Texture* texture, int32_t leftBorder, int32_t rightBorder,
                    int32_t topBorder, int32_t bottomBorder, ColorRGBA32 color, Material* material, int32_t pass);
