/*
 * Warms listed shader variants by applying their passes and drawing a triangle of zeroed vertices
 * with each program chosen. Add keeps the shader list in instance-ID order, and the transfer
 * stores that list without the warmed flag. WarmUp(bool) settles the cases that need no device and
 * passes the rest to WarmUp(GfxDevice&, bool), which fills one vertex chunk and draws it again for
 * each matching pass. The device's matrices are read before the first pass and put back after the
 * last. m_WarmedUp ties the calls together: both overloads set it and Clear resets it.
 */
#include "Runtime/Shaders/ShaderVariantCollection.h"

#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgramParams.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/PassProgram.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPassContext.h"

#include <algorithm>
#include <cstring>
#include <string_view>

QUARN_IMPLEMENT_OBJECT(ShaderVariantCollection, 200, "", TypeFlags::None)

namespace ShaderVariantCollectionCpp
{
// Three vertices of 60 bytes make the 180 bytes that are zeroed; the position declared for the
// draw is three 32-bit floats, 12 bytes of each vertex.
constexpr uint32_t kTriangleVertexBytes = 60;
constexpr uint32_t kTriangleVertexCount = 3;
// An instanced variant is warmed with this many instances, doubled until its batch is reached.
constexpr int32_t kFirstWarmUpInstances = 32;

// The degenerate triangle once; with an instancing batch of n, drawn with min(n, 32), min(n, 64), ...
// instances until n is reached, the instance count set back to 0 after.
void DrawWarmUpTriangle(GfxDevice& device, DynamicVBO& vbo, VertexDeclaration* declaration, int32_t batch)
{
    if (batch <= 0)
    {
        vbo.DrawChunk(declaration);
        return;
    }
    // A batch of 100 draws 32, 64 and then 100 instances: count reaches 128, min caps it at 100
    // and the loop ends. A batch of 20 draws once, with 20.
    for (int32_t count = kFirstWarmUpInstances;; count *= 2)
    {
        device.SetInstanceCount(static_cast<uint32_t>(std::min(count, batch)));
        vbo.DrawChunk(declaration);
        if (count >= batch)
            break;
    }
    device.SetInstanceCount(0);
}

// Enables each space-separated name in a new set. Leading, trailing and repeated spaces give no
// empty names, so "A  B " enables A and B. Without a global keyword map the set stays empty.
ShaderKeywordSet KeywordsOf(const core::string& names)
{
    ShaderKeywordSet set;
    ShaderGlobalKeywordMap* map = GetShaderGlobalKeywordMap();
    if (map == nullptr)
        return set;
    std::string_view rest(names.c_str(), names.size());
    while (!rest.empty())
    {
        const size_t start = rest.find_first_not_of(' ');
        if (start == std::string_view::npos)
            break;
        rest.remove_prefix(start);
        // For the last name find returns npos, which min turns into the remaining length.
        const size_t end = std::min(rest.find(' '), rest.size());
        // The name is copied because a string_view slice has no terminator of its own, and Create
        // is given a C string.
        const core::string name(rest.substr(0, end).data(), end);
        set.Enable(map->Create(name.c_str()));
        rest.remove_prefix(end);
    }
    return set;
}

// Zeroed vertices: a triangle with no area, so nothing reaches the picture.
bool FillDegenerateTriangle(DynamicVBO& vbo)
{
    DynamicVBOChunkMemory memory;
    // On failure nothing is released and the caller goes on without drawing.
    if (!vbo.AcquireChunk(kTriangleVertexBytes, kTriangleVertexCount, 0, 0, GfxPrimitiveType::Triangles, memory) ||
        memory.vertices == nullptr)
        return false;
    std::memset(memory.vertices, 0, kTriangleVertexBytes * kTriangleVertexCount);
    vbo.ReleaseChunk(kTriangleVertexCount, 0);
    return true;
}

// Fills in the position channel alone; the other channels keep their initial values.
VertexDeclaration* PositionOnlyDeclaration(GfxDevice& device)
{
    VertexChannelsInfo info{};
    ChannelInfo& position = info.channels[static_cast<int32_t>(ShaderChannel::Vertex)];
    position.format = static_cast<uint8_t>(VertexFormat::Float32);
    position.dimension = 3;
    return device.GetVertexDeclaration(info);
}
} // namespace ShaderVariantCollectionCpp

template <class TransferFunction> void ShaderVariantCollection::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Shaders, "m_Shaders");
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(ShaderVariantCollection)

void ShaderVariantCollection::Add(PPtr<Shader> reference, const char* keywords, int32_t passType)
{
    // Finds the first entry whose ID is not below the new one. With IDs 10 and 30, adding 20 stops
    // at 30, the IDs differ, and the new entry goes in between.
    auto place = std::find_if(m_Shaders.begin(), m_Shaders.end(),
                              [&](const ShaderEntry& entry)
                              { return entry.shader.GetInstanceID() >= reference.GetInstanceID(); });
    if (place == m_Shaders.end() || place->shader.GetInstanceID() != reference.GetInstanceID())
    {
        ShaderEntry entry;
        entry.shader = reference;
        // insert may move the array's storage, so place has to be taken again from its result.
        place = m_Shaders.insert(place, entry);
    }
    VariantEntry variant;
    variant.keywords = keywords != nullptr ? keywords : "";
    variant.passType = passType;
    // Duplicates are not looked for: the same variant added twice is counted and drawn twice. The
    // warmed flag is left alone, so a variant added after a warm-up is drawn by a forced one.
    place->variants.push_back(variant);
}

