/*
 * Replaces the natives behind QuarnEngine.AndroidJNI with functions that log each call and, while
 * enabled, answer from a small Java world kept in memory. Objects of that world are entries in a
 * map, and their handles are invented numbers used only as keys. Install registers the functions
 * once; Enable and Disable then choose between the world's answers and the inert natives, each
 * starting from an empty world and an empty log. Tests prepare classes, objects and failures, run
 * script code, and read back the calls, proxies and reports. CallProxy goes the other way and
 * plays Java calling a script proxy.
 */
#include "ScriptAPI/AndroidJNI/Tests/RecordingJNI.h"

#include "Modules/AndroidJNI/Public/AndroidJNIBindingsHelpers.h"
#include "Runtime/Scripting/Backend/ScriptingString.h"
#include "ScriptAPI/AndroidJNI/AndroidJavaProxy.h"
#include "StandIns/ScriptRuntime/Array.h"
#include "StandIns/ScriptRuntime/GCHandle.h"
#include "StandIns/ScriptRuntime/InternalCalls.h"

#include <map>
#include <tuple>

namespace AndroidJNITests::RecordingJNI
{
namespace
{
namespace Inert = AndroidJNIBindingsHelpers;

// The kind decides how a handle answers, for example which class GetObjectClass gives or whether
// getName returns a class name. A handle of an unexpected kind is not an error; it falls through
// to the general answer.
enum class Kind
{
    Class,
    ClassObject, // a java.lang.Class object: its referent is the class
    Object,
    String,
    Array, // an argument array Java made
    Reflected,
    Method,
    Exception,
};

// One shape serves all kinds, so which fields mean something depends on the kind.
struct Entity
{
    Kind kind = Kind::Object;
    std::string text; // a class's or method's name, a string's characters
    void* cls = nullptr; // an object's class, a class object's referent
    // Filled by CallProxy alone, so an array made by ToObjectArray reports length zero.
    std::vector<void*> elements;
};

// Holds what a test can change, apart from the trace texts, so a reset is the assignment of a
// fresh World.
struct World
{
    bool enabled = false;
    // Starts above zero so that no handle is null. The first handles are 0x1000 and 0x1010; they
    // are not real addresses and must not be dereferenced.
    intptr_t next = 0x1000;
    std::map<void*, Entity> entities;
    // One handle for each name, which lets tests compare classes by handle.
    std::map<std::string, void*> classes;
    // Keyed by class, name and signature. Static and instance lookups share it, so the same three
    // give the same id from both.
    std::map<std::tuple<void*, std::string, std::string>, void*> methods;
    void* pending = nullptr;
    // Makes the reflection helper's lookups set an exception. directFinds then says whether the
    // direct lookup still succeeds.
    bool failReflected = false;
    bool directFinds = false;
    std::vector<Call> calls;
    // Script handles received with newProxyInstance. They belong to this world until Disable frees
    // them.
    std::vector<int64_t> proxies;
    std::vector<Report> reports;
};

World& State()
{
    static World s_World;
    return s_World;
}

// Each call gives a new handle, even for equal text. Callers that need one handle for each name go
// through ClassNamed or the method map.
void* Make(Kind kind, std::string text = {}, void* cls = nullptr)
{
    World& world = State();
    void* handle = reinterpret_cast<void*>(world.next);
    world.next += 0x10;
    world.entities[handle] = Entity{kind, std::move(text), cls, {}};
    return handle;
}

// Null and unknown handles give null. A returned pointer stays valid while more entities are made,
// as map nodes do not move, but not across Enable or Disable.
Entity* Find(void* handle)
{
    auto found = State().entities.find(handle);
    return found == State().entities.end() ? nullptr : &found->second;
}

std::string TextOf(ScriptingStringPtr text)
{
    return text == nullptr ? std::string() : text->ToUtf8();
}

// Copies each argument as its full 64-bit word, so the log can be read after the argument array is
// gone. The type of an argument is not kept: a reader of a narrower value masks the word, for
// example with 0xFF for a byte.
std::vector<int64_t> Words(ScriptingArrayPtr args)
{
    std::vector<int64_t> words;
    if (args == nullptr)
        return words;
    const auto* values = reinterpret_cast<const ScriptingJvalue*>(args->GetData());
    for (int64_t i = 0; i < args->GetLength(); ++i)
        words.push_back(values[i].j);
    return words;
}

// Called before the answer is worked out, so a call that then fails is logged too. The returned
// reference lasts only until the next entry, since the vector may move.
Call& Record(const char* method, std::string text = {}, ScriptingArrayPtr args = nullptr)
{
    return State().calls.emplace_back(Call{method, std::move(text), Words(args)});
}

// Anything but a method id gives an empty name, which matches none of the names the call functions
// look for.
std::string MethodName(void* methodID)
{
    Entity* method = Find(methodID);
    return method != nullptr && method->kind == Kind::Method ? method->text : std::string();
}

// Makes the class on first request, so while enabled no class lookup fails. Names use slashes; a
// dotted spelling would become a different class.
void* ClassNamed(const std::string& name)
{
    World& world = State();
    auto found = world.classes.find(name);
    if (found != world.classes.end())
        return found->second;
    void* handle = Make(Kind::Class, name);
    world.classes[name] = handle;
    return handle;
}

// Java's Class.getName uses dots where JNI uses slashes: "com/example/Foo" becomes
// "com.example.Foo".
std::string Dotted(std::string name)
{
    for (char& c : name)
        if (c == '/')
            c = '.';
    return name;
}

// Every pass-through: logged, then the inert native while disabled.
template <auto InertNative, const char* Name> struct Pass;
// Takes the result and parameter types from the native itself, so Call has exactly the signature
// the script side calls through.
template <class R, class... A, R (*InertNative)(A...), const char* Name> struct Pass<InertNative, Name>
{
    static R Call(A... args)
    {
        // The inert native answers in either state, so CallIntMethod gives zero even with the Java
        // world enabled.
        Record(Name);
        return InertNative(args...);
    }
};

// A string literal cannot be a template argument but a named array can, so each native gets a
// constant such as kCallIntMethod holding its own name.
#define QUARN_RECORDED(Name) constexpr char k##Name[] = #Name;
QUARN_RECORDED(CallBooleanMethod)
QUARN_RECORDED(CallStaticBooleanMethod)
QUARN_RECORDED(FromBooleanArray)
QUARN_RECORDED(FromByteArray)
QUARN_RECORDED(CallCharMethod)
QUARN_RECORDED(CallStaticCharMethod)
QUARN_RECORDED(FromCharArray)
QUARN_RECORDED(CallDoubleMethod)
QUARN_RECORDED(CallStaticDoubleMethod)
QUARN_RECORDED(FromDoubleArray)
QUARN_RECORDED(CallShortMethod)
QUARN_RECORDED(CallStaticShortMethod)
QUARN_RECORDED(FromShortArray)
QUARN_RECORDED(CallIntMethod)
QUARN_RECORDED(CallStaticIntMethod)
QUARN_RECORDED(FromIntArray)
QUARN_RECORDED(CallLongMethod)
QUARN_RECORDED(CallStaticLongMethod)
QUARN_RECORDED(FromLongArray)
QUARN_RECORDED(ToBooleanArray)
QUARN_RECORDED(ToByteArray)
QUARN_RECORDED(ToCharArray)
QUARN_RECORDED(ToDoubleArray)
QUARN_RECORDED(ToFloatArray)
QUARN_RECORDED(ToIntArray)
QUARN_RECORDED(ToLongArray)
QUARN_RECORDED(ToSByteArray)
QUARN_RECORDED(ToShortArray)
QUARN_RECORDED(CallSByteMethod)
QUARN_RECORDED(CallStaticSByteMethod)
QUARN_RECORDED(FromSByteArray)
QUARN_RECORDED(CallFloatMethod)
QUARN_RECORDED(CallStaticFloatMethod)
QUARN_RECORDED(FromFloatArray)
QUARN_RECORDED(NewObjectArray)
QUARN_RECORDED(SetObjectArrayElement)
#undef QUARN_RECORDED

// The natives a Java world answers.
void* ExceptionOccurred()
{
    Record("ExceptionOccurred");
    // The exception stays pending until ExceptionClear, so asking twice gives the same handle
    // twice.
    return State().enabled ? State().pending : Inert::ExceptionOccurred();
}

void ExceptionClear()
{
    Record("ExceptionClear");
    // Only the pending mark goes. The exception entity and its trace remain, so its texts can
    // still be read through the handle after clearing.
    State().pending = nullptr;
}

void* FindClass(ScriptingStringPtr name)
{
    Record("FindClass", TextOf(name));
    return State().enabled ? ClassNamed(TextOf(name)) : Inert::FindClass(name);
}

void* FromReflectedMethod(void* refMethod)
{
    Record("FromReflectedMethod");
    if (!State().enabled)
        return Inert::FromReflectedMethod(refMethod);
    Entity* reflected = Find(refMethod);
    // Carries name and class over from the reflected member, so calls through the new id are
    // recognised by name like those of a direct lookup. Each conversion gives a new id.
    return reflected == nullptr ? nullptr : Make(Kind::Method, reflected->text, reflected->cls);
}

// Shared by the three kinds of reference: the reference is the object's own handle. Tests can
// therefore compare a weak, local or global reference directly with the object.
void* Identity(const char* method, void* obj, void* (*inert)(void*))
{
    Record(method);
    return State().enabled ? obj : inert(obj);
}

void* NewGlobalRef(void* obj)
{
    return Identity("NewGlobalRef", obj, &Inert::NewGlobalRef);
}

void* NewLocalRef(void* obj)
{
    return Identity("NewLocalRef", obj, &Inert::NewLocalRef);
}

void* NewWeakGlobalRef(void* obj)
{
    return Identity("NewWeakGlobalRef", obj, &Inert::NewWeakGlobalRef);
}

void DeleteGlobalRef(void*)
{
    // Deletion is only logged. All references to an object share one handle, so removing the
    // entity here would break the others that are still held.
    Record("DeleteGlobalRef");
}

void DeleteLocalRef(void*)
{
    Record("DeleteLocalRef");
}

void DeleteWeakGlobalRef(void*)
{
    Record("DeleteWeakGlobalRef");
}

// The classes the bridge itself looks members up on, which a failing lookup leaves alone.
bool IsBridgeClass(void* clazz)
{
    // These lookups must keep working in the failing mode, because the bridge needs Throwable and
    // Log to turn the failure itself into texts.
    Entity* cls = Find(clazz);
    if (cls == nullptr)
        return false;
    return cls->text == "com/quarn/bridge/ReflectionHelper" || cls->text == "java/lang/Throwable" ||
           cls->text == "android/util/Log" || cls->text == "java/lang/reflect/Member" || cls->text == "java/lang/System";
}

// Common to instance and static lookups; the native's name is passed in for the log, and the inert
// function for the disabled state.
void* LookUpMethod(const char* native, void* clazz, ScriptingStringPtr name, ScriptingStringPtr sig,
                   void* (*inert)(void*, ScriptingStringPtr, ScriptingStringPtr))
{
    Record(native, TextOf(name));
    World& world = State();
    if (!world.enabled)
        return inert(clazz, name, sig);
    // With FailReflectedLookups(false) a lookup on com/example/Foo gives null here while one on
    // java/lang/Throwable succeeds; with true both succeed. No exception is set, so the one that
    // surfaces comes from the reflected call.
    if (world.failReflected && !world.directFinds && !IsBridgeClass(clazz))
        return nullptr;
    auto key = std::make_tuple(clazz, TextOf(name), TextOf(sig));
    auto found = world.methods.find(key);
    if (found != world.methods.end())
        return found->second;
    // A method comes into being when first asked for, so outside the failing mode a lookup finds
    // any name and signature.
    void* method = Make(Kind::Method, TextOf(name), clazz);
    world.methods[key] = method;
    return method;
}

void* GetMethodID(void* clazz, ScriptingStringPtr name, ScriptingStringPtr sig)
{
    return LookUpMethod("GetMethodID", clazz, name, sig, &Inert::GetMethodID);
}

void* GetStaticMethodID(void* clazz, ScriptingStringPtr name, ScriptingStringPtr sig)
{
    return LookUpMethod("GetStaticMethodID", clazz, name, sig, &Inert::GetStaticMethodID);
}

void* GetObjectClass(void* obj)
{
    Record("GetObjectClass");
    if (!State().enabled)
        return Inert::GetObjectClass(obj);
    Entity* object = Find(obj);
    if (object == nullptr)
        return nullptr;
    // Strings and classes are answered by kind, before the stored class is used: a class entity
    // stores none, and a class object stores its referent, which is not its own class.
    if (object->kind == Kind::String)
        return ClassNamed("java/lang/String");
    if (object->kind == Kind::Class || object->kind == Kind::ClassObject)
        return ClassNamed("java/lang/Class");
    return object->cls;
}

// No constructor runs. The log keeps the class name and the argument words, which is how a test
// sees the value put into a wrapper such as java/lang/Byte.
void* NewObject(void* clazz, void* methodID, ScriptingArrayPtr args)
{
    Entity* cls = Find(clazz);
    Record("NewObject", cls != nullptr ? cls->text : std::string(), args);
    if (!State().enabled)
        return Inert::NewObject(clazz, methodID, args);
    return Make(Kind::Object, {}, clazz);
}

void* NewStringFromStr(ScriptingStringPtr chars)
{
    Record("NewStringFromStr", TextOf(chars));
    // Each call makes a new string, as JNI does, so equal texts have different handles.
    return State().enabled ? Make(Kind::String, TextOf(chars), ClassNamed("java/lang/String"))
                           : Inert::NewStringFromStr(chars);
}

ScriptingStringPtr GetStringChars(void* str)
{
    Record("GetStringChars");
    Entity* string = Find(str);
    // A null or unknown handle gets the inert answer even while enabled.
    if (!State().enabled || string == nullptr)
        return Inert::GetStringChars(str);
    return ScriptingStringNew(string->text.c_str());
}

int32_t GetArrayLength(void* array)
{
    Record("GetArrayLength");
    Entity* entity = Find(array);
    if (!State().enabled || entity == nullptr)
        return Inert::GetArrayLength(array);
    return static_cast<int32_t>(entity->elements.size());
}

void* GetObjectArrayElement(void* array, int32_t index)
{
    Record("GetObjectArrayElement");
    Entity* entity = Find(array);
    // An index outside the array falls to the inert native and leaves no exception pending, unlike
    // a real Java array.
    if (!State().enabled || entity == nullptr || index < 0 || static_cast<size_t>(index) >= entity->elements.size())
        return Inert::GetObjectArrayElement(array, index);
    return entity->elements[static_cast<size_t>(index)];
}

void* ToObjectArray(ScriptingArrayPtr array, void* arrayClass)
{
    Entity* cls = Find(arrayClass);
    // Logs the name of the class passed for the elements, the only thing kept of the conversion.
    // The elements themselves are not copied into the new entity.
    Record("ToObjectArray", cls != nullptr ? cls->text : std::string());
    if (!State().enabled)
        return Inert::ToObjectArray(array, arrayClass);
    return Make(Kind::Array, {}, arrayClass);
}

void* CallObjectMethod(void* obj, void* methodID, ScriptingArrayPtr args)
{
    const std::string name = MethodName(methodID);
    Record("CallObjectMethod", name, args);
    if (!State().enabled)
        return Inert::CallObjectMethod(obj, methodID, args);
    Entity* object = Find(obj);
    // Gives a class object that refers to the object's class, on which getName then works.
    // GetObjectClass logs itself, so one getClass adds two entries to the log.
    if (name == "getClass" && object != nullptr)
        return Make(Kind::ClassObject, {}, GetObjectClass(obj));
    // Any other object method returns a Java null.
    return nullptr;
}

void* CallStaticObjectMethod(void* clazz, void* methodID, ScriptingArrayPtr args)
{
    const std::string name = MethodName(methodID);
    Record("CallStaticObjectMethod", name, args);
    World& world = State();
    if (!world.enabled)
        return Inert::CallStaticObjectMethod(clazz, methodID, args);
    const auto* values = args == nullptr ? nullptr : reinterpret_cast<const ScriptingJvalue*>(args->GetData());
    // Both helper calls pass the class first. The second argument is the member name for
    // getMethodID; for a constructor it is not read, since the name is always "<init>".
    if (name == "getConstructorID" || name == "getMethodID")
    {
        if (world.failReflected)
        {
            // Behaves as a throwing Java method does: the exception is left pending and null
            // returned. The helper's name in the text lets a test tell which lookup failed.
            world.pending = Make(Kind::Exception, "java.lang.NoSuchMethodError: " + name);
            return nullptr;
        }
        Entity* member = Find(values[1].l);
        // Not yet a method id; FromReflectedMethod turns it into one using the text and class
        // stored here.
        return Make(Kind::Reflected, name == "getConstructorID" ? "<init>" : (member ? member->text : ""),
                    values[0].l);
    }
    if (name == "newProxyInstance")
    {
        // The first argument is the number of the script object's handle, kept so that a test can
        // call the proxy as Java would and so that Disable can free it.
        world.proxies.push_back(values[0].j);
        return Make(Kind::Object, {}, values[1].l);
    }
    return nullptr;
}

ScriptingStringPtr CallStringMethod(void* obj, void* methodID, ScriptingArrayPtr args)
{
    const std::string name = MethodName(methodID);
    Record("CallStringMethod", name, args);
    Entity* object = Find(obj);
    if (!State().enabled || object == nullptr)
        return Inert::CallStringMethod(obj, methodID, args);
    // On a class object getName gives the name of the class it refers to. Every other string
    // method returns the entity's own text, which for an exception is the text it was set up with.
    if (name == "getName" && object->kind == Kind::ClassObject && Find(object->cls) != nullptr)
        return ScriptingStringNew(Dotted(Find(object->cls)->text).c_str());
    return ScriptingStringNew(object->text.c_str());
}

// The stack-trace text of each exception, by its handle.
std::map<void*, std::string>& Traces()
{
    // Kept outside World, so assigning a fresh World does not empty it.
    static std::map<void*, std::string> s_Traces;
    return s_Traces;
}

ScriptingStringPtr CallStaticStringMethod(void* clazz, void* methodID, ScriptingArrayPtr args)
{
    const std::string name = MethodName(methodID);
    Record("CallStaticStringMethod", name, args);
    if (!State().enabled || args == nullptr || args->GetLength() < 1)
        return Inert::CallStaticStringMethod(clazz, methodID, args);
    const auto* values = reinterpret_cast<const ScriptingJvalue*>(args->GetData());
    // The method's name is not looked at: a static string call is taken as a request for the trace
    // of its first argument. A handle without a trace gives an empty string.
    return ScriptingStringNew(Traces()[values[0].l].c_str());
}

void CallStaticVoidMethod(void* clazz, void* methodID, ScriptingArrayPtr args)
{
    const std::string name = MethodName(methodID);
    Record("CallStaticVoidMethod", name, args);
    // Only the report of a failed proxy call is handled here, recognised by its name and its three
    // arguments: the proxy, the handle of the script exception and the method-not-found flag.
    if (!State().enabled || name != "setNativeExceptionOnProxy" || args == nullptr || args->GetLength() != 3)
        return Inert::CallStaticVoidMethod(clazz, methodID, args);
    const auto* values = reinterpret_cast<const ScriptingJvalue*>(args->GetData());
    const auto handle = static_cast<ScriptRuntime::GCHandleNumber>(values[1].j);
    // The exception is read before its handle is freed below, and its class name and message are
    // copied, so the report does not depend on the object staying alive.
    auto* exception = static_cast<System::Exception*>(ScriptRuntime::GetHandleTarget(handle));
    Report report;
    // A handle without a target still produces a report, with both texts empty.
    if (exception != nullptr)
    {
        report.exceptionClass = exception->GetClass()->GetFullName();
        report.message = TextOf(exception->GetMessage().Get());
    }
    report.methodNotFound = values[2].z;
    State().reports.push_back(report);
    // Receiving the report includes taking over the exception's handle, so it is released here.
    ScriptRuntime::FreeHandle(handle);
}

template <auto Function> void Put(const char* method)
{
    // Must equal the binding's full name, for example "QuarnEngine.AndroidJNI::FindClass". The
    // function's type is lost in the cast below, so a hand-written replacement has to keep the
    // native's exact signature.
    std::string name = std::string("QuarnEngine.AndroidJNI::") + method;
    ScriptRuntime::RuntimeAddInternalCall(name.c_str(), reinterpret_cast<const void*>(Function));
}

// Pass-throughs and own functions differ only in what is registered; the script name comes from
// the same token in both, so the two cannot drift apart.
#define QUARN_PASS(Name) Put<&Pass<&Inert::Name, k##Name>::Call>(#Name)
#define QUARN_OWN(Name) Put<&Name>(#Name)
} // namespace

void Install()
{
    // A native is registered as its own function where the Java world has an answer or an effect,
    // and as a pass-through where logging is enough. One left out of this list would not appear in
    // the log.
    QUARN_PASS(CallBooleanMethod);
    QUARN_PASS(CallStaticBooleanMethod);
    QUARN_PASS(FromBooleanArray);
    QUARN_PASS(FromByteArray);
    QUARN_PASS(CallCharMethod);
    QUARN_PASS(CallStaticCharMethod);
    QUARN_PASS(FromCharArray);
    QUARN_PASS(CallDoubleMethod);
    QUARN_PASS(CallStaticDoubleMethod);
    QUARN_PASS(FromDoubleArray);
    QUARN_PASS(CallShortMethod);
    QUARN_PASS(CallStaticShortMethod);
    QUARN_PASS(FromShortArray);
    QUARN_PASS(CallIntMethod);
    QUARN_PASS(CallStaticIntMethod);
    QUARN_OWN(GetArrayLength);
    QUARN_PASS(FromIntArray);
    QUARN_PASS(CallLongMethod);
    QUARN_PASS(CallStaticLongMethod);
    QUARN_PASS(FromLongArray);
    QUARN_OWN(CallObjectMethod);
    QUARN_OWN(CallStaticObjectMethod);
    QUARN_OWN(ExceptionOccurred);
    QUARN_OWN(FindClass);
    QUARN_OWN(FromReflectedMethod);
    QUARN_OWN(GetMethodID);
    QUARN_OWN(GetObjectArrayElement);
    QUARN_OWN(GetObjectClass);
    QUARN_OWN(GetStaticMethodID);
    QUARN_OWN(NewGlobalRef);
    QUARN_OWN(NewLocalRef);
    QUARN_OWN(NewObject);
    // Stays inert with the world enabled, as SetObjectArrayElement does, so an array built element
    // by element is not an entity of this world.
    QUARN_PASS(NewObjectArray);
    QUARN_OWN(NewStringFromStr);
    QUARN_OWN(NewWeakGlobalRef);
    QUARN_PASS(ToBooleanArray);
    QUARN_PASS(ToByteArray);
    QUARN_PASS(ToCharArray);
    QUARN_PASS(ToDoubleArray);
    QUARN_PASS(ToFloatArray);
    QUARN_PASS(ToIntArray);
    QUARN_PASS(ToLongArray);
    QUARN_OWN(ToObjectArray);
    QUARN_PASS(ToSByteArray);
    QUARN_PASS(ToShortArray);
    QUARN_PASS(CallSByteMethod);
    QUARN_PASS(CallStaticSByteMethod);
    QUARN_PASS(FromSByteArray);
    QUARN_PASS(CallFloatMethod);
    QUARN_PASS(CallStaticFloatMethod);
    QUARN_PASS(FromFloatArray);
    QUARN_OWN(CallStaticStringMethod);
    QUARN_OWN(CallStringMethod);
    QUARN_OWN(GetStringChars);
    QUARN_OWN(CallStaticVoidMethod);
    QUARN_OWN(DeleteGlobalRef);
    QUARN_OWN(DeleteLocalRef);
    QUARN_OWN(DeleteWeakGlobalRef);
    QUARN_OWN(ExceptionClear);
    QUARN_PASS(SetObjectArrayElement);
}

#undef QUARN_PASS
#undef QUARN_OWN

void Enable()
{
    // Starts from an empty world, so failure settings, pending exceptions and objects have to be
    // set up after Enable, not before.
    Disable();
    State().enabled = true;
}

void Disable()
{
    World& world = State();
    // Freed before the world is replaced, because the list of handles is lost with it.
    for (int64_t handle : world.proxies)
        ScriptRuntime::FreeHandle(static_cast<ScriptRuntime::GCHandleNumber>(handle));
    world = World{};
    // Handle numbers start again at 0x1000, so a trace left here could attach itself to an
    // unrelated exception of the next world.
    Traces().clear();
}

const std::vector<Call>& Calls()
{
    // Refers to the live log: entries and pointers into it are valid only until the next recorded
    // call, ClearCalls or reset.
    return State().calls;
}

std::vector<std::string> Methods()
{
    // A copy of the names in call order, which later calls do not change.
    std::vector<std::string> methods;
    for (const Call& call : State().calls)
        methods.push_back(call.method);
    return methods;
}

void ClearCalls()
{
    // Empties the log only. Classes, objects, proxy handles and reports stay, so a test can do its
    // set-up first and then count from zero.
    State().calls.clear();
}

// Works only after Enable, since a disabled world asks the inert native instead. The text is what
// the exception's string methods return, and the trace is what the static string call returns for
// its handle.
void SetPendingException(const std::string& text, const std::string& trace)
{
    void* exception = Make(Kind::Exception, text, ClassNamed("java/lang/RuntimeException"));
    Traces()[exception] = trace;
    State().pending = exception;
}

bool HasPendingException()
{
    return State().pending != nullptr;
}

void FailReflectedLookups(bool directLookupFinds)
{
    // There is no call to turn this off again; Enable or Disable resets it.
    State().failReflected = true;
    State().directFinds = directLookupFinds;
}

void* ClassHandle(const std::string& name)
{
    // The same handle that the bridge's own FindClass gets for this name, whichever of the two
    // asks first.
    return ClassNamed(name);
}

void* NewJavaObject(const std::string& className)
{
    // Made without a constructor call and without a log entry, so preparing objects does not
    // disturb the counts.
    return Make(Kind::Object, {}, ClassNamed(className));
}

const std::vector<int64_t>& ProxyHandles()
{
    return State().proxies;
}

void* CallProxy(int64_t proxyHandle, const std::string& method, const std::vector<void*>& args)
{
    // The handle must still be alive, so proxies can be called only before the world they were
    // made in is reset.
    auto* proxy = static_cast<QuarnEngine::AndroidJavaInterfaceProxy*>(
        ScriptRuntime::GetHandleTarget(static_cast<ScriptRuntime::GCHandleNumber>(proxyHandle)));
    void* name = Make(Kind::String, method, ClassNamed("java/lang/String"));
    void* array = Make(Kind::Array, {}, ClassNamed("[Ljava/lang/Object;"));
    // The array was made just above, so the lookup cannot give null. Null entries in args are kept
    // and reach the script as null arguments.
    Find(array)->elements = args;
    // Enters the bridge where a real Java call would. The result is the raw Java handle, null for
    // a void method as well as for a failed call; only Reports tells these apart.
    return QuarnEngine::_AndroidJNIHelper::InvokeProxyMethod(ScriptRuntime::Ref<QuarnEngine::AndroidJavaInterfaceProxy>(proxy),
                                                             name, array);
}

const std::vector<Report>& Reports()
{
    return State().reports;
}
} // namespace AndroidJNITests::RecordingJNI
