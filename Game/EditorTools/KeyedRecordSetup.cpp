/*
 * Builds the keyed settings' table from two records held on this component, but from Start only
 * while the application is playing.
 */
#include "Game/EditorTools/KeyedRecordSetup.h"

#include "ScriptAPI/Core/Application.h"

namespace Brenvik
{
void KeyedRecordSetup::Ctor()
{
    Ostrevan::Singleton<KeyedRecordSetup>::Ctor();
    first.Ctor(0, 1, 0.0f, 0);
    second.Ctor(0, 2, 0.0f, 0);
}

void KeyedRecordSetup::SetupIfPlaying()
{
    if (QuarnEngine::Application::get_isPlaying())
        Setup();
}

void KeyedRecordSetup::Setup()
{
    Ref<KeyedSettings> settings = KeyedSettings::get_Instance();
    if (!settings)
        return;
    auto table = ScriptRuntime::New<System::Collections::Generic::Dictionary<int32_t, KeyedRecord>>();
    // The table holds copies of the records, so later edits to first or second reach readers only
    // after another Setup.
    table->Add(1, first);
    table->Add(2, second);
    settings->table = table;
}
} // namespace Brenvik
