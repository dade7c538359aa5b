#pragma once
// StaticBatchTrigger: batches the level's static decoration (StaticBatching, by batchTag; the empty tag
// takes the utility's selection by type) once, after the level root's Built event, and never in a level
// made in the level editor, whose objects still move. Built raised before the trigger subscribed keeps it
// waiting. A tag the project does not define batches nothing: the engine's refusal is logged once as an
// error. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class StaticBatchTrigger final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(StaticBatchTrigger, Ostrevan::ExtendedBehaviour)

public:
    void Ctor();
    Ref<System::Object> OnInitialize() override;
    void OnDestroy();
    void OnLevelBuilt() { waitingForLevel = false; }
    void Start();

    SCRIPT_HIDDEN static constexpr const char* kDefaultTag = "StaticDecoration";

    bool waitingForLevel = true;
    Ref<System::String> batchTag;
    // Whether the batching ran.
    bool batched = false;

private:
    Ref<System::Collections::IEnumerator> WaitAndBatch();
    Ref<System::Action<>> m_OnBuilt;
};
} // namespace Brenvik
