#pragma once
// The sprite graphic. It draws its active sprite (the override sprite while that lives, else its own)
// as Simple (a quad or the sprite's mesh), Sliced (nine parts), Tiled (the centre repeated, at most
// 65000 vertices) or Filled (cut horizontally, vertically or radially). It answers layout queries with
// the sprite's size in canvas units, can reject ray-cast hits below a texel alpha threshold and repairs
// stored fill settings after loading. Images whose sprite has no texture yet are listed class-wide and
// rebuilt when an atlas that can serve them registers. Main thread.
#include "ScriptAPI/Core/PropertyAttributes.h"
#include "ScriptAPI/Core/SerializationAttributes.h"
#include "ScriptAPI/Core/Sprite.h"
#include "ScriptAPI/Core/SpriteAtlas.h"
#include "ScriptAPI/Core/Vector4.h"
#include "ScriptAPI/UI/Graphic.h"
#include "ScriptAPI/UI/LayoutUtility.h"
#include "ScriptAPI/UIModule/CanvasGroup.h"
#include "StandIns/ScriptRuntime/List.h"

namespace QuarnEngine::UI
{
class Image : public MaskableGraphic, public ISerializationCallbackReceiver, public ILayoutElement, public ICanvasRaycastFilter
{
    SCRIPT_CLASS(Image, MaskableGraphic)

public:
    enum class Type : int32_t
    {
        Simple = 0,
        Sliced = 1,
        Tiled = 2,
        Filled = 3,
    };
    enum class FillMethod : int32_t
    {
        Horizontal = 0,
        Vertical = 1,
        Radial90 = 2,
        Radial180 = 3,
        Radial360 = 4,
    };
    // The fill origins per method (stored as plain integers).
    enum class OriginHorizontal : int32_t
    {
        Left = 0,
        Right = 1,
    };
    enum class OriginVertical : int32_t
    {
        Bottom = 0,
        Top = 1,
    };
    enum class Origin90 : int32_t
    {
        BottomLeft = 0,
        TopLeft = 1,
        TopRight = 2,
        BottomRight = 3,
    };
    enum class Origin180 : int32_t
    {
        Bottom = 0,
        Left = 1,
        Top = 2,
        Right = 3,
    };
    enum class Origin360 : int32_t
    {
        Bottom = 0,
        Right = 1,
        Top = 2,
        Left = 3,
    };

    void Ctor();

    ScriptRuntime::Ref<Sprite> get_sprite() { return m_Sprite; }
    void set_sprite(ScriptRuntime::Ref<Sprite> value);
    ScriptRuntime::Ref<Sprite> get_overrideSprite() { return get_activeSprite(); }
    void set_overrideSprite(ScriptRuntime::Ref<Sprite> value);
    ScriptRuntime::Ref<Sprite> get_activeSprite();
    Type get_type() { return m_Type; }
    void set_type(Type value);
    bool get_preserveAspect() { return m_PreserveAspect; }
    void set_preserveAspect(bool value);
    bool get_fillCenter() { return m_FillCenter; }
    void set_fillCenter(bool value);
    FillMethod get_fillMethod() { return m_FillMethod; }
    // A new method starts from origin 0.
    void set_fillMethod(FillMethod value);
    float get_fillAmount() { return m_FillAmount; }
    // Clamped to [0, 1].
    void set_fillAmount(float value);
    bool get_fillClockwise() { return m_FillClockwise; }
    void set_fillClockwise(bool value);
    int32_t get_fillOrigin() { return m_FillOrigin; }
    // Stored without a range check; loading repairs it.
    void set_fillOrigin(int32_t value);
    SCRIPT_ATTR(Obsolete("eventAlphaThreshold has been deprecated. Use eventMinimumAlphaThreshold instead (QuarnUpgradable) -> alphaHitTestMinimumThreshold", false))
    float get_eventAlphaThreshold() { return 1.0f - m_AlphaHitTestMinimumThreshold; }
    SCRIPT_ATTR(Obsolete("eventAlphaThreshold has been deprecated. Use eventMinimumAlphaThreshold instead (QuarnUpgradable) -> alphaHitTestMinimumThreshold", false))
    void set_eventAlphaThreshold(float value) { m_AlphaHitTestMinimumThreshold = 1.0f - value; }
    float get_alphaHitTestMinimumThreshold() { return m_AlphaHitTestMinimumThreshold; }
    void set_alphaHitTestMinimumThreshold(float value) { m_AlphaHitTestMinimumThreshold = value; }
    bool get_useSpriteMesh() { return m_UseSpriteMesh; }
    void set_useSpriteMesh(bool value);
    float get_pixelsPerUnitMultiplier() { return m_PixelsPerUnitMultiplier; }
    // At least 0.01.
    void set_pixelsPerUnitMultiplier(float value);
    // Sprite pixels per canvas unit: the sprite's pixels per unit over the canvas's reference (the last
    // one seen without a canvas, 100 at first).
    float get_pixelsPerUnit();
    float get_multipliedPixelsPerUnit() { return get_pixelsPerUnit() * m_PixelsPerUnitMultiplier; }
    bool get_hasBorder();
    static ScriptRuntime::Ref<Material> get_defaultETC1GraphicMaterial();

    ScriptRuntime::Ref<Texture> get_mainTexture() override;
    ScriptRuntime::Ref<Material> get_material() override;

    void DisableSpriteOptimizations();
    // The rectangle at the sprite's size in canvas units (anchors collapsed to the minimum).
    void SetNativeSize() override;

