#pragma once
// The canvas UI's text graphic: a string in one font, laid out by the engine's text generator with
// settings made from the font data and the rectangle, its glyph quads copied into the vertex stream
// (scaled by the font's pixels per unit and snapped to the pixel grid on a pixel-perfect canvas). A set
// that changes nothing marks nothing, since labels refresh often with the same text. A second generator
// answers the layout's preferred sizes, so that measuring never disturbs the drawn result. An enabled
// text is tracked under its font (FontData.h) and regenerates when that font's glyph texture is rebuilt.
// Without a font it draws nothing. Main thread.
#include "ScriptAPI/Core/PropertyAttributes.h"
#include "ScriptAPI/Core/SerializationAttributes.h"
#include "ScriptAPI/TextRendering/TextGenerator.h"
#include "ScriptAPI/UI/FontData.h"
#include "ScriptAPI/UI/Graphic.h"
#include "ScriptAPI/UI/LayoutUtility.h"

namespace QuarnEngine::UI
{
class Text : public MaskableGraphic, public ILayoutElement
{
    SCRIPT_CLASS(Text, MaskableGraphic)

public:
    // The name of the engine's built-in font that AssignDefaultFont loads.
    SCRIPT_HIDDEN static constexpr const char* kDefaultFontName = "Arial.ttf";

    void Ctor();

    // Made on first use: the rendering one sized for the current text.
    ScriptRuntime::Ref<TextGenerator> get_cachedTextGenerator();
    ScriptRuntime::Ref<TextGenerator> get_cachedTextGeneratorForLayout();
    // The font material's texture, else the own material's, else the white texture.
    ScriptRuntime::Ref<Texture> get_mainTexture() override;

    ScriptRuntime::Ref<Font> get_font() { return m_FontData->get_font(); }
    // A new font moves the text's tracking to it and marks everything.
    void set_font(ScriptRuntime::Ref<Font> value);
    // Never null: an unset text reads as empty.
    virtual ScriptRuntime::Ref<System::String> get_text();
    // Null and empty are the same text; emptying marks only the vertices, since the layout of no glyphs is
    // that of the text's empty box.
    virtual void set_text(ScriptRuntime::Ref<System::String> value);

    bool get_supportRichText() { return m_FontData->m_RichText; }
    void set_supportRichText(bool value);
    bool get_resizeTextForBestFit() { return m_FontData->m_BestFit; }
    void set_resizeTextForBestFit(bool value);
    int32_t get_resizeTextMinSize() { return m_FontData->m_MinSize; }
    void set_resizeTextMinSize(int32_t value);
    int32_t get_resizeTextMaxSize() { return m_FontData->m_MaxSize; }
    void set_resizeTextMaxSize(int32_t value);
    TextAnchor get_alignment() { return m_FontData->m_Alignment; }
    void set_alignment(TextAnchor value);
    bool get_alignByGeometry() { return m_FontData->m_AlignByGeometry; }
    // Marks only the vertices: aligning by the glyphs' own bounds keeps the preferred size.
    void set_alignByGeometry(bool value);
    int32_t get_fontSize() { return m_FontData->m_FontSize; }
    void set_fontSize(int32_t value);
    HorizontalWrapMode get_horizontalOverflow() { return m_FontData->m_HorizontalOverflow; }
    void set_horizontalOverflow(HorizontalWrapMode value);
    VerticalWrapMode get_verticalOverflow() { return m_FontData->m_VerticalOverflow; }
    void set_verticalOverflow(VerticalWrapMode value);
    float get_lineSpacing() { return m_FontData->m_LineSpacing; }
    void set_lineSpacing(float value);
    FontStyle get_fontStyle() { return m_FontData->m_FontStyle; }
    void set_fontStyle(FontStyle value);

    // Font pixels per canvas unit: 1 without a canvas; the canvas's scale for a dynamic font (or none);
    // a fixed font's own size over the requested one (1 when either is below 1).
    float get_pixelsPerUnit();

    // Called by the font tracking after the font's glyph texture was rebuilt.
    void FontTextureChanged();
    // The engine's built-in default font, through the font setter.
    void AssignDefaultFont();
    TextGenerationSettings GetGenerationSettings(Vector2 extents);
    // (0, 0) for a value outside the nine anchors.
    static Vector2 GetTextAnchorPivot(TextAnchor anchor);

