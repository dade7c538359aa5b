#include "Runtime/Camera/RenderSettings.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"

QUARN_IMPLEMENT_OBJECT(RenderSettings, 104, "", TypeFlags::None)

template <class TransferFunction> void RenderSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (!TransferFunction::IsRemapping())
        transfer.Transfer(m_AmbientIntensity, "m_AmbientIntensity");
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(RenderSettings)

void RenderSettings::Reset()
{
    Super::Reset();
    m_AmbientIntensity = kDefaultAmbientIntensity;
}

RenderSettings* GetRenderSettingsPtr()
{
    return static_cast<RenderSettings*>(GetManagerPtrFromContext(kRenderSettingsSlot));
}