void ShaderVariantCollection::Clear()
{
    m_Shaders.clear();
    // Lets a collection that is filled again warm up without force.
    m_WarmedUp = false;
}

int32_t ShaderVariantCollection::GetVariantCount() const
{
    int32_t count = 0;
    for (const ShaderEntry& entry : m_Shaders)
        count += static_cast<int32_t>(entry.variants.size());
    return count;
}

void ShaderVariantCollection::WarmUp(bool force)
{
    // Nothing to draw needs no device (a collection may be warmed before graphics start).
    if ((m_WarmedUp && !force) || m_Shaders.empty())
    {
        m_WarmedUp = true;
        return;
    }
    WarmUp(GetGfxDevice(), force);
}

void ShaderVariantCollection::WarmUp(GfxDevice& device, bool force)
{
    using namespace ShaderVariantCollectionCpp;
    if (m_WarmedUp && !force)
        return;
    // Set before any device work, so the early returns below leave the collection marked as warm
    // too.
    m_WarmedUp = true;
    if (m_Shaders.empty())
        return;
    // Remembers who opened the frame: EndFrame below must answer this method's own BeginFrame and
    // never close a frame the caller has open.
    const bool beganFrame = !device.IsInsideFrame();
    if (beganFrame)
    {
        device.BeginFrame();
        if (!device.IsValidState())
        {
            device.EndFrame();
            return;
        }
    }
    // The null renderer gets no vertex buffer. Passes are still applied then, but draws stays
    // false and the triangle is left out.
    DynamicVBO* vbo = device.GetRenderer() != kGfxRendererNull ? device.GetDynamicVBO() : nullptr;
    const bool draws = vbo != nullptr && FillDegenerateTriangle(*vbo);
    VertexDeclaration* declaration = draws ? PositionOnlyDeclaration(device) : nullptr;

    const Matrix4x4f world = device.GetWorldMatrix();
    const Matrix4x4f view = device.GetViewMatrix();
    const Matrix4x4f projection = device.GetProjectionMatrix();
    Matrix4x4f ortho;
    ortho.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f);
    device.SetProjectionMatrix(ortho);

    // A private copy, because the loop overwrites its keywords for each variant and hands its
    // properties to the passes.
    ShaderPassContext context;
    if (const ShaderPassContext* shared = GetShaderPassContext())
        context.CopyFrom(*shared);
    const int32_t maximumLOD = Shader::GetGlobalMaximumLOD();
    for (const ShaderEntry& entry : m_Shaders)
    {
        Shader* shader = entry.shader.Resolve();
        const ShaderLabShader* form = shader != nullptr ? shader->GetShaderLabShader() : nullptr;
        if (form == nullptr || !shader->IsSupported())
            continue;
        for (const VariantEntry& variant : entry.variants)
        {
            if (variant.passType < 0 || variant.passType > kMaxPassType)
                continue;
            context.keywords = KeywordsOf(variant.keywords);
            // The keyword alone is not enough: without the instancing capability the variant is
            // drawn once, without instance counts.
            const bool instanced = context.keywords.IsEnabled(kKeywordInstancingOn) &&
                                   (GetGraphicsCaps().m_ShaderCaps & kShaderCapsInstancing) != 0;
            for (int32_t s = 0; s < form->GetSubShaderCount(); ++s)
            {
                const SubShader& subShader = form->GetSubShader(s);
                // A negative maximum means no limit. With a maximum of 200, a subshader of LOD 300
                // is passed over and one of 200 is kept.
                if (maximumLOD >= 0 && subShader.m_LOD > maximumLOD)
                    continue;
                for (int32_t p = 0; p < subShader.GetPassCount(); ++p)
                {
                    ShaderPass* pass = subShader.GetPass(p);
                    if (pass->m_LightModeIndex != variant.passType || pass->m_Kind != ShaderPassKind::Normal)
                        continue;
                    SubProgram* chosen[kProgramSlotCount] = {};
                    ShaderPassApplyOptions options;
                    options.programsOut = chosen;
                    // ApplyForDraw stands first in the condition so that the pass is applied even
                    // when draws is false.
                    if (pass->ApplyForDraw(device, shader, context.keywords, form->m_DefaultProperties,
                                           &context.properties, options) == PassVariantSelection::DrawNothing ||
                        !draws)
                        continue;
                    const SubProgram* vertex = chosen[kProgramSlotVertex];
                    // Batch 0 makes DrawWarmUpTriangle draw once and leave the instance count
                    // untouched.
                    const int32_t batch = instanced && pass->m_HasInstancingVariant && vertex->GetParams() != nullptr
                                              ? device.SetupInstancingBatch(*vertex->GetParams())
                                              : 0;
                    DrawWarmUpTriangle(device, *vbo, declaration, batch);
                }
            }
        }
    }
    device.SetWorldMatrix(world);
    device.SetViewMatrix(view);
    device.SetProjectionMatrix(projection);
    if (beganFrame)
        device.EndFrame();
}
