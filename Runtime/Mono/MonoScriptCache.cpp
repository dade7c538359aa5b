/*
 * Builds and shares one method table per script class, so that engine callbacks and messages reach
 * script methods by slot number instead of by name. AcquireScriptCache looks in a locked map first
 * and otherwise has PopulateScriptCache classify the class, gather its methods along the base
 * chain, check their signatures and fill the slots. Fixed callbacks come first in the table, then
 * one slot per message ID. Slot names, created callbacks and the default order source act only on
 * caches built after they are set. A cache lives by its reference count, of which the map holds
 * one; Release removes it from the map with its last user.
 */
#include "Runtime/Mono/MonoScriptCache.h"

#include "Runtime/Scripting/Generated/CoreScriptingClasses.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/MessageParameterTypes.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Core/Containers/hash_map.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoScriptingClasses.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/Backend/ScriptingClass.h"
#include "Runtime/ThreadPrimitives/Mutex.h"
#include "Runtime/Scripting/Backend/ScriptingMethod.h"
#include "Runtime/Scripting/Backend/ScriptingType.h"
#include "StandIns/ScriptRuntime/Type.h"

#include <cstring>

namespace MonoScriptCacheCpp
{
struct SlotEntry
{
    // Held as a pointer, not copied: a name passed to RegisterScriptCallback must stay valid as
    // long as the table holds it.
    const char* name;
    // When set, it replaces the standard parameter and coroutine tests for the slot, and its
    // result, which may be null, goes into the slot.
    ScriptMethodCheck check;
};

ScriptingMethodPtr CheckOnRenderImage(ScriptingMethodPtr method, ScriptingClassPtr klass, const Object* requester)
{
    // If the class is not found, both expected entries are null, and CheckScriptMethodParameters
    // then accepts only System.Object parameters.
    const ScriptingClassPtr renderTexture =
        GetOptionalScriptingClass("QuarnEngine.CoreModule.dll", "QuarnEngine", "RenderTexture");
    const ScriptingClassPtr expected[2] = {renderTexture, renderTexture};
    return CheckScriptMethodParameters(method, klass, expected, 2, requester);
}

ScriptingMethodPtr CheckOnAudioFilterRead(ScriptingMethodPtr method, ScriptingClassPtr klass, const Object* requester)
{
    const MonoScriptingClasses& classes = GetMonoScriptingClasses();
    // The accepted form is a one-dimensional float array followed by an int.
    const ScriptingClassPtr expected[2] = {ScriptingClassGetArrayClass(classes.single, 1), classes.int32};
    return CheckScriptMethodParameters(method, klass, expected, 2, requester);
}

// Names 0 to 20 fixed at program start; 21 to 27 start empty (the animation module fills them).
SlotEntry s_Slots[kFixedScriptMethodSlotCount] = {
    {"Update", nullptr},         {"LateUpdate", nullptr},        {"FixedUpdate", nullptr},
    {"Awake", nullptr},          {"__internalAwake", nullptr},   {"Start", nullptr},
    {"Main", nullptr},           {"OnRenderObject", nullptr},    {"OnEnable", nullptr},
    {"OnEnableINTERNAL", nullptr}, {"OnDisable", nullptr},       {"OnDisableINTERNAL", nullptr},
    {"Start", nullptr},          {"Main", nullptr},              {"OnRenderImage", &CheckOnRenderImage},
    {"OnDrawGizmos", nullptr},   {"OnGUI", nullptr},             {"OnValidate", nullptr},
    {"OnDestroy", nullptr},      {"OnAudioFilterRead", &CheckOnAudioFilterRead},
    {"OnDidApplyAnimationProperties", nullptr},
    {"", nullptr}, {"", nullptr}, {"", nullptr}, {"", nullptr}, {"", nullptr}, {"", nullptr}, {"", nullptr},
};

// The map of live caches by key; entries own one reference each. Loading threads bind script
// components while the main thread binds and releases others, so the map and every count change
// that may add or drop its entry go under one lock.
core::hash_map<uint64_t, MonoScriptCache*>* s_Map = nullptr;

Mutex& MapMutex()
{
    // A function-local static is constructed on first use and in a thread-safe way, so the lock
    // works whichever thread asks first.
    static Mutex s_Mutex;
    return s_Mutex;
}
// Run in order of registration for each cache whose class is a proper behaviour or scriptable
// object.
dynamic_array<ScriptCacheCreatedCallback> s_CreatedCallbacks{kMemScriptManager};
// Asked only for classes whose script gives the execution order 0; null means there is no such
// source.
DefaultExecutionOrderSource s_DefaultOrder = nullptr;

// Creates the map on first use. Callers hold the map lock, which also keeps two threads from each
// making a map.
core::hash_map<uint64_t, MonoScriptCache*>& Map()
{
    if (s_Map == nullptr)
    {
        using CacheMap = core::hash_map<uint64_t, MonoScriptCache*>;
        s_Map = QUARN_NEW(CacheMap, kMemScriptManager);
    }
    return *s_Map;
}

uint64_t KeyOf(ScriptingClassPtr klass)
{
    // A null class gives a key with all bits set, so the cache for missing classes has an entry of
    // its own and is shared by every script whose class is not found.
    return ~static_cast<uint64_t>(reinterpret_cast<uintptr_t>(klass));
}

int32_t ContextID(const Object* requester)
{
    return requester != nullptr ? requester->GetInstanceID() : 0;
}

void LogCacheError(const core::string& message, const Object* requester)
{
    ErrorStringObject(message.c_str(), ContextID(requester));
}

bool IsIEnumeratorReturn(ScriptingMethodPtr method)
{
    ScriptingTypePtr type = ScriptingMethodGetReturnType(method);
    // The null test on iEnumerator matters: without it, a return type with no class would equal an
    // unresolved iEnumerator and pass as a coroutine.
    return type != nullptr && ScriptingTypeGetClass(type) == GetMonoScriptingClasses().iEnumerator &&
           GetMonoScriptingClasses().iEnumerator != nullptr;
}

// The class a plain message parameter type stands for.
ScriptingClassPtr PlainMessageClass(const TypeRecord* type)
{
    // Only int, float and bool are paired here. Other types give null, and CheckMessageMethod then
    // turns to the scripting manager's type map.
    const MonoScriptingClasses& classes = GetMonoScriptingClasses();
    if (type == GetMessageParameterType(MessageParameterTypeID::Int))
        return classes.int32;
    if (type == GetMessageParameterType(MessageParameterTypeID::Float))
        return classes.single;
    if (type == GetMessageParameterType(MessageParameterTypeID::Bool))
        return classes.boolean;
    return nullptr;
}

// Tells the special message parameter types from engine object types by comparing record pointers.
// CheckMessageMethod needs the difference: the first must match a class exactly, the second only
// has to derive from the engine object class.
bool IsPseudoType(const TypeRecord* type)
{
    for (int32_t i = 0; i < kMessageParameterTypeCount; ++i)
        if (type == GetMessageParameterType(static_cast<MessageParameterTypeID>(100000 + i)))
            return true;
    return false;
}

// Step 7 of the build: whether a message method's signature is accepted.
ScriptingMethodPtr CheckMessageMethod(ScriptingMethodPtr method, const MessageIdentifier& message,
                                      ScriptingClassPtr klass, const Object* requester)
{
    // This only warns; the method still goes through the signature checks below and can be bound.
    if (std::strcmp(message.messageName, "OnLevelWasLoaded") == 0)
    {
        const core::string text = Format(
            "%s was found on %s\n%s", message.messageName, ScriptingClassGetName(klass),
            "This message has been deprecated and will be removed in a later version of Quarn.\nAdd a delegate to "
            "SceneManager.sceneLoaded instead to get notifications after scene loading has completed");
        WarningStringObject(text.c_str(), ContextID(requester));
    }
    const core::string prefix = Format("Script error: %s\n", message.messageName);
    const char* const suffix = "The message will be ignored.";
    const int32_t count = ScriptingMethodGetParamCount(method);
    if (count >= 2)
    {
        LogCacheError(prefix + "The message must have 0 or 1 parameters.\n" + suffix, requester);
        return nullptr;
    }
    // A method may leave out the message's parameter, so no parameters fits every message type.
    if (count == 0)
        return method;
    const TypeRecord* messageType = message.parameterType;
    // This has to come before the checks below, which read the name of messageType for their error
    // texts.
    if (messageType == nullptr || messageType == GetMessageParameterType(MessageParameterTypeID::Void))
    {
        LogCacheError(prefix + "The message may not have any parameters.\n" + suffix, requester);
        return nullptr;
    }
    ScriptingTypePtr parameter = ScriptingMethodGetParamType(method, 0);
    ScriptingClassPtr parameterClass = parameter != nullptr ? ScriptingTypeGetClass(parameter) : nullptr;
    const MonoScriptingClasses& classes = GetMonoScriptingClasses();
    // A message can name the script class it passes; a parameter of exactly that class is accepted
    // without looking at the native type.
    if (message.scriptParameterClassName != nullptr && parameterClass != nullptr &&
        parameterClass ==
            FindScriptingClassInAssembly("QuarnEngine.dll", "QuarnEngine", message.scriptParameterClassName))
        return method;
    // A parameter of type object can take whatever the message carries.
    if (parameterClass != nullptr && parameterClass == classes.systemObject)
        return method;
    if (parameter != nullptr && ScriptingTypeIsByRef(parameter))
    {
        LogCacheError(prefix + (ScriptingTypeIsOutParameter(parameter) ? "out" : "ref") + " keyword is not allowed in " +
                          messageType->name + " parameter.\n" + suffix,
                      requester);
        return nullptr;
    }
    if (messageType == GetMessageParameterType(MessageParameterTypeID::MonoObject))
        return method; // checked against the object at dispatch
    bool accepted = false;
    if (IsPseudoType(messageType))
    {
        // The class the scripting manager pairs with exactly that type ("Collision2D" too, whose class
        // lives in a feature module's image).
        const ScriptingManager* manager = GetScriptingManagerPtr();
        // For an Int message an int parameter passes through PlainMessageClass, while a float
        // parameter matches neither test and is reported. The null test on parameterClass keeps an
        // unresolved parameter from matching the null that PlainMessageClass gives for other
        // types.
        accepted = parameterClass != nullptr &&
                   (parameterClass == PlainMessageClass(messageType) ||
                    (manager != nullptr && manager->GetNativeTypeForClass(parameterClass) == messageType));
    }
    else // an engine object type: the parameter must be a script engine-object class
        accepted = parameterClass != nullptr && classes.engineObject != nullptr &&
                   ScriptingClassIsSubclassOf(parameterClass, classes.engineObject);
    if (accepted)
        return method;
    LogCacheError(prefix + "This message parameter has to be of type: " + messageType->name + "\n" + suffix,
                  requester);
    return nullptr;
}

// The early script messages the cache holds a method for, as a game object's mask counts them.
uint32_t ComputeSupportedMessages(const MonoScriptCache& cache)
{
    const MessageList* messages = GetMessageListPtr();
    if (messages == nullptr)
        return 0;
    uint32_t mask = 0;
    for (const MessageIdentifier* message : *messages)
    {
        // Negative IDs belong to messages without a slot and would index below the message part of
        // the table.
        if (!message->HasOption(MessageIdentifier::kSendToScripts) ||
            !message->HasOption(MessageIdentifier::kEarlyMessage) || message->messageID < 0)
            continue;
        if (cache.GetMethod(kScriptMessageSlotBase + message->messageID) != nullptr)
            mask |= 1u << (static_cast<uint32_t>(message->messageID) % 32u);
    }
    return mask;
}
} // namespace MonoScriptCacheCpp

