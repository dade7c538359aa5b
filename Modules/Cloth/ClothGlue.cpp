/*
 * Routes the cloth solver's memory requests and reports into the engine through a single shared
 * object. Errors and assertions meet in one formatting helper, whose flag decides whether a plain
 * Log entry precedes the error entry. Registration has to happen for the shutdown pass to destroy
 * the object.
 */
#include "Modules/Cloth/ClothGlue.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/RuntimeStatic.h"

#include <cstdio>

namespace ClothGlueCpp
{
constinit RuntimeStatic<ClothGlue> s_Glue(kMemPhysics);

constexpr int kAllocationLine = 40;
constexpr int kLogLine = 41;
constexpr size_t kAlignment = 16;

// The solver's text behind the prefix, cut to the buffer, logged as a Log entry attributed to the
// cloth manager and then as an error entry at the solver's place.
void LogPrefixed(const char* text, const char* file, int line, bool logFirst)
{
    // The prefix takes 16 characters and the terminating zero one, so 10240 - 17 = 10223
    // characters of the solver's text fit; snprintf cuts the rest.
    char buffer[ClothErrorStream::kBufferSize];
    // A null text would be undefined for %s, so it is logged as the bare prefix.
    std::snprintf(buffer, sizeof(buffer), "[Cloth.NvCloth] %s", text != nullptr ? text : "");
    if (logFirst)
        LogWithMode(kLogMessage, buffer, kClothManagerSourceFile, kLogLine);
    LogWithMode(kModeError, buffer, file != nullptr ? file : "", line, 0, "", -1);
}
} // namespace ClothGlueCpp

void* ClothAllocator::allocate(size_t size, const char*, const char*, int)
{
    return AllocateWithLabel(size, kMemPhysics, ClothGlueCpp::kAlignment, kClothManagerSourceFile,
                             ClothGlueCpp::kAllocationLine);
}

void ClothAllocator::deallocate(void* pointer)
{
    // The label has to be the one used in allocate.
    FreeWithLabel(pointer, kMemPhysics);
}

void ClothErrorStream::reportError(cloth::ClothErrorCode code, const char* message, const char* file, int line)
{
    if (code == cloth::ClothErrorCode::DebugWarning || code == cloth::ClothErrorCode::PerfWarning)
        return;
    ClothGlueCpp::LogPrefixed(message, file, line, code == cloth::ClothErrorCode::DebugInfo);
}

void ClothAssertHandler::operator()(const char* expression, const char* file, int line, bool&)
{
    ClothGlueCpp::LogPrefixed(expression, file, line, true);
}

ClothGlue& GetClothGlue()
{
    return *ClothGlueCpp::s_Glue;
}

void RegisterClothStatics()
{
    ClothGlueCpp::s_Glue.Register();
}
