/*
 * Turns the driver's extension strings into bits once, so that later queries are a bounds check, a
 * load and a mask instead of string compares. The name tables are generated from the header's
 * lists, which makes an index found by string search equal to the enumerator's value.
 */
#include "Runtime/GfxDeviceGLES/GLExtensionsGLES.h"

#include <atomic>
#include <cstring>

namespace GLExtensionsGLESCpp
{
constexpr int32_t kGLCount = static_cast<int32_t>(GLExtension::Count);
constexpr int32_t kWebGLCount = static_cast<int32_t>(WebGLExtension::Count);
// Rounded up to whole words: (148 + 31) / 32 = 5.
constexpr int32_t kGLWords = (kGLCount + 31) / 32;

// The # operator takes its argument unexpanded, so a GL header that defines an extension name as 1
// cannot change the string.
const char* const kGLNames[kGLCount] = {
#define QUARN_GL_EXTENSION_NAME(name) #name,
    QUARN_GL_EXTENSIONS(QUARN_GL_EXTENSION_NAME)
};
const char* const kWebGLNames[kWebGLCount] = {QUARN_WEBGL_EXTENSIONS(QUARN_GL_EXTENSION_NAME)};
#undef QUARN_GL_EXTENSION_NAME

std::atomic<uint32_t> s_GLWords[kGLWords];
std::atomic<uint32_t> s_WebGLWord{0};

bool StartsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

int32_t IndexIn(const char* const* names, int32_t count, const char* name)
{
    for (int32_t i = 0; i < count; ++i)
    {
        if (std::strcmp(names[i], name) == 0)
            return i;
    }
    return -1;
}
} // namespace GLExtensionsGLESCpp

void BuildGLExtensionSet(const GLExtensionList& extensions)
{
    using namespace GLExtensionsGLESCpp;
    // Bits are only ever added below, so without this clear a rebuild would keep extensions of the
    // previous context.
    for (std::atomic<uint32_t>& word : s_GLWords)
        word.store(0, std::memory_order_relaxed);
    s_WebGLWord.store(0, std::memory_order_relaxed);
    for (const core::string& extension : extensions)
    {
        const char* name = extension.c_str();
        // The prefix alone picks the table; a GL_ string missing from the first is not looked up
        // in the second.
        if (StartsWith(name, "GL_") || StartsWith(name, "GLX_"))
        {
            const int32_t bit = IndexIn(kGLNames, kGLCount, name);
            // GL_KHR_debug is entry 102, so it sets bit 6 of word 3.
            if (bit >= 0)
                s_GLWords[bit / 32].fetch_or(1u << (bit % 32), std::memory_order_relaxed);
        }
        else
        {
            const int32_t bit = IndexIn(kWebGLNames, kWebGLCount, name);
            if (bit >= 0)
                s_WebGLWord.fetch_or(1u << bit, std::memory_order_relaxed);
        }
    }
}

bool HasGLExtension(GLExtension extension)
{
    using namespace GLExtensionsGLESCpp;
    const int32_t bit = static_cast<int32_t>(extension);
    // Also rejects Count: 148 / 32 is word 4, which exists, so the array index alone would not
    // expose it.
    if (bit < 0 || bit >= kGLCount)
        return false;
    return (s_GLWords[bit / 32].load(std::memory_order_relaxed) & (1u << (bit % 32))) != 0;
}

bool HasWebGLExtension(WebGLExtension extension)
{
    using namespace GLExtensionsGLESCpp;
    const int32_t bit = static_cast<int32_t>(extension);
    if (bit < 0 || bit >= kWebGLCount)
        return false;
    return (s_WebGLWord.load(std::memory_order_relaxed) & (1u << bit)) != 0;
}

const char* GetGLExtensionName(GLExtension extension)
{
    const int32_t bit = static_cast<int32_t>(extension);
    return bit >= 0 && bit < GLExtensionsGLESCpp::kGLCount ? GLExtensionsGLESCpp::kGLNames[bit] : nullptr;
}

const char* GetWebGLExtensionName(WebGLExtension extension)
{
    const int32_t bit = static_cast<int32_t>(extension);
    return bit >= 0 && bit < GLExtensionsGLESCpp::kWebGLCount ? GLExtensionsGLESCpp::kWebGLNames[bit] : nullptr;
}
