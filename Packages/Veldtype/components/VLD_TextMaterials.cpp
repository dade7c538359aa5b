// The material operations the two text components share: the shared and instance material arrays over
// the text and its sub-mesh objects, the padding, the perspective filter and the environment rotation.
#include "Packages/Veldtype/core/VLD_Text.h"
#include "Packages/Veldtype/util/VLD_ShaderUtilities.h"

namespace Veldtype
{
using QuarnEngine::Material;
using ScriptRuntime::Ref;

namespace TextMaterialsDetail
{
// The array at exactly `count` entries, made or resized in place.
void SizeExactly(Ref<System::Array<Material>>& array, int32_t count)
{
    // An array that already has the right length is kept and its entries overwritten by the
    // caller, while any other length gives a new array into which no old entry is copied.
    if (array.IsNull() || array->Length() != count)
        array = System::Array<Material>::New(count);
}

// Gives the instance id of the material's main texture. The result 0 covers both a missing
// material and a material without that texture, so callers must treat 0 as "no atlas" before
// comparing two ids.
int32_t AtlasId(const Ref<Material>& material)
{
    if (!static_cast<bool>(material))
        return 0;
    Ref<QuarnEngine::Texture> atlas = material->GetTexture(VLD_ShaderUtilities::s_propertyIds[VLD_ShaderUtilities::kMainTex]);
    return static_cast<bool>(atlas) ? atlas->GetInstanceID() : 0;
}
} // namespace TextMaterialsDetail

using namespace TextMaterialsDetail;

// The field has to be set before the padding is asked for, because GetPaddingForMaterial() without
// an argument reads m_sharedMaterial.
void VLD_Text::SetSharedMaterial(Ref<Material> material)
{
    m_sharedMaterial = material;
    m_padding = GetPaddingForMaterial();
    SetMaterialDirty();
}

Ref<Material> VLD_Text::GetMaterial(Ref<Material> material)
{
    VLD_ShaderUtilities::GetShaderPropertyIDs();
    // The cached instance is reused just when the caller passes that very instance. With an
    // instance of id 12, passing the material of id 12 keeps it, while passing id 7, even if the
    // instance was made from it, makes another one.
    if (!static_cast<bool>(m_fontMaterialInstance) || !static_cast<bool>(material) ||
        m_fontMaterialInstance->GetInstanceID() != material->GetInstanceID())
        m_fontMaterialInstance = CreateMaterialInstance(material);
    m_sharedMaterial = m_fontMaterialInstance;
    m_padding = GetPaddingForMaterial();
    SetVerticesDirty();
    SetMaterialDirty();
    return m_sharedMaterial;
}

Ref<System::Array<Material>> VLD_Text::GetSharedMaterials()
{
    const int32_t count = MaterialCount();
    SizeExactly(m_sharedMaterials, count);
    // Slot 0 is the text's own material and the later slots belong to the sub-mesh objects, so a
    // count of 3 means the text and sub-meshes 1 and 2.
    for (int32_t i = 0; i < count; ++i)
        (*m_sharedMaterials)[i] = i == 0 ? m_sharedMaterial : SubMeshMaterial(i, false);
    return m_sharedMaterials;
}

Ref<System::Array<Material>> VLD_Text::GetMaterials(Ref<System::Array<Material>>)
{
    const int32_t count = MaterialCount();
    SizeExactly(m_fontMaterialInstances, count);
    for (int32_t i = 0; i < count; ++i)
        (*m_fontMaterialInstances)[i] = i == 0 ? get_fontMaterial() : SubMeshMaterial(i, true);
    // From here both fields refer to the same array, so an entry written through one of them is
    // seen through the other until one field gets a new array.
    m_sharedMaterials = m_fontMaterialInstances;
    return m_sharedMaterials;
}

void VLD_Text::SetSharedMaterials(Ref<System::Array<Material>> materials)
{
    const int32_t count = MaterialCount();
    SizeExactly(m_sharedMaterials, count);
    // AtlasId indexes the property id table, so the ids must be resolved before the loop.
    VLD_ShaderUtilities::GetShaderPropertyIDs();
    for (int32_t i = 0; i < count; ++i)
    {
        // An index error when the array is short.
        Ref<Material> entry = (*materials)[i];
        const int32_t atlas = AtlasId(entry);
        // An entry that is null or has no main texture is passed over, and its slot and the
        // material in use stay as they are.
        if (atlas == 0)
            continue;
        if (i == 0)
        {
            // A replacement must draw from the same atlas as the material it replaces. If the
            // current atlas has id 40, an entry with atlas 40 is taken and one with atlas 41 is
            // passed over without an error.
            if (atlas != AtlasId(m_sharedMaterial))
                continue;
            (*m_sharedMaterials)[0] = entry;
            m_sharedMaterial = entry;
            m_padding = GetPaddingForMaterial(entry);
        }
        else if (atlas == AtlasId(SubMeshMaterial(i, false)) && TakeSubMeshSharedMaterial(i, entry))
            (*m_sharedMaterials)[i] = entry;
    }
}

float VLD_Text::GetPaddingForMaterial()
{
    VLD_ShaderUtilities::GetShaderPropertyIDs();
    // Without a material the result is 0, and m_isMaskingEnabled and m_isSdfShader keep their
    // earlier values.
    if (!static_cast<bool>(m_sharedMaterial))
        return 0.0f;
    return GetPaddingForMaterial(m_sharedMaterial);
}

float VLD_Text::GetPaddingForMaterial(Ref<Material> material)
{
    // Padding and the distance-field flag come from the material passed in, but the masking flag
    // comes from m_sharedMaterial. Callers that switch materials therefore assign m_sharedMaterial
    // first. A shader counts as a distance-field one when it has the normal weight property.
    m_padding = VLD_ShaderUtilities::GetPadding(material, m_enableExtraPadding, m_isUsingBold);
    m_isMaskingEnabled = VLD_ShaderUtilities::IsMaskingEnabled(m_sharedMaterial);
    m_isSdfShader = VLD_ShaderUtilities::HasProperty(material, VLD_ShaderUtilities::kWeightNormal);
    return m_padding;
}

void VLD_Text::UpdateMeshPadding()
{
    if (static_cast<bool>(m_sharedMaterial))
    {
        m_padding = VLD_ShaderUtilities::GetPadding(m_sharedMaterial, m_enableExtraPadding, m_isUsingBold);
        m_isMaskingEnabled = VLD_ShaderUtilities::IsMaskingEnabled(m_sharedMaterial);
    }
    m_propertiesChanged = true;
    m_checkPaddingRequired = false;
    // The text's own padding and flags are settled by now; without text info there is no material
    // count to walk the sub-meshes by.
    if (m_textInfo == nullptr)
        return;
    for (int32_t i = 1; i < m_textInfo->materialCount; ++i)
        UpdateSubMeshPadding(i);
}

void VLD_Text::SetPerspectiveCorrection()
{
    // The value is written into the shared material itself, so other texts drawing with that
    // material get it too.
    if (!static_cast<bool>(m_sharedMaterial))
        return;
    VLD_ShaderUtilities::GetShaderPropertyIDs();
    m_sharedMaterial->SetFloat(VLD_ShaderUtilities::s_propertyIds[VLD_ShaderUtilities::kPerspectiveFilter],
                               m_isOrthographic ? 0.0f : 0.875f);
}

// The matrix passed in is left untouched when the material has no environment cube property or no
// texture in it. Otherwise it becomes a pure rotation (no offset, scale 1) from the x, y and z of
// the material's rotation vector, and is written back to the material.
void VLD_Text::UpdateEnvMapMatrix(QuarnEngine::Matrix4x4& envMapMatrix)
{
    if (!static_cast<bool>(m_sharedMaterial) || !VLD_ShaderUtilities::HasProperty(m_sharedMaterial, VLD_ShaderUtilities::kEnvCube))
        return;
    VLD_ShaderUtilities::GetShaderPropertyIDs();
    const auto& ids = VLD_ShaderUtilities::s_propertyIds;
    if (!static_cast<bool>(m_sharedMaterial->GetTexture(ids[VLD_ShaderUtilities::kEnvCube])))
        return;
    const QuarnEngine::Vector4 euler = m_sharedMaterial->GetVector(ids[VLD_ShaderUtilities::kEnvMatrixRotation]);
    envMapMatrix = QuarnEngine::Matrix4x4::TRS(QuarnEngine::Vector3{0.0f, 0.0f, 0.0f},
                                                QuarnEngine::Quaternion::Euler(euler.x, euler.y, euler.z),
                                                QuarnEngine::Vector3{1.0f, 1.0f, 1.0f});
    m_sharedMaterial->SetMatrix(ids[VLD_ShaderUtilities::kEnvMatrix], envMapMatrix);
}
} // namespace Veldtype
