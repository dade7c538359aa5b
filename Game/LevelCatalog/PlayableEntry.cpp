/*
 * Joins a level's layout in memory with its saved progress. Counter, score and design calls look
 * up the LevelProgressStore instance each time and go to it under the entry's id, so none of those
 * values is cached here. A layout arrives through SetLayout or LoadLayout, and both end in
 * RecordLayoutContent, which keeps the name and hash in step with it. A finished run enters
 * through ApplyResult, which takes the score from RunResultService but the status from its
 * argument.
 */
#include "Game/LevelCatalog/PlayableEntry.h"

#include "Game/LevelCatalog/CatalogTexts.h"
#include "Game/LevelCatalog/LevelProgressStore.h"
#include "Game/LevelCatalog/LevelStatuses.h"
#include "Game/LevelCatalog/RunResults/RunResult.h"
#include "Game/LevelCatalog/RunResults/RunResultService.h"
#include "Game/LevelData/LevelHashTable.h"
#include "Game/Settings/PlayModeSetting.h"

namespace Brenvik
{
using namespace KolvaneProtocolBuffersModel;
using System::Collections::Generic::List;

namespace
{
Ref<LevelProgressStore> Store()
{
    return LevelProgressStore::get_Instance();
}

bool IsAutomaticSlot(const Ref<System::String>& key)
{
    // A null key counts as a player's slot here, so callers that must refuse null check it
    // themselves.
    return !key.IsNull() && key->ToUtf8() == CatalogTexts::kAutomaticSlotKey;
}
} // namespace

void PlayableEntry::Ctor(Ref<System::String> id_, Ref<System::Object> source_, int32_t kind_)
{
    CatalogEntry::Ctor(id_, source_);
    kind = kind_;
}

void PlayableEntry::SetLayout(Ref<LevelDocumentMessage> value)
{
    layout = value;
    RecordLayoutContent();
}

void PlayableEntry::RecordLayoutContent()
{
    levelName = id;
    // Setting a null layout resets the hash to 0 rather than leaving that of the previous layout.
    contentHash = layout.IsNull() ? 0 : LevelHashTable::ComputeContentHash(layout, Ref<List<StringStringPair>>());
}

QuarnEngine::Vector2 PlayableEntry::HalfSize()
{
    // Dividing by 2.0f keeps the half of an odd size: 5 by 3 gives 2.5 by 1.5.
    return QuarnEngine::Vector2{layout->FirstValue / 2.0f, layout->SecondValue / 2.0f};
}

int32_t PlayableEntry::GetCounter()
{
    return Store()->GetCounter(id);
}

void PlayableEntry::SetCounter(int32_t value)
{
    Store()->SetCounter(id, value);
    NotifyListeners();
}

void PlayableEntry::IncrementCounter()
{
    SetCounter(GetCounter() + 1);
}

int32_t PlayableEntry::GetScore(int32_t)
{
    return Store()->GetScore(id);
}

void PlayableEntry::SetScore(int32_t value)
{
    Store()->SetScore(id, value);
}

bool PlayableEntry::IsModeOpen(int32_t mode)
{
    if (mode == PlayModes::kFirst)
        return true;
    return mode == PlayModes::kSecond && HasStatus(LevelStatuses::kSolved);
}

void PlayableEntry::ApplyResult(int32_t value)
{
    // The score goes first because SetScore does not notify; listeners told by ReachStatus then
    // read the new score.
    UpdateScore(value);
    ReachStatus(value);
}

void PlayableEntry::UpdateScore(int32_t)
{
    Ref<RunResultService> service = RunResultService::get_Instance();
    if (service.IsNull())
        return;
    // A run without a result (left early) keeps the stored score; the status is still reached.
    Ref<RunResult> result = service->get_CurrentResult();
    if (result.IsNull())
        return;
    const int32_t score = result->get_Score();
    const int32_t stored = GetScore(PlayModeSetting::get_Mode());
    // With 50 stored, 60 replaces it and 30 does not. The test for -1 lets a first score in even
    // when it is not above -1.
    if (stored < score || stored == -1)
        SetScore(score);
}

void PlayableEntry::SaveDesign(Ref<PlayableEntry> entry, Ref<BridgeModelMessage> bridge, Ref<ObjectStateListMessage> placement,
                               Ref<System::String> key)
{
    Store()->SaveDesign(key, entry->id, bridge, placement);
    if (IsAutomaticSlot(key))
        Store()->get_SaveData()->Save();
}

Ref<SavedBridgeMessage> PlayableEntry::GetDesign(Ref<PlayableEntry> entry, Ref<System::String> key)
{
    return Store()->GetDesign(key, entry->id);
}

bool PlayableEntry::HasDesign(Ref<System::String> key)
{
    return Store()->HasDesign(key, id);
}

bool PlayableEntry::TryGetDesignTime(Ref<System::String> key, Out<System::DateTime> time)
{
    return Store()->TryGetDesignTime(key, id, time);
}

void PlayableEntry::DeleteDesign(Ref<System::String> key)
{
    // The null test must stay ahead of GetLength, which would otherwise be called through a null
    // reference.
    if (key.IsNull() || key->GetLength() == 0 || IsAutomaticSlot(key))
        return;
    Store()->DeleteDesign(key, id);
}

bool PlayableEntry::HasAnyDesign()
{
    for (const char* key : CatalogTexts::kDesignSlotKeys)
        if (HasDesign(System::String::FromUtf8(key)))
            return true;
    return false;
}

void PlayableEntry::LoadLayout(Ref<System::Action<>> onLoaded)
{
    if (!layout.IsNull())
    {
        LogLine(CatalogTexts::kLayoutAlreadyLoaded, false);
        if (!onLoaded.IsNull())
            onLoaded->Invoke();
        return;
    }
    LogLine(CatalogTexts::kLayoutLoading, true);
    // The callback holds a reference to the entry, so it stays alive until loading ends.
    Ref<PlayableEntry> self(this);
    LoadLayoutCore(System::Action<>::FromLambda([self, onLoaded] {
        // Runs before onLoaded, so the caller already finds the name and content hash filled in.
        self->RecordLayoutContent();
        self->LogLine(CatalogTexts::kLayoutLoaded, true);
        if (!onLoaded.IsNull())
            onLoaded->Invoke();
    }));
}
} // namespace Brenvik
