#pragma once
// A catalogue entry the player can play: it loads its level layout on demand (once; later requests reuse
// it), keeping the level's name (its id) and its layout's content hash (LevelHashTable.ComputeContentHash)
// from the moment the layout is read, and forwards its progress (counter, score, designs per slot key) to the level progress store.
// ApplyResult takes the finished run's score and then reaches the status. Main thread.
#include "Game/LevelCatalog/CatalogEntry.h"
#include "Libraries/LevelModel/Messages/LevelDocumentMessages.h"
#include "Libraries/LevelModel/Messages/SaveDataMessages.h"
#include "ScriptAPI/Core/Vector2.h"
#include "StandIns/ScriptRuntime/DateTime.h"

namespace Brenvik
{
using ScriptRuntime::Out;

class PlayableEntry : public CatalogEntry
{
    SCRIPT_CLASS(PlayableEntry, CatalogEntry)

public:
    void Ctor(Ref<System::String> id_, Ref<System::Object> source_, int32_t kind_);

    Ref<KolvaneProtocolBuffersModel::LevelDocumentMessage> get_Layout() { return layout; }
    // A layout read elsewhere: stored with its name and content hash, as a load of it would.
    void SetLayout(Ref<KolvaneProtocolBuffersModel::LevelDocumentMessage> value);
    // The name the level hash table knows the level by, and the content hash of its layout (0 before it
    // was read, or when it does not package).
    Ref<System::String> get_LevelName() { return levelName; }
    int32_t get_ContentHash() { return contentHash; }
    int32_t get_Kind() { return kind; }
    // Half the layout's size; the layout must be loaded.
    QuarnEngine::Vector2 HalfSize();

    int32_t GetCounter();
    // Then notifies.
    void SetCounter(int32_t value);
    void IncrementCounter();
    // One score for every mode; -1: none.
    int32_t GetScore(int32_t mode);
    void SetScore(int32_t value);
    // Mode 1 always, mode 2 once solved, no other.
    virtual bool IsModeOpen(int32_t mode);
    // Something the level is made from changed (a setting of its screens): its listeners (labels, views
    // of it) read it again.
    virtual void Refresh() { NotifyListeners(); }

    // UpdateScore, then ReachStatus(value).
    void ApplyResult(int32_t value);
    // Keeps the registered run result's score when it beats the stored one (higher is better) or none is
    // stored; nothing without a service or without a result. value is not used.
    void UpdateScore(int32_t value);

    // Saving the automatic slot also writes the save file at once.
    static void SaveDesign(Ref<PlayableEntry> entry, Ref<KolvaneProtocolBuffersModel::BridgeModelMessage> bridge,
                           Ref<KolvaneProtocolBuffersModel::ObjectStateListMessage> placement, Ref<System::String> key);
    static Ref<KolvaneProtocolBuffersModel::SavedBridgeMessage> GetDesign(Ref<PlayableEntry> entry, Ref<System::String> key);
    bool HasDesign(Ref<System::String> key);
    bool TryGetDesignTime(Ref<System::String> key, Out<System::DateTime> time);
    // Nothing for an empty key or the automatic slot.
    void DeleteDesign(Ref<System::String> key);
    // Any of the player's design slots saved.
    bool HasAnyDesign();

    // Calls onLoaded (when given) once the layout is loaded: at once when it already is; never when
    // loading fails (the failure is logged).
    void LoadLayout(Ref<System::Action<>> onLoaded);
    // Loads layout, then calls callback.
    virtual void LoadLayoutCore(Ref<System::Action<>> callback) = 0;

    // portalLimitFlag's value for a level whose portal limit is the scene's.
    static constexpr uint8_t kScenePortalLimit = 1;

    Ref<KolvaneProtocolBuffersModel::LevelDocumentMessage> layout;
    int32_t kind = 0;
    uint8_t portalLimitFlag = 0;
    Ref<System::String> levelName;
    int32_t contentHash = 0;

private:
    // Takes the name and the content hash of the layout now held.
    void RecordLayoutContent();
};
} // namespace Brenvik
