/*
 * Builds a sprite from a rectangle of a texture, keeps its mesh, UV and physics data in step, and
 * tells registered users when these change. Initialize or loading fills the fields, an atlas may
 * then replace the render data in m_RD, and the getters derive bounds, UVs and padding from the
 * result. m_Rect, m_Offset, m_Border and m_RD.textureRect are in pixels, while bounds and the
 * physics shape are in units, pixels divided by m_PixelsToUnits. Users hang on a ring of nodes
 * whose sentinel is m_Users, and PreDestroyCleanup empties it before the sprite goes away.
 */
#include "Runtime/Renderers/2D/Common/Sprite.h"

#include "Runtime/Renderers/2D/Common/SpriteUtility.h"
#include "Runtime/Renderers/2D/SpriteAtlas/SpriteAtlas.h"
#include "Runtime/Renderers/2D/SpriteAtlas/SpriteAtlasManager.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"
#include "Runtime/BaseClasses/Serialize/Transfer/IdentifierTransfer.h"
#include "Runtime/BaseClasses/Serialize/Transfer/MathTransfer.h"

#include <algorithm>
#include <cmath>

QUARN_IMPLEMENT_OBJECT(Sprite, 213, "", TypeFlags::None)

namespace SpriteCpp
{
// The process's sprite IDs: 0 is never handed out; given-back IDs are taken first.
struct SpriteIDGenerator
{
    dynamic_array<uint32_t> free{kMemSprites};
    uint32_t next = 1;
    uint32_t inUse = 0;

    // Reuse is last in, first out: after GiveBack(5) and GiveBack(9), the next Take returns 9. An
    // ID can therefore soon name a different sprite, so nothing may hold on to one after it is
    // given back.
    uint32_t Take()
    {
        ++inUse;
        if (!free.empty())
        {
            const uint32_t id = free.back();
            free.pop_back();
            return id;
        }
        // Fresh IDs are cut to 24 bits.
        return next++ & 0xFFFFFF;
    }
    // Expects an ID that came from Take and is given back once; a second return would put it in
    // the list twice and hand it to two sprites.
    void GiveBack(uint32_t id)
    {
        --inUse;
        free.push_back(id);
    }
};

// Without a custom outline, tight meshes are traced only for rectangles this large on both sides.
constexpr float kMinTightSize = 32.0f;
// The fallback physics shape: alpha above this counts, and its outline keeps a quarter of its points.
constexpr uint8_t kPhysicsShapeAlphaTolerance = 200;
constexpr float kPhysicsShapeDetail = 0.25f;

// A list holding only empty paths counts as no outline, so callers fall back just as they do for a
// null pointer.
bool HasPoints(const dynamic_array<dynamic_array<Vector2f>>& paths)
{
    return std::any_of(paths.begin(), paths.end(), [](const dynamic_array<Vector2f>& path) { return !path.empty(); });
}

// Never destroyed: sprites may give IDs back during static destruction, and a destructor run at
// process exit would give the list's storage back after the memory manager shut down (which
// ignores it), leaving it unreachable.
SpriteIDGenerator& GetGenerator()
{
    static SpriteIDGenerator& s_Generator = *QUARN_NEW(SpriteIDGenerator, kMemSprites);
    return s_Generator;
}
} // namespace SpriteCpp

uint32_t GetSpriteIDsInUse()
{
    return SpriteCpp::GetGenerator().inUse;
}

// A null next marks a node that is in no ring, which makes a repeated call harmless. The user
// pointer is left as it was, so it can still be read after unlinking.
void SpriteUserNode::Unlink()
{
    if (next == nullptr)
        return;
    prev->next = next;
    next->prev = prev;
    prev = next = nullptr;
}

// The order of these calls is the order of the fields in the stream, so moving one changes the
// layout of stored data. The sprite ID and the user ring are runtime state and stay out of it.
template <class TransferFunction> void Sprite::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Rect, "m_Rect");
    transfer.Transfer(m_Offset, "m_Offset");
    transfer.Transfer(m_Border, "m_Border");
    transfer.Transfer(m_PixelsToUnits, "m_PixelsToUnits");
    transfer.Transfer(m_Pivot, "m_Pivot");
    transfer.Transfer(m_Extrude, "m_Extrude");
    transfer.Transfer(m_IsPolygon, "m_IsPolygon");
    transfer.Align();
    transfer.Transfer(m_RenderDataKey, "m_RenderDataKey");
    transfer.Transfer(m_AtlasTags, "m_AtlasTags");
    transfer.TransferWithTypeString(m_SpriteAtlas, "m_SpriteAtlas", "PPtr<SpriteAtlas>");
    transfer.Align();
    transfer.Transfer(m_RD, "m_RD");
    transfer.Align();
    transfer.Transfer(m_PhysicsShape, "m_PhysicsShape");
    transfer.Transfer(m_Bones, "m_Bones");
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(Sprite)

