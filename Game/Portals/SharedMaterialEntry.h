#pragma once
// One key of the shared material registry: its material, the copy made on first request that one effect may change
// without touching the shared one, and the users holding the key (its state 1 while one does, else 0). Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/Material.h"
#include "StandIns/ScriptRuntime/Dictionary.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;
class SharedMaterialEntry;

using SharedMaterialEntryEvent = System::Action<Ref<SharedMaterialEntry>>;

class SharedMaterialEntry final : public System::Object
{
    SCRIPT_CLASS(SharedMaterialEntry, System::Object)

public:
    static constexpr int32_t kUnused = 0;
    static constexpr int32_t kInUse = 1;

    void Ctor();
    // The copy of material, made again when missing or destroyed.
    Ref<QuarnEngine::Material> GetInstance();
    // Listed once; the state becomes 1.
    void AddUser(Ref<QuarnEngine::Object> user);
    // Drops the user and every destroyed one; the state becomes 0 when none is left.
    void RemoveUser(Ref<QuarnEngine::Object> user);
    void SetState(int32_t value);
    void DestroyInstance();

    SCRIPT_EVENT(StateChanged, SharedMaterialEntryEvent)
    Ref<System::String> key;
    Ref<QuarnEngine::Material> material;
    Ref<QuarnEngine::Material> instance;
    int32_t state = kUnused;
    Ref<System::Collections::Generic::List<QuarnEngine::Object>> users;
};
} // namespace Brenvik
