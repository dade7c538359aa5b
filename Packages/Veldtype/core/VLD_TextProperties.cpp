// The text's properties: each setter stores its value (most only when it changed) and raises the
// rebuild flags P (properties changed), S (size recalculation), I (input parsing) and the dirty marks
// its property needs.
#include "Packages/Veldtype/core/VLD_Text.h"
#include "Packages/Veldtype/util/VLD_CompareExtensions.h"
#include "Packages/Veldtype/util/VLD_ShaderUtilities.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/UIModule/Canvas.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace Veldtype
{
using QuarnEngine::Color;
using QuarnEngine::Color32;
using ScriptRuntime::Ref;

namespace VLD_TextPropertiesDetail
{
constexpr int32_t P = 1;
constexpr int32_t S = 2;
constexpr int32_t I = 4;
constexpr int32_t V = 1;
constexpr int32_t L = 2;
constexpr int32_t M = 4;
constexpr const char* kLinkCycle = "The linked text would lead back to this text: the link is refused.";

bool IsAlive(const Ref<QuarnEngine::Object>& object)
{
    return static_cast<bool>(object);
}
// Each channel clamped to 0..1, times 255, the fraction dropped.
Color32 ToColor32(Color c)
{
    // For example 0.5 gives 127.5 and is stored as 127, while 1.5 is clamped and gives 255.
    const auto channel = [](float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f); };
    return Color32{channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
}
} // namespace VLD_TextPropertiesDetail

using namespace VLD_TextPropertiesDetail;

// Only raises flags and never clears one, so several setters called in a row add up. The rebuild
// flags are set before the dirty marks, so whatever a mark sets off already finds them.
void VLD_Text::Redraw(int32_t redo, int32_t marks)
{
    if ((redo & P) != 0)
        m_propertiesChanged = true;
    if ((redo & S) != 0)
        m_sizeRecalcRequired = true;
    if ((redo & I) != 0)
        m_inputParsingRequired = true;
    if ((marks & V) != 0)
        SetVerticesDirty();
    if ((marks & L) != 0)
        SetLayoutDirty();
    if ((marks & M) != 0)
        SetMaterialDirty();
}

// Returns whether the value changed. It suits properties that need nothing but the store; setters
// that must do work between the store and the redraw have their own body.
template <class T> bool VLD_Text::SetAndRedraw(T& field, T value, int32_t redo, int32_t marks)
{
    // A NaN float never equals the stored value, so it always counts as a change.
    if (field == value)
        return false;
    field = value;
    Redraw(redo, marks);
    return true;
}

void VLD_Text::set_isRightToLeftText(bool value)
{
    SetAndRedraw(m_isRightToLeft, value, P | S | I, V | L);
}

void VLD_Text::set_fontSharedMaterial(Ref<QuarnEngine::Material> value)
{
    if (QuarnEngine::Object::op_Equality(value, m_sharedMaterial))
        return;
    SetSharedMaterial(value);
    Redraw(P | I, V | M);
}

// The array is not compared with the present one, so every call asks for parsing and new vertices,
// even with the same materials.
void VLD_Text::set_fontSharedMaterials(Ref<System::Array<QuarnEngine::Material>> value)
{
    SetSharedMaterials(value);
    Redraw(P | I, V | M);
}

void VLD_Text::set_fontMaterial(Ref<QuarnEngine::Material> value)
{
    // Null is ignored, so this setter cannot clear the material. The alive test comes first
    // because the next operand reads the instance ID through m_sharedMaterial.
    if (value.IsNull() || (IsAlive(m_sharedMaterial) && m_sharedMaterial->GetInstanceID() == value->GetInstanceID()))
        return;
    m_sharedMaterial = value;
    // The padding depends on the material, so it is worked out after the new one is stored and
    // before the redraw is asked for.
    m_padding = GetPaddingForMaterial();
    Redraw(P | I, V | M);
}

void VLD_Text::set_fontMaterials(Ref<System::Array<QuarnEngine::Material>> value)
{
    SetSharedMaterials(value);
    Redraw(P | I, V | M);
}

void VLD_Text::set_color(Color value)
{
    if (m_fontColor == value)
        return;
    m_fontColor = value;
    Redraw(P, V);
}

void VLD_Text::set_alpha(float value)
{
    // Writes the alpha channel of the same field that set_color replaces as a whole, so the later
    // of the two calls decides the alpha.
    SetAndRedraw(m_fontColor.a, value, P, V);
}

void VLD_Text::set_enableVertexGradient(bool value)
{
    SetAndRedraw(m_enableVertexGradient, value, P, V);
}

// Stored without a comparison: assigning an equal gradient still marks the vertices.
void VLD_Text::set_colorGradient(VLD_VertexGradient value)
{
    m_fontColorGradient = value;
    Redraw(P, V);
}

void VLD_Text::set_colorGradientPreset(Ref<VLD_ColorGradient> value)
{
    m_fontColorGradientPreset = value;
    Redraw(P, V);
}

void VLD_Text::set_spriteAsset(Ref<VLD_SpriteAsset> value)
{
    m_spriteAsset = value;
    Redraw(P | I | S, V | L);
}

void VLD_Text::set_tintAllSprites(bool value)
{
    SetAndRedraw(m_tintAllSprites, value, P, V);
}

void VLD_Text::set_overrideColorTags(bool value)
{
    SetAndRedraw(m_overrideColorTags, value, P, V);
}

// With a live material the getter also refreshes m_faceColor, which set_faceColor compares
// against. Without one it returns the last known value.
Color32 VLD_Text::get_faceColor()
{
    if (!IsAlive(m_sharedMaterial))
        return m_faceColor;
    // Must run before s_propertyIds is read, as the lookup below depends on the IDs it fetches.
    VLD_ShaderUtilities::GetShaderPropertyIDs();
    m_faceColor = ToColor32(m_sharedMaterial->GetColor(VLD_ShaderUtilities::s_propertyIds[VLD_ShaderUtilities::kFaceColor]));
    return m_faceColor;
}

void VLD_Text::set_faceColor(Color32 value)
{
    // Compare returns true for equal colours. The test is against the stored copy, not the
    // material, so a colour changed on the material directly is noticed only after get_faceColor
    // has run.
    if (VLD_CompareExtensions::Compare(m_faceColor, value))
        return;
    SetFaceColor(value);
    m_faceColor = value;
    Redraw(P, V | M);
}

Color32 VLD_Text::get_outlineColor()
{
    if (!IsAlive(m_sharedMaterial))
        return m_outlineColor;
    VLD_ShaderUtilities::GetShaderPropertyIDs();
    m_outlineColor =
        ToColor32(m_sharedMaterial->GetColor(VLD_ShaderUtilities::s_propertyIds[VLD_ShaderUtilities::kOutlineColor]));
    return m_outlineColor;
}

void VLD_Text::set_outlineColor(Color32 value)
{
    if (VLD_CompareExtensions::Compare(m_outlineColor, value))
        return;
    SetOutlineColor(value);
    m_outlineColor = value;
    Redraw(P, V);
}

// Works like the colour getters: the material's value wins and is copied into the field that the
// setter compares with.
float VLD_Text::get_outlineWidth()
{
    if (!IsAlive(m_sharedMaterial))
        return m_outlineWidth;
    VLD_ShaderUtilities::GetShaderPropertyIDs();
    m_outlineWidth = m_sharedMaterial->GetFloat(VLD_ShaderUtilities::s_propertyIds[VLD_ShaderUtilities::kOutlineWidth]);
    return m_outlineWidth;
}

void VLD_Text::set_outlineWidth(float value)
{
    if (m_outlineWidth == value)
        return;
    SetOutlineThickness(value);
    m_outlineWidth = value;
    Redraw(P, V);
}

void VLD_Text::set_fontSize(float value)
{
    if (m_fontSize == value)
        return;
    m_fontSize = value;
    // The base size follows only while auto-sizing is off. With it on and a base of 36, setting 20
    // changes m_fontSize to 20 and leaves the base at 36.
    if (!m_enableAutoSizing)
        m_fontSizeBase = value;
    Redraw(P | S, V | L);
}

void VLD_Text::set_fontWeight(VLD_FontWeight value)
{
    SetAndRedraw(m_fontWeight, value, P | S | I, V | L);
}

// Without a live canvas the answer is 1, and without a live font asset it is the canvas's scale
// factor. Otherwise it is the font size over the current font's point size: 36 over 90 gives 0.4.
float VLD_Text::get_pixelsPerUnit()
{
    Ref<QuarnEngine::Canvas> canvas = get_canvas();
    if (!IsAlive(canvas))
        return 1.0f;
    if (!IsAlive(m_fontAsset))
        return canvas->get_scaleFactor();
    // Also keeps a point size of zero out of the division below.
    if (m_currentFontAsset.IsNull() || m_currentFontAsset->get_faceInfo().IsNull() ||
        m_currentFontAsset->get_faceInfo()->m_pointSize <= 0.0f || m_fontSize <= 0.0f)
        return 1.0f;
    return m_fontSize / m_currentFontAsset->get_faceInfo()->m_pointSize;
}

void VLD_Text::set_enableAutoSizing(bool value)
{
    // This switch and the two size limits after it raise no rebuild flag; they only mark vertices
    // and layout.
    SetAndRedraw(m_enableAutoSizing, value, 0, V | L);
}

void VLD_Text::set_fontSizeMin(float value)
{
    SetAndRedraw(m_fontSizeMin, value, 0, V | L);
}

void VLD_Text::set_fontSizeMax(float value)
{
    SetAndRedraw(m_fontSizeMax, value, 0, V | L);
}

void VLD_Text::set_fontStyle(VLD_FontStyles value)
{
    SetAndRedraw(m_fontStyle, value, P | S | I, V | L);
}

void VLD_Text::set_alignment(VLD_TextAlignment value)
{
    // Unlike the spacing setters below, alignment asks for no size recalculation and no layout
    // mark, only for new vertices.
    SetAndRedraw(m_textAlignment, value, P, V);
}

void VLD_Text::set_characterSpacing(float value)
{
    SetAndRedraw(m_characterSpacing, value, P | S, V | L);
}

void VLD_Text::set_wordSpacing(float value)
{
    SetAndRedraw(m_wordSpacing, value, P | S, V | L);
}

void VLD_Text::set_lineSpacing(float value)
{
    SetAndRedraw(m_lineSpacing, value, P | S, V | L);
}

void VLD_Text::set_maxLineSpacingReduction(float value)
{
    SetAndRedraw(m_lineSpacingMax, value, P | S, V | L);
}

void VLD_Text::set_paragraphSpacing(float value)
{
    SetAndRedraw(m_paragraphSpacing, value, P | S, V | L);
}

void VLD_Text::set_maxCharacterWidthReduction(float value)
{
    SetAndRedraw(m_charWidthMaxAdj, value, P | S, V | L);
}

// Wrapping also asks for the input to be parsed again, which the wrapping ratio does not.
void VLD_Text::set_enableWordWrapping(bool value)
{
    SetAndRedraw(m_enableWordWrapping, value, P | I | S, V | L);
}

void VLD_Text::set_wordWrappingRatio(float value)
{
    SetAndRedraw(m_wordWrappingRatio, value, P | S, V | L);
}

void VLD_Text::set_overflowMode(VLD_TextOverflowMode value)
{
    SetAndRedraw(m_overflowMode, value, P | S, V | L);
}

// Links form a chain from text to text. Setting a new link first checks the new chain, then
// releases the old one to its end, and only then stores and marks the new text.
void VLD_Text::set_linkedTextComponent(Ref<VLD_Text> value)
{
    if (QuarnEngine::Object::op_Inequality(value, m_linkedTextComponent))
    {
        // Releasing walks the chain behind a link: a chain that comes back here would never end.
        std::unordered_set<const VLD_Text*> seen{this};
        // The set starts with this text, so linking to itself is caught as well. If A is to link
        // to B and B already links to A, B is inserted, A is found again and the link is refused.
        // A null value skips the loop and simply releases the old link.
        for (VLD_Text* next = value.Get(); IsAlive(Ref<QuarnEngine::Object>(next)); next = next->m_linkedTextComponent.Get())
            if (!seen.insert(next).second)
            {
                // Nothing has been changed at this point, so a refused link leaves the old one in
                // place and asks for no redraw.
                QuarnEngine::Debug::LogError(SCRIPT_STR(kLinkCycle), Ref<QuarnEngine::Object>(this));
                return;
            }
        if (IsAlive(m_linkedTextComponent))
        {
            // A reference of its own keeps the released text reachable through the steps below,
            // whatever happens to the member meanwhile.
            Ref<VLD_Text> released = m_linkedTextComponent;
            if (released->m_overflowMode != VLD_TextOverflowMode::Overflow)
            {
                // The field is written directly, with the same flags and marks that
                // set_overflowMode would raise.
                released->m_overflowMode = VLD_TextOverflowMode::Overflow;
                released->Redraw(P | S, V | L);
            }
            // Runs this setter on the released text, which releases its own link in turn. With A
            // to B to C, relinking A frees B and then C; the recursion ends at a text without a
            // live link.
            released->set_linkedTextComponent(nullptr);
            released->set_isLinkedTextComponent(false);
        }
        m_linkedTextComponent = value;
        if (IsAlive(value))
            value->set_isLinkedTextComponent(true);
    }
    // Also reached when the link is unchanged, so setting the same text again still asks for a
    // redraw.
    Redraw(P | S, V | L);
}

void VLD_Text::set_isLinkedTextComponent(bool value)
{
    m_isLinkedTextComponent = value;
    // A text that is no longer linked starts again at its first character. The new state is not
    // compared with the old one, so the redraw follows each call.
    if (!value)
        m_firstVisibleCharacter = 0;
    Redraw(P | S, V | L);
}

void VLD_Text::set_enableKerning(bool value)
{
    SetAndRedraw(m_enableKerning, value, P | S, V | L);
}

void VLD_Text::set_extraPadding(bool value)
{
    if (m_enableExtraPadding == value)
        return;
    // Raised by hand, which is why Redraw is given no rebuild flags below. The new setting must be
    // stored before UpdateMeshPadding, which receives no argument.
    m_propertiesChanged = true;
    m_enableExtraPadding = value;
    UpdateMeshPadding();
    Redraw(0, V);
}

void VLD_Text::set_richText(bool value)
{
    SetAndRedraw(m_isRichText, value, P | S | I, V | L);
}

void VLD_Text::set_parseControlCharacters(bool value)
{
    SetAndRedraw(m_parseControlCharacters, value, P | S | I, V | L);
}

void VLD_Text::set_isOverlay(bool value)
{
    if (m_isOverlay == value)
        return;
    m_isOverlay = value;
    // Takes no argument, so the field has to hold the new value before this call; SetCulling in
    // set_enableCulling follows the same order.
    SetShaderDepth();
    Redraw(P, V);
}

void VLD_Text::set_isOrthographic(bool value)
{
    SetAndRedraw(m_isOrthographic, value, P, V);
}

void VLD_Text::set_enableCulling(bool value)
{
    if (m_isCullingEnabled == value)
        return;
    m_isCullingEnabled = value;
    SetCulling();
    Redraw(P, 0);
}

void VLD_Text::set_ignoreRectMaskCulling(bool value)
{
    // Raises the properties flag without a dirty mark, so the change by itself schedules nothing
    // here. The same holds for set_ignoreCulling and set_renderMode.
    SetAndRedraw(m_ignoreRectMaskCulling, value, P, 0);
}

void VLD_Text::set_ignoreCulling(bool value)
{
    SetAndRedraw(m_ignoreCulling, value, P, 0);
}

void VLD_Text::set_horizontalMapping(VLD_TextureMapping value)
{
    SetAndRedraw(m_horizontalMapping, value, P, V);
}

void VLD_Text::set_verticalMapping(VLD_TextureMapping value)
{
    SetAndRedraw(m_verticalMapping, value, P, V);
}

void VLD_Text::set_uvLineOffset(float value)
{
    SetAndRedraw(m_uvLineOffset, value, P, V);
}

void VLD_Text::set_renderMode(VLD_TextRenderFlags value)
{
    SetAndRedraw(m_renderMode, value, P, 0);
}

void VLD_Text::set_vertexSortingOrder(VLD_VertexSortingOrder value)
{
    m_vertexSortingOrder = value;
    Redraw(P, V);
}

void VLD_Text::set_firstVisibleCharacter(int32_t value)
{
    // LayOutPlainRun starts no run while the character count is below this value. Unlinking a text
    // sets it back to 0.
    SetAndRedraw(m_firstVisibleCharacter, value, P, V);
}

void VLD_Text::set_maxVisibleCharacters(int32_t value)
{
    SetAndRedraw(m_maxVisibleCharacters, value, P, V);
}

void VLD_Text::set_maxVisibleWords(int32_t value)
{
    SetAndRedraw(m_maxVisibleWords, value, P, V);
}

void VLD_Text::set_maxVisibleLines(int32_t value)
{
    // Limiting lines asks for parsing again, while the character and word limits above only need
    // new vertices.
    SetAndRedraw(m_maxVisibleLines, value, P | I, V);
}

void VLD_Text::set_useMaxVisibleDescender(bool value)
{
    SetAndRedraw(m_useMaxVisibleDescender, value, P | I, V);
}

void VLD_Text::set_pageToDisplay(int32_t value)
{
    SetAndRedraw(m_pageToDisplay, value, P, V);
}

void VLD_Text::set_margin(QuarnEngine::Vector4 value)
{
    if (m_margin == value)
        return;
    m_margin = value;
    // Must follow the store, since it takes no argument, and precede the redraw so that the new
    // margins are in place.
    ComputeMarginSize();
    Redraw(P, V);
}

void VLD_Text::set_propertiesChanged(bool value)
{
    // A change in either direction, to false as well as to true, asks for parsing and marks
    // everything dirty.
    if (m_propertiesChanged == value)
        return;
    m_propertiesChanged = value;
    m_inputParsingRequired = true;
    SetAllDirty();
}

void VLD_Text::set_isVolumetricText(bool value)
{
    if (m_isVolumetricText == value)
        return;
    m_isVolumetricText = value;
    m_propertiesChanged = true;
    // The text info may not exist yet. If it does, its vertex layout is switched before the redraw
    // is asked for, so that the next vertices go into the matching layout.
    if (m_textInfo != nullptr)
        m_textInfo->ResetVertexLayout(value);
    Redraw(I, V | L);
}
} // namespace Veldtype
