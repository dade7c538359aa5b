/*
 * Draws textured rectangles for the GUI, either as one quad or as a nine-slice grid, with edges
 * moved to whole screen pixels. The matrices and screen size set beforehand live in one shared
 * state; the snapping functions read them, and both the vertices and the rounded-rectangle values
 * go through that snapping. A draw writes its vertices and indices into a dynamic buffer chunk,
 * releases it, fills the material's properties, then applies and draws the requested pass or the
 * whole range of passes. The matrices and size must therefore be current before a draw or a
 * geometry build, since results already computed do not follow later changes.
 */
#include "Runtime/Camera/RenderLoops/GUITexture.h"

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxProfileScope.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Profiler/ProfilerCategory.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace GUITextureCpp
{
constexpr int32_t kLinearColorSpace = 1;
constexpr uint32_t kHideAndDontSave = 61;

struct Names
{
    int32_t mainTex = FastPropertyName::ToID("_MainTex");
    int32_t mainTexST = FastPropertyName::ToID("_MainTex_ST");
    int32_t mainTexTexelSize = FastPropertyName::ToID("_MainTex_TexelSize");
    int32_t mainTexHDR = FastPropertyName::ToID("_MainTex_HDR");
    int32_t rect = FastPropertyName::ToID("_Rect");
    int32_t borderWidths = FastPropertyName::ToID("_BorderWidths");
    int32_t cornerRadiuses = FastPropertyName::ToID("_CornerRadiuses");
    int32_t pixelScale = FastPropertyName::ToID("_PixelScale");
    int32_t manualTex2SRGB = FastPropertyName::ToID("_ManualTex2SRGB");
};

const Names& GetNames()
{
    // The IDs are looked up on the first call and kept, so no lookup runs during static
    // initialisation, when the name table might not be ready.
    static const Names names;
    return names;
}

struct Markers
{
    ProfilerMarker render;
    ProfilerMarker draw;
    Markers()
    {
        ProfilerMarker::Create(render, kProfilerCategoryGUI, "GUITexture.Render", 0);
        ProfilerMarker::Create(draw, kProfilerCategoryRender, "GUITexture.Draw", 0);
    }
};

Markers& GetMarkers()
{
    static Markers markers;
    return markers;
}

// Shared by the functions below without a lock, so a setter must not run while another thread
// snaps or draws. The materials are held as instance IDs rather than pointers, so a destroyed
// material is noticed at the next lookup instead of leaving a dangling pointer.
struct State
{
    Matrix4x4f guiToClip = Matrix4x4f::Identity;
    Matrix4x4f clipToGUI = Matrix4x4f::Identity;
    float screenWidth = 0.0f;
    float screenHeight = 0.0f;
    uint32_t snapVersion = 0; // moved by every change of the four above
    bool manualTex2SRGB = false;
    int32_t textureMaterial = 0;
    int32_t roundedRectMaterial = 0;
};

State& GetState()
{
    static State state;
    return state;
}

// Fixed nine-slice index table: each cell of the 4 x 4 vertex grid, row-major from the bottom left,
// as the triangles (i, i + 4, i + 1) and (i + 1, i + 4, i + 5).
constexpr auto kGridIndices = []
{
    struct Table
    {
        uint16_t values[kGUITextureGridIndexCount] = {};
    } table;
    // Counts the indices written, 6 for each of 9 cells, 54 in the end. For row 1, column 2 the
    // first vertex is 6 and the cell becomes 6, 10, 7, 7, 10, 11.
    uint32_t n = 0;
    for (uint16_t row = 0; row < 3; ++row)
        for (uint16_t column = 0; column < 3; ++column)
        {
            const uint16_t i = static_cast<uint16_t>(4 * row + column);
            const uint16_t cell[6] = {i, static_cast<uint16_t>(i + 4), static_cast<uint16_t>(i + 1),
                                      static_cast<uint16_t>(i + 1), static_cast<uint16_t>(i + 4),
                                      static_cast<uint16_t>(i + 5)};
            for (uint16_t index : cell)
                table.values[n++] = index;
        }
    return table;
}();

// Corners are numbered left bottom, right bottom, left top, right top. Both triangles share the
// edge 1-2 and wind the same way as the grid's cells, so culling treats quad and grid alike.
constexpr uint16_t kQuadIndices[kGUITextureQuadIndexCount] = {0, 2, 1, 1, 2, 3};

// Multiplies the matrix by a column vector, spelled out from the four columns. The full w is
// returned, but the snapping code does not divide by it.
Vector4f Transform4(const Matrix4x4f& m, const Vector4f& p)
{
    const Vector4f c0 = m.GetColumn(0), c1 = m.GetColumn(1), c2 = m.GetColumn(2), c3 = m.GetColumn(3);
    return Vector4f(c0.x * p.x + c1.x * p.y + c2.x * p.z + c3.x * p.w, c0.y * p.x + c1.y * p.y + c2.y * p.z + c3.y * p.w,
                    c0.z * p.x + c1.z * p.y + c2.z * p.z + c3.z * p.w, c0.w * p.x + c1.w * p.y + c2.w * p.z + c3.w * p.w);
}

// A material of the shader kept by instance ID; made again when it was destroyed.
Material* GetOrMake(int32_t& instanceID, const char* shaderName)
{
    if (Material* existing = dynamic_cast<Material*>(FindLiveObject(instanceID));
        existing != nullptr && existing->GetShader() != nullptr)
        return existing;
    // On either failure below the stored ID stays as it was, so the next call searches again and a
    // shader that becomes available later is still picked up.
    Shader* shader = Shader::FindShaderByName(shaderName);
    if (shader == nullptr)
        return nullptr;
    Material* material = Material::CreateMaterial(shaderName, shader);
    if (material == nullptr)
        return nullptr;
    material->SetHideFlags(kHideAndDontSave);
    instanceID = material->GetInstanceID();
    return material;
}

bool IsPowerOfTwo(int32_t value)
{
    // A power of two has a single bit set, so 64 & 63 is 0 while 100 & 99 is 96. The test for
    // positive values comes first because 0 would pass the bit test, and the smallest negative
    // value would overflow in the subtraction.
    return value > 0 && (value & (value - 1)) == 0;
}

// Describes the memory layout of GUITextureVertex and must change together with it. Position sets
// no offset, so it has to stay the first member, and v has to follow u directly because the two
// are read as one channel of two floats.
VertexChannelsInfo GUIVertexChannels()
{
    VertexChannelsInfo info{};
    ChannelInfo& position = info.channels[static_cast<int32_t>(ShaderChannel::Vertex)];
    position.format = static_cast<uint8_t>(VertexFormat::Float32);
    position.dimension = 3;
    ChannelInfo& color = info.channels[static_cast<int32_t>(ShaderChannel::Color)];
    color.offset = static_cast<uint8_t>(offsetof(GUITextureVertex, color));
    color.format = static_cast<uint8_t>(VertexFormat::UNorm8);
    color.dimension = 4;
    ChannelInfo& uv = info.channels[static_cast<int32_t>(ShaderChannel::TexCoord0)];
    uv.offset = static_cast<uint8_t>(offsetof(GUITextureVertex, u));
    uv.format = static_cast<uint8_t>(VertexFormat::Float32);
    uv.dimension = 2;
    return info;
}
} // namespace GUITextureCpp

