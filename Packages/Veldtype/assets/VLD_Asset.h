#pragma once
// VLD_Asset: what the font and sprite assets share: their default material and the simple hashes of
// their name and of that material's name, which tags and the material registry look them up by (set
// when the font asset builds its lookup tables). A new asset has both hashes 0. Main thread.
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/ScriptableObject.h"

#include <cstdint>

namespace Veldtype
{
class VLD_Asset : public QuarnEngine::ScriptableObject
{
    SCRIPT_CLASS(VLD_Asset, QuarnEngine::ScriptableObject)

public:
    int32_t get_hashCode() { return m_hashCode; }
    void set_hashCode(int32_t value) { m_hashCode = value; }
    ScriptRuntime::Ref<QuarnEngine::Material> get_material() { return m_material; }
    void set_material(ScriptRuntime::Ref<QuarnEngine::Material> value) { m_material = value; }
    int32_t get_materialHashCode() { return m_materialHashCode; }

protected:
    SCRIPT_ATTR(SerializeField) int32_t m_hashCode = 0;
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<QuarnEngine::Material> m_material;
    SCRIPT_ATTR(SerializeField) int32_t m_materialHashCode = 0;
};
} // namespace Veldtype
