#pragma once
// PortalPairRegistry: the building interaction's list of portal pairs, one record per pair number with
// its first and second portal. While enabled it follows the portals as they start and go (the portals
// sit below the building interaction and announce themselves), taking in the ones started before it.
// Main thread only.
#include "ScriptAPI/MonoBehaviour.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;
class Portal;

class PortalPairRecord final : public System::Object
{
    SCRIPT_CLASS(PortalPairRecord, System::Object)

public:
    Ref<Portal> first;
    Ref<Portal> second;
};

class PortalPairRegistry final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(PortalPairRegistry, QuarnEngine::MonoBehaviour)

public:
    void Ctor();
    void OnEnable();
    void OnDisable();

    // Sets the second portal of the record whose first portal has the portal's pair number, or appends a
    // record with the portal as its first.
    void Register(Ref<Portal> portal);
    // Removes the first record that refers to the portal, if any.
    void Unregister(Ref<Portal> portal);

    Ref<System::Collections::Generic::List<PortalPairRecord>> pairs;

private:
    Ref<System::Action<Ref<Portal>>> m_OnRegistered;
    Ref<System::Action<Ref<Portal>>> m_OnUnregistered;
};
} // namespace Brenvik
