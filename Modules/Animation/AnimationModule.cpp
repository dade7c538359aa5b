/*
 * Starts and stops the animation module through the two callbacks it hands to the module registry.
 * Initialize brings up the binding cache and the managers first and publishes the services
 * afterwards; Cleanup runs the counterparts in reverse order, so the services are withdrawn before
 * the managers behind them stop. One loaded flag guards both against repeated entry. A step added
 * to Initialize needs its counterpart at the mirrored place in Cleanup.
 */
#include "Modules/Animation/AnimationModule.h"

#include "Modules/Animation/Animator/AnimatorManager.h"
#include "Modules/Animation/Animator/AnimatorUpdate.h"
#include "Modules/Animation/Assets/AnimationClip.h"
#include "Modules/Animation/Bindings/GenericAnimationBindingCache.h"
#include "Modules/Animation/CalculateAnimatorSkinMatrices.h"
#include "Modules/Animation/Constraints/ConstraintManager.h"
#include "Modules/Animation/Director/AnimationPlayableScriptTypes.h"
#include "Modules/Animation/Director/StateMachineBehaviourMessages.h"
#include "Modules/Animation/KinetraAnimation.h"
#include "Modules/Animation/Legacy/Animation.h"
#include "Modules/Animation/Legacy/AnimationManager.h"
#include "Modules/Animation/kinetra/Avatar.h"
#include "Modules/Animation/kinetra/Controller.h"
#include "Modules/Animation/kinetra/Human/HumanoidCurveNames.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferNameConversions.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Utilities/ModuleRegistry.h"

#include <iterator>

namespace AnimationModuleDetail
{
bool s_Loaded = false;

// Components of the module that need a transform: the constraints drive their own transform.
constexpr ComponentTypePair kComponentRequirements[] = {
    {"AimConstraint", "Transform"},      {"LookAtConstraint", "Transform"},   {"ParentConstraint", "Transform"},
    {"PositionConstraint", "Transform"}, {"RotationConstraint", "Transform"}, {"ScaleConstraint", "Transform"},
};

// What the rest of the engine reaches the module through.
void PublishServices()
{
    SetSkinMatrixJobHook(&CalculateAnimatorSkinMatrices);
    // Allocated here and owned by this module, although it is reached through the global accessor;
    // WithdrawServices deletes it under the same memory label.
    SetKinetraAnimationModule(QUARN_NEW(KinetraAnimation, kMemAnimation));
    RegisterScriptCacheCreatedCallback(&MarkStateMachineBehaviourCache);
}

void WithdrawServices()
{
    UnregisterScriptCacheCreatedCallback(&MarkStateMachineBehaviourCache);
    SetSkinMatrixJobHook(nullptr);
    // The pointer is fetched before the accessor is cleared, since it could not be found
    // afterwards, and deleted last, so the accessor never hands out a freed object.
    IAnimation* module = GetKinetraAnimationModule();
    SetKinetraAnimationModule(nullptr);
    QUARN_DELETE(module, kMemAnimation);
}

void Initialize()
{
    if (s_Loaded)
        return;
    // Set before the start-up steps, so IsModuleLoaded_Animation already answers true to code they
    // call; Cleanup likewise clears it before its first step.
    s_Loaded = true;
    // Published before the class initialisers run, so that their custom bindings register with it.
    CreateGenericAnimationBindingCache();
    StartAnimatorManager();
    StartAnimatorBatchUpdate();
    AnimationManager::Initialize();
    RegisterStateMachineBehaviourMessages();
    RegisterAnimationPlayableScriptTypes();
    PublishServices();
    // Older controller and avatar data stored some fields under other names; registering twice
    // changes nothing.
    if (TransferNameConversions* renames = TransferNameConversions::Get())
    {
        // Without a conversion table these registrations are skipped and start-up goes on.
        kinetra::RegisterControllerNameConversions(*renames);
        kinetra::RegisterAvatarNameConversions(*renames);
        AnimationClip::RegisterNameConversions(*renames);
        Animation::RegisterNameConversions(*renames);
    }
    kinetra::InitializeHumanoidCurveNames();
}

void Cleanup()
{
    if (!s_Loaded)
        return;
    s_Loaded = false;
    // The name conversions registered by Initialize have no counterpart here. They stay in the
    // table, and a later Initialize may register them again.
    kinetra::CleanupHumanoidCurveNames();
    WithdrawServices();
    UnregisterAnimationPlayableScriptTypes();
    UnregisterStateMachineBehaviourMessages();
    AnimationManager::Cleanup();
    StopAnimatorBatchUpdate();
    StopAnimatorManager();
    DestroyGenericAnimationBindingCache();
}
} // namespace AnimationModuleDetail

void RegisterModule_Animation()
{
    // Runs at registration, outside the loaded flag's guard, and so before the registry can call
    // Initialize for this entry.
    RegisterConstraintManagerStatic();
    ModuleDescription module;
    module.name = "Animation";
    module.initialize = &AnimationModuleDetail::Initialize;
    module.cleanup = &AnimationModuleDetail::Cleanup;
    // Only a pointer and a count are stored. The array has static storage, so the pointer stays
    // valid after this local description is gone.
    module.componentRequirements = AnimationModuleDetail::kComponentRequirements;
    module.componentRequirementCount = std::size(AnimationModuleDetail::kComponentRequirements);
    RegisterModule(module);
}

bool IsModuleLoaded_Animation()
{
    return AnimationModuleDetail::s_Loaded;
}
