/*
 * Draws a string as glyph quads and measures it for layout, with one text generator for drawing
 * and a second for measuring. Setters store a value and mark vertices or layout dirty.
 * UpdateGeometry then keeps the drawn mesh if it still holds, else sends the generator's quads
 * straight to the renderer, else falls back to the base's builder, which OnPopulateMesh fills.
 * These steps share the generation and snap of the drawn mesh, and a flag saying that the
 * generator is already populated. The text is tracked for font texture changes from OnEnable to
 * OnDisable.
 */
#include "ScriptAPI/UI/Text.h"

#include "ScriptAPI/Core/Resources.h"
#include "ScriptAPI/UI/CanvasUpdateRegistry.h"

#include "Runtime/ScriptingTypes/ScriptBindingRecords.h"

#include <algorithm>
#include <cstring>
#include <typeinfo>

namespace QuarnEngine::UI
{
using ScriptRuntime::Ref;

namespace TextCpp
{
bool Alive(const Ref<QuarnEngine::Object>& object)
{
    return static_cast<bool>(object);
}

// The first vertex's position once the mesh has made the placement the quads still want of it (the
// same float operations as the mesh's).
Vector3 FirstPlacedPosition(const ScriptBindingRecords::MeshQuadVertices& quads)
{
    // The vertices come as raw memory with the position at the start of each, so the first is
    // copied out bytewise.
    Vector3 first;
    std::memcpy(&first, quads.vertices, sizeof(first));
    if (quads.placement == ScriptBindingRecords::kQuadsAsGiven)
        return first;
    // The offset is added before the mirroring. With y 10 and an offset of -30 the mirrored result
    // is 20; mirroring first would give -40.
    const float y = first.y + quads.placementOffset[1];
    first.x = first.x + quads.placementOffset[0];
    first.y = quads.placement == ScriptBindingRecords::kQuadsMovedAndMirrored ? -y : y;
    return first;
}
} // namespace TextCpp

// Font data and text are set before the base's Ctor runs, because the getters and setters here use
// m_FontData without a null test.
void Text::Ctor()
{
    m_FontData = FontData::get_defaultFontData();
    m_Text = System::String::Empty();
    m_TempVerts = System::Array<UIVertex>::New(4);
    MaskableGraphic::Ctor();
    // The legacy form would rule out both the direct quads and the reuse of a drawn mesh.
    set_useLegacyMeshGeneration(false);
}

// Made on first use, with the length of the text at that moment passed to the constructor. Later
// texts of other lengths use the same generator.
Ref<TextGenerator> Text::get_cachedTextGenerator()
{
    if (m_TextCache.IsNull())
    {
        const int32_t length = m_Text.IsNull() ? 0 : m_Text->GetLength();
        m_TextCache = length != 0 ? ScriptRuntime::New<TextGenerator>(length) : ScriptRuntime::New<TextGenerator>();
    }
    return m_TextCache;
}

// Kept apart from the drawing generator, so that measuring with other extents does not replace the
// result and last string that DrawnMeshIsCurrent compares.
Ref<TextGenerator> Text::get_cachedTextGeneratorForLayout()
{
    if (m_TextCacheForLayout.IsNull())
        m_TextCacheForLayout = ScriptRuntime::New<TextGenerator>();
    return m_TextCacheForLayout;
}

// Glyphs are sampled from the font's texture, so that comes first. The text's own material
// supplies the texture only when the font, its material or its texture is gone, and the base's
// texture is the last resort.
Ref<Texture> Text::get_mainTexture()
{
    Ref<Font> font = get_font();
    if (TextCpp::Alive(font))
    {
        Ref<Material> material = font->get_material();
        if (TextCpp::Alive(material))
        {
            Ref<Texture> texture = material->get_mainTexture();
            if (TextCpp::Alive(texture))
                return texture;
        }
    }
    if (TextCpp::Alive(m_Material))
        return m_Material->get_mainTexture();
    return MaskableGraphic::get_mainTexture();
}

void Text::set_font(Ref<Font> value)
{
    if (Object::op_Equality(get_font(), value))
        return;
    // Untracked while get_font still returns the old font and tracked again once the new one is
    // stored, so each tracker call sees the font it concerns.
    FontUpdateTracker::UntrackText(Ref<Text>(this));
    m_FontData->set_font(value);
    FontUpdateTracker::TrackText(Ref<Text>(this));
    SetAllDirty();
}

Ref<System::String> Text::get_text()
{
    return m_Text.IsNull() ? System::String::Empty() : m_Text;
}

void Text::set_text(Ref<System::String> value)
{
    // Null and empty count as the same text: replacing one with the other marks nothing, and an
    // empty string is what gets stored.
    if (System::String::IsNullOrEmpty(value.Get()))
    {
        if (System::String::IsNullOrEmpty(m_Text.Get()))
            return;
        m_Text = System::String::Empty();
        SetVerticesDirty();
        return;
    }
    // Compares contents, so a different string object with the same characters causes no rebuild.
    if (!m_Text.IsNull() && m_Text->View() == value->View())
        return;
    m_Text = value;
    SetVerticesDirty();
    SetLayoutDirty();
}

// Common path of the font setters: an equal value returns before anything is marked, so setting a
// property every frame to what it already is costs no rebuild. The reference points into
// m_FontData, which must not be null.
template <class T> void Text::SetFontValue(T& stored, T value, bool marksLayout)
{
    if (stored == value)
        return;
    stored = value;
    SetVerticesDirty();
    if (marksLayout)
        SetLayoutDirty();
}

void Text::set_supportRichText(bool value)
{
    SetFontValue(m_FontData->m_RichText, value, true);
}
void Text::set_resizeTextForBestFit(bool value)
{
    SetFontValue(m_FontData->m_BestFit, value, true);
}
void Text::set_resizeTextMinSize(int32_t value)
{
    SetFontValue(m_FontData->m_MinSize, value, true);
}
void Text::set_resizeTextMaxSize(int32_t value)
{
    SetFontValue(m_FontData->m_MaxSize, value, true);
}
void Text::set_alignment(TextAnchor value)
{
    SetFontValue(m_FontData->m_Alignment, value, true);
}
// The one font setter here that marks only the vertices.
void Text::set_alignByGeometry(bool value)
{
    SetFontValue(m_FontData->m_AlignByGeometry, value, false);
}
void Text::set_fontSize(int32_t value)
{
    SetFontValue(m_FontData->m_FontSize, value, true);
}
void Text::set_horizontalOverflow(HorizontalWrapMode value)
{
    SetFontValue(m_FontData->m_HorizontalOverflow, value, true);
}
void Text::set_verticalOverflow(VerticalWrapMode value)
{
    SetFontValue(m_FontData->m_VerticalOverflow, value, true);
}
void Text::set_lineSpacing(float value)
{
    SetFontValue(m_FontData->m_LineSpacing, value, true);
}
void Text::set_fontStyle(FontStyle value)
{
    SetFontValue(m_FontData->m_FontStyle, value, true);
}

// Gives how many generator pixels make one canvas unit. A dynamic font is rasterised at the size
// needed, so the canvas scale applies. Any other font has glyphs of one size that are scaled when
// drawn: font size 32 shown at text size 16 gives 2, and the vertices are then multiplied by 0.5.
float Text::get_pixelsPerUnit()
{
    Ref<Canvas> canvas = get_canvas();
    if (!TextCpp::Alive(canvas))
        return 1.0f;
    Ref<Font> font = get_font();
    if (!TextCpp::Alive(font) || font->get_dynamic())
        return canvas->get_scaleFactor();
    // Keeps the quotient positive, as callers divide by the result.
    if (m_FontData->m_FontSize <= 0 || font->get_fontSize() <= 0)
        return 1.0f;
    return static_cast<float>(font->get_fontSize()) / static_cast<float>(m_FontData->m_FontSize);
}

void Text::OnEnable()
{
    MaskableGraphic::OnEnable();
    // The font texture may have changed while the text was disabled and untracked, so the old
    // glyph coordinates are not relied on.
    get_cachedTextGenerator()->Invalidate();
    FontUpdateTracker::TrackText(Ref<Text>(this));
}

void Text::OnDisable()
{
    FontUpdateTracker::UntrackText(Ref<Text>(this));
    MaskableGraphic::OnDisable();
    m_DrawnGeneration = 0; // the renderer was cleared
}

// True only if generating again would give the mesh the renderer already has. It asks the
// generator without populating it, and a generation of 0 means that no drawn mesh can be kept.
bool Text::DrawnMeshIsCurrent()
{
    Ref<TextGenerator> generator = get_cachedTextGenerator();
    // The cheap tests first: a rebuild after a text change ends at the first.
    if (m_DrawnGeneration == 0 || generator->GetGeneration() != m_DrawnGeneration || generator->vertsFilled ||
        !System::String::Equals(get_text().Get(), generator->lastString.Get()) || get_useLegacyMeshGeneration())
        return false;
    Ref<RectTransform> rect = get_rectTransform();
    const Rect r = rect->get_rect();
    // Written as a negated test so that a NaN width or height fails it too, which a plain "less
    // than zero" would let through.
    if (!(r.get_width() >= 0.0f && r.get_height() >= 0.0f) ||
        generator->WouldGenerate(get_text(), GetGenerationSettings(r.get_size())))
        return false;
    // A pixel-perfect canvas snaps by where the text stands, which may have moved.
    ScriptBindingRecords::MeshQuadVertices quads{};
    if (generator->QuadsToPlaceView(quads) && quads.vertexCount > 0 &&
        SnapOffset(TextCpp::FirstPlacedPosition(quads), 1.0f / get_pixelsPerUnit()) != m_DrawnSnap)
        return false;
    // A modifier added since would rewrite the mesh.
    return !HasMeshModifier();
}

void Text::UpdateGeometry()
{
    // Without a font the method leaves the renderer's mesh and the recorded generation as they
    // are.
    if (!TextCpp::Alive(get_font()) || DrawnMeshIsCurrent())
        return;
    // Forgotten before drawing, so a path that ends without a reusable mesh cannot leave the old
    // generation standing for it.
    m_DrawnGeneration = 0;
    if (!DrawGeneratedQuads())
        MaskableGraphic::UpdateGeometry();
    Ref<TextGenerator> generator = get_cachedTextGenerator();
    // Only a mesh made from the generator's vertices alone (no modifier, not the legacy form, a drawable
    // rectangle) stands for its generation; the next rebuild checks those again before it keeps it.
    if (!get_useLegacyMeshGeneration() && !WasMeshModified() && !generator->vertsFilled)
        m_DrawnGeneration = generator->GetGeneration();
}

// Called when the font's texture was rebuilt, which moves glyphs within it and makes the generated
// texture coordinates stale.
void Text::FontTextureChanged()
{
    if (!Ref<QuarnEngine::Object>(this))
        return;
    // Populating the generator can itself make the font rebuild its texture. Both generating
    // methods raise this flag meanwhile, so that the callback does not invalidate the result being
    // made.
    if (m_DisableFontTextureRebuiltCallback)
        return;
    get_cachedTextGenerator()->Invalidate();
    if (!IsActive())
        return;
    // While the registry is rebuilding, the text is redrawn at once instead of being marked for a
    // rebuild in the middle of one.
    if (CanvasUpdateRegistry::IsRebuildingGraphics() || CanvasUpdateRegistry::IsRebuildingLayout())
        UpdateGeometry();
    else
        SetAllDirty();
}

void Text::AssignDefaultFont()
{
    // Goes through set_font, so tracking moves to the default font and everything is marked dirty.
    set_font(Resources::GetBuiltinResource<Font>(System::String::FromUtf8(kDefaultFontName)));
}

TextGenerationSettings Text::GetGenerationSettings(Vector2 extents)
{
    TextGenerationSettings settings{};
    settings.generationExtents = extents;
    Ref<Font> font = get_font();
    // Sizes are meaningful only for a dynamic font. For others they stay 0, and get_pixelsPerUnit
    // accounts for the text size instead.
    if (TextCpp::Alive(font) && font->get_dynamic())
    {
        settings.fontSize = m_FontData->m_FontSize;
        settings.resizeTextMinSize = m_FontData->m_MinSize;
        settings.resizeTextMaxSize = m_FontData->m_MaxSize;
    }
    settings.textAnchor = m_FontData->m_Alignment;
    settings.alignByGeometry = m_FontData->m_AlignByGeometry;
    settings.scaleFactor = get_pixelsPerUnit();
    settings.color = get_color();
    settings.font = font;
    settings.pivot = get_rectTransform()->get_pivot();
    settings.richText = m_FontData->m_RichText;
    settings.lineSpacing = m_FontData->m_LineSpacing;
    settings.fontStyle = m_FontData->m_FontStyle;
    settings.resizeTextForBestFit = m_FontData->m_BestFit;
    settings.updateBounds = false;
    settings.horizontalOverflow = m_FontData->m_HorizontalOverflow;
    settings.verticalOverflow = m_FontData->m_VerticalOverflow;
    settings.generateOutOfBounds = false;
    return settings;
}

// The nine anchors run row by row from the upper left, so the remainder by 3 picks the column and
// the quotient the row. Value 5 gives column 2 and row 1, the pivot (1, 0.5). Values outside 0 to
// 8 give (0, 0), the same as value 6.
Vector2 Text::GetTextAnchorPivot(TextAnchor anchor)
{
    const int32_t value = static_cast<int32_t>(anchor);
    if (value < 0 || value > 8)
        return Vector2{0.0f, 0.0f};
    static constexpr float kColumn[3] = {0.0f, 0.5f, 1.0f};
    static constexpr float kRow[3] = {1.0f, 0.5f, 0.0f};
    return Vector2{kColumn[value % 3], kRow[value / 3]};
}

// Returns the shift that puts the first vertex on a pixel; added to all vertices, it moves the
// text as a whole and keeps glyph spacing. A first x of 21 at 0.5 units per pixel is 10.5; if that
// adjusts to 11, the shift is 0.5.
Vector2 Text::SnapOffset(const Vector3& first, float unitsPerPixel)
{
    const Vector2 firstPoint{first.x * unitsPerPixel, first.y * unitsPerPixel};
    const Vector2 roundingOffset = PixelAdjustPoint(firstPoint) - firstPoint;
    return roundingOffset != Vector2{0.0f, 0.0f} ? roundingOffset : Vector2{0.0f, 0.0f};
}

// Generation for the builder path. The returned pointers lead into the generator's own storage, so
// they must be used before it is populated again.
Text::GeneratedVertices Text::GenerateVertices(Vector2 extents)
{
    m_DisableFontTextureRebuiltCallback = true;
    Ref<TextGenerator> generator = get_cachedTextGenerator();
    // The population DrawGeneratedQuads made stands (populating again would log its errors twice).
    if (!m_PopulatedForBuilder)
        generator->PopulateWithErrors(get_text(), GetGenerationSettings(extents), get_gameObject());
    // The flag serves one call only; left set, it would make a later rebuild draw outdated text.
    m_PopulatedForBuilder = false;

    // The generator's placed vertices where it keeps them, or the list a script read (and may have
    // changed) since.
    GeneratedVertices generated;
    generated.placed = generator->PlacedVerticesView(generated.count);
    if (generated.placed == nullptr)
        generated.listed = generator->VerticesView(generated.count);
    generated.unitsPerPixel = 1.0f / get_pixelsPerUnit();
    if (generated.count > 0)
    {
        const Vector3& first = generated.placed != nullptr ? generated.placed[0].position : generated.listed[0].position;
        generated.snap = SnapOffset(first, generated.unitsPerPixel);
        // Recorded for DrawnMeshIsCurrent, which compares it with the snap the text would get now.
        m_DrawnSnap = generated.snap;
    }
    // Whole quads only; a last partial quad is not drawn.
    generated.count -= generated.count % 4;
    m_DisableFontTextureRebuiltCallback = false;
    return generated;
}

// Generation for the direct path: fills the quads with a view of the generator's vertices plus the
// scale and shift to apply to them. False means the caller must use the builder, though the
// generator has been populated by then.
bool Text::GenerateQuads(Vector2 extents, ScriptBindingRecords::MeshQuadVertices& quads)
{
    // Meshes index their vertices with 16 bits, less a margin the canvas keeps: the builder refuses more.
    constexpr int32_t kMaxVertexCount = 65000;
    m_DisableFontTextureRebuiltCallback = true;
    Ref<TextGenerator> generator = get_cachedTextGenerator();
    // The population DrawGeneratedQuads made stands (populating again would log its errors twice).
    if (!m_PopulatedForBuilder)
        generator->PopulateWithErrors(get_text(), GetGenerationSettings(extents), get_gameObject());
    m_PopulatedForBuilder = false;
    const float unitsPerPixel = 1.0f / get_pixelsPerUnit();
    bool drawn = generator->QuadsToPlaceView(quads) && quads.vertexCount > 0;
    if (drawn)
    {
        m_DrawnSnap = SnapOffset(TextCpp::FirstPlacedPosition(quads), unitsPerPixel);
        // Whole quads only; a last partial quad is not drawn.
        quads.vertexCount -= quads.vertexCount % 4;
        quads.scale = unitsPerPixel;
        quads.offset[0] = m_DrawnSnap.x;
        quads.offset[1] = m_DrawnSnap.y;
        // Tested after the trim: 65003 vertices become 65000 and are refused, 64999 become 64996
        // and are drawn, and 3 become 0 and are refused.
        drawn = quads.vertexCount > 0 && quads.vertexCount < kMaxVertexCount;
    }
    m_DisableFontTextureRebuiltCallback = false;
    return drawn;
}

bool Text::DrawGeneratedQuads()
{
    // A derived class may override OnPopulateMesh, which this path bypasses, so only an exact Text
    // may take it.
    if (typeid(*this) != typeid(Text) || get_useLegacyMeshGeneration())
        return false;
    Ref<RectTransform> rect = get_rectTransform();
    if (!TextCpp::Alive(rect))
        return false;
    const Rect r = rect->get_rect();
    if (!(r.get_width() >= 0.0f && r.get_height() >= 0.0f) || HasMeshModifier())
        return false;
    ScriptBindingRecords::MeshQuadVertices quads{};
    if (!GenerateQuads(r.get_size(), quads))
    {
        // Set only here, since the earlier exits return before anything was populated and the
        // builder must then populate for itself.
        m_PopulatedForBuilder = true;
        return false;
    }
    // The generator's quads lack these values, so every vertex gets those of the plain UI vertex,
    // fetched once.
    static const UIVertex s_Plain = UIVertex::get_simpleVert();
    quads.normal[0] = s_Plain.normal.x;
    quads.normal[1] = s_Plain.normal.y;
    quads.normal[2] = s_Plain.normal.z;
    quads.tangent[0] = s_Plain.tangent.x;
    quads.tangent[1] = s_Plain.tangent.y;
    quads.tangent[2] = s_Plain.tangent.z;
    quads.tangent[3] = s_Plain.tangent.w;
    quads.texCoord1[0] = s_Plain.uv1.x;
    quads.texCoord1[1] = s_Plain.uv1.y;
    DrawQuads(quads);
    return true;
}

void Text::OnPopulateMesh(Ref<VertexHelper> toFill)
{
    if (!TextCpp::Alive(get_font()))
        return;
    const GeneratedVertices generated = GenerateVertices(get_rectTransform()->get_rect().get_size());
    // Cleared after generating, so with no whole quad to draw the helper is left empty.
    toFill->Clear();
    if (generated.count == 0)
        return;
    if (generated.placed != nullptr)
        toFill->AddScaledUIVertexQuads(generated.placed, generated.count, generated.unitsPerPixel, generated.snap);
    else
        toFill->AddScaledUIVertexQuads(generated.listed, generated.count, generated.unitsPerPixel, generated.snap);
}

float Text::get_preferredWidth()
{
    // Zero extents put no width limit on the measurement. The generator answers in pixels: 200 at
    // 2 pixels per unit is a preferred width of 100.
    const TextGenerationSettings settings = GetGenerationSettings(Vector2{0.0f, 0.0f});
    return get_cachedTextGeneratorForLayout()->GetPreferredWidth(m_Text, settings) / get_pixelsPerUnit();
}

float Text::get_preferredHeight()
{
    // The height depends on where lines wrap, so the present width is passed in. Layout therefore
    // has to settle the width before it asks for the height.
    const TextGenerationSettings settings = GetGenerationSettings(Vector2{GetPixelAdjustedRect().get_width(), 0.0f});
    return get_cachedTextGeneratorForLayout()->GetPreferredHeight(m_Text, settings) / get_pixelsPerUnit();
}

void Text::SetVerticesDirty()
{
    // The text's own record of the mark, set before the base handles the call; ClearDirty resets
    // it without touching what the base has noted.
    m_VerticesMarked = true;
    MaskableGraphic::SetVerticesDirty();
}

void Text::SetLayoutDirty()
{
    m_LayoutMarked = true;
    MaskableGraphic::SetLayoutDirty();
}

void Text::ClearDirty()
{
    m_VerticesMarked = false;
    m_LayoutMarked = false;
}
} // namespace QuarnEngine::UI
