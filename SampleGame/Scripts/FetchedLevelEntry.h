#pragma once
// FetchedLevelEntry: the level entry of a level the run driver fetches from an http or https address.
// The scene's behaviours find it in place while the fetch runs; the level object loader's request for
// its layout waits until the driver delivers the fetched level. Main thread.
#include "Game/LevelCatalog/LevelEntry.h"

namespace SampleGame
{
using ScriptRuntime::Ref;

class FetchedLevelEntry final : public Brenvik::LevelEntry
{
    SCRIPT_CLASS(FetchedLevelEntry, Brenvik::LevelEntry)

public:
    // Answers at once once delivered; else when Deliver comes.
    void LoadLayoutCore(Ref<System::Action<>> callback) override;
    // The fetched level's layout: kept, and handed to a waiting request.
    void Deliver(Ref<KolvaneProtocolBuffersModel::LevelDocumentMessage> document);

private:
    Ref<KolvaneProtocolBuffersModel::LevelDocumentMessage> m_Delivered;
    Ref<System::Action<>> m_Waiting;
};
} // namespace SampleGame
