#pragma once
// The player's settings: the settings record of the save image, read and written through the store
// (the same object, so every change is in the next save, and a reset of progress keeps it). Float and
// bool setters store and notify without comparing; text setters do nothing when the text is the same
// (ordinal), else store and notify. Main thread.
#include "Game/Session/SaveGameStore.h"

namespace Brenvik
{
class GameSettings final : public System::Object
{
    SCRIPT_CLASS(GameSettings, System::Object)

public:
    void Ctor(Ref<SaveGameStore> store);

    // The save image's settings record (the store's current image).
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

    void add_Changed(Ref<System::Action<>> listener);
    void remove_Changed(Ref<System::Action<>> listener);
    void NotifyChanged();

private:
    template <class T> SCRIPT_HIDDEN void Store(T KolvaneProtocolBuffersModel::SettingsMessage::*field, T value);
    SCRIPT_HIDDEN void StoreText(Ref<System::String> KolvaneProtocolBuffersModel::SettingsMessage::*field, Ref<System::String> value);

    Ref<SaveGameStore> store;
    Ref<System::Action<>> changed;
};
} // namespace Brenvik