// Slots outside the fixed range are ignored, and a null name empties the slot. Caches already
// built keep the methods they hold, so a module has to register before the classes it cares about
// are bound.
void RegisterScriptCallback(int32_t slot, ScriptMethodCheck check, const char* name)
{
    if (slot < 0 || slot >= kFixedScriptMethodSlotCount)
        return;
    MonoScriptCacheCpp::s_Slots[slot] = {name != nullptr ? name : "", check};
}

void RegisterScriptCacheCreatedCallback(ScriptCacheCreatedCallback callback)
{
    // A callback is listed once however often it is registered, so it runs once per cache and a
    // single unregister removes it.
    for (ScriptCacheCreatedCallback existing : MonoScriptCacheCpp::s_CreatedCallbacks)
        if (existing == callback)
            return;
    MonoScriptCacheCpp::s_CreatedCallbacks.push_back(callback);
}

void UnregisterScriptCacheCreatedCallback(ScriptCacheCreatedCallback callback)
{
    auto& callbacks = MonoScriptCacheCpp::s_CreatedCallbacks;
    for (size_t i = 0; i < callbacks.size(); ++i)
        if (callbacks[i] == callback)
        {
            callbacks.erase(callbacks.begin() + i);
            return;
        }
}

void SetDefaultExecutionOrderSource(DefaultExecutionOrderSource source)
{
    MonoScriptCacheCpp::s_DefaultOrder = source;
}

