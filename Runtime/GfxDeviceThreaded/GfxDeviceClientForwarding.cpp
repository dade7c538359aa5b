// The client's GfxDevice operations of the first half of the interface that it does not record:
// the stencil reference and instance count (no command carries them). Each
// forwards to the real device (Forward), in a threaded mode by taking the device from the worker for
// the call; the device level is asked of the real device directly and the tier stored in the
// capabilities as any device does. The second half's forwarded operations are in
// GfxDeviceClientForwardingResources.cpp.
#include "Runtime/GfxDeviceThreaded/GfxDeviceClient.h"

// Const operations forward too: taking the device is not a change callers can see.
#define QUARN_CLIENT_FORWARD(family, expression)                                                                       \
    return const_cast<GfxDeviceClient*>(this)->Forward(GfxClientFamily::family,                                        \
                                                       [&](GfxDevice& real) -> decltype(auto)                          \
                                                       { return real.expression; })

int32_t GfxDeviceClient::GetDeviceLevel() const
{
    return m_RealDevice != nullptr ? m_RealDevice->GetDeviceLevel() : 0;
}

void GfxDeviceClient::SetActiveTier(int32_t tier)
{
    GfxDevice::SetActiveTier(tier);
}

void GfxDeviceClient::SetStencilReference(int32_t stencilRef)
{
    QUARN_CLIENT_FORWARD(Other, SetStencilReference(stencilRef));
}

void GfxDeviceClient::SetInstanceCount(uint32_t count)
{
    GfxDevice::SetInstanceCount(count);
    QUARN_CLIENT_FORWARD(Other, SetInstanceCount(count));
}

#undef QUARN_CLIENT_FORWARD
