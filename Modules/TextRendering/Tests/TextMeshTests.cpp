/*
 * Lays text out through TextMesh components and checks the mesh each one fills against the cached
 * generator entry for the same settings. The first fixture makes the labels and destroys them
 * before its base flushes the cache and tears the fonts down. The second registers the module
 * around each test, so that the frame-end, quit, device and atlas-rebuild callbacks are live.
 * Several tests write a component's fields directly and then call Rebuild, since a plain field
 * write lays nothing out. Entry counts are compared exactly, so one extra request with other
 * settings breaks them.
 */
#include "Modules/TextRendering/Tests/TextTestSupport.h"

#include "Modules/TextRendering/TextMesh.h"
#include "Modules/TextRendering/TextMeshGenerator.h"
#include "Modules/TextRendering/TextRenderingModule.h"
#include "Modules/TextRendering/TextRenderingNotifications.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ITextRendering.h"
#include "Runtime/BaseClasses/PlayerLoopCallbacks.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Utilities/ModuleRegistry.h"

#include <cmath>
#include <string>

using namespace TextRendering;
using namespace TextTests;

namespace TextMeshTests
{
// Keeps the game objects behind the text meshes a test makes; the tests hold references to the
// components, which end with TearDown.
class TextMeshRebuild : public TextCacheTest
{
protected:
    void TearDown() override
    {
        // The labels go first, because their components still use fonts and cache entries that the
        // base class is about to release.
        for (GameObject* go : m_Objects)
            DestroyObjectHighLevel(go);
        m_Objects.clear();
        TextCacheTest::TearDown();
    }

    // Builds a label ready to inspect: no Rebuild call is needed after it, because SetText lays
    // the text out itself.
    TextMesh& MakeTextMesh(Font& font, const char* text)
    {
        // The null pointer ends the list, as no count is passed. TextMesh is added later, once the
        // MeshRenderer that draws its mesh exists.
        static const char* const kComponents[] = {"Transform", "MeshRenderer", nullptr};
        GameObject& go = CreateGameObjectWithComponents("Label", true, 0, kComponents);
        // Recorded before the TextMesh is added, so TearDown destroys the object whatever happens
        // next.
        m_Objects.push_back(&go);
        TextMesh* mesh = static_cast<TextMesh*>(AddComponentByName(go, "TextMesh"));
        EXPECT_NE(mesh, nullptr);
        // Setting the font lays out the text a reset component starts with, and setting the text
        // then lays out the wanted one. The first label in an empty cache therefore leaves two
        // entries, which the counting tests rely on.
        mesh->SetFont(&font);
        mesh->SetText(core::string(text));
        return *mesh;
    }

    // The cached entry the text mesh's settings name (a hit).
    static TextMeshGenerator& EntryOf(const TextMesh& mesh, Font& font, size_t length)
    {
        // Widens each byte to one UTF-16 unit, which is right for ASCII text only. A length below
        // the text's own asks for the entry of a cut text.
        std::vector<uint16_t> units(mesh.GetText().c_str(), mesh.GetText().c_str() + length);
        // The arguments have to match the component's own request one for one. A single different
        // value would make a new entry instead of finding the existing one, and the entry counts
        // would go up.
        return *GetTextMeshGenerator(units.data(), static_cast<int32_t>(units.size()), &font, mesh.m_Anchor,
                                     mesh.m_Alignment, mesh.m_RichText, false, mesh.m_Color, mesh.m_FontSize, 0.0f,
                                     mesh.m_TabSize, mesh.m_LineSpacing, 1.0f, mesh.m_FontStyle,
                                     kTextMeshEntryLifetime);
    }

    std::vector<GameObject*> m_Objects;
};

// At namespace scope because the callback is a plain function with no object to count in; a test
// sets it to zero before registering.
int s_AtlasRebuildNotices = 0;

// Counts a mesh's bounds changes: a fixed number a rebuild.
class BoundsCounter : public MeshCallbackUser
{
public:
    void OnMeshDeleted(Mesh&) override {}
    void OnMeshBoundsChanged(Mesh&) override { ++changes; }
    int changes = 0;
};
void CountAtlasRebuildNotice()
{
    ++s_AtlasRebuildNotices;
}
} // namespace TextMeshTests
using namespace TextMeshTests;

