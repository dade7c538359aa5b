/*
 * Draws textured quads over the faces of cube render textures to blur a cube into a mip chain or
 * to blend two cubes. ConvolveCubemap and BlendCubemap get cached materials from FindMaterial,
 * open a FaceDrawScope for matrices, sRGB write and frame, and send their draws through
 * DrawCubeFace. The convolution does so by way of a FaceDrawer, which keeps the depth and the last
 * material from one draw to the next. Values that change between draws travel in a property sheet
 * that is emptied after each face. The material cache is the state shared between calls, and
 * CleanupCubemapProcessing empties it.
 */
#include "Runtime/ReflectionProbes/CubemapProcessing.h"

#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxMatrixScopes.h"
#include "Runtime/GfxDevice/GfxTextureParams.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/TextureShaderFacts.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <algorithm>
#include <cmath>

namespace CubemapProcessingCpp
{
constexpr uint32_t kHiddenFlags = 61;
constexpr int32_t kFaceCount = 6;
// Bit 5 (value 32) is the last of the six faces. ConvolveCubemap returns 1 only when the mask
// holds it, so a cube processed a few faces per call is reported complete with its last face.
constexpr uint32_t kLastFaceBit = 1u << 5;
constexpr float kDepthStep = 1.0f / 65536.0f;
constexpr float kBlurScale = 1.0f;
constexpr float kBlurRadius = 3.0f;
constexpr float kOneByOneSourceLevel = 7.0f;

// Cube directions at the viewport corners (0,0), (1,0), (1,1), (0,1) of each face.
constexpr float kFaceCorners[kFaceCount][4][3] = {
    {{1, 1, 1}, {1, 1, -1}, {1, -1, -1}, {1, -1, 1}},
    {{-1, 1, -1}, {-1, 1, 1}, {-1, -1, 1}, {-1, -1, -1}},
    {{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, 1}},
    {{-1, -1, 1}, {1, -1, 1}, {1, -1, -1}, {-1, -1, -1}},
    {{-1, 1, 1}, {1, 1, 1}, {1, -1, 1}, {-1, -1, 1}},
    {{1, 1, -1}, {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}},
};

// The values index both kShaderNames and s_Materials, so the order here and the order of the names
// must change together.
enum class CubeShader : int32_t
{
    kBlend = 0,
    kCopy = 1,
    kBlur = 2,
    kCount = 3,
};
const char* const kShaderNames[static_cast<int32_t>(CubeShader::kCount)] = {"Hidden/CubeBlend", "Hidden/CubeCopy",
                                                                           "Hidden/CubeBlur"};
// Identifiers rather than pointers: a material destroyed elsewhere is looked up again by
// FindMaterial and found missing, where a kept pointer would dangle.
int32_t s_Materials[static_cast<int32_t>(CubeShader::kCount)] = {}; // instance IDs; 0 none

struct PropertyNames
{
    ShaderTextureName mainTex{FastPropertyName::ToID("_MainTex")};
    int32_t level = FastPropertyName::ToID("_Level");
    int32_t texel = FastPropertyName::ToID("_Texel");
    int32_t scale = FastPropertyName::ToID("_Scale");
    int32_t radius = FastPropertyName::ToID("_Radius");
    int32_t texA = FastPropertyName::ToID("_TexA");
    int32_t texB = FastPropertyName::ToID("_TexB");
    int32_t value = FastPropertyName::ToID("_value");
};

// The function-local static puts off the name look-ups until the first draw, instead of running
// them during static initialisation.
const PropertyNames& Names()
{
    static const PropertyNames names;
    return names;
}

// The cached material of the shader, made on first use; null while the shader is not found.
Material* FindMaterial(CubeShader which)
{
    // A reference into the table, so the assignment further down updates the cache itself.
    int32_t& cached = s_Materials[static_cast<int32_t>(which)];
    auto* material = static_cast<Material*>(InstanceIDToObject(cached));
    if (material != nullptr && material->GetShader() != nullptr)
        return material;
    // Looked up before the old material is destroyed: when the shader is not found the cache is
    // left as it was, and the next call tries again.
    Shader* shader = Shader::FindShaderByName(kShaderNames[static_cast<int32_t>(which)]);
    if (shader == nullptr)
        return nullptr;
    // A material whose shader went is made again.
    if (material != nullptr)
        DestroySingleObject(material);
    material = Material::CreateMaterial(kShaderNames[static_cast<int32_t>(which)], shader);
    material->SetHideFlags(kHiddenFlags);
    cached = material->GetInstanceID();
    return material;
}

// Each level halves the width, rounding down; past the 1x1 level the result is 0, which ends the
// loops that test it.
int32_t LevelSize(const RenderTexture& texture, int32_t level)
{
    return texture.GetWidth() >> level;
}

// log2 of the width: the index of the 1x1 level.
int32_t OneByOneLevel(const RenderTexture& texture)
{
    // For width 128 the loop stops at 7, since 128 >> 7 is 1 and 128 >> 8 is 0. Widths 0 and 1
    // both give 0.
    int32_t level = 0;
    while ((texture.GetWidth() >> (level + 1)) > 0)
        ++level;
    return level;
}

// The orthographic 0..1 set-up of the face draws, the sRGB write of the texture written, and
// afterwards no target and the matrices as they were.
class FaceDrawScope
{
public:
    // The initialisers run before the body, so matrices, sRGB write and frame state are captured
    // before anything is changed.
    FaceDrawScope(GfxDevice& device, const RenderTexture& written)
        : m_Device(device), m_Matrices(device), m_SRGBWrite(device.GetSRGBWrite()),
          m_OpenedFrame(!device.IsInsideFrame())
    {
        // A frame is opened only when the caller has none open, and the destructor closes only a
        // frame opened here, so the scope can be used inside a running frame.
        if (m_OpenedFrame)
            device.BeginFrame();
        Matrix4x4f projection;
        projection.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f);
        device.SetProjectionMatrix(projection);
        device.SetViewMatrix(Matrix4x4f::Identity);
        device.SetWorldMatrix(Matrix4x4f::Identity);
        device.UpdateViewProjectionMatrix();
        device.SetSRGBWrite(written.GetSRGB());
    }
    // The target is released and the sRGB write put back while the frame is still open. m_Matrices
    // is destroyed after this body, so the matrices come back last.
    ~FaceDrawScope()
    {
        RenderTexture::SetActive(nullptr);
        m_Device.SetSRGBWrite(m_SRGBWrite);
        if (m_OpenedFrame)
            m_Device.EndFrame();
    }
    FaceDrawScope(const FaceDrawScope&) = delete;
    FaceDrawScope& operator=(const FaceDrawScope&) = delete;

private:
    GfxDevice& m_Device;
    SavedDeviceMatrices m_Matrices;
    bool m_SRGBWrite;
    bool m_OpenedFrame;
};

