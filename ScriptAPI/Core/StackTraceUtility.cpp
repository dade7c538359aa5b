#include "ScriptAPI/Core/StackTraceUtility.h"

#include "ScriptAPI/Core/QuarnLogWriter.h"

#include <string>
#include <string_view>

namespace QuarnEngine
{
using ScriptRuntime::Out;
using ScriptRuntime::Ref;

namespace StackTraceUtilityCpp
{
constexpr std::u16string_view kOwnFramePrefix = u"QuarnEngine.StackTraceUtility:";
constexpr std::string_view kRethrowPrefix = "Rethrow as ";

std::u16string FormatFrames(std::u16string_view trace)
{
    std::u16string out;
    size_t start = 0;
    while (start < trace.size())
    {
        size_t end = trace.find(u'\n', start);
        if (end == std::u16string_view::npos)
            end = trace.size();
        std::u16string_view line = trace.substr(start, end - start);
        if (!line.empty() && line.back() == u'\r')
            line.remove_suffix(1);
        if (!line.empty() && !line.starts_with(kOwnFramePrefix))
        {
            out += line;
            out += u'\n';
        }
        start = end + 1;
    }
    return out;
}

std::u16string CurrentFrames()
{
    Ref<System::String> captured = ScriptRuntime::CaptureStackTrace(0);
    return captured.IsNull() ? std::u16string() : FormatFrames(captured->View());
}

std::u16string ToUtf16(std::string_view text)
{
    Ref<System::String> converted = System::String::FromUtf8(text);
    return std::u16string(converted->View());
}

bool IsBlank(std::u16string_view text)
{
    for (char16_t unit : text)
        if (unit != u' ' && unit != u'\t' && unit != u'\r' && unit != u'\n')
            return false;
    return true;
}

// "b" joined to "rest" by one line break (a trace of the runtime already ends its lines).
void AppendWithBreak(std::u16string& b, std::u16string_view rest)
{
    if (!b.empty() && b.back() != u'\n')
        b += u'\n';
    b += rest;
}
} // namespace StackTraceUtilityCpp

void StackTraceUtility::SetProjectFolder(Ref<System::String> folder)
{
    if (System::String::IsNullOrEmpty(folder.Get()))
    {
        s_ProjectFolder = folder;
        return;
    }
    std::u16string text(folder->View());
    for (char16_t& unit : text)
        if (unit == u'\\')
            unit = u'/';
    s_ProjectFolder = System::String::New(text);
}

Ref<System::String> StackTraceUtility::ExtractStackTrace()
{
    return System::String::New(StackTraceUtilityCpp::CurrentFrames());
}

Ref<System::String> StackTraceUtility::ExtractFormattedStackTrace(Ref<System::String> stackTrace)
{
    if (stackTrace.IsNull())
        return System::String::Empty();
    return System::String::New(StackTraceUtilityCpp::FormatFrames(stackTrace->View()));
}

void StackTraceUtility::ExtractStringFromExceptionInternal(Ref<System::Object> exceptionObject,
                                                           Out<Ref<System::String>> message,
                                                           Out<Ref<System::String>> stackTrace)
{
    using namespace StackTraceUtilityCpp;
    if (exceptionObject.IsNull())
        ScriptRuntime::ThrowArgument("ExtractStringFromExceptionInternal called with null exception");
    Ref<System::Exception> current = ScriptRuntime::As<System::Exception>(exceptionObject);
    if (current.IsNull())
        ScriptRuntime::ThrowArgument(
            "ExtractStringFromExceptionInternal called with an exception that was not of type System.Exception");

    std::u16string trace;
    std::u16string name;
    for (;;)
    {
        Ref<System::String> own = current->GetStackTrace();
        std::u16string b = own.IsNull() ? std::u16string() : std::u16string(own->View());
        if (!trace.empty())
            AppendWithBreak(b, trace);
        name = ToUtf16(current->GetClass()->GetFullName());
        Ref<System::String> text = current->GetMessage();
        if (!text.IsNull() && !IsBlank(text->View()))
        {
            name += u": ";
            name += text->View();
        }
        Ref<System::Exception> inner = current->GetInnerException();
        if (inner.IsNull())
        {
            AppendWithBreak(b, CurrentFrames());
            trace = b;
            break;
        }
        trace = ToUtf16(kRethrowPrefix) + name + u'\n' + b;
        current = inner;
    }
    message = System::String::New(name);
    stackTrace = System::String::New(trace);
}

void ClassLibraryInitializer::Init()
{
    QuarnLogWriter::Init();
}
} // namespace QuarnEngine
