#pragma once
// SettingsHolderSource: a SettingsProvider that hands out a fixed object of the scene. Main thread.
#include "Game/Settings/Values/SettingsProvider.h"
#include "Libraries/StandardScripts/Singletons/Singleton.h"
#include "ScriptAPI/Core/GameObject.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class SettingsHolderSource final : public Ostrevan::ExtendedBehaviour, public SettingsProvider
{
    SCRIPT_CLASS(SettingsHolderSource, Ostrevan::ExtendedBehaviour)

public:
    void Ctor() { Ostrevan::ExtendedBehaviour::Ctor(); }
    Ref<QuarnEngine::GameObject> GetSettingsHolder() override { return holder; }

    Ref<QuarnEngine::GameObject> holder;
};
} // namespace Brenvik
