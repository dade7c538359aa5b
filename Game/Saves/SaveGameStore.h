#pragma once
// The player's save image and its one file, kept by the scene's single SaveGameStore: Data is the save
// data the session works on (settings and named flags included, never player preferences). Its
// initialisation first runs the optional start-up process to its end, then loads the image once from
// "progress.sav" in the persistent data folder (or from the pending image, used once); saves are
// refused until it has. What a missing or unreadable file gives: at Load; how saves are written: at
// Save. Failures are logged, never thrown; a failed save leaves the old file whole. Main thread.
#include "Libraries/LevelModel/Messages/SaveDataMessages.h"
#include "Libraries/StandardScripts/Singletons/Singleton.h"

#include <cstdint>

namespace Ostrevan
{
class TaskBehaviour;
}

namespace Brenvik
{
using ScriptRuntime::Ref;

class SaveGameStore final : public Ostrevan::Singleton<SaveGameStore>
{
    SCRIPT_CLASS(SaveGameStore, Ostrevan::Singleton<SaveGameStore>)

public:
    SCRIPT_HIDDEN static constexpr const char* kFileName = "progress.sav";
    SCRIPT_HIDDEN static constexpr const char* kUnreadableSuffix = ".unreadable";
    SCRIPT_HIDDEN static constexpr int32_t kReadAttempts = 3;

    // Starts with a default image, not loaded.
    void Ctor();
    Ref<System::Object> OnInitialize() override;
    // The start-up process to its end, then Load on each frame until it answers true.
    Ref<System::Collections::IEnumerator> Initialize();

    // "progress.sav" in Application.persistentDataPath.
    static Ref<System::String> get_DefaultFilePath();
    // A save image's bytes to load in place of the file, once (the developer menu's test saves).
    static void set_PendingImage(Ref<System::Array<uint8_t>> image);
    static Ref<System::Array<uint8_t>> get_PendingImage();
    // A new image: every list empty, every record at its defaults.
    static Ref<KolvaneProtocolBuffersModel::ModelRootMessage> CreateDefault();

    Ref<KolvaneProtocolBuffersModel::ModelRootMessage> get_Data() { return data; }
    // filePath, or DefaultFilePath while it is empty.
    Ref<System::String> get_FilePath();
    bool get_IsLoaded() { return isLoaded; }
    // False after a file that could not be read could not be moved aside either, and after the quit.
    bool get_SavingEnabled() { return savingEnabled; }
    // The image's flag of the opened rating page; the setter stores and notifies without comparing.
    bool get_ratingPageOpened();
    void set_ratingPageOpened(bool value);

    // Loading tries again a frame later while the file cannot be read. A missing file gives a default
    // image written at once without a read; an unreadable one (any result but Ok, logged with its code)
    // is moved aside to "progress.sav.unreadable" before the fresh image is written; a file that exists
    // but cannot be read is tried on three calls of Load (a frame apart) and then treated the same; when
    // it cannot be moved aside the store runs on a fresh image with saving off (one error), never
    // overwriting what it could not read.
    //
    // The initialisation's load: the pending image when there is one (cleared), else LoadFromFile.
    bool Load();
    // Whether the store is loaded; false only while a file that exists could not be read and fewer
    // than three attempts were made (call again on a later frame). A missing file: CreateNew.
    bool LoadFromFile();
    // The image in the bytes, or (any result but Ok, logged with its code) a fresh one, the file that
    // holds the unreadable image moved aside first.
    void LoadFromBytes(Ref<System::Array<uint8_t>> bytes);
    // A notice, a default image, loaded, and saved at once (which makes the file).
    void CreateNew();
    // Saves replace the file atomically and synchronously, so one write is ever in flight and of two
    // saves the later image wins; the engine's pause and quit messages save before they return
    // (BeforePauseSave and BeforeQuitSave first), and nothing is written after the quit.
    //
    // Whether the file now holds Data; false (nothing written) before loading or with saving off.
    bool Save();
    // Clears the level progress, the named flags and the menus' statistics and names; keeps the
    // settings and every other field. Saves, then notifies.
    void ResetProgress();

    SCRIPT_EVENT_ON(BeforePauseSave, beforePauseSave, System::Action<>)
    SCRIPT_EVENT_ON(BeforeQuitSave, beforeQuitSave, System::Action<>)

    // Engine messages. Paused: BeforePauseSave, then the save; resumed: only the log.
    void OnApplicationPause(bool paused);
    // BeforeQuitSave, the last save, then saving off.
    void OnApplicationQuit();

    // Scene data: the file (empty: DefaultFilePath) and the process that must end before it is read.
    Ref<System::String> filePath;
    Ref<Ostrevan::TaskBehaviour> startup;

private:
    void StartFresh(bool keepFile);
    bool MoveAside();

    Ref<KolvaneProtocolBuffersModel::ModelRootMessage> data;
    Ref<System::Action<>> beforePauseSave;
    Ref<System::Action<>> beforeQuitSave;
    bool isLoaded = false;
    bool savingEnabled = true;
    int32_t failedReads = 0;
};
} // namespace Brenvik
