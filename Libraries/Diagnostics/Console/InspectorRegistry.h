#pragma once
// InspectorRegistry: the developer console's index of the game objects whose script components carry
// inspector markers, found by tag. Every GetAll rescans the tags: an object seen before is rebuilt only
// when its active state has flipped since its entry was made; an object found active without marked
// members is ignored for the registry's life, an inactive one is tried again on the next scan. Entries
// of objects destroyed meanwhile stay. One registry lives from the console's enable (or a scene load)
// to the next. Main thread.
#include "Libraries/Diagnostics/Console/InspectedObject.h"
#include "StandIns/ScriptRuntime/Dictionary.h"
#include "StandIns/ScriptRuntime/HashSet.h"
#include "StandIns/ScriptRuntime/List.h"

namespace OstrevanDiagnostics
{
class InspectorRegistry final : public System::Object
{
    SCRIPT_CLASS(InspectorRegistry, System::Object)

public:
    // One object's record and its active state in the hierarchy when the record was made.
    class Entry final : public System::Object
    {
        SCRIPT_CLASS(Entry, System::Object)

    public:
        void Ctor(ScriptRuntime::Ref<InspectedObject> record_, bool wasActive_);
        // The object's active state now differs from the recorded one.
        bool IsStale();

        ScriptRuntime::Ref<InspectedObject> record;
        bool wasActive = false;
    };

    // Keeps a copy of the tag list; a null list raises ArgumentNullException.
    void Ctor(ScriptRuntime::Ref<System::Collections::Generic::List<System::String>> tagList);

    // Refresh, then every entry's record in the dictionary's order.
    ScriptRuntime::Ref<System::Collections::Generic::List<InspectedObject>> GetAll();
    // Each tag in order through ScanTag. A tag the project does not define raises (and ends the scan).
    void Refresh();
    void ScanTag(ScriptRuntime::Ref<System::String> tag);
    // Rechecks the object's entry, or tries to make one.
    void Update(ScriptRuntime::Ref<QuarnEngine::GameObject> gameObject);
    void Recheck(ScriptRuntime::Ref<QuarnEngine::GameObject> gameObject, ScriptRuntime::Ref<Entry> entry);
    void TryAdd(ScriptRuntime::Ref<QuarnEngine::GameObject> gameObject);
    void Ignore(ScriptRuntime::Ref<QuarnEngine::GameObject> gameObject);

    ScriptRuntime::Ref<System::Collections::Generic::Dictionary<QuarnEngine::GameObject, Entry>> entries;
    ScriptRuntime::Ref<System::Collections::Generic::HashSet<QuarnEngine::GameObject>> ignored;
    ScriptRuntime::Ref<System::Collections::Generic::List<System::String>> tags;

    // The dictionary's first size and the result list's: more than the game ever marks.
    static constexpr int32_t kInitialCapacity = 1000;
};
} // namespace OstrevanDiagnostics
