/*
 * Implements the child objects that draw the parts of a text needing a material of their own, once
 * for 3D texts with a renderer and mesh filter and once for canvas texts with a canvas renderer.
 * AddSubMesh builds the child under the text, fills it from a material reference and pushes the
 * material to its renderer. Edits that need new geometry are passed up to the owning text. Each
 * child creates its mesh on first use and destroys it in OnDestroy, while fallback and mask
 * materials are counted in shared caches and have to be given back on disable or destroy. Material
 * setters of both kinds go through the same slot templates.
 */
#include "Packages/Veldtype/components/VLD_SubMesh.h"

#include "Packages/Veldtype/components/VLD_MaterialManager.h"
#include "Packages/Veldtype/components/VLD_SubMeshSlots.h"
#include "Packages/Veldtype/components/VeldtypeText.h"
#include "Packages/Veldtype/components/VeldtypeTextUI.h"
#include "Packages/Veldtype/util/VLD_Math.h"
#include "Packages/Veldtype/util/VLD_ShaderUtilities.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Physics/Rigidbody.h"
#include "ScriptAPI/UI/CanvasUpdateRegistry.h"

#include <algorithm>
#include <string>

namespace Veldtype
{
namespace SubMeshDetail
{
using QuarnEngine::Material;
using ScriptRuntime::Ref;

bool SubAlive(const Ref<QuarnEngine::Object>& object)
{
    return static_cast<bool>(object);
}

Ref<System::String> ChildName(const char* prefix, const MaterialReference& reference)
{
    // A missing material leaves its part of the name empty, so the child is called just prefix
    // plus suffix.
    const std::string material = SubAlive(reference.material) ? reference.material->get_name()->ToUtf8() : std::string();
    return System::String::FromUtf8(std::string(prefix) + material + VLD_SubMesh::kObjectNameSuffix);
}

Ref<QuarnEngine::Mesh> NewMesh()
{
    Ref<QuarnEngine::Mesh> mesh = ScriptRuntime::New<QuarnEngine::Mesh>();
    // The mesh carries the same hidden, never saved flags as the derived materials, so the
    // sub-mesh that made it has to destroy it.
    mesh->set_hideFlags(static_cast<QuarnEngine::HideFlags>(VLD_MaterialManager::kDerivedHideFlags));
    return mesh;
}

Ref<Material> Instance(const Ref<Material>& source)
{
    Ref<Material> instance = ScriptRuntime::New<Material>(source);
    instance->set_shaderKeywords(source->get_shaderKeywords());
    instance->set_name(System::String::FromUtf8(instance->get_name()->ToUtf8() + VLD_Text::kInstanceSuffix));
    return instance;
}

float PaddingOf(const Ref<Material>& material, const Ref<VLD_Text>& owner)
{
    // Without a living owner both flags count as off, and the padding then depends on the material
    // alone.
    const bool extra = SubAlive(owner) && owner->m_enableExtraPadding;
    const bool bold = SubAlive(owner) && owner->m_isUsingBold;
    return VLD_ShaderUtilities::GetPadding(material, extra, bold);
}

// A sub-mesh's edit that needs new geometry: the owning text regenerates everything.
void RegenerateOwner(const Ref<VLD_Text>& owner)
{
    if (!SubAlive(owner))
        return;
    // The flag marks a full regeneration as already requested, so several edits before the next
    // one cause a single SetAllDirty; later ones only mark the vertices.
    if (!owner->m_propertiesChanged)
    {
        owner->m_propertiesChanged = true;
        owner->m_inputParsingRequired = true;
        owner->SetAllDirty();
    }
    owner->SetVerticesDirty();
}
} // namespace SubMeshDetail

using namespace SubMeshDetail;

// ---- 3D sub-mesh ------------------------------------------------------------------------------------

Ref<VLD_SubMesh> VLD_SubMesh::AddSubMesh(Ref<VeldtypeText> textComponent, MaterialReference materialReference)
{
    auto types = System::Array<System::Type>::New(1);
    (*types)[0] = ScriptRuntime::TypeOf<VLD_SubMesh>();
    // Only the sub-mesh type is named here, yet the lines below expect the mesh filter and the
    // renderer to be on the object as soon as it exists.
    Ref<QuarnEngine::GameObject> object =
        ScriptRuntime::New<QuarnEngine::GameObject>(ChildName(kObjectNamePrefix, materialReference), types);
    Ref<VLD_SubMesh> subMesh = object->GetComponent<VLD_SubMesh>();
    Ref<QuarnEngine::Transform> transform = object->get_transform();
    // Parenting without keeping the world position, followed by a zero offset, no rotation and
    // unit scale, puts the child in the text's own space, so vertices laid out for the text fit
    // unchanged.
    transform->SetParent(textComponent->get_transform(), false);
    transform->set_localPosition(QuarnEngine::Vector3{0.0f, 0.0f, 0.0f});
    transform->set_localRotation(QuarnEngine::Quaternion::get_identity());
    transform->set_localScale(QuarnEngine::Vector3{1.0f, 1.0f, 1.0f});
    object->set_layer(textComponent->get_gameObject()->get_layer());
    subMesh->m_meshFilter = object->GetComponent<QuarnEngine::MeshFilter>();
    subMesh->m_textComponent = textComponent;
    subMesh->m_fontAsset = materialReference.fontAsset;
    subMesh->m_spriteAsset = materialReference.spriteAsset;
    subMesh->m_isDefaultMaterial = materialReference.isDefaultMaterial;
    // Comes after the owner is assigned, because it computes the padding from the owner's extra
    // padding and bold flags.
    subMesh->SetSharedMaterial(materialReference.material);
    Ref<QuarnEngine::Renderer> textRenderer = textComponent->get_renderer();
    // Sorting is copied once, at creation, so that the child sorts with the text's own renderer.
    subMesh->get_renderer()->set_sortingLayerID(textRenderer->get_sortingLayerID());
    subMesh->get_renderer()->set_sortingOrder(textRenderer->get_sortingOrder());
    return subMesh;
}

Ref<Material> VLD_SubMesh::CreateMaterialInstance(Ref<Material> source)
{
    return Instance(source);
}

Ref<QuarnEngine::Renderer> VLD_SubMesh::get_renderer()
{
    if (!SubAlive(m_renderer))
        m_renderer = get_gameObject()->GetComponent<QuarnEngine::Renderer>();
    return m_renderer;
}

Ref<QuarnEngine::MeshFilter> VLD_SubMesh::get_meshFilter()
{
    if (!SubAlive(m_meshFilter))
        m_meshFilter = get_gameObject()->GetComponent<QuarnEngine::MeshFilter>();
    return m_meshFilter;
}

Ref<QuarnEngine::Mesh> VLD_SubMesh::get_mesh()
{
    if (!SubAlive(m_mesh))
    {
        m_mesh = NewMesh();
        // The new mesh goes to the filter at once; a mesh that already exists is returned without
        // touching the filter.
        get_meshFilter()->set_mesh(m_mesh);
    }
    return m_mesh;
}

Ref<QuarnEngine::BoxCollider> VLD_SubMesh::get_boxCollider()
{
    if (!SubAlive(m_boxCollider))
    {
        m_boxCollider = get_gameObject()->GetComponent<QuarnEngine::BoxCollider>();
        if (!SubAlive(m_boxCollider))
        {
            m_boxCollider = get_gameObject()->AddComponent<QuarnEngine::BoxCollider>();
            // The rigid body is added only together with a new collider; a collider found on the
            // object is taken as it is.
            get_gameObject()->AddComponent<QuarnEngine::Rigidbody>();
        }
    }
    return m_boxCollider;
}

void VLD_SubMesh::set_material(Ref<Material> value)
{
    VLD_SubMeshSlots::Members<VLD_SubMesh>::SetMaterial(*this, value);
}

void VLD_SubMesh::set_fallbackMaterial(Ref<Material> value)
{
    VLD_SubMeshSlots::Members<VLD_SubMesh>::SetFallbackMaterial(*this, value);
}

Ref<Material> VLD_SubMesh::GetMaterial(Ref<Material> material)
{
    // Called for its side effect: it fills the cached renderer before the shared routine works on
    // this object.
    get_renderer();
    return VLD_SubMeshSlots::Members<VLD_SubMesh>::GetMaterial(*this, material);
}

Ref<Material> VLD_SubMesh::GetSharedMaterial()
{
    // Reads what the renderer holds, not the m_sharedMaterial field.
    return get_renderer()->get_sharedMaterial();
}

void VLD_SubMesh::SetSharedMaterial(Ref<Material> material)
{
    m_sharedMaterial = material;
    // Reads the material stored on the line above, so the two cannot trade places.
    m_padding = GetPaddingForMaterial();
    MarkMaterialDirty();
}

float VLD_SubMesh::GetPaddingForMaterial()
{
    return PaddingOf(m_sharedMaterial, m_textComponent);
}

void VLD_SubMesh::UpdateMeshPadding(bool isExtraPadding, bool isUsingBold)
{
    // Uses the flags passed in, whereas GetPaddingForMaterial asks the owner for them.
    m_padding = VLD_ShaderUtilities::GetPadding(m_sharedMaterial, isExtraPadding, isUsingBold);
}

void VLD_SubMesh::MarkVerticesDirty()
{
    if (!get_enabled())
        return;
    RegenerateOwner(m_textComponent);
}

void VLD_SubMesh::PushMaterial()
{
    get_renderer()->set_sharedMaterial(m_sharedMaterial);
}

void VLD_SubMesh::UpdateColliders(int32_t vertexCount)
{
    if (!SubAlive(get_boxCollider()))
        return;
    // Low starts at the highest value and high at the lowest, so the first vertex replaces both.
    QuarnEngine::Vector2 low = VLD_Math::s_max16Bit;
    QuarnEngine::Vector2 high = VLD_Math::s_min16Bit;
    if (vertexCount > 0)
    {
        Ref<System::Array<QuarnEngine::Vector3>> vertices = get_mesh()->get_vertices();
        // Never reads past the mesh's own vertex array, even if the caller's count is larger.
        const int32_t count = std::min(vertexCount, vertices->Length());
        for (int32_t i = 0; i < count; ++i)
        {
            const QuarnEngine::Vector3 v = (*vertices)[i];
            low = QuarnEngine::Vector2{std::min(low.x, v.x), std::min(low.y, v.y)};
            high = QuarnEngine::Vector2{std::max(high.x, v.x), std::max(high.y, v.y)};
        }
    }
    // Vertices spanning 2 to 10 in x and -1 to 3 in y give a centre of (6, 1) and a size of 8 by
    // 4. Their z is ignored: the box stays 0.1 deep around zero.
    m_boxCollider->set_center(QuarnEngine::Vector3{(low.x + high.x) / 2.0f, (low.y + high.y) / 2.0f, 0.0f});
    m_boxCollider->set_size(QuarnEngine::Vector3{high.x - low.x, high.y - low.y, 0.1f});
}

void VLD_SubMesh::DestroySelf()
{
    // Removes the whole child object, not just this component, after a delay of one second.
    QuarnEngine::Object::Destroy(get_gameObject(), 1.0f);
}

void VLD_SubMesh::OnEnable()
{
    // Puts back the mesh that OnDisable took off the filter, or creates it the first time.
    get_meshFilter()->set_sharedMesh(get_mesh());
    if (SubAlive(m_sharedMaterial))
    {
        // The property ids have to be looked up before the table is read on the next line.
        VLD_ShaderUtilities::GetShaderPropertyIDs();
        m_sharedMaterial->SetVector(VLD_ShaderUtilities::s_propertyIds[VLD_ShaderUtilities::kClipRect],
                                    QuarnEngine::Vector4{-32767.0f, -32767.0f, 32767.0f, 32767.0f});
    }
}

void VLD_SubMesh::OnDisable()
{
    // Tests the field instead of calling the getter, so disabling does not search for a filter.
    // The mesh itself is kept for the next OnEnable.
    if (SubAlive(m_meshFilter))
        m_meshFilter->set_sharedMesh(nullptr);
    VLD_SubMeshSlots::Members<VLD_SubMesh>::ReleaseFallback(*this);
}

void VLD_SubMesh::OnDestroy()
{
    // The hidden mesh belongs to this component alone, and nothing else here would free it.
    if (SubAlive(m_mesh))
        QuarnEngine::Object::DestroyImmediate(m_mesh);
    VLD_SubMeshSlots::Members<VLD_SubMesh>::ReleaseFallback(*this);
}

// ---- Canvas sub-mesh --------------------------------------------------------------------------------

Ref<VLD_SubMeshUI> VLD_SubMeshUI::AddSubMesh(Ref<VeldtypeTextUI> textComponent, MaterialReference materialReference)
{
    // The canvas renderer comes with the object: the graphic pushes its material when it wakes.
    auto types = System::Array<System::Type>::New(2);
    (*types)[0] = ScriptRuntime::TypeOf<QuarnEngine::RectTransform>();
    (*types)[1] = ScriptRuntime::TypeOf<QuarnEngine::CanvasRenderer>();
    Ref<QuarnEngine::GameObject> object =
        ScriptRuntime::New<QuarnEngine::GameObject>(ChildName(kObjectNamePrefix, materialReference), types);
    object->get_transform()->SetParent(textComponent->get_transform(), false);
    object->set_layer(textComponent->get_gameObject()->get_layer());
    Ref<QuarnEngine::RectTransform> rect = ScriptRuntime::Cast<QuarnEngine::RectTransform>(object->get_transform());
    // Anchors at opposite corners with no size delta stretch the child over the text's whole
    // rectangle: under a 200 by 50 text it is 200 by 50 too. The shared pivot then gives both the
    // same local origin, which the vertices rely on.
    rect->set_anchorMin(QuarnEngine::Vector2{0.0f, 0.0f});
    rect->set_anchorMax(QuarnEngine::Vector2{1.0f, 1.0f});
    rect->set_sizeDelta(QuarnEngine::Vector2{0.0f, 0.0f});
    rect->set_pivot(textComponent->get_rectTransform()->get_pivot());
    // Added once the transform is ready. The component has no material yet when it wakes, so the
    // SetMaterialDirty at the end is what pushes the real one.
    Ref<VLD_SubMeshUI> subMesh = object->AddComponent<VLD_SubMeshUI>();
    subMesh->m_canvasRenderer = subMesh->get_canvasRenderer();
    subMesh->m_textComponent = textComponent;
    subMesh->m_materialReferenceIndex = materialReference.index;
    subMesh->m_fontAsset = materialReference.fontAsset;
    subMesh->m_spriteAsset = materialReference.spriteAsset;
    subMesh->m_isDefaultMaterial = materialReference.isDefaultMaterial;
    // This field and the base graphic's m_Material are kept equal, here as in SetSharedMaterial.
    subMesh->m_sharedMaterial = materialReference.material;
    subMesh->m_Material = materialReference.material;
    subMesh->m_padding = subMesh->GetPaddingForMaterial();
    subMesh->SetMaterialDirty();
    return subMesh;
}

Ref<Material> VLD_SubMeshUI::CreateMaterialInstance(Ref<Material> source)
{
    return Instance(source);
}

Ref<QuarnEngine::Mesh> VLD_SubMeshUI::get_mesh()
{
    if (!SubAlive(m_mesh))
        m_mesh = NewMesh();
    return m_mesh;
}

void VLD_SubMeshUI::set_material(Ref<Material> value)
{
    VLD_SubMeshSlots::Members<VLD_SubMeshUI>::SetMaterial(*this, value);
}

void VLD_SubMeshUI::set_fallbackMaterial(Ref<Material> value)
{
    VLD_SubMeshSlots::Members<VLD_SubMeshUI>::SetFallbackMaterial(*this, value);
}

Ref<Material> VLD_SubMeshUI::GetMaterial(Ref<Material> material)
{
    return VLD_SubMeshSlots::Members<VLD_SubMeshUI>::GetMaterial(*this, material);
}

Ref<Material> VLD_SubMeshUI::GetSharedMaterial()
{
    Ref<QuarnEngine::CanvasRenderer> renderer = get_canvasRenderer();
    // PushMaterial stores the modified material in slot 0, so under a mask this can be the mask
    // material and not m_sharedMaterial. Null while the renderer has no slot.
    return renderer->get_materialCount() > 0 ? renderer->GetMaterial(0) : Ref<Material>();
}

void VLD_SubMeshUI::SetSharedMaterial(Ref<Material> material)
{
    m_sharedMaterial = material;
    m_Material = material;
    m_padding = GetPaddingForMaterial();
    SetMaterialDirty();
}

float VLD_SubMeshUI::GetPaddingForMaterial()
{
    return PaddingOf(m_sharedMaterial, m_textComponent);
}

float VLD_SubMeshUI::GetPaddingForMaterial(Ref<Material> material)
{
    // Measures a given material with the owner's flags and leaves m_padding alone.
    return PaddingOf(material, m_textComponent);
}

void VLD_SubMeshUI::UpdateMeshPadding(bool isExtraPadding, bool isUsingBold)
{
    m_padding = VLD_ShaderUtilities::GetPadding(m_sharedMaterial, isExtraPadding, isUsingBold);
}

void VLD_SubMeshUI::SetVerticesDirty()
{
    if (!IsActive())
        return;
    RegenerateOwner(m_textComponent);
}

void VLD_SubMeshUI::SetMaterialDirty()
{
    // PushMaterial does not clear this flag, so the next pre-render Rebuild pushes once more and
    // picks up changes made in between.
    m_materialDirty = true;
    PushMaterial();
}

Ref<Material> VLD_SubMeshUI::get_materialForRendering()
{
    // The result is not cached: the object's modifiers run again on each call.
    return VLD_MaterialManager::ApplyMaterialModifiers(Ref<QuarnEngine::Component>(this), m_sharedMaterial);
}

Ref<QuarnEngine::Texture> VLD_SubMeshUI::get_mainTexture()
{
    if (!SubAlive(m_sharedMaterial))
        return nullptr;
    VLD_ShaderUtilities::GetShaderPropertyIDs();
    return m_sharedMaterial->GetTexture(VLD_ShaderUtilities::s_propertyIds[VLD_ShaderUtilities::kMainTex]);
}

void VLD_SubMeshUI::PushMaterial()
{
    if (!SubAlive(m_canvasRenderer))
        m_canvasRenderer = get_canvasRenderer();
    // The slot has to exist before a material can be set at index 0.
    m_canvasRenderer->set_materialCount(1);
    m_canvasRenderer->SetMaterial(get_materialForRendering(), 0);
    m_canvasRenderer->SetTexture(get_mainTexture());
}

void VLD_SubMeshUI::RecalculateMasking()
{
    // Raised before the push, since the push can reach GetModifiedMaterial, which reads this flag.
    m_ShouldRecalculateStencil = true;
    SetMaterialDirty();
}

Ref<Material> VLD_SubMeshUI::GetModifiedMaterial(Ref<Material> baseMaterial)
{
    if (m_ShouldRecalculateStencil)
    {
        // The id is kept until the flag is raised again, which spares the walk up the hierarchy on
        // each push. Two enabled masks above the object give 2^2 - 1 = 3.
        m_StencilValue = VLD_MaterialManager::ComputeStencilId(get_gameObject());
        m_ShouldRecalculateStencil = false;
    }
    if (m_StencilValue <= 0)
        return baseMaterial;
    // Acquire first, release second. If the cache returns the mask already held, its count goes
    // from 1 to 2 and back to 1; the other way round, the release would take the last user and
    // destroy the material. One use per sub-mesh remains.
    Ref<Material> mask = VLD_MaterialManager::AcquireMaskMaterial(baseMaterial, m_StencilValue);
    if (SubAlive(m_MaskMaterial))
        VLD_MaterialManager::ReleaseMaskMaterial(m_MaskMaterial);
    m_MaskMaterial = mask;
    return mask;
}

void VLD_SubMeshUI::Rebuild(QuarnEngine::UI::CanvasUpdate update)
{
    // Layout stages are ignored: this graphic has only its material to bring up to date.
    if (update != QuarnEngine::UI::CanvasUpdate::PreRender || !m_materialDirty)
        return;
    PushMaterial();
    m_materialDirty = false;
}

void VLD_SubMeshUI::Cull(QuarnEngine::Rect clipRect, bool validRect)
{
    // The owner can opt out of rectangle culling, and its children then follow without reaching
    // the base class.
    if (SubAlive(m_textComponent) && m_textComponent->m_ignoreRectMaskCulling)
        return;
    MaskableGraphic::Cull(clipRect, validRect);
}

void VLD_SubMeshUI::UpdateGeometry()
{
    // Pushes no geometry; a call leaves only a log line, since the owning text does the drawing.
    QuarnEngine::Debug::Log(System::String::FromUtf8(kPushGeometryIgnored));
}

void VLD_SubMeshUI::SyncPivot()
{
    if (!get_isActiveAndEnabled() || !SubAlive(m_textComponent))
        return;
    // Repeats what AddSubMesh did at creation, so the local origins still match after the text's
    // pivot has changed.
    get_rectTransform()->set_pivot(m_textComponent->get_rectTransform()->get_pivot());
}

void VLD_SubMeshUI::ReleaseMask()
{
    if (!SubAlive(m_MaskMaterial))
        return;
    VLD_MaterialManager::ReleaseMaskMaterial(m_MaskMaterial);
    // Forgetting the material makes a second call do nothing. OnDisable and OnDestroy both call
    // this, and one use must not be given back twice.
    m_MaskMaterial = nullptr;
}

// The base graphic's enabling is not run: the owning text registers and draws.
void VLD_SubMeshUI::OnEnable()
{
    // Masks above may have changed while the object was disabled, so the stored stencil id is not
    // reused.
    m_ShouldRecalculateStencil = true;
    RecalculateClipping();
    RecalculateMasking();
}

void VLD_SubMeshUI::OnDisable()
{
    // Leaves the rebuild queue before the materials are released, so that no queued Rebuild pushes
    // a material again afterwards.
    QuarnEngine::UI::CanvasUpdateRegistry::UnregisterForRebuild(Ref<QuarnEngine::UI::ICanvasElement>(this));
    ReleaseMask();
    VLD_SubMeshSlots::Members<VLD_SubMeshUI>::ReleaseFallback(*this);
    MaskableGraphic::OnDisable();
}

void VLD_SubMeshUI::OnDestroy()
{
    if (SubAlive(m_mesh))
        QuarnEngine::Object::DestroyImmediate(m_mesh);
    ReleaseMask();
    VLD_SubMeshSlots::Members<VLD_SubMeshUI>::ReleaseFallback(*this);
    RecalculateClipping();
}

void VLD_SubMeshUI::OnTransformParentChanged()
{
    // A disabled child can skip this, because OnEnable recomputes clipping and masking anyway.
    if (!get_isActiveAndEnabled())
        return;
    // The new parent chain may hold a different number of masks, which makes the stored stencil id
    // stale.
    m_ShouldRecalculateStencil = true;
    RecalculateClipping();
    RecalculateMasking();
}
} // namespace Veldtype
