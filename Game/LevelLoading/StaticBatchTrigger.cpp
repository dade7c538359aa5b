/*
 * Subscribes to the level root's Built event during initialisation, while a coroutine begun in
 * Start polls the flag that the event clears. Once it is cleared, the coroutine looks at the
 * level's source and either stops or hands batchTag to StaticBatching.
 */
#include "Game/LevelLoading/StaticBatchTrigger.h"

#include "Game/LevelLoading/LevelRoot.h"
#include "Game/LevelLoading/StaticBatching.h"
#include "Game/LevelState/LevelSource.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/QuarnException.h"

namespace Brenvik
{
void StaticBatchTrigger::Ctor()
{
    batchTag = SCRIPT_STR(kDefaultTag);
    Ostrevan::ExtendedBehaviour::Ctor();
}

Ref<System::Object> StaticBatchTrigger::OnInitialize()
{
    Ref<System::Object> base = Ostrevan::ExtendedBehaviour::OnInitialize();
    // Kept in a field so that OnDestroy removes the same delegate that was added; the event is
    // class-wide and would otherwise go on holding it after this component is gone.
    if (!m_OnBuilt)
        m_OnBuilt = System::Action<>::Bind<&StaticBatchTrigger::OnLevelBuilt>(this);
    LevelRoot::add_Built(m_OnBuilt);
    return base;
}

void StaticBatchTrigger::OnDestroy()
{
    Ostrevan::ExtendedBehaviour::OnDestroy();
    if (m_OnBuilt)
        LevelRoot::remove_Built(m_OnBuilt);
}

void StaticBatchTrigger::Start()
{
    StartCoroutine(WaitAndBatch());
}

Ref<System::Collections::IEnumerator> StaticBatchTrigger::WaitAndBatch()
{
    while (waitingForLevel)
        co_yield nullptr;
    Ref<LevelSource> source = QuarnEngine::Object::FindObjectOfType<LevelSource>();
    // A scene without a LevelSource counts as a normal level and is batched.
    if (source && source->IsEditorLevel())
        co_return;
    try
    {
        StaticBatching::Combine(batchTag);
        // Reached only when Combine returned, so a refused tag leaves this false.
        batched = true;
    }
    catch (const ScriptRuntime::ManagedException& raised)
    {
        // A tag the project does not define: logged as the engine's other tag look-ups log it, once, and
        // nothing is batched.
        if (raised.As<QuarnEngine::QuarnException>() == nullptr)
            throw;
        QuarnEngine::Debug::LogError(Ref<System::Object>(raised.Get()->GetMessage()),
                                     Ref<QuarnEngine::Object>(this));
    }
}
} // namespace Brenvik
