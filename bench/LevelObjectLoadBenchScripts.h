#pragma once
// The script components LevelObjectLoadBench loads: a saved dial (three saved members, a discriminator so
// three can sit on one object) and a prefab source that hands its prefabs out at once, as a source whose
// bundle is loaded does. The module "LevelObjectLoadBench.dll" is generated from this header
// (Generated/LevelObjectLoadBench.cpp).
#include "Game/LevelData/Saveables/SaveableComponentAttribute.h"
#include "Game/LevelData/Saveables/SaveableMemberAttribute.h"
#include "Game/LevelLoading/IPrefabSource.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Vector3.h"

#include <cstdint>

namespace LevelObjectLoadBench
{
using ScriptRuntime::Ref;

class SCRIPT_ATTR(SaveableComponent) BenchDial final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(BenchDial, QuarnEngine::MonoBehaviour)

public:
    SCRIPT_ATTR(SaveableMember(1)) int32_t turns = 0;
    SCRIPT_ATTR(SaveableMember(2)) float angle = 0.0f;
    SCRIPT_ATTR(SaveableMember(3)) QuarnEngine::Vector3 offset{};
    Ref<System::String> saveDiscriminator;
};

class InstantPrefabSource final : public QuarnEngine::MonoBehaviour, public Brenvik::IPrefabSource
{
    SCRIPT_CLASS(InstantPrefabSource, QuarnEngine::MonoBehaviour)

public:
    void Load(Ref<System::String> key, Ref<Brenvik::PrefabCallback> callback) override;

    Ref<System::Collections::Generic::List<QuarnEngine::GameObject>> prefabs;
};

// The module "LevelObjectLoadBench.dll"; once, after the game's module.
void RegisterLevelObjectLoadBenchScripts();
} // namespace LevelObjectLoadBench
