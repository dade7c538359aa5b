/*
 * Turns a component's text settings into a mesh and gives that mesh to the renderer on the same
 * game object. Rebuild does the work: it resolves a font, converts the text, asks the generator
 * cache for a layout, and copies the placed and scaled quads into the mesh. Loading, SetText and
 * SetFont call it directly, whereas a write to a public field shows only after the next Rebuild.
 * The component owns its mesh, but the layout entry belongs to the cache and is used only within
 * one call.
 */
#include "Modules/TextRendering/TextMesh.h"

#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Public/FontImpl.h"
#include "Modules/TextRendering/TextMeshGenerator.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"
#include "Runtime/BaseClasses/Serialize/Transfer/MathTransfer.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Utilities/UTF8.h"

#include <algorithm>
#include <cfloat>

namespace TextRendering
{
QUARN_IMPLEMENT_OBJECT(TextMesh, 102, "TextRendering", TypeFlags::None)

template <class TransferFunction> void TextMesh::Transfer(TransferFunction& transfer)
{
    // The order of these calls is the order of the fields in the stream, so moving one changes the
    // stored layout. Align follows the bool so that the colour starts on an aligned position.
    Super::Transfer(transfer);
    transfer.Transfer(m_Text, "m_Text");
    transfer.Transfer(m_Font, "m_Font");
    transfer.Transfer(m_Anchor, "m_Anchor");
    transfer.Transfer(m_Alignment, "m_Alignment");
    transfer.Transfer(m_RichText, "m_RichText");
    transfer.Align();
    transfer.Transfer(m_Color, "m_Color");
    transfer.Transfer(m_FontSize, "m_FontSize");
    transfer.Transfer(m_FontStyle, "m_FontStyle");
    transfer.Transfer(m_TabSize, "m_TabSize");
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    transfer.Transfer(m_CharacterSize, "m_CharacterSize");
    transfer.Transfer(m_OffsetZ, "m_OffsetZ");
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(TextMesh)

namespace TextMeshCpp
{
// The built-in font's instance ID, looked up once and asked again only when it no longer resolves.
int32_t s_DefaultFontID = 0;

Font* ResolveFont(PPtr<Font> font)
{
    if (Font* own = font.Resolve())
        return own;
    // An ID is kept rather than a pointer, so a built-in font that was destroyed fails to resolve
    // and is looked up afresh instead of being used.
    if (Font* known = DynamicObjectCast<Font>(InstanceIDToObject(s_DefaultFontID)))
        return known;
    Font* found = GetDefaultFont();
    s_DefaultFontID = found != nullptr ? found->GetInstanceID() : 0;
    return found;
}

void EmptyMesh(Mesh& mesh)
{
    mesh.Clear(false);
    mesh.SetSubMeshCount(0);
}
} // namespace TextMeshCpp
using namespace TextMeshCpp;

TextMesh::TextMesh(MemLabelId label, ObjectCreationMode mode) : Component(label, mode), m_Text(label) {}

TextMesh::~TextMesh() = default;

// Sets the values only and leaves m_Font as it is; the mesh shows them once Rebuild has run.
void TextMesh::Reset()
{
    Super::Reset();
    m_Anchor = 0;
    m_Alignment = kTextAlignLeft;
    m_RichText = true;
    m_Color = ColorRGBA32(255, 255, 255, 255);
    m_FontSize = 0;
    m_FontStyle = 0;
    m_TabSize = 4.0f;
    m_LineSpacing = 1.0f;
    m_CharacterSize = 1.0f;
    m_OffsetZ = 0.0f;
    m_Text = core::string("Hello World", GetMemoryLabel());
}

void TextMesh::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    Rebuild();
}

void TextMesh::PreDestroyCleanup()
{
    if (m_Mesh != nullptr)
    {
        // The member is cleared before the mesh is destroyed, so GetMesh cannot return a dying
        // object in the meantime.
        Mesh* mesh = m_Mesh;
        m_Mesh = nullptr;
        DestroySingleObject(mesh);
    }
    Super::PreDestroyCleanup();
}

void TextMesh::SetText(const core::string& text)
{
    m_Text = text;
    Rebuild();
}

void TextMesh::SetFont(PPtr<Font> font)
{
    m_Font = font;
    Rebuild();
}

void TextMesh::Rebuild()
{
    if (m_Mesh == nullptr)
    {
        // When no mesh can be made the renderer is left alone, and the next Rebuild tries again.
        m_Mesh = Mesh::CreateMesh("TextMesh");
        if (m_Mesh == nullptr)
            return;
        m_Mesh->SetHideFlags(kTextMeshMeshHideFlags);
    }
    Mesh& mesh = *m_Mesh;
    Font* font = ResolveFont(m_Font);
    if (font == nullptr)
    {
        EmptyMesh(mesh);
        HandMeshToRenderer();
        return;
    }

    dynamic_array<uint16_t> text(kMemTempAlloc);
    // One slot per UTF-8 byte is enough, since no character takes more UTF-16 units than bytes:
    // three bytes give one unit and four give two. A failed conversion counts as an empty text.
    text.resize_uninitialized(m_Text.size());
    size_t length = 0;
    if (!m_Text.empty() && !ConvertUTF8toUTF16(m_Text.c_str(), m_Text.size(), text.data(), length))
        length = 0;
    if (length > static_cast<size_t>(kMaxTextMeshCharacters))
    {
        LogWithMode(kModeError,
                    Format("String too long for TextMesh (length %zu). Cutting off characters.", length).c_str(),
                    "TextMesh", __LINE__, GetInstanceID());
        // At four vertices per character, 16383 characters need at most 65532 vertices, which
        // 16-bit indices can still reach.
        length = kMaxTextMeshCharacters;
    }

    // Character size and z offset are not part of the request, so changing them reuses the cached
    // layout and only repeats the placing below.
    TextMeshGenerator* entry = GetTextMeshGenerator(
        text.data(), static_cast<int32_t>(length), font, m_Anchor, m_Alignment, m_RichText, false, m_Color, m_FontSize,
        0.0f, m_TabSize, m_LineSpacing, 1.0f, m_FontStyle, kTextMeshEntryLifetime);
    if (entry == nullptr)
    {
        EmptyMesh(mesh);
        HandMeshToRenderer();
        return;
    }

    const Rectf& bounds = entry->bounds;
    // The odd rectangle turns the anchor into an offset. With bounds 30 wide and 10 high that
    // start at y 0, the three columns give x 0, -15 and -30, and the rows give y 0, 5 and 10. The
    // alignment then adds 15 or 30 back, so a middle column with centred lines ends at x 0.
    Vector2f place = GetTextAnchorPoint(*entry, Rectf(0.0f, 0.0f, -bounds.width, 2.0f * bounds.height));
    if (entry->alignment == kTextAlignCenter)
        place.x += bounds.width * 0.5f;
    else if (entry->alignment == kTextAlignRight)
        place.x += bounds.width;

    // Scale (s, -s, s), then the translation (s x, s y, z offset).
    const float s = m_CharacterSize * font->GetImpl().m_PixelScale;
    const auto transform = [&](const Vector3f& p) {
        return Vector3f(s * p.x + s * place.x, -s * p.y + s * place.y, s * p.z + m_OffsetZ);
    };

    const size_t vertexCount = entry->vertices.size();
    dynamic_array<uint16_t> indices(kMemTempAlloc);
    // Zero quads count as success in FillQuadIndices, so the vertex count is tested as well.
    if (!FillQuadIndices(*entry, indices, 0) || vertexCount == 0)
    {
        EmptyMesh(mesh);
        HandMeshToRenderer();
        return;
    }

    dynamic_array<Vector3f> positions(kMemTempAlloc);
    dynamic_array<ColorRGBA32> colors(kMemTempAlloc);
    dynamic_array<Vector2f> uvs(kMemTempAlloc);
    positions.resize_uninitialized(vertexCount);
    colors.resize_uninitialized(vertexCount);
    uvs.resize_uninitialized(vertexCount);
    for (size_t v = 0; v < vertexCount; ++v)
    {
        const TextLayoutVertex& from = entry->vertices[v];
        positions[v] = transform(from.position);
        colors[v] = from.color;
        uvs[v] = from.uv;
    }

    mesh.Clear(false);
    mesh.SetSubMeshCount(0);
    mesh.SetVertices(positions.data(), vertexCount);
    mesh.SetColors32(colors.data(), vertexCount);
    mesh.SetUv(0, &uvs.data()->x, 2, vertexCount);
    const int32_t subMeshCount = static_cast<int32_t>(entry->glyphCounts.size());
    mesh.SetSubMeshCount(std::max(subMeshCount, 1), false);
    int32_t before = 0;
    for (int32_t k = 0; k < subMeshCount; ++k)
    {
        const int32_t quads = entry->glyphCounts[k];
        // All sub-meshes share one vertex array and take consecutive slices of the indices: with
        // counts 3 and 2, the first takes indices 0 to 17 and the second 18 to 29.
        mesh.SetIndices(indices.data() + static_cast<size_t>(before) * 6, static_cast<size_t>(quads) * 6, k,
                        MeshTopology::Triangles, MeshIndexFlags::kIndices16, 0);
        before += quads;
    }

    const Vector3f a = transform(Vector3f(bounds.x, bounds.y, 0.0f));
    const Vector3f b = transform(Vector3f(bounds.x + bounds.width, bounds.y + bounds.height, 0.0f));
    // The y scale is negative, so the transformed corners swap order and have to be sorted before
    // the centre and half size are taken.
    const Vector3f low(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
    const Vector3f high(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
    mesh.SetBounds(AABB((low + high) * 0.5f, (high - low) * 0.5f));
    HandMeshToRenderer();
}

// The paths for an empty text come here too, so the renderer gets the emptied mesh. Without a game
// object or a MeshRenderer nothing happens.
void TextMesh::HandMeshToRenderer()
{
    if (GameObject* gameObject = GetGameObjectPtr())
        if (MeshRenderer* renderer = gameObject->QueryComponent<MeshRenderer>())
            renderer->SetMeshID(m_Mesh != nullptr ? m_Mesh->GetInstanceID() : 0);
}

// Rebuild may create mesh objects, so the components are collected before the first one is
// rebuilt. Cached layouts keep their old texture coordinates, so after an atlas change the cache
// has to be flushed before this call.
void RebuildAllTextMeshes()
{
    dynamic_array<Object*> meshes(kMemTempAlloc);
    FindObjectsOfType(TextMesh::GetTypeStatic(), meshes);
    for (Object* object : meshes)
        static_cast<TextMesh*>(object)->Rebuild();
}
} // namespace TextRendering
