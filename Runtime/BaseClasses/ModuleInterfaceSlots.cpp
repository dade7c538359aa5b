/*
 * Keeps one atomic pointer for each interface, and each getter and setter pair forwards to its own
 * slot without a lock. The slots are independent, so nothing orders a write to one against a read
 * of another.
 */
#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"

#include <atomic>

namespace ModuleInterfaceSlotsCpp
{
// Holds a borrowed pointer: Set neither deletes nor notifies the previous one, and Interface may
// stay an incomplete type.
template <class Interface> struct Slot
{
    // Constant-initialised, so a getter called from another file's static initialiser reads null.
    std::atomic<Interface*> value{nullptr};
    // Acquire pairs with the release in Set: a thread that sees the pointer also sees everything
    // written to the object before it was stored.
    Interface* Get() const { return value.load(std::memory_order_acquire); }
    void Set(Interface* to) { value.store(to, std::memory_order_release); }
};
Slot<IWindManager> s_WindManager;
Slot<IAnimationStateNetworkProvider> s_AnimationStateNetworkProvider;
Slot<IOcclusionCullingModule> s_OcclusionCulling;
Slot<IXRPreInit> s_XRPreInit;
Slot<INetworkingModule> s_NetworkingModule;
} // namespace ModuleInterfaceSlotsCpp

IWindManager* GetWindManager()
{
    return ModuleInterfaceSlotsCpp::s_WindManager.Get();
}

void SetWindManager(IWindManager* manager)
{
    ModuleInterfaceSlotsCpp::s_WindManager.Set(manager);
}

IAnimationStateNetworkProvider* GetAnimationStateNetworkProvider()
{
    return ModuleInterfaceSlotsCpp::s_AnimationStateNetworkProvider.Get();
}

void SetAnimationStateNetworkProvider(IAnimationStateNetworkProvider* provider)
{
    ModuleInterfaceSlotsCpp::s_AnimationStateNetworkProvider.Set(provider);
}

IOcclusionCullingModule* GetUmbraModule()
{
    return ModuleInterfaceSlotsCpp::s_OcclusionCulling.Get();
}

void SetUmbraModule(IOcclusionCullingModule* module)
{
    ModuleInterfaceSlotsCpp::s_OcclusionCulling.Set(module);
}

IXRPreInit* GetXRPreInit()
{
    return ModuleInterfaceSlotsCpp::s_XRPreInit.Get();
}

void SetXRPreInit(IXRPreInit* preInit)
{
    ModuleInterfaceSlotsCpp::s_XRPreInit.Set(preInit);
}

INetworkingModule* GetNetworkingModule()
{
    return ModuleInterfaceSlotsCpp::s_NetworkingModule.Get();
}

void SetNetworkingModule(INetworkingModule* module)
{
    ModuleInterfaceSlotsCpp::s_NetworkingModule.Set(module);
}
