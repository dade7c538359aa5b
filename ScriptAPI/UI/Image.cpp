/*
 * Keeps the state of a sprite graphic and answers for its texture, material, size and hit area. A
 * setter that detects a change marks the vertices or the whole graphic dirty; the mesh is built
 * later, when OnPopulateMesh picks a generator by type. Size, texture and hit queries go through
 * get_activeSprite, so an override counts in each of them. An image whose sprite has no texture
 * enters one static list through TrackSprite, and RebuildImage dirties it and drops it once an
 * atlas can bind to that sprite.
 */
#include "ScriptAPI/UI/Image.h"

#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/QuarnException.h"
#include "ScriptAPI/UI/SetPropertyUtility.h"
#include "ScriptAPI/UIModule/RectTransformUtility.h"

#include <algorithm>

namespace QuarnEngine::UI
{
using ScriptRuntime::Ref;

namespace
{
constexpr float kDefaultPixelsPerUnit = 100.0f;
constexpr float kMinimumPixelsPerUnitMultiplier = 0.01f;

bool Live(const Ref<QuarnEngine::Object>& object)
{
    return static_cast<bool>(object);
}

// Exact comparison without a tolerance, so even a tiny size difference keeps the layout update.
bool SameSize(Vector2 a, Vector2 b)
{
    return a.x == b.x && a.y == b.y;
}

Vector2 RectSize(const Ref<Sprite>& sprite)
{
    const Rect r = sprite->get_rect();
    return Vector2{r.get_width(), r.get_height()};
}

Ref<System::String> TextOf(const std::string& text)
{
    return System::String::FromUtf8(text.c_str());
}
} // namespace

void Image::Ctor()
{
    MaskableGraphic::Ctor();
    // Image overrides only the VertexHelper form of OnPopulateMesh, so the legacy mesh path is
    // switched off.
    set_useLegacyMeshGeneration(false);
}

void Image::set_sprite(Ref<Sprite> value)
{
    if (Live(m_Sprite))
    {
        if (QuarnEngine::Object::op_Equality(m_Sprite, value))
            return;
        // Both skip flags compare the old sprite with the new one, so they must be computed before
        // m_Sprite is overwritten. Swapping one 64x64 sprite for another skips the layout update;
        // clearing the sprite counts as a new size of zero and no texture.
        const bool hasNew = Live(value);
        m_SkipLayoutUpdate = SameSize(RectSize(m_Sprite), hasNew ? RectSize(value) : Vector2::get_zero());
        m_SkipMaterialUpdate = QuarnEngine::Object::op_Equality(m_Sprite->get_texture(), hasNew ? value->get_texture() : Ref<Texture2D>());
    }
    else
    {
        if (!Live(value))
            return;
        // With no previous sprite the baseline is a zero size and no texture, so a 64x64 sprite
        // with a texture sets both flags to false.
        m_SkipLayoutUpdate = Vector2::op_Equality(RectSize(value), Vector2::get_zero());
        m_SkipMaterialUpdate = !Live(value->get_texture());
    }
    m_Sprite = value;
    SetAllDirty();
    // Runs after the assignment because it looks at the active sprite, which is the override while
    // that lives.
    TrackSprite();
}

void Image::set_overrideSprite(Ref<Sprite> value)
{
    if (!SetIfChanged(m_OverrideSprite, value))
        return;
    SetAllDirty();
    TrackSprite();
}

Ref<Sprite> Image::get_activeSprite()
{
    return Live(m_OverrideSprite) ? m_OverrideSprite : m_Sprite;
}

void Image::set_type(Type value)
{
    if (SetIfChanged(m_Type, value))
        SetVerticesDirty();
}

void Image::set_preserveAspect(bool value)
{
    if (SetIfChanged(m_PreserveAspect, value))
        SetVerticesDirty();
}

void Image::set_fillCenter(bool value)
{
    if (SetIfChanged(m_FillCenter, value))
        SetVerticesDirty();
}

void Image::set_fillMethod(FillMethod value)
{
    if (!SetIfChanged(m_FillMethod, value))
        return;
    SetVerticesDirty();
    // An origin number means something else under each method: 1 is Right for Horizontal, Top for
    // Vertical and TopLeft for Radial90. Keeping the old number would move the fill to an
    // unrelated side.
    m_FillOrigin = 0;
}

void Image::set_fillAmount(float value)
{
    // The value is clamped before the comparison, so setting 1.5 on an image already at 1 changes
    // nothing and dirties nothing.
    if (SetIfChanged(m_FillAmount, Mathf::Clamp01(value)))
        SetVerticesDirty();
}

void Image::set_fillClockwise(bool value)
{
    if (SetIfChanged(m_FillClockwise, value))
        SetVerticesDirty();
}

void Image::set_fillOrigin(int32_t value)
{
    if (SetIfChanged(m_FillOrigin, value))
        SetVerticesDirty();
}

void Image::set_useSpriteMesh(bool value)
{
    if (SetIfChanged(m_UseSpriteMesh, value))
        SetVerticesDirty();
}

void Image::set_pixelsPerUnitMultiplier(float value)
{
    // The argument order matters for NaN: std::max returns its first argument when the comparison
    // is false, so NaN becomes 0.01. The floor keeps later divisions by the multiplied pixels per
    // unit away from a zero multiplier.
    m_PixelsPerUnitMultiplier = std::max(kMinimumPixelsPerUnitMultiplier, value);
}

float Image::get_pixelsPerUnit()
{
    Ref<Sprite> sprite = get_activeSprite();
    const float spritePixelsPerUnit = Live(sprite) ? sprite->get_pixelsPerUnit() : kDefaultPixelsPerUnit;
    // This getter also refreshes the cache, which then serves while there is no canvas. A sprite
    // at 200 pixels per unit on a canvas with reference 100 gives 2, so 2 sprite pixels cover one
    // canvas unit.
    if (Ref<Canvas> target = get_canvas(); Live(target))
        m_CachedReferencePixelsPerUnit = target->get_referencePixelsPerUnit();
    return spritePixelsPerUnit / m_CachedReferencePixelsPerUnit;
}

bool Image::get_hasBorder()
{
    Ref<Sprite> sprite = get_activeSprite();
    return Live(sprite) && sprite->get_border().get_sqrMagnitude() > 0.0f;
}

Ref<Material> Image::get_defaultETC1GraphicMaterial()
{
    // Fetched on first use and shared by all images; fetched again if the shared material is no
    // longer alive.
    if (!Live(s_ETC1DefaultUI))
        s_ETC1DefaultUI = Canvas::GetETC1SupportedCanvasMaterial();
    return s_ETC1DefaultUI;
}

Ref<Texture> Image::get_mainTexture()
{
    Ref<Sprite> sprite = get_activeSprite();
    if (Live(sprite))
        return sprite->get_texture();
    // The material's own texture, when its shader has one: the default material falls back to a shader
    // without "_MainTex" where "UI/Default" cannot load (no graphics device).
    Ref<Material> own = get_material();
    if (Live(own))
        if (Ref<Texture> texture = own->GetDeclaredMainTexture(); Live(texture))
            return texture;
    return Graphic::get_mainTexture();
}

Ref<Material> Image::get_material()
{
    // An assigned material wins over everything. Without one, a sprite with a separate alpha
    // texture needs the ETC1 material, which can combine the two textures.
    if (Live(m_Material))
        return m_Material;
    Ref<Sprite> sprite = get_activeSprite();
    if (Live(sprite) && Live(sprite->get_associatedAlphaSplitTexture()))
        return get_defaultETC1GraphicMaterial();
    return get_defaultMaterial();
}

void Image::DisableSpriteOptimizations()
{
    m_SkipLayoutUpdate = false;
    m_SkipMaterialUpdate = false;
}

void Image::SetNativeSize()
{
    Ref<Sprite> sprite = get_activeSprite();
    if (!Live(sprite))
        return;
    const float perUnit = get_pixelsPerUnit();
    const Rect r = sprite->get_rect();
    Ref<RectTransform> rect = get_rectTransform();
    // With both anchors at the same point, sizeDelta is the rectangle's size itself and not an
    // addition to the anchor span. A 200x100 sprite at 2 pixels per unit becomes 100x50.
    rect->set_anchorMax(rect->get_anchorMin());
    rect->set_sizeDelta(Vector2{r.get_width() / perUnit, r.get_height() / perUnit});
    SetAllDirty();
}

void Image::OnAfterDeserialize()
{
    // Linear methods have the origins 0 and 1, radial ones 0 to 3. A stored 3 is therefore kept
    // for Radial90 but reset to 0 for Horizontal.
    const bool linear = m_FillMethod == FillMethod::Horizontal || m_FillMethod == FillMethod::Vertical;
    if (m_FillOrigin < 0 || (linear && m_FillOrigin > 1) || m_FillOrigin > 3)
        m_FillOrigin = 0;
    m_FillAmount = Mathf::Clamp01(m_FillAmount);
}

float Image::get_preferredWidth()
{
    Ref<Sprite> sprite = get_activeSprite();
    if (!Live(sprite))
        return 0.0f;
    // Sliced and tiled images can stretch or repeat their centre, so they ask only for the
    // sprite's minimum size; the other types ask for its full width.
    if (m_Type == Type::Sliced || m_Type == Type::Tiled)
        return Sprites::DataUtility::GetMinSize(sprite).x / get_pixelsPerUnit();
    return sprite->get_rect().get_width() / get_pixelsPerUnit();
}

float Image::get_preferredHeight()
{
    Ref<Sprite> sprite = get_activeSprite();
    if (!Live(sprite))
        return 0.0f;
    if (m_Type == Type::Sliced || m_Type == Type::Tiled)
        return Sprites::DataUtility::GetMinSize(sprite).y / get_pixelsPerUnit();
    return sprite->get_rect().get_height() / get_pixelsPerUnit();
}

bool Image::IsRaycastLocationValid(Vector2 sp, Ref<Camera> eventCamera)
{
    const float threshold = m_AlphaHitTestMinimumThreshold;
    if (threshold <= 0.0f)
        return true;
    if (threshold > 1.0f)
        return false;
    Ref<Sprite> sprite = get_activeSprite();
    if (!Live(sprite))
        return true;
    Vector2 local{};
    // A point that cannot be projected onto the rectangle's plane is no hit.
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(get_rectTransform(), sp, eventCamera, local))
        return false;
    const Rect r = GetPixelAdjustedRect();
    const Vector2 pivot = get_rectTransform()->get_pivot();
    // The local point is measured from the pivot; adding the pivot's share of the size measures it
    // from the lower left corner. With width 100 and pivot 0.5, x = -50 becomes 0.
    local.x += pivot.x * r.get_width();
    local.y += pivot.y * r.get_height();
    local = MapCoordinate(local, r);
    const Rect textureRect = sprite->get_textureRect();
    Ref<Texture2D> texture = sprite->get_texture();
    // MapCoordinate yields sprite pixels, which the texture rectangle's origin shifts to the
    // sprite's place in its texture. With an origin of 128, a local x of 32 and a texture 256
    // wide, u is 0.625.
    const float u = (textureRect.get_x() + local.x) / static_cast<float>(texture->get_width());
    const float v = (textureRect.get_y() + local.y) / static_cast<float>(texture->get_height());
    try
    {
        return texture->GetPixelBilinear(u, v).a >= threshold;
    }
    catch (const ScriptRuntime::ManagedException& exception)
    {
        // Only the engine's own exception is taken to mean an unreadable texture; any other
        // managed exception travels on to the caller.
        if (!exception.Is<QuarnException>())
            throw;
        Ref<System::String> message = exception.Get()->GetMessage();
        Debug::LogError(TextOf("Using alphaHitTestMinimumThreshold greater than 0 on Image whose sprite texture cannot be read. " +
                             (message.IsNull() ? std::string() : message->ToUtf8()) +
                             " Also make sure to disable sprite packing for this sprite."),
                        Ref<QuarnEngine::Object>(this));
        return true;
    }
}