ScriptingMethodPtr CheckScriptMethodParameters(ScriptingMethodPtr method, ScriptingClassPtr klass,
                                               const ScriptingClassPtr* expected, int32_t count,
                                               const Object* requester)
{
    using namespace MonoScriptCacheCpp;
    const char* className = ScriptingClassGetName(klass);
    const char* methodName = ScriptingMethodGetName(method);
    // Unlike message methods, which may drop their parameter, these callbacks need the exact
    // count.
    if (ScriptingMethodGetParamCount(method) != count)
    {
        LogCacheError(Format("Script error (%s): %s.\n", className, methodName) +
                          Format("The function must have exactly %i parameters.\n", count) +
                          "The function will be ignored.",
                      requester);
        return nullptr;
    }
    const ScriptingClassPtr systemObject = GetMonoScriptingClasses().systemObject;
    for (int32_t i = 0; i < count; ++i)
    {
        ScriptingTypePtr type = ScriptingMethodGetParamType(method, i);
        ScriptingClassPtr parameterClass = type != nullptr ? ScriptingTypeGetDeclaredClass(type) : nullptr;
        // The test runs from the expected class to the parameter's class: a parameter typed as a
        // base of RenderTexture can receive a RenderTexture and passes, while one typed as a class
        // derived from it does not. An expected class that was not found leaves System.Object as
        // the only match.
        const bool passes = parameterClass != nullptr &&
                            (parameterClass == systemObject ||
                             (expected[i] != nullptr && ScriptingClassIsSubclassOf(expected[i], parameterClass)));
        if (passes)
            continue;
        // The text lists the whole expected signature, not just the parameter that failed, for
        // example "RenderTexture and RenderTexture"; a class that was not found shows as "?".
        core::string names;
        for (int32_t j = 0; j < count; ++j)
        {
            if (j > 0)
                names += " and ";
            names += expected[j] != nullptr ? ScriptingClassGetName(expected[j]) : "?";
        }
        LogCacheError(Format("Script error(%s): %s.\n", className, methodName) +
                          "The function parameters have to be of type: " + names + ".\nThe function will be ignored.",
                      requester);
        return nullptr;
    }
    return method;
}

