#pragma once
// The conditions the condition panels share: the game service where there is one (read where it is asked
// for), the platform, the store the build is for, and the initialisation that resolves one component.
// Main thread.
#include "Game/UiState/UiVisibilityController.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "Libraries/StandardScripts/Stores/StoreLink.h"
#include "Libraries/StandardScripts/Utilities/PlatformUtility.h"
#include "Libraries/Tracking/GamersNetwork.h"

namespace Brenvik
{
namespace PanelConditions
{
using Ostrevan::Platform;
using OstrevanTracking::GamersNetwork;

// The store kind of the builds the fifth platform's panels show for.
constexpr Ostrevan::StoreKind kPanelStoreKind = Ostrevan::StoreKind::Store1;

inline Ref<GamersNetwork> ExistingService()
{
    return GamersNetwork::DoesInstanceExist() ? GamersNetwork::get_Instance() : Ref<GamersNetwork>();
}

inline bool RunsOn(Platform platform)
{
    return Ostrevan::PlatformUtility::CurrentPlatform() == platform;
}

inline bool StoreLinkNames(Ostrevan::StoreKind kind)
{
    using Ostrevan::StoreLink;
    return StoreLink::DoesInstanceExist() && StoreLink::get_Instance()->storeKind == kind;
}

template <class T> Ref<System::Object> WithResolved(UiVisibilityController* panel, Ref<T>& field)
{
    return Ostrevan::RoutineSet::Of(panel->UiVisibilityController::OnInitialize(),
                                    Ref<System::Object>(Ostrevan::ExtendedBehaviour::ResolveComponent<T>(panel, field)));
}
} // namespace PanelConditions
} // namespace Brenvik
