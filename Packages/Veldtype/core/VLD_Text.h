#pragma once
// VLD_Text: the base of the package's two text components: the settings a text is stored with (string,
// font and materials, colours, size, weight and style, alignment, spacing, wrapping, overflow,
// visibility limits, margins, texture mapping), caches of material values and sibling components, the
// rebuild and life-cycle flags, and the working state one parse and layout pass reads and writes
// (current font and material, the tag stacks, line and page metrics, the pen, and two saved copies of
// that state for going back to the last word break or the line's start). The components override the
// virtual operations whose base does nothing. SetText and the font setter mark vertices and layout
// only when the value changes. Main thread.
#include "Packages/Veldtype/assets/VLD_ColorGradient.h"
#include "Packages/Veldtype/assets/VLD_FontAsset.h"
#include "Packages/Veldtype/core/VLD_TextInfo.h"
#include "Packages/Veldtype/util/MaterialReference.h"
#include "Packages/Veldtype/util/VLD_TagStack.h"
#include "Packages/Veldtype/util/VLD_TextEnums.h"
#include "ScriptAPI/Core/Bounds.h"
#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/Matrix4x4.h"
#include "ScriptAPI/Core/Mesh.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector3.h"
#include "ScriptAPI/Core/Vector4.h"
#include "ScriptAPI/UI/Graphic.h"
#include "StandIns/ScriptRuntime/StringBuilder.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Veldtype
{
// Four corner colours: top left, top right, bottom left, bottom right.
struct SCRIPT_ATTR(Serializable) VLD_VertexGradient
{
    SCRIPT_STRUCT(VLD_VertexGradient)
    QuarnEngine::Color topLeft;
    QuarnEngine::Color topRight;
    QuarnEngine::Color bottomLeft;
    QuarnEngine::Color bottomRight;

    static VLD_VertexGradient Of(QuarnEngine::Color color) { return VLD_VertexGradient{color, color, color, color}; }
};

// What a tag attribute's value was read as.
enum class VLD_TagValueKind : int32_t
{
    None = 0,
    Numeric = 1,
    Literal = 2,
    HexColor = 4,
};
// The unit of a tag's numbers, set by the character that ends a number.
enum class VLD_TagUnit : int32_t
{
    Pixels = 0,
    Ems = 1,
    Percent = 2,
};

// One tag attribute being parsed: the hashes and places of its name and value in the tag buffer (a
// value start of 0 means no value).
struct VLD_TagAttribute
{
    int32_t nameHashCode = 0;
    int32_t valueType = 0;
    int32_t valueStartIndex = 0;
    int32_t valueLength = 0;
    int32_t valueHashCode = 0;
};

// The layout state a text saves at word breaks and line starts and restores to break a line or try a
// smaller size; copied whole (the tag stacks share their slots, see VLD_TagStack).
struct WordWrapState
{
    int32_t previousWordBreak = 0;
    int32_t totalCharacterCount = 0;
    int32_t visibleCharacterCount = 0;
    int32_t visibleLinkCount = 0;
    int32_t firstCharacterIndex = 0;
    int32_t firstVisibleCharacterIndex = 0;
    int32_t lastVisibleCharacterIndex = 0;
    int32_t lineNumber = 0;
    float maxCapHeight = 0.0f;
    float maxAscender = 0.0f;
    float maxDescender = 0.0f;
    float maxLineAscender = 0.0f;
    float maxLineDescender = 0.0f;
    float startOfLineAscender = 0.0f;
    float xAdvance = 0.0f;
    float preferredWidth = 0.0f;
    float preferredHeight = 0.0f;
    VLD_FontStyles fontStyle = VLD_FontStyles::Normal;
    float fontScale = 0.0f;
    float currentFontSize = 0.0f;
    float baselineOffset = 0.0f;
    float lineOffset = 0.0f;
    VLD_LineInfo lineInfo;
    QuarnEngine::Color32 vertexColor{};
    QuarnEngine::Color32 underlineColor{};
    QuarnEngine::Color32 strikethroughColor{};
    QuarnEngine::Color32 highlightColor{};
    VLD_FontStyleStack basicStyleStack;
    VLD_TagStack<QuarnEngine::Color32> colorStack;
    VLD_TagStack<QuarnEngine::Color32> underlineColorStack;
    VLD_TagStack<QuarnEngine::Color32> strikethroughColorStack;
    VLD_TagStack<QuarnEngine::Color32> highlightColorStack;
    VLD_TagStack<ScriptRuntime::Ref<QuarnEngine::Object>> colorGradientStack;
    VLD_TagStack<float> sizeStack;
    VLD_TagStack<float> indentStack;
    VLD_TagStack<VLD_FontWeight> fontWeightStack;
    VLD_TagStack<int32_t> styleStack;
    VLD_TagStack<float> baselineStack;
    VLD_TagStack<int32_t> actionStack;
    VLD_TagStack<MaterialReference> materialReferenceStack;
    VLD_TagStack<VLD_TextAlignment> lineAlignmentStack;
    ScriptRuntime::Ref<VLD_FontAsset> currentFontAsset;
    ScriptRuntime::Ref<VLD_SpriteAsset> currentSpriteAsset;
    ScriptRuntime::Ref<QuarnEngine::Material> currentMaterial;
    int32_t currentMaterialIndex = 0;
    VLD_Extents meshExtents;
    bool tagNoParsing = false;
    bool isNonBreakingSpace = false;
};

class VLD_Text : public QuarnEngine::UI::MaskableGraphic
{
    SCRIPT_CLASS(VLD_Text, QuarnEngine::UI::MaskableGraphic)

public:
    static constexpr QuarnEngine::Color32 s_opaqueWhite{255, 255, 255, 255};
    static constexpr QuarnEngine::Vector2 s_largePositiveVector2{2147483648.0f, 2147483648.0f};
    static constexpr QuarnEngine::Vector2 s_largeNegativeVector2{-2147483648.0f, -2147483648.0f};
    static constexpr float s_largePositiveFloat = 32767.0f;
    static constexpr float s_largeNegativeFloat = -32767.0f;
    static constexpr int32_t s_largePositiveInt = 2147483647;
    // One above the type's least value, as the layout's searches expect.
    static constexpr int32_t s_largeNegativeInt = -2147483647;
    // Line height from tags: none.
    static constexpr float kNoLineHeight = -32767.0f;
    static constexpr int32_t kStackSlots = 16;
    static constexpr int32_t kMaterialReferenceSlots = 32;
    // Appended to a material instance's name.
    SCRIPT_HIDDEN static constexpr const char* kInstanceSuffix = " (Instance)";
    // The warning of a text without a font asset: before and after the object's name.
    SCRIPT_HIDDEN static constexpr const char* kNoFontBefore = "Text object \"";
    SCRIPT_HIDDEN static constexpr const char* kNoFontAfter =
        "\" has no font asset and none is set as the default or found in the resources: it draws nothing.";

    void Ctor();

    // Never null: an unset text reads as empty.
    ScriptRuntime::Ref<System::String> get_text();
    void set_text(ScriptRuntime::Ref<System::String> value) { SetText(value); }
    // Null and empty are the same text.
    void SetText(ScriptRuntime::Ref<System::String> value);
    ScriptRuntime::Ref<VLD_FontAsset> get_font() { return m_fontAsset; }
    void set_font(ScriptRuntime::Ref<VLD_FontAsset> value);

    // The marks as the base text records them (the components also queue themselves for a rebuild):
    // all of them raises the input-parsing flag, then marks layout, vertices and material.
    void SetAllDirty() override;
    void SetLayoutDirty() override { m_layoutMarked = true; }
    void SetVerticesDirty() override { m_verticesMarked = true; }
    void SetMaterialDirty() override { m_materialMarked = true; }
    SCRIPT_HIDDEN bool IsVerticesDirty() const { return m_verticesMarked; }
    SCRIPT_HIDDEN bool IsLayoutDirty() const { return m_layoutMarked; }
    SCRIPT_HIDDEN bool IsMaterialMarked() const { return m_materialMarked; }
    // What a rebuild does once it has read the marks.
    void ClearDirty();

    // A new text (null stored string) takes the settings' defaults; a stored one converts its alignment
    // from the earlier enumeration once.
    void LoadDefaultSettings();
    // The alignment an earlier stored value stands for: 1..23 by table, anything else top left.
    static VLD_TextAlignment ConvertEarlierAlignment(int32_t stored);
    // The font's glyphs for low line (underline, strikethrough) and horizontal ellipsis.
    void GetSpecialCharacters(ScriptRuntime::Ref<VLD_FontAsset> fontAsset);
    // Grows the line records to hold line `size`; new records start with the extents of nothing.
    void ResizeLineInfo(int32_t size);

    // Properties: a setter stores the value (most only when it changed) and raises the rebuild flags
    // and dirty marks its property needs; nothing is parsed or laid out in a setter.
    bool get_isRightToLeftText() { return m_isRightToLeft; }
    void set_isRightToLeftText(bool value);
    ScriptRuntime::Ref<QuarnEngine::Material> get_fontSharedMaterial() { return m_sharedMaterial; }
    void set_fontSharedMaterial(ScriptRuntime::Ref<QuarnEngine::Material> value);
    ScriptRuntime::Ref<System::Array<QuarnEngine::Material>> get_fontSharedMaterials() { return GetSharedMaterials(); }
    void set_fontSharedMaterials(ScriptRuntime::Ref<System::Array<QuarnEngine::Material>> value);
    ScriptRuntime::Ref<QuarnEngine::Material> get_fontMaterial() { return GetMaterial(m_sharedMaterial); }
    // A null value leaves the material as it is.
    void set_fontMaterial(ScriptRuntime::Ref<QuarnEngine::Material> value);
    ScriptRuntime::Ref<System::Array<QuarnEngine::Material>> get_fontMaterials() { return GetMaterials(m_sharedMaterials); }
    void set_fontMaterials(ScriptRuntime::Ref<System::Array<QuarnEngine::Material>> value);
    QuarnEngine::Color get_color() override { return m_fontColor; }
    // Equal within the engine's colour equality (squared distance below 9.9999994e-11): no change.
    void set_color(QuarnEngine::Color value) override;
    float get_alpha() { return m_fontColor.a; }
    void set_alpha(float value);
    bool get_enableVertexGradient() { return m_enableVertexGradient; }
    void set_enableVertexGradient(bool value);
    VLD_VertexGradient get_colorGradient() { return m_fontColorGradient; }
    void set_colorGradient(VLD_VertexGradient value);
    ScriptRuntime::Ref<VLD_ColorGradient> get_colorGradientPreset() { return m_fontColorGradientPreset; }
    void set_colorGradientPreset(ScriptRuntime::Ref<VLD_ColorGradient> value);
    ScriptRuntime::Ref<VLD_SpriteAsset> get_spriteAsset() { return m_spriteAsset; }
    void set_spriteAsset(ScriptRuntime::Ref<VLD_SpriteAsset> value);
    bool get_tintAllSprites() { return m_tintAllSprites; }
    void set_tintAllSprites(bool value);
    bool get_overrideColorTags() { return m_overrideColorTags; }
    void set_overrideColorTags(bool value);
    // The shared material's values when there is one (the cached field updated), else the field.
    QuarnEngine::Color32 get_faceColor();
    void set_faceColor(QuarnEngine::Color32 value);
    QuarnEngine::Color32 get_outlineColor();
    void set_outlineColor(QuarnEngine::Color32 value);
    float get_outlineWidth();
    void set_outlineWidth(float value);
    float get_fontSize() { return m_fontSize; }
    // With automatic sizing off, the base size follows.
    void set_fontSize(float value);
    float get_fontScale() { return m_fontScale; }
    VLD_FontWeight get_fontWeight() { return m_fontWeight; }
    void set_fontWeight(VLD_FontWeight value);
    // Canvas pixels per unit of the font's point size: 1 without a canvas; the canvas scale factor
    // without a font asset; 1 without a current font, with a point size or font size of 0 or less.
    float get_pixelsPerUnit();
    bool get_enableAutoSizing() { return m_enableAutoSizing; }
    void set_enableAutoSizing(bool value);
    float get_fontSizeMin() { return m_fontSizeMin; }
    void set_fontSizeMin(float value);
    float get_fontSizeMax() { return m_fontSizeMax; }
    void set_fontSizeMax(float value);
    VLD_FontStyles get_fontStyle() { return m_fontStyle; }
    void set_fontStyle(VLD_FontStyles value);
    bool get_isUsingBold() { return m_isUsingBold; }
    VLD_TextAlignment get_alignment() { return m_textAlignment; }
    void set_alignment(VLD_TextAlignment value);
    float get_characterSpacing() { return m_characterSpacing; }
    void set_characterSpacing(float value);
    float get_wordSpacing() { return m_wordSpacing; }
    void set_wordSpacing(float value);
    float get_lineSpacing() { return m_lineSpacing; }
    void set_lineSpacing(float value);
    float get_maxLineSpacingReduction() { return m_lineSpacingMax; }
    void set_maxLineSpacingReduction(float value);
    float get_paragraphSpacing() { return m_paragraphSpacing; }
    void set_paragraphSpacing(float value);
    float get_maxCharacterWidthReduction() { return m_charWidthMaxAdj; }
    void set_maxCharacterWidthReduction(float value);
    bool get_enableWordWrapping() { return m_enableWordWrapping; }
    void set_enableWordWrapping(bool value);
    float get_wordWrappingRatio() { return m_wordWrappingRatio; }
    void set_wordWrappingRatio(float value);
    VLD_TextOverflowMode get_overflowMode() { return m_overflowMode; }
    void set_overflowMode(VLD_TextOverflowMode value);
    bool get_isTextOverflowing() { return m_firstOverflowCharacterIndex != -1; }
    int32_t get_firstOverflowCharacterIndex() { return m_firstOverflowCharacterIndex; }
    ScriptRuntime::Ref<VLD_Text> get_linkedTextComponent() { return m_linkedTextComponent; }
    // Releases the chain behind the old link (each text back to overflow, unlinked); a value whose own
    // chain leads back to this text is refused with an error, since releasing a cycle never ends.
    void set_linkedTextComponent(ScriptRuntime::Ref<VLD_Text> value);
    bool get_isLinkedTextComponent() { return m_isLinkedTextComponent; }
    void set_isLinkedTextComponent(bool value);
    bool get_isTextTruncated() { return m_isTextTruncated; }
    bool get_enableKerning() { return m_enableKerning; }
    void set_enableKerning(bool value);
    bool get_extraPadding() { return m_enableExtraPadding; }
    void set_extraPadding(bool value);
    bool get_richText() { return m_isRichText; }
    void set_richText(bool value);
    bool get_parseControlCharacters() { return m_parseControlCharacters; }
    void set_parseControlCharacters(bool value);
    bool get_isOverlay() { return m_isOverlay; }
    void set_isOverlay(bool value);
    bool get_isOrthographic() { return m_isOrthographic; }
    void set_isOrthographic(bool value);
    bool get_enableCulling() { return m_isCullingEnabled; }
    void set_enableCulling(bool value);
    bool get_ignoreRectMaskCulling() { return m_ignoreRectMaskCulling; }
    void set_ignoreRectMaskCulling(bool value);
    bool get_ignoreCulling() { return m_ignoreCulling; }
    void set_ignoreCulling(bool value);
    VLD_TextureMapping get_horizontalMapping() { return m_horizontalMapping; }
    void set_horizontalMapping(VLD_TextureMapping value);
    VLD_TextureMapping get_verticalMapping() { return m_verticalMapping; }
    void set_verticalMapping(VLD_TextureMapping value);
    float get_uvLineOffset() { return m_uvLineOffset; }
    void set_uvLineOffset(float value);
    VLD_TextRenderFlags get_renderMode() { return m_renderMode; }
    void set_renderMode(VLD_TextRenderFlags value);
    VLD_VertexSortingOrder get_vertexSortingOrder() { return m_vertexSortingOrder; }
    void set_vertexSortingOrder(VLD_VertexSortingOrder value);
    int32_t get_firstVisibleCharacter() { return m_firstVisibleCharacter; }
    void set_firstVisibleCharacter(int32_t value);
    int32_t get_maxVisibleCharacters() { return m_maxVisibleCharacters; }
    void set_maxVisibleCharacters(int32_t value);
    int32_t get_maxVisibleWords() { return m_maxVisibleWords; }
    void set_maxVisibleWords(int32_t value);
    int32_t get_maxVisibleLines() { return m_maxVisibleLines; }
    void set_maxVisibleLines(int32_t value);
    bool get_useMaxVisibleDescender() { return m_useMaxVisibleDescender; }
    void set_useMaxVisibleDescender(bool value);
    int32_t get_pageToDisplay() { return m_pageToDisplay; }
    void set_pageToDisplay(int32_t value);
    bool get_propertiesChanged() { return m_propertiesChanged; }
    void set_propertiesChanged(bool value);
    bool get_isUsingLegacyAnimation() { return m_isUsingLegacyAnimation; }
    void set_isUsingLegacyAnimation(bool value) { m_isUsingLegacyAnimation = value; }
    bool get_isVolumetricText() { return m_isVolumetricText; }
    void set_isVolumetricText(bool value);

    // Size queries: the preferred sizes measure the text (the properties once per layout change), the
    // rendered sizes and bounds read the last layout's records.
    float get_preferredWidth();
    float get_preferredHeight();
    // 0 without the settings asset; converts a changed input first.
    float GetPreferredWidth();
    // The buffer as it stands, in the given margin size.
    float GetPreferredWidth(QuarnEngine::Vector2 margin);
    float GetPreferredHeight();
    float GetPreferredHeight(QuarnEngine::Vector2 margin);
    QuarnEngine::Vector2 GetPreferredValues();
    QuarnEngine::Vector2 GetPreferredValues(float width, float height);
    // Measures another string: it stays in the buffer until the text's input is converted again.
    QuarnEngine::Vector2 GetPreferredValues(ScriptRuntime::Ref<System::String> text);
    QuarnEngine::Vector2 GetPreferredValues(ScriptRuntime::Ref<System::String> text, float width, float height);
    // Empty bounds without records; a text of no visible character gives the large constants' box.
    QuarnEngine::Bounds GetTextBounds();
    QuarnEngine::Bounds GetTextBounds(bool onlyVisibleCharacters);
    QuarnEngine::Vector2 GetRenderedValues();
    QuarnEngine::Vector2 GetRenderedValues(bool onlyVisibleCharacters);
    float get_renderedWidth() { return GetRenderedValues().x; }
    float get_renderedHeight() { return GetRenderedValues().y; }
    float GetRenderedWidth() { return GetRenderedValues().x; }
    float GetRenderedHeight() { return GetRenderedValues().y; }
    float GetRenderedWidth(bool onlyVisibleCharacters) { return GetRenderedValues(onlyVisibleCharacters).x; }
    float GetRenderedHeight(bool onlyVisibleCharacters) { return GetRenderedValues(onlyVisibleCharacters).y; }
    QuarnEngine::Bounds get_bounds();
    QuarnEngine::Bounds get_textBounds();
    // The preset's four colours into the vertex gradient; nothing for a null preset.
    void CopyGradientPreset(ScriptRuntime::Ref<VLD_ColorGradient> preset);

    // Virtual operations, in the components' slot order.
    virtual QuarnEngine::Vector4 get_margin() { return m_margin; }
    virtual void set_margin(QuarnEngine::Vector4 value);
    virtual bool get_autoSizeTextContainer() { return m_autoSizeContainerValue; }
    virtual void set_autoSizeTextContainer(bool value) { m_autoSizeContainerValue = value; }
    virtual ScriptRuntime::Ref<QuarnEngine::Mesh> get_mesh() { return m_mesh; }
    virtual float get_flexibleHeight() { return m_flexibleHeight; }
    virtual float get_flexibleWidth() { return m_flexibleWidth; }
    virtual float get_minWidth() { return m_minWidth; }
    virtual float get_minHeight() { return m_minHeight; }
    virtual float get_maxWidth() { return m_maxWidth; }
    virtual float get_maxHeight() { return m_maxHeight; }
    virtual int32_t get_layoutPriority() { return m_layoutPriority; }
    virtual void LoadFontAsset() {}
    // The shared material, its padding, and the material mark.
    virtual void SetSharedMaterial(ScriptRuntime::Ref<QuarnEngine::Material> material);
    // An instance of the material, made when the instance in use is another one; it becomes the shared
    // material and the text is marked for vertices and material.
    virtual ScriptRuntime::Ref<QuarnEngine::Material> GetMaterial(ScriptRuntime::Ref<QuarnEngine::Material> material);
    virtual void SetFontBaseMaterial(ScriptRuntime::Ref<QuarnEngine::Material> material) {}
    // Entry 0 the text's shared material, entry i the shared material of sub-mesh object i.
    virtual ScriptRuntime::Ref<System::Array<QuarnEngine::Material>> GetSharedMaterials();
    // Entries over another atlas than the one in use at their index are skipped; fewer entries than
    // materials is an index error.
    virtual void SetSharedMaterials(ScriptRuntime::Ref<System::Array<QuarnEngine::Material>> materials);
    // As GetSharedMaterials with instance materials (made on first use); the argument is not read.
    virtual ScriptRuntime::Ref<System::Array<QuarnEngine::Material>> GetMaterials(ScriptRuntime::Ref<System::Array<QuarnEngine::Material>> materials);
    // A copy with the source's keywords, named after it with the instance suffix.
    virtual ScriptRuntime::Ref<QuarnEngine::Material> CreateMaterialInstance(ScriptRuntime::Ref<QuarnEngine::Material> source);
    virtual void SetFaceColor(QuarnEngine::Color32 color) {}
    virtual void SetOutlineColor(QuarnEngine::Color32 color) {}
    virtual void SetOutlineThickness(float thickness) {}
    virtual void SetShaderDepth() {}
    virtual void SetCulling() {}
    // 0 without a shared material (nothing changes); else the padding of the shared material.
    virtual float GetPaddingForMaterial();
    // Also reads whether the shared material masks and whether the material is a distance-field one.
    virtual float GetPaddingForMaterial(ScriptRuntime::Ref<QuarnEngine::Material> material);
    virtual ScriptRuntime::Ref<System::Array<QuarnEngine::Vector3>> GetTextContainerLocalCorners() { return nullptr; }
    virtual void ForceMeshUpdate() {}
    virtual void ForceMeshUpdate(bool ignoreActiveState) {}
    virtual void UpdateGeometry(ScriptRuntime::Ref<QuarnEngine::Mesh> mesh, int32_t index) {}
    virtual void UpdateVertexData(int32_t flags) {}
    virtual void UpdateVertexData() {}
    virtual void SetVertices(ScriptRuntime::Ref<System::Array<QuarnEngine::Vector3>> vertices) {}
    // The padding of the shared material and of each sub-mesh object's; the text is laid out again.
    virtual void UpdateMeshPadding();
    // The perspective filter: none for an orthographic text.
    void SetPerspectiveCorrection();
    // With an environment texture on the shared material: the rotation of its Euler angles into the
    // component's matrix and the material's environment matrix.
    SCRIPT_HIDDEN void UpdateEnvMapMatrix(QuarnEngine::Matrix4x4& envMapMatrix);
    virtual void CrossFadeColorHook(QuarnEngine::Color color, float duration, bool ignoreTimeScale, bool useAlpha) {}
    virtual void CrossFadeAlphaHook(float alpha, float duration, bool ignoreTimeScale) {}
    // Binds every character of the buffer to a glyph (its font, a weight variant, the fallbacks, the
    // missing-glyph replacement, a space) and a material, counts each material's quads and sizes the
    // character records and mesh infos; the character count. Tags are not parsed in this share.
    SCRIPT_HIDDEN virtual int32_t PrepareCharacters(std::vector<int32_t>& codePoints);
    // Reads the tag after the '<' at start - 1 up to its '>' and applies it to the walk's state; end is
    // the '>' of an accepted tag. False: not a tag (laid out as text). A sprite tag leaves the element
    // type Sprite. More than eight attributes are an index error.
    SCRIPT_HIDDEN bool ParseTag(std::span<const int32_t> codes, int32_t start, int32_t& end);
    // Sprite animations, run by the component's animator; the base text has none.
    SCRIPT_HIDDEN virtual void StartSpriteAnimation(int32_t characterIndex, ScriptRuntime::Ref<VLD_SpriteAsset> spriteAsset,
                                                    int32_t start, int32_t end, int32_t frameRate) {}
    SCRIPT_HIDDEN virtual void StopSpriteAnimations() {}
    // Vertices a character's quad takes in the mesh infos.
    SCRIPT_HIDDEN virtual int32_t VerticesPerCharacter() { return 4; }
    // The layout pass: places every prepared character on its line (breaking, overflow and automatic
    // sizing may restart it), then aligns the lines and writes the quads and decorations into the mesh
    // infos and hands them to the mesh. Without a font asset it warns and builds nothing.
    virtual void BuildTextGeometry();
    // The box, flat in z, of what the text's meshes draw: the used positions of every mesh info, the
    // text's own and its sub-mesh objects' (the unused quads at the origin left out); empty bounds
    // when nothing is drawn.
    virtual QuarnEngine::Bounds GetCompoundBounds();
    // The size the prepared characters take at the font size inside the margin size, without geometry;
    // its own automatic size search runs unless ignored, bounded by the recursion count.
    virtual QuarnEngine::Vector2 CalculatePreferredValues(float fontSize, QuarnEngine::Vector2 marginSize,
                                                          bool ignoreTextAutoSizing);
    // Moves the laid-out characters startIndex..endIndex down by offset.
    SCRIPT_HIDDEN virtual void AdjustLineOffset(int32_t startIndex, int32_t endIndex, float offset) {}
    SCRIPT_HIDDEN virtual VLD_TextInfo* GetTextInfo(ScriptRuntime::Ref<System::String> text) { return nullptr; }
    virtual void ComputeMarginSize() {}
    virtual void SetActiveSubMeshes(bool state) {}
    virtual void ClearSubMeshObjects() {}
    virtual void ClearMesh() {}
    virtual void ClearMesh(bool uploadGeometry) {}

    // Start-up both components share once their sibling components are in place: the defaults, the
    // font, the style sheet, the buffers and records; false, with the warning, without a font asset.
    SCRIPT_HIDDEN bool LoadForStartUp(int32_t initialBufferSize);
    // Awake: every later start-up, enabling and disabling step runs.
    SCRIPT_HIDDEN void MarkAwake();
    SCRIPT_HIDDEN void WarnWithoutFontAsset();
    // The distance-field scale `scale` (signed for bold drawn from the regular face) into the second
    // texture coordinates of every visible character's vertices; the meshes are not touched.
    SCRIPT_HIDDEN void WriteDistanceFieldScale(float scale);
    // The rebuild both components run. The pass that turns changed properties into a mesh: nothing
    // unless the text is awake (or told to ignore its state) and something changed.
    void UpdateTextForRendering();
    // ForceMeshUpdate: the pass with the properties marked changed, the active state ignored when asked.
    SCRIPT_HIDDEN void ForceTextUpdate(bool ignoreActiveState);
    // GetTextInfo: another string laid out without drawing; m_text stays as it is.
    SCRIPT_HIDDEN VLD_TextInfo* LayOutForTextInfo(ScriptRuntime::Ref<System::String> text);
    // ComputeMarginSize: the rectangle inside the margins, and its corners refreshed.
    SCRIPT_HIDDEN void ComputeMarginSizeOfRectangle();
    // Rebuild: the pass and the material push at the pre-render stage, the preferred size into the
    // rectangle at the pre-layout stage when the text sizes its container.
    SCRIPT_HIDDEN void RunRebuildStage(QuarnEngine::UI::CanvasUpdate update);
    // Where the components' rebuilds differ: the canvas the pass needs (false: none, no pass), what runs
    // before a pass that lays out, and how the material reaches the renderer.
    SCRIPT_HIDDEN virtual bool FindCanvasForRebuild() { return true; }
    SCRIPT_HIDDEN virtual void BeforeRebuildPass() {}
    SCRIPT_HIDDEN virtual void PushMaterial() {}

    // The pass's second phase over the records as the first left them: alignment, texture mapping,
    // visibility limits, quads, words and decorations, the totals and the hand-over.
    SCRIPT_HIDDEN void WriteLaidOutText();
    // The scene text's component (its defaults and materials differ from the canvas text's).
    SCRIPT_HIDDEN virtual bool Is3D() const { return false; }
    // Where the two components differ inside the layout pass; the base answers as the canvas text does.
    // Font scale factor of every glyph and sprite (the 3D text's perspective view: 0.1).
    SCRIPT_HIDDEN virtual float LayoutFontScaleFactor() { return 1.0f; }
    // Padding of the sub-mesh object drawing material reference `index` above 0.
    SCRIPT_HIDDEN virtual float SubMeshPadding(int32_t index) { return m_padding; }
    // The mesh of the sub-mesh object drawing material reference `index` above 0, the object made when
    // its slot is empty (created is then set); the base text has none.
    SCRIPT_HIDDEN virtual ScriptRuntime::Ref<QuarnEngine::Mesh> PrepareSubMesh(int32_t index, const MaterialReference& reference,
                                                                              bool& created)
    {
        created = false;
        return nullptr;
    }
    // The sub-mesh objects from materialCount on draw nothing.
    SCRIPT_HIDDEN virtual void ReleaseUnusedSubMeshes(int32_t materialCount) {}
    // Sub-mesh object `index` above 0 (null when its slot is empty): its shared or its instance material,
    // whether it takes an entry of SetSharedMaterials, and its padding update.
    SCRIPT_HIDDEN virtual ScriptRuntime::Ref<QuarnEngine::Material> SubMeshMaterial(int32_t index, bool instance) { return nullptr; }
    SCRIPT_HIDDEN virtual bool TakeSubMeshSharedMaterial(int32_t index, const ScriptRuntime::Ref<QuarnEngine::Material>& material)
    {
        return false;
    }
    SCRIPT_HIDDEN virtual void UpdateSubMeshPadding(int32_t index) {}
    // The text info's material count, 0 before the first set-up.
    SCRIPT_HIDDEN int32_t MaterialCount() const { return m_textInfo != nullptr ? m_textInfo->materialCount : 0; }
    // The mesh cleared when nothing is laid out; the 3D text uploads on request.
    SCRIPT_HIDDEN virtual void ClearLaidOutMesh(bool uploadGeometry) { ClearMesh(); }
    // The signed glyph scale written into the second texture coordinates.
    SCRIPT_HIDDEN virtual float GlyphRenderScale(float scale);
    // Gives mesh info 0 to m_mesh and every further mesh info to its sub-mesh object.
    SCRIPT_HIDDEN virtual void HandOverMeshes();
    // The channels (VLD_VertexDataUpdateFlags bits) of the mesh info into the mesh, then its bounds.
    SCRIPT_HIDDEN void UploadMeshInfo(VLD_MeshInfo& info, ScriptRuntime::Ref<QuarnEngine::Mesh> mesh, int32_t channels);
    SCRIPT_HIDDEN virtual void EnableMasking() { m_isMaskingEnabled = true; }
    SCRIPT_HIDDEN virtual void DisableMasking() { m_isMaskingEnabled = false; }

    // Text input: each setter stores its source and marks the text for a rebuild; the string forms,
    // arrays and builders fill m_charBuffer at once, the stored and formatted texts when
    // ConvertInputToCodePoints runs.
    void ConvertInputToCodePoints();
    void SetTextDirect(ScriptRuntime::Ref<System::String> text);
    void SetTextDirect(ScriptRuntime::Ref<System::String> text, bool ignored);
    // Placeholders {0}..{2}, with an optional ":d" for d decimals that carries over to later ones.
    void SetFormattedText(ScriptRuntime::Ref<System::String> format, float arg0);
    void SetFormattedText(ScriptRuntime::Ref<System::String> format, float arg0, float arg1);
    void SetFormattedText(ScriptRuntime::Ref<System::String> format, float arg0, float arg1, float arg2);
    void SetTextFromBuilder(ScriptRuntime::Ref<System::Text::StringBuilder> builder);
    // A null or empty array, or an empty range, changes nothing.
    void SetCharacters(ScriptRuntime::Ref<System::Array<char16_t>> units);
    void SetCharacters(ScriptRuntime::Ref<System::Array<char16_t>> units, int32_t start, int32_t length);
    void SetCodePoints(ScriptRuntime::Ref<System::Array<int32_t>> codePoints, int32_t start, int32_t length);
    // The string into m_charBuffer, escapes and pre-pass tags resolved.
    SCRIPT_HIDDEN void StringToCodePoints(ScriptRuntime::Ref<System::String> text);
    // Lays the text out without drawing it.
    void UpdateTextWithoutRendering(ScriptRuntime::Ref<System::String> text);
    // Number output into m_inputCharArray at index (moved past what was written); past 255 units an
    // index error.
    SCRIPT_HIDDEN void AppendFloat(float value, int32_t& index, int32_t precision);
    SCRIPT_HIDDEN void AppendInteger(int32_t value, int32_t& index, int32_t precision);

    // The settings' Hangul blocks, for the modern line-breaking rule.
    static bool IsHangul(char16_t code);
    // The current font's asset for weight / 100, italic when either style says so; may be null.
    ScriptRuntime::Ref<VLD_FontAsset> GetFontAssetForWeight(int32_t weight);
    // The laid-out characters: tags removed, escapes resolved, case styles applied.
    ScriptRuntime::Ref<System::String> GetParsedText();

    // floor(x * 511) * 4096 + floor(y * 511): two 0..1 values in one float, exact up to 2093567.
    static float PackUV(float x, float y);
    static QuarnEngine::Vector2 PackUV(float x, float y, float scale);

    // Vertex writers of one laid-out character: the record at m_characterCount gets its four vertices'
    // positions, colours and atlas coordinates; the fill forms copy record `index` into its material's
    // buffers as bottom-left, top-left, top-right, bottom-right. The decoration writers append to mesh
    // info 0 at `index`, growing it, and move `index` past what they wrote.
    SCRIPT_HIDDEN virtual void SaveGlyphVertexInfo(float padding, float stylePadding, QuarnEngine::Color32 vertexColor);
    SCRIPT_HIDDEN virtual void FillCharacterVertexBuffers(int32_t index, int32_t vertexIndex);
    SCRIPT_HIDDEN virtual void FillCharacterVertexBuffers(int32_t index, int32_t vertexIndex, bool isVolumetric);
    // A sprite's quad: the sprite colour (tinted by the text's colour and gradients when tinting is on)
    // and the coordinates of its cell of the sprite asset's sheet.
    SCRIPT_HIDDEN virtual void SaveSpriteVertexInfo(QuarnEngine::Color32 vertexColor);
    SCRIPT_HIDDEN virtual void FillSpriteVertexBuffers(int32_t index, int32_t vertexIndex);
    // Three quads: two caps and a middle stretched over one column of the underline glyph.
    SCRIPT_HIDDEN virtual void DrawUnderlineMesh(QuarnEngine::Vector3 start, QuarnEngine::Vector3 end, int32_t& index,
                                                 float startScale, float endScale, float maxScale, float sdfScale,
                                                 QuarnEngine::Color32 underlineColor);
    SCRIPT_HIDDEN virtual void DrawTextHighlight(QuarnEngine::Vector3 start, QuarnEngine::Vector3 end, int32_t& index,
                                                 QuarnEngine::Color32 highlightColor);

    // The graphic's cross-fades, then the matching hook.
    using QuarnEngine::UI::MaskableGraphic::CrossFadeColor;
    void CrossFadeColor(QuarnEngine::Color targetColor, float duration, bool ignoreTimeScale, bool useAlpha) override;
    void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) override;

    // Settings, stored with the component.
    ScriptRuntime::Ref<System::String> m_text;
    bool m_isRightToLeft = false;
    ScriptRuntime::Ref<VLD_FontAsset> m_fontAsset;
    ScriptRuntime::Ref<QuarnEngine::Material> m_sharedMaterial;
    ScriptRuntime::Ref<System::Array<QuarnEngine::Material>> m_sharedMaterials;
    QuarnEngine::Color m_fontColor{1.0f, 1.0f, 1.0f, 1.0f};
    bool m_enableVertexGradient = false;
    VLD_VertexGradient m_fontColorGradient = VLD_VertexGradient::Of(QuarnEngine::Color{1.0f, 1.0f, 1.0f, 1.0f});
    // The sprite asset: no class in this share, so any engine object.
    ScriptRuntime::Ref<VLD_ColorGradient> m_fontColorGradientPreset;
    ScriptRuntime::Ref<VLD_SpriteAsset> m_spriteAsset;
    bool m_tintAllSprites = false;
    bool m_overrideColorTags = false;
    float m_fontSize = 36.0f;
    float m_fontSizeBase = 36.0f;
    VLD_FontWeight m_fontWeight = VLD_FontWeight::Regular;
    bool m_enableAutoSizing = false;
    float m_fontSizeMin = 0.0f;
    float m_fontSizeMax = 0.0f;
    VLD_FontStyles m_fontStyle = VLD_FontStyles::Normal;
    SCRIPT_ATTR(FormerlySerializedAs("m_lineJustification")) VLD_TextAlignment m_textAlignment = VLD_TextAlignment::TopLeft;
    bool m_isAlignmentEnumConverted = false;
    float m_characterSpacing = 0.0f;
    float m_wordSpacing = 0.0f;
    float m_lineSpacing = 0.0f;
    float m_lineSpacingMax = 0.0f;
    float m_paragraphSpacing = 0.0f;
    float m_charWidthMaxAdj = 0.0f;
    bool m_enableWordWrapping = false;
    float m_wordWrappingRatio = 0.4f;
    VLD_TextOverflowMode m_overflowMode = VLD_TextOverflowMode::Overflow;
    ScriptRuntime::Ref<VLD_Text> m_linkedTextComponent;
    bool m_isLinkedTextComponent = false;
    bool m_enableKerning = false;
    bool m_enableExtraPadding = false;
    bool m_isRichText = true;
    bool m_parseControlCharacters = true;
    bool m_isOverlay = false;
    bool m_isOrthographic = false;
    bool m_isCullingEnabled = false;
    bool m_ignoreRectMaskCulling = false;
    bool m_ignoreCulling = true;
    VLD_TextureMapping m_horizontalMapping = VLD_TextureMapping::Character;
    VLD_TextureMapping m_verticalMapping = VLD_TextureMapping::Character;
    float m_uvLineOffset = 0.0f;
    VLD_TextRenderFlags m_renderMode = VLD_TextRenderFlags::Render;
    VLD_VertexSortingOrder m_vertexSortingOrder = VLD_VertexSortingOrder::Normal;
    int32_t m_firstVisibleCharacter = 0;
    int32_t m_maxVisibleCharacters = 99999;
    int32_t m_maxVisibleWords = 99999;
    int32_t m_maxVisibleLines = 99999;
    bool m_useMaxVisibleDescender = true;
    int32_t m_pageToDisplay = 1;
    QuarnEngine::Vector4 m_margin{0.0f, 0.0f, 0.0f, 0.0f};
    bool m_isUsingLegacyAnimation = false;
    bool m_autoSizeContainerValue = false;
    bool m_autoSizeTextContainer = false;
    bool m_isVolumetricText = false;
    float m_flexibleHeight = -1.0f;
    float m_flexibleWidth = -1.0f;
    float m_minWidth = 0.0f;
    float m_minHeight = 0.0f;
    float m_maxWidth = 0.0f;
    float m_maxHeight = 0.0f;
    int32_t m_layoutPriority = 0;

    // Caches, flags and working state: never stored.
    SCRIPT_HIDDEN ScriptRuntime::Ref<VLD_FontAsset> m_currentFontAsset;
    SCRIPT_HIDDEN bool m_isSdfShader = false;
    SCRIPT_HIDDEN ScriptRuntime::Ref<QuarnEngine::Material> m_currentMaterial;
    SCRIPT_HIDDEN std::vector<MaterialReference> m_materialReferences;
    SCRIPT_HIDDEN std::unordered_map<int32_t, int32_t> m_materialReferenceLookup;
    SCRIPT_HIDDEN VLD_TagStack<MaterialReference> m_materialReferenceStack;
    SCRIPT_HIDDEN int32_t m_currentMaterialIndex = 0;
    SCRIPT_HIDDEN ScriptRuntime::Ref<QuarnEngine::Material> m_fontMaterialInstance;
    SCRIPT_HIDDEN ScriptRuntime::Ref<System::Array<QuarnEngine::Material>> m_fontMaterialInstances;
    SCRIPT_HIDDEN bool m_isMaterialDirty = false;
    SCRIPT_HIDDEN QuarnEngine::Color32 m_fontColor32{255, 255, 255, 255};
    SCRIPT_HIDDEN QuarnEngine::Color32 m_underlineColor = s_opaqueWhite;
    SCRIPT_HIDDEN QuarnEngine::Color32 m_strikethroughColor = s_opaqueWhite;
    SCRIPT_HIDDEN QuarnEngine::Color32 m_highlightColor = s_opaqueWhite;
    SCRIPT_HIDDEN bool m_tintSprite = false;
    SCRIPT_HIDDEN QuarnEngine::Color32 m_spriteColor{0, 0, 0, 0};
    SCRIPT_HIDDEN QuarnEngine::Color32 m_faceColor{255, 255, 255, 255};
    SCRIPT_HIDDEN QuarnEngine::Color32 m_outlineColor{0, 0, 0, 255};
    SCRIPT_HIDDEN float m_outlineWidth = 0.0f;
    SCRIPT_HIDDEN float m_currentFontSize = 0.0f;
    SCRIPT_HIDDEN VLD_TagStack<float> m_sizeStack;
    SCRIPT_HIDDEN VLD_FontWeight m_fontWeightInternal = VLD_FontWeight::None;
    SCRIPT_HIDDEN VLD_TagStack<VLD_FontWeight> m_fontWeightStack;
    SCRIPT_HIDDEN float m_maxFontSize = 0.0f;
    SCRIPT_HIDDEN float m_minFontSize = 0.0f;
    SCRIPT_HIDDEN VLD_FontStyles m_fontStyleInternal = VLD_FontStyles::Normal;
    SCRIPT_HIDDEN VLD_FontStyleStack m_fontStyleStack;
    SCRIPT_HIDDEN bool m_isUsingBold = false;
    SCRIPT_HIDDEN VLD_TextAlignment m_lineAlignment{};
    SCRIPT_HIDDEN VLD_TagStack<VLD_TextAlignment> m_lineAlignmentStack;
    SCRIPT_HIDDEN std::array<QuarnEngine::Vector3, 4> m_textContainerLocalCorners{};
    SCRIPT_HIDDEN float m_currentCharacterSpacing = 0.0f;
    SCRIPT_HIDDEN float m_monoSpacing = 0.0f;
    SCRIPT_HIDDEN float m_lineSpacingDelta = 0.0f;
    SCRIPT_HIDDEN float m_lineHeight = kNoLineHeight;
    SCRIPT_HIDDEN float m_charWidthAdjDelta = 0.0f;
    SCRIPT_HIDDEN bool m_isCharacterWrappingEnabled = false;
    SCRIPT_HIDDEN bool m_isNonBreakingSpace = false;
    SCRIPT_HIDDEN int32_t m_firstOverflowCharacterIndex = -1;
    SCRIPT_HIDDEN bool m_isTextTruncated = false;
    SCRIPT_HIDDEN bool m_checkPaddingRequired = false;
    SCRIPT_HIDDEN bool m_isNewPage = false;
    SCRIPT_HIDDEN float m_marginLeft = 0.0f;
    SCRIPT_HIDDEN float m_marginRight = 0.0f;
    SCRIPT_HIDDEN float m_marginWidth = 0.0f;
    SCRIPT_HIDDEN float m_marginHeight = 0.0f;
    SCRIPT_HIDDEN float m_width = -1.0f;
    SCRIPT_HIDDEN std::shared_ptr<VLD_TextInfo> m_textInfo;
    SCRIPT_HIDDEN bool m_propertiesChanged = false;
    SCRIPT_HIDDEN ScriptRuntime::Ref<QuarnEngine::Transform> m_transform;
    SCRIPT_HIDDEN ScriptRuntime::Ref<QuarnEngine::RectTransform> m_rectTransform;
    SCRIPT_HIDDEN ScriptRuntime::Ref<QuarnEngine::Mesh> m_mesh;
    SCRIPT_HIDDEN ScriptRuntime::Ref<QuarnEngine::Object> m_spriteAnimator;
    SCRIPT_HIDDEN ScriptRuntime::Ref<QuarnEngine::Object> m_layoutElement;
    SCRIPT_HIDDEN float m_preferredWidth = 0.0f;
    SCRIPT_HIDDEN bool m_isPreferredWidthDirty = false;
    SCRIPT_HIDDEN float m_preferredHeight = 0.0f;
    SCRIPT_HIDDEN bool m_isPreferredHeightDirty = false;
    SCRIPT_HIDDEN bool m_isCalculatingPreferredValues = false;
    SCRIPT_HIDDEN int32_t m_recursiveCount = 0;
    SCRIPT_HIDDEN bool m_sizeRecalcRequired = false;
    SCRIPT_HIDDEN bool m_isLayoutDirty = false;
    SCRIPT_HIDDEN bool m_verticesAlreadyDirty = false;
    SCRIPT_HIDDEN bool m_layoutAlreadyDirty = false;
    SCRIPT_HIDDEN bool m_isAwake = false;
    SCRIPT_HIDDEN bool m_inputParsingRequired = false;
    SCRIPT_HIDDEN VLD_TextInputSource m_inputSource = VLD_TextInputSource::SerializedText;

    // Parser state.
    SCRIPT_HIDDEN float m_fontScale = 0.0f;
    SCRIPT_HIDDEN float m_fontScaleMultiplier = 0.0f;
    SCRIPT_HIDDEN std::array<char16_t, 128> m_tagBuffer{};
    SCRIPT_HIDDEN std::array<VLD_TagAttribute, 8> m_tagAttributes{};
    SCRIPT_HIDDEN std::array<float, 16> m_attributeParameterValues{};
    SCRIPT_HIDDEN float m_tagLineIndent = 0.0f;
    SCRIPT_HIDDEN float m_tagIndent = 0.0f;
    SCRIPT_HIDDEN VLD_TagStack<float> m_indentStack;
    SCRIPT_HIDDEN bool m_tagNoParsing = false;
    SCRIPT_HIDDEN bool m_isParsingText = false;
    // Link records a link tag of this layout has opened: a closing tag closes only one of them, the
    // records behind being a longer text's.
    SCRIPT_HIDDEN int32_t m_linkRecordsOpened = 0;
    SCRIPT_HIDDEN QuarnEngine::Matrix4x4 m_fxMatrix{};
    SCRIPT_HIDDEN bool m_isFxMatrixSet = false;
    SCRIPT_HIDDEN std::vector<int32_t> m_charBuffer;
    SCRIPT_HIDDEN std::vector<VLD_CharacterInfo> m_measuredCharacterInfo;
    SCRIPT_HIDDEN std::array<char16_t, 256> m_inputCharArray{};
    SCRIPT_HIDDEN int32_t m_inputCharArrayLength = 0;
    SCRIPT_HIDDEN int32_t m_totalCharacterCount = 0;

    // Layout state.
    SCRIPT_HIDDEN WordWrapState m_savedWordWrapState;
    SCRIPT_HIDDEN WordWrapState m_savedLineState;
    SCRIPT_HIDDEN int32_t m_characterCount = 0;
    SCRIPT_HIDDEN int32_t m_firstCharacterOfLine = 0;
    SCRIPT_HIDDEN int32_t m_firstVisibleCharacterOfLine = 0;
    SCRIPT_HIDDEN int32_t m_lastCharacterOfLine = 0;
    SCRIPT_HIDDEN int32_t m_lastVisibleCharacterOfLine = 0;
    SCRIPT_HIDDEN int32_t m_lineNumber = 0;
    SCRIPT_HIDDEN int32_t m_lineVisibleCharacterCount = 0;
    SCRIPT_HIDDEN int32_t m_pageNumber = 0;
    SCRIPT_HIDDEN float m_maxAscender = 0.0f;
    SCRIPT_HIDDEN float m_maxCapHeight = 0.0f;
    SCRIPT_HIDDEN float m_maxDescender = 0.0f;
    SCRIPT_HIDDEN float m_maxLineAscender = 0.0f;
    SCRIPT_HIDDEN float m_maxLineDescender = 0.0f;
    SCRIPT_HIDDEN float m_startOfLineAscender = 0.0f;
    SCRIPT_HIDDEN float m_lineOffset = 0.0f;
    SCRIPT_HIDDEN VLD_Extents m_meshExtents;
    SCRIPT_HIDDEN QuarnEngine::Color32 m_currentColor{};
    SCRIPT_HIDDEN VLD_TagStack<QuarnEngine::Color32> m_colorStack;
    SCRIPT_HIDDEN VLD_TagStack<QuarnEngine::Color32> m_underlineColorStack;
    SCRIPT_HIDDEN VLD_TagStack<QuarnEngine::Color32> m_strikethroughColorStack;
    SCRIPT_HIDDEN VLD_TagStack<QuarnEngine::Color32> m_highlightColorStack;
    SCRIPT_HIDDEN ScriptRuntime::Ref<QuarnEngine::Object> m_currentColorGradient;
    SCRIPT_HIDDEN VLD_TagStack<ScriptRuntime::Ref<QuarnEngine::Object>> m_colorGradientStack;
    SCRIPT_HIDDEN VLD_TagStack<int32_t> m_styleStack;
    SCRIPT_HIDDEN VLD_TagStack<int32_t> m_actionStack;
    SCRIPT_HIDDEN float m_padding = 0.0f;
    SCRIPT_HIDDEN float m_baselineOffset = 0.0f;
    SCRIPT_HIDDEN VLD_TagStack<float> m_baselineOffsetStack;
    SCRIPT_HIDDEN float m_xAdvance = 0.0f;
    SCRIPT_HIDDEN VLD_TextElementType m_textElementType = VLD_TextElementType::Character;
    SCRIPT_HIDDEN ScriptRuntime::Ref<VLD_ElementMetrics> m_cachedTextElement;
    SCRIPT_HIDDEN ScriptRuntime::Ref<VLD_Glyph> m_cachedUnderlineGlyph;
    SCRIPT_HIDDEN ScriptRuntime::Ref<VLD_Glyph> m_cachedEllipsisGlyph;
    SCRIPT_HIDDEN ScriptRuntime::Ref<VLD_SpriteAsset> m_defaultSpriteAsset;
    SCRIPT_HIDDEN ScriptRuntime::Ref<VLD_SpriteAsset> m_currentSpriteAsset;
    SCRIPT_HIDDEN int32_t m_spriteCount = 0;
    SCRIPT_HIDDEN int32_t m_spriteIndex = 0;
    SCRIPT_HIDDEN int32_t m_autoSizePassCount = 0;
    SCRIPT_HIDDEN bool m_isMaskingEnabled = false;
    SCRIPT_HIDDEN float m_lastLossyScaleY = 1.0f;
    // The visible descender and the page shown of the last completed pass.
    SCRIPT_HIDDEN float m_visibleDescender = 0.0f;
    SCRIPT_HIDDEN int32_t m_pageToShow = 0;
    // The mesh's colour channel, converted from the mesh info's bytes; kept to reuse its storage.
    SCRIPT_HIDDEN ScriptRuntime::Ref<System::Array<QuarnEngine::Color>> m_uploadColors;
    SCRIPT_HIDDEN bool m_ignoreActiveState = false;
    // Entry d is added to a value before it is cut to d decimals: half a unit of the last digit kept.
    SCRIPT_HIDDEN static constexpr std::array<float, 10> m_roundingTerms{0.5f,     0.05f,     0.005f,     0.0005f,     0.00005f,
                                                           0.000005f, 0.0000005f, 0.00000005f, 0.000000005f, 0.0000000005f};

    // The three tags resolved while the input is converted, matched in any letter case; a style name
    // runs from the prefix up to '>'.
    SCRIPT_HIDDEN static constexpr std::u16string_view kLineBreakTag = u"<BR>";
    SCRIPT_HIDDEN static constexpr std::u16string_view kStyleOpenPrefix = u"<STYLE=";
    SCRIPT_HIDDEN static constexpr std::u16string_view kStyleCloseTag = u"</STYLE>";
    // Styles opened inside styles past this depth stay as plain text, so a style that opens itself ends.
    SCRIPT_HIDDEN static constexpr int32_t kMaxStyleNesting = 8;
    SCRIPT_HIDDEN static constexpr int32_t kInitialCharBufferLength = 8;
    SCRIPT_HIDDEN static constexpr int32_t kInputCharArrayUnits = 255;
    // A material counting more quads than this hands the rest to a copy of itself.
    SCRIPT_HIDDEN static constexpr int32_t kMaxQuadsPerMaterial = 16382;

    // The layout's save and restore of its state: see WordWrapState.
    SCRIPT_HIDDEN void SaveWordWrappingState(WordWrapState& state, int32_t index, int32_t count);
    // The state's values but the tag stacks, the fonts and the material.
    SCRIPT_HIDDEN void SaveWalkPosition(WordWrapState& state, int32_t index, int32_t count);
    // The saved previous word break; m_characterCount becomes the saved count plus 1.
    SCRIPT_HIDDEN int32_t RestoreWordWrappingState(const WordWrapState& state);

protected:
    using QuarnEngine::UI::MaskableGraphic::UpdateGeometry;

private:
    // The rebuild flags a property raises (P, S, I) and the marks it makes (vertices, layout, material).
    enum class Redo : uint8_t
    {
        None = 0,
        Properties = 1,
        Size = 2,
        Input = 4,
    };
    enum class Marks : uint8_t
    {
        None = 0,
        Vertices = 1,
        Layout = 2,
        Material = 4,
    };
    // The flags, then the marks in the order vertices, layout, material.
    SCRIPT_HIDDEN void Redraw(int32_t redo, int32_t marks);
    // Stores a plain value when it differs, then Redraw; false when nothing changed.
    template <class T> bool SetAndRedraw(T& field, T value, int32_t redo, int32_t marks);
    struct MeasurePass;
    // The measuring walk; true with the result when a size step or a restart ended it early.
    SCRIPT_HIDDEN bool MeasureCharacters(MeasurePass& pass, QuarnEngine::Vector2& result);
    SCRIPT_HIDDEN QuarnEngine::Vector2 MeasureSmaller(MeasurePass& pass);
    SCRIPT_HIDDEN void PrepareMeasurement();
    SCRIPT_HIDDEN float MeasuredFontSize() const;
    SCRIPT_HIDDEN void ConvertInputForMeasurement();
    SCRIPT_HIDDEN QuarnEngine::Vector2 MeasureBoth(QuarnEngine::Vector2 margin);
    struct LayoutPass;
    enum class WalkStep : uint8_t
    {
        // The character goes on through the walk.
        Continue,
        // The walk goes on after buffer index `i` (a restored break or a new page).
        Resume,
        // The pass restarted or stopped: return at once.
        End,
    };
    // Phase one's walk over the buffer; false when the pass ended inside it.
    SCRIPT_HIDDEN bool LayOutCharacters(LayoutPass& pass);
    // The walk over a run of plain characters from buffer index `i` (no tag, sprite, special character,
    // style, case, spacing or matrix, one font and material, on a line it neither closes nor breaks):
    // the general walk's records and state, as it leaves them. The index of the first character left
    // for the general walk.
    SCRIPT_HIDDEN int32_t LayOutPlainRun(LayoutPass& pass, int32_t i, bool savesBreaks);
    // A glyph's quad before italics and matrix: the pen, the narrowing, the baseline and line offsets.
    struct GlyphBox
    {
        float left = 0.0f;
        float right = 0.0f;
        float top = 0.0f;
        float bottom = 0.0f;
    };
    SCRIPT_HIDDEN GlyphBox PlaceGlyph(float placement, const VLD_GlyphAdjustment& kerning,
                                      const VLD_ElementMetrics& element, const VLD_FaceInfo& face, float padding,
                                      float stylePadding) const;
    // The pen past a left-to-right character without monospacing; glyphAdvance takes bold and matrix.
    SCRIPT_HIDDEN void AdvancePen(float placement, float kerningAdvance, const VLD_FontAsset& font, float glyphAdvance,
                                  bool isSpace);
    // The current material's style padding for a style weight, narrowing `padding` to the material's
    // gradient scale.
    SCRIPT_HIDDEN float StylePaddingOf(LayoutPass& pass, float style, float& padding);
    // A glyph's four vertex colours (bottom-left, top-left, top-right, bottom-right) from its colour.
    SCRIPT_HIDDEN std::array<QuarnEngine::Color32, 4> GlyphQuadColors(QuarnEngine::Color32 vertexColor) const;
    // A glyph record's four vertices: its corners, the colours and its atlas cell widened by the padding
    // and the style padding.
    SCRIPT_HIDDEN static void SaveGlyphVertices(VLD_CharacterInfo& r, const VLD_ElementMetrics& glyph,
                                                const VLD_FaceInfo& face, float padding, float stylePadding,
                                                const std::array<QuarnEngine::Color32, 4>& colors);
    // The sprite record's element and scale (sprite code c for a tag's '<'); false when its entry is gone.
    SCRIPT_HIDDEN bool PrepareSprite(VLD_CharacterInfo& record, int32_t& c, int32_t previousMaterialIndex,
                                     float fontScaleFactor, float& scale);
    SCRIPT_HIDDEN WalkStep TestLineWidth(LayoutPass& pass, int32_t& i, float scale, float placementScale);
    SCRIPT_HIDDEN WalkStep TestTextHeight(LayoutPass& pass, int32_t& i, int32_t c, float descender);
    // The shrink step of automatic sizing: always restarts or stops the pass.
    SCRIPT_HIDDEN void ShrinkFontSize(bool forWidth);
    // Rounds the size to a multiple of 0.05 and restarts, unless the search has run too many passes.
    SCRIPT_HIDDEN void RestartWithRoundedSize();
    SCRIPT_HIDDEN void CloseLine(LayoutPass& pass, bool wrapForm, float placementScale, float padding);
    SCRIPT_HIDDEN void RaiseLineToAscender();
    SCRIPT_HIDDEN void SaveBreakPoint(LayoutPass& pass, int32_t i, int32_t c);
    // The break point's state at buffer index i; inside a run of plain characters, after the run's
    // first one, without what the run does not change.
    SCRIPT_HIDDEN void SaveBreakState(LayoutPass& pass, int32_t i);
    SCRIPT_HIDDEN void UseEllipsisGlyph(VLD_CharacterInfo& record);
    struct InputSource;
    enum class InputPath : uint8_t
    {
        String,
        Builder,
        FormattedText,
        Array,
    };
    // The missing underline glyph's warning; false when the glyph is there.
    SCRIPT_HIDDEN bool WarnWithoutUnderlineGlyph();
    // Sets the rebuild flags and marks vertices and layout.
    SCRIPT_HIDDEN void MarkInputChanged();
    SCRIPT_HIDDEN void FormattedTextToCodePoints();
    SCRIPT_HIDDEN void BuilderToCodePoints(ScriptRuntime::Ref<System::Text::StringBuilder> builder);
    SCRIPT_HIDDEN void SourceToCodePoints(const InputSource& source, InputPath path);
    SCRIPT_HIDDEN void SetFormattedTextOf(ScriptRuntime::Ref<System::String> format, const std::array<float, 3>& args);
    SCRIPT_HIDDEN void PutFormatUnit(int32_t& index, char16_t unit);
    SCRIPT_HIDDEN void WriteCode(int32_t& w, int32_t code);
    SCRIPT_HIDDEN bool ReadPrePassTag(const InputSource& source, int32_t& i, int32_t& w);
    SCRIPT_HIDDEN bool ExpandStyleOpening(const InputSource& source, int32_t index, int32_t& closeIndex, int32_t& w,
                                          int32_t depth);
    SCRIPT_HIDDEN bool ExpandStyleClosing(int32_t& w, int32_t depth);
    SCRIPT_HIDDEN void WriteStyleCodes(const ScriptRuntime::Ref<System::Array<int32_t>>& codes, int32_t& w, int32_t depth);

    SCRIPT_HIDDEN bool ApplyTag(int32_t start, int32_t length, VLD_TagUnit unit);
    // The tag groups ApplyTag asks in turn, each by the tag's name hash: whether it applied the tag, or no
    // answer for a name of another group. `value` is the first attribute's number.
    // Font styles and weights: bold, italic, underline, strikethrough, mark, the cases, sup and sub.
    SCRIPT_HIDDEN std::optional<bool> ApplyStyleTag(int32_t name, std::span<const char16_t> buffer, VLD_TagUnit unit,
                                                    float value, int32_t start, int32_t length);
    // Colours, gradients, sizes, fonts and materials.
    SCRIPT_HIDDEN std::optional<bool> ApplyColorAndFontTag(int32_t name, std::span<const char16_t> buffer,
                                                           VLD_TagUnit unit, float value, int32_t start, int32_t length);
    // Character and line spacing, positions, offsets, indents, margins and widths, with their closers.
    SCRIPT_HIDDEN std::optional<bool> ApplySpacingTag(int32_t name, std::span<const char16_t> buffer, VLD_TagUnit unit,
                                                      float value, int32_t start, int32_t length);
    // Alignment, breaking, parsing, pages, rotation and scale.
    SCRIPT_HIDDEN std::optional<bool> ApplyLineTag(int32_t name, std::span<const char16_t> buffer, VLD_TagUnit unit,
                                                   float value, int32_t start, int32_t length);
    // Links, actions, sprites and tables.
    SCRIPT_HIDDEN std::optional<bool> ApplyMarkupTag(int32_t name, std::span<const char16_t> buffer, VLD_TagUnit unit,
                                                     float value, int32_t start, int32_t length);
    SCRIPT_HIDDEN bool ApplyFontTag(std::span<const char16_t> buffer);
    SCRIPT_HIDDEN bool ApplyMaterialTag(std::span<const char16_t> buffer);
    SCRIPT_HIDDEN bool ApplySpriteTag(std::span<const char16_t> buffer);
    // From the registry, else loaded from the font folder and registered; false when neither has it.
    SCRIPT_HIDDEN bool LoadTagMaterial(std::span<const char16_t> buffer, const VLD_TagAttribute& attribute,
                                       ScriptRuntime::Ref<QuarnEngine::Material>& material);

    // The builder's units, gathered from its chunks; kept to reuse its storage.
    SCRIPT_HIDDEN std::u16string m_builderUnits;
    SCRIPT_HIDDEN bool m_verticesMarked = false;
    SCRIPT_HIDDEN bool m_layoutMarked = false;
    SCRIPT_HIDDEN bool m_materialMarked = false;
};
} // namespace Veldtype
