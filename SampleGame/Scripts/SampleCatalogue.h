#pragma once
// SampleCatalogue: the sample menu's level list, made when it awakes (before the catalogue on its object
// initialises): one level descriptor, levelId (its id and source, without prerequisites, kind 0) in
// the group groupKey, added to the level list on the same object; and the level progress store over the
// boot scene's save game store, through which the catalogue's entries answer. Main thread.
#include "ScriptAPI/Core/MonoBehaviour.h"

namespace SampleGame
{
using ScriptRuntime::Ref;

class SampleCatalogue final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(SampleCatalogue, QuarnEngine::MonoBehaviour)

public:
    void Awake();
    // The level progress store over the save game store, made when the store in place is over other
    // save data (or there is none); nothing without a save game store.
    SCRIPT_HIDDEN static void UseSaveGameStore();

    // Scene data.
    Ref<System::String> levelId;
    Ref<System::String> groupKey;
};
} // namespace SampleGame
