/*
 * Draws a text through a mesh renderer and mesh filter, with further sub-mesh objects for
 * materials beyond the first. Setters and engine messages mark the text dirty, which queues it
 * with VLD_UpdateManager for the next camera pre-cull; the vertex data is then uploaded slot by
 * slot, slot 0 being the text's own mesh. Awake must finish before OnEnable and OnDisable do
 * anything. While enabled, the text also sits in a list shared by all such texts, checked before
 * the queues run so that a change of world scale is written without a full rebuild.
 */
#include "Packages/Veldtype/components/VeldtypeText.h"

#include "Packages/Veldtype/assets/VLD_Settings.h"
#include "Packages/Veldtype/assets/VLD_StyleSheet.h"
#include "Packages/Veldtype/components/VLD_MaterialManager.h"
#include "Packages/Veldtype/components/VLD_SubMeshSlots.h"
#include "Packages/Veldtype/components/VLD_UpdateManager.h"
#include "Packages/Veldtype/components/VeldtypeTextUI.h"
#include "Packages/Veldtype/util/VLD_ResourcePaths.h"
#include "Packages/Veldtype/util/VLD_ShaderUtilities.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/MeshRenderer.h"
#include "ScriptAPI/Core/Resources.h"
#include "ScriptAPI/UIModule/CanvasRenderer.h"

#include <algorithm>
#include <limits>
#include <string>

