#include "Modules/ParticleSystem/Public/ParticleSystem.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"

QUARN_IMPLEMENT_OBJECT(ParticleSystem, 198, "", TypeFlags::None)

ParticleSystem::ParticleSystem(MemLabelId label, ObjectCreationMode mode)
    : Component(label, mode), m_State(label), m_Settings(label),
      m_Modules(QUARN_NEW_ARGS(ParticleSystemModules, label, label)),
      m_Particles(QUARN_NEW_ARGS(ParticleSystemParticles, label, label))
{
}

ParticleSystem::~ParticleSystem()
{
    // A job still reading the buffer holds a reference; the last holder frees buffer and modules.
    if (m_Particles->refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        const MemLabelId label = GetMemoryLabel();
        QUARN_DELETE(m_Particles, label);
        QUARN_DELETE(m_Modules, label);
    }
}

void ParticleSystem::Uncull()
{
    m_State.culled = false;
}

void ParticleSystem::AfterRead(int32_t cullingBefore, int32_t spaceBefore, int32_t scalingBefore)
{
    m_State.externallyModified = true;
    if (m_Settings.moveWithTransform != spaceBefore || m_Settings.scalingMode != scalingBefore)
        m_State.forceTransformUpdate = true;
    const int32_t alwaysSimulate = static_cast<int32_t>(ParticleSystemCullingMode::AlwaysSimulate);
    if (cullingBefore != alwaysSimulate && m_Settings.cullingMode == alwaysSimulate)
        Uncull();
}

template <class TransferFunction> void ParticleSystem::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(6);
    const int32_t cullingBefore = m_Settings.cullingMode;
    const int32_t spaceBefore = m_Settings.moveWithTransform;
    const int32_t scalingBefore = m_Settings.scalingMode;
    m_Settings.Transfer(transfer);
    m_State.Transfer(transfer);
    m_Modules->Transfer(transfer);
    if constexpr (TransferFunction::IsReadingAny())
        AfterRead(cullingBefore, spaceBefore, scalingBefore);
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(ParticleSystem)
