#pragma once
// A key-value store with the player preferences' operations that mirrors every write into the cloud
// key-value store (through the plugin's guarded calls, so off the handheld platforms only the player
// preferences are written). Reads come from the cloud store while an account is signed in, from the
// player preferences otherwise. It also records whether the cloud document store is available, which
// the document store reads once. Both flags stay false until Init or Refresh runs. Main thread.
#include "Libraries/FileSystem/Cloud/CloudPluginKit.h"

#include <cstdint>

namespace OstrevanFiles
{
class CloudPrefs : public System::Object
{
    SCRIPT_CLASS(CloudPrefs, System::Object)

public:
    // Subscribes Refresh to the receiver's IdentityChanged, then runs Refresh and returns its result.
    static bool Init();
    // Reads both flags again; true when no account is signed in.
    static bool Refresh();
    static bool Synchronize();

    static bool HasKey(Ref<System::String> key);
    // Without an account an empty list, whatever the player preferences hold.
    static Ref<JsonList> GetAllKeys();
    static void DeleteKey(Ref<System::String> key);
    static void DeleteAll();
    static void SetInt(Ref<System::String> key, int32_t value);
    static int32_t GetInt(Ref<System::String> key);
    static void SetFloat(Ref<System::String> key, float value);
    static float GetFloat(Ref<System::String> key);
    static void SetString(Ref<System::String> key, Ref<System::String> value);
    static Ref<System::String> GetString(Ref<System::String> key);
    // The player preferences keep 1 or 0.
    static void SetBool(Ref<System::String> key, bool value);
    static bool GetBool(Ref<System::String> key);
    // The player preferences keep the dictionary's JSON text.
    static void SetDictionary(Ref<System::String> key, Ref<JsonDictionary> value);
    // Without an account: the player preferences' text decoded; null when it is no JSON object.
    static Ref<JsonDictionary> GetDictionary(Ref<System::String> key);

    // Tests: both flags back to false.
    SCRIPT_HIDDEN static void ResetForTests();

    static inline bool DocumentStoreAvailable = false;
    static inline bool CloudAccountPresent = false;
};
} // namespace OstrevanFiles
