#include "Modules/ParticleSystem/Public/ParticleSystemRenderer.h"

#include "Modules/ParticleSystem/Public/ParticleSystem.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"
#include "Runtime/BaseClasses/Serialize/Transfer/MathTransfer.h"
#include "Runtime/Shaders/Material.h"

QUARN_IMPLEMENT_OBJECT(ParticleSystemRenderer, 199, "", TypeFlags::None)

template <class TransferFunction> void ParticleSystemRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    uint16_t renderMode = static_cast<uint16_t>(m_RenderMode);
    transfer.Transfer(renderMode, "m_RenderMode");
    transfer.Align();
    if constexpr (TransferFunction::IsReadingAny())
        m_RenderMode = renderMode <= static_cast<uint16_t>(ParticleRenderMode::None)
                           ? static_cast<ParticleRenderMode>(renderMode)
                           : ParticleRenderMode::Billboard;
    transfer.Transfer(m_VelocityScale, "m_VelocityScale");
    transfer.Transfer(m_LengthScale, "m_LengthScale");
    transfer.Transfer(m_Pivot, "m_Pivot");
    transfer.Transfer(m_TrailMaterial, "m_TrailMaterial");
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(ParticleSystemRenderer)

ParticleSystemRenderer::ParticleSystemRenderer(MemLabelId label, ObjectCreationMode mode)
    : Renderer(label, mode, RendererType::ParticleSystemRenderer)
{
}

void ParticleSystemRenderer::RendererBecameVisible()
{
    Super::RendererBecameVisible();
    m_VisibilityKnown = true;
    if (GetGameObjectPtr() == nullptr)
        return;
    if (ParticleSystem* system = GetGameObject().QueryComponent<ParticleSystem>())
        system->Uncull();
}
