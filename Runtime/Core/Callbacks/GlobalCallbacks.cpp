/*
 * Holds the one callback record; constinit rejects any initialiser that must run.
 */
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"

namespace GlobalCallbacksFile
{
constinit GlobalCallbacks s_GlobalCallbacks;
} // namespace GlobalCallbacksFile

GlobalCallbacks& GetGlobalCallbacks()
{
    return GlobalCallbacksFile::s_GlobalCallbacks;
}
