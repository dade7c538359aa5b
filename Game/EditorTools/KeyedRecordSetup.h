#pragma once
// A small component of the level scene: at start while playing, KeyedRecordSetup fills the keyed settings'
// table with key 1 -> first and key 2 -> second; level objects also call Setup directly. Main thread.
#include "Game/EditorTools/KeyedSettings.h"
#include "Libraries/StandardScripts/Singletons/Singleton.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class KeyedRecordSetup final : public Ostrevan::Singleton<KeyedRecordSetup>
{
    SCRIPT_CLASS(KeyedRecordSetup, Ostrevan::Singleton<KeyedRecordSetup>)

public:
    void Ctor();
    void Start() { SetupIfPlaying(); }
    void SetupIfPlaying();
    // A new table in the keyed settings holding the two records; nothing without the settings.
    void Setup();

    KeyedRecord first;
    KeyedRecord second;
};
} // namespace Brenvik