// Returns a new cache that is not yet in the map. The requester only gives log messages their
// context object. A class that cannot be used as a script still gets a cache, with its kind set
// but no method slots, and neither the default order source nor the created callbacks see it.
MonoScriptCache* PopulateScriptCache(ScriptingClassPtr klass, const Object* requester, int32_t executionOrder)
{
    using namespace MonoScriptCacheCpp;
    MonoScriptCache* cache = QUARN_NEW(MonoScriptCache, kMemScriptManager);
    cache->klass = klass;
    cache->key = KeyOf(klass);
    cache->executionOrder = executionOrder;
    // Tested first because the class queries below need a real class.
    if (klass == nullptr)
    {
        cache->kind = kScriptKindMissing;
        return cache;
    }
    if (ScriptingClassIsAbstract(klass) || ScriptingClassIsInterface(klass))
    {
        cache->kind = kScriptKindAbstract;
        return cache;
    }
    if (ScriptingClassIsGeneric(klass) || ScriptingClassIsInflated(klass))
    {
        cache->kind = kScriptKindGeneric;
        return cache;
    }
    const CoreScriptingClasses* core = GetCoreScriptingClasses();
    if (core->monoBehaviour != nullptr && ScriptingClassIsSubclassOf(klass, core->monoBehaviour))
        cache->kind = kScriptKindMonoBehaviour;
    else if (core->scriptableObject != nullptr && ScriptingClassIsSubclassOf(klass, core->scriptableObject))
        cache->kind = kScriptKindScriptableObject;
    else
    {
        cache->kind = kScriptKindNotDerived;
        return cache;
    }

    const MessageList* messages = GetMessageListPtr();
    const size_t messageCount = messages != nullptr ? messages->size() : 0;
    // Slots start as null, meaning no method. A message's slot is the fixed count plus its ID, so
    // IDs have to be below the number of messages: with 28 fixed slots, message 3 sits at index
    // 31.
    cache->methods.resize(kFixedScriptMethodSlotCount + messageCount, nullptr);

    // Base classes first, so a derived class's method overwrites its base's; among overloads of one
    // class the first listed wins.
    dynamic_array<ScriptingClassPtr> chain(kMemTempAlloc);
    const ScriptingClassPtr stopAfter = GetMonoScriptingClasses().engineObject;
    for (ScriptingClassPtr c = klass; c != nullptr; c = ScriptingClassGetParent(c))
    {
        chain.push_back(c);
        // The engine object class itself is still included, but nothing above it is. If that class
        // is unresolved, the walk goes on to the root.
        if (c == stopAfter)
            break;
    }
    core::hash_map<core::string, ScriptingMethodPtr> byName(kMemTempAlloc);
    dynamic_array<ScriptingMethodPtr> classMethods(kMemTempAlloc);
    // Counts down through an unsigned index: a chain of three visits 2, 1 and 0, from the topmost
    // base to the class itself.
    for (size_t i = chain.size(); i-- > 0;)
    {
        classMethods.clear();
        ScriptingClassGetMethods(chain[i], classMethods);
        core::hash_map<core::string, ScriptingMethodPtr> own(kMemTempAlloc);
        // Static methods are left out, so a static Update in a derived class does not hide an
        // instance Update of its base.
        for (ScriptingMethodPtr method : classMethods)
            if (ScriptingMethodIsInstance(method))
                own.insert(core::string(ScriptingMethodGetName(method), kMemTempAlloc), method);
        // Names are matched without regard to parameters: if a base has Update() and the derived
        // class declares only Update(int), the derived one is kept, and the parameter test below
        // then rejects it.
        for (auto& entry : own)
            byName[entry.first] = entry.second;
    }
    auto lookUp = [&byName](const char* name) -> ScriptingMethodPtr {
        ScriptingMethodPtr* found = byName.find_value(core::string(name, kMemTempAlloc));
        return found != nullptr ? *found : nullptr;
    };

    const char* className = ScriptingClassGetName(klass);
    for (int32_t slot = 0; slot < kFixedScriptMethodSlotCount; ++slot)
    {
        const SlotEntry& entry = s_Slots[slot];
        if (entry.name == nullptr || entry.name[0] == '\0')
            continue;
        ScriptingMethodPtr method = lookUp(entry.name);
        if (method == nullptr)
            continue;
        // A check that rejects the method logs the reason itself and returns null, which leaves
        // the slot empty.
        if (entry.check != nullptr)
        {
            cache->methods[slot] = entry.check(method, klass, requester);
            continue;
        }
        if (ScriptingMethodGetParamCount(method) > 0)
        {
            LogCacheError(Format("Script error (%s): %s() can not take parameters.", className, entry.name), requester);
            continue;
        }
        if (IsIEnumeratorReturn(method))
        {
            // Start and Main each stand twice in the table. A void Start() fills both of its
            // slots, while an IEnumerator Start() fills only kSlotStart. The NotCoroutine slots
            // stay empty without an error, so whoever reads them can tell that the method is a
            // coroutine.
            if (slot == kSlotStart || slot == kSlotMain)
                cache->methods[slot] = method;
            else if (slot != kSlotStartNotCoroutine && slot != kSlotMainNotCoroutine)
                LogCacheError(Format("Script error (%s): %s() can not be a coroutine.", className, entry.name),
                              requester);
            continue;
        }
        cache->methods[slot] = method;
    }

    for (size_t i = 0; i < messageCount; ++i)
    {
        const MessageIdentifier& message = *(*messages)[i];
        // Messages not meant for scripts are skipped before the lookup, so a script method that
        // happens to share such a name is neither checked nor reported.
        if (!message.HasOption(MessageIdentifier::kSendToScripts) || message.messageID < 0)
            continue;
        ScriptingMethodPtr method = lookUp(message.messageName);
        if (method == nullptr)
            continue;
        method = CheckMessageMethod(method, message, klass, requester);
        // Indexed by the message ID, not by the position in the list. A rejected method stores
        // null, so the message counts as not implemented.
        cache->methods[kFixedScriptMethodSlotCount + message.messageID] = method;
        // The behaviours' general message handler is reached only by messages some class implements.
        if (method != nullptr)
            GetMessageHandler().DeclareScriptMessage(message.messageID);
    }

    // An order given by the script wins: 50 stays 50, and only 0 asks the source.
    if (cache->executionOrder == 0 && s_DefaultOrder != nullptr)
        cache->executionOrder = s_DefaultOrder(klass);
    for (ScriptCacheCreatedCallback callback : s_CreatedCallbacks)
        callback(*cache);
    // Computed after the callbacks, so that changes they make to the method slots are counted in
    // the mask.
    cache->supportedMessages = ComputeSupportedMessages(*cache);
    return cache;
}

