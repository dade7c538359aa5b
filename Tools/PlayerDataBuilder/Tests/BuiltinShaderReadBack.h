#pragma once
// The data builder's built-in shaders in tests, as the player reads them: a shader filled from its
// source (changed by edit when given), written as the builder writes it and read back into a new
// shader, which is prepared and awoken. Both shaders' instance IDs go to made, for the test to destroy
// (before the graphics device, which owns their programs).
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/Serialize/Tests/ObjectTransferTestSupport.h"
#include "Runtime/Shaders/Shader.h"
#include "Tools/PlayerDataBuilder/BuiltinShaders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace BuiltinShaderReadBack
{
inline BuiltinShaderSource FindBuiltinSource(const char* resourceName)
{
    for (const BuiltinShaderSource& s : GetBuiltinShaderSources())
        if (std::string(s.resourceName) == resourceName)
            return s;
    ADD_FAILURE() << "no built-in shader " << resourceName;
    return BuiltinShaderSource{};
}

inline Shader& ReadBackBuiltinShader(const BuiltinShaderSource& source, void (*edit)(Shader& written),
                                     std::vector<int32_t>& made)
{
    Shader* written = Object::Produce<Shader>();
    written->Reset();
    made.push_back(written->GetInstanceID());
    FillBuiltinShader(*written, source);
    if (edit != nullptr)
        edit(*written);
    const std::vector<uint8_t> data = WriteBuiltinShaderData(*written, source);
    ByteBuffer bytes(kMemTempAlloc);
    bytes.assign(data.begin(), data.end());
    Shader* shader = Object::Produce<Shader>();
    shader->Reset();
    made.push_back(shader->GetInstanceID());
    EXPECT_EQ(ReadObject(*shader, bytes), bytes.size());
    shader->PrepareLoadedData();
    shader->AwakeFromLoad(AwakeFromLoadMode::Default);
    EXPECT_TRUE(shader->IsSupported());
    return *shader;
}
} // namespace BuiltinShaderReadBack
