/*
 * Runs a text element on a canvas: dirty marks queue it with the canvas update registry, its
 * geometry goes to its canvas renderer, and characters of further materials go to the renderers of
 * sub-mesh children. Material index 0 is the text's own mesh and renderer, and indices from 1 up
 * are slots of m_subTextObjects. OnEnable and OnDisable do nothing until m_isAwake is set. While
 * enabled, a text also sits in a shared list whose scale is checked once a frame ahead of the
 * registry's rebuilds, so a plain scale change rewrites one vertex channel instead of laying the
 * text out again.
 */
#include "Packages/Veldtype/components/VeldtypeTextUI.h"

#include "Packages/Veldtype/assets/VLD_Settings.h"
#include "Packages/Veldtype/assets/VLD_StyleSheet.h"
#include "Packages/Veldtype/components/VLD_MaterialManager.h"
#include "Packages/Veldtype/components/VLD_SubMeshSlots.h"
#include "Packages/Veldtype/util/VLD_ObjectPool.h"
#include "Packages/Veldtype/util/VLD_ResourcePaths.h"
#include "Packages/Veldtype/util/VLD_ShaderUtilities.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Resources.h"
#include "ScriptAPI/UI/CanvasUpdateRegistry.h"
#include "ScriptAPI/UI/LayoutRebuilder.h"

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace Veldtype
{
using QuarnEngine::Vector3;
using ScriptRuntime::Ref;
using QuarnEngine::UI::CanvasUpdate;
using QuarnEngine::UI::CanvasUpdateRegistry;

namespace VeldtypeTextUIDetail
{
// The channels the distance-field shader reads beyond position, colour and the atlas coordinate: the
// second texture coordinate (the scale), normals and tangents.
constexpr int32_t kTextShaderChannels = static_cast<int32_t>(QuarnEngine::AdditionalCanvasShaderChannels::TexCoord1) |
                                        static_cast<int32_t>(QuarnEngine::AdditionalCanvasShaderChannels::Normal) |
                                        static_cast<int32_t>(QuarnEngine::AdditionalCanvasShaderChannels::Tangent);
constexpr int32_t kAllChannels = static_cast<int32_t>(VLD_VertexDataUpdateFlags::All);
// The scale sits in the second texture coordinate, so a scale change uploads this channel alone
// and leaves the others as they are.
constexpr int32_t kScaleChannel = static_cast<int32_t>(VLD_VertexDataUpdateFlags::Uv2);

// The enabled texts whose scale is checked once a frame.
std::vector<Ref<VeldtypeTextUI>>& Watched()
{
    // Allocated once and never deleted, so no static destructor releases the references while the
    // process shuts down.
    static std::vector<Ref<VeldtypeTextUI>>* const s_watched = new std::vector<Ref<VeldtypeTextUI>>();
    return *s_watched;
}

// Null until the first text is watched. WatchScale reads a handler that is set as the sign that
// the will-render subscription exists.
Ref<QuarnEngine::Canvas::WillRenderCanvases>& ScaleCheckHandler()
{
    static Ref<QuarnEngine::Canvas::WillRenderCanvases>* const s_handler = new Ref<QuarnEngine::Canvas::WillRenderCanvases>();
    return *s_handler;
}

bool Alive(const Ref<QuarnEngine::Object>& object)
{
    return static_cast<bool>(object);
}
} // namespace VeldtypeTextUIDetail

using namespace VeldtypeTextUIDetail;

void VeldtypeTextUI::Ctor()
{
    // No scale of zero or more equals this start value, so the first check of a text with content
    // counts as a scale change.
    m_lastLossyScaleY = -1.0f;
    m_initialBufferSize = 8;
    // One array for the life of the text, refilled by GetTextContainerLocalCorners at each call.
    m_rectTransformCorners = System::Array<Vector3>::New(4);
    VLD_Text::Ctor();
}

// ---- Life cycle -------------------------------------------------------------------------------------

void VeldtypeTextUI::Awake()
{
    m_canvas = get_canvas();
    m_isOrthographic = true;
    m_rectTransform = get_gameObject()->GetComponent<QuarnEngine::RectTransform>();
    if (m_rectTransform.IsNull())
        m_rectTransform = get_gameObject()->AddComponent<QuarnEngine::RectTransform>();
    m_canvasRenderer = get_gameObject()->GetComponent<QuarnEngine::CanvasRenderer>();
    if (m_canvasRenderer.IsNull())
        m_canvasRenderer = get_gameObject()->AddComponent<QuarnEngine::CanvasRenderer>();
    if (m_mesh.IsNull())
    {
        // The text owns this mesh and OnDestroy destroys it. A mesh that exists already is kept,
        // not replaced.
        m_mesh = ScriptRuntime::New<QuarnEngine::Mesh>();
        m_mesh->set_hideFlags(static_cast<QuarnEngine::HideFlags>(61));
    }
    // On failure MarkAwake is not reached, so OnEnable and OnDisable return at once. OnDestroy has
    // no such test and still cleans up.
    if (!LoadForStartUp(m_initialBufferSize))
        return;
    // Done before the text counts as awake, because OnEnable activates the children through these
    // slots.
    VLD_SubMeshSlots::Collect(m_subTextObjects, get_gameObject());
    MarkAwake();
}

void VeldtypeTextUI::OnEnable()
{
    if (!m_isAwake)
        return;
    // Looked up before the registration below, which files the text under this canvas. It is null
    // when no parent canvas is enabled.
    m_canvas = FindActiveParentCanvas();
    SetActiveSubMeshes(true);
    QuarnEngine::UI::GraphicRegistry::RegisterGraphicForCanvas(m_canvas, Ref<QuarnEngine::UI::Graphic>(this));
    ComputeMarginSize();
    // OnDisable takes the text out of the rebuild queue without resetting this flag. If it stayed
    // true, SetVerticesDirty would return before queueing and the text would not be rebuilt.
    m_verticesAlreadyDirty = false;
    // The masks above the text may have changed while it was disabled, so the next
    // GetModifiedMaterial works the stencil id out again.
    m_ShouldRecalculateStencil = true;
    m_inputParsingRequired = true;
    SetAllDirty();
    RecalculateClipping();
    WatchScale(Ref<VeldtypeTextUI>(this), true);
}

void VeldtypeTextUI::OnDisable()
{
    if (!m_isAwake)
        return;
    ReleaseMaskMaterial();
    WatchScale(Ref<VeldtypeTextUI>(this), false);
    QuarnEngine::UI::GraphicRegistry::UnregisterGraphicForCanvas(m_canvas, Ref<QuarnEngine::UI::Graphic>(this));
    // Drops a rebuild that is still queued, so the registry does not call a text that is no longer
    // enabled.
    CanvasUpdateRegistry::UnregisterForRebuild(Ref<QuarnEngine::UI::ICanvasElement>(this));
    if (Alive(m_canvasRenderer))
        m_canvasRenderer->Clear();
    SetActiveSubMeshes(false);
    // The surrounding layout has to be worked out again without this text.
    QuarnEngine::UI::LayoutRebuilder::MarkLayoutForRebuild(m_rectTransform);
    RecalculateClipping();
}

void VeldtypeTextUI::OnDestroy()
{
    // Repeats part of OnDisable, which returns early for a text that never woke. A second run does
    // no harm here: a mask material already released is null, and WatchScale ignores a text that
    // is not in its list.
    ReleaseMaskMaterial();
    WatchScale(Ref<VeldtypeTextUI>(this), false);
    QuarnEngine::UI::GraphicRegistry::UnregisterGraphicForCanvas(m_canvas, Ref<QuarnEngine::UI::Graphic>(this));
    if (Alive(m_mesh))
        QuarnEngine::Object::DestroyImmediate(m_mesh);
}

// Takes the first enabled canvas in the order the parent search returns them, and gives null when
// there is none.
Ref<QuarnEngine::Canvas> VeldtypeTextUI::FindActiveParentCanvas()
{
    // The list is borrowed from a pool and goes back below on the only way out, so it must not be
    // used after the release.
    Ref<System::Collections::Generic::List<QuarnEngine::Canvas>> list = VLD_ListPool<QuarnEngine::Canvas>::Get();
    get_gameObject()->GetComponentsInParent<QuarnEngine::Canvas>(false, list);
    Ref<QuarnEngine::Canvas> found;
    for (int32_t i = 0; i < list->Count(); ++i)
        if ((*list)[i]->get_isActiveAndEnabled())
        {
            found = (*list)[i];
            break;
        }
    VLD_ListPool<QuarnEngine::Canvas>::Release(list);
    return found;
}

// Looks the component up while the field is null but does not add one, so callers test the result.
// They then use m_canvasRenderer directly, which this call has just filled.
Ref<QuarnEngine::CanvasRenderer> VeldtypeTextUI::get_canvasRenderer()
{
    if (m_canvasRenderer.IsNull())
        m_canvasRenderer = get_gameObject()->GetComponent<QuarnEngine::CanvasRenderer>();
    return m_canvasRenderer;
}

// ---- Font and material ------------------------------------------------------------------------------

void VeldtypeTextUI::LoadFontAsset()
{
    // Has to come first, as the property table is read further down.
    VLD_ShaderUtilities::GetShaderPropertyIDs();
    if (m_fontAsset.IsNull())
    {
        m_fontAsset = VLD_Settings::GetFontAsset();
        // The order is the font asset of the settings, then the default one from the resources.
        // When both fail the method warns and returns, leaving material, padding and special
        // characters as they were.
        if (m_fontAsset.IsNull())
            m_fontAsset = QuarnEngine::Resources::Load<VLD_FontAsset>(System::String::FromUtf8(VLD_ResourcePaths::kDefaultFontAsset));
        if (m_fontAsset.IsNull())
        {
            WarnWithoutFontAsset();
            return;
        }
        if (m_fontAsset->characterLookup() == nullptr)
            QuarnEngine::Debug::Log(SCRIPT_STR(kNoCharacterTable));
        m_sharedMaterial = m_fontAsset->get_material();
    }
    else
    {
        m_fontAsset->characterLookup();
        // A pending material is used only while the text has no shared material, and is cleared
        // once taken so that it applies a single time.
        if (m_sharedMaterial.IsNull() && !m_pendingSharedMaterial.IsNull())
        {
            m_sharedMaterial = m_pendingSharedMaterial;
            m_pendingSharedMaterial = nullptr;
        }
        const int32_t mainTex = VLD_ShaderUtilities::s_propertyIds[VLD_ShaderUtilities::kMainTex];
        Ref<QuarnEngine::Texture> atlas =
            Alive(m_sharedMaterial) ? m_sharedMaterial->GetTexture(mainTex) : Ref<QuarnEngine::Texture>();
        // A material is kept only when its main texture is the atlas of the current font asset,
        // because glyph coordinates fit that atlas alone. After a switch from font A to font B, a
        // material of A shows a different instance id, so B's own material is taken. A missing
        // texture on either side also counts as a mismatch.
        const bool keep = Alive(atlas) && Alive(m_fontAsset->get_atlas()) &&
                          atlas->GetInstanceID() == m_fontAsset->get_atlas()->GetInstanceID();
        if (!keep)
        {
            if (m_fontAsset->get_material().IsNull())
                QuarnEngine::Debug::LogWarning(
                    System::String::FromUtf8(std::string(kNoMaterialFont) + m_fontAsset->get_name()->ToUtf8() +
                                             kNoMaterialObject + get_gameObject()->get_name()->ToUtf8() + kNoMaterialEnd),
                    Ref<QuarnEngine::Object>(this));
            else
                m_sharedMaterial = m_fontAsset->get_material();
        }
    }
    GetSpecialCharacters(m_fontAsset);
    // Comes after the material is settled, because the padding depends on that material.
    m_padding = GetPaddingForMaterial();
    SetMaterialDirty();
}

// Runs the material modifiers at every call instead of returning a stored result.
Ref<QuarnEngine::Material> VeldtypeTextUI::get_renderMaterial()
{
    return VLD_MaterialManager::ApplyMaterialModifiers(Ref<QuarnEngine::Component>(this), m_sharedMaterial);
}

void VeldtypeTextUI::PushMaterial()
{
    if (!Alive(m_sharedMaterial))
        return;
    Ref<QuarnEngine::CanvasRenderer> renderer = get_canvasRenderer();
    if (!Alive(renderer))
        return;
    renderer->set_materialCount(1);
    renderer->SetMaterial(get_renderMaterial(), 0);
    // The canvas draws the renderer's texture in place of the material's atlas.
    renderer->SetTexture(m_sharedMaterial->GetTexture(VLD_ShaderUtilities::s_propertyIds[VLD_ShaderUtilities::kMainTex]));
}

// ---- Dirty marking and rebuilds ---------------------------------------------------------------------

void VeldtypeTextUI::SetVerticesDirty()
{
    // The base mark is made even for an inactive text; only the queueing below needs an active
    // one.
    VLD_Text::SetVerticesDirty();
    if (IsDestroyed() || !IsActive())
        return;
    // The registry must not gain entries while it works through its graphic queue. The flag is set
    // only when the text is really queued, so a call refused here does not block a later one.
    if (m_verticesAlreadyDirty || CanvasUpdateRegistry::IsRebuildingGraphics())
        return;
    m_verticesAlreadyDirty = true;
    CanvasUpdateRegistry::RegisterForGraphicRebuild(Ref<QuarnEngine::UI::ICanvasElement>(this));
}

void VeldtypeTextUI::SetLayoutDirty()
{
    VLD_Text::SetLayoutDirty();
    if (IsDestroyed() || !IsActive())
        return;
    // Set before the test for a pending mark, so a second change in the same frame still
    // invalidates both preferred sizes although the rebuild is queued already.
    m_isPreferredWidthDirty = true;
    m_isPreferredHeightDirty = true;
    if (m_layoutAlreadyDirty)
        return;
    m_layoutAlreadyDirty = true;
    QuarnEngine::UI::LayoutRebuilder::MarkLayoutForRebuild(m_rectTransform);
    m_isLayoutDirty = true;
}

void VeldtypeTextUI::SetMaterialDirty()
{
    VLD_Text::SetMaterialDirty();
    if (IsDestroyed() || !IsActive())
        return;
    if (CanvasUpdateRegistry::IsRebuildingGraphics())
        return;
    // Set only together with the registration. A call during a graphic rebuild returns above and
    // leaves this flag alone.
    m_isMaterialDirty = true;
    CanvasUpdateRegistry::RegisterForGraphicRebuild(Ref<QuarnEngine::UI::ICanvasElement>(this));
}

void VeldtypeTextUI::set_autoSizeTextContainer(bool value)
{
    if (m_autoSizeTextContainer == value)
        return;
    m_autoSizeTextContainer = value;
    // Switching it off just stores the value; no rebuild is queued for that.
    if (value)
    {
        CanvasUpdateRegistry::RegisterForLayoutRebuild(Ref<QuarnEngine::UI::ICanvasElement>(this));
        SetLayoutDirty();
    }
}

bool VeldtypeTextUI::FindCanvasForRebuild()
{
    // The lookup is tried again as long as no canvas is known, so a text that was placed under one
    // later still finds it. False means there is none yet.
    if (m_canvas.IsNull())
        m_canvas = get_canvas();
    return !m_canvas.IsNull();
}

Ref<System::Array<Vector3>> VeldtypeTextUI::GetTextContainerLocalCorners()
{
    if (m_rectTransform.IsNull())
        m_rectTransform = get_rectTransform();
    m_rectTransform->GetLocalCorners(m_rectTransformCorners);
    for (int32_t i = 0; i < 4; ++i)
        m_textContainerLocalCorners[static_cast<size_t>(i)] = (*m_rectTransformCorners)[i];
    // This is the member array itself, not a copy: the next call overwrites what the caller holds.
    // The same corners also stay in m_textContainerLocalCorners.
    return m_rectTransformCorners;
}

// ---- Layout input -----------------------------------------------------------------------------------

void VeldtypeTextUI::ComputeLayoutInputHorizontal()
{
    if (!get_gameObject()->get_activeInHierarchy())
        return;
    // The width step leaves m_sizeRecalcRequired set, because the height step tests the same flag
    // afterwards. Clearing it here would skip the height.
    if (m_sizeRecalcRequired || m_rectTransform->get_hasChanged())
    {
        m_preferredWidth = GetPreferredWidth();
        ComputeMarginSize();
        m_isLayoutDirty = true;
    }
}

void VeldtypeTextUI::ComputeLayoutInputVertical()
{
    if (!get_gameObject()->get_activeInHierarchy())
        return;
    if (m_sizeRecalcRequired || m_rectTransform->get_hasChanged())
    {
        m_preferredHeight = GetPreferredHeight();
        ComputeMarginSize();
        m_isLayoutDirty = true;
    }
    // Cleared by the second of the two steps. An inactive text returns above with the flag still
    // set, so its sizes are measured once it is active.
    m_sizeRecalcRequired = false;
}

// ---- Canvas and transform messages ------------------------------------------------------------------

void VeldtypeTextUI::OnCanvasHierarchyChanged()
{
    MaskableGraphic::OnCanvasHierarchyChanged();
    // Read after the base class has handled the change, so that the canvas kept here belongs to
    // the new hierarchy.
    m_canvas = get_canvas();
}

void VeldtypeTextUI::OnTransformParentChanged()
{
    MaskableGraphic::OnTransformParentChanged();
    m_canvas = get_canvas();
    ComputeMarginSize();
    // Besides asking for a new layout, this keeps CheckScaleChange from rescaling vertices that
    // were laid out under the old parent.
    m_propertiesChanged = true;
}

void VeldtypeTextUI::OnRectTransformDimensionsChange()
{
    if (!get_gameObject()->get_activeInHierarchy())
        return;
    ComputeMarginSize();
    // A changed rectangle can come with a changed pivot, and the sub-mesh children must share the
    // text's pivot for their characters to line up with its own.
    UpdateSubMeshPivots();
    SetVerticesDirty();
    SetLayoutDirty();
}

void VeldtypeTextUI::OnDidApplyAnimationProperties()
{
    // An animation writes the fields directly and bypasses the setters, so everything a setter
    // would have marked is marked here.
    m_propertiesChanged = true;
    SetVerticesDirty();
    SetLayoutDirty();
}

// ---- Distance-field scale ---------------------------------------------------------------------------

// Every enabled text once a frame, from a will-render subscriber placed before the rebuild registry's,
// so a scale change is applied before this frame's rebuilds read it.
void VeldtypeTextUI::WatchScale(const Ref<VeldtypeTextUI>& text, bool watch)
{
    std::vector<Ref<VeldtypeTextUI>>& watched = Watched();
    // Compared by identity, so a text is in the list at most once and watching it twice changes
    // nothing.
    const auto found = std::find_if(watched.begin(), watched.end(),
                                    [&](const Ref<VeldtypeTextUI>& each) { return each.Get() == text.Get(); });
    if (!watch)
    {
        if (found != watched.end())
            watched.erase(found);
        return;
    }
    if (found == watched.end())
        watched.push_back(text);
    // The subscription is made with the first watched text and stays, even when the list becomes
    // empty again.
    if (!ScaleCheckHandler().IsNull())
        return;
    // The registry's update leaves the will-render call and joins it again behind the scale check.
    using Handler = QuarnEngine::Canvas::WillRenderCanvases;
    Ref<CanvasUpdateRegistry> registry = CanvasUpdateRegistry::get_instance();
    // The removal depends on this newly bound handler comparing equal to the one the registry
    // added. Otherwise the registry's update would stay in front of the scale check and run a
    // second time behind it.
    Ref<Handler> registryUpdate = Handler::Bind<&CanvasUpdateRegistry::PerformUpdate>(registry.Get());
    QuarnEngine::Canvas::remove_willRenderCanvases(registryUpdate);
    ScaleCheckHandler() = Handler::FromLambda([] { CheckScaleOfWatched(); });
    QuarnEngine::Canvas::add_willRenderCanvases(ScaleCheckHandler());
    QuarnEngine::Canvas::add_willRenderCanvases(registryUpdate);
}

void VeldtypeTextUI::CheckScaleOfWatched()
{
    // Walks a copy, because a check can run a whole text update, and a text enabled or disabled
    // during it would change the list and invalidate the iteration.
    const std::vector<Ref<VeldtypeTextUI>> watched = Watched();
    for (const Ref<VeldtypeTextUI>& text : watched)
        if (Alive(text))
            text->CheckScaleChange();
}

void VeldtypeTextUI::CheckScaleChange()
{
    if (m_rectTransform.IsNull())
        return;
    // The flag also rises when the object only moves or turns, hence the comparison of the
    // vertical scale. With a last scale of 1, a move at scale 1 writes nothing, while a change to
    // 2 rewrites the scale channel and stores 2.
    if (m_rectTransform->get_hasChanged())
    {
        const float y = m_rectTransform->get_lossyScale().y;
        // With m_propertiesChanged set, a full layout is due, and that takes the current scale
        // through GlyphRenderScale. An empty text has no vertices to rewrite.
        if (!m_propertiesChanged && y != m_lastLossyScaleY && !m_text.IsNull() && !m_text->View().empty())
        {
            UpdateDistanceFieldScale(y);
            m_lastLossyScaleY = y;
        }
        // Cleared even when the scale is the same. Both layout input methods test this flag too,
        // so after this point they measure only for m_sizeRecalcRequired or a newer transform
        // change.
        m_rectTransform->set_hasChanged(false);
    }
    // Such a text is laid out again at every check, whether or not its transform changed.
    if (m_isUsingLegacyAnimation)
    {
        m_propertiesChanged = true;
        UpdateTextForRendering();
    }
}

// Needs a canvas, which both callers make sure of. On an overlay canvas the lossy scale contains
// the canvas factor, and the division takes it out: a lossy scale of 3 at factor 1.5 gives 2. A
// camera canvas without a camera gives 1, and in the other cases the lossy scale passes through.
float VeldtypeTextUI::CanvasAdjustedScale(float lossyScale)
{
    switch (m_canvas->get_renderMode())
    {
    case QuarnEngine::RenderMode::ScreenSpaceOverlay:
        return lossyScale / m_canvas->get_scaleFactor();
    case QuarnEngine::RenderMode::ScreenSpaceCamera:
        return Alive(m_canvas->get_worldCamera()) ? lossyScale : 1.0f;
    case QuarnEngine::RenderMode::WorldSpace:
        break;
    }
    return lossyScale;
}

float VeldtypeTextUI::GlyphRenderScale(float scale)
{
    const float x = VLD_Text::GlyphRenderScale(scale);
    // Without a canvas there is no render mode to adjust for, so the base scale is returned as it
    // is.
    if (!Alive(m_canvas))
        return x;
    return x * CanvasAdjustedScale(get_transform()->get_lossyScale().y);
}

void VeldtypeTextUI::UpdateDistanceFieldScale(float scale)
{
    if (m_canvas.IsNull())
    {
        m_canvas = FindActiveParentCanvas();
        if (m_canvas.IsNull())
            return;
    }
    // A scale of 0 is replaced by 1 to keep zeros out of the vertices; on an overlay canvas with
    // factor 2 that writes 0.5. The caller still stores the 0, so growing back from it counts as a
    // change.
    WriteDistanceFieldScale(CanvasAdjustedScale(scale == 0.0f ? 1.0f : scale));
    UploadMesh(kScaleChannel);
}

// ---- Mesh upload ------------------------------------------------------------------------------------

void VeldtypeTextUI::HandOverMeshes()
{
    // The canvas must pass on the channels the shader reads. Joining them with the present ones
    // keeps channels that other graphics on the canvas asked for.
    if (Alive(m_canvas) &&
        static_cast<int32_t>(m_canvas->get_additionalShaderChannels()) != kTextShaderChannels)
        m_canvas->set_additionalShaderChannels(static_cast<QuarnEngine::AdditionalCanvasShaderChannels>(
            static_cast<int32_t>(m_canvas->get_additionalShaderChannels()) | kTextShaderChannels));
    VLD_Text::HandOverMeshes();
    if (Alive(get_canvasRenderer()))
        m_canvasRenderer->SetMesh(m_mesh);
    // Index 0 is the text's own mesh, handed over above. Slots without a child are skipped.
    for (int32_t k = 1; k < MaterialCount(); ++k)
        if (Ref<VLD_SubMeshUI> subMesh = SubMeshObject(k))
            subMesh->get_canvasRenderer()->SetMesh(subMesh->get_mesh());
}

void VeldtypeTextUI::UploadMesh(int32_t channels)
{
    if (m_textInfo == nullptr || m_textInfo->meshInfo.empty())
        return;
    // The vertex data is written before the mesh goes to the renderer, so the renderer receives
    // the new content.
    UploadMeshInfo(m_textInfo->meshInfo[0], m_mesh, channels);
    if (Alive(get_canvasRenderer()))
        m_canvasRenderer->SetMesh(m_mesh);
    // The second bound protects the meshInfo index in case there are more materials than mesh
    // entries.
    for (int32_t k = 1; k < MaterialCount() && k < static_cast<int32_t>(m_textInfo->meshInfo.size()); ++k)
        if (Ref<VLD_SubMeshUI> subMesh = SubMeshObject(k))
        {
            UploadMeshInfo(m_textInfo->meshInfo[static_cast<size_t>(k)], subMesh->get_mesh(), channels);
            subMesh->get_canvasRenderer()->SetMesh(subMesh->get_mesh());
        }
}

void VeldtypeTextUI::UpdateGeometry(Ref<QuarnEngine::Mesh> mesh, int32_t index)
{
    // The bounds are recalculated for whatever index is passed. A negative index or an empty slot
    // reaches no renderer.
    mesh->RecalculateBounds();
    if (index == 0 && Alive(get_canvasRenderer()))
        m_canvasRenderer->SetMesh(mesh);
    else if (Ref<VLD_SubMeshUI> subMesh = index > 0 ? SubMeshObject(index) : nullptr)
        subMesh->get_canvasRenderer()->SetMesh(mesh);
}

void VeldtypeTextUI::UpdateVertexData(int32_t flags)
{
    UploadMesh(flags);
}

void VeldtypeTextUI::UpdateVertexData()
{
    UploadMesh(kAllChannels);
}

void VeldtypeTextUI::ClearMesh()
{
    // Only takes the meshes off the renderers. Their vertices and the text info remain, so a later
    // UploadMesh shows the text again.
    if (Alive(get_canvasRenderer()))
        m_canvasRenderer->SetMesh(nullptr);
    VLD_SubMeshSlots::ForEach(m_subTextObjects,
                              [](const Ref<VLD_SubMeshUI>& subMesh, int32_t) { subMesh->get_canvasRenderer()->SetMesh(nullptr); });
}

void VeldtypeTextUI::ResizeFirstMeshInfo(int32_t count)
{
    if (m_textInfo == nullptr || m_textInfo->meshInfo.empty())
        return;
    // Resized first, so that the renderer is given the mesh in its new size.
    m_textInfo->meshInfo[0].Resize(count);
    if (Alive(get_canvasRenderer()))
        m_canvasRenderer->SetMesh(m_textInfo->meshInfo[0].mesh);
}

void VeldtypeTextUI::AdjustLineOffset(int32_t startIndex, int32_t endIndex, float offset)
{
    // A positive offset moves the characters down and a negative one up: a baseline of -10 with
    // offset 4 becomes -14. Both indices are included, and a start beyond the end moves nothing.
    const Vector3 down{0.0f, offset, 0.0f};
    for (int32_t i = startIndex; i <= endIndex; ++i)
    {
        VLD_CharacterInfo& r = m_textInfo->characterInfo[static_cast<size_t>(i)];
        r.topLeft = r.topLeft - down;
        r.bottomLeft = r.bottomLeft - down;
        r.topRight = r.topRight - down;
        r.bottomRight = r.bottomRight - down;
        r.ascender -= offset;
        r.baseLine -= offset;
        r.descender -= offset;
        // The corners and line metrics above move for every character in the range, but the vertex
        // positions only for visible ones.
        if (r.isVisible)
        {
            r.vertexTopLeft.position = r.vertexTopLeft.position - down;
            r.vertexBottomLeft.position = r.vertexBottomLeft.position - down;
            r.vertexTopRight.position = r.vertexTopRight.position - down;
            r.vertexBottomRight.position = r.vertexBottomRight.position - down;
        }
    }
}

// Calling this can change the object: when neither the field nor the game object has an animator,
// one is added.
ScriptRuntime::Ref<VLD_SpriteAnimator> VeldtypeTextUI::get_spriteAnimator()
{
    Ref<VLD_SpriteAnimator> animator = ScriptRuntime::As<VLD_SpriteAnimator>(m_spriteAnimator);
    if (animator)
        return animator;
    animator = get_gameObject()->GetComponent<VLD_SpriteAnimator>();
    if (!animator)
        animator = get_gameObject()->AddComponent<VLD_SpriteAnimator>();
    m_spriteAnimator = animator;
    return animator;
}

void VeldtypeTextUI::StartSpriteAnimation(int32_t characterIndex, Ref<VLD_SpriteAsset> spriteAsset, int32_t start,
                                          int32_t end, int32_t frameRate)
{
    get_spriteAnimator()->StartAnimation(characterIndex, spriteAsset, start, end, frameRate);
}

void VeldtypeTextUI::StopSpriteAnimations()
{
    // Reads the field instead of calling get_spriteAnimator, which would add an animator just to
    // stop it.
    if (Ref<VLD_SpriteAnimator> animator = ScriptRuntime::As<VLD_SpriteAnimator>(m_spriteAnimator); animator)
        animator->StopAll();
}
// ---- Material operations ----------------------------------------------------------------------------

namespace VeldtypeTextUIDetail
{
int32_t UIPropertyId(int32_t property)
{
    // Fills the table before reading it, so the material setters work even if no font asset has
    // been loaded.
    VLD_ShaderUtilities::GetShaderPropertyIDs();
    return VLD_ShaderUtilities::s_propertyIds[static_cast<size_t>(property)];
}

Ref<System::String> UIKeyword(int32_t keyword)
{
    return System::String::FromUtf8(VLD_ShaderUtilities::s_keywords[static_cast<size_t>(keyword)]);
}
} // namespace VeldtypeTextUIDetail

Ref<QuarnEngine::Material> VeldtypeTextUI::GetMaterial(Ref<QuarnEngine::Material> material)
{
    // The material is about to change, so the stencil id is worked out again at the next
    // GetModifiedMaterial.
    m_ShouldRecalculateStencil = true;
    return VLD_Text::GetMaterial(material);
}

// Hands the shared material over directly, without the modifiers that PushMaterial applies. The
// shared material must not be null, since its texture is read here.
void VeldtypeTextUI::GiveRendererSharedMaterial()
{
    if (Alive(get_canvasRenderer()))
        m_canvasRenderer->SetMaterial(m_sharedMaterial, m_sharedMaterial->GetTexture(UIPropertyId(VLD_ShaderUtilities::kMainTex)));
}

// Gives the text its own copy of the material, so that a colour or outline set on it does not
// reach other texts that share the original. The copy is made once and reused.
void VeldtypeTextUI::UseInstanceMaterial(bool giveToRenderer)
{
    const bool made = !Alive(m_fontMaterialInstance);
    if (made)
        m_fontMaterialInstance = CreateMaterialInstance(m_sharedMaterial);
    // Has to be worked out before the next line, after which both references are the same and the
    // comparison would always find no change.
    const bool changed = made || m_fontMaterialInstance.Get() != m_sharedMaterial.Get();
    m_sharedMaterial = m_fontMaterialInstance;
    if (giveToRenderer && changed)
        GiveRendererSharedMaterial();
}

void VeldtypeTextUI::SetFaceColor(QuarnEngine::Color32 color)
{
    UseInstanceMaterial(false);
    m_padding = GetPaddingForMaterial();
    m_sharedMaterial->SetColor(UIPropertyId(VLD_ShaderUtilities::kFaceColor), QuarnEngine::Color32::op_Implicit(color));
}

void VeldtypeTextUI::SetOutlineColor(QuarnEngine::Color32 color)
{
    UseInstanceMaterial(false);
    m_padding = GetPaddingForMaterial();
    m_sharedMaterial->SetColor(UIPropertyId(VLD_ShaderUtilities::kOutlineColor), QuarnEngine::Color32::op_Implicit(color));
}

void VeldtypeTextUI::SetOutlineThickness(float thickness)
{
    UseInstanceMaterial(true);
    m_sharedMaterial->SetFloat(UIPropertyId(VLD_ShaderUtilities::kOutlineWidth), std::clamp(thickness, 0.0f, 1.0f));
    // Follows the write of the width, because a thicker outline needs more room around the glyphs.
    m_padding = GetPaddingForMaterial();
}

void VeldtypeTextUI::SetShaderDepth()
{
    if (!Alive(m_canvas) || !Alive(m_sharedMaterial))
        return;
    // A text on an overlay canvas counts as overlay whatever m_isOverlay says.
    const bool overlay = m_canvas->get_renderMode() == QuarnEngine::RenderMode::ScreenSpaceOverlay || m_isOverlay;
    m_sharedMaterial->SetFloat(UIKeyword(VLD_ShaderUtilities::kZTestModeName), overlay ? 0.0f : 4.0f);
}

void VeldtypeTextUI::SetCulling()
{
    const float mode = m_isCullingEnabled ? 2.0f : 0.0f;
    Ref<System::String> name = UIKeyword(VLD_ShaderUtilities::kCullModeName);
    // Written to the material that is drawn, because under a mask this is a stencil variant and
    // not m_sharedMaterial.
    if (Ref<QuarnEngine::Material> own = get_renderMaterial())
        own->SetFloat(name, mode);
    VLD_SubMeshSlots::ForEach(m_subTextObjects, [&](const Ref<VLD_SubMeshUI>& subMesh, int32_t) {
        if (Ref<QuarnEngine::Material> material = subMesh->get_materialForRendering())
            material->SetFloat(name, mode);
    });
}

void VeldtypeTextUI::set_maskOffset(QuarnEngine::Vector4 value)
{
    m_maskOffset = value;
    UpdateMask();
    m_propertiesChanged = true;
}

void VeldtypeTextUI::UpdateMask()
{
    if (!Alive(m_rectTransform) || !Alive(m_sharedMaterial))
        return;
    // The softness cannot exceed the smaller of the two margins: margins of 10 and 4 with a
    // material softness of 6 give 4. A negative margin makes it negative, and the half size below
    // then counts it as 0.
    const float softX = std::min(std::min(m_margin.x, m_margin.z), m_sharedMaterial->GetFloat(UIPropertyId(VLD_ShaderUtilities::kMaskSoftnessX)));
    const float softY = std::min(std::min(m_margin.y, m_margin.w), m_sharedMaterial->GetFloat(UIPropertyId(VLD_ShaderUtilities::kMaskSoftnessY)));
    const QuarnEngine::Rect rect = m_rectTransform->get_rect();
    const float w = rect.get_width();
    const float h = rect.get_height();
    const QuarnEngine::Vector2 pivot = m_rectTransform->get_pivot();
    const Vector3 at = m_rectTransform->get_localPosition();
    const float left = std::max(m_margin.x, 0.0f);
    const float top = std::max(m_margin.y, 0.0f);
    const float right = std::max(m_margin.z, 0.0f);
    const float bottom = std::max(m_margin.w, 0.0f);
    // With a width of 200, margins 10 and 4 and softness 4, this is (200 - 14) / 2 + 4 = 97.
    const float halfWidth = (w - left - right) / 2.0f + std::max(softX, 0.0f);
    const float halfHeight = (h - top - bottom) / 2.0f + std::max(softY, 0.0f);
    // The centre lies in the parent's space, since it starts from the local position. With the
    // pivot in the middle, position 0 and margins 10 and 4 it is 3; with the pivot at the left
    // edge of a width of 200 it is 103.
    const float centreX = at.x + (0.5f - pivot.x) * w + (left - right) / 2.0f;
    // Bottom minus top, the reverse of the horizontal order, because y grows upwards: a larger top
    // margin moves the centre down.
    const float centreY = at.y + (0.5f - pivot.y) * h + (bottom - top) / 2.0f;
    // The vector holds the centre and half sizes, not the minimum and maximum corners.
    m_sharedMaterial->SetVector(UIPropertyId(VLD_ShaderUtilities::kClipRect),
                                QuarnEngine::Vector4{centreX, centreY, halfWidth, halfHeight});
}

void VeldtypeTextUI::EnableMasking()
{
    // An instance made earlier, for example by a colour setter, is reused and not handed to the
    // renderer again.
    if (!Alive(m_fontMaterialInstance) && Alive(m_sharedMaterial))
    {
        m_fontMaterialInstance = CreateMaterialInstance(m_sharedMaterial);
        if (Alive(get_canvasRenderer()))
            m_canvasRenderer->SetMaterial(m_fontMaterialInstance,
                                          m_sharedMaterial->GetTexture(UIPropertyId(VLD_ShaderUtilities::kMainTex)));
    }
    if (Alive(m_fontMaterialInstance))
    {
        m_sharedMaterial = m_fontMaterialInstance;
        // A shader without the clip rectangle gets neither the keywords nor the mask values.
        if (VLD_ShaderUtilities::HasProperty(m_sharedMaterial, VLD_ShaderUtilities::kClipRect))
        {
            // One of the three mask keywords is on at a time, so the other two are switched off
            // with it.
            m_sharedMaterial->EnableKeyword(UIKeyword(VLD_ShaderUtilities::kKeywordMaskSoft));
            m_sharedMaterial->DisableKeyword(UIKeyword(VLD_ShaderUtilities::kKeywordMaskHard));
            m_sharedMaterial->DisableKeyword(UIKeyword(VLD_ShaderUtilities::kKeywordMaskTex));
            UpdateMask();
        }
    }
    m_isMaskingEnabled = true;
}

// At stencil id 0 the destroyed instance would stay the shared material: the font asset's material
// takes its place.
void VeldtypeTextUI::DisableMasking()
{
    if (!Alive(m_fontMaterialInstance))
    {
        m_isMaskingEnabled = false;
        return;
    }
    if (m_stencilId > 0 && Alive(m_MaskMaterial))
        m_sharedMaterial = m_MaskMaterial;
    else if (Alive(m_fontAsset) && Alive(m_fontAsset->get_material()))
        m_sharedMaterial = m_fontAsset->get_material();
    // The renderer must get the replacement before the instance is destroyed below, or it would go
    // on holding a destroyed material.
    if (Alive(m_sharedMaterial) && m_sharedMaterial.Get() != m_fontMaterialInstance.Get())
        GiveRendererSharedMaterial();
    QuarnEngine::Object::DestroyImmediate(m_fontMaterialInstance);
    m_fontMaterialInstance = nullptr;
    m_isMaskingEnabled = false;
}

Ref<QuarnEngine::Material> VeldtypeTextUI::GetModifiedMaterial(Ref<QuarnEngine::Material> baseMaterial)
{
    // The stencil id depends on the parents, so it is kept until something that can change it sets
    // this flag.
    if (m_ShouldRecalculateStencil)
    {
        m_stencilId = VLD_MaterialManager::ComputeStencilId(get_gameObject());
        m_ShouldRecalculateStencil = false;
    }
    // With no mask above the text, the base material is drawn unchanged.
    if (m_stencilId <= 0)
        return baseMaterial;
    // The new mask material is acquired before the old one is released. When both are the same
    // one, it is therefore not given up in between.
    Ref<QuarnEngine::Material> mask = VLD_MaterialManager::AcquireMaskMaterial(baseMaterial, m_stencilId);
    if (Alive(m_MaskMaterial))
        VLD_MaterialManager::ReleaseMaskMaterial(m_MaskMaterial);
    m_MaskMaterial = mask;
    return mask;
}

void VeldtypeTextUI::ReleaseMaskMaterial()
{
    if (!Alive(m_MaskMaterial))
        return;
    VLD_MaterialManager::ReleaseMaskMaterial(m_MaskMaterial);
    m_MaskMaterial = nullptr;
}

void VeldtypeTextUI::RecalculateMasking()
{
    // Both steps are needed: the flag forces a new stencil id, and the dirty mark brings the
    // material to be asked for again.
    m_ShouldRecalculateStencil = true;
    SetMaterialDirty();
}

void VeldtypeTextUI::Cull(QuarnEngine::Rect clipRect, bool validRect)
{
    // The cull state then stays as it was, and clip rectangles have no say in whether the text is
    // drawn.
    if (m_ignoreRectMaskCulling)
        return;
    MaskableGraphic::Cull(clipRect, validRect);
}

// ---- Sub-mesh objects -------------------------------------------------------------------------------

Ref<VLD_SubMeshUI> VeldtypeTextUI::SubMeshObject(int32_t index)
{
    return VLD_SubMeshSlots::Object(m_subTextObjects, index);
}

Ref<QuarnEngine::Mesh> VeldtypeTextUI::PrepareSubMesh(int32_t index, const MaterialReference& reference, bool& created)
{
    Ref<VLD_SubMeshUI> subMesh = VLD_SubMeshSlots::Prepare(m_subTextObjects, Ref<VeldtypeTextUI>(this), index, reference, created);
    const QuarnEngine::Vector2 pivot = get_rectTransform()->get_pivot();
    // The vertices of a child are relative to the text's pivot, so a different pivot would shift
    // its characters. An equal pivot is not written, which leaves the child's transform untouched.
    if (subMesh->get_rectTransform()->get_pivot() != pivot)
        subMesh->get_rectTransform()->set_pivot(pivot);
    return subMesh->get_mesh();
}

void VeldtypeTextUI::ReleaseUnusedSubMeshes(int32_t materialCount)
{
    // The children stay in their slots for reuse and only lose their mesh. With 2 materials and
    // children in slots 1 to 3, slots 2 and 3 are emptied.
    for (int32_t j = materialCount; j < static_cast<int32_t>(m_subTextObjects.size()); ++j)
    {
        Ref<VLD_SubMeshUI> subMesh = SubMeshObject(j);
        // The slots are taken to be filled without gaps, so the first empty one ends the walk.
        if (!subMesh)
            break;
        if (j < static_cast<int32_t>(m_textInfo->meshInfo.size()))
            subMesh->get_canvasRenderer()->SetMesh(nullptr);
    }
}

Ref<QuarnEngine::Material> VeldtypeTextUI::SubMeshMaterial(int32_t index, bool instance)
{
    return VLD_SubMeshSlots::MaterialOf(m_subTextObjects, index, instance);
}

bool VeldtypeTextUI::TakeSubMeshSharedMaterial(int32_t index, const Ref<QuarnEngine::Material>& material)
{
    return VLD_SubMeshSlots::TakeSharedMaterial(m_subTextObjects, index, material);
}

void VeldtypeTextUI::UpdateSubMeshPadding(int32_t index)
{
    // An empty slot is ignored.
    if (Ref<VLD_SubMeshUI> subMesh = SubMeshObject(index))
        subMesh->UpdateMeshPadding(m_enableExtraPadding, m_isUsingBold);
}

float VeldtypeTextUI::SubMeshPadding(int32_t index)
{
    return VLD_SubMeshSlots::PaddingOf(m_subTextObjects, index, m_padding);
}

void VeldtypeTextUI::SetActiveSubMeshes(bool state)
{
    VLD_SubMeshSlots::SetActive(m_subTextObjects, state);
}

void VeldtypeTextUI::UpdateSubMeshPivots()
{
    if (m_textInfo == nullptr)
        return;
    VLD_SubMeshSlots::ForEach(m_subTextObjects, [](const Ref<VLD_SubMeshUI>& subMesh, int32_t) { subMesh->SyncPivot(); });
}
} // namespace Veldtype