// The face draws of one call, their depth stepping down from just below 1.
class FaceDrawer
{
public:
    explicit FaceDrawer(GfxDevice& device) : m_Device(device), m_Sheet(kMemTempAlloc) {}

    // Level `sourceLevel` of the source through the material into level `level` of the target, for
    // the faces of the mask; the blur's values are set when asked.
    void Draw(Material& material, RenderTexture& source, float sourceLevel, RenderTexture& target, int32_t level,
              uint32_t faceMask, float texel = -1.0f)
    {
        const PropertyNames& names = Names();
        ShaderTextureName mainTex = names.mainTex;
        const ShaderTextureFacts facts = GetShaderTextureFacts(source);
        for (int32_t face = 0; face < kFaceCount; ++face)
        {
            if ((faceMask & (1u << face)) == 0)
                continue;
            // The values are set inside the loop because DrawCubeFace clears the sheet after every
            // face.
            m_Sheet.SetTexture(mainTex, &facts);
            m_Sheet.SetFloat(names.level, 0, sourceLevel);
            // The default texel of -1 marks a plain copy; a blur passes a value of 0 or more.
            if (texel >= 0.0f)
            {
                m_Sheet.SetFloat(names.texel, 0, texel);
                m_Sheet.SetFloat(names.scale, 0, kBlurScale);
                m_Sheet.SetFloat(names.radius, 0, kBlurRadius);
            }
            DrawCubeFace(m_Device, m_State, material, m_Sheet, target, level, face, m_Depth);
            // The depth goes on falling across Draw calls of the same drawer: 1 - 1/65536 for the
            // first face drawn, 1 - 2/65536 for the next, whatever its level. Faces skipped by the
            // mask use no step.
            m_Depth -= kDepthStep;
        }
    }

private:
    GfxDevice& m_Device;
    CubeFaceDrawState m_State;
    ShaderPropertySheet m_Sheet;
    float m_Depth = 1.0f - kDepthStep;
};
} // namespace CubemapProcessingCpp

