/*
 * Hands callers the text module last published, or null before the first publish.
 */
#include "Runtime/BaseClasses/ITextRendering.h"

namespace ITextRenderingCpp
{
TextRendering::ITextRendering* s_Module = nullptr;
} // namespace ITextRenderingCpp

TextRendering::ITextRendering::~ITextRendering() = default;

TextRendering::ITextRendering* GetTextRenderingModule()
{
    return ITextRenderingCpp::s_Module;
}

void SetTextRenderingModule(TextRendering::ITextRendering* module)
{
    // Overwrites without deleting the old module; pointers callers fetched earlier do not change.
    ITextRenderingCpp::s_Module = module;
}
