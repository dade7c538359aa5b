// The slots of modules an interface stands for: null without the module (every reader takes its path
// without it), holding what a module stores and null again once it unstores.
#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>

namespace
{
struct Slot
{
    const char* name;
    void* (*get)();
    void (*set)(void*);
};

template <class Interface, Interface* (*Get)(), void (*Set)(Interface*)> Slot MakeSlot(const char* name)
{
    return Slot{name, [] { return static_cast<void*>(Get()); }, [](void* value) { Set(static_cast<Interface*>(value)); }};
}
} // namespace

TEST(ModuleInterfaceSlots, AbsentModulesReadNullAndAStoredInterfaceUntilItIsUnstored)
{
    const Slot slots[] = {
        MakeSlot<IWindManager, &GetWindManager, &SetWindManager>("wind"),
        MakeSlot<IAnimationStateNetworkProvider, &GetAnimationStateNetworkProvider,
                 &SetAnimationStateNetworkProvider>("animation state network"),
        MakeSlot<IOcclusionCullingModule, &GetUmbraModule, &SetUmbraModule>("occlusion culling"),
        MakeSlot<IXRPreInit, &GetXRPreInit, &SetXRPreInit>("XR pre-init"),
    };
    // The player's start-up fills some slots (the XR pre-initialisation, the wind service): kept aside
    // while the slots are checked empty, and put back.
    void* started[std::size(slots)] = {};
    for (size_t i = 0; i < std::size(slots); ++i)
    {
        started[i] = slots[i].get();
        slots[i].set(nullptr);
    }
    int stored = 0;
    for (const Slot& slot : slots)
    {
        SCOPED_TRACE(slot.name);
        EXPECT_EQ(slot.get(), nullptr);
        slot.set(&stored);
        EXPECT_EQ(slot.get(), &stored);
        for (const Slot& other : slots)
            if (&other != &slot)
            {
                EXPECT_EQ(other.get(), nullptr) << other.name << " is a slot of its own";
            }
        slot.set(nullptr);
        EXPECT_EQ(slot.get(), nullptr);
    }
    for (size_t i = 0; i < std::size(slots); ++i)
        slots[i].set(started[i]);
}
