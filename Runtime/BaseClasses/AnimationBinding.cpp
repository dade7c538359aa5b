/*
 * Keeps the installed animation module and ties class bindings to it through caller-owned slots,
 * whose null state makes repeated installs and uninstalls harmless.
 */
#include "Runtime/BaseClasses/AnimationBinding.h"

#include "Runtime/Allocator/AllocationFunctions.h"

namespace AnimationBindingCpp
{
IAnimationModule* s_Module = nullptr;
} // namespace AnimationBindingCpp

IAnimationModule* GetAnimationModule()
{
    return AnimationBindingCpp::s_Module;
}

// Registers nothing by itself: bindings reach a module only through InstallClassBinding.
void SetAnimationModule(IAnimationModule* module)
{
    AnimationBindingCpp::s_Module = module;
}

void InstallClassBinding(IAnimationBinding*& slot, IAnimationBinding* (*make)(), const TypeRecord* classType,
                         int32_t bindingKind)
{
    IAnimationModule* module = GetAnimationModule();
    if (module == nullptr || slot != nullptr)
        return;
    slot = make();
    module->RegisterBinding(classType, bindingKind, slot);
}

void UninstallClassBinding(IAnimationBinding*& slot, int32_t bindingKind)
{
    if (slot == nullptr)
        return;
    if (IAnimationModule* module = GetAnimationModule())
        module->UnregisterBinding(bindingKind);
    // Freed even when no module is installed, and after unregistering when one is.
    QUARN_DELETE(slot, kMemAnimation);
    slot = nullptr;
}