Vector2 Image::MapCoordinate(Vector2 local, Rect rect)
{
    Ref<Sprite> sprite = get_activeSprite();
    const Rect spriteRect = sprite->get_rect();
    if (m_Type == Type::Simple || m_Type == Type::Filled)
        return Vector2{local.x * spriteRect.get_width() / rect.get_width(), local.y * spriteRect.get_height() / rect.get_height()};
    const Vector4 border = sprite->get_border();
    const float perUnit = get_pixelsPerUnit();
    const Vector4 adjusted = GetAdjustedBorders(Vector4{border.x / perUnit, border.y / perUnit, border.z / perUnit, border.w / perUnit}, rect);
    // Index i is the left or bottom border and i + 2 the opposite one, so a single loop serves
    // both axes.
    const float borders[4] = {border.x, border.y, border.z, border.w};
    const float adjustedBorders[4] = {adjusted.x, adjusted.y, adjusted.z, adjusted.w};
    const float rectSize[2] = {rect.get_width(), rect.get_height()};
    const float spriteSize[2] = {spriteRect.get_width(), spriteRect.get_height()};
    float point[2] = {local.x, local.y};
    for (int32_t i = 0; i < 2; ++i)
    {
        if (point[i] <= adjustedBorders[i])
            continue;
        // Within the far border the distance to the far edge is kept. In a rectangle 200 wide with
        // a 64 pixel sprite and borders of 16, at one pixel per unit, x = 190 becomes 190 - 136 =
        // 54, again 10 from the edge.
        if (rectSize[i] - point[i] <= adjustedBorders[i + 2])
        {
            point[i] -= rectSize[i] - spriteSize[i];
            continue;
        }
        // Between the borders a sliced centre is stretched and a tiled one repeats. With the same
        // numbers, x = 100 lies halfway and maps to 32 when sliced; tiled, 84 modulo 32 is 20,
        // plus the border gives 36.
        if (m_Type == Type::Sliced)
        {
            const float t = Mathf::InverseLerp(adjustedBorders[i], rectSize[i] - adjustedBorders[i + 2], point[i]);
            point[i] = Mathf::Lerp(borders[i], spriteSize[i] - borders[i + 2], t);
        }
        else
            point[i] = Mathf::Repeat(point[i] - adjustedBorders[i], spriteSize[i] - borders[i] - borders[i + 2]) + borders[i];
    }
    return Vector2{point[0], point[1]};
}