namespace MonoScriptCacheCpp
{
// The map's cache of the class with a reference added for the caller, or null. Map lock held.
MonoScriptCache* RetainMapped(ScriptingClassPtr klass, int32_t executionOrder)
{
    if (s_Map == nullptr)
        return nullptr;
    // The lookup and the count change need the same lock: otherwise Release could free the cache
    // between the two.
    MonoScriptCache** found = s_Map->find_value(KeyOf(klass));
    if (found == nullptr)
        return nullptr;
    // The order belongs to the shared cache, so a non-zero value replaces it for all users of the
    // class; 0 leaves the present one alone.
    if (executionOrder != 0)
        (*found)->executionOrder = executionOrder;
    (*found)->refCount.fetch_add(1);
    return *found;
}
} // namespace MonoScriptCacheCpp

// The caller owns one reference and gives it back with Release. Signature errors are logged while
// a cache is built, so later requesters that find it in the map cause no repeated messages.
MonoScriptCache* AcquireScriptCache(ScriptingClassPtr klass, const Object* requester, int32_t executionOrder)
{
    using namespace MonoScriptCacheCpp;
    {
        Mutex::AutoLock lock(MapMutex());
        if (MonoScriptCache* mapped = RetainMapped(klass, executionOrder))
            return mapped;
    }
    // Built outside the lock (it looks methods up and may log). When another thread mapped the same
    // class meanwhile, its cache is taken and this one, which nobody else has seen, is dropped.
    MonoScriptCache* built = PopulateScriptCache(klass, requester, executionOrder);
    {
        Mutex::AutoLock lock(MapMutex());
        // Looked up a second time because the lock was free during the build. Inserting without
        // this test could leave two caches for one class.
        if (MonoScriptCache* mapped = RetainMapped(klass, executionOrder))
        {
            QUARN_DELETE(built, kMemScriptManager);
            return mapped;
        }
        built->refCount.fetch_add(1); // the creation count is the map's; this one the caller's
        Map().insert(built->key, built);
    }
    return built;
}

