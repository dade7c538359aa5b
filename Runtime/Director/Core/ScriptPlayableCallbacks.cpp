/*
 * Finds the callback methods of a script class and calls them on playables. LookUp searches a
 * class by method name, stores the result as a table and returns an index that packs the table's
 * position with the cache generation; a playable carries such an index. Both public call functions
 * go through Call, which turns the index back into a table with GetTable and does nothing when the
 * slot or the script instance is null. MakeScriptFrameInfo builds the record that the frame
 * callbacks receive.
 */
#include "Runtime/Director/Core/ScriptPlayableCallbacks.h"

#include "Runtime/Director/Core/Playable.h"
#include "Runtime/Director/Core/PlayableGraphEvaluation.h"
#include "Runtime/Director/Core/PlayableOutput.h"
#include "Runtime/Scripting/Backend/ScriptingClass.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"
#include "Runtime/Scripting/Generated/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingMethodLookup.h"

#include <algorithm>

namespace ScriptPlayableCallbacksCpp
{
// The search order of the names; the table keeps its own slot order.
constexpr PlayableCallback kLookUpOrder[] = {
    PlayableCallback::kPrepareData,     PlayableCallback::kPrepareFrame,     PlayableCallback::kProcessFrame,
    PlayableCallback::kOnPlayableCreate, PlayableCallback::kOnPlayableDestroy, PlayableCallback::kOnBehaviourDelay,
    PlayableCallback::kOnBehaviourPlay, PlayableCallback::kOnBehaviourPause, PlayableCallback::kOnGraphStart,
    PlayableCallback::kOnGraphStop,
};

// LookUp searches script classes for exactly these spellings, so changing one stops the engine
// from finding existing script methods of that name.
const char* CallbackName(PlayableCallback which)
{
    switch (which)
    {
        case PlayableCallback::kPrepareData: return "PrepareData";
        case PlayableCallback::kPrepareFrame: return "PrepareFrame";
        case PlayableCallback::kProcessFrame: return "ProcessFrame";
        case PlayableCallback::kOnPlayableDestroy: return "OnPlayableDestroy";
        case PlayableCallback::kOnPlayableCreate: return "OnPlayableCreate";
        case PlayableCallback::kOnBehaviourDelay: return "OnBehaviourDelay";
        case PlayableCallback::kOnBehaviourPlay: return "OnBehaviourPlay";
        case PlayableCallback::kOnBehaviourPause: return "OnBehaviourPause";
        case PlayableCallback::kOnGraphStart: return "OnGraphStart";
        case PlayableCallback::kOnGraphStop: return "OnGraphStop";
        case PlayableCallback::kCount: break;
    }
    return "";
}

constexpr uint16_t kGenerationMask = 3;

// PlayableBehaviour for its subclasses (its own empty defaults never count), else the root class.
ScriptingClassPtr StopClassOf(ScriptingClassPtr klass)
{
    const CoreScriptingClasses* classes = GetCoreScriptingClasses();
    ScriptingClassPtr behaviour = classes != nullptr ? classes->playableBehaviour : nullptr;
    if (behaviour != nullptr && ScriptingClassIsSubclassOf(klass, behaviour))
        return behaviour;
    // Outside PlayableBehaviour the stop is the end of the parent chain; a class without a parent
    // is its own stop.
    ScriptingClassPtr root = klass;
    while (ScriptingClassGetParent(root) != nullptr)
        root = ScriptingClassGetParent(root);
    return root;
}
} // namespace ScriptPlayableCallbacksCpp

// The pointer returned leads into m_ClassMap, so read it before the next Insert or Clear.
const ScriptPlayableCallbackCache::ClassEntry* ScriptPlayableCallbackCache::Find(ScriptingClassPtr klass) const
{
    auto found = std::lower_bound(m_ClassMap.begin(), m_ClassMap.end(), klass,
                                  [](const ClassEntry& entry, ScriptingClassPtr key) { return entry.m_Class < key; });
    return found != m_ClassMap.end() && found->m_Class == klass ? found : nullptr;
}

// Inserts at the sorted place that both binary searches depend on. Duplicates are not checked
// here: LookUp inserts classes that Find has just missed.
void ScriptPlayableCallbackCache::Insert(ScriptingClassPtr klass, uint16_t index)
{
    auto at = std::lower_bound(m_ClassMap.begin(), m_ClassMap.end(), klass,
                               [](const ClassEntry& entry, ScriptingClassPtr key) { return entry.m_Class < key; });
    m_ClassMap.insert(at, ClassEntry{klass, index});
}

