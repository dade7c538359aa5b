#pragma once
// A Java side for the Java bridge tests. Install puts a pass-through in front of every AndroidJNI native
// before script code first resolves one; it logs each call by name and, while disabled, answers with the
// inert native behind it. Enabled, it plays a small Java world: classes by name, objects, strings and
// argument arrays as handles, method identifiers by class, name and signature, a pending exception when
// told, reflected lookups that can fail, and proxies it can call back as Java calls them.
#include <cstdint>
#include <string>
#include <vector>

namespace QuarnEngine
{
class AndroidJavaInterfaceProxy;
}

namespace AndroidJNITests::RecordingJNI
{
struct Call
{
    std::string method; // "FindClass"
    std::string text;   // the class, method or string name the call carried, when it carried one
    std::vector<int64_t> args; // the jvalue words of a call's argument array
};

// Once, after the natives are registered and before any script call.
void Install();
// The recording answers from a fresh world, or the inert ones; both clear the log. Disable also lets go
// of the proxies Java held.
void Enable();
void Disable();

const std::vector<Call>& Calls();
std::vector<std::string> Methods();
void ClearCalls();

// A pending Java exception with that text (Throwable.toString) and stack trace.
void SetPendingException(const std::string& text, const std::string& trace);
bool HasPendingException();
// Reflected constructor and method lookups leave an exception pending; the direct lookups then find
// the member or not.
void FailReflectedLookups(bool directLookupFinds);
// The class handle FindClass gives for a slash-separated name.
void* ClassHandle(const std::string& name);
// A new Java object of the class.
void* NewJavaObject(const std::string& className);

// The proxies Java was asked to make, as the strong handles it was given.
const std::vector<int64_t>& ProxyHandles();
// A Java call of the method on the proxy of that handle with the argument references (0 for null),
// delivered through _AndroidJNIHelper.InvokeProxyMethod; its result reference.
void* CallProxy(int64_t proxyHandle, const std::string& method, const std::vector<void*>& args);

// Exceptions handed back to Java through the helper's report method, in order.
struct Report
{
    std::string exceptionClass;
    std::string message;
    bool methodNotFound = false;
};
const std::vector<Report>& Reports();
} // namespace AndroidJNITests::RecordingJNI
