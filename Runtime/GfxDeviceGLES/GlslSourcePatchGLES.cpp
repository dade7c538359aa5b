/*
 * Rewrites small pieces of a shader's GLSL text to suit the capabilities of the running context,
 * then hands the result to GL for compiling. The three compile entry points differ only in stage
 * and GL shader type and share one helper, which patches a private copy, so the caller's text
 * stays reusable. The stage and the capabilities pick which rewrites run, and one that finds no
 * match leaves the text alone without stopping the rest.
 */
#include "Runtime/GfxDeviceGLES/GlslSourcePatchGLES.h"

#include "Runtime/GfxDeviceGLES/ApiGLES.h"
#include "Runtime/GfxDeviceGLES/GraphicsCapsGLES.h"

#include <GLES3/gl32.h>

#include <cstring>
#include <string_view>

namespace GlslSourcePatchGLESCpp
{
constexpr std::string_view kVersion = "#version ";
// The current value is part of the searched text, so a switch that already holds the other value
// is not found and the rewrite returns false.
constexpr std::string_view kUniformBuffers = "#define HLSLCC_ENABLE_UNIFORM_BUFFERS 1";
constexpr std::string_view kUniformLocations = "#define QUARN_SUPPORTS_UNIFORM_LOCATION 1";
constexpr std::string_view kDynamicIndex = "#define QUARN_DYNAMIC_INDEX_ES2 0";
constexpr std::string_view kPrecisionTest = "#ifdef GL_FRAGMENT_PRECISION_HIGH";
// Padded with spaces to the length of the test it replaces, so the copy overwrites exactly that
// text and the matching #else and #endif still apply.
constexpr std::string_view kPrecisionForced = "#if 1                            ";
constexpr std::string_view kExternalImage = "GL_OES_EGL_image_external";
constexpr std::string_view kExtension = "#extension";
static_assert(kPrecisionTest.size() == kPrecisionForced.size(), "the forced branch keeps the text length");

// Sets the last character of the first whole match to value.
bool SetSwitch(core::string& text, std::string_view line, char value)
{
    const size_t at = text.view().find(line);
    if (at == std::string_view::npos)
        return false;
    text[at + line.size() - 1] = value;
    return true;
}

// Takes the text by value because patching edits it in place. The source pointer is read after
// patching, and the null length array makes GL read up to the terminator. GL keeps its own copy of
// the source, so the text may die on return.
uint32_t CompilePatched(ApiGLES& api, core::string text, GlslPatchStage stage, bool forceHighPrecision,
                        uint32_t glShaderType)
{
    PatchGlslStageSource(text, stage, forceHighPrecision, api.GetCaps());
    const uint32_t name = api.glCreateShader(glShaderType);
    const char* source = text.c_str();
    api.glShaderSource(name, 1, &source, nullptr);
    api.glCompileShader(name);
    return name;
}
} // namespace GlslSourcePatchGLESCpp

bool PatchGlslVersionLine(core::string& text, int32_t major, int32_t minor)
{
    using namespace GlslSourcePatchGLESCpp;
    const std::string_view view = text.view();
    const size_t at = view.find(kVersion);
    if (at == std::string_view::npos)
        return false;
    const size_t digits = at + kVersion.size();
    // Version 100 shaders stay as they are, since raising the number would switch them to a
    // different language syntax. The size test keeps both digit writes inside the text.
    if (view.substr(digits, 3) == "100" || digits + 2 > view.size())
        return false;
    // Only the first two digits change: with 3 and 2, "300 es" becomes "320 es". Both numbers must
    // be 0 to 9 to fit one character each.
    text[digits] = static_cast<char>('0' + major);
    text[digits + 1] = static_cast<char>('0' + minor);
    return true;
}

bool PatchGlslDisableUniformBuffers(core::string& text)
{
    return GlslSourcePatchGLESCpp::SetSwitch(text, GlslSourcePatchGLESCpp::kUniformBuffers, '0');
}

