/*
 * Makes a graphic obey the masks above it, in two separate ways. For stencil masks,
 * GetModifiedMaterial swaps the base material for a variant that tests the bits of the enclosing
 * masks; the depth is cached until m_ShouldRecalculateStencil is set. For rectangle masks,
 * UpdateClipParent registers the graphic with the RectMask2D found above it, and that mask calls
 * SetClipRect and Cull on it. Changes of parent, canvas or enabled state go through both.
 */
#include "ScriptAPI/UI/Graphic.h"
#include "ScriptAPI/UI/Mask.h"
#include "ScriptAPI/UI/RectMask2D.h"
#include "ScriptAPI/UI/StencilMaterial.h"

#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/UIModule/UISystemProfilerApi.h"

#include <algorithm>

namespace QuarnEngine::UI
{
using ScriptRuntime::Ref;

void MaskableGraphic::Ctor()
{
    m_OnCullStateChanged = ScriptRuntime::New<Events::QuarnEventOf<bool>>();
    // Reused by each RootCanvasRect call, so culling allocates no array.
    m_Corners = System::Array<Vector3>::New(4);
    Graphic::Ctor();
}

void MaskableGraphic::set_maskable(bool value)
{
    if (value == m_Maskable)
        return;
    m_Maskable = value;
    m_ShouldRecalculateStencil = true;
    SetMaterialDirty();
}

Ref<Material> MaskableGraphic::GetModifiedMaterial(Ref<Material> baseMaterial)
{
    if (m_ShouldRecalculateStencil)
    {
        if (m_Maskable)
        {
            Ref<Transform> root = MaskUtilities::FindRootSortOverrideCanvas(get_transform());
            m_StencilValue = MaskUtilities::GetStencilDepth(get_transform(), root);
        }
        else
            m_StencilValue = 0;
        m_ShouldRecalculateStencil = false;
    }
    // A mask on the same object draws the graphic itself, as the stencil writer.
    Ref<Mask> ownMask = get_gameObject()->GetComponent<Mask>();
    if (m_StencilValue <= 0 || (static_cast<bool>(ownMask) && ownMask->IsActive()))
        return baseMaterial;
    // Depth 3 gives bits 7: the graphic draws only where all three lower stencil bits are set. The
    // write mask of 0 leaves the buffer as the masks wrote it.
    const int32_t bits = (1 << m_StencilValue) - 1;
    Ref<Material> variant = StencilMaterial::Add(baseMaterial, bits, Rendering::StencilOp::Keep, Rendering::CompareFunction::Equal,
                                                 Rendering::ColorWriteMask::All, bits, 0);
    StencilMaterial::Remove(m_MaskMaterial);
    m_MaskMaterial = variant;
    return m_MaskMaterial;
}

void MaskableGraphic::RecalculateMasking()
{
    StencilMaterial::Remove(m_MaskMaterial);
    m_MaskMaterial = nullptr;
    m_ShouldRecalculateStencil = true;
    SetMaterialDirty();
}

Rect MaskableGraphic::RootCanvasRect()
{
    get_rectTransform()->GetWorldCorners(m_Corners);
    Ref<Canvas> target = get_canvas();
    if (static_cast<bool>(target))
    {
        const Matrix4x4 toRoot = target->get_rootCanvas()->get_transform()->get_worldToLocalMatrix();
        for (int32_t i = 0; i < 4; ++i)
            (*m_Corners)[i] = toRoot.MultiplyPoint((*m_Corners)[i]);
    }
    // All four corners are taken into account, so a rotated graphic yields its bounding box in
    // root canvas space; without a canvas the box stays in world space.
    Vector2 min{(*m_Corners)[0].x, (*m_Corners)[0].y};
    Vector2 max = min;
    for (int32_t i = 1; i < 4; ++i)
    {
        min.x = std::min(min.x, (*m_Corners)[i].x);
        min.y = std::min(min.y, (*m_Corners)[i].y);
        max.x = std::max(max.x, (*m_Corners)[i].x);
        max.y = std::max(max.y, (*m_Corners)[i].y);
    }
    return Rect{min.x, min.y, max.x - min.x, max.y - min.y};
}

void MaskableGraphic::Cull(Rect clipRect, bool validRect)
{
    const bool cull = !validRect || !clipRect.Overlaps(RootCanvasRect(), true);
    UpdateCull(cull);
}

void MaskableGraphic::UpdateCull(bool cull)
{
    Ref<CanvasRenderer> renderer = get_canvasRenderer();
    // Listeners and OnCullingChanged hear only real changes, however often the mask calls Cull.
    if (renderer->get_cull() == cull)
        return;
    renderer->set_cull(cull);
    UISystemProfilerApi::AddMarker(System::String::FromUtf8("MaskableGraphic.cullingChanged"), Ref<QuarnEngine::Object>(this));
    if (m_OnCullStateChanged)
        m_OnCullStateChanged->Invoke(cull);
    OnCullingChanged();
}

void MaskableGraphic::SetClipRect(Rect clipRect, bool validRect)
{
    if (validRect)
        get_canvasRenderer()->EnableRectClipping(clipRect);
    else
        get_canvasRenderer()->DisableRectClipping();
}

void MaskableGraphic::UpdateClipParent()
{
    Ref<RectMask2D> newParent = m_Maskable && IsActive() ? MaskUtilities::GetRectMaskForClippable(Ref<IClippable>(this)) : Ref<RectMask2D>();
    if (static_cast<bool>(m_ParentMask) && (!QuarnEngine::Object::op_Equality(newParent, m_ParentMask) || !newParent->IsActive()))
    {
        m_ParentMask->RemoveClippable(Ref<IClippable>(this));
        // The old mask will not call Cull on this graphic again, so a graphic it had culled would
        // stay hidden without this.
        UpdateCull(false);
    }
    // Runs for an unchanged parent too: the mask keeps one entry per target but is made to send
    // its clip rectangle again.
    if (static_cast<bool>(newParent) && newParent->IsActive())
        newParent->AddClippable(Ref<IClippable>(this));
    m_ParentMask = newParent;
}

void MaskableGraphic::MarkStencilAndMaterial()
{
    m_ShouldRecalculateStencil = true;
    UpdateClipParent();
    SetMaterialDirty();
}

// A mask counts towards the stencil depth only while its graphic is active, so turning this
// graphic on or off changes the depth of what lies below a mask on the same object.
void MaskableGraphic::NotifyBelowOwnMask()
{
    if (static_cast<bool>(get_gameObject()->GetComponent<Mask>()))
        MaskUtilities::NotifyStencilStateChanged(Ref<Component>(this));
}

void MaskableGraphic::OnEnable()
{
    Graphic::OnEnable();
    MarkStencilAndMaterial();
    NotifyBelowOwnMask();
}

void MaskableGraphic::OnDisable()
{
    Graphic::OnDisable();
    m_ShouldRecalculateStencil = true;
    SetMaterialDirty();
    UpdateClipParent();
    StencilMaterial::Remove(m_MaskMaterial);
    m_MaskMaterial = nullptr;
    NotifyBelowOwnMask();
}

void MaskableGraphic::OnTransformParentChanged()
{
    Graphic::OnTransformParentChanged();
    // A disabled graphic can wait, because OnEnable marks the same state.
    if (get_isActiveAndEnabled())
        MarkStencilAndMaterial();
}

void MaskableGraphic::OnCanvasHierarchyChanged()
{
    Graphic::OnCanvasHierarchyChanged();
    if (get_isActiveAndEnabled())
        MarkStencilAndMaterial();
}
} // namespace QuarnEngine::UI