void Image::OnPopulateMesh(Ref<VertexHelper> vh)
{
    if (!Live(get_activeSprite()))
    {
        Graphic::OnPopulateMesh(vh);
        return;
    }
    // Preserving the aspect applies to simple and filled images only; sliced and tiled ones take
    // the whole rectangle.
    switch (m_Type)
    {
    case Type::Simple:
        if (m_UseSpriteMesh)
            GenerateSprite(vh, m_PreserveAspect);
        else
            GenerateSimpleSprite(vh, m_PreserveAspect);
        break;
    case Type::Sliced:
        GenerateSlicedSprite(vh);
        break;
    case Type::Tiled:
        GenerateTiledSprite(vh);
        break;
    case Type::Filled:
        GenerateFilledSprite(vh, m_PreserveAspect);
        break;
    }
}

void Image::UpdateMaterial()
{
    Graphic::UpdateMaterial();
    Ref<Sprite> sprite = get_activeSprite();
    if (!Live(sprite))
    {
        get_canvasRenderer()->SetAlphaTexture(nullptr);
        return;
    }
    if (Ref<Texture2D> alpha = sprite->get_associatedAlphaSplitTexture(); Live(alpha))
        get_canvasRenderer()->SetAlphaTexture(alpha);
}

void Image::OnEnable()
{
    MaskableGraphic::OnEnable();
    TrackSprite();
}

