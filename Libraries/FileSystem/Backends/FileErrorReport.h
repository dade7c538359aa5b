#pragma once
// How the back ends report a file error: the operation runs; an error it raises is logged through
// Debug.LogErrorFormat with the format (its one argument is the error) and the result reports Failed,
// so a caller waiting on the result always sees it finish. Main thread.
#include "Libraries/FileSystem/Backends/FileOperationResult.h"
#include "ScriptAPI/Core/Debug.h"

namespace OstrevanFiles::FileErrorReport
{
template <class Result, class Operation> void Run(Result& result, const char* errorFormat, Operation&& operation)
{
    try
    {
        operation();
    }
    catch (const ScriptRuntime::ManagedException& error)
    {
        Ref<QuarnEngine::ObjectArray> arguments = QuarnEngine::ObjectArray::New(1);
        (*arguments)[0] = error.GetRef();
        QuarnEngine::Debug::LogErrorFormat(System::String::FromUtf8(errorFormat), arguments);
        result.Status = FileOperationStatus::Failed;
    }
}
} // namespace OstrevanFiles::FileErrorReport