uint16_t ScriptPlayableCallbackCache::LookUp(ScriptingClassPtr klass)
{
    using namespace ScriptPlayableCallbacksCpp;
    if (klass == nullptr)
        return kCallbackIndexNone;
    if (const ClassEntry* known = Find(klass))
        return known->m_Index;
    ScriptingClassPtr stop = StopClassOf(klass);
    ScriptingClassPtr key = SkipGenericClasses(klass, stop);
    // Several generic classes can share one key. When the key is already known, klass gets no
    // entry of its own and its next lookup comes through here again.
    if (const ClassEntry* known = Find(key))
        return known->m_Index;

    PlayableCallbackTable table;
    bool any = false;
    for (PlayableCallback which : kLookUpOrder)
    {
        // A key equal to the stop class has nothing beneath it to search, so its slots stay null
        // and it ends with kCallbackIndexNone.
        ScriptingMethodPtr method = key != stop ? FindScriptMethodBelow(CallbackName(which), key, stop) : nullptr;
        table.m_Methods[static_cast<int32_t>(which)] = method;
        any = any || method != nullptr;
    }
    // The index holds the position in 14 bits beside the generation.
    const bool full = m_Tables.size() >= 0x3FFEu;
    // Position plus one sits above the two generation bits: the third table in generation 2 gets
    // (3 << 2) | 2 = 14. Adding one keeps the result clear of 0, not looked up. With 0x3FFE tables
    // the next value would be 0x3FFF, which in generation 3 packs to 0xFFFF, the same as
    // kCallbackIndexNone; from there on a class gets that value even if it has methods.
    const uint16_t index = any && !full ? static_cast<uint16_t>(((m_Tables.size() + 1) << 2) | m_Generation)
                                        : kCallbackIndexNone;
    if (index != kCallbackIndexNone)
        m_Tables.push_back(table);
    // A result of none is stored too, so a class without callbacks is not searched again until
    // Clear.
    Insert(key, index);
    if (key != klass)
        Insert(klass, index);
    return index;
}

const PlayableCallbackTable& ScriptPlayableCallbackCache::GetTable(uint16_t index) const
{
    static const PlayableCallbackTable s_Empty;
    if (index == kCallbackIndexNotLookedUp || index == kCallbackIndexNone ||
        (index & ScriptPlayableCallbacksCpp::kGenerationMask) != m_Generation)
        return s_Empty;
    // Undoes the packing of LookUp: 14 gives (14 >> 2) - 1 = 2, the third table. An index from 1
    // to 3 wraps to a huge unsigned position, which the bounds check turns into the empty table.
    const size_t position = (index >> 2) - 1u;
    return position < m_Tables.size() ? m_Tables[position] : s_Empty;
}

void ScriptPlayableCallbackCache::Clear()
{
    m_Tables.clear();
    m_ClassMap.clear();
    m_Generation = (m_Generation + 1) & ScriptPlayableCallbacksCpp::kGenerationMask;
}

ScriptPlayableCallbackCache& GetScriptPlayableCallbackCache()
{
    static ScriptPlayableCallbackCache s_Cache;
    return s_Cache;
}

ScriptFrameInfo MakeScriptFrameInfo(const Playable& playable, const PlayableFrameInfo& frame, double delta)
{
    ScriptFrameInfo info;
    info.m_FrameIndex = frame.m_FrameIndex;
    info.m_Delta = delta;
    info.m_LocalWeight = frame.m_LocalWeight;
    info.m_EffectiveWeight = frame.m_EffectiveWeight;
    info.m_ParentDelay = frame.m_ParentDelay;
    info.m_ParentSpeed = frame.m_ParentSpeed;
    info.m_EffectiveSpeed = frame.m_EffectiveSpeed;
    uint32_t flags = 0;
    if (frame.m_Kind == EvaluationKind::kManualEvaluate)
        flags |= kScriptFrameManual;
    if (!playable.HasFlag(kPlayableTimeAdvanced))
        flags |= kScriptFrameTimeWasSet;
    if (playable.HasFlag(kPlayableWrapped))
        flags |= kScriptFrameWrapped;
    if (playable.HasFlag(kPlayableHeldAtEnd))
        flags |= kScriptFrameHeldAtEnd;
    // Delayed and playing exclude each other, and another state such as paused sets neither bit. A
    // manual evaluation of a playing playable with advanced time, not wrapped or held, gives 0x01
    // | 0x20 = 0x21.
    if (frame.m_EffectivePlayState == kPlaybackDelayed)
        flags |= kScriptFrameDelayed;
    else if (frame.m_EffectivePlayState == kPlaybackPlaying)
        flags |= kScriptFramePlaying;
    info.m_Flags = flags;
    if (frame.m_Output != nullptr)
        info.m_Output = frame.m_Output->GetHandle();
    return info;
}

namespace ScriptPlayableCallbacksCpp
{
void Call(Playable& playable, PlayableCallback which, const ScriptFrameInfo* info, ScriptingObjectPtr playerData)
{
    const uint16_t index = playable.GetCallbackIndex();
    ScriptingMethodPtr method = GetScriptPlayableCallbackCache().GetTable(index).Get(which);
    if (method == nullptr)
        return;
    ScriptingObjectPtr instance = playable.GetScriptInstance();
    if (instance == nullptr)
        return;
    PlayableHandle handle = playable.GetHandle();
    ScriptFrameInfo frame = info != nullptr ? *info : ScriptFrameInfo();
    ScriptingInvocation invocation(instance, method);
    // Arguments go in by position: the handle, then the frame record if there is one, then the
    // player data, which ProcessFrame gets even when it is null.
    invocation.AddStruct(&handle);
    if (info != nullptr)
        invocation.AddStruct(&frame);
    if (which == PlayableCallback::kProcessFrame)
        invocation.AddObject(playerData);
    invocation.AdjustArgumentCountToMethod();
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception); // logged by the invocation; the pass goes on
}
} // namespace ScriptPlayableCallbacksCpp

void CallPlayableCallback(Playable& playable, PlayableCallback which)
{
    ScriptPlayableCallbacksCpp::Call(playable, which, nullptr, nullptr);
}

void CallPlayableCallback(Playable& playable, PlayableCallback which, const ScriptFrameInfo& info,
                          ScriptingObjectPtr playerData)
{
    ScriptPlayableCallbacksCpp::Call(playable, which, &info, playerData);
}