Sprite::Sprite(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode)
{
    // An empty ring is the sentinel pointing at itself, so linking and unlinking need no null
    // checks on the neighbours.
    m_Users.prev = m_Users.next = &m_Users;
}

Sprite::~Sprite()
{
    // Does nothing when PreDestroyCleanup has already returned the ID.
    ReleaseSpriteID();
}

void Sprite::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // A sprite made by code looks for no atlas until it is bound to one.
    ResolveAtlasRenderData((static_cast<int32_t>(mode) & static_cast<int32_t>(AwakeFromLoadMode::InstantiateOrCreateFromCode)) == 0);
    // Waking a sprite again keeps the ID it already holds.
    if (m_SpriteID == 0)
        m_SpriteID = SpriteCpp::GetGenerator().Take();
    NotifyUsersChanged();
}

void Sprite::PreDestroyCleanup()
{
    // Users hear of it unlinked, so none can touch the list while it empties.
    while (m_Users.next != &m_Users)
    {
        SpriteUserNode* node = m_Users.next;
        // Unlinking moves m_Users.next on to the following node, which is what brings the loop to
        // its end.
        node->Unlink();
        node->user->ForgetSprite();
    }
    m_RD.ReleaseBuffers();
    ReleaseSpriteID();
    Super::PreDestroyCleanup();
}

// Clearing the ID after giving it back lets both PreDestroyCleanup and the destructor call this
// without returning the same ID twice.
void Sprite::ReleaseSpriteID()
{
    if (m_SpriteID != 0)
        SpriteCpp::GetGenerator().GiveBack(m_SpriteID);
    m_SpriteID = 0;
}