// Five drawn letters give 5 x 4 = 20 vertices: "ab" falls in sub-mesh 0 with 8 of them and "cde"
// in sub-mesh 1 with 12. The tags themselves draw nothing.
TEST_F(TextMeshRebuild, VerticesAreTheEntrysScaledAndTurnedWithOneSubMeshAMaterial)
{
    Font& box = MakeBoxFont();
    TextMesh& text = MakeTextMesh(box, "ab<material=1>cde</material>");
    text.m_CharacterSize = 2.0f;
    text.m_OffsetZ = 0.5f;
    text.Rebuild();
    Mesh* mesh = text.GetMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetHideFlags(), kTextMeshMeshHideFlags);
    EXPECT_EQ(text.GetGameObject().QueryComponent<MeshRenderer>()->GetMeshID(), mesh->GetInstanceID());

    // Taken before the entry is asked for, so the next check can tell a hit from a newly made
    // entry.
    const size_t cached = GetTextMeshGeneratorCount();
    TextMeshGenerator& entry = EntryOf(text, box, text.GetText().size());
    EXPECT_EQ(GetTextMeshGeneratorCount(), cached) << "the text mesh's own request was a hit";
    // Layout units become mesh units through the character size and the font's pixel scale
    // together; the depth offset is added unscaled.
    const float s = 2.0f * box.GetImpl().m_PixelScale;
    const Vector2f place =
        GetTextAnchorPoint(entry, Rectf(0.0f, 0.0f, -entry.bounds.width, 2.0f * entry.bounds.height));
    const dynamic_array<Vector3f> positions = mesh->GetVertices();
    ASSERT_EQ(positions.size(), entry.vertices.size());
    ASSERT_EQ(positions.size(), 20u);
    // Only the layout's y changes sign. The anchor's shift is added after the flip, so place.y
    // keeps its own sign.
    for (size_t v = 0; v < positions.size(); ++v)
    {
        const Vector3f& p = entry.vertices[v].position;
        EXPECT_FLOAT_EQ(positions[v].x, s * p.x + s * place.x) << v;
        EXPECT_FLOAT_EQ(positions[v].y, -s * p.y + s * place.y) << v;
        EXPECT_FLOAT_EQ(positions[v].z, s * p.z + 0.5f) << v;
    }
    // Two quads before the second sub-mesh take 12 indices of 2 bytes each, so its index data
    // starts at byte 24, and its vertices start at 2 x 4 = 8.
    ASSERT_EQ(mesh->GetSubMeshCount(), 2);
    EXPECT_EQ(mesh->GetSubMesh(0).firstByte, 0u);
    EXPECT_EQ(mesh->GetSubMesh(0).indexCount, 12u);
    EXPECT_EQ(mesh->GetSubMesh(1).firstByte, 6u * 2u * sizeof(uint16_t)) << "index 6 x the quads before it";
    EXPECT_EQ(mesh->GetSubMesh(1).indexCount, 18u);
    EXPECT_EQ(mesh->GetSubMesh(1).firstVertex, 8u);
    EXPECT_EQ(mesh->GetSubMesh(1).vertexCount, 12u);
    dynamic_array<uint32_t> second(kMemTempAlloc);
    mesh->GetIndices(second, 1, true);
    ASSERT_EQ(second.size(), 18u);
    // The indices read back count from the mesh's first vertex, not the sub-mesh's: the first quad
    // of "cde" uses vertices 8 to 11.
    EXPECT_EQ(second[0], 9u);
    EXPECT_EQ(second[2], 8u);
    EXPECT_EQ(second[4], 11u);

    const AABB& bounds = mesh->GetBounds();
    // The mesh's bounds follow the entry's layout box, moved by the anchor and scaled. As a centre
    // and half-size, edges at 0 and 100 would give 50 and 50.
    const float left = s * (entry.bounds.x + place.x);
    const float right = s * (entry.bounds.x + entry.bounds.width + place.x);
    EXPECT_FLOAT_EQ(bounds.m_Center.x, (left + right) / 2.0f);
    EXPECT_FLOAT_EQ(bounds.m_Extent.x, (right - left) / 2.0f);
    EXPECT_FLOAT_EQ(bounds.m_Extent.y, s * entry.bounds.height / 2.0f);
    EXPECT_FLOAT_EQ(bounds.m_Center.z, 0.5f);
}

