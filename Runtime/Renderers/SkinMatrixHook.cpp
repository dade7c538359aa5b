/*
 * Keeps one process-wide function pointer, null until set, and reads and replaces it without
 * locking.
 */
#include "Runtime/Renderers/SkinMatrixHook.h"

namespace SkinMatrixHookCpp
{
SkinMatrixJobFunction s_Hook = nullptr;
} // namespace SkinMatrixHookCpp

SkinMatrixJobFunction GetSkinMatrixJobHook()
{
    return SkinMatrixHookCpp::s_Hook;
}

void SetSkinMatrixJobHook(SkinMatrixJobFunction function)
{
    SkinMatrixHookCpp::s_Hook = function;
}