void Sprite::Initialize(Texture2D* texture, const Rectf& requested, const Vector2f& pivot, float pixelsPerUnit,
                        uint32_t extrude, SpriteMeshType meshType, const Vector4f& border,
                        const SpriteCreationOptions& options)
{
    Rectf rect = requested;
    if (texture != nullptr)
    {
        // A rectangle reaching outside its texture would sample beyond it: it is cut to the texture.
        const float width = static_cast<float>(texture->GetDataWidth());
        const float height = static_cast<float>(texture->GetDataHeight());
        // The far edges are clamped from x0 and y0 upwards, so the size can't turn negative. On a
        // 64 pixel wide texture, x = 50 with width 30 becomes 50 to 64, width 14; x = 80 with
        // width 10 becomes 64 to 64, width 0.
        const float x0 = std::clamp(rect.x, 0.0f, width);
        const float y0 = std::clamp(rect.y, 0.0f, height);
        const float x1 = std::clamp(rect.x + rect.width, x0, width);
        const float y1 = std::clamp(rect.y + rect.height, y0, height);
        const Rectf fitted(x0, y0, x1 - x0, y1 - y0);
        if (!(fitted == rect))
        {
            ErrorStringObject(Format("The rectangle (%g, %g, %g, %g) of sprite '%s' lies outside its %d x %d texture; "
                                     "it is cut to the texture",
                                     rect.x, rect.y, rect.width, rect.height, GetName(), texture->GetDataWidth(),
                                     texture->GetDataHeight())
                                  .c_str(),
                              GetInstanceID());
            rect = fitted;
        }
    }
    const bool hasCustomOutline = options.customOutline != nullptr && SpriteCpp::HasPoints(*options.customOutline);
    // The size test sees the rectangle after it was cut to the texture. A 64 x 16 rectangle gets a
    // quad unless a custom outline is given.
    const bool tight = meshType == SpriteMeshType::Tight &&
                       (hasCustomOutline || (rect.width >= SpriteCpp::kMinTightSize && rect.height >= SpriteCpp::kMinTightSize));
    // Tracing needs pixels in CPU memory; without them a tight sprite that isn't a polygon falls
    // back to a quad.
    const bool readable = texture != nullptr && texture->GetIsReadable() && texture->GetTextureData() != nullptr;
    m_Rect = rect;
    m_Pivot = pivot;
    // The vector from the centre of the rectangle to the pivot, in pixels. For a 100 x 50
    // rectangle, pivot (0, 0) gives (-50, -25) and pivot (0.5, 0.5) gives zero.
    m_Offset = Vector2f(rect.width * (pivot.x - 0.5f), rect.height * (pivot.y - 0.5f));
    // A zero or negative value keeps the scale the sprite already has.
    if (pixelsPerUnit > 0.0f)
        m_PixelsToUnits = pixelsPerUnit;
    m_Extrude = extrude;
    m_Border = border;
    m_IsPolygon = options.isPolygon;
    m_RD.texture = PPtr<Texture2D>(texture);
    // Polygon sprites take this branch even with an unreadable texture or a full-rectangle mesh
    // type.
    if ((readable && tight) || options.isPolygon)
    {
        SpriteMeshSource source;
        source.extrude = extrude;
        source.isPolygon = options.isPolygon;
        source.detail = options.tessellationDetail;
        source.customOutline = hasCustomOutline ? options.customOutline : nullptr;
        Rectf covered;
        m_RD.GenerateMesh(rect, m_Offset, m_PixelsToUnits, source, covered);
        // The covered area is relative to the sprite's rectangle and is moved into texture space
        // here. With the rectangle at (100, 40), a covered area at (4, 6) gives a textureRect at
        // (104, 46).
        m_RD.textureRect = Rectf(covered.x + rect.x, covered.y + rect.y, covered.width, covered.height);
        m_RD.settingsRaw |= SpriteSettings::kTightMesh;
    }
    else
    {
        m_RD.GenerateQuad(rect, m_Offset, m_PixelsToUnits);
        m_RD.textureRect = rect;
        // The flag records the requested mesh type, so a tight sprite that got a quad still
        // carries it.
        if (meshType == SpriteMeshType::Tight)
            m_RD.settingsRaw |= SpriteSettings::kTightMesh;
        else
            m_RD.settingsRaw &= ~SpriteSettings::kTightMesh;
    }
    // How far the drawn area starts inside the sprite's rectangle; zero for a quad, whose
    // textureRect is the whole rectangle.
    m_RD.textureRectOffset = Vector2f(m_RD.textureRect.x - rect.x, m_RD.textureRect.y - rect.y);
    // The caller may pass this sprite's own list, which then needs no copy.
    if (options.secondaryTextures != nullptr && options.secondaryTextures != &m_RD.secondaryTextures)
        m_RD.secondaryTextures = *options.secondaryTextures;
    // Custom points count from the rectangle's centre; subtracting m_Offset makes them relative to
    // the pivot. For a 100 x 50 sprite with pivot (0, 0) at 100 pixels per unit, point (0, 0) is
    // stored as (0.5, 0.25). With neither a custom shape nor the fallback option, the previous
    // shape stays.
    if (options.customPhysicsShape != nullptr && SpriteCpp::HasPoints(*options.customPhysicsShape) &&
        m_PixelsToUnits > 0.0f)
    {
        m_PhysicsShape.clear();
        for (const dynamic_array<Vector2f>& path : *options.customPhysicsShape)
        {
            dynamic_array<Vector2f>& stored = m_PhysicsShape.emplace_back(dynamic_array<Vector2f>(kMemSprites));
            for (const Vector2f& p : path)
                stored.push_back(Vector2f((p.x - m_Offset.x) / m_PixelsToUnits, (p.y - m_Offset.y) / m_PixelsToUnits));
        }
    }
    else if (options.generateFallbackPhysicsShape)
    {
        m_PhysicsShape.clear();
        // This reads m_Rect, m_Offset and m_RD, and for polygons the mesh, so it has to run after
        // they are set above. Without readable pixels or a polygon the shape stays empty.
        if (readable || m_IsPolygon)
            GenerateFallbackPhysicsShape(SpriteCpp::kPhysicsShapeAlphaTolerance, true, m_PhysicsShape, 0,
                                         SpriteCpp::kPhysicsShapeDetail);
    }
    // Comes last so that users find the finished mesh, rectangles and physics shape.
    NotifyUsersChanged();
}

