// The shape module's mesh, sprite and texture sources: resolving them, the sampling records and their
// lookup table, the sub-mesh colours, the texture pixels and their sampling.
#include "Modules/ParticleSystem/Modules/ShapeModule.h"

#include "Modules/ParticleSystem/ParticleSystemParticles.h"
#include "Modules/ParticleSystem/Public/ParticleSystem.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Graphics/Mesh/MeshSkinning.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogType.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace ShapeModuleSourcesCpp
{
constexpr ColorRGBA32 kWhiteColor(255, 255, 255, 255);
// The next float above 100. SizeModule turns age into curve time with a factor of 0.01, so this
// age lies just past the end of a particle's life.
constexpr float kDiscardedAge = std::bit_cast<float>(0x42C80001u);
constexpr size_t kStackCountBytes = 2000;

// The name is turned into an id on the first call and kept in a static, so later colour refreshes
// skip the lookup.
const int32_t& ColorProperty()
{
    static const int32_t id = FastPropertyName::ToID("_Color");
    return id;
}
const int32_t& TintColorProperty()
{
    static const int32_t id = FastPropertyName::ToID("_TintColor");
    return id;
}

void LogShape(bool error, const char* message, int32_t context)
{
    LogWithMode(error ? kModeError : kModeWarning, message, ShapeModule::kLogSource, 0, context);
}

// Clamps before scaling, since a float outside the byte range has no defined conversion. Adding
// 0.5 rounds to nearest: 0.5 gives 127.5 + 0.5 = 128, and 2.0 gives 255.
ColorRGBA32 ToColor32(const ColorRGBAf& c)
{
    auto channel = [](float x) { return static_cast<uint8_t>(std::clamp(x, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return ColorRGBA32(channel(c.r), channel(c.g), channel(c.b), channel(c.a));
}

// Index reader over a sub-mesh's range of the index buffer.
struct IndexView
{
    // Already moved to the sub-mesh's first byte. The view holds no length, so callers must keep i
    // below indexCount and check the range with SubMeshInsideIndexBuffer first.
    const uint8_t* bytes = nullptr;
    bool wide = false;
    uint32_t operator[](size_t i) const
    {
        if (wide)
        {
            uint32_t value;
            // Copied rather than read through a cast pointer, because a sub-mesh's first byte need
            // not be aligned for the index type.
            std::memcpy(&value, bytes + 4 * i, 4);
            return value;
        }
        uint16_t value;
        std::memcpy(&value, bytes + 2 * i, 2);
        return value;
    }
};

// Records a used sub-mesh gives, or -1 for a topology that gives none of its own (quads, points).
int64_t CountRecords(const SubMesh& subMesh, const IndexView& indices, uint32_t vertexCount)
{
    // The result must equal the number of records FillRecords appends for the same sub-mesh: the
    // record array is sized from this count, and FillRecords writes without a bounds check.
    const uint32_t n = subMesh.indexCount;
    // Without indices the vertices are joined in order as edges, so 5 vertices give 4 records and
    // 0 or 1 vertex gives none.
    if (n == 0)
        return vertexCount > 0 ? vertexCount - 1 : 0;
    int64_t count = 0;
    switch (subMesh.topology)
    {
    // Integer division drops an incomplete tail: 7 indices give 2 triangles, matching the j + 2 <
    // n loop in FillRecords.
    case MeshTopology::Triangles: return n / 3;
    case MeshTopology::Lines: return n / 2;
    case MeshTopology::TriangleStrip:
        for (uint32_t j = 0; j + 2 < n; ++j)
        {
            const uint32_t a = indices[j], b = indices[j + 1], c = indices[j + 2];
            // A strip triangle that repeats an index has no area and serves to join strips, so it
            // gets no record. FillRecords skips the same ones.
            count += a != b && b != c && a != c ? 1 : 0;
        }
        return count;
    case MeshTopology::LineStrip:
        for (uint32_t j = 0; j + 1 < n; ++j)
            count += indices[j] != indices[j + 1] ? 1 : 0;
        return count;
    // The negative count makes BuildMeshCaches reject the whole mesh, not just this sub-mesh.
    default: return -1;
    }
}

// Reads positions straight from the interleaved vertex bytes. It takes three floats per vertex,
// which is why BuildMeshCaches first checks for a Float32 position channel with at least three
// components.
struct PositionReader
{
    const uint8_t* data = nullptr;
    uint32_t stride = 0;
    uint32_t count = 0;
    Vector3f operator[](uint32_t i) const
    {
        if (i >= count)
            return Vector3f(0.0f, 0.0f, 0.0f); // an index past the vertices adds no weight
        float p[3];
        std::memcpy(p, data + static_cast<size_t>(stride) * i, sizeof(p));
        return Vector3f(p[0], p[1], p[2]);
    }
};

void AddTriangle(dynamic_array<MeshSampleRecord>& records, size_t& at, const PositionReader& p, uint32_t a, uint32_t b,
                 uint32_t c, int32_t slot)
{
    // Half the cross product's length is the triangle's area, so larger triangles take a larger
    // share of the total weight. Legs of 3 and 4 at a right angle give 0.5 * 12 = 6.
    const float weight = 0.5f * Magnitude(Cross(p[b] - p[a], p[c] - p[a]));
    records[at++] = MeshSampleRecord{weight, a, b, c, slot};
}

void AddEdge(dynamic_array<MeshSampleRecord>& records, size_t& at, const PositionReader& p, uint32_t a, uint32_t b,
             int32_t slot)
{
    // An edge is weighted by its length. The end vertex is repeated as the third index, so edge
    // and triangle records share one layout.
    records[at++] = MeshSampleRecord{Magnitude(p[a] - p[b]), a, b, b, slot};
}

// Pass 2 for one used sub-mesh; returns its record kind.
int32_t FillRecords(const SubMesh& subMesh, const IndexView& indices, const PositionReader& p, int32_t slot,
                    dynamic_array<MeshSampleRecord>& records, size_t& at)
{
    // Appends at the running position, which carries over from one sub-mesh to the next. Kind 3
    // stands for triangle records and kind 2 for edge records.
    const uint32_t n = subMesh.indexCount;
    if (n == 0)
    {
        for (uint32_t k = 1; k < p.count; ++k)
            AddEdge(records, at, p, k - 1, k, slot);
        return 2;
    }
    switch (subMesh.topology)
    {
    case MeshTopology::Triangles:
        for (uint32_t j = 0; j + 2 < n; j += 3)
            AddTriangle(records, at, p, indices[j], indices[j + 1], indices[j + 2], slot);
        return 3;
    case MeshTopology::TriangleStrip:
        for (uint32_t j = 0; j + 2 < n; ++j)
        {
            const uint32_t a = indices[j], b = indices[j + 1], c = indices[j + 2];
            if (a == b || b == c || a == c)
                continue;
            // Winding alternates along a strip, so odd triangles swap their first two corners to
            // face the same way as even ones. Indices 0 1 2 3 give (0, 1, 2) and then (2, 1, 3).
            if ((j & 1u) == 0)
                AddTriangle(records, at, p, a, b, c, slot);
            else
                AddTriangle(records, at, p, b, a, c, slot);
        }
        return 3;
    case MeshTopology::Lines:
        for (uint32_t j = 0; j + 1 < n; j += 2)
            AddEdge(records, at, p, indices[j], indices[j + 1], slot);
        return 2;
    // Line strips end up here. CountRecords has already turned away the topologies that give no
    // records, so they do not reach this branch.
    default:
        for (uint32_t j = 0; j + 1 < n; ++j)
            if (indices[j] != indices[j + 1])
                AddEdge(records, at, p, indices[j], indices[j + 1], slot);
        return 2;
    }
}

bool SubMeshInsideIndexBuffer(const SharedMeshData& data, const SubMesh& subMesh)
{
    // Summed in 64 bits so that a large index count cannot wrap around and appear to fit. A
    // sub-mesh without indices passes, as nothing is read for it.
    const uint64_t end = static_cast<uint64_t>(subMesh.firstByte) +
                         static_cast<uint64_t>(subMesh.indexCount) * data.GetIndexSize();
    return subMesh.indexCount == 0 || end <= data.m_IndexBuffer.size();
}

// Blends four byte channels at once, two per masked word, with f from 0 to 255 as a fraction of
// 256. From 0 to 200 at f = 128 a channel becomes 200 * 128 >> 8 = 100; at f = 255 it stops just
// short of q.
uint32_t LerpTexel(uint32_t p, uint32_t q, uint32_t f)
{
    const uint32_t pRB = p & 0x00FF00FFu;
    // Differences may be negative and wrap as unsigned values; the final mask removes the borrowed
    // bits.
    const uint32_t redBlue = (pRB + (((q & 0x00FF00FFu) - pRB) * f >> 8)) & 0x00FF00FFu;
    // These channels are moved down 8 bits before the multiply, so the product lands back in place
    // and needs no shift.
    const uint32_t greenAlpha =
        ((p & 0xFF00FF00u) + f * (((q >> 8) & 0x00FF00FFu) - ((p & 0xFF00FF00u) >> 8))) & 0xFF00FF00u;
    return redBlue | greenAlpha;
}

uint32_t Bits(ColorRGBA32 c)
{
    return c.GetUInt32();
}
ColorRGBA32 FromBits(uint32_t bits)
{
    ColorRGBA32 c;
    std::memcpy(static_cast<void*>(&c), &bits, sizeof(c));
    return c;
}
} // namespace ShapeModuleSourcesCpp

ColorRGBA32 MultiplyColorBytes(ColorRGBA32 a, ColorRGBA32 b)
{
    // Rounded x * y / 255 without a division. 255 * 255 gives t = 65153, and (65153 + 254) >> 8 =
    // 255, so white leaves the other colour unchanged.
    auto product = [](uint32_t x, uint32_t y) {
        const uint32_t t = x * y + 128u;
        return static_cast<uint8_t>((t + (t >> 8)) >> 8);
    };
    return ColorRGBA32(product(a.r, b.r), product(a.g, b.g), product(a.b, b.b), product(a.a, b.a));
}

// Assignment copies nothing from the source: the list node belongs to one mesh's user list and
// cannot be shared. The target also drops its own link, so a copied module has to resolve its
// sources again to be linked.
ShapeMeshLink& ShapeMeshLink::operator=(const ShapeMeshLink&)
{
    Unlink();
    return *this;
}

void ShapeMeshLink::Link(Mesh& target, Object& owner)
{
    // The node can sit in one list at a time, so it leaves the old mesh before it joins the new
    // one.
    Unlink();
    node.owner = &owner;
    target.AddObjectUser(node);
    mesh = &target;
}

void ShapeMeshLink::Unlink()
{
    // The node may already be out of the list, in which case just the pointer is cleared. That
    // makes repeated calls harmless.
    if (mesh != nullptr && node.IsLinked())
        mesh->RemoveObjectUser(node);
    mesh = nullptr;
}

void ShapeModule::Initialize(ParticleSystem& system)
{
    m_MeshLink.Unlink();
    // Must be set before ResolveSources, which registers this system as the mesh's user and skips
    // the link when the pointer is null.
    m_System = &system;
    ResolveSources();
    Reseed(system.GetSettings());
}

Renderer* ShapeModule::SourceRenderer() const
{
    if (type == ShapeType::MeshRenderer)
        return m_MeshRenderer.Resolve();
    if (type == ShapeType::SkinnedMeshRenderer)
        return m_SkinnedMeshRenderer.Resolve();
    // Sprite renderers also end here, so sprite sources keep the zero bounds that ResolveSources
    // starts with.
    return nullptr;
}

void ShapeModule::ResolveSources()
{
    using namespace ShapeModuleSourcesCpp;
    // Everything starts from empty, so a source that fails to resolve leaves no mesh, sprite or
    // bounds of the previous one behind.
    m_ResolvedMesh = nullptr;
    m_ResolvedSprite = 0;
    SetSourceBounds(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    switch (type)
    {
    case ShapeType::Mesh:
        m_ResolvedMesh = m_Mesh.Resolve();
        if (m_ResolvedMesh != nullptr && m_ResolvedMesh->GetSubMeshCount() > 0)
        {
            // A plain mesh takes its bounds from the first sub-mesh alone. Renderer sources get
            // theirs further down from the renderer's local box.
            const AABB& box = m_ResolvedMesh->GetSubMesh(0).localAABB;
            SetSourceBounds(box.m_Center, box.m_Extent);
        }
        break;
    case ShapeType::MeshRenderer:
        if (MeshRenderer* renderer = m_MeshRenderer.Resolve())
            m_ResolvedMesh = renderer->GetCachedMesh();
        break;
    case ShapeType::SkinnedMeshRenderer:
        if (SkinnedMeshRenderer* renderer = m_SkinnedMeshRenderer.Resolve())
            m_ResolvedMesh = renderer->GetMesh();
        break;
    // The sprite is kept as an instance ID, with 0 for none, and is resolved again at each use
    // instead of being held by pointer.
    case ShapeType::Sprite: m_ResolvedSprite = m_Sprite.Resolve() != nullptr ? m_Sprite.GetInstanceID() : 0; break;
    case ShapeType::SpriteRenderer:
        if (SpriteRenderer* renderer = m_SpriteRenderer.Resolve())
            m_ResolvedSprite = renderer->GetSprite().Resolve() != nullptr ? renderer->GetSprite().GetInstanceID() : 0;
        break;
    default: break;
    }
    if (Renderer* renderer = SourceRenderer(); renderer != nullptr && m_ResolvedMesh != nullptr)
    {
        const AABB box = renderer->GetLocalAABB();
        SetSourceBounds(box.m_Center, box.m_Extent);
    }
    if (m_ResolvedMesh != nullptr)
    {
        if (m_ResolvedMesh->GetIsReadable() || m_ResolvedMesh->GetKeepVertices())
        {
            if (m_System != nullptr)
                m_MeshLink.Link(*m_ResolvedMesh, *m_System);
            // Has to come before BuildMeshCaches, which filters sub-meshes by this index; one past
            // the end would match no sub-mesh.
            ClampMeshMaterialIndex();
        }
        else
        {
            LogShape(false,
                     Format("Mesh %s requires Read/Write Enabled to be set in the importer to work on the particle system "
                            "shape module",
                            m_ResolvedMesh->GetName())
                         .c_str(),
                     0);
            // The reference itself is cleared too, so the next resolve finds nothing and does not
            // log the warning again.
            if (type == ShapeType::Mesh)
                m_Mesh = PPtr<Mesh>();
            else if (type == ShapeType::MeshRenderer)
                m_MeshRenderer = PPtr<MeshRenderer>();
            else
                m_SkinnedMeshRenderer = PPtr<SkinnedMeshRenderer>();
            m_ResolvedMesh = nullptr;
            SetSourceBounds(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
        }
    }
    // Covers sprite sources, missing meshes and the unreadable mesh dropped above: without a mesh,
    // no user link may remain.
    if (m_ResolvedMesh == nullptr)
        m_MeshLink.Unlink();
    // Runs for a missing source as well, because it is also what empties the old caches.
    BuildMeshCaches();
}

// The total must return to zero along with the records, since BuildMeshCaches adds the new weights
// onto it.
void ShapeModule::ResetCaches()
{
    m_SampleRecords.clear();
    m_AreaLookup.clear();
    m_SubMeshColors.clear();
    m_TotalWeight = 0.0f;
}

// Works in two passes: the first validates and counts, the second fills an array of exactly that
// size. The shared data acquired here holds a reference, so every return after the null check must
// release it.
void ShapeModule::BuildMeshCaches()
{
    using namespace ShapeModuleSourcesCpp;
    SharedMeshData* data = nullptr;
    Object* context = m_ResolvedMesh;
    if (m_ResolvedMesh != nullptr)
        data = m_ResolvedMesh->AcquireSharedMeshData();
    else if (Sprite* sprite = m_ResolvedSprite != 0 ? PPtr<Sprite>(m_ResolvedSprite).Resolve() : nullptr)
    {
        context = sprite;
        // Render data is taken only when the sprite could prepare it; otherwise data stays null
        // and the caches are left empty without a warning.
        if (sprite->PrepareRenderData(false))
            data = sprite->AcquireSharedRenderData();
    }
    ResetCaches();
    if (data == nullptr)
        return;
    const VertexData& vertices = data->m_VertexData;
    const ChannelInfo& position = vertices.GetChannel(VertexAttribute::Position);
    bool valid = vertices.GetData() != nullptr && position.IsPresent() &&
                 position.format == static_cast<uint8_t>(VertexFormat::Float32) && position.GetDimension() >= 3;
    const size_t subMeshCount = data->m_SubMeshes.size();
    const size_t countBytes = subMeshCount * sizeof(int64_t);
    int64_t stackCounts[kStackCountBytes / sizeof(int64_t)];
    // Up to 249 sub-meshes (1992 bytes) use the stack array. From 250 on the counts come from the
    // temporary allocator and must be freed on both ways out.
    int64_t* counts = countBytes < kStackCountBytes ? stackCounts
                                                    : static_cast<int64_t*>(QUARN_MALLOC(kMemTempAlloc, countBytes));
    const IndexView whole{data->m_IndexBuffer.data(), data->m_IndexFormat == IndexFormat::UInt32};
    int64_t total = 0;
    // Stops at the first invalid sub-mesh and leaves the later counts unset. The early return
    // below keeps the second pass from reading them.
    for (size_t s = 0; s < subMeshCount && valid; ++s)
    {
        const SubMesh& subMesh = data->m_SubMeshes[s];
        // Marks a sub-mesh that the index filter leaves out. The second pass skips it, and it does
        // not make the mesh invalid.
        counts[s] = -1;
        if (m_UseMeshMaterialIndex && static_cast<int32_t>(s) != m_MeshMaterialIndex)
            continue;
        const IndexView view{whole.bytes + subMesh.firstByte, whole.wide};
        // Index data outside the buffer is never read: such a mesh is not valid.
        counts[s] = SubMeshInsideIndexBuffer(*data, subMesh) ? CountRecords(subMesh, view, vertices.GetVertexCount()) : -1;
        valid = counts[s] >= 0;
        total += std::max<int64_t>(counts[s], 0);
    }
    if (!valid)
    {
        if (counts != stackCounts)
            QUARN_FREE(kMemTempAlloc, counts);
        data->Release();
        LogShape(false, "Mesh used in Particle System Shape Module is not valid, possibly due to missing read/write flag",
                 context != nullptr ? context->GetInstanceID() : 0);
        // With no resolved source, SourceUnchanged returns false, so a later PrepareSources
        // resolves and validates again.
        m_ResolvedMesh = nullptr;
        m_ResolvedSprite = 0;
        m_MeshLink.Unlink();
        return;
    }
    m_SampleRecords.resize_uninitialized(static_cast<size_t>(total));
    m_RecordKind = 0;
    const PositionReader reader{vertices.GetData() + vertices.GetChannelOffset(0), vertices.GetChannelStride(0),
                                vertices.GetVertexCount()};
    size_t at = 0;
    // Slots number the used sub-meshes without gaps: if the filter picks sub-mesh 2, its records
    // carry slot 0. UpdateMaterialColors walks in the same order, which keeps colours and records
    // matched.
    int32_t slot = 0;
    for (size_t s = 0; s < subMeshCount; ++s)
    {
        if (counts[s] < 0)
            continue;
        const SubMesh& subMesh = data->m_SubMeshes[s];
        m_RecordKind = FillRecords(subMesh, IndexView{whole.bytes + subMesh.firstByte, whole.wide}, reader, slot++,
                                   m_SampleRecords, at);
    }
    m_SampleRecords.resize_uninitialized(at);
    for (const MeshSampleRecord& record : m_SampleRecords)
        m_TotalWeight += record.weight;
    if (counts != stackCounts)
        QUARN_FREE(kMemTempAlloc, counts);
    data->Release();
    // The table serves picks by weight; vertex placement goes without it.
    if (placementMode != ShapePlacementMode::Vertex)
        BuildLookupTable();
    // One colour per used sub-mesh. White stays in place for sprites and wherever no material
    // supplies a colour.
    m_SubMeshColors.resize_initialized(static_cast<size_t>(slot), kWhiteColor);
    if (m_UseMeshColors && m_ResolvedMesh != nullptr)
        UpdateMaterialColors();
}

// Entry k holds the first record whose weight range reaches past k equal steps of the total, plus
// the weight before that record, so a search can start near its target. Weights 1 and 3 with two
// entries give step 2 and entries {0, 0} and {1, 1}.
void ShapeModule::BuildLookupTable()
{
    m_AreaLookup.clear();
    const size_t records = m_SampleRecords.size();
    const size_t n = std::min(records, kMaxAreaLookupEntries);
    if (n == 0)
        return;
    m_AreaLookup.resize_uninitialized(n);
    const float step = m_TotalWeight / static_cast<float>(n);
    float c = 0.0f;
    size_t i = 0;
    for (size_t k = 0; k < n; ++k)
    {
        const float target = step * static_cast<float>(k);
        // Targets rise with k, so i and c carry on from the previous entry and the build is one
        // pass over the records. When all weights are zero, i runs to the record count, so an
        // entry's index can be one past the last record.
        while (i < records && c + m_SampleRecords[i].weight <= target)
            c += m_SampleRecords[i++].weight;
        m_AreaLookup[k] = AreaLookupEntry{c, static_cast<int32_t>(i)};
    }
}

void ShapeModule::UpdateMaterialColors()
{
    using namespace ShapeModuleSourcesCpp;
    if (!m_UseMeshColors || m_SubMeshColors.empty() || m_ResolvedMesh == nullptr)
        return;
    // Null for a plain mesh source, whose slots therefore all become white.
    Renderer* renderer = SourceRenderer();
    size_t slot = 0;
    const int32_t subMeshes = m_ResolvedMesh->GetSubMeshCount();
    // Limited by the colour array as well, because the mesh's sub-mesh count is read afresh and
    // the array was sized at the last build.
    for (int32_t j = 0; j < subMeshes && slot < m_SubMeshColors.size(); ++j)
    {
        if (m_UseMeshMaterialIndex && j != m_MeshMaterialIndex)
            continue;
        ColorRGBA32 color = kWhiteColor;
        Material* material = renderer != nullptr && j < renderer->GetMaterialCount() ? renderer->GetMaterial(j).Resolve() : nullptr;
        // _Color wins over _TintColor when a material has both.
        if (material != nullptr && material->HasProperty(ColorProperty()))
            color = ToColor32(material->GetColor(ColorProperty()));
        else if (material != nullptr && material->HasProperty(TintColorProperty()))
            color = ToColor32(material->GetColor(TintColorProperty()));
        m_SubMeshColors[slot++] = color;
    }
}

// Leaves the sampling caches as they are. A mesh source then counts as changed, so the next
// PrepareSources that holds no data resolves it again.
void ShapeModule::ClearMeshSource()
{
    m_MeshLink.Unlink();
    m_ResolvedMesh = nullptr;
}

void ShapeModule::ClampMeshMaterialIndex()
{
    if (m_ResolvedMesh == nullptr)
        return;
    // The max keeps the clamp range valid for a mesh without sub-meshes, where the index becomes
    // 0.
    const int32_t last = std::max(m_ResolvedMesh->GetSubMeshCount() - 1, 0);
    m_MeshMaterialIndex = std::clamp(m_MeshMaterialIndex, 0, last);
}

// Unlike ClearMeshSource, this keeps the resolved mesh pointer and just stops being registered as
// its user.
void ShapeModule::UnlinkMeshUser()
{
    m_MeshLink.Unlink();
}

// Compares the settings the caches were built with, then the identity of the source. An unresolved
// source counts as changed, so a missing mesh or sprite is looked for again on each prepare.
bool ShapeModule::SourceUnchanged() const
{
    if (m_UseMeshMaterialIndex != m_RememberedUseMaterialIndex || m_MeshMaterialIndex != m_RememberedMaterialIndex ||
        m_UseMeshColors != m_RememberedUseMeshColors)
        return false;
    switch (type)
    {
    case ShapeType::Mesh: return m_ResolvedMesh != nullptr && m_Mesh.Resolve() == m_ResolvedMesh;
    case ShapeType::MeshRenderer: {
        MeshRenderer* renderer = m_MeshRenderer.Resolve();
        return m_ResolvedMesh != nullptr && renderer != nullptr && renderer->GetCachedMesh() == m_ResolvedMesh;
    }
    case ShapeType::SkinnedMeshRenderer: {
        SkinnedMeshRenderer* renderer = m_SkinnedMeshRenderer.Resolve();
        return m_ResolvedMesh != nullptr && renderer != nullptr && renderer->GetMesh() == m_ResolvedMesh;
    }
    case ShapeType::Sprite: return m_ResolvedSprite != 0 && m_Sprite.GetInstanceID() == m_ResolvedSprite;
    case ShapeType::SpriteRenderer: {
        SpriteRenderer* renderer = m_SpriteRenderer.Resolve();
        return m_ResolvedSprite != 0 && renderer != nullptr && renderer->GetSprite().GetInstanceID() == m_ResolvedSprite;
    }
    default: return false;
    }
}

void ShapeModule::AcquireSourceData()
{
    if (m_ResolvedMesh != nullptr)
    {
        // The held reference keeps the vertex and index data alive until ReleaseSources.
        m_HeldMeshData.Hold(m_ResolvedMesh->AcquireSharedMeshData());
        // Material colours can change while the mesh stays the same, so they are read again here
        // without rebuilding the records.
        UpdateMaterialColors();
        return;
    }
    Sprite* sprite = m_ResolvedSprite != 0 ? PPtr<Sprite>(m_ResolvedSprite).Resolve() : nullptr;
    if (sprite != nullptr && sprite->PrepareRenderData(false))
        m_HeldMeshData.Hold(sprite->AcquireSharedRenderData());
}

void ShapeModule::RefreshTexturePixels()
{
    using namespace ShapeModuleSourcesCpp;
    Texture2D* texture = m_Texture.Resolve();
    const int32_t id = texture != nullptr ? m_Texture.GetInstanceID() : 0;
    // The flag tells "not looked up yet" from "looked up, no texture", since both have ID 0. While
    // the ID stays the same the pixels are not read again.
    if (m_TextureResolved && id == m_ResolvedTexture)
        return;
    m_TextureResolved = true;
    m_ResolvedTexture = id;
    m_TexturePixels.clear();
    if (texture == nullptr)
        return;
    if (!texture->GetIsReadable())
        LogShape(true, "Ensure Read/Write is enabled on the Particle System's Texture.", id);
    const int32_t width = texture->GetDataWidth(), height = texture->GetDataHeight();
    if (width <= 0 || height <= 0)
        return;
    m_TexturePixels.resize_uninitialized(static_cast<size_t>(width) * static_cast<size_t>(height));
    // A failed read leaves the array empty, which ShapeTextureSampler::Setup takes as having no
    // texture.
    if (!texture->GetPixels32(0, m_TexturePixels.data(), static_cast<int32_t>(m_TexturePixels.size())))
        m_TexturePixels.clear();
}

void ShapeModule::PrepareSources(const ParticleSystem& system, const Matrix4x4f& worldToLocal)
{
    using namespace ShapeModuleSourcesCpp;
    m_SourcesHeld.store(true, std::memory_order_relaxed);
    if (m_System == nullptr)
        m_System = const_cast<ParticleSystem*>(&system); // the mesh messages go to the system's object
    // Data still held from an earlier call is reused, so sources are not swapped between
    // PrepareSources and ReleaseSources.
    if (IsMeshSourcedShape(type) && m_HeldMeshData.Get() == nullptr)
    {
        if (!SourceUnchanged())
        {
            m_ResolvedMesh = nullptr;
            m_ResolvedSprite = 0;
            SetSourceBounds(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
            // Stored for the next SourceUnchanged call, which compares them with the current
            // settings.
            m_RememberedMaterialIndex = m_MeshMaterialIndex;
            m_RememberedUseMaterialIndex = m_UseMeshMaterialIndex;
            m_RememberedUseMeshColors = m_UseMeshColors;
            ResolveSources();
        }
        AcquireSourceData();
        // Skinned vertices depend on the current pose, so they are prepared on each acquire, even
        // when the mesh and its records are unchanged.
        if (type == ShapeType::SkinnedMeshRenderer)
            if (SkinnedMeshRenderer* renderer = m_SkinnedMeshRenderer.Resolve(); renderer != nullptr && m_ResolvedMesh != nullptr)
                m_HeldSkinData.Hold(renderer->PrepareSkinJobImmediate(worldToLocal));
        if (m_TotalWeight == 0.0f && placementMode != ShapePlacementMode::Vertex)
            LogShape(false, "Particle System is trying to spawn on a mesh with zero surface area",
                     system.GetInstanceID());
    }
    // Outside the mesh branch because the texture applies to every shape type.
    RefreshTexturePixels();
}

// Ends what PrepareSources began. Dropping the mesh data is also what lets the next prepare look
// for a changed source.
void ShapeModule::ReleaseSources()
{
    m_HeldSkinData.Release();
    m_HeldMeshData.Release();
    m_SourcesHeld.store(false, std::memory_order_relaxed);
}

void ShapeTextureSampler::Setup(const ShapeModule& module)
{
    *this = ShapeTextureSampler{};
    Texture2D* texture = module.GetResolvedTextureID() != 0 ? PPtr<Texture2D>(module.GetResolvedTextureID()).Resolve() : nullptr;
    if (texture == nullptr || module.GetTexturePixels().empty())
        return;
    // Points into the module's array without copying, so the sampler must not be used after the
    // module refreshes its pixels.
    pixels = &module.GetTexturePixels();
    width = texture->GetDataWidth();
    height = texture->GetDataHeight();
    clipChannel = static_cast<int32_t>(module.m_TextureClipChannel);
    // Scaled by 256 so that 0.5 becomes 128 and 1.0 becomes 256, which is above any byte and clips
    // every texel. Zero clips none.
    threshold = static_cast<int32_t>(module.m_TextureClipThreshold * 256.0f);
    colorAffects = module.m_TextureColorAffectsParticles;
    alphaAffects = module.m_TextureAlphaAffectsParticles;
    bilinear = module.m_TextureBilinearFiltering;
    // The size is read from the texture now but the pixels were cached earlier. If they disagree,
    // texel indices could leave the array, so sampling is switched off.
    if (static_cast<size_t>(width) * static_cast<size_t>(height) != pixels->size())
        *this = ShapeTextureSampler{};
}

// Needs a sampler whose Setup found pixels, since the pointer is used without a check.
void ShapeTextureSampler::Sample(const float u[4], const float v[4], ColorRGBA32 out[4]) const
{
    using namespace ShapeModuleSourcesCpp;
    // Keeps a coordinate of 1 inside the last texel: at width 4, 1.0 would give column 4, while
    // 0.9999 gives 3.9996 and column 3.
    constexpr float kEdge = 0.9999f;
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    for (int j = 0; j < 4; ++j)
    {
        float x = std::max(std::min(u[j], kEdge), 0.0f) * w;
        float y = std::max(std::min(v[j], kEdge), 0.0f) * h;
        uint32_t texel;
        if (!bilinear)
        {
            texel = Bits((*pixels)[static_cast<size_t>(x) + static_cast<size_t>(width) * static_cast<size_t>(y)]);
        }
        else
        {
            // Texel centres lie at half positions, so the shift makes the whole part name the left
            // texel. Width 4 and u = 0.5 give 1.5: columns 1 and 2, blended with fx = 127.
            x = std::max(x - 0.5f, 0.0f);
            y = std::max(y - 0.5f, 0.0f);
            const int32_t x0 = static_cast<int32_t>(x), y0 = static_cast<int32_t>(y);
            // At the right and bottom edges the neighbour is the edge texel itself, so the image
            // does not wrap around.
            const int32_t x1 = std::min(x0 + 1, width - 1), y1 = std::min(y0 + 1, height - 1);
            const auto fx = static_cast<uint32_t>((x - std::floor(x)) * 255.0f);
            const auto fy = static_cast<uint32_t>((y - std::floor(y)) * 255.0f);
            auto at = [this](int32_t px, int32_t py) {
                return Bits((*pixels)[static_cast<size_t>(px) + static_cast<size_t>(width) * static_cast<size_t>(py)]);
            };
            const uint32_t top = LerpTexel(at(x0, y0), at(x1, y0), fx);
            const uint32_t bottom = LerpTexel(at(x0, y1), at(x1, y1), fx);
            texel = LerpTexel(top, bottom, fy);
        }
        ColorRGBA32 c = FromBits(texel);
        uint8_t bytes[4] = {c.r, c.g, c.b, c.a};
        // Tested on the texel's own bytes, before the settings below overwrite them. A clipped
        // texel keeps alpha 0 even when alpha is set not to affect particles.
        if (static_cast<int32_t>(bytes[std::clamp(clipChannel, 0, 3)]) < threshold)
            c.a = 0;
        else
        {
            // 255 is neutral in MultiplyColorBytes, so a part that is switched off leaves the
            // particle's own colour or alpha alone.
            if (!colorAffects)
                c.r = c.g = c.b = 255;
            if (!alphaAffects)
                c.a = 255;
        }
        out[j] = c;
    }
}

void ShapeTextureSampler::Apply(ParticleSystemParticles& particles, size_t first, const float u[4], const float v[4]) const
{
    using namespace ShapeModuleSourcesCpp;
    ColorRGBA32 texels[4];
    Sample(u, v, texels);
    const size_t count = particles.Count();
    // Handles up to four particles from first; the bound stops a last group that is only partly
    // filled at the end of the colour array.
    for (size_t j = 0; j < 4 && first + j < particles.color.size(); ++j)
    {
        ColorRGBA32& c = particles.color[first + j];
        c = MultiplyColorBytes(c, texels[j]);
        // The product is tested, so a particle whose own alpha was 0 is discarded too. With a
        // threshold below 1 nothing is discarded, and slots past the live count keep their age.
        if (threshold >= 1 && first + j < count && c.a == 0)
            particles.age[first + j] = kDiscardedAge;
    }
}
