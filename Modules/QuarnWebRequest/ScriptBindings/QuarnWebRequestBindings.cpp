// The natives of the script classes QuarnEngine.Networking.QuarnWebRequest, DownloadHandler,
// DownloadHandlerBuffer, UploadHandler, UploadHandlerRaw and CertificateHandler. Each script object
// keeps its native object in its first field; an instance native handed an object whose field is
// null raises ArgumentNullException for "_quarn_self" (InternalGetByteArray raises
// NullReferenceException instead). Setters answer a result code and never raise; BeginWebRequest is
// the one native that raises for the request's state or a failed start. Main thread.
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Modules/QuarnWebRequest/Generated/QuarnWebRequestScriptingClasses.h"
#include "Modules/QuarnWebRequest/QuarnWebRequest.h"
#include "Modules/QuarnWebRequest/ScriptBindings/WebRequestScriptRedirect.h"
#include "Modules/QuarnWebRequest/WebRequestHandlers.h"
#include "Modules/QuarnWebRequest/WebRequestMemory.h"
#include "Modules/QuarnWebRequest/WebRequestOperationHooks.h"
#include "Modules/QuarnWebRequest/WebRequestTransport.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingLogException.h"
#include "Runtime/Scripting/Backend/ScriptingArray.h"
#include "Runtime/Scripting/Backend/ScriptingDomain.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"
#include "Runtime/Scripting/Backend/ScriptingString.h"
#include "Runtime/Utilities/UrlReference.h"

#include <cstring>

namespace QuarnWebRequestBindingsCpp
{
// Marked noreturn because NativeOf dereferences its pointer right after the null test and relies
// on control not coming back from here.
[[noreturn]] void RaiseNoReceiver()
{
    ScriptingRaiseException(ScriptingCreateArgumentNullException("_quarn_self"));
}

// The field holds an untyped address, so T has to be the very type the matching Create converted
// to void*: QuarnWebRequestProto for a request, DownloadHandler or UploadHandler for a handler,
// not the concrete class.
template <class T> T& NativeOf(ScriptingObjectPtr self)
{
    T* native = ScriptingObjectWithIntPtrField<T>(self).GetPtr();
    if (native == nullptr)
        RaiseNoReceiver();
    return *native;
}

// A handler argument: null for a null object or one already released.
template <class T> T* HandlerOf(ScriptingObjectPtr handler)
{
    return ScriptingObjectWithIntPtrField<T>(handler).GetPtr();
}

QuarnWebRequestProto& RequestOf(ScriptingObjectPtr self)
{
    return NativeOf<QuarnWebRequestProto>(self);
}

int32_t Code(QuarnWebRequestError code)
{
    return static_cast<int32_t>(code);
}

// Passed on as a C string, so the length is lost and text behind an embedded NUL does not reach
// the script.
ScriptingStringPtr NewString(const core::string& text)
{
    return ScriptingStringNew(text.c_str());
}

// A null script string and an empty one become the same empty text, so the setters that use this
// cannot tell them apart.
core::string TextOf(ScriptingStringPtr text)
{
    return text != nullptr ? ScriptingStringToCoreString(text) : core::string(kMemWebRequest);
}

// The bytes of a byte array (none for null).
struct ByteSpan
{
    const void* bytes = nullptr;
    size_t length = 0;
};

// The span borrows the array's own storage and is good only while that array is. The element
// address is taken for a non-empty array alone, since an empty one has no element 0; its span
// keeps a null pointer.
ByteSpan BytesOf(ScriptingArrayPtr array)
{
    ByteSpan span;
    span.length = static_cast<size_t>(ScriptingArrayLength(array));
    if (span.length != 0)
        span.bytes = ScriptingArrayGetElementAddress(array, 1, 0);
    return span;
}

constexpr const char* kAlreadySent = "QuarnWebRequest has already been sent; cannot begin sending the request again";
constexpr const char* kRedirectFailed = "QuarnWebRequest redirect failed: ";
} // namespace QuarnWebRequestBindingsCpp

core::string ResolveWebRequestRedirectThroughScript(const core::string& currentUrl, const core::string& location)
{
    ScriptingDomainPtr domain = ScriptingGetRootDomain();
    if (domain == nullptr)
        return ResolveUrlReference(currentUrl, location);
    // A redirect is resolved on a background worker, which must be attached to the script runtime
    // before it touches script classes. The scope lasts to the end of the function, so it also
    // covers logging the exception and converting the returned string.
    ScriptingThreadAttachScope attach(domain);
    const QuarnWebRequestScriptingClasses* classes = GetQuarnWebRequestScriptingClasses();
    if (classes == nullptr || classes->webRequestUtilsRedirectTo == nullptr)
        return ResolveUrlReference(currentUrl, location);
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr target = Scripting::QuarnEngineInternal::WebRequestUtilsProxy::RedirectTo(
        currentUrl.c_str(), location.c_str(), &exception);
    if (exception != nullptr)
    {
        ScriptingLogException(exception, 0, QuarnWebRequestBindingsCpp::kRedirectFailed, true);
        return core::string(kMemWebRequest);
    }
    // RedirectTo is declared to return a plain object, but its result is read as a string. A null
    // result gives an empty text, the same answer as a thrown exception.
    return QuarnWebRequestBindingsCpp::TextOf(reinterpret_cast<ScriptingStringPtr>(target));
}