namespace Veldtype
{
namespace VeldtypeTextDetail
{
using QuarnEngine::Material;
using ScriptRuntime::Ref;
using SU = VLD_ShaderUtilities;

// Channel masks for UploadAll: the whole vertex data, or just the second texture coordinates,
// which is all that a scale change uploads.
constexpr int32_t kAllChannels3D = static_cast<int32_t>(VLD_VertexDataUpdateFlags::All);
constexpr int32_t kScaleChannel3D = static_cast<int32_t>(VLD_VertexDataUpdateFlags::Uv2);
// Hidden in the inspector.
constexpr int32_t kHideInInspector = 2;
constexpr float kDepthTestAlways = 0.0f;
constexpr float kDepthTestLessEqual = 4.0f;

bool Alive3D(const Ref<QuarnEngine::Object>& object)
{
    return static_cast<bool>(object);
}

// Resolves the ids before indexing the table, so callers need no set-up call of their own.
int32_t PropertyId3D(int32_t property)
{
    SU::GetShaderPropertyIDs();
    return SU::s_propertyIds[static_cast<size_t>(property)];
}

Ref<System::String> Keyword3D(int32_t keyword)
{
    return System::String::FromUtf8(SU::s_keywords[static_cast<size_t>(keyword)]);
}

// The list is allocated once and not freed, so no destructor runs on it while the process shuts
// down.
std::vector<Ref<VeldtypeText>>& WatchedTexts3D()
{
    static std::vector<Ref<VeldtypeText>>* const s_watched = new std::vector<Ref<VeldtypeText>>();
    return *s_watched;
}

void CheckWatchedScales()
{
    // The loop walks a copy because a check can rebuild a text, and code run by that may enable or
    // disable texts and so change the list. Such changes take effect from the next pass.
    const std::vector<Ref<VeldtypeText>> watched = WatchedTexts3D();
    for (const Ref<VeldtypeText>& text : watched)
        if (Alive3D(text))
            text->CheckScaleChange();
}

// The three masking keywords with only `on` switched on (none for -1).
void SwitchMaskKeywords(const Ref<Material>& material, int32_t on)
{
    for (int32_t keyword : {SU::kKeywordMaskSoft, SU::kKeywordMaskHard, SU::kKeywordMaskTex})
        if (keyword == on)
            material->EnableKeyword(Keyword3D(keyword));
        else
            material->DisableKeyword(Keyword3D(keyword));
}
} // namespace VeldtypeTextDetail

using namespace VeldtypeTextDetail;

void VeldtypeText::Ctor()
{
    // The start value of -1 differs from any positive scale, so the first check that finds the
    // transform changed writes the scale even when it is plain 1.
    m_lastLossyScaleY = -1.0f;
    m_initialBufferSize = 8;
    m_rectTransformCorners = System::Array<QuarnEngine::Vector3>::New(4);
    VLD_Text::Ctor();
}

// ---- Life cycle -------------------------------------------------------------------------------------

void VeldtypeText::Awake()
{
    // Missing components are added here rather than later, since LoadFontAsset and DisableShadows
    // use m_renderer without fetching it.
    m_renderer = get_gameObject()->GetComponent<QuarnEngine::Renderer>();
    if (!Alive3D(m_renderer))
        m_renderer = get_gameObject()->AddComponent<QuarnEngine::MeshRenderer>();
    Ref<QuarnEngine::CanvasRenderer> canvasRenderer = get_gameObject()->GetComponent<QuarnEngine::CanvasRenderer>();
    if (!Alive3D(canvasRenderer))
        canvasRenderer = get_gameObject()->AddComponent<QuarnEngine::CanvasRenderer>();
    canvasRenderer->set_hideFlags(static_cast<QuarnEngine::HideFlags>(kHideInInspector));
    m_rectTransform = get_gameObject()->GetComponent<QuarnEngine::RectTransform>();
    m_transform = get_transform();
    m_meshFilter = get_gameObject()->GetComponent<QuarnEngine::MeshFilter>();
    if (!Alive3D(m_meshFilter))
        m_meshFilter = get_gameObject()->AddComponent<QuarnEngine::MeshFilter>();
    // The mesh filter has to be in place first, because get_mesh hands a newly made mesh to it.
    get_mesh();
    m_meshFilter->set_hideFlags(static_cast<QuarnEngine::HideFlags>(kHideInInspector));
    // When loading fails, MarkAwake is not reached, and OnEnable and OnDisable return at once as
    // long as m_isAwake is false.
    if (!LoadForStartUp(m_initialBufferSize))
        return;
    VLD_SubMeshSlots::Collect(m_subTextObjects, get_gameObject());
    MarkAwake();
}

void VeldtypeText::OnEnable()
{
    if (!m_isAwake)
        return;
    // OnDisable took the mesh off the filter, so it is put back here.
    get_meshFilter()->set_sharedMesh(get_mesh());
    SetActiveSubMeshes(true);
    ComputeMarginSize();
    m_inputParsingRequired = true;
    m_propertiesChanged = true;
    // OnDisable takes the text out of the queues but leaves this flag as it was. If it stayed
    // true, SetVerticesDirty would return early and the text would not be queued again.
    m_verticesAlreadyDirty = false;
    SetVerticesDirty();
    WatchScale(Ref<VeldtypeText>(this), true);
}

void VeldtypeText::OnDisable()
{
    if (!m_isAwake)
        return;
    WatchScale(Ref<VeldtypeText>(this), false);
    VLD_UpdateManager::UnRegisterTextElementForRebuild(Ref<VLD_Text>(this));
    // Emptying the filter stops the drawing while m_mesh itself is kept for the next OnEnable.
    m_meshFilter->set_sharedMesh(nullptr);
    SetActiveSubMeshes(false);
}

void VeldtypeText::OnDestroy()
{
    // There is no m_isAwake test here, unlike in OnDisable, so a text whose start-up failed still
    // gives up its mesh and its places in the lists.
    WatchScale(Ref<VeldtypeText>(this), false);
    // The mesh was made by get_mesh for this text, so it is destroyed along with it.
    if (Alive3D(m_mesh))
        QuarnEngine::Object::DestroyImmediate(m_mesh);
    VLD_UpdateManager::UnRegisterTextElementForRebuild(Ref<VLD_Text>(this));
}

Ref<QuarnEngine::Renderer> VeldtypeText::get_renderer()
{
    // A lost renderer is looked up again but not added; adding happens in Awake.
    if (!Alive3D(m_renderer))
        m_renderer = get_gameObject()->GetComponent<QuarnEngine::Renderer>();
    return m_renderer;
}

Ref<QuarnEngine::MeshFilter> VeldtypeText::get_meshFilter()
{
    if (!Alive3D(m_meshFilter))
        m_meshFilter = get_gameObject()->GetComponent<QuarnEngine::MeshFilter>();
    return m_meshFilter;
}

Ref<QuarnEngine::Mesh> VeldtypeText::get_mesh()
{
    // Makes the mesh on first use, or again if the old one is gone, and gives it to the filter in
    // the same step so the two do not drift apart.
    if (!Alive3D(m_mesh))
    {
        m_mesh = ScriptRuntime::New<QuarnEngine::Mesh>();
        m_mesh->set_hideFlags(static_cast<QuarnEngine::HideFlags>(VLD_MaterialManager::kDerivedHideFlags));
        get_meshFilter()->set_mesh(m_mesh);
    }
    return m_mesh;
}

void VeldtypeText::set_autoSizeTextContainer(bool value)
{
    if (m_autoSizeTextContainer == value)
        return;
    m_autoSizeTextContainer = value;
    if (value)
    {
        // The text is put in the layout queue by hand because SetLayoutDirty in this class sets
        // flags without registering. Switching the option off queues nothing.
        VLD_UpdateManager::RegisterTextObjectForLayoutRebuild(Ref<VLD_Text>(this));
        SetLayoutDirty();
    }
}

// ---- Font and material ------------------------------------------------------------------------------

void VeldtypeText::DisableShadows(const Ref<Material>& material)
{
    // Shadows are switched off for single-pass materials; with any other pass count the renderer
    // keeps its settings.
    if (material->get_passCount() != 1)
        return;
    m_renderer->set_receiveShadows(false);
    m_renderer->set_shadowCastingMode(QuarnEngine::Rendering::ShadowCastingMode::Off);
}

// Settles the font, then the material, then the values derived from both. A missing font is looked
// for in the settings and then in the default resource; if neither has one, a warning is given and
// material and padding stay as they were.
void VeldtypeText::LoadFontAsset()
{
    SU::GetShaderPropertyIDs();
    if (!Alive3D(m_fontAsset))
    {
        m_fontAsset = VLD_Settings::GetFontAsset();
        if (!Alive3D(m_fontAsset))
            m_fontAsset = QuarnEngine::Resources::Load<VLD_FontAsset>(System::String::FromUtf8(VLD_ResourcePaths::kDefaultFontAsset));
        if (!Alive3D(m_fontAsset))
        {
            WarnWithoutFontAsset();
            return;
        }
        if (m_fontAsset->characterLookup() == nullptr)
            QuarnEngine::Debug::Log(SCRIPT_STR(VeldtypeTextUI::kNoCharacterTable));
        m_sharedMaterial = m_fontAsset->get_material();
        m_renderer->set_sharedMaterial(m_sharedMaterial);
        m_sharedMaterial->SetFloat(SCRIPT_STR(kCullModeProperty), 0.0f);
        m_sharedMaterial->SetFloat(Keyword3D(SU::kZTestModeName), kDepthTestLessEqual);
        m_renderer->set_receiveShadows(false);
        m_renderer->set_shadowCastingMode(QuarnEngine::Rendering::ShadowCastingMode::Off);
    }
    else
    {
        m_fontAsset->characterLookup();
        Ref<Material> current = m_renderer->get_sharedMaterial();
        Ref<QuarnEngine::Texture> atlas = Alive3D(current) ? current->GetTexture(PropertyId3D(SU::kMainTex)) : nullptr;
        // The renderer's material is kept if its main texture is the font's atlas, so a material
        // styled for this font survives loading. With atlas 31 on both sides it stays; with 31
        // against 50 the font's own material replaces it.
        const bool keep = Alive3D(atlas) && Alive3D(m_fontAsset->get_atlas()) &&
                          atlas->GetInstanceID() == m_fontAsset->get_atlas()->GetInstanceID();
        if (keep)
            m_sharedMaterial = current;
        else
        {
            m_sharedMaterial = m_fontAsset->get_material();
            m_renderer->set_sharedMaterial(m_sharedMaterial);
        }
        if (Alive3D(m_sharedMaterial))
        {
            m_sharedMaterial->SetFloat(Keyword3D(SU::kZTestModeName), kDepthTestLessEqual);
            DisableShadows(m_sharedMaterial);
        }
    }
    m_padding = GetPaddingForMaterial();
    // GetPaddingForMaterial returns early without a material and leaves the masking flag alone, so
    // the flag is settled here and becomes false in that case.
    m_isMaskingEnabled = Alive3D(m_sharedMaterial) && SU::IsMaskingEnabled(m_sharedMaterial);
    GetSpecialCharacters(m_fontAsset);
}

void VeldtypeText::PushMaterial()
{
    if (!Alive3D(m_sharedMaterial))
        return;
    // Comparing ids avoids assigning a material the renderer already has. The getter also
    // refreshes m_renderer, which the next statement uses directly.
    Ref<Material> current = get_renderer()->get_sharedMaterial();
    if (!Alive3D(current) || current->GetInstanceID() != m_sharedMaterial->GetInstanceID())
        m_renderer->set_sharedMaterial(m_sharedMaterial);
}

void VeldtypeText::SetFaceColor(QuarnEngine::Color32 color)
{
    Ref<Material> own = get_renderer()->get_material();
    own->SetColor(PropertyId3D(SU::kFaceColor), QuarnEngine::Color32::op_Implicit(color));
    // The renderer's material becomes the font instance only if there is none yet; an existing
    // instance stays and is made the shared material again.
    if (!Alive3D(m_fontMaterialInstance))
        m_fontMaterialInstance = own;
    m_sharedMaterial = m_fontMaterialInstance;
}

void VeldtypeText::SetOutlineColor(QuarnEngine::Color32 color)
{
    Ref<Material> own = get_renderer()->get_material();
    own->SetColor(PropertyId3D(SU::kOutlineColor), QuarnEngine::Color32::op_Implicit(color));
    if (!Alive3D(m_fontMaterialInstance))
        m_fontMaterialInstance = own;
    m_sharedMaterial = m_fontMaterialInstance;
}

void VeldtypeText::SetOutlineThickness(float thickness)
{
    Ref<Material> own = get_renderer()->get_material();
    // Values outside 0 to 1 are clamped, so 1.4 is written as 1.
    own->SetFloat(PropertyId3D(SU::kOutlineWidth), std::clamp(thickness, 0.0f, 1.0f));
    // Unlike the colour setters, this one replaces an existing font instance. The shared material
    // must be set before the padding is recomputed, as the padding is read from it.
    m_fontMaterialInstance = own;
    m_sharedMaterial = own;
    m_padding = GetPaddingForMaterial();
}

void VeldtypeText::SetShaderDepth()
{
    // The depth test goes to the material shared so far, and the render queue to the renderer's
    // own material, which then takes over as m_sharedMaterial.
    if (Alive3D(m_sharedMaterial))
        m_sharedMaterial->SetFloat(Keyword3D(SU::kZTestModeName), m_isOverlay ? kDepthTestAlways : kDepthTestLessEqual);
    Ref<Material> own = get_renderer()->get_material();
    own->set_renderQueue(m_isOverlay ? kOverlayQueue : -1);
    m_sharedMaterial = own;
}

void VeldtypeText::SetCulling()
{
    const float mode = m_isCullingEnabled ? 2.0f : 0.0f;
    get_renderer()->get_material()->SetFloat(SCRIPT_STR(kCullModeProperty), mode);
    // Sub-meshes are drawn by their own renderers, so the mode is repeated on each; one without a
    // renderer is passed over.
    VLD_SubMeshSlots::ForEach(m_subTextObjects, [mode](const Ref<VLD_SubMesh>& subMesh, int32_t) {
        if (Ref<QuarnEngine::Renderer> renderer = subMesh->get_renderer())
            renderer->get_material()->SetFloat(Keyword3D(SU::kCullModeName), mode);
    });
}

void VeldtypeText::set_maskType(int32_t value)
{
    // The type is stored even when there is no material yet and SetMask returns without effect.
    m_maskType = value;
    SetMask(value);
}

void VeldtypeText::SetMask(int32_t type)
{
    if (!Alive3D(m_sharedMaterial))
        return;
    // Type 0 clears the three mask keywords, 1 leaves just the hard one on and 2 just the soft
    // one. Any other value leaves the keywords as they are.
    switch (type)
    {
    case 0: SwitchMaskKeywords(m_sharedMaterial, -1); break;
    case 1: SwitchMaskKeywords(m_sharedMaterial, SU::kKeywordMaskHard); break;
    case 2: SwitchMaskKeywords(m_sharedMaterial, SU::kKeywordMaskSoft); break;
    default: break;
    }
}

void VeldtypeText::SetMask(int32_t type, QuarnEngine::Vector4 maskCoords)
{
    SetMask(type);
    SetMaskCoordinates(maskCoords);
}

void VeldtypeText::SetMask(int32_t type, QuarnEngine::Vector4 maskCoords, float softnessX, float softnessY)
{
    SetMask(type);
    SetMaskCoordinates(maskCoords, softnessX, softnessY);
}

// Precondition: m_sharedMaterial is set, since the vector is written straight to it.
void VeldtypeText::SetMaskCoordinates(QuarnEngine::Vector4 coords)
{
    m_sharedMaterial->SetVector(PropertyId3D(SU::kClipRect), coords);
}

void VeldtypeText::SetMaskCoordinates(QuarnEngine::Vector4 coords, float softX, float softY)
{
    SetMaskCoordinates(coords);
    m_sharedMaterial->SetFloat(PropertyId3D(SU::kMaskSoftnessX), softX);
    m_sharedMaterial->SetFloat(PropertyId3D(SU::kMaskSoftnessY), softY);
}

void VeldtypeText::EnableMasking()
{
    // A shader without the clip rectangle property has nothing to mask with, so both the keywords
    // and the flag stay unchanged.
    if (!Alive3D(m_sharedMaterial) || !SU::HasProperty(m_sharedMaterial, SU::kClipRect))
        return;
    SwitchMaskKeywords(m_sharedMaterial, SU::kKeywordMaskSoft);
    m_isMaskingEnabled = true;
    UpdateMask();
}

void VeldtypeText::DisableMasking()
{
    if (!Alive3D(m_sharedMaterial) || !SU::HasProperty(m_sharedMaterial, SU::kClipRect))
        return;
    SwitchMaskKeywords(m_sharedMaterial, -1);
    m_isMaskingEnabled = false;
    UpdateMask();
}

void VeldtypeText::UpdateMask()
{
    // Does its work once: when masking is on and the text has no material instance, a copy of the
    // shared material is made with the same keywords and a name suffix. An existing instance is
    // left alone.
    if (!m_isMaskingEnabled || Alive3D(m_fontMaterialInstance))
        return;
    m_fontMaterialInstance = ScriptRuntime::New<Material>(m_sharedMaterial);
    m_fontMaterialInstance->set_shaderKeywords(m_sharedMaterial->get_shaderKeywords());
    m_fontMaterialInstance->set_name(System::String::FromUtf8(m_fontMaterialInstance->get_name()->ToUtf8() + kMaskingSuffix));
}

// ---- Dirty marking and rebuilds ---------------------------------------------------------------------

void VeldtypeText::SetVerticesDirty()
{
    VLD_Text::SetVerticesDirty();
    // The flag keeps a text that is already waiting from registering again. An inactive text
    // leaves here without the flag being set, and OnEnable queues it later.
    if (m_verticesAlreadyDirty || IsDestroyed() || !IsActive())
        return;
    VLD_UpdateManager::RegisterTextObjectForGraphicRebuild(Ref<VLD_Text>(this));
    m_verticesAlreadyDirty = true;
}

void VeldtypeText::SetLayoutDirty()
{
    VLD_Text::SetLayoutDirty();
    // The preferred sizes are marked stale before the early return, so they are refreshed even
    // when the layout was dirty already or the text is inactive.
    m_isPreferredWidthDirty = true;
    m_isPreferredHeightDirty = true;
    if (m_layoutAlreadyDirty || IsDestroyed() || !IsActive())
        return;
    m_layoutAlreadyDirty = true;
    m_isLayoutDirty = true;
}

void VeldtypeText::SetMaterialDirty()
{
    VLD_Text::SetMaterialDirty();
    // The renderer gets the material at once instead of waiting for the next pre-cull.
    PushMaterial();
}

void VeldtypeText::BeforeRebuildPass()
{
    // Carries out the mask update requested by OnDidApplyAnimationProperties and then clears the
    // request, so it runs once per request.
    if (!m_isMaskUpdateRequired)
        return;
    UpdateMask();
    m_isMaskUpdateRequired = false;
}

Ref<System::Array<QuarnEngine::Vector3>> VeldtypeText::GetTextContainerLocalCorners()
{
    // Without a rectangle transform the corners from the last call are returned. The same array is
    // handed out on every call, so a caller wanting to keep the values must copy them.
    if (!Alive3D(m_rectTransform))
        return m_rectTransformCorners;
    m_rectTransform->GetLocalCorners(m_rectTransformCorners);
    for (int32_t i = 0; i < 4; ++i)
        m_textContainerLocalCorners[static_cast<size_t>(i)] = (*m_rectTransformCorners)[i];
    return m_rectTransformCorners;
}

// ---- Layout input -----------------------------------------------------------------------------------

void VeldtypeText::ComputeLayoutInputHorizontal()
{
    if (!get_gameObject()->get_activeInHierarchy())
        return;
    // Saved before the early return, because ComputeLayoutInputVertical switches auto-sizing off
    // for its own measurement and restores it from this field.
    m_savedAutoSizing = m_enableAutoSizing;
    // Measures only after a size request or a transform change. The request is left set here, as
    // the vertical step tests it too and clears it when done.
    if (!m_sizeRecalcRequired && !(Alive3D(m_rectTransform) && m_rectTransform->get_hasChanged()))
        return;
    m_flexibleWidth = 0.0f;
    m_minWidth = 0.0f;
    if (m_enableAutoSizing)
        m_fontSize = m_fontSizeMax;
    // With practically unlimited margins the text is laid out without being limited by its
    // container, which yields its natural width. ComputeMarginSize must follow, or the huge
    // margins would remain for drawing.
    m_marginWidth = s_largePositiveFloat;
    m_marginHeight = s_largePositiveFloat;
    if (m_inputParsingRequired || m_isTextTruncated)
        ConvertInputToCodePoints();
    BuildTextGeometry();
    m_renderMode = VLD_TextRenderFlags::Render;
    ComputeMarginSize();
    m_isLayoutDirty = true;
}

void VeldtypeText::ComputeLayoutInputVertical()
{
    if (!get_gameObject()->get_activeInHierarchy())
        return;
    if (!m_sizeRecalcRequired && !(Alive3D(m_rectTransform) && m_rectTransform->get_hasChanged()))
    {
        m_sizeRecalcRequired = false;
        return;
    }
    m_minHeight = 0.0f;
    m_flexibleHeight = 0.0f;
    // The height is measured at the font size the horizontal step arrived at, so auto-sizing is
    // off during the build and restored right after it.
    if (m_enableAutoSizing)
    {
        m_savedAutoSizing = true;
        m_enableAutoSizing = false;
    }
    // Only the height is opened up. The width keeps its current margin so that lines break where
    // they will when drawn, and the measured height fits that.
    m_marginHeight = s_largePositiveFloat;
    BuildTextGeometry();
    m_enableAutoSizing = m_savedAutoSizing;
    m_renderMode = VLD_TextRenderFlags::Render;
    ComputeMarginSize();
    m_isLayoutDirty = true;
    m_sizeRecalcRequired = false;
}

// ---- Messages ---------------------------------------------------------------------------------------

void VeldtypeText::OnTransformParentChanged()
{
    SetVerticesDirty();
    SetLayoutDirty();
}

void VeldtypeText::OnRectTransformDimensionsChange()
{
    // The margins depend on the rectangle, so they are recomputed before the rebuild is requested.
    ComputeMarginSize();
    SetVerticesDirty();
    SetLayoutDirty();
}

void VeldtypeText::OnDidApplyAnimationProperties()
{
    // Animation writes fields without going through the setters, so the change is flagged here.
    // The mask update is put off until BeforeRebuildPass.
    m_propertiesChanged = true;
    m_isMaskUpdateRequired = true;
    SetVerticesDirty();
}

// ---- Distance-field scale ---------------------------------------------------------------------------

void VeldtypeText::WatchScale(const Ref<VeldtypeText>& text, bool watch)
{
    std::vector<Ref<VeldtypeText>>& watched = WatchedTexts3D();
    // Entries are matched by identity, so adding a text twice keeps one entry and removing one
    // that is absent does nothing.
    const auto found = std::find_if(watched.begin(), watched.end(),
                                    [&](const Ref<VeldtypeText>& each) { return each.Get() == text.Get(); });
    if (!watch)
    {
        if (found != watched.end())
            watched.erase(found);
        return;
    }
    if (found == watched.end())
        watched.push_back(text);
    // The manager must exist for its pre-cull handler to be attached; without it the scale check
    // would not run for a text that has queued nothing.
    VLD_UpdateManager::get_instance();
    VLD_UpdateManager::SetBeforeRebuilds(&CheckWatchedScales);
}

void VeldtypeText::CheckScaleChange()
{
    Ref<QuarnEngine::Transform> transform = Alive3D(m_rectTransform) ? Ref<QuarnEngine::Transform>(m_rectTransform) : get_transform();
    if (transform->get_hasChanged())
    {
        const float y = transform->get_lossyScale().y;
        // Writes the scale only if it differs from the last one written: with 1 stored and 2
        // found, 2 is uploaded and remembered, and the next check at 2 does nothing. A text with
        // pending property changes is skipped, because its rebuild works the scale out anew
        // through GlyphRenderScale.
        if (!m_propertiesChanged && y != m_lastLossyScaleY && !m_text.IsNull() && !m_text->View().empty())
        {
            UpdateDistanceFieldScale(y);
            m_lastLossyScaleY = y;
        }
    }
    // A text driven by legacy animation is rebuilt at each check, whether or not its scale
    // changed.
    if (m_isUsingLegacyAnimation)
    {
        m_propertiesChanged = true;
        UpdateTextForRendering();
    }
}

// Multiplies the base scale by the object's vertical world scale, so 0.5 on an object scaled by 2
// gives 1.
float VeldtypeText::GlyphRenderScale(float scale)
{
    return VLD_Text::GlyphRenderScale(scale) * get_transform()->get_lossyScale().y;
}

void VeldtypeText::UpdateDistanceFieldScale(float scale)
{
    WriteDistanceFieldScale(scale);
    UploadAll(kScaleChannel3D);
}

// ---- Mesh upload ------------------------------------------------------------------------------------

void VeldtypeText::UploadAll(int32_t channels)
{
    // Before the first layout there is no mesh data to upload.
    if (m_textInfo == nullptr)
        return;
    // Both limits are needed, since the material count and the number of mesh entries can differ.
    // A slot without a sub-mesh object is skipped and the rest still go through.
    for (int32_t i = 0; i < MaterialCount() && i < static_cast<int32_t>(m_textInfo->meshInfo.size()); ++i)
    {
        Ref<QuarnEngine::Mesh> mesh = i == 0 ? get_mesh() : Ref<QuarnEngine::Mesh>();
        if (i > 0)
        {
            Ref<VLD_SubMesh> subMesh = SubMeshObject(i);
            if (!subMesh)
                continue;
            mesh = subMesh->get_mesh();
        }
        UploadMeshInfo(m_textInfo->meshInfo[static_cast<size_t>(i)], mesh, channels);
    }
}

void VeldtypeText::UpdateGeometry(Ref<QuarnEngine::Mesh> mesh, int32_t)
{
    // The vertices are already on the mesh; what is left is to bring its bounds in line with them.
    mesh->RecalculateBounds();
}

void VeldtypeText::UpdateVertexData(int32_t flags)
{
    UploadAll(flags);
}

void VeldtypeText::UpdateVertexData()
{
    if (m_textInfo == nullptr)
        return;
    // Clears leftover positions in the sub-mesh entries before the upload, so quads from an
    // earlier, longer text are not drawn. Slot 0 is not cleared here.
    for (int32_t i = 1; i < MaterialCount() && i < static_cast<int32_t>(m_textInfo->meshInfo.size()); ++i)
        m_textInfo->meshInfo[static_cast<size_t>(i)].ClearUnusedPositions();
    UploadAll(kAllChannels3D);
}

void VeldtypeText::ClearMesh(bool updateMesh)
{
    if (m_textInfo == nullptr || m_textInfo->meshInfo.empty())
        return;
    // Entry 0 may hold no live mesh yet, so it is given the text's own one before ClearMeshInfo
    // works on the entries.
    if (!Alive3D(m_textInfo->meshInfo[0].mesh))
        m_textInfo->meshInfo[0].mesh = get_mesh();
    m_textInfo->ClearMeshInfo(updateMesh);
}

void VeldtypeText::SetMeshFilterMeshes(bool state)
{
    // Passing false detaches the meshes from their filters without destroying them, so a later
    // call with true brings the same ones back.
    if (Alive3D(m_meshFilter))
        m_meshFilter->set_sharedMesh(state ? m_mesh : Ref<QuarnEngine::Mesh>());
    VLD_SubMeshSlots::ForEach(m_subTextObjects, [state](const Ref<VLD_SubMesh>& subMesh, int32_t) {
        if (Ref<QuarnEngine::MeshFilter> filter = subMesh->get_meshFilter())
            filter->set_sharedMesh(state ? subMesh->get_mesh() : Ref<QuarnEngine::Mesh>());
    });
}

// ---- Sub-mesh objects -------------------------------------------------------------------------------

void VeldtypeText::SetActiveSubMeshes(bool state)
{
    VLD_SubMeshSlots::SetActive(m_subTextObjects, state);
}

void VeldtypeText::ClearSubMeshObjects()
{
    VLD_SubMeshSlots::ForEach(m_subTextObjects, [](const Ref<VLD_SubMesh>& subMesh, int32_t index) {
        // The number logged is the slot index, written before the object is destroyed.
        QuarnEngine::Debug::Log(
            System::String::FromUtf8(std::string(kClearedSubMeshBefore) + std::to_string(index) + kClearedSubMeshAfter));
        QuarnEngine::Object::DestroyImmediate(subMesh);
    });
}

Ref<VLD_SubMesh> VeldtypeText::SubMeshObject(int32_t index)
{
    return VLD_SubMeshSlots::Object(m_subTextObjects, index);
}

Ref<QuarnEngine::Mesh> VeldtypeText::PrepareSubMesh(int32_t index, const MaterialReference& reference, bool& created)
{
    return VLD_SubMeshSlots::Prepare(m_subTextObjects, Ref<VeldtypeText>(this), index, reference, created)->get_mesh();
}

void VeldtypeText::ReleaseUnusedSubMeshes(int32_t materialCount)
{
    // Slots from the current material count on are no longer used: with 4 slots and 2 materials,
    // slots 2 and 3 are cleared from position 0. The loop relies on slots being filled without
    // gaps, as it stops at the first one without an object. Objects are kept for reuse.
    for (int32_t j = materialCount; j < static_cast<int32_t>(m_subTextObjects.size()); ++j)
    {
        if (!SubMeshObject(j))
            break;
        if (j < static_cast<int32_t>(m_textInfo->meshInfo.size()))
            m_textInfo->meshInfo[static_cast<size_t>(j)].ClearUnusedPositions(0, true);
    }
}

Ref<Material> VeldtypeText::SubMeshMaterial(int32_t index, bool instance)
{
    return VLD_SubMeshSlots::MaterialOf(m_subTextObjects, index, instance);
}

// The result matters to SetSharedMaterials, which stores the material in its array only when this
// returns true.
bool VeldtypeText::TakeSubMeshSharedMaterial(int32_t index, const Ref<Material>& material)
{
    return VLD_SubMeshSlots::TakeSharedMaterial(m_subTextObjects, index, material);
}

void VeldtypeText::UpdateSubMeshPadding(int32_t index)
{
    // Slots without an object are skipped, so a material count that runs ahead of the objects does
    // no harm.
    if (Ref<VLD_SubMesh> subMesh = SubMeshObject(index))
        subMesh->UpdateMeshPadding(m_enableExtraPadding, m_isUsingBold);
}

float VeldtypeText::SubMeshPadding(int32_t index)
{
    return VLD_SubMeshSlots::PaddingOf(m_subTextObjects, index, m_padding);
}
} // namespace Veldtype