TEST_F(TextMeshRebuild, TheAnchorPutsTheTextsBoxAtTheOrigin)
{
    Font& box = MakeBoxFont();
    // An anchor counts columns first: anchor % 3 is the column and anchor / 3 the row. Anchor 6 is
    // column 0, row 2, so the box lies right of and above the origin, its centre at (+1, +1)
    // half-sizes.
    struct Case
    {
        int32_t anchor;
        int32_t alignment;
        float centerX; // in halves of the box's width from the origin
        float centerY; // in halves of its height
    };
    // The last two cases pair an anchor with an alignment of another column, which shows that
    // alignment does not move the box.
    const Case cases[] = {
        {0, 0, 1.0f, -1.0f}, {4, 1, 0.0f, 0.0f}, {8, 2, -1.0f, 1.0f}, {2, 0, -1.0f, -1.0f}, {6, 1, 1.0f, 1.0f},
    };
    TextMesh& text = MakeTextMesh(box, "abc");
    for (const Case& c : cases)
    {
        text.m_Anchor = c.anchor;
        text.m_Alignment = c.alignment;
        text.Rebuild();
        const AABB& b = text.GetMesh()->GetBounds();
        // An absolute tolerance is used because the centred case expects 0, where a comparison in
        // units of float precision leaves almost no room for rounding.
        EXPECT_NEAR(b.m_Center.x, c.centerX * b.m_Extent.x, 1e-4f) << "anchor " << c.anchor;
        EXPECT_NEAR(b.m_Center.y, c.centerY * b.m_Extent.y, 1e-4f) << "anchor " << c.anchor;
    }
}

// The error names the uncut length, while the mesh and the cache entry hold just the first
// kMaxTextMeshCharacters characters.
TEST_F(TextMeshRebuild, ATextOverTheLimitIsCutWithAnErrorAndAnEmptyTextEmptiesTheMesh)
{
    Font& box = MakeBoxFont();
    const std::string longText(20000, 'a');
    TextMesh& text = MakeTextMesh(box, longText.c_str());
    EXPECT_TRUE(m_Log.HasEntryContaining("String too long for TextMesh (length 20000). Cutting off characters."));
    EXPECT_EQ(text.GetMesh()->GetVertexCount(), kMaxTextMeshCharacters * 4);
    // Asking with the cut length has to hit: the count of 2 checked next would otherwise be 3.
    EXPECT_EQ(EntryOf(text, box, kMaxTextMeshCharacters).text.size(), static_cast<size_t>(kMaxTextMeshCharacters));
    EXPECT_EQ(GetTextMeshGeneratorCount(), 2u) << "\"Hello World\" of the reset, then the cut text";

    // An empty text keeps the mesh object and its link to the renderer and drops only the
    // vertices.
    text.SetText(core::string(""));
    EXPECT_EQ(text.GetMesh()->GetVertexCount(), 0);
    EXPECT_EQ(text.GetGameObject().QueryComponent<MeshRenderer>()->GetMeshID(), text.GetMesh()->GetInstanceID());
}

// Runs each test with the module registered and initialised, on top of the labels and cache of the
// base fixture.
class TextRenderingModuleHooks : public TextMeshRebuild
{
protected:
    void SetUp() override
    {
        TextMeshRebuild::SetUp();
        // Starts from a cleaned-up state, so that the hooks a test sees come from the registration
        // below.
        CleanupModules();
        // Registered twice: the second entry's initialise and clean-up find the flag and do nothing.
        RegisterModule_TextRendering();
        RegisterModule_TextRendering();
        InitializeModules();
    }
    void TearDown() override
    {
        // The module's callbacks go before the labels, fonts and device they act on.
        CleanupModules();
        TextMeshRebuild::TearDown();
    }
};