// Expects the 0..1 projection of FaceDrawScope to be in force and face to be 0..5, as it indexes
// kFaceCorners unchecked. The state must not outlive a change to the material's own values, since
// the pass is not applied again while the material stays the same.
void DrawCubeFace(GfxDevice& device, CubeFaceDrawState& state, Material& material, ShaderPropertySheet& sheet,
                  RenderTexture& target, int32_t mipLevel, int32_t face, float z)
{
    using namespace CubemapProcessingCpp;
    // Depth slice 0: the face alone is attached.
    RenderTexture::SetActive(&target, mipLevel, face, 0);
    if (state.lastMaterial != &material)
    {
        material.ApplyPass(device, 0, 0, GetShaderPassContextOrFallback());
        state.lastMaterial = &material;
    }
    // Comes after the pass, and for every face: the pass may be skipped, but the sheet holds what
    // differs from draw to draw, such as the source level.
    device.ApplyPropertySheet(sheet);
    sheet.Clear(true);
    const float(&corners)[4][3] = kFaceCorners[face];
    device.ImmediateBegin(GfxPrimitiveType::Quads, 1u << static_cast<int32_t>(ShaderChannel::Vertex) |
                                                        1u << static_cast<int32_t>(ShaderChannel::TexCoord0));
    // Corners (0,0), (0,1), (1,1), (1,0) with their directions.
    const int32_t order[4] = {0, 3, 2, 1};
    // Indexed like kFaceCorners, so each position stays paired with its direction whatever order
    // the corners are sent in.
    const float positions[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    for (int32_t corner : order)
    {
        device.ImmediateTexCoord(corners[corner][0], corners[corner][1], corners[corner][2]);
        device.ImmediateVertex(positions[corner][0], positions[corner][1], z);
    }
    device.ImmediateEnd();
}

// Maps the level to a position j = 2 * width * (level / 6)^1.9, then turns j into a level by
// finding the power of two below it and interpolating linearly up to the next. For width 128 and
// level 1, j is about 8.51, k is 3 and the result is 2 + 0.51 / 8, about 2.06. For level 6, j is
// 256, k is 8 and the result is exactly 7.
float CubemapConvolutionSourceLevel(int32_t width, int32_t level)
{
    using namespace CubemapProcessingCpp;
    if ((width >> level) <= 1)
        return kOneByOneSourceLevel;
    const double base = static_cast<double>(level) / 6.0;
    const double j = 2.0 * width * std::pow(base, 1.9);
    int32_t k = 8;
    // Steps down to the largest k from 8 to 0 whose power of two does not exceed j, stopping at 0
    // for small j.
    while (k > 0 && std::ldexp(1.0, k) > j)
        --k;
    const double low = std::ldexp(1.0, k);
    return static_cast<float>((k - 1) + (j - low) / (2.0 * low - low));
}

// Works in two stages inside one scope: the blur leaves odd levels in B and even levels in A, then
// either the odd levels are copied back to A or, when finalising, B is completed and A is
// rewritten from it. A and B may be the same texture, in which case the copies between them are
// skipped.
int32_t ConvolveCubemap(RenderTexture* a, RenderTexture* b, bool keep, uint32_t faceMask, int32_t firstLevel,
                        uint32_t lastLevel, bool finalise)
{
    using namespace CubemapProcessingCpp;
    if (a == nullptr || b == nullptr)
        return -1;
    Material* copy = FindMaterial(CubeShader::kCopy);
    Material* blur = FindMaterial(CubeShader::kBlur);
    // Both materials are checked before any state is touched, so a failure leaves filter modes and
    // device alone.
    if (copy == nullptr || blur == nullptr)
        return -1;
    // Nearest filtering while the chain is built, where each draw reads one whole-numbered level.
    // A goes back to trilinear only when the result is 1.
    a->SetFilterMode(kTexFilterNearest);
    b->SetFilterMode(kTexFilterNearest);
    GfxDevice& device = GetGfxDevice();
    int32_t result = 0;
    {
        const FaceDrawScope scope(device, *b);
        FaceDrawer drawer(device);
        const bool distinct = a != b;
        // The unsigned comparison lets kConvolveAllLevels, the largest uint32_t, admit every
        // level.
        const auto notAbove = [&](int32_t level) { return static_cast<uint32_t>(level) <= lastLevel; };

        // Blur: level L from level L-1, odd levels into B, even levels into A.
        bool reachedOneByOne = false;
        // Size and texel describe the level being written: for width 128, level 1 has 64 and 1/64,
        // level 2 has 32 and 1/32. A cube of width 1 gives size 0, so the division is avoided and
        // the loop does not run.
        int32_t size = a->GetWidth() / 2;
        float texel = size > 0 ? 1.0f / static_cast<float>(size) : 0.0f;
        for (int32_t level = 1; size > 0; ++level, size /= 2, texel *= 2.0f)
        {
            // The loop header still advances size and texel for a skipped level, which keeps them
            // in step with level.
            if (!notAbove(level))
                continue;
            const bool odd = level % 2 == 1;
            if (level < firstLevel)
            {
                // An even firstLevel is blurred from B, so the odd level just below it must be
                // there. With firstLevel 2, level 1 is copied from A to B first; keep skips this
                // copy, so B must then already hold that level.
                if (!keep && distinct && level == firstLevel - 1 && odd)
                    drawer.Draw(*copy, *a, static_cast<float>(level), *b, level, faceMask);
            }
            else if (odd)
                drawer.Draw(*blur, *a, static_cast<float>(level - 1), *b, level, faceMask, texel);
            else
                drawer.Draw(*blur, *b, static_cast<float>(level - 1), *a, level, faceMask, texel);
            // Size 1 is the smallest level, and it is reached only if lastLevel admits it; for
            // width 128 that means lastLevel 7 or more.
            reachedOneByOne = reachedOneByOne || size == 1;
        }

        const int32_t oneByOne = OneByOneLevel(*a);
        if (!finalise || !reachedOneByOne)
        {
            // The odd levels back from B into A.
            int32_t lastCopied = -1;
            // Even levels were blurred straight into A, so only odd ones need copying, and none
            // when both names mean one texture.
            for (int32_t level = 1; distinct && LevelSize(*a, level) >= 1; level += 2)
            {
                if (level < firstLevel || !notAbove(level))
                    continue;
                drawer.Draw(*copy, *b, static_cast<float>(level), *a, level, faceMask);
                lastCopied = level;
            }
            // Width 128 has its 1x1 level at 7: copying levels up to 7 with face 5 in the mask
            // gives 1, while stopping at lastLevel 5 gives 0.
            result = lastCopied == oneByOne && (faceMask & kLastFaceBit) != 0 ? 1 : 0;
        }
        else
        {
            // B takes the whole blurred chain, then A's levels are remapped from it.
            for (int32_t level = 0; level <= oneByOne; ++level)
                if (distinct && (level < firstLevel || level % 2 == 0))
                    drawer.Draw(*copy, *a, static_cast<float>(level), *b, level, faceMask);
            // The remapping reads fractional levels such as 2.06, which need blending between two
            // mips. Reading from B also means that no level of A is overwritten before it has been
            // used.
            b->SetFilterMode(kTexFilterTrilinear);
            // Starts at 1, so A keeps its rendered top level.
            for (int32_t level = 1; level <= oneByOne; ++level)
                drawer.Draw(*copy, *b, CubemapConvolutionSourceLevel(a->GetWidth(), level), *a, level, faceMask);
            result = (faceMask & kLastFaceBit) != 0 ? 1 : 0;
        }
    }
    if (result != 0)
        a->SetFilterMode(kTexFilterTrilinear);
    return result;
}

bool BlendCubemap(RenderTexture* a, RenderTexture* b, RenderTexture* destination, float factor)
{
    using namespace CubemapProcessingCpp;
    Material* blend = FindMaterial(CubeShader::kBlend);
    if (blend == nullptr)
        return false;
    if (a == nullptr || b == nullptr || destination == nullptr)
        return false;
    const PropertyNames& names = Names();
    // The textures and the factor are the same for all faces, so they sit on the material. They
    // must be set before the first face draw, because the pass is applied just once per call.
    blend->SetTexture(names.texA, a->GetInstanceID());
    blend->SetTexture(names.texB, b->GetInstanceID());
    // A factor of 1.5 is drawn as 1 and one of -0.2 as 0.
    blend->SetFloat(names.value, std::clamp(factor, 0.0f, 1.0f));
    GfxDevice& device = GetGfxDevice();
    // Opened after the checks, so a call that returns false has not changed the device state.
    const FaceDrawScope scope(device, *destination);
    CubeFaceDrawState state;
    ShaderPropertySheet sheet(kMemTempAlloc);
    // With automatic mips the lower levels come from level 0, so drawing them here would be
    // wasted.
    const bool oneLevel = !destination->GetMipMap() ||
                          (destination->GetRenderTextureDesc().flags & kRTFlagAutoGenerateMips) != 0;
    // A mipmapped destination of width 128 gets levels 0 to 7, which makes 8 * 6 = 48 draws.
    for (int32_t level = 0, size = destination->GetWidth(); size > 0; ++level, size /= 2)
    {
        for (int32_t face = 0; face < kFaceCount; ++face)
        {
            // Set again for every face, although the level is the same, because the previous draw
            // cleared the sheet.
            sheet.SetFloat(names.level, 0, static_cast<float>(level));
            DrawCubeFace(device, state, *blend, sheet, *destination, level, face, 1.0f);
        }
        if (oneLevel)
            break;
    }
    return true;
}

void CleanupCubemapProcessing()
{
    using namespace CubemapProcessingCpp;
    // By reference, so that resetting the identifier empties the cache slot and the next
    // FindMaterial makes a new material. Slots never filled, or whose material has already gone,
    // are simply reset, so calling this twice does no harm.
    for (int32_t& id : s_Materials)
    {
        if (Object* material = InstanceIDToObject(id))
            DestroySingleObject(material);
        id = 0;
    }
}
