#pragma once
// The player's settings: the settings record of the save image, read and written through the scene's
// single GameSettings once its initialisation resolved the save game store (so it completes after the
// image is loaded). The record is the store's own, so every change is in the next save and a reset of
// progress keeps it. Float and bool setters store and notify without comparing; text setters do nothing
// when the text is the same (ordinal), else store and notify. The language has no field of the record:
// it is a fixed key of the image's property bag. Main thread.
#include "Game/Saves/SaveGameStore.h"

namespace Brenvik
{
class GameSettings final : public Ostrevan::Singleton<GameSettings>
{
    SCRIPT_CLASS(GameSettings, Ostrevan::Singleton<GameSettings>)

public:
    // The property bag's key of the language.
    SCRIPT_HIDDEN static constexpr const char* kLanguageKey = "language";

    void Ctor();
    Ref<System::Object> OnInitialize() override;

    // The save image's settings record; null until the store is resolved.
    Ref<KolvaneProtocolBuffersModel::SettingsMessage> get_Record();

    float get_VolumeA();
    void set_VolumeA(float value);
    float get_VolumeB();
    void set_VolumeB(float value);
    float get_VolumeC();
    void set_VolumeC(float value);
    // The factor camera and pointer motion are multiplied by.
    float get_scrollSpeed();
    void set_scrollSpeed(float value);
    bool get_flagA();
    void set_flagA(bool value);
    bool get_flagB();
    void set_flagB(bool value);
    Ref<System::String> get_graphicsProfile();
    void set_graphicsProfile(Ref<System::String> value);
    Ref<System::String> get_choiceA();
    void set_choiceA(Ref<System::String> value);
    Ref<System::String> get_modeName();
    void set_modeName(Ref<System::String> value);
    Ref<System::String> get_choiceB();
    void set_choiceB(Ref<System::String> value);
    Ref<System::String> get_presetName();
    void set_presetName(Ref<System::String> value);
    // The empty text until one is set.
    Ref<System::String> get_Language();
    void set_Language(Ref<System::String> value);

    Ref<SaveGameStore> store;

private:
    template <class T> SCRIPT_HIDDEN void Store(T KolvaneProtocolBuffersModel::SettingsMessage::*field, T value);
    SCRIPT_HIDDEN void StoreText(Ref<System::String> KolvaneProtocolBuffersModel::SettingsMessage::*field, Ref<System::String> value);
};
} // namespace Brenvik