TEST_F(TextRenderingModuleHooks, StartUpPublishesTheInterfaceAndHooksAndShutdownTakesThemBack)
{
    ITextRendering* module = GetTextRenderingModule();
    ASSERT_NE(module, nullptr);
    EXPECT_TRUE(IsModuleLoaded_TextRendering());
    EXPECT_EQ(GetPlayerLoopStepTable().hooks.cleanupCachedData, &PurgeExpiredTextMeshGenerators);

    Font& dejaVu = MakeDejaVu(16);
    const std::vector<uint16_t> units = Utf16(u"Width of a line");
    // The widths run from nothing to far past the end of the line. The font's own answer is the
    // reference, so this checks that the interface passes every argument through unchanged.
    for (const float width : {0.0f, 5.0f, 33.0f, 60.5f, 1000.0f})
        EXPECT_EQ(module->GetCharacterIndexAtWidth(dejaVu, units.data(), static_cast<int32_t>(units.size()), 0, 0,
                                                   width),
                  static_cast<uint32_t>(dejaVu.GetCharacterIndexAtWidth(units.data(), static_cast<int32_t>(units.size()),
                                                                        0, 0, width)))
            << width;

    // Through the interface: an entry, its caret and its flush.
    TextMeshGenerator* entry = module->GetTextMeshGenerator(units.data(), 5, &dejaVu, 0, 0, false, true,
                                                            ColorRGBA32(255, 255, 255, 255), 0, 0.0f, 4.0f, 1.0f, 1.0f,
                                                            0, 1);
    ASSERT_NE(entry, nullptr);
    // A round trip: the position of caret 3 has to lead back to index 3.
    EXPECT_EQ(module->GetCursorIndex(*entry, Rectf(), module->GetCursorPosition(*entry, Rectf(), 3)), 3);
    // The entry is now two frames old against a lifetime of 1, so the hook purges it and the
    // pointer above may not be used again.
    NextFrame();
    NextFrame();
    GetPlayerLoopStepTable().hooks.cleanupCachedData();
    EXPECT_EQ(GetTextMeshGeneratorCount(), 0u) << "the end-of-frame hook purged the entry of lifetime 1";
    module->GetTextMeshGenerator(units.data(), 5, &dejaVu, 0, 0, false, true, ColorRGBA32(255, 255, 255, 255), 0,
                                 0.0f, 4.0f, 1.0f, 1.0f, 0, 1);
    // The entry just made has a fresh age, so only a full flush can remove it.
    GetGlobalCallbacks().playerQuitting.Invoke();
    EXPECT_EQ(GetTextMeshGeneratorCount(), 0u) << "the player's clean-up flushes";

    // The interface pointer taken at the start is not used past this call.
    CleanupModules();
    EXPECT_EQ(GetTextRenderingModule(), nullptr);
    EXPECT_FALSE(IsModuleLoaded_TextRendering());
    EXPECT_EQ(GetPlayerLoopStepTable().hooks.cleanupCachedData, nullptr);
    // The cache's free functions work without the module. This entry is there to survive the two
    // device callbacks below; the base TearDown flushes it.
    GetTextMeshGenerator(units.data(), 5, &dejaVu, 0, 0, false, true, ColorRGBA32(255, 255, 255, 255), 0, 0.0f, 4.0f,
                         1.0f, 1.0f, 0, 1);
    m_Device.ReloadGraphicsResources(kGfxReloadTextures);
    GetGfxDeviceReleasingCallbacks().Invoke();
    EXPECT_EQ(GetTextMeshGeneratorCount(), 1u) << "the device callbacks went with the module";
    // A second clean-up has to be harmless, as TearDown runs yet another.
    CleanupModules();
    EXPECT_EQ(GetTextRenderingModule(), nullptr);
}