void Sprite::GenerateFallbackPhysicsShape(uint8_t alphaTolerance, bool holeDetection,
                                          dynamic_array<dynamic_array<Vector2f>>& shape, int32_t extrude, float detail)
{
    shape.clear();
    // A polygon takes the boundary of its own mesh as a single path and ignores tolerance, holes,
    // extrude and detail. The path is returned without the division by m_PixelsToUnits that traced
    // outlines get. A mesh without 16-bit indices or position data leaves the shape empty.
    if (m_IsPolygon)
    {
        SharedMeshData* mesh = AcquireSharedRenderData();
        const VertexData& vertices = mesh->m_VertexData;
        if (mesh->m_IndexFormat == IndexFormat::UInt16 && vertices.HasChannel(VertexAttribute::Position) &&
            vertices.GetData() != nullptr)
        {
            dynamic_array<Vector2f>& path = shape.emplace_back(dynamic_array<Vector2f>(kMemSprites));
            SpriteUtility::MeshBoundaryOutline(reinterpret_cast<const uint16_t*>(mesh->m_IndexBuffer.data()),
                                               mesh->GetIndexCount(), vertices.GetData() + vertices.GetChannelOffset(0),
                                               vertices.GetChannelStride(0), vertices.GetVertexCount(), path);
        }
        // Balances AcquireSharedRenderData, whether or not a path was built.
        mesh->Release();
        return;
    }
    SpriteOutlineSettings settings;
    settings.alphaTolerance = alphaTolerance;
    settings.holeDetection = holeDetection;
    // A negative extrude means the sprite's own value; zero is taken literally.
    settings.extrude = extrude < 0 ? m_Extrude : static_cast<uint32_t>(extrude);
    settings.tracerMode = 1;
    settings.pixelsPerUnit = m_PixelsToUnits;
    settings.detail = detail;
    SpriteUtility::GenerateOutline(m_RD.GetTexture(), m_Rect, m_Offset, settings, &shape, nullptr, nullptr, nullptr);
    for (dynamic_array<Vector2f>& path : shape)
        for (Vector2f& p : path)
            p = Vector2f(p.x / m_PixelsToUnits, p.y / m_PixelsToUnits);
}

// Returns false when there is nothing to draw with: no texture, and no setting that allows drawing
// without one. UVs are brought up to date before the upload, so the buffers go out with current
// values.
bool Sprite::PrepareRenderData(bool upload)
{
    if (m_RD.GetTexture() == nullptr && (m_RD.settingsRaw & SpriteSettings::kDrawUntiled) == 0)
        return false;
    m_RD.UpdateUVs(false, m_Pivot, m_Rect);
    if (upload)
        m_RD.UploadBuffers();
    return true;
}

Vector2f Sprite::GetSizeInUnits() const
{
    return Vector2f(m_Rect.width / m_PixelsToUnits, m_Rect.height / m_PixelsToUnits);
}

// The box is in units with the pivot at the origin. A 2 x 1 sprite with pivot (0, 0) spans x from
// 0 to 2, or -2 to 0 when flipped in X.
AABB Sprite::GetBounds(uint32_t flags) const
{
    const bool flipX = (flags & kSpriteBoundsFlipX) != 0;
    const bool flipY = (flags & kSpriteBoundsFlipY) != 0;
    const bool symmetric = (flags & kSpriteBoundsSymmetric) != 0;
    const Vector2f size = GetSizeInUnits();
    float lowX;
    float highX;
    float lowY;
    float highY;
    if (symmetric)
    {
        // Takes the distance from the pivot to the farther edge on both sides, so the box covers
        // the sprite under either flip. With width 2, pivot x = 0 gives 2 * (0.5 + 0.5) = 2, so -2
        // to 2; a centred pivot gives -1 to 1.
        const float hx = size.x * (std::fabs(m_Pivot.x - 0.5f) + 0.5f);
        const float hy = size.y * (std::fabs(m_Pivot.y - 0.5f) + 0.5f);
        lowX = -hx;
        highX = hx;
        lowY = -hy;
        highY = hy;
    }
    else
    {
        const float ox = m_Offset.x / m_PixelsToUnits;
        const float oy = m_Offset.y / m_PixelsToUnits;
        lowX = -size.x * 0.5f - ox;
        highX = size.x * 0.5f - ox;
        lowY = -size.y * 0.5f - oy;
        highY = size.y * 0.5f - oy;
    }
    if (flipX)
    {
        // Mirroring swaps the ends as well as their signs, which keeps low below high.
        const float low = -highX;
        highX = -lowX;
        lowX = low;
    }
    if (flipY)
    {
        const float low = -highY;
        highY = -lowY;
        lowY = low;
    }
    return AABB(Vector3f((lowX + highX) * 0.5f, (lowY + highY) * 0.5f, 0.0f),
                Vector3f((highX - lowX) * 0.5f, (highY - lowY) * 0.5f, 0.1f));
}

Vector4f Sprite::GetOuterUVs() const
{
    const Texture2D* texture = m_RD.GetTexture();
    if (texture == nullptr)
        return Vector4f(0.0f, 0.0f, 1.0f, 1.0f);
    // textureRect is in pixels before downscaling, so the multiplier brings it to the size of the
    // actual texture. With a texel size of 1/256 and multiplier 1, x = 64 and width 128 give U
    // from 0.25 to 0.75.
    const Vector2f texel = texture->GetTexelSize() * m_RD.downscaleMultiplier;
    const Rectf& r = m_RD.textureRect;
    return Vector4f(texel.x * r.x, texel.y * r.y, texel.x * (r.x + r.width), texel.y * (r.y + r.height));
}

