// The Metal stand-in's library made from source text from outside (program blobs): reads any text
// without crashing or reading past it, finds every function it lists by its name with the kind its
// qualifier gave, gives inputs only to vertex functions (patch data only to patch functions), and
// hands back every object it made.
//
// Input: the source text.
#include "StandIns/Metal/Metal.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const size_t live = MTLLiveObjectCount();
    {
        const std::string source(reinterpret_cast<const char*>(data), size);
        MTLLibrary* library = new MTLLibrary(source);
        for (const MTLFunctionDeclaration& declaration : library->functions())
        {
            const std::string& name = declaration.name;
            if (name.empty() || name.size() > size)
                abort();
            if (!declaration.vertexAttributes.empty() && declaration.type != MTLFunctionType::Vertex)
                abort();
            for (const MTLVertexAttribute& input : declaration.vertexAttributes)
            {
                const bool patchData = input.isPatchData || input.isPatchControlPointData;
                if (input.name.size() > size || (patchData && declaration.patchType == 0) ||
                    (input.isPatchData && input.isPatchControlPointData))
                    abort();
            }
            MTLFunction* function = library->newFunctionWithName(name);
            if (function == nullptr || function->name() != name)
                abort();
            function->release();
        }
        library->release();
    }
    if (MTLLiveObjectCount() != live)
        abort();
    return 0;
}
