#pragma once
// Script classes of the level presentation's tests: saved components (fields of every row, a property
// whose setter is recorded, a derived class, a discriminator), a class with markers but without the class
// marker, one whose discriminator is no string, a load listener recording what it hears in one shared
// list, a prefab source over a list of prefabs, and a listener that raises when it is spawned.
#include "Game/LevelData/Saveables/SaveableComponentAttribute.h"
#include "Game/LevelData/Saveables/SaveableMemberAttribute.h"
#include "Game/LevelLoading/ILevelObjectLoadListener.h"
#include "Game/LevelLoading/IPrefabSource.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector3.h"

#include <cstdint>
#include <string>
#include <vector>

namespace GameTests
{
using ScriptRuntime::Ref;

enum class DialMode : int32_t
{
    Off = 0,
    Slow = 1,
    Fast = 7,
};

class SCRIPT_ATTR(SaveableComponent) SavedDial : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(SavedDial, QuarnEngine::MonoBehaviour)

public:
    SCRIPT_ATTR(SaveableMember(4)) float get_Speed() { return speed; }
    void set_Speed(float value);

    SCRIPT_ATTR(SaveableMember(1)) int32_t turns = 0;
    SCRIPT_ATTR(SaveableMember(2, true)) float angle = 0.0f;
    SCRIPT_ATTR(SaveableMember(3)) Ref<System::String> label;
    SCRIPT_ATTR(SaveableMember(5)) QuarnEngine::Vector3 offset{};
    SCRIPT_ATTR(SaveableMember(6)) DialMode mode = DialMode::Off;
    SCRIPT_ATTR(SaveableMember(7)) Ref<System::Collections::Generic::List<int32_t>> stops;
    SCRIPT_ATTR(SaveableMember(8)) Ref<System::Array<QuarnEngine::Vector2>> marks;
    // Tells two dials on one object apart.
    Ref<System::String> saveDiscriminator;
    // Not marked: never saved.
    int32_t unsaved = 0;
    float speed = 0.0f;
    int32_t speedSets = 0;
};

// Saveable through its base's class marker; adds a member of its own.
class SavedDialVariant final : public SavedDial
{
    SCRIPT_CLASS(SavedDialVariant, SavedDial)

public:
    SCRIPT_ATTR(SaveableMember(9)) bool lit = false;
};

// Marked members, but no class marker: never saved or applied.
class UnsavedDial final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(UnsavedDial, QuarnEngine::MonoBehaviour)

public:
    SCRIPT_ATTR(SaveableMember(1)) int32_t turns = 0;
};

// Saveable, but nothing of it is saved: it never gives a stored component.
class SCRIPT_ATTR(SaveableComponent) EmptySavedComponent final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(EmptySavedComponent, QuarnEngine::MonoBehaviour)
};

class SCRIPT_ATTR(SaveableComponent) BadDiscriminator final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(BadDiscriminator, QuarnEngine::MonoBehaviour)

public:
    int32_t saveDiscriminator = 3;
};

class LoadListenerProbe : public QuarnEngine::MonoBehaviour, public Brenvik::ILevelObjectLoadListener
{
    SCRIPT_CLASS(LoadListenerProbe, QuarnEngine::MonoBehaviour)

public:
    // "<object> spawned (turns=<its SavedDial's turns>, children=<child count>)", "<object> loaded".
    void OnLevelObjectSpawned() override;
    void OnLevelObjectsLoaded() override;
    SCRIPT_HIDDEN static std::vector<std::string>& Events();
};

// Prefabs by name for the loader's tests: each request is recorded ("<key>"); a prefab it holds is
// delivered at once, or in the next frame's Update when deferred; anything else gets null at once.
class ListedPrefabSource final : public QuarnEngine::MonoBehaviour, public Brenvik::IPrefabSource
{
    SCRIPT_CLASS(ListedPrefabSource, QuarnEngine::MonoBehaviour)

public:
    void Load(Ref<System::String> key, Ref<Brenvik::PrefabCallback> callback) override;
    void Update();

    Ref<System::Collections::Generic::List<QuarnEngine::GameObject>> prefabs;
    Ref<System::Collections::Generic::List<Brenvik::PrefabCallback>> deferredCallbacks;
    Ref<System::Collections::Generic::List<QuarnEngine::GameObject>> deferredPrefabs;
    bool deferred = false;
    SCRIPT_HIDDEN std::vector<std::string> requested;
};

class ThrowingListener final : public QuarnEngine::MonoBehaviour, public Brenvik::ILevelObjectLoadListener
{
    SCRIPT_CLASS(ThrowingListener, QuarnEngine::MonoBehaviour)

public:
    void OnLevelObjectSpawned() override;
    void OnLevelObjectsLoaded() override {}
};
} // namespace GameTests

SCRIPT_ENUM(GameTests::DialMode)