// Covers two separate paths, a reload of the device's textures and the release of the device; both
// have to empty the cache.
TEST_F(TextRenderingModuleHooks, RecreatedGraphicsResourcesResetEveryDynamicAtlasAndLeaveNoEntry)
{
    Font& dejaVu = MakeDejaVu(16);
    const std::vector<uint16_t> units = Utf16(u"Q");
    ASSERT_TRUE(dejaVu.GetImpl().CacheFontForText(units.data(), 1, 16, 0, 1.0f));
    ASSERT_NE(Find(dejaVu, 'Q', 16), nullptr);
    TextMeshGenerator* entry = GetTextMeshGenerator(units.data(), 1, &dejaVu, 0, 0, false, false,
                                                    ColorRGBA32(255, 255, 255, 255), 0, 0.0f, 4.0f, 1.0f, 1.0f, 0, 5);
    ASSERT_NE(entry, nullptr);
    // Drawn twice, after which the entry holds two device buffers. Checking for 2 here gives the
    // later count of 0 its meaning.
    RenderTextMeshGenerator(*entry, m_Device, 0x19, 0);
    RenderTextMeshGenerator(*entry, m_Device, 0x19, 0);
    ASSERT_EQ(m_Device.LiveCount(), 2u);

    m_Device.ReloadGraphicsResources(kGfxReloadTextures);
    EXPECT_EQ(Find(dejaVu, 'Q', 16), nullptr) << "the atlas started again, empty";
    EXPECT_EQ(GetTextMeshGeneratorCount(), 0u);
    EXPECT_EQ(m_Device.LiveCount(), 0u) << "the entry's own buffers went back to the device";

    // Asked for again because the reload destroyed the earlier entry, leaving the old pointer
    // dangling.
    entry = GetTextMeshGenerator(units.data(), 1, &dejaVu, 0, 0, false, false, ColorRGBA32(255, 255, 255, 255), 0,
                                 0.0f, 4.0f, 1.0f, 1.0f, 0, 5);
    RenderTextMeshGenerator(*entry, m_Device, 0x19, 0);
    RenderTextMeshGenerator(*entry, m_Device, 0x19, 0);
    ASSERT_EQ(m_Device.LiveCount(), 2u);
    GetGfxDeviceReleasingCallbacks().Invoke();
    EXPECT_EQ(GetTextMeshGeneratorCount(), 0u);
    EXPECT_EQ(m_Device.LiveCount(), 0u) << "a device about to go gets its buffers back";
}