// Nothing is inverted here: clipToGUI must be the inverse of guiToClip, otherwise a snapped point
// comes back at a different place from where it started.
void SetGUIMatrices(const Matrix4x4f& guiToClip, const Matrix4x4f& clipToGUI)
{
    GUITextureCpp::GetState().guiToClip = guiToClip;
    GUITextureCpp::GetState().clipToGUI = clipToGUI;
    // Moves even when the same matrices are set again, so a changed version means that snapped
    // positions may differ, not that they do.
    ++GUITextureCpp::GetState().snapVersion;
}

// A width or height of zero or less switches pixel snapping off until a positive size is set.
void SetGUIScreenSize(float width, float height)
{
    GUITextureCpp::GetState().screenWidth = width;
    GUITextureCpp::GetState().screenHeight = height;
    ++GUITextureCpp::GetState().snapVersion;
}

// For code that keeps snapped positions: compare with the version stored alongside them and snap
// again when the two differ. Test for inequality, not order, since the counter wraps.
uint32_t GetGUIPixelSnapVersion()
{
    return GUITextureCpp::GetState().snapVersion;
}

void SetGUIManualTex2SRGB(bool manual)
{
    // The snap version is left alone because snapping does not read this flag; it takes effect the
    // next time texture properties are written to a material.
    GUITextureCpp::GetState().manualTex2SRGB = manual;
}

