/*
 * Carries the script-side analytics API over to natives bound by signature strings. An event with
 * parameters passes through a CustomEventData, which owns a native event from construction to
 * Dispose, takes the values one by one and lends its pointer to the send. The CustomEvent,
 * SendEvent and decimal Transaction calls check their required arguments before they ask whether
 * analytics is initialised, so a bad argument raises even when the service is not running. Past
 * those checks, the thin wrappers pass values straight to the natives and cast the answer to
 * AnalyticsResult.
 */
#include "ScriptAPI/Analytics/Analytics.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "StandIns/ScriptRuntime/Boxing.h"
#include "StandIns/ScriptRuntime/CorlibClasses.h"
#include "StandIns/ScriptRuntime/CorlibLibrary.h"

#include <cstdio>
#include <cstdlib>

namespace QuarnEngine::Analytics
{
namespace AnalyticsCpp
{
using namespace ScriptBindingTypes;
using ScriptRuntime::InternalCall;

// The string names the native with its parameter types, and the template argument gives the C++
// signature; the two have to be changed together, as the compiler cannot compare them. constinit
// makes the compiler reject a binding that would need code to run at start-up, so these do not
// depend on the order of static initialisation.
constinit InternalCall<QuarnEngine_Analytics_Analytics__IsInitialized> s_IsInitialized(
    "QuarnEngine.Analytics.Analytics::IsInitialized()");
constinit InternalCall<QuarnEngine_Analytics_Analytics__get_enabledInternal> s_GetEnabled(
    "QuarnEngine.Analytics.Analytics::get_enabledInternal()");
constinit InternalCall<QuarnEngine_Analytics_Analytics__get_playerOptedOutInternal> s_GetPlayerOptedOut(
    "QuarnEngine.Analytics.Analytics::get_playerOptedOutInternal()");
constinit InternalCall<QuarnEngine_Analytics_Analytics__SendCustomEvent> s_SendCustomEvent(
    "QuarnEngine.Analytics.Analytics::SendCustomEvent(System.IntPtr)");
constinit InternalCall<QuarnEngine_Analytics_Analytics__SendCustomEventName> s_SendCustomEventName(
    "QuarnEngine.Analytics.Analytics::SendCustomEventName(System.String)");
constinit InternalCall<QuarnEngine_Analytics_Analytics__Transaction> s_Transaction(
    "QuarnEngine.Analytics.Analytics::Transaction(System.String,System.Double,System.String,System.String,System.String,"
    "System.Boolean)");
// Create and Destroy are a pair: the pointer from the first is what the Add natives and
// SendCustomEvent take, until the second ends it.
constinit InternalCall<QuarnEngine_Analytics_CustomEventData__Internal_Create> s_Create(
    "QuarnEngine.Analytics.CustomEventData::Internal_Create(System.String)");
constinit InternalCall<QuarnEngine_Analytics_CustomEventData__Internal_Destroy> s_Destroy(
    "QuarnEngine.Analytics.CustomEventData::Internal_Destroy(System.IntPtr)");
constinit InternalCall<QuarnEngine_Analytics_CustomEventData__AddString> s_AddString(
    "QuarnEngine.Analytics.CustomEventData::AddString(System.IntPtr,System.String,System.String)");
constinit InternalCall<QuarnEngine_Analytics_CustomEventData__AddInt32> s_AddInt32(
    "QuarnEngine.Analytics.CustomEventData::AddInt32(System.IntPtr,System.String,System.Int32)");
constinit InternalCall<QuarnEngine_Analytics_CustomEventData__AddUInt32> s_AddUInt32(
    "QuarnEngine.Analytics.CustomEventData::AddUInt32(System.IntPtr,System.String,System.UInt32)");
constinit InternalCall<QuarnEngine_Analytics_CustomEventData__AddInt64> s_AddInt64(
    "QuarnEngine.Analytics.CustomEventData::AddInt64(System.IntPtr,System.String,System.Int64)");
constinit InternalCall<QuarnEngine_Analytics_CustomEventData__AddUInt64> s_AddUInt64(
    "QuarnEngine.Analytics.CustomEventData::AddUInt64(System.IntPtr,System.String,System.UInt64)");
constinit InternalCall<QuarnEngine_Analytics_CustomEventData__AddBool> s_AddBool(
    "QuarnEngine.Analytics.CustomEventData::AddBool(System.IntPtr,System.String,System.Boolean)");
constinit InternalCall<QuarnEngine_Analytics_CustomEventData__AddDouble> s_AddDouble(
    "QuarnEngine.Analytics.CustomEventData::AddDouble(System.IntPtr,System.String,System.Double)");

// Null and empty are refused alike, and the exception names the caller's own parameter.
void RequireText(const Ref<System::String>& text, const char* parameter)
{
    if (System::String::IsNullOrEmpty(text.Get()))
        ScriptRuntime::ThrowArgument("Cannot set a null or empty value.", parameter);
}

// The instance natives need the native event: a released one raises for the object itself.
void RequireNativeAndKey(const CustomEventData& data, const Ref<System::String>& key)
{
    // Dispose leaves a null handle, which is how a released event is recognised. This comes before
    // the key check, so when both are wrong the exception is about the object. An empty key is not
    // refused here.
    if (data.nativeHandle == nullptr)
        ScriptRuntime::ThrowArgumentNull("_quarn_self");
    if (key.IsNull())
        ScriptRuntime::ThrowArgumentNull("key");
}

// A float's decimal form keeps seven significant digits; the double nearest that decimal.
double ThroughSevenDigits(float value)
{
    // 0.1f widened directly would be 0.10000000149011612; by way of the text "0.1" it becomes the
    // double 0.1. The longest results, such as -1.234567e-38 with 13 characters, fit the buffer
    // easily.
    char text[32];
    snprintf(text, sizeof(text), "%.7g", static_cast<double>(value));
    return strtod(text, nullptr);
}

// Gives the natives an empty string object in place of null.
Ref<System::String> TextOrEmpty(const Ref<System::String>& text)
{
    return text.IsNull() ? System::String::Empty() : text;
}

// The one boxed number conversion: the integer types below 32 bits as Int32 (bytes zero-extended) but
// UInt16 as UInt32, the wider ones to the native of their own width and sign.
bool AddNumber(CustomEventData& data, const Ref<System::String>& key, System::Object* value, bool& added)
{
    using ScriptRuntime::CorlibClass;
    using ScriptRuntime::GetCorlibClass;
    // The exact class selects the branch, and raw is then read as that very type, so a cast that
    // does not match its class would read the wrong bytes. The return value says only whether the
    // object was one of these numbers; the native's own answer goes into added, which stays
    // untouched when the result is false.
    ScriptRuntime::Class* cls = value->GetClass();
    const void* raw = ScriptRuntime::UnboxAddress(value);
    if (cls == GetCorlibClass(CorlibClass::Single))
        added = data.AddDouble(key, ThroughSevenDigits(*static_cast<const float*>(raw)));
    else if (cls == GetCorlibClass(CorlibClass::Double))
        added = data.AddDouble(key, *static_cast<const double*>(raw));
    else if (cls == ScriptRuntime::ClassOf<System::Decimal>())
        added = data.AddDouble(key, System::Decimal::ToDouble(*static_cast<const System::Decimal*>(raw)));
    else if (cls == GetCorlibClass(CorlibClass::Int32))
        added = data.AddInt32(key, *static_cast<const int32_t*>(raw));
    else if (cls == GetCorlibClass(CorlibClass::UInt32))
        added = data.AddUInt32(key, *static_cast<const uint32_t*>(raw));
    else if (cls == GetCorlibClass(CorlibClass::Int64))
        added = data.AddInt64(key, *static_cast<const int64_t*>(raw));
    else if (cls == GetCorlibClass(CorlibClass::UInt64))
        added = data.AddUInt64(key, *static_cast<const uint64_t*>(raw));
    else if (cls == GetCorlibClass(CorlibClass::Int16))
        added = data.AddInt32(key, *static_cast<const int16_t*>(raw));
    else if (cls == GetCorlibClass(CorlibClass::UInt16))
        added = data.AddUInt32(key, *static_cast<const uint16_t*>(raw));
    else if (cls == GetCorlibClass(CorlibClass::SByte))
        added = data.AddInt32(key, *static_cast<const int8_t*>(raw));
    else if (cls == GetCorlibClass(CorlibClass::Byte))
        added = data.AddInt32(key, *static_cast<const uint8_t*>(raw));
    else
        return false;
    // True even when the native turned the number down, so that Add returns that answer and does
    // not try the value again as text.
    return true;
}
} // namespace AnalyticsCpp

void CustomEventData::Ctor(Ref<System::String> name)
{
    // The check comes first, so a refused name raises before a native event exists that would need
    // releasing.
    AnalyticsCpp::RequireText(name, "name");
    nativeHandle = AnalyticsCpp::s_Create(name.Get());
}

CustomEventData::~CustomEventData()
{
    // Covers events that were not disposed by hand; after an explicit Dispose this does nothing.
    Dispose();
}

void CustomEventData::Dispose()
{
    if (nativeHandle == nullptr)
        return;
    AnalyticsCpp::s_Destroy(nativeHandle);
    // Clearing the handle turns a second Dispose into a no-op and makes later Add calls raise
    // instead of using a destroyed event.
    nativeHandle = nullptr;
}

bool CustomEventData::AddString(Ref<System::String> key, Ref<System::String> value)
{
    AnalyticsCpp::RequireNativeAndKey(*this, key);
    // A null value is stored as empty text, unlike a null key, which raises.
    return AnalyticsCpp::s_AddString(nativeHandle, key.Get(), AnalyticsCpp::TextOrEmpty(value).Get());
}

bool CustomEventData::AddInt32(Ref<System::String> key, int32_t value)
{
    AnalyticsCpp::RequireNativeAndKey(*this, key);
    return AnalyticsCpp::s_AddInt32(nativeHandle, key.Get(), value);
}

bool CustomEventData::AddUInt32(Ref<System::String> key, uint32_t value)
{
    // The check has to precede the native call in all the typed Add methods, since the handle is
    // passed on as it is.
    AnalyticsCpp::RequireNativeAndKey(*this, key);
    return AnalyticsCpp::s_AddUInt32(nativeHandle, key.Get(), value);
}

bool CustomEventData::AddInt64(Ref<System::String> key, int64_t value)
{
    AnalyticsCpp::RequireNativeAndKey(*this, key);
    return AnalyticsCpp::s_AddInt64(nativeHandle, key.Get(), value);
}

bool CustomEventData::AddUInt64(Ref<System::String> key, uint64_t value)
{
    AnalyticsCpp::RequireNativeAndKey(*this, key);
    return AnalyticsCpp::s_AddUInt64(nativeHandle, key.Get(), value);
}

bool CustomEventData::AddBool(Ref<System::String> key, bool value)
{
    AnalyticsCpp::RequireNativeAndKey(*this, key);
    return AnalyticsCpp::s_AddBool(nativeHandle, key.Get(), value);
}

bool CustomEventData::AddDouble(Ref<System::String> key, double value)
{
    AnalyticsCpp::RequireNativeAndKey(*this, key);
    return AnalyticsCpp::s_AddDouble(nativeHandle, key.Get(), value);
}

// Tries the classes in a fixed order: null as empty text, string, char as text, bool, then the
// numbers. The handle and key are checked inside the typed method that each path ends in, so an
// unsupported value raises for itself before a null key is noticed.
bool CustomEventData::Add(Ref<System::String> key, Ref<System::Object> value)
{
    using ScriptRuntime::CorlibClass;
    using ScriptRuntime::GetCorlibClass;
    if (value.IsNull())
        return AddString(key, System::String::Empty());
    ScriptRuntime::Class* cls = value->GetClass();
    if (cls == GetCorlibClass(CorlibClass::String))
        return AddString(key, Ref<System::String>(static_cast<System::String*>(value.Get())));
    if (cls == GetCorlibClass(CorlibClass::Char))
        return AddString(key, value->ToString());
    if (cls == GetCorlibClass(CorlibClass::Boolean))
        return AddBool(key, ScriptRuntime::Unbox<bool>(value.Get()));
    bool added = false;
    if (AnalyticsCpp::AddNumber(*this, key, value.Get(), added))
        return added;
    // Only reference types other than string are refused. Remaining value types, such as an enum
    // with its own class, go on to be sent as their ToString text.
    if (!cls->IsValueType())
        ScriptRuntime::ThrowArgument("Analytics parameters take no values of type " + value->GetType()->get_Name()->ToUtf8() + ".",
                                     "value");
    return AddString(key, value->ToString());
}

bool CustomEventData::AddParameters(Ref<System::Collections::Generic::Dictionary<System::String, System::Object>> values)
{
    if (values.IsNull())
        return true;
    // The answer of each Add is not used, so a parameter turned down by the native does not stop
    // the others. An unsupported value does: its exception leaves the loop, with the earlier
    // entries already added.
    for (auto& entry : *values)
        Add(entry.get_Key(), entry.get_Value());
    return true;
}

bool Analytics::IsInitialized()
{
    return AnalyticsCpp::s_IsInitialized();
}

bool Analytics::get_enabledInternal()
{
    return AnalyticsCpp::s_GetEnabled();
}

bool Analytics::get_playerOptedOutInternal()
{
    return AnalyticsCpp::s_GetPlayerOptedOut();
}

bool Analytics::IsEnabled()
{
    // The short circuit keeps the second native from being asked before analytics is initialised.
    return IsInitialized() && get_enabledInternal();
}

bool Analytics::IsPlayerOptedOut()
{
    // Also false while analytics is not initialised, so false alone does not tell what the player
    // chose.
    return IsInitialized() && get_playerOptedOutInternal();
}

AnalyticsResult Analytics::SendCustomEventName(Ref<System::String> customEventName)
{
    return static_cast<AnalyticsResult>(AnalyticsCpp::s_SendCustomEventName(customEventName.Get()));
}

AnalyticsResult Analytics::SendCustomEvent(Ref<CustomEventData> eventData)
{
    // A disposed event has a null handle, so it reaches the native as the same null pointer that a
    // null event does.
    return static_cast<AnalyticsResult>(AnalyticsCpp::s_SendCustomEvent(eventData.IsNull() ? nullptr : eventData->nativeHandle));
}

AnalyticsResult Analytics::Transaction(Ref<System::String> productId, double amount, Ref<System::String> currency,
                                       Ref<System::String> receiptPurchaseData, Ref<System::String> signature,
                                       bool usingIapService)
{
    return static_cast<AnalyticsResult>(AnalyticsCpp::s_Transaction(productId.Get(), amount, currency.Get(),
                                                                     receiptPurchaseData.Get(), signature.Get(),
                                                                     usingIapService));
}

AnalyticsResult Analytics::CustomEvent(Ref<System::String> customEventName)
{
    // Raises before the state is looked at, so callers see a bad name even where analytics never
    // starts.
    AnalyticsCpp::RequireText(customEventName, "customEventName");
    if (!IsInitialized())
        return AnalyticsResult::NotInitialized;
    return SendCustomEventName(customEventName);
}

AnalyticsResult Analytics::CustomEvent(Ref<CustomEventData> eventData)
{
    if (eventData.IsNull())
        ScriptRuntime::ThrowArgumentNull("eventData");
    if (!IsInitialized())
        return AnalyticsResult::NotInitialized;
    return SendCustomEvent(eventData);
}

AnalyticsResult Analytics::SendEvent(Ref<System::String> customEventName)
{
    return CustomEvent(customEventName);
}

AnalyticsResult Analytics::SendEvent(Ref<System::String> customEventName,
                                     Ref<System::Collections::Generic::Dictionary<System::String, System::Object>> parameters)
{
    AnalyticsCpp::RequireText(customEventName, "customEventName");
    if (!IsInitialized())
        return AnalyticsResult::NotInitialized;
    // A null dictionary sends the name alone through its own native; an empty one still goes the
    // longer way, as an event without parameters.
    if (parameters.IsNull())
        return SendCustomEventName(customEventName);
    Ref<CustomEventData> data = ScriptRuntime::New<CustomEventData>(customEventName);
    // Releases the native event on the way out, also when AddParameters raises. The send in the
    // return statement finishes before this destructor runs, so the event is alive throughout it,
    // and data, declared earlier, outlives the guard.
    struct DisposeAtEnd
    {
        CustomEventData& data;
        ~DisposeAtEnd() { data.Dispose(); }
    } disposeAtEnd{*data.Get()};
    data->AddParameters(parameters);
    return SendCustomEvent(data);
}

AnalyticsResult Analytics::Transaction(Ref<System::String> productId, System::Decimal amount, Ref<System::String> currency,
                                       Ref<System::String> receiptPurchaseData, Ref<System::String> signature)
{
    // The shorter form passes false for usingIapService and leaves the checks to the overload
    // below.
    return Transaction(productId, amount, currency, receiptPurchaseData, signature, false);
}

AnalyticsResult Analytics::Transaction(Ref<System::String> productId, System::Decimal amount, Ref<System::String> currency,
                                       Ref<System::String> receiptPurchaseData, Ref<System::String> signature,
                                       bool usingIapService)
{
    // Only the product and currency are required; a null receipt or signature is replaced by empty
    // text further down.
    AnalyticsCpp::RequireText(productId, "productId");
    AnalyticsCpp::RequireText(currency, "currency");
    if (!IsInitialized())
        return AnalyticsResult::NotInitialized;
    // Converting the amount to double is what selects the overload that calls the native; passing
    // the Decimal on would call this method again without end.
    return Transaction(productId, System::Decimal::ToDouble(amount), currency, AnalyticsCpp::TextOrEmpty(receiptPurchaseData),
                       AnalyticsCpp::TextOrEmpty(signature), usingIapService);
}
} // namespace QuarnEngine::Analytics