// Glyphs move when the atlas is rebuilt, so cached entries and finished meshes both hold outdated
// texture coordinates until they are laid out again.
TEST_F(TextRenderingModuleHooks, ARebuiltAtlasFlushesTheCacheAndLaysEveryTextMeshOutAgain)
{
    Font& dejaVu = MakeDejaVu(40);
    TextMesh& first = MakeTextMesh(dejaVu, "Hello");
    TextMesh& second = MakeTextMesh(dejaVu, "World");
    // Each text mesh's reset text and its own text; the reset text's entries are a hit for the second.
    const size_t before = GetTextMeshGeneratorCount();
    ASSERT_EQ(before, 3u);

    BoundsCounter counters[2];
    first.GetMesh()->AddCallbackUser(counters[0]);
    second.GetMesh()->AddCallbackUser(counters[1]);
    first.Rebuild();
    // Measured rather than written down, so the test does not depend on how many times one rebuild
    // reports its bounds. The second counter starts at zero and is held to the same number.
    const int perRebuild = counters[0].changes;
    ASSERT_GT(perRebuild, 0);
    counters[0].changes = 0;

    s_AtlasRebuildNotices = 0;
    GetFontTextureRebuiltCallbacks().Register(&CountAtlasRebuildNotice);
    std::string many;
    // 26 capitals at size 64, beside the glyphs of size 40 already cached, are meant to outgrow
    // the atlas; the notice count confirms that they did.
    for (char c = 'A'; c <= 'Z'; ++c)
        many += c;
    const std::vector<uint16_t> big(many.begin(), many.end());
    EXPECT_TRUE(dejaVu.GetImpl().CacheFontForText(big.data(), static_cast<int32_t>(big.size()), 64, 0, 1.0f));
    // Unregistered before the next ASSERT, which returns from the test on failure and would leave
    // the callback in place.
    GetFontTextureRebuiltCallbacks().Unregister(&CountAtlasRebuildNotice);
    ASSERT_GE(s_AtlasRebuildNotices, 1) << "the atlas was rebuilt";

    // "Hello" and "World" come back; the reset text belongs to no live label any more, so its
    // entry does not.
    EXPECT_EQ(GetTextMeshGeneratorCount(), 2u) << "flushed, then one entry a live text mesh";
    EXPECT_EQ(counters[0].changes, perRebuild) << "each text mesh rebuilt once";
    EXPECT_EQ(counters[1].changes, perRebuild);
    // The counters live on this function's stack but the meshes last until TearDown, so they are
    // detached here.
    first.GetMesh()->RemoveCallbackUser(counters[0]);
    second.GetMesh()->RemoveCallbackUser(counters[1]);
    for (TextMesh* text : {&first, &second})
    {
        // A hit on the entry made after the flush, as the count at the end confirms; its
        // coordinates are those of the new atlas.
        TextMeshGenerator& entry = EntryOf(*text, dejaVu, text->GetText().size());
        dynamic_array<float> uvs(kMemTempAlloc);
        uvs.resize_uninitialized(static_cast<size_t>(text->GetMesh()->GetVertexCount()) * 2);
        text->GetMesh()->GetUvs(0, uvs.data(), 2);
        ASSERT_EQ(uvs.size(), entry.vertices.size() * 2);
        // Two floats a vertex: vertex 3 has its u at index 6 and its v at index 7.
        for (size_t v = 0; v < entry.vertices.size(); ++v)
        {
            EXPECT_FLOAT_EQ(uvs[v * 2], entry.vertices[v].uv.x);
            EXPECT_FLOAT_EQ(uvs[v * 2 + 1], entry.vertices[v].uv.y);
        }
        const CharacterInfo* glyph = Find(dejaVu, static_cast<uint8_t>(text->GetText()[0]), 40);
        ASSERT_NE(glyph, nullptr) << "the text mesh's glyphs are in the rebuilt atlas";
    }
    EXPECT_EQ(GetTextMeshGeneratorCount(), 2u);
}

// Bad values go straight into the fields, and the rebuild has to cope with them: the tab draws no
// quad, so "a" and "b" always give 2 x 4 = 8 vertices.
TEST_F(TextMeshRebuild, StoredSettingsOutsideTheirRangesStillBuildAMesh)
{
    Font& box = MakeBoxFont();
    TextMesh& text = MakeTextMesh(box, "a\tb");
    struct Case
    {
        const char* name;
        float tabSize;
        int32_t anchor;
        int32_t alignment;
        int32_t fontSize;
    };
    // Each row sets all four fields, so nothing carries over from the row before. 3.0e38 is close
    // to the largest float, so merely doubling it gives infinity; -7 % 3 is -1 in C++, a column
    // that does not exist.
    const Case cases[] = {
        {"a tab size that is not a number", std::nanf(""), 0, 0, 0},
        {"a huge tab size", 3.0e38f, 0, 0, 0},
        {"a negative tab size", -4.0f, 0, 0, 0},
        {"an anchor and an alignment out of range", 4.0f, -7, 12, 0},
        {"a font size far over the cap", 4.0f, 40, 3, 1 << 30},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        text.m_TabSize = c.tabSize;
        text.m_Anchor = c.anchor;
        text.m_Alignment = c.alignment;
        text.m_FontSize = c.fontSize;
        text.Rebuild();
        EXPECT_EQ(text.GetMesh()->GetVertexCount(), 8) << "a quad each for 'a' and 'b'";
        EXPECT_TRUE(text.GetMesh()->IndicesWithinVertexCount(8));
    }
}