Vector2f SnapPointToPixels(const Vector2f& point, Vector2f* pixel)
{
    using namespace GUITextureCpp;
    const State& state = GetState();
    const float w = state.screenWidth, h = state.screenHeight;
    if (w <= 0.0f || h <= 0.0f)
    {
        // Without a screen size there is no pixel grid and the divisions below would be by zero,
        // so the point is returned unchanged. The pixel output then holds GUI units, not pixels.
        if (pixel != nullptr)
            *pixel = point;
        return point;
    }
    // No perspective division: the GUI matrices are affine.
    const Vector4f clip = Transform4(state.guiToClip, Vector4f(point.x, point.y, 0.0f, 1.0f));
    // Clip space -1..1 is mapped to 0..size, then rounded with a bias of 0.48 instead of 0.5, so
    // an exact half goes down steadily: 10.5 gives floor(10.98) = 10, while 10.6 gives
    // floor(11.08) = 11.
    const Vector2f snapped(std::floor((clip.x + 1.0f) * 0.5f * w + 0.48f), std::floor((clip.y + 1.0f) * 0.5f * h + 0.48f));
    if (pixel != nullptr)
        *pixel = snapped;
    // The reverse mapping: with a width of 800, pixel 400 becomes 2 * 400 / 800 - 1 = 0 in clip
    // space. The z from the forward transform is kept so that the point returns from the same
    // depth.
    const Vector4f back =
        Transform4(state.clipToGUI, Vector4f(2.0f * snapped.x / w - 1.0f, 2.0f * snapped.y / h - 1.0f, clip.z, 1.0f));
    return Vector2f(back.x, back.y);
}

// Snaps two opposite corners and derives the size from them, so rectangles that share an edge
// coordinate still meet without a gap. The size can change by a pixel: with one unit per pixel, x
// 10.4 and width 5.3 give edges 10 and 16, width 6. When the matrix flips y, the height in
// pixelRect is negative.
Rectf SnapRectToPixels(const Rectf& rect, Rectf* pixelRect)
{
    Vector2f pixel0, pixel1;
    const Vector2f p0 = SnapPointToPixels(Vector2f(rect.x, rect.y), &pixel0);
    const Vector2f p1 = SnapPointToPixels(Vector2f(rect.x + rect.width, rect.y + rect.height), &pixel1);
    if (pixelRect != nullptr)
        *pixelRect = Rectf(pixel0.x, pixel0.y, pixel1.x - pixel0.x, pixel1.y - pixel0.y);
    return Rectf(p0.x, p0.y, p1.x - p0.x, p1.y - p0.y);
}

// Either member may be null when its shader is not found or the material cannot be made, so check
// before use.
GUITextureMaterials GetGUITextureMaterials()
{
    using namespace GUITextureCpp;
    State& state = GetState();
    return GUITextureMaterials{GetOrMake(state.textureMaterial, "Hidden/Internal-GUITexture"),
                               GetOrMake(state.roundedRectMaterial, "Hidden/Internal-GUIRoundedRect")};
}