    void CalculateLayoutInputHorizontal() override {}
    void CalculateLayoutInputVertical() override {}
    float get_minWidth() override { return 0.0f; }
    float get_preferredWidth() override;
    float get_flexibleWidth() override { return -1.0f; }
    float get_minHeight() override { return 0.0f; }
    float get_preferredHeight() override;
    float get_flexibleHeight() override { return -1.0f; }
    int32_t get_layoutPriority() override { return 0; }

    void SetVerticesDirty() override;
    void SetLayoutDirty() override;
    // Test view: whether each mark was set since the last ClearDirty.
    SCRIPT_HIDDEN bool IsVerticesDirty() const { return m_VerticesMarked; }
    SCRIPT_HIDDEN bool IsLayoutDirty() const { return m_LayoutMarked; }
    SCRIPT_HIDDEN void ClearDirty();

    SCRIPT_HIDDEN const ScriptRuntime::Ref<FontData>& GetFontData() const { return m_FontData; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    // Nothing is rebuilt without a font, nor while the renderer holds the mesh of the text, size, font
    // and other settings in force (no mesh modifier on the object).
    void UpdateGeometry() override;
    void OnPopulateMesh(ScriptRuntime::Ref<VertexHelper> toFill) override;
    using Graphic::OnPopulateMesh;

    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<FontData> m_FontData;
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<System::String> m_Text;

private:
    // Stores the changed font-data value and runs the marks of a layout-affecting change.
    template <class T> SCRIPT_HIDDEN void SetFontValue(T& stored, T value, bool marksLayout);

    ScriptRuntime::Ref<TextGenerator> m_TextCache;
    ScriptRuntime::Ref<TextGenerator> m_TextCacheForLayout;
    bool m_DisableFontTextureRebuiltCallback = false;
    ScriptRuntime::Ref<System::Array<UIVertex>> m_TempVerts;
    SCRIPT_HIDDEN bool m_VerticesMarked = false;
    SCRIPT_HIDDEN bool m_LayoutMarked = false;
    // The cached generator's generation the renderer's mesh was built from; 0 when it holds another.
    SCRIPT_HIDDEN uint32_t m_DrawnGeneration = 0;
    // The pixel-grid offset that mesh's positions were moved by.
    SCRIPT_HIDDEN Vector2 m_DrawnSnap{};

    SCRIPT_HIDDEN bool DrawnMeshIsCurrent();
    // The generator's vertices for the rectangle's size, read where they are: the placed ones (null
    // once a script read the list) or the list's; count: those of the whole quads among them.
    struct GeneratedVertices
    {
        const PlacedTextVertex* placed = nullptr;
        const UIVertex* listed = nullptr;
        int32_t count = 0;
        float unitsPerPixel = 1.0f;
        Vector2 snap{};
    };
    // Populates the cached generator (unless this rebuild already did) and sets the drawn snap.
    SCRIPT_HIDDEN GeneratedVertices GenerateVertices(Vector2 extents);
    // Populates the cached generator and sets the drawn snap, quads: the generator's vertices where
    // they lie with the placement the mesh still makes of them, scaled and snapped as GenerateVertices
    // hands them to a builder, whole quads only. False (quads not for drawing) when a script's list
    // stands, nothing is drawn or there are more vertices than a mesh takes.
    SCRIPT_HIDDEN bool GenerateQuads(Vector2 extents, ScriptBindingRecords::MeshQuadVertices& quads);
    // The generated quads straight into the mesh where a builder would only carry them there: the
    // text's own population, the newer mesh form, a rectangle that draws, no modifier on the object and
    // quads the mesh takes. False (nothing drawn) otherwise.
    SCRIPT_HIDDEN bool DrawGeneratedQuads();
    // Set when DrawGeneratedQuads populated the generator and left the drawing to the builder.
    SCRIPT_HIDDEN bool m_PopulatedForBuilder = false;
    // The offset that puts the first vertex (in the generator's pixels) on the pixel grid.
    SCRIPT_HIDDEN Vector2 SnapOffset(const Vector3& first, float unitsPerPixel);
};
} // namespace QuarnEngine::UI