void Image::OnDisable()
{
    MaskableGraphic::OnDisable();
    if (m_Tracked)
        UnTrackImage(Ref<Image>(this));
}

void Image::OnRectTransformDimensionsChange()
{
    MaskableGraphic::OnRectTransformDimensionsChange();
    // A skip decided when sprites were swapped does not hold once the rectangle itself has
    // changed, so both flags are dropped.
    DisableSpriteOptimizations();
}

void Image::OnTransformParentChanged()
{
    MaskableGraphic::OnTransformParentChanged();
    DisableSpriteOptimizations();
}

void Image::OnCanvasHierarchyChanged()
{
    MaskableGraphic::OnCanvasHierarchyChanged();
    Ref<Canvas> target = get_canvas();
    if (!Live(target))
    {
        m_CachedReferencePixelsPerUnit = kDefaultPixelsPerUnit;
        return;
    }
    const float reference = target->get_referencePixelsPerUnit();
    if (reference == m_CachedReferencePixelsPerUnit)
        return;
    m_CachedReferencePixelsPerUnit = reference;
    // Among the mesh generators, only the sliced and tiled ones divide by pixels per unit, for
    // borders and tile size.
    if (m_Type == Type::Sliced || m_Type == Type::Tiled)
    {
        SetVerticesDirty();
        SetLayoutDirty();
    }
}

