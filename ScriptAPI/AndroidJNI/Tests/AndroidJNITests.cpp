// The script side of the Java bridge over the inert natives of this build and over a recording Java
// side: raw and checked calls with the exception check, references, signatures, argument and array
// conversion, the reflected lookups with their fall-back, proxies called by Java, tasks and boxing.
#include "Generated/ScriptBindingRegistration.h"
#include "Modules/AndroidJNI/Generated/AndroidJNIScriptingClasses.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "ScriptAPI/AndroidJNI/AndroidJava.h"
#include "ScriptAPI/AndroidJNI/AndroidJavaProxy.h"
#include "ScriptAPI/AndroidJNI/Tests/AndroidJNITestScripts.h"
#include "ScriptAPI/AndroidJNI/Tests/RecordingJNI.h"
#include "StandIns/ScriptRuntime/Boxing.h"
#include "StandIns/ScriptRuntime/SystemType.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace AndroidJNITests
{
using namespace QuarnEngine;
using ScriptAPIFixtures::RaisedBy;
using ScriptRuntime::Box;
using ScriptRuntime::New;
using ScriptRuntime::Ref;
using ScriptRuntime::TypeOf;

namespace
{
// Gives null a marker of its own, so that a test can tell a null script string from an empty one:
// the inert string natives are expected to give "", which "<null>" would not match.
std::string Text(const Ref<System::String>& text)
{
    return text.IsNull() ? std::string("<null>") : text->ToUtf8();
}

Ref<System::String> Str(const char* text)
{
    return System::String::FromUtf8(text);
}

// Builds the object[] the bridge's calls take. Values must already be boxed or be script objects;
// an empty Ref stays as a null element, and an empty list gives an array of length zero rather
// than a null one.
Ref<ObjectArray> Args(std::vector<Ref<System::Object>> values)
{
    Ref<ObjectArray> args = ObjectArray::New(static_cast<int32_t>(values.size()));
    for (size_t i = 0; i < values.size(); ++i)
        (*args)[static_cast<int32_t>(i)] = values[i];
    return args;
}

// Each test starts from a fresh Java side, inert unless the test enables the recording one.
class JavaBridgeTest : public testing::Test
{
protected:
    // The world goes first and the bridge's class state after it, so that ids found in an earlier
    // test's world are not carried into this one.
    void SetUp() override
    {
        RecordingJNI::Disable();
        AndroidJavaReflection::ResetClassState();
    }
    // Repeats the set-up, so that nothing reaches a later test of another fixture in the same
    // binary. Disable also frees the script handles of the proxies this test made.
    void TearDown() override
    {
        RecordingJNI::Disable();
        AndroidJavaReflection::ResetClassState();
    }
    // Switches to the answering Java world. The class state is reset once more after Enable
    // because handle numbers start over in the new world, so an id kept from the old one could
    // name a different class or method. Call it before making any wrapper, since existing handles
    // mean nothing afterwards.
    static void UseRecordingJava()
    {
        RecordingJNI::Enable();
        AndroidJavaReflection::ResetClassState();
    }
    // Counts the entries since the last ClearCalls or change of world. Names are compared whole,
    // so "CallObjectMethod" does not count "CallStaticObjectMethod".
    static size_t Count(const std::string& method)
    {
        const std::vector<std::string> methods = RecordingJNI::Methods();
        return static_cast<size_t>(std::count(methods.begin(), methods.end(), method));
    }
};
} // namespace

// Each case checks two things at once: that the script call gives the zero of its result type, and
// that it reaches exactly one native of the expected name.
TEST_F(JavaBridgeTest, InertNativesGiveTheirResultTypesZero)
{
    struct Case
    {
        const char* call;
        // Holds the whole comparison, so that calls of different result types fit one table.
        std::function<bool()> inert;
    };
    // The name is the native's, which can differ from the script method's: AndroidJNI::NewString
    // arrives as NewStringFromStr.
    const Case cases[] = {
        {"FindClass", [] { return AndroidJNI::FindClass(Str("java/lang/String")) == nullptr; }},
        {"GetStringChars", [] { return Text(AndroidJNI::GetStringChars(nullptr)) == ""; }},
        {"CallStringMethod", [] { return Text(AndroidJNI::CallStringMethod(nullptr, nullptr, JValueArray::New(0))) == ""; }},
        {"CallStaticStringMethod",
         [] { return Text(AndroidJNI::CallStaticStringMethod(nullptr, nullptr, JValueArray::New(0))) == ""; }},
        {"FromIntArray", [] { return AndroidJNI::FromIntArray(nullptr).IsNull(); }},
        {"CallIntMethod", [] { return AndroidJNI::CallIntMethod(nullptr, nullptr, JValueArray::New(0)) == 0; }},
        {"CallBooleanMethod", [] { return !AndroidJNI::CallBooleanMethod(nullptr, nullptr, JValueArray::New(0)); }},
        {"CallDoubleMethod", [] { return AndroidJNI::CallDoubleMethod(nullptr, nullptr, JValueArray::New(0)) == 0.0; }},
        {"NewStringFromStr", [] { return AndroidJNI::NewString(Str("text")) == nullptr; }},
        {"CallStaticVoidMethod",
         [] {
             // A void call has no result to compare, so the case passes by returning and only the
             // logged name is really tested.
             AndroidJNI::CallStaticVoidMethod(nullptr, nullptr, JValueArray::New(0));
             return true;
         }},
    };
    for (const Case& c : cases)
    {
        // The whole log is compared below, so an entry left from the previous case would break the
        // one-element match.
        RecordingJNI::ClearCalls();
        EXPECT_TRUE(c.inert()) << c.call;
        EXPECT_EQ(RecordingJNI::Methods(), std::vector<std::string>{c.call}) << "one native call";
    }

    RecordingJNI::ClearCalls();
    // With nothing pending the check asks once and stops. An ExceptionClear or a class lookup
    // after it would appear as a second entry.
    AndroidJNIChecked::CheckException();
    EXPECT_EQ(RecordingJNI::Methods(), std::vector<std::string>{"ExceptionOccurred"}) << "returns at its first step";
}

// A null handle has to be dropped on the script side: four deletes and two disposals together
// leave the log empty.
TEST_F(JavaBridgeTest, HandleZeroMakesNoNativeCall)
{
    AndroidJNI::DeleteLocalRef(nullptr);
    AndroidJNIChecked::DeleteLocalRef(nullptr);
    AndroidJNIChecked::DeleteGlobalRef(nullptr);
    AndroidJNIChecked::DeleteWeakGlobalRef(nullptr);
    Ref<GlobalJavaRef> none = New<GlobalJavaRef>(nullptr);
    none->Dispose();
    // A second disposal must do no more than the first, since a wrapper can be disposed by more
    // than one path.
    none->Dispose();
    EXPECT_TRUE(RecordingJNI::Methods().empty());
    EXPECT_TRUE(none->m_Disposed);
    // A missing GlobalJavaRef object raises instead of converting to handle zero, so it cannot
    // pass for a reference to a Java null.
    EXPECT_EQ(RaisedBy([] { GlobalJavaRef::op_Implicit(nullptr); }).className, "NullReferenceException");
}

// Without a Java side the constructor still succeeds. The wrapper gets both reference objects,
// each around a null handle, so calls go through and give 0 or a null wrapper. Disposal is a
// different state: the raw object can then no longer be read and asking for it raises.
TEST_F(JavaBridgeTest, InertInstancesHoldNullReferencesAndCallsGiveZero)
{
    Ref<AndroidJavaInstance> instance = New<AndroidJavaInstance>(Str("java.lang.StringBuilder"), Ref<ObjectArray>());
    ASSERT_FALSE(instance->m_ObjectRef.IsNull());
    ASSERT_FALSE(instance->m_ClassRef.IsNull());
    EXPECT_EQ(instance->GetRawObject(), nullptr);
    EXPECT_EQ(instance->GetRawClass(), nullptr);
    EXPECT_EQ(instance->Call<int32_t>(Str("length"), Args({})), 0);
    EXPECT_TRUE(instance->Call<Ref<AndroidJavaInstance>>(Str("reverse"), Args({})).IsNull());
    instance->Dispose();
    EXPECT_EQ(RaisedBy([&] { instance->GetRawObject(); }).className, "NullReferenceException");

    Ref<AndroidJavaInterfaceProxy> proxy = New<AndroidJNITestScripts::ListenerProxy>();
    EXPECT_EQ(proxy->GetRawProxy(), nullptr);
    EXPECT_EQ(proxy->GetRawProxy(), nullptr);
    // A null proxy object is not remembered, so each GetRawProxy tries again. Two calls show that
    // a failed attempt leaves no weak reference behind.
    EXPECT_EQ(proxy->m_WeakProxy, nullptr);
}

TEST_F(JavaBridgeTest, EveryBindingRowHasANativeOfItsOwn)
{
    const std::string prefix = "QuarnEngine.AndroidJNI::";
    std::set<const void*> natives;
    size_t rows = 0;
    for (size_t i = 0; i < GetScriptBindingRowCount(); ++i)
    {
        const ScriptBindingRow& row = GetScriptBindingRows()[i];
        // Searching backwards from position 0 can match only at the start of the name, which makes
        // this a starts-with test.
        if (std::string(row.name).rfind(prefix, 0) != 0)
            continue;
        ++rows;
        EXPECT_NE(row.native, nullptr) << row.name;
        natives.insert(row.native);
    }
    // A fixed count, so a binding row added or removed has to be followed here and in
    // RecordingJNI::Install, which registers sixty names as well.
    EXPECT_EQ(rows, 60u);
    // The set drops duplicates, so equal sizes mean that no two rows share one native.
    EXPECT_EQ(natives.size(), rows);
}

TEST_F(JavaBridgeTest, JvalueMembersOverlap)
{
    jvalue value{};
    value.j = 0;
    // The members share storage, so this writes the low four bytes only: -2 is 0xFFFFFFFE there,
    // while the upper half keeps the zero written through j. No sign extension takes place, and
    // the checks below assume a little-endian machine.
    value.i = -2;
    EXPECT_EQ(value.j & 0xFFFFFFFF, 0xFFFFFFFE);
    EXPECT_EQ(value.j >> 32, 0);
    EXPECT_EQ(sizeof(jvalue), 8u);
}

// A type object is described as the type it names, other values by their own type, and null as
// java.lang.Object. An argument array gives a whole method signature, ending in V unless a result
// type is asked for.
TEST_F(JavaBridgeTest, SignaturesOfScriptValues)
{
    struct Case
    {
        const char* what;
        Ref<System::String> signature;
        const char* expected;
    };
    // Its one element is null, so the signature expected below comes from the array's type and not
    // from its contents.
    Ref<System::Array<AndroidJavaInstance>> objects = System::Array<AndroidJavaInstance>::New(1);
    const Case cases[] = {
        {"int[]", _AndroidJNIHelper::SignatureOf(Ref<System::Object>(TypeOf<System::Array<int32_t>>())), "[I"},
        {"an int value", _AndroidJNIHelper::SignatureOf(Box(int32_t{4})), "I"},
        {"a bool value", _AndroidJNIHelper::SignatureOf(Box(true)), "Z"},
        {"a string", _AndroidJNIHelper::SignatureOf(Ref<System::Object>(Str("x"))), "Ljava/lang/String;"},
        {"null", _AndroidJNIHelper::SignatureOf(Ref<System::Object>()), "Ljava/lang/Object;"},
        {"AndroidJavaInstance[]", _AndroidJNIHelper::SignatureOf(Ref<System::Object>(objects)), "[Ljava/lang/Object;"},
        {"AndroidJavaInstance[][]",
         _AndroidJNIHelper::SignatureOf(Ref<System::Object>(TypeOf<System::Array<System::Array<AndroidJavaInstance>>>())),
         "[[Ljava/lang/Object;"},
        {"string[][]", _AndroidJNIHelper::SignatureOf(Ref<System::Object>(TypeOf<System::Array<System::Array<System::String>>>())),
         "[[Ljava/lang/String;"},
        {"AndroidJavaType", _AndroidJNIHelper::SignatureOf(Ref<System::Object>(TypeOf<AndroidJavaType>())), "Ljava/lang/Class;"},
        {"a task", _AndroidJNIHelper::SignatureOf(Ref<System::Object>(TypeOf<AndroidJavaTask>())), "Ljava/lang/Runnable;"},
        {"a constructor of a null argument array", _AndroidJNIHelper::SignatureOf(ObjectArray::New(1)), "(Ljava/lang/Object;)V"},
        {"a constructor (string, bool, long)",
         _AndroidJNIHelper::SignatureOf(Args({Str("a"), Box(false), Box(int64_t{7})})), "(Ljava/lang/String;ZJ)V"},
        {"a method giving a string", _AndroidJNIHelper::SignatureFor<Ref<System::String>>(Args({Box(1.5f)})),
         "(F)Ljava/lang/String;"},
        {"a method giving double[]", AndroidJNIHelper::GetSignature<Ref<System::Array<double>>>(Args({})), "()[D"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(c.signature), c.expected) << c.what;

    // Java has only arrays of arrays, so rank 2 is refused, while the nested string[][] above is
    // accepted and gains one bracket for each level.
    const auto rank = RaisedBy([] { _AndroidJNIHelper::ArraySignatureOf(TypeOf<int32_t>(), 2); });
    EXPECT_EQ(rank.className, "Exception");
    EXPECT_EQ(rank.message, "JNI: System.Array in n dimensions is not allowed");
    // The message has to name the script type, since that is what tells a caller which argument
    // was refused.
    const auto unknown = RaisedBy([] { _AndroidJNIHelper::SignatureOf(Ref<System::Object>(New<GlobalJavaRef>(nullptr))); });
    EXPECT_EQ(unknown.className, "Exception");
    EXPECT_NE(unknown.message.find("QuarnEngine.GlobalJavaRef"), std::string::npos) << unknown.message;
}

TEST_F(JavaBridgeTest, ArgumentsBecomeJvaluesAndTheirLocalReferencesAreReleased)
{
    UseRecordingJava();
    void* object = RecordingJNI::NewJavaObject("java/lang/Object");
    Ref<AndroidJavaInstance> instance = New<AndroidJavaInstance>(object);
    // Covers a different conversion in each slot. The null keeps its place, so the arguments after
    // it do not shift. 200 does not fit Java's signed byte and arrives as 200 - 256 = -56.
    Ref<ObjectArray> args = Args({Box(int32_t{-3}), Box(true), Box(uint8_t{200}), Box(char16_t{u'x'}), Ref<System::Object>(),
                                  Str("s"), instance, Box(2.5)});
    Ref<JValueArray> jni = _AndroidJNIHelper::ToJniArguments(args);
    ASSERT_EQ(jni->Length(), 8);
    EXPECT_EQ((*jni)[0].i, -3);
    EXPECT_TRUE((*jni)[1].z);
    EXPECT_EQ((*jni)[2].b, static_cast<int8_t>(200));
    EXPECT_EQ((*jni)[3].c, u'x');
    EXPECT_EQ((*jni)[4].l, nullptr);
    EXPECT_NE((*jni)[5].l, nullptr) << "a new Java string";
    // The wrapper's own handle is passed. It equals the handle the wrapper was made from because
    // references on the recording side return the handle they are given.
    EXPECT_EQ((*jni)[6].l, object);
    EXPECT_EQ((*jni)[7].d, 2.5);
    RecordingJNI::ClearCalls();
    // Needs the script arguments beside the jvalues to know which references the conversion made.
    // The string's is new and must go; the wrapper's still belongs to the wrapper, which would be
    // left with a dead handle if it were deleted here.
    _AndroidJNIHelper::ReleaseJniArguments(args, jni);
    EXPECT_EQ(RecordingJNI::Methods(), std::vector<std::string>{"DeleteLocalRef"}) << "only the string's";

    const auto unsupported = RaisedBy([] { _AndroidJNIHelper::ToJniArguments(Args({New<GlobalJavaRef>(nullptr)})); });
    EXPECT_EQ(unsupported.className, "Exception");
    EXPECT_NE(unsupported.message.find("QuarnEngine.GlobalJavaRef"), std::string::npos);
    // A null argument array is an error, unlike an empty one, which the calls in the other tests
    // pass for a method without parameters.
    EXPECT_EQ(RaisedBy([] { _AndroidJNIHelper::ToJniArguments(Ref<ObjectArray>()); }).className,
              "NullReferenceException");
}

TEST_F(JavaBridgeTest, ObjectArraysTakeTheCommonElementClass)
{
    UseRecordingJava();
    Ref<AndroidJavaInstance> a1 = New<AndroidJavaInstance>(RecordingJNI::NewJavaObject("com/example/A"));
    Ref<AndroidJavaInstance> a2 = New<AndroidJavaInstance>(RecordingJNI::NewJavaObject("com/example/A"));
    Ref<AndroidJavaInstance> b = New<AndroidJavaInstance>(RecordingJNI::NewJavaObject("com/example/B"));
    auto elementClassOf = [](std::vector<Ref<AndroidJavaInstance>> elements) {
        Ref<System::Array<AndroidJavaInstance>> array =
            System::Array<AndroidJavaInstance>::New(static_cast<int32_t>(elements.size()));
        for (size_t i = 0; i < elements.size(); ++i)
            (*array)[static_cast<int32_t>(i)] = elements[i];
        // Drops the calls of the previous conversion, since the loop below returns the first
        // ToObjectArray it meets.
        RecordingJNI::ClearCalls();
        _AndroidJNIHelper::ArrayToJava(Ref<System::Object>(array));
        for (const RecordingJNI::Call& call : RecordingJNI::Calls())
            if (call.method == "ToObjectArray")
                return call.text;
        return std::string("<none>");
    };
    // The second A comes after B on purpose: once two classes differ the element class stays
    // java.lang.Object, and a later match with the first element must not bring A back.
    EXPECT_EQ(elementClassOf({a1, b, a2}), "java/lang/Object");
    // A null element has no class and is passed over, so it does not force the array to
    // java.lang.Object.
    EXPECT_EQ(elementClassOf({a1, nullptr, a2}), "com/example/A");

    const auto unsupported = RaisedBy([] {
        _AndroidJNIHelper::ArrayToJava(Ref<System::Object>(System::Array<GlobalJavaRef>::New(1)));
    });
    EXPECT_EQ(unsupported.className, "Exception");
    EXPECT_NE(unsupported.message.find("QuarnEngine.GlobalJavaRef"), std::string::npos) << unsupported.message;
}

// Follows an exception through the check behind a checked call: it is found, cleared, turned into
// texts, and raised as a script exception carrying both texts.
TEST_F(JavaBridgeTest, APendingJavaExceptionBecomesAndroidJavaError)
{
    UseRecordingJava();
    RecordingJNI::SetPendingException("java.lang.IllegalStateException: closed", "\tat Foo.bar(Foo.java:3)\n");
    // The checks inside the handler run only if something is raised, so the flag catches a call
    // that returns normally.
    bool raised = false;
    try
    {
        // The recording FindClass itself succeeds and returns a handle; the raise comes from the
        // exception set beforehand.
        AndroidJNIChecked::FindClass(Str("com/example/Foo"));
    }
    catch (const ScriptRuntime::ManagedException& e)
    {
        raised = true;
        auto* error = e.As<AndroidJavaError>();
        ASSERT_NE(error, nullptr) << e.Get()->GetClass()->GetFullName();
        EXPECT_EQ(Text(error->GetMessage()), "java.lang.IllegalStateException: closed");
        EXPECT_EQ(Text(error->get_JavaStackTrace()), "\tat Foo.bar(Foo.java:3)\n");
        // Only the start is compared, because the script's own frames follow the Java trace and
        // vary with the build.
        EXPECT_EQ(Text(error->get_StackTrace()).rfind("\tat Foo.bar(Foo.java:3)\n", 0), 0u) << "the Java trace first";
    }
    EXPECT_TRUE(raised);
    EXPECT_FALSE(RecordingJNI::HasPendingException());
    // The local references taken while reading the exception must be released before the raise, as
    // no caller gets hold of them afterwards.
    EXPECT_EQ(Count("DeleteLocalRef"), 3u) << "the exception and both classes";
}

TEST_F(JavaBridgeTest, AFailedReflectedLookupFallsBackToTheDirectOne)
{
    UseRecordingJava();
    // Makes the helper's reflected lookup leave an exception pending while the direct GetMethodID
    // still finds the method. The lookup as a whole must then succeed without raising.
    RecordingJNI::FailReflectedLookups(true);
    void* cls = RecordingJNI::ClassHandle("com/example/Foo");
    RecordingJNI::ClearCalls();
    void* id = _AndroidJNIHelper::MethodIdFor(cls, Str("run"), Str("()V"), false);
    EXPECT_NE(id, nullptr);
    const std::vector<std::string> methods = RecordingJNI::Methods();
    // The second search starts from this call, so a GetMethodID recorded before it does not count
    // as the fall-back.
    auto reflected = std::find(methods.begin(), methods.end(), "CallStaticObjectMethod");
    ASSERT_NE(reflected, methods.end());
    EXPECT_NE(std::find(reflected, methods.end(), "GetMethodID"), methods.end()) << "the direct lookup after";

    // Starts a fresh world, which also drops the failure setting, so the setting has to be made
    // again after it. The class handle is asked for anew for the same reason.
    RecordingJNI::Enable();
    AndroidJavaReflection::ResetClassState();
    RecordingJNI::FailReflectedLookups(false);
    const auto first = RaisedBy([] {
        _AndroidJNIHelper::ConstructorIdFor(RecordingJNI::ClassHandle("com/example/Foo"), Str("()V"));
    });
    EXPECT_EQ(first.className, "AndroidJavaError");
    // With both lookups failing, the direct one returns null without setting an exception. The
    // text therefore shows that the exception of the reflected lookup was kept through the
    // fall-back and raised at the end.
    EXPECT_EQ(first.message, "java.lang.NoSuchMethodError: getConstructorID") << "the first exception";
}

TEST_F(JavaBridgeTest, CallsPickTheirNativeByResultTypeAndANullObjectIsNull)
{
    UseRecordingJava();
    // The dotted name reaches FindClass with slashes. That is why the class handle compared below
    // is the one of "com/example/Foo".
    Ref<AndroidJavaInstance> instance = New<AndroidJavaInstance>(Str("com.example.Foo"), Args({Box(int32_t{1})}));
    EXPECT_NE(instance->GetRawObject(), nullptr);
    EXPECT_EQ(instance->GetRawClass(), RecordingJNI::ClassHandle("com/example/Foo"));
    RecordingJNI::ClearCalls();
    // The recording side answers null to an object method it does not know, and the bridge must
    // hand that on as a null wrapper, not as a wrapper around a null handle.
    EXPECT_TRUE(instance->Call<Ref<AndroidJavaInstance>>(Str("next"), Args({})).IsNull());
    EXPECT_EQ(Count("CallObjectMethod"), 1u);
    instance->CallStatic<int64_t>(Str("count"), Args({}));
    EXPECT_EQ(Count("CallStaticLongMethod"), 1u);
    // Java's byte is signed, so the script's unsigned byte goes through the SByte native as well.
    instance->Call<uint8_t>(Str("octet"), Args({}));
    EXPECT_EQ(Count("CallSByteMethod"), 1u);
}

TEST_F(JavaBridgeTest, JavaCallsReachTheProxyMethodByNameAndArgumentTypes)
{
    UseRecordingJava();
    Ref<AndroidJNITestScripts::ListenerProxy> proxy = New<AndroidJNITestScripts::ListenerProxy>();
    void* javaProxy = proxy->GetRawProxy();
    ASSERT_NE(javaProxy, nullptr);
    // Equal only because a weak reference has the handle of its object on the recording side.
    EXPECT_EQ(proxy->m_WeakProxy, javaProxy);
    ASSERT_EQ(RecordingJNI::ProxyHandles().size(), 1u);
    // The number the proxy passed to Java to be called back by. It stands for the script object
    // and is valid until the world is reset.
    const int64_t handle = RecordingJNI::ProxyHandles()[0];

    // The list holds one null argument, not zero arguments. A null has no type to match by, so the
    // lookup takes it as an AndroidJavaInstance.
    EXPECT_EQ(RecordingJNI::CallProxy(handle, "onObject", {nullptr}), nullptr);
    EXPECT_EQ(proxy->m_ObjectCalls, 1) << "a null Java argument finds the AndroidJavaInstance parameter";
    EXPECT_TRUE(proxy->m_LastObjectWasNull);

    // A missing method does not raise into the caller: Java gets null, and the failure travels as
    // a report marked methodNotFound.
    EXPECT_EQ(RecordingJNI::CallProxy(handle, "onMissing", {}), nullptr);
    ASSERT_EQ(RecordingJNI::Reports().size(), 1u);
    EXPECT_TRUE(RecordingJNI::Reports()[0].methodNotFound);
    EXPECT_NE(RecordingJNI::Reports()[0].message.find("ListenerProxy.onMissing()"), std::string::npos)
        << RecordingJNI::Reports()[0].message;

    EXPECT_EQ(RecordingJNI::CallProxy(handle, "onFail", {}), nullptr);
    ASSERT_EQ(RecordingJNI::Reports().size(), 2u);
    EXPECT_FALSE(RecordingJNI::Reports()[1].methodNotFound);
    // The method was found and threw, so the report carries the reflection wrapper around the
    // InvalidOperationException raised in onFail, and the flag is false.
    EXPECT_EQ(RecordingJNI::Reports()[1].exceptionClass, "System.Reflection.TargetInvocationException");
}

TEST_F(JavaBridgeTest, BoxingGivesJavaWrappers)
{
    UseRecordingJava();
    RecordingJNI::ClearCalls();
    Ref<AndroidJavaInstance> boxed = _AndroidJNIHelper::BoxToJava(Box(uint8_t{200}));
    ASSERT_FALSE(boxed.IsNull());
    EXPECT_EQ(boxed->GetRawClass(), RecordingJNI::ClassHandle("java/lang/Byte"));
    // Points into the call log, which moves when it grows, so it has to be read before the next
    // bridge call.
    const RecordingJNI::Call* made = nullptr;
    for (const RecordingJNI::Call& call : RecordingJNI::Calls())
        if (call.method == "NewObject")
            made = &call;
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(made->args.size(), 1u);
    // Only the low byte of the word belongs to the byte argument. 200 is 0xC8, which reads as 200
    // - 256 = -56 when signed.
    EXPECT_EQ(static_cast<int8_t>(made->args[0] & 0xFF), static_cast<int8_t>(-56)) << "reinterpreted as signed";

    Ref<AndroidJavaInstance> instance = New<AndroidJavaInstance>(RecordingJNI::NewJavaObject("com/example/A"));
    // A wrapper is already a Java object, so the same script object comes back and no second
    // reference is made.
    EXPECT_EQ(_AndroidJNIHelper::BoxToJava(instance).Get(), instance.Get());

    Ref<AndroidJNITestScripts::ListenerProxy> proxy = New<AndroidJNITestScripts::ListenerProxy>();
    Ref<AndroidJavaInstance> wrapper = _AndroidJNIHelper::BoxToJava(proxy);
    ASSERT_FALSE(wrapper.IsNull());
    EXPECT_NE(wrapper->GetRawObject(), nullptr);
    EXPECT_EQ(wrapper->GetRawObject(), proxy->m_WeakProxy) << "a new wrapper of the proxy's Java object";

    // The handle is a class itself, so its Java class is java.lang.Class, and unboxing gives the
    // type wrapper instead of a plain instance.
    Ref<AndroidJavaInstance> classObject = New<AndroidJavaInstance>(RecordingJNI::ClassHandle("com/example/A"));
    EXPECT_TRUE(ScriptRuntime::Is<AndroidJavaType>(_AndroidJNIHelper::UnboxFromJava(classObject)));
}

namespace
{
// Needs the fixture that loads the module's image, since the table finds its classes by name in
// that image.
class JavaBridgeClassTableTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    JavaBridgeClassTableTest() : ScriptAPIFixture({"QuarnEngine.AndroidJNIModule.dll"}) {}
};
} // namespace

TEST_F(JavaBridgeClassTableTest, FindsBothHelperClassesByName)
{
    AndroidJNIScriptingClasses* table = GetAndroidJNIScriptingClasses();
    ASSERT_NE(table, nullptr);
    // Comparing with the classes the C++ types report shows that each slot got its own class and
    // that the two similar names are not swapped.
    EXPECT_EQ(table->androidJNIHelperImpl, _AndroidJNIHelper::StaticClass());
    EXPECT_EQ(table->androidJNIHelper, AndroidJNIHelper::StaticClass());
}

TEST_F(JavaBridgeTest, ATaskRunsWhenJavaRunsTheRunnable)
{
    UseRecordingJava();
    static int s_Runs = 0;
    // The static outlives the test body, so a repeated run in one process would otherwise start
    // from 1.
    s_Runs = 0;
    Ref<AndroidJavaTask> task = AndroidJavaTask::FromLambda([] { ++s_Runs; });
    void* runnable = AndroidJNIHelper::CreateJavaRunnable(task);
    EXPECT_NE(runnable, nullptr);
    ASSERT_EQ(RecordingJNI::ProxyHandles().size(), 1u);
    // Making the runnable must not run the task; the count changes only when Java calls back.
    EXPECT_EQ(s_Runs, 0);
    // Goes the whole way a Java thread's call would: the handle leads to the task proxy, "run"
    // with no arguments finds its run method, and that runs the task.
    RecordingJNI::CallProxy(RecordingJNI::ProxyHandles()[0], "run", {});
    EXPECT_EQ(s_Runs, 1);
    EXPECT_TRUE(RecordingJNI::Reports().empty());
}
} // namespace AndroidJNITests