    void OnBeforeSerialize() override {}
    // Repairs an origin outside its method's range (to 0) and clamps the amount.
    void OnAfterDeserialize() override;

    void CalculateLayoutInputHorizontal() override {}
    void CalculateLayoutInputVertical() override {}
    float get_minWidth() override { return 0.0f; }
    float get_preferredWidth() override;
    float get_flexibleWidth() override { return -1.0f; }
    float get_minHeight() override { return 0.0f; }
    float get_preferredHeight() override;
    float get_flexibleHeight() override { return -1.0f; }
    int32_t get_layoutPriority() override { return 0; }

    // Valid where the sprite's texel alpha reaches the threshold (always for 0 or less, never above 1);
    // a texture that cannot be read logs an error and counts as valid.
    bool IsRaycastLocationValid(Vector2 sp, ScriptRuntime::Ref<Camera> eventCamera) override;

protected:
    void OnPopulateMesh(ScriptRuntime::Ref<VertexHelper> vh) override;
    using Graphic::OnPopulateMesh;
    void UpdateMaterial() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnRectTransformDimensionsChange() override;
    void OnTransformParentChanged() override;
    void OnCanvasHierarchyChanged() override;

private:
    SCRIPT_HIDDEN void TrackSprite();
    static void TrackImage(ScriptRuntime::Ref<Image> image);
    static void UnTrackImage(ScriptRuntime::Ref<Image> image);
    static void RebuildImage(ScriptRuntime::Ref<Q2D::SpriteAtlas> spriteAtlas);
    SCRIPT_HIDDEN Vector2 MapCoordinate(Vector2 local, Rect rect);

    // The mesh generators, each clearing the builder first.
    SCRIPT_HIDDEN void GenerateSimpleSprite(const ScriptRuntime::Ref<VertexHelper>& vh, bool lPreserveAspect);
    SCRIPT_HIDDEN void GenerateSprite(const ScriptRuntime::Ref<VertexHelper>& vh, bool lPreserveAspect);
    SCRIPT_HIDDEN void GenerateSlicedSprite(const ScriptRuntime::Ref<VertexHelper>& toFill);
    SCRIPT_HIDDEN void GenerateTiledSprite(const ScriptRuntime::Ref<VertexHelper>& toFill);
    SCRIPT_HIDDEN void GenerateFilledSprite(const ScriptRuntime::Ref<VertexHelper>& toFill, bool preserveAspect);
    // (left, bottom, right, top) of the sprite's drawn area, padding excluded, in local space.
    SCRIPT_HIDDEN Vector4 GetDrawingDimensions(bool shouldPreserveAspect);
    SCRIPT_HIDDEN void PreserveSpriteAspectRatio(Rect& rect, Vector2 spriteSize);
    // The borders scaled as the adjusted rectangle differs from the transform's, then shrunk so that
    // opposite borders never overlap.
    SCRIPT_HIDDEN Vector4 GetAdjustedBorders(Vector4 border, Rect adjustedRect);

    SCRIPT_ATTR(FormerlySerializedAs("m_Frame")) SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<Sprite> m_Sprite;
    ScriptRuntime::Ref<Sprite> m_OverrideSprite;
    SCRIPT_ATTR(SerializeField) Type m_Type = Type::Simple;
    SCRIPT_ATTR(SerializeField) bool m_PreserveAspect = false;
    SCRIPT_ATTR(SerializeField) bool m_FillCenter = true;
    SCRIPT_ATTR(SerializeField) FillMethod m_FillMethod = FillMethod::Radial360;
    SCRIPT_ATTR(Range(0.0f, 1.0f)) SCRIPT_ATTR(SerializeField) float m_FillAmount = 1.0f;
    SCRIPT_ATTR(SerializeField) bool m_FillClockwise = true;
    SCRIPT_ATTR(SerializeField) int32_t m_FillOrigin = 0;
    float m_AlphaHitTestMinimumThreshold = 0.0f;
    bool m_Tracked = false;
    SCRIPT_ATTR(SerializeField) bool m_UseSpriteMesh = false;
    SCRIPT_ATTR(SerializeField) float m_PixelsPerUnitMultiplier = 1.0f;
    float m_CachedReferencePixelsPerUnit = 100.0f;

    static inline ScriptRuntime::Ref<Material> s_ETC1DefaultUI;
    static inline ScriptRuntime::Ref<System::Collections::Generic::List<Image>> m_TrackedTexturelessImages;
    static inline bool s_Initialized = false;

public:
    // Test view: how often the image stands in the list of texture-less images.
    SCRIPT_HIDDEN static int32_t TrackedCount(const ScriptRuntime::Ref<Image>& image);
    SCRIPT_HIDDEN bool IsTracked() const { return m_Tracked; }
    // Test hook: empties the list and installs the atlas handler again at the next tracking.
    SCRIPT_HIDDEN static void ResetTracking();
};
} // namespace QuarnEngine::UI

SCRIPT_ENUM(QuarnEngine::UI::Image::Type)
SCRIPT_ENUM(QuarnEngine::UI::Image::FillMethod)
SCRIPT_ENUM(QuarnEngine::UI::Image::OriginHorizontal)
SCRIPT_ENUM(QuarnEngine::UI::Image::OriginVertical)
SCRIPT_ENUM(QuarnEngine::UI::Image::Origin90)
SCRIPT_ENUM(QuarnEngine::UI::Image::Origin180)
SCRIPT_ENUM(QuarnEngine::UI::Image::Origin360)
