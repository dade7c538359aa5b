#include "Modules/ParticleSystem/Public/ParticleSystemRenderer.h"

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"
#include "Runtime/Shaders/Material.h"

QUARN_IMPLEMENT_OBJECT(ParticleSystemRenderer, 199, "", TypeFlags::None)

template <class TransferFunction> void ParticleSystemRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_TrailMaterial, "m_TrailMaterial");
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(ParticleSystemRenderer)

ParticleSystemRenderer::ParticleSystemRenderer(MemLabelId label, ObjectCreationMode mode)
    : Renderer(label, mode, RendererType::ParticleSystemRenderer)
{
}
