/*
 * Turns a graphic into a stencil mask by swapping its material for variants that write to the
 * stencil buffer. GetModifiedMaterial works out the nesting depth through MaskUtilities and keeps
 * two variants: one that sets the mask's bit while the graphic is drawn, and one, given to the
 * renderer as pop material, that removes the bit. OnDisable releases both. Enabling and disabling
 * mark the graphic's material dirty and tell the maskable components below, because their stencil
 * depth depends on this mask.
 */
#include "ScriptAPI/UI/Mask.h"

#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/UI/RectMask2D.h"
#include "ScriptAPI/UI/StencilMaterial.h"
#include "ScriptAPI/UIModule/CanvasRenderer.h"
#include "ScriptAPI/UIModule/RectTransformUtility.h"

namespace QuarnEngine::UI
{
using ScriptRuntime::Ref;
using Rendering::ColorWriteMask;
using Rendering::CompareFunction;
using Rendering::StencilOp;

namespace
{
// The 8-bit stencil holds one bit per nesting level.
constexpr int32_t kMaxStencilDepth = 8;
constexpr ColorWriteMask kNoColor = static_cast<ColorWriteMask>(0);

// The new variant is taken before the old one is released, so that a variant the mask keeps is not
// destroyed and made again.
void HoldVariant(Ref<Material>& held, Ref<Material> variant)
{
    StencilMaterial::Remove(held);
    held = variant;
}
} // namespace

void Mask::Ctor()
{
    m_ShowMaskGraphic = true;
    UIBehaviour::Ctor();
}

Ref<RectTransform> Mask::get_rectTransform()
{
    if (m_RectTransform.IsNull())
        m_RectTransform = get_gameObject()->GetComponent<RectTransform>();
    return m_RectTransform;
}

Ref<Graphic> Mask::get_graphic()
{
    if (m_Graphic.IsNull())
        m_Graphic = get_gameObject()->GetComponent<Graphic>();
    return m_Graphic;
}

void Mask::set_showMaskGraphic(bool value)
{
    if (m_ShowMaskGraphic == value)
        return;
    m_ShowMaskGraphic = value;
    if (Ref<Graphic> shown = get_graphic(); static_cast<bool>(shown))
        shown->SetMaterialDirty();
}

bool Mask::MaskEnabled()
{
    return IsActive() && static_cast<bool>(get_graphic());
}

bool Mask::IsRaycastLocationValid(Vector2 sp, Ref<Camera> eventCamera)
{
    // A disabled mask filters nothing, so hits outside the rectangle pass as well.
    if (!get_isActiveAndEnabled())
        return true;
    return RectTransformUtility::RectangleContainsScreenPoint(get_rectTransform(), sp, eventCamera);
}

Ref<Material> Mask::GetModifiedMaterial(Ref<Material> baseMaterial)
{
    if (!MaskEnabled())
        return baseMaterial;
    Ref<Transform> root = MaskUtilities::FindRootSortOverrideCanvas(get_transform());
    const int32_t depth = MaskUtilities::GetStencilDepth(get_transform(), root);
    // Depth counts from 0, so the deepest usable mask has depth 7 and owns bit 128; at depth 8 the
    // bit would be 256, which does not fit.
    if (depth >= kMaxStencilDepth)
    {
        Debug::LogWarning(System::String::FromUtf8("A stencil mask nested 9 or more deep has no effect: the stencil holds 8 masks"),
                          Ref<QuarnEngine::Object>(get_gameObject().Get()));
        return baseMaterial;
    }
    const ColorWriteMask colorMask = m_ShowMaskGraphic ? ColorWriteMask::All : kNoColor;
    Ref<CanvasRenderer> renderer = get_graphic()->get_canvasRenderer();
    if (depth == 0)
    {
        // The outermost mask has no enclosing bits to test, so it writes 1 wherever the graphic
        // draws, and its pop variant resets the same pixels to 0.
        HoldVariant(m_MaskMaterial, StencilMaterial::Add(baseMaterial, 1, StencilOp::Replace, CompareFunction::Always, colorMask));
        HoldVariant(m_UnmaskMaterial, StencilMaterial::Add(baseMaterial, 1, StencilOp::Zero, CompareFunction::Always, kNoColor));
    }
    else
    {
        // At depth 2, bit is 4, low is 3 and full is 7: the mask variant writes 7 only where the
        // two lower bits are already set, and the pop variant writes 3 back there, which drops bit
        // 4 and leaves the enclosing masks' bits as they were.
        const int32_t bit = 1 << depth;
        const int32_t low = bit - 1;
        const int32_t full = bit | low;
        HoldVariant(m_MaskMaterial,
                StencilMaterial::Add(baseMaterial, full, StencilOp::Replace, CompareFunction::Equal, colorMask, low, full));
        renderer->set_hasPopInstruction(true);
        HoldVariant(m_UnmaskMaterial,
                StencilMaterial::Add(baseMaterial, low, StencilOp::Replace, CompareFunction::Equal, kNoColor, low, full));
    }
    renderer->set_popMaterialCount(1);
    renderer->SetPopMaterial(m_UnmaskMaterial, 0);
    return m_MaskMaterial;
}

void Mask::OnEnable()
{
    UIBehaviour::OnEnable();
    if (Ref<Graphic> shown = get_graphic(); static_cast<bool>(shown))
    {
        shown->get_canvasRenderer()->set_hasPopInstruction(true);
        shown->SetMaterialDirty();
    }
    MaskUtilities::NotifyStencilStateChanged(Ref<Component>(this));
}

void Mask::OnDisable()
{
    UIBehaviour::OnDisable();
    if (Ref<Graphic> shown = get_graphic(); static_cast<bool>(shown))
    {
        shown->SetMaterialDirty();
        Ref<CanvasRenderer> renderer = shown->get_canvasRenderer();
        renderer->set_hasPopInstruction(false);
        renderer->set_popMaterialCount(0);
    }
    // The pop material count is already 0 here, so the renderer has let go of the unmask variant
    // before it is released.
    StencilMaterial::Remove(m_MaskMaterial);
    m_MaskMaterial = nullptr;
    StencilMaterial::Remove(m_UnmaskMaterial);
    m_UnmaskMaterial = nullptr;
    MaskUtilities::NotifyStencilStateChanged(Ref<Component>(this));
}
} // namespace QuarnEngine::UI
