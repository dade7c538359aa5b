#pragma once
// A stencil mask: the graphic on the mask's object writes its shape into the stencil buffer (drawn as
// well while the mask graphic is shown), its children draw only where every enclosing mask's bit is set,
// and the canvas renderer's pop material clears the mask's bit again after the children. A mask owns
// the bit of its depth (the number of enabled masks above it, below the nearest sorting canvas); eight
// nested masks are the most the 8-bit stencil holds, a ninth warns and has no effect. As a ray-cast
// filter it lets hits through only inside its rectangle. Main thread.
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/UI/EventSystems/UIBehaviour.h"
#include "ScriptAPI/UI/Graphic.h"
#include "ScriptAPI/UIModule/CanvasGroup.h"

namespace QuarnEngine::UI
{
class Mask : public UIBehaviour, public ICanvasRaycastFilter, public IMaterialModifier
{
    SCRIPT_CLASS(Mask, UIBehaviour)

public:
    void Ctor();

    // Looked up on the object while none is cached; the cached reference afterwards.
    ScriptRuntime::Ref<RectTransform> get_rectTransform();
    ScriptRuntime::Ref<Graphic> get_graphic();
    bool get_showMaskGraphic() { return m_ShowMaskGraphic; }
    // An unchanged value marks nothing; a change marks the graphic's material.
    void set_showMaskGraphic(bool value);

    virtual bool MaskEnabled();
    void OnSiblingGraphicEnabledDisabled() {}
    bool IsRaycastLocationValid(Vector2 sp, ScriptRuntime::Ref<Camera> eventCamera) override;
    // The stencil-writing variant of the base, with the clearing variant handed to the canvas renderer as
    // its pop material; the base itself while the mask is off or too deep.
    ScriptRuntime::Ref<Material> GetModifiedMaterial(ScriptRuntime::Ref<Material> baseMaterial) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    ScriptRuntime::Ref<RectTransform> m_RectTransform;
    SCRIPT_ATTR(SerializeField) bool m_ShowMaskGraphic = true;
    ScriptRuntime::Ref<Graphic> m_Graphic;
    ScriptRuntime::Ref<Material> m_MaskMaterial;
    ScriptRuntime::Ref<Material> m_UnmaskMaterial;

public:
    // Test view of the variants it holds.
    SCRIPT_HIDDEN const ScriptRuntime::Ref<Material>& MaskMaterial() const { return m_MaskMaterial; }
    SCRIPT_HIDDEN const ScriptRuntime::Ref<Material>& UnmaskMaterial() const { return m_UnmaskMaterial; }
};
} // namespace QuarnEngine::UI