void SetGUITextureProperties(Material& material, const Texture& texture)
{
    using namespace GUITextureCpp;
    const Names& names = GetNames();
    material.SetTexture(names.mainTex, texture.GetInstanceID());
    const bool manual = GetActiveColorSpace() == kLinearColorSpace && GetState().manualTex2SRGB;
    material.SetFloat(names.manualTex2SRGB, manual ? 1.0f : 0.0f);
    // The texture and the conversion flag are set even for a material without this property; the
    // scale and offset are then skipped.
    if (!material.HasProperty(names.mainTex))
        return;
    const int32_t width = texture.GetDataWidth(), height = texture.GetDataHeight();
    Vector2f scale(1.0f, 1.0f);
    // A non-power-of-two 2D texture may be stored padded: sample only its own part.
    if ((!IsPowerOfTwo(width) || !IsPowerOfTwo(height)) && texture.GetDimension() == kTexDim2D)
    {
        // Mip levels left out by the global limit shrink both sizes, so both are shifted alike.
        // The limit counts just for textures that have mips and do not ignore it, and a negative
        // value becomes 0 because it is no valid shift count.
        const int32_t skip = texture.HasMipMap() && !texture.GetIgnoreMasterTextureLimit()
                                 ? std::max(Texture::GetMasterTextureLimit(), 0)
                                 : 0;
        const int32_t storedWidth = texture.GetGLWidth() >> skip, storedHeight = texture.GetGLHeight() >> skip;
        // A width of 100 stored as 128 gives 0.78125, and with one level skipped 50 / 64 gives the
        // same. The shift can bring a small stored size down to 0, in which case the scale stays 1
        // rather than dividing by zero.
        scale.x = storedWidth < 1 ? 1.0f : static_cast<float>(width >> skip) / static_cast<float>(storedWidth);
        scale.y = storedHeight < 1 ? 1.0f : static_cast<float>(height >> skip) / static_cast<float>(storedHeight);
    }
    // Written even when the scale is 1, because the material is reused between draws and would
    // otherwise keep the scale of an earlier padded texture.
    material.SetTextureScale(names.mainTex, scale.x, scale.y);
    material.SetTextureOffset(names.mainTex, 0.0f, 0.0f);
}

GUIRoundedRectValues ComputeGUIRoundedRectValues(const Rectf& rect, const Vector4f& borderWidths,
                                                 const Vector4f& cornerRadiuses)
{
    // Snapped the same way as the vertices, so the rectangle given to the shader matches the one
    // drawn.
    const Rectf r = SnapRectToPixels(rect);
    const float w = std::max(r.width, 0.0f), h = std::max(r.height, 0.0f);
    // A radius may reach half of the shorter side, so two corners on one side cannot overlap: a
    // 100 x 40 rectangle limits a radius of 30 to 20. Negative radii become 0.
    const float limit = std::min(w * 0.5f, h * 0.5f);
    float radii[4] = {cornerRadiuses.x, cornerRadiuses.y, cornerRadiuses.z, cornerRadiuses.w};
    for (float& radius : radii)
        radius = radius < 0.0f ? 0.0f : std::min(radius, limit);
    // With all four widths zero, the borders take the full width and height. One non-zero width is
    // enough to leave this case, and the other zeros then stay zero.
    Vector4f borders(w, h, w, h);
    if (borderWidths.x != 0.0f || borderWidths.y != 0.0f || borderWidths.z != 0.0f || borderWidths.w != 0.0f)
    {
        auto clampBorder = [](float border, float room) { return border < 0.0f ? 0.0f : std::min(border, room); };
        // The room left for a border is the side minus the radius of the same index, so on a 100
        // wide rectangle with radius 20 a border of 90 becomes 80. The radii are clamped
        // beforehand, which keeps the room from going negative.
        borders = Vector4f(clampBorder(borderWidths.x, w - radii[0]), clampBorder(borderWidths.y, h - radii[1]),
                           clampBorder(borderWidths.z, w - radii[2]), clampBorder(borderWidths.w, h - radii[3]));
    }
    return GUIRoundedRectValues{Vector4f(r.x, r.y, w, h), borders, Vector4f(radii[0], radii[1], radii[2], radii[3])};
}

void SetGUIRoundedRectProperties(Material& material, const Rectf& rect, const Vector4f& borderWidths,
                                 const Vector4f& cornerRadiuses)
{
    const GUITextureCpp::Names& names = GUITextureCpp::GetNames();
    const GUIRoundedRectValues values = ComputeGUIRoundedRectValues(rect, borderWidths, cornerRadiuses);
    material.SetVector(names.rect, values.rect);
    material.SetVector(names.cornerRadiuses, values.cornerRadiuses);
    material.SetVector(names.borderWidths, values.borderWidths);
}