namespace QuarnWebRequestBindings
{
using namespace QuarnWebRequestBindingsCpp;

void* Create()
{
    // Converted to the base before it becomes a void*, because RequestOf reads the field back as a
    // QuarnWebRequestProto and a void* cannot adjust the address between base and derived class.
    return static_cast<QuarnWebRequestProto*>(QuarnWebRequest::Create());
}

void Release(ScriptingObjectPtr self)
{
    RequestOf(self).Release();
}

// Makes an operation, attaches it to the request, starts the request and wraps the operation in a
// script object. An aborted request and an engine without hooks answer null; a request already
// sent and any other failed start raise.
ScriptingObjectPtr BeginWebRequest(ScriptingObjectPtr self)
{
    QuarnWebRequestProto& request = RequestOf(self);
    if (request.GetState() != WebRequestState::Created)
        ScriptingRaiseInvalidOperationException("%s", kAlreadySent);
    const WebRequestOperationHooks* hooks = GetWebRequestOperationHooks();
    QUARN_FAIL_RETURN_IF(hooks == nullptr, nullptr, "Web requests cannot be sent before the engine has started.");
    // Looked up here, on the main thread, so a redirect's worker finds the table built.
    const QuarnWebRequestScriptingClasses* classes = GetQuarnWebRequestScriptingClasses();
    // newOperation leaves one reference with this function. A successful start passes the
    // operation on to newScriptObject without releasing it; a failed start gives that reference
    // back below.
    WebRequestCompletion* operation = hooks->newOperation(request);
    // Attached before the start, so a request that begins to run already has an operation to
    // complete.
    request.SetAsyncOperation(operation);
    const QuarnWebRequestError result = request.SendRequest();
    if (IsWebRequestSuccess(result))
        return hooks->newScriptObject(operation, classes != nullptr ? classes->quarnWebRequestAsyncOperation : nullptr);
    // A start refused before any step ran leaves the operation with the caller alone.
    if (request.GetState() == WebRequestState::Created)
        request.SetAsyncOperation(nullptr);
    operation->Release();
    // An abort before sending is the script's own wish, so it gets null and no exception. The
    // remaining codes are failures up to 38, which have a text to raise with.
    if (result == QuarnWebRequestError::Aborted)
        return nullptr;
    ScriptingRaiseInvalidOperationException("%s", ::GetWebErrorString(result));
}

void Abort(ScriptingObjectPtr self)
{
    RequestOf(self).Abort();
}

int32_t SetMethod(ScriptingObjectPtr self, int32_t method)
{
    // A negative number from the script turns into a large unsigned one, -1 into 4294967295, and
    // is handed on as it is; the answer is the request's code.
    return Code(RequestOf(self).SetMethod(static_cast<uint32_t>(method)));
}

int32_t SetCustomMethod(ScriptingObjectPtr self, ScriptingStringPtr method)
{
    // Looked up in a statement of its own, so a missing receiver raises before a temporary string
    // exists.
    QuarnWebRequestProto& request = RequestOf(self);
    return Code(request.SetCustomMethod(TextOf(method)));
}

int32_t GetError(ScriptingObjectPtr self)
{
    return Code(RequestOf(self).GetError());
}

ScriptingStringPtr GetUrl(ScriptingObjectPtr self)
{
    return NewString(RequestOf(self).GetUrl());
}

int32_t SetUrl(ScriptingObjectPtr self, ScriptingStringPtr url)
{
    QuarnWebRequestProto& request = RequestOf(self);
    return Code(request.SetUrl(TextOf(url)));
}

int64_t get_responseCode(ScriptingObjectPtr self)
{
    return static_cast<int64_t>(RequestOf(self).GetResponseCode());
}

bool IsExecuting(ScriptingObjectPtr self)
{
    return RequestOf(self).IsExecuting();
}

bool get_isModifiable(ScriptingObjectPtr self)
{
    return RequestOf(self).IsModifiable();
}

bool get_isDone(ScriptingObjectPtr self)
{
    return RequestOf(self).IsDone();
}

bool get_isNetworkError(ScriptingObjectPtr self)
{
    return RequestOf(self).IsNetworkError();
}

bool get_isHttpError(ScriptingObjectPtr self)
{
    return RequestOf(self).IsHttpError();
}

float GetDownloadProgress(ScriptingObjectPtr self)
{
    return RequestOf(self).GetDownloadProgress();
}

int32_t SetChunked(ScriptingObjectPtr self, bool chunked)
{
    return Code(RequestOf(self).SetChunked(chunked));
}

int32_t SetUploadHandler(ScriptingObjectPtr self, ScriptingObjectPtr handler)
{
    QuarnWebRequestProto& request = RequestOf(self);
    // A null handler and one already released both arrive as null, which clears the slot and drops
    // the request's reference to the handler it held.
    return Code(request.SetUploadHandler(HandlerOf<UploadHandler>(handler)));
}

int32_t SetDownloadHandler(ScriptingObjectPtr self, ScriptingObjectPtr handler)
{
    QuarnWebRequestProto& request = RequestOf(self);
    return Code(request.SetDownloadHandler(HandlerOf<DownloadHandler>(handler)));
}

ScriptingStringPtr GetWebErrorString(int32_t code)
{
    // The leading :: picks the engine's function; without it the name would find this native
    // itself. A script's -1 becomes 0xFFFFFFFF, which is above 38 and so answers null.
    const char* text = ::GetWebErrorString(static_cast<QuarnWebRequestError>(code));
    return text != nullptr ? ScriptingStringNew(text) : nullptr;
}

ScriptingStringPtr GetHTTPStatusString(int64_t status)
{
    // Needs no null test, unlike the error text above: a status without a text of its own gives
    // "Unknown HTTP status".
    return ScriptingStringNew(::GetHTTPStatusString(static_cast<uint64_t>(status)));
}
} // namespace QuarnWebRequestBindings

