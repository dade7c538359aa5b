/*
 * Gives typed access to the settings inside the loaded save image, keeping no copy of its own.
 * Each property reaches the current record through the store; the setters share two helpers that
 * write first and notify afterwards. The language takes a separate path through the image's
 * property bag. Initialisation must have resolved the store before a property is used.
 */
#include "Game/Settings/GameSettings.h"

#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
using KolvaneProtocolBuffersModel::SettingsMessage;

void GameSettings::Ctor()
{
    Singleton<GameSettings>::Ctor();
}

Ref<System::Object> GameSettings::OnInitialize()
{
    // Joins the base initialisation and the search that fills store into one wait.
    return Ostrevan::RoutineSet::Of(Singleton<GameSettings>::OnInitialize(), ResolveComponent<SaveGameStore>(this, store));
}

// Read through the store each time: a later load of the store replaces its image.
Ref<SettingsMessage> GameSettings::get_Record()
{
    // Only a missing store gives null. The accessors below use the result without a test, so they
    // may not be called before the store is resolved.
    return store ? store->get_Data()->Settings : Ref<SettingsMessage>();
}

// The member pointer names the field to write, so one body serves floats and bools. The write
// comes first, so listeners read the new value.
template <class T> void GameSettings::Store(T SettingsMessage::*field, T value)
{
    get_Record().Get()->*field = value;
    NotifyChanged();
}

void GameSettings::StoreText(Ref<System::String> SettingsMessage::*field, Ref<System::String> value)
{
    // Refers to the field inside the record, which the save image keeps alive after the temporary
    // reference is gone. It is last used before NotifyChanged, where a listener could load another
    // image.
    Ref<System::String>& stored = get_Record().Get()->*field;
    if (System::String::Equals(stored.Get(), value.Get()))
        return;
    stored = value;
    NotifyChanged();
}

// Each pair below ties a setting to one field of the record. Getter and setter must name the same
// field, or a stored value would not be read back.
float GameSettings::get_VolumeA() { return get_Record()->Factor1; }
void GameSettings::set_VolumeA(float value) { Store(&SettingsMessage::Factor1, value); }
float GameSettings::get_VolumeB() { return get_Record()->Factor2; }
void GameSettings::set_VolumeB(float value) { Store(&SettingsMessage::Factor2, value); }
float GameSettings::get_VolumeC() { return get_Record()->Factor3; }
void GameSettings::set_VolumeC(float value) { Store(&SettingsMessage::Factor3, value); }
float GameSettings::get_scrollSpeed() { return get_Record()->Factor4; }
void GameSettings::set_scrollSpeed(float value) { Store(&SettingsMessage::Factor4, value); }
bool GameSettings::get_flagA() { return get_Record()->Switch1; }
void GameSettings::set_flagA(bool value) { Store(&SettingsMessage::Switch1, value); }
bool GameSettings::get_flagB() { return get_Record()->Switch2; }
void GameSettings::set_flagB(bool value) { Store(&SettingsMessage::Switch2, value); }
Ref<System::String> GameSettings::get_graphicsProfile() { return get_Record()->Text1; }
void GameSettings::set_graphicsProfile(Ref<System::String> value) { StoreText(&SettingsMessage::Text1, value); }
Ref<System::String> GameSettings::get_choiceA() { return get_Record()->Text2; }
void GameSettings::set_choiceA(Ref<System::String> value) { StoreText(&SettingsMessage::Text2, value); }
Ref<System::String> GameSettings::get_modeName() { return get_Record()->Text3; }
void GameSettings::set_modeName(Ref<System::String> value) { StoreText(&SettingsMessage::Text3, value); }
Ref<System::String> GameSettings::get_choiceB() { return get_Record()->Text4; }
void GameSettings::set_choiceB(Ref<System::String> value) { StoreText(&SettingsMessage::Text4, value); }
Ref<System::String> GameSettings::get_presetName() { return get_Record()->Text5; }
void GameSettings::set_presetName(Ref<System::String> value) { StoreText(&SettingsMessage::Text5, value); }

Ref<System::String> GameSettings::get_Language()
{
    return store->get_Data()->Properties->GetString(System::String::FromUtf8(kLanguageKey));
}

// The language is not a field of the record, so StoreText cannot serve; its rule of comparing,
// storing and then notifying is repeated here.
void GameSettings::set_Language(Ref<System::String> value)
{
    if (System::String::Equals(get_Language().Get(), value.Get()))
        return;
    store->get_Data()->Properties->SetString(System::String::FromUtf8(kLanguageKey), value);
    NotifyChanged();
}
} // namespace Brenvik