// The buffers must have room for the full grid unless all borders are 0. The returned vertex count
// also tells the caller which of the two index tables was written.
uint32_t BuildGUITextureGeometry(const Rectf& screenRect, const Vector2f& texel, int32_t dataWidth,
                                 int32_t dataHeight, const Rectf& sourceRect,
                                 int32_t leftBorder, int32_t rightBorder, int32_t topBorder, int32_t bottomBorder,
                                 ColorRGBA32 color, GUITextureVertex* vertices, uint16_t* indices)
{
    using namespace GUITextureCpp;
    // The texture coordinate at the far edge of the data: 1 when texel.x is 1 / dataWidth, less
    // when the texel belongs to a wider stored image, as in 100 / 128 = 0.78125.
    const float su = texel.x * static_cast<float>(dataWidth);
    const float sv = texel.y * static_cast<float>(dataHeight);
    const Rectf r = SnapRectToPixels(screenRect);
    // Screen y grows downwards while v grows upwards, so the bottom edge is paired with the start
    // of sourceRect and the top edge with its end.
    const float left = r.x, right = r.x + r.width, top = r.y, bottom = r.y + r.height;
    const float uL = su * sourceRect.x, uR = su * (sourceRect.x + sourceRect.width);
    const float vB = sv * sourceRect.y, vT = sv * (sourceRect.y + sourceRect.height);
    if (leftBorder == 0 && rightBorder == 0 && topBorder == 0 && bottomBorder == 0)
    {
        vertices[0] = {left, bottom, 0.0f, color, uL, vB};
        vertices[1] = {right, bottom, 0.0f, color, uR, vB};
        vertices[2] = {left, top, 0.0f, color, uL, vT};
        vertices[3] = {right, top, 0.0f, color, uR, vT};
        std::copy(std::begin(kQuadIndices), std::end(kQuadIndices), indices);
        return kGUITextureQuadVertexCount;
    }
    // The inner corners are snapped as well, so the seams between slices fall on whole pixels like
    // the outer edges.
    const Vector2f innerLB = SnapPointToPixels(Vector2f(left + static_cast<float>(leftBorder),
                                                        bottom - static_cast<float>(bottomBorder)));
    const Vector2f innerRT =
        SnapPointToPixels(Vector2f(right - static_cast<float>(rightBorder), top + static_cast<float>(topBorder)));
    const float xs[4] = {left, innerLB.x, innerRT.x, right};
    // One border unit is one GUI unit on screen and one texel in the texture, which keeps the
    // corners unstretched: with a texel of 1 / 64, a left border of 4 ends at uL + 0.0625.
    const float us[4] = {uL, uL + static_cast<float>(leftBorder) * texel.x, uR - static_cast<float>(rightBorder) * texel.x,
                         uR};
    const float ys[4] = {bottom, innerLB.y, innerRT.y, top};
    const float vs[4] = {vB, vB + static_cast<float>(bottomBorder) * texel.y, vT - static_cast<float>(topBorder) * texel.y,
                         vT};
    // The remainder picks the column and the quotient the row, counted from the bottom: k = 6 is
    // column 2, row 1, the lower right inner corner. The index table relies on this numbering.
    for (uint32_t k = 0; k < kGUITextureGridVertexCount; ++k)
        vertices[k] = {xs[k % 4], ys[k / 4], 0.0f, color, us[k % 4], vs[k / 4]};
    std::copy(std::begin(kGridIndices.values), std::end(kGridIndices.values), indices);
    return kGUITextureGridVertexCount;
}