namespace DownloadHandlerBindings
{
using namespace QuarnWebRequestBindingsCpp;

void Release(ScriptingObjectPtr self)
{
    // Gives back the script object's reference. A request that was handed this handler holds its
    // own, so the handler stays alive for as long as the request needs it.
    NativeOf<DownloadHandler>(self).Release();
}

ScriptingStringPtr GetContentType(ScriptingObjectPtr self)
{
    return NewString(NativeOf<DownloadHandler>(self).GetContentType());
}

ScriptingArrayPtr InternalGetByteArray(ScriptingObjectPtr handlerObject)
{
    DownloadHandler* handler = HandlerOf<DownloadHandler>(handlerObject);
    if (handler == nullptr)
        ScriptingRaiseNullReferenceExceptionWithMessage("DownloadHandler has already been destroyed");
    const uint8_t* data = handler->GetData();
    // A handler without data counts as length 0, so the script gets an empty array and not null.
    const int32_t length = data != nullptr ? static_cast<int32_t>(handler->GetDataLength()) : 0;
    ScriptingArrayPtr array = ScriptingArrayNew(GetCommonScriptingClasses().byte, 1, length);
    if (array != nullptr && length != 0)
        std::memcpy(ScriptingArrayGetElementAddress(array, 1, 0), data, static_cast<size_t>(length));
    return array;
}
} // namespace DownloadHandlerBindings

namespace DownloadHandlerBufferBindings
{
void* Create(ScriptingObjectPtr object)
{
    // Kept as a DownloadHandler pointer, not as the concrete class, because the void* returned
    // here is read back as a DownloadHandler by Release, GetContentType and InternalGetByteArray.
    DownloadHandler* handler = NewWebRequestObject<DownloadHandlerBuffer>();
    handler->BindScriptObject(object);
    return handler;
}
} // namespace DownloadHandlerBufferBindings

namespace UploadHandlerBindings
{
void Release(ScriptingObjectPtr self)
{
    QuarnWebRequestBindingsCpp::NativeOf<UploadHandler>(self).Release();
}
} // namespace UploadHandlerBindings

namespace UploadHandlerRawBindings
{
void* Create(ScriptingObjectPtr object, ScriptingArrayPtr data)
{
    // A null or empty array gives no bytes and a length of 0, and a handler is still created for
    // it.
    const QuarnWebRequestBindingsCpp::ByteSpan bytes = QuarnWebRequestBindingsCpp::BytesOf(data);
    UploadHandler* handler = NewWebRequestObject<UploadHandlerRaw>(bytes.bytes, bytes.length);
    handler->BindScriptObject(object);
    return handler;
}

void InternalSetContentType(ScriptingObjectPtr self, ScriptingStringPtr contentType)
{
    UploadHandler& handler = QuarnWebRequestBindingsCpp::NativeOf<UploadHandler>(self);
    // A null content type is stored as an empty text.
    handler.SetContentType(QuarnWebRequestBindingsCpp::TextOf(contentType));
}
} // namespace UploadHandlerRawBindings

namespace CertificateHandlerBindings
{
void Release(ScriptingObjectPtr self)
{
    QuarnWebRequestBindingsCpp::NativeOf<CertificateHandler>(self).Release();
}
} // namespace CertificateHandlerBindings