bool PatchGlslDisableUniformLocations(core::string& text)
{
    return GlslSourcePatchGLESCpp::SetSwitch(text, GlslSourcePatchGLESCpp::kUniformLocations, '0');
}

bool PatchGlslEnableDynamicIndexES2(core::string& text)
{
    return GlslSourcePatchGLESCpp::SetSwitch(text, GlslSourcePatchGLESCpp::kDynamicIndex, '1');
}

bool PatchGlslForceHighPrecision(core::string& text)
{
    using namespace GlslSourcePatchGLESCpp;
    const size_t at = text.view().find(kPrecisionTest);
    if (at == std::string_view::npos)
        return false;
    std::memcpy(&text[at], kPrecisionForced.data(), kPrecisionForced.size());
    return true;
}

bool PatchGlslRemoveExternalImageExtension(core::string& text)
{
    using namespace GlslSourcePatchGLESCpp;
    const std::string_view view = text.view();
    const size_t mention = view.find(kExternalImage);
    if (mention == std::string_view::npos)
        return false;
    // Searches backwards from the mention, so the nearest "#extension" before it is taken, not the
    // first in the text.
    const size_t start = view.rfind(kExtension, mention);
    if (start == std::string_view::npos)
        return false;
    const size_t newline = view.find('\n', start);
    // A last line without a newline is erased up to the end of the text. Keeping the newline
    // otherwise preserves the line numbers in compile messages.
    const size_t end = newline == std::string_view::npos ? view.size() : newline;
    text.erase(start, end - start);
    return true;
}

// The version line and the uniform location switch are alternatives: a context with
// hasES31OrCore43 gets the raised version, another gets the switch turned off. Only the fragment
// stage reaches the precision and dynamic index rewrites, so forceHighPrecision has no effect
// elsewhere.
void PatchGlslStageSource(core::string& text, GlslPatchStage stage, bool forceHighPrecision,
                          const GraphicsCapsGLES& caps)
{
    if (stage == GlslPatchStage::Other)
    {
        if (caps.hasES31OrCore43)
            PatchGlslVersionLine(text, caps.glMajorVersion, caps.glMinorVersion);
        else
            PatchGlslDisableUniformLocations(text);
        if (!caps.hasUniformBuffers)
            PatchGlslDisableUniformBuffers(text);
        return;
    }
    if (!caps.hasUniformBuffers)
        PatchGlslDisableUniformBuffers(text);
    if (!caps.hasES31OrCore43)
        PatchGlslDisableUniformLocations(text);
    else
        PatchGlslVersionLine(text, caps.glMajorVersion, caps.glMinorVersion);
    if (stage == GlslPatchStage::Vertex)
    {
        if (!caps.hasVertexTextures && caps.isNvidia)
            PatchGlslRemoveExternalImageExtension(text);
        return;
    }
    if (forceHighPrecision)
        PatchGlslForceHighPrecision(text);
    if (caps.hasCheapDiscard)
        PatchGlslEnableDynamicIndexES2(text);
}

uint32_t CompileGlslFragmentShader(ApiGLES& api, const core::string& text, bool forceHighPrecision)
{
    return GlslSourcePatchGLESCpp::CompilePatched(api, text, GlslPatchStage::Fragment, forceHighPrecision,
                                                  GL_FRAGMENT_SHADER);
}

uint32_t CompileGlslStageShader(ApiGLES& api, const core::string& text, uint32_t glShaderType)
{
    return GlslSourcePatchGLESCpp::CompilePatched(api, text, GlslPatchStage::Other, false, glShaderType);
}

uint32_t CompileGlslVertexShader(ApiGLES& api, const core::string& text)
{
    return GlslSourcePatchGLESCpp::CompilePatched(api, text, GlslPatchStage::Vertex, false, GL_VERTEX_SHADER);
}