void DrawGUITexture(const Rectf& screenRect, Texture* texture, const Rectf& sourceRect, int32_t leftBorder,
                    int32_t rightBorder, int32_t topBorder, int32_t bottomBorder, ColorRGBA32 color,
                    const Vector4f& borderWidths, const Vector4f& cornerRadiuses, Material* material, int32_t pass)
{
    using namespace GUITextureCpp;
    // The built-in material is resolved only for a draw that takes it: a miss searches the shaders by
    // name, and the GUI's own draws pass their material.
    Material* drawMaterial = material != nullptr ? material : GetGUITextureMaterials().texture;
    QUARN_FAIL_RETURN_VOID_IF(texture == nullptr, "DrawGUITexture: texture is null");
    GfxDevice& device = GetGfxDevice();
    DynamicVBO* vbo = device.GetDynamicVBO();
    if (vbo == nullptr)
        return;
    DynamicVBOChunkMemory memory;
    // Room for the larger grid is requested because the choice between quad and grid is made while
    // the geometry is built; the release below reports what was really written.
    if (!vbo->AcquireChunk(sizeof(GUITextureVertex), kGUITextureGridVertexCount, sizeof(uint16_t),
                           kGUITextureGridIndexCount, GfxPrimitiveType::Triangles, memory) ||
        memory.vertices == nullptr || memory.indices == nullptr)
        return;
    const uint32_t vertexCount =
        BuildGUITextureGeometry(screenRect, texture->GetTexelSize(), texture->GetDataWidth(), texture->GetDataHeight(), sourceRect, leftBorder, rightBorder, topBorder, bottomBorder,
                                color, static_cast<GUITextureVertex*>(memory.vertices), memory.indices);
    vbo->ReleaseChunk(vertexCount, vertexCount == kGUITextureQuadVertexCount ? kGUITextureQuadIndexCount
                                                                              : kGUITextureGridIndexCount);

    // The chunk written above is then never drawn.
    QUARN_FAIL_RETURN_VOID_IF(drawMaterial == nullptr, "DrawGUITexture: material is null");
    // Both property sets have to be in the material before ApplyPass. They are written into the
    // given material itself, so a material passed by the caller keeps them after the draw.
    SetGUITextureProperties(*drawMaterial, *texture);
    SetGUIRoundedRectProperties(*drawMaterial, screenRect, borderWidths, cornerRadiuses);
    const int32_t passCount = drawMaterial->GetPassCount();
    // A negative pass gets through and means every pass; a pass equal to the count is already out
    // of range.
    QUARN_FAIL_RETURN_VOID_IF(pass >= passCount,
                              Format("Invalid pass number (%d) for Graphics.DrawTexture. Material=%s, npasses=%d", pass,
                                     drawMaterial->GetName(), passCount)
                                  .c_str());
    VertexDeclaration* declaration = device.GetVertexDeclaration(GUIVertexChannels());
    ShaderPassContext& context = GetShaderPassContextOrFallback();
    // With three passes, -1 runs 0, 1 and 2, while 2 runs just that one. Each pass draws the same
    // chunk again, so the geometry is built once.
    for (int32_t i = pass < 0 ? 0 : pass; i < (pass < 0 ? passCount : pass + 1); ++i)
    {
        // A pass that cannot be applied is skipped, and the ones after it are still tried.
        if (!drawMaterial->ApplyPass(device, 0, i, context))
            continue;
        ProfilerMarkerScope marker(GetMarkers().draw);
        GfxProfileScope gpu(device, GetMarkers().draw);
        vbo->DrawChunk(declaration);
    }
}

void DrawGUITexture(const Rectf& screenRect, Texture* texture, ColorRGBA32 color, Material* material, int32_t pass)
{
    // The zero slice borders select the single quad. The zero border widths and radii stand for a
    // border as large as the rectangle and square corners.
    DrawGUITexture(screenRect, texture, Rectf(0.0f, 0.0f, 1.0f, 1.0f), 0, 0, 0, 0, color, Vector4f(0, 0, 0, 0),
                   Vector4f(0, 0, 0, 0), material, pass);
}

void DrawGUITexture(const Rectf& screenRect, Texture* texture, int32_t leftBorder, int32_t rightBorder,
                    int32_t topBorder, int32_t bottomBorder, ColorRGBA32 color, Material* material, int32_t pass)
{
    // The integer borders cut the texture into slices and have nothing to do with the
    // rounded-rectangle border widths, which stay zero here.
    DrawGUITexture(screenRect, texture, Rectf(0.0f, 0.0f, 1.0f, 1.0f), leftBorder, rightBorder, topBorder, bottomBorder,
                   color, Vector4f(0, 0, 0, 0), Vector4f(0, 0, 0, 0), material, pass);
}
