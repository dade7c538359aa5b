// What both text components run alike: the font-dependent start-up, the rebuild (the pass that turns
// changed properties into a mesh, its forced form, the layout of another string for its records, the
// margin size, the rebuild stages the components' queues call) and the distance-field scale.
#include "Packages/Veldtype/assets/VLD_StyleSheet.h"
#include "Packages/Veldtype/core/VLD_Text.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"

#include <algorithm>
#include <limits>
#include <string>

namespace Veldtype
{
using ScriptRuntime::Ref;

// Everything but the font is set up even when this returns false: the character buffer, the cached
// element and the text info exist either way, and only the result tells the caller that no font
// asset could be loaded.
bool VLD_Text::LoadForStartUp(int32_t initialBufferSize)
{
    LoadDefaultSettings();
    LoadFontAsset();
    VLD_StyleSheet::get_instance();
    // Only an empty buffer is filled, so characters already converted survive. Code 0 ends a text,
    // so the zeros read as an empty one.
    if (m_charBuffer.empty())
        m_charBuffer.assign(static_cast<size_t>(initialBufferSize), 0);
    m_cachedTextElement = ScriptRuntime::New<VLD_Glyph>();
    if (m_textInfo == nullptr)
        m_textInfo = std::make_shared<VLD_TextInfo>();
    if (static_cast<bool>(m_fontAsset))
        return true;
    WarnWithoutFontAsset();
    return false;
}

// Opens the gates of UpdateTextForRendering: the awake flag gets past its activity test, the
// changed flag past its early return, and the parsing flag makes it convert the input before it
// builds.
void VLD_Text::MarkAwake()
{
    m_propertiesChanged = true;
    m_sizeRecalcRequired = true;
    m_isAwake = true;
    m_inputParsingRequired = true;
}

void VLD_Text::WarnWithoutFontAsset()
{
    QuarnEngine::Debug::LogWarning(
        System::String::FromUtf8(std::string(kNoFontBefore) + get_gameObject()->get_name()->ToUtf8() + kNoFontAfter),
        Ref<QuarnEngine::Object>(this));
}

// Rewrites one texture coordinate of the finished meshes, so a change of scale needs no new
// layout.
void VLD_Text::WriteDistanceFieldScale(float scale)
{
    if (m_textInfo == nullptr)
        return;
    // The count can exceed the records held, so the smaller of the two bounds the loop.
    const int32_t count = std::min(m_textInfo->characterCount, static_cast<int32_t>(m_textInfo->characterInfo.size()));
    for (int32_t i = 0; i < count; ++i)
    {
        const VLD_CharacterInfo& r = m_textInfo->characterInfo[static_cast<size_t>(i)];
        if (!r.isVisible || r.elementType != VLD_TextElementType::Character)
            continue;
        // With scale 2, a record scale of 0.5 and a width adjustment of 0.1 this gives 0.9; a bold
        // character stores -0.9, the sign alone carrying the weight.
        float v = scale * r.scale * (1.0f - m_charWidthAdjDelta);
        if (!r.usesAlternateTypeface && HasStyle(r.style, VLD_FontStyles::Bold))
            v = -v;
        if (r.materialReferenceIndex < 0 || r.materialReferenceIndex >= static_cast<int32_t>(m_textInfo->meshInfo.size()))
            continue;
        VLD_MeshInfo& info = m_textInfo->meshInfo[static_cast<size_t>(r.materialReferenceIndex)];
        for (int32_t k = 0; k < 4; ++k)
            (*info.texCoords1)[r.vertexIndex + k].y = v;
    }
}

void VLD_Text::UpdateTextForRendering()
{
    if (!m_isAwake && !m_ignoreActiveState && !IsActive())
        return;
    // Returning here leaves the changed flags set, so a later call with a canvas still rebuilds.
    if (!FindCanvasForRebuild())
        return;
    m_autoSizePassCount = 0;
    if (!m_propertiesChanged && !m_isLayoutDirty)
        return;
    BeforeRebuildPass();
    if (m_checkPaddingRequired)
        UpdateMeshPadding();
    // A truncated text is converted again because its buffer no longer matches the input:
    // measuring, for one, overwrites a soft hyphen in place.
    if (m_inputParsingRequired || m_isTextTruncated)
        ConvertInputToCodePoints();
    // A base size of 40 in a range of 10 to 36 starts the search at 36.
    if (m_enableAutoSizing)
        m_fontSize = std::clamp(m_fontSizeBase, m_fontSizeMin, m_fontSizeMax);
    m_maxFontSize = m_fontSizeMax;
    m_minFontSize = m_fontSizeMin;
    m_lineSpacingDelta = 0.0f;
    m_charWidthAdjDelta = 0.0f;
    m_isCharacterWrappingEnabled = false;
    m_isTextTruncated = false;
    // The flags are cleared before the build, so a change flagged while building stays pending for
    // the next call.
    m_propertiesChanged = false;
    m_isLayoutDirty = false;
    m_ignoreActiveState = false;
    BuildTextGeometry();
}

void VLD_Text::ForceTextUpdate(bool ignoreActiveState)
{
    if (ignoreActiveState)
        m_ignoreActiveState = true;
    m_propertiesChanged = true;
    UpdateTextForRendering();
}

// Overwrites the text's own buffer and records with those of the given string. The pointer
// returned is still owned by m_textInfo, so the caller must not free it.
VLD_TextInfo* VLD_Text::LayOutForTextInfo(Ref<System::String> text)
{
    StringToCodePoints(text);
    PrepareCharacters(m_charBuffer);
    // The mode covers just this build and is put back below, so that later rebuilds render again.
    m_renderMode = VLD_TextRenderFlags::DontRender;
    ComputeMarginSize();
    FindCanvasForRebuild();
    BuildTextGeometry();
    m_renderMode = VLD_TextRenderFlags::Render;
    return m_textInfo.get();
}

void VLD_Text::ComputeMarginSizeOfRectangle()
{
    if (!static_cast<bool>(m_rectTransform))
        return;
    const QuarnEngine::Rect rect = m_rectTransform->get_rect();
    // A width of 200 with side margins of 10 and 15 leaves 175; negative margins enlarge the area.
    m_marginWidth = rect.get_width() - m_margin.x - m_margin.z;
    m_marginHeight = rect.get_height() - m_margin.y - m_margin.w;
    GetTextContainerLocalCorners();
}

void VLD_Text::RunRebuildStage(QuarnEngine::UI::CanvasUpdate update)
{
    if (IsDestroyed())
        return;
    if (update == QuarnEngine::UI::CanvasUpdate::PreRender)
    {
        // The geometry comes first, so a material marked dirty during the rebuild is still pushed
        // in this same stage.
        UpdateTextForRendering();
        // Cleared with its vertex twin, so that a later size change reaches the parent layout again.
        m_verticesAlreadyDirty = false;
        m_layoutAlreadyDirty = false;
        if (m_isMaterialDirty)
        {
            PushMaterial();
            m_isMaterialDirty = false;
        }
    }
    else if (update == QuarnEngine::UI::CanvasUpdate::Prelayout && m_autoSizeTextContainer &&
             static_cast<bool>(m_rectTransform))
    {
        // No limit in either direction keeps lines from wrapping, so the container takes the
        // text's natural size.
        constexpr float kUnbounded = std::numeric_limits<float>::infinity();
        m_rectTransform->set_sizeDelta(GetPreferredValues(kUnbounded, kUnbounded));
    }
}
} // namespace Veldtype