Vector4f Sprite::GetInnerUVs() const
{
    const Texture2D* texture = m_RD.GetTexture();
    if (texture == nullptr)
        return Vector4f(0.0f, 0.0f, 1.0f, 1.0f);
    const Vector2f texel = texture->GetTexelSize() * m_RD.downscaleMultiplier;
    const Rectf& r = m_RD.textureRect;
    const Vector2f& o = m_RD.textureRectOffset;
    // Borders count from the full rectangle, not the trimmed one, so textureRectOffset is taken
    // off to get back to its corner. With textureRect.x = 104, offset 4, width 50 and borders of
    // 10, the inner area runs from 110 to 140 pixels.
    return Vector4f(texel.x * (r.x + m_Border.x - o.x), texel.y * (r.y + m_Border.y - o.y),
                    texel.x * (r.x + m_Rect.width - m_Border.z - o.x), texel.y * (r.y + m_Rect.height - m_Border.w - o.y));
}

Vector4f Sprite::GetPadding() const
{
    const Rectf& r = m_RD.textureRect;
    const Vector2f& o = m_RD.textureRectOffset;
    // Pixels trimmed off at left, bottom, right and top. A width of 50 with a drawn width of 20 at
    // offset 4 leaves 26 on the right.
    return Vector4f(o.x, o.y, m_Rect.width - (r.width + o.x), m_Rect.height - (r.height + o.y));
}

// Overwrites the texture part of m_RD with the atlas's entry for this sprite. A null return means
// m_RD was left untouched. The search by tags runs only when the current reference resolves to
// nothing, so an existing binding wins.
const SpriteAtlasData* Sprite::ResolveAtlasRenderData(bool allowLateBinding)
{
    if (allowLateBinding && m_SpriteAtlas.Resolve() == nullptr && !m_AtlasTags.empty())
    {
        if (SpriteAtlas* atlas = GetSpriteAtlasManager().FindAtlasForSprite(*this))
            m_SpriteAtlas = atlas;
    }
    const SpriteAtlas* atlas = m_SpriteAtlas.Resolve();
    if (atlas == nullptr)
        return nullptr;
    const SpriteAtlasData* data = atlas->FindRenderData(*this);
    if (data == nullptr)
        return nullptr;
    m_RD.texture = data->texture;
    m_RD.alphaTexture = data->alphaTexture;
    m_RD.textureRect = data->textureRect;
    m_RD.textureRectOffset = data->textureRectOffset;
    m_RD.atlasRectOffset = data->atlasRectOffset;
    m_RD.uvTransform = data->uvTransform;
    m_RD.downscaleMultiplier = data->downscaleMultiplier;
    // Replaces the settings as a whole, including the tight mesh flag that Initialize set.
    m_RD.settingsRaw = data->settingsRaw;
    m_RD.MarkChanged();
    return data;
}

void Sprite::BindToAtlas(int32_t atlasInstanceID)
{
    m_SpriteAtlas.SetInstanceID(atlasInstanceID);
    // If the new ID resolves to no atlas, the search by tags may still find one. Users are
    // notified whatever the outcome.
    ResolveAtlasRenderData(true);
    NotifyUsersChanged();
}

void Sprite::NotifyUsersChanged()
{
    // A user may move itself to another sprite while hearing of this one: walk a snapshot.
    dynamic_array<SpriteUser*> users(kMemTempAlloc);
    // A user that unlinks itself during the round is still called, because the snapshot already
    // holds it.
    for (SpriteUserNode* node = m_Users.next; node != &m_Users; node = node->next)
        users.push_back(node->user);
    for (SpriteUser* user : users)
        user->OnSpriteChanged();
}

// Unlinking first lets a node move straight over from another sprite. New nodes go to the front,
// so the latest user is notified first.
void Sprite::AddUser(SpriteUserNode& node)
{
    node.Unlink();
    node.next = m_Users.next;
    node.prev = &m_Users;
    // Must run before m_Users.next is overwritten, as it reaches the old first node through it. In
    // an empty ring that node is the sentinel itself, whose prev then points at the new node.
    m_Users.next->prev = &node;
    m_Users.next = &node;
}

// Walks the whole ring, so the cost grows with the number of users.
int32_t Sprite::GetUserCount() const
{
    int32_t count = 0;
    for (const SpriteUserNode* node = m_Users.next; node != &m_Users; node = node->next)
        ++count;
    return count;
}