void Image::TrackSprite()
{
    Ref<Sprite> sprite = get_activeSprite();
    if (Live(sprite) && !Live(sprite->get_texture()))
    {
        TrackImage(Ref<Image>(this));
        m_Tracked = true;
    }
}

void Image::TrackImage(Ref<Image> image)
{
    // The atlas handler is registered once for the whole class, with the first image tracked, and
    // serves every entry of the list.
    if (!s_Initialized)
    {
        Q2D::SpriteAtlasManager::add_atlasRegistered(Q2D::SpriteAtlasManager::AtlasRegisteredCallback::Static<&Image::RebuildImage>());
        s_Initialized = true;
    }
    if (m_TrackedTexturelessImages.IsNull())
        m_TrackedTexturelessImages = ScriptRuntime::New<System::Collections::Generic::List<Image>>();
    m_TrackedTexturelessImages->Add(image);
}

void Image::UnTrackImage(Ref<Image> image)
{
    if (!m_TrackedTexturelessImages.IsNull())
        m_TrackedTexturelessImages->Remove(image);
}

void Image::RebuildImage(Ref<Q2D::SpriteAtlas> spriteAtlas)
{
    if (m_TrackedTexturelessImages.IsNull())
        return;
    // Runs backwards because RemoveAt shifts later entries down: removing index 2 moves index 3
    // into its place, and that entry has been visited already.
    for (int32_t i = m_TrackedTexturelessImages->Count() - 1; i >= 0; --i)
    {
        Ref<Image> image = (*m_TrackedTexturelessImages)[i];
        if (spriteAtlas->CanBindTo(image->get_activeSprite()))
        {
            image->SetAllDirty();
            m_TrackedTexturelessImages->RemoveAt(i);
        }
    }
}

void Image::ResetTracking()
{
    if (!m_TrackedTexturelessImages.IsNull())
        m_TrackedTexturelessImages->Clear();
    s_Initialized = false;
}

int32_t Image::TrackedCount(const Ref<Image>& image)
{
    if (m_TrackedTexturelessImages.IsNull())
        return 0;
    int32_t count = 0;
    // Compares object identity through the raw pointers and counts repeated entries.
    for (int32_t i = 0; i < m_TrackedTexturelessImages->Count(); ++i)
        if ((*m_TrackedTexturelessImages)[i].Get() == image.Get())
            ++count;
    return count;
}
} // namespace QuarnEngine::UI
