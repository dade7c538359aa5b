/*
 * Turns animated attribute names into table positions and uses those positions to read and write
 * numbers on a particle system. The constructor gathers and sorts the entries, FindAttribute
 * hashes a name and searches them, and the float accessors and GetValueType index the table
 * directly. The table does not change after construction, so an index stays good for the binding's
 * life. Create and Destroy manage the one shared instance.
 */
#include "Modules/ParticleSystem/ParticleSystemPropertyBinding.h"

#include "Modules/ParticleSystem/Public/ParticleSystem.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Utilities/CRC32.h"

#include <algorithm>
#include <cstring>

namespace ParticleSystemPropertyBindingCpp
{
ParticleSystemPropertyBinding* s_Binding = nullptr;

// The sort and the search must share this order, or the binary search misses entries. Hashes with
// the top bit set come first: 0xFFFFFFFF counts as -1 and sorts before 0x00000001.
bool HashLess(uint32_t a, uint32_t b)
{
    return static_cast<int32_t>(a) < static_cast<int32_t>(b);
}
} // namespace ParticleSystemPropertyBindingCpp

ParticleSystemPropertyBinding::ParticleSystemPropertyBinding() : m_Entries(kMemParticles)
{
    using ParticleSystemPropertyBindingCpp::HashLess;
    m_Entries.reserve(kParticlePropertyCount);
    const IParticleSystemModulePropertyBindings* const tables[] = {
        &m_ClampVelocity, &m_Collision, &m_ColorBySpeed,    &m_Color,    &m_CustomData,  &m_ExternalForces,
        &m_Emission,      &m_Force,     &m_InheritVelocity, &m_Initial,  &m_Lights,      &m_Noise,
        &m_RotationBySpeed, &m_Rotation, &m_Shape,          &m_SizeBySpeed, &m_Size,     &m_Trail,
        &m_Trigger,       &m_UV,        &m_Velocity};
    for (const IParticleSystemModulePropertyBindings* table : tables)
        table->Register(m_Entries);
    std::sort(m_Entries.begin(), m_Entries.end(),
              [](const ParticlePropertyEntry& a, const ParticlePropertyEntry& b) { return HashLess(a.hash, b.hash); });
    // After the sort equal hashes sit side by side, so comparing neighbours finds every clash.
    for (size_t i = 1; i < m_Entries.size(); ++i)
        if (m_Entries[i - 1].hash == m_Entries[i].hash)
            m_HashesDistinct = false;
    QUARN_FAIL_RETURN_VOID_IF(!m_HashesDistinct, "Two animatable particle system attributes share a name hash");
    QUARN_FAIL_RETURN_VOID_IF(m_Entries.size() != kParticlePropertyCount,
                              "The particle system binding registered %zu attributes", m_Entries.size());
}

int32_t ParticleSystemPropertyBinding::FindHash(uint32_t hash) const
{
    using ParticleSystemPropertyBindingCpp::HashLess;
    const ParticlePropertyEntry* found =
        std::lower_bound(m_Entries.begin(), m_Entries.end(), hash,
                         [](const ParticlePropertyEntry& entry, uint32_t key) { return HashLess(entry.hash, key); });
    // The search stops at the first entry not below the key, which can be the end or a larger
    // hash.
    if (found == m_Entries.end() || found->hash != hash)
        return -1;
    return static_cast<int32_t>(found - m_Entries.begin());
}

float ParticleSystemPropertyBinding::GetFloatValue(Object& target, int32_t boundIndex) const
{
    // A failed lookup's -1 ends here and reads as 0.
    if (boundIndex < 0 || static_cast<size_t>(boundIndex) >= m_Entries.size())
        return 0.0f;
    const ParticlePropertyEntry& entry = m_Entries[boundIndex];
    // The cast is unchecked, so target must be a ParticleSystem. entry.index is the module table's
    // own number for the attribute, not boundIndex.
    return entry.module->GetValue(static_cast<ParticleSystem&>(target), entry.index);
}

void ParticleSystemPropertyBinding::SetFloatValue(Object& target, int32_t boundIndex, float value) const
{
    if (boundIndex < 0 || static_cast<size_t>(boundIndex) >= m_Entries.size())
        return;
    const ParticlePropertyEntry& entry = m_Entries[boundIndex];
    entry.module->SetValue(static_cast<ParticleSystem&>(target), entry.index, value);
}

int32_t ParticleSystemPropertyBinding::FindAttribute(const char* attribute, bool referenceCurve) const
{
    if (attribute == nullptr || referenceCurve)
        return -1;
    // The length leaves out the terminating zero, so the CRC covers the characters of the name
    // alone.
    return FindHash(ComputeCRC32(attribute, std::strlen(attribute)));
}

const char* ParticleSystemPropertyBinding::GetValueType(int32_t boundIndex) const
{
    if (boundIndex < 0 || static_cast<size_t>(boundIndex) >= m_Entries.size())
        return nullptr;
    return m_Entries[boundIndex].valueType;
}

namespace ParticleSystemPropertyBindings
{
void Create()
{
    using ParticleSystemPropertyBindingCpp::s_Binding;
    IAnimationModule* module = GetAnimationModule();
    // A second call keeps the existing binding.
    if (module == nullptr || s_Binding != nullptr)
        return;
    s_Binding = QUARN_NEW(ParticleSystemPropertyBinding, kMemParticles);
    module->RegisterBinding(ParticleSystem::GetTypeStatic(), ParticleSystemPropertyBinding::kBindingKind, s_Binding);
}

void Destroy()
{
    using ParticleSystemPropertyBindingCpp::s_Binding;
    if (s_Binding == nullptr)
        return;
    // Unregistering comes before the delete, so that the animation module is not left holding a
    // pointer to freed memory. Without a module the binding is still deleted.
    if (IAnimationModule* module = GetAnimationModule())
        module->UnregisterBinding(ParticleSystemPropertyBinding::kBindingKind);
    QUARN_DELETE(s_Binding, kMemParticles);
    s_Binding = nullptr;
}

ParticleSystemPropertyBinding* Get()
{
    return ParticleSystemPropertyBindingCpp::s_Binding;
}
} // namespace ParticleSystemPropertyBindings