size_t GetScriptCacheMapSize()
{
    Mutex::AutoLock lock(MonoScriptCacheCpp::MapMutex());
    // Reads the pointer directly, so that asking for the size does not create the map. The shared
    // cache for missing classes counts as an entry too.
    return MonoScriptCacheCpp::s_Map != nullptr ? MonoScriptCacheCpp::s_Map->size() : 0;
}

// The caller must already know that the cache is alive. This is also how a cache taken straight
// from PopulateScriptCache gets into the map.
void MonoScriptCache::Retain()
{
    using namespace MonoScriptCacheCpp;
    Mutex::AutoLock lock(MapMutex());
    refCount.fetch_add(1);
    // The map's own reference is the creation count of 1: a cache enters it once, on first retain.
    Map().insert(key, this);
}

void MonoScriptCache::Release()
{
    using namespace MonoScriptCacheCpp;
    // Decided under the lock but acted on after it, so the map is not held locked while the cache
    // is destroyed.
    bool free = false;
    {
        Mutex::AutoLock lock(MapMutex());
        int32_t remaining = refCount.fetch_sub(1) - 1;
        MonoScriptCache** found = s_Map != nullptr ? s_Map->find_value(key) : nullptr;
        // The entry under this key can be another cache of the same class, or there can be none.
        // Only a cache that is itself mapped may remove the entry and give up the map's reference.
        const bool mapped = found != nullptr && *found == this;
        if (remaining == 1 && mapped)
        {
            // Only the map's reference is left: the cache leaves the map with it.
            s_Map->erase(key);
            // With one user left, the count goes from 2 to 1 in the first step and to 0 here, and
            // the cache is freed. With two users it goes from 3 to 2 and the cache stays mapped.
            remaining = refCount.fetch_sub(1) - 1;
        }
        else if (remaining == 0 && mapped)
            s_Map->erase(key);
        // A cache that never entered the map has only its creation count, so a single Release
        // takes it from 1 to 0 and frees it.
        free = remaining == 0;
    }
    // By now no lookup can hand the cache out, because its map entry went under the lock. The
    // object deletes itself, so no member may be touched after this.
    if (free)
        QUARN_DELETE(this, kMemScriptManager);
}
