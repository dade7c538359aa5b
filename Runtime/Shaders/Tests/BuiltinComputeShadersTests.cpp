// The built-in compute shaders' text: sixteen skinning kernels and three blend-shape kernels, in
// kernel order, each passing glslangValidator and compiling and linking as a compute program on
// Mesa's OpenGL ES 3.2, with 64 invocations a group and the buffers and values the device binds by
// name; a compute text that does not compile is refused by the checker, and only an accepted text is
// remembered as accepted.
#include "PlatformDependent/iPhonePlayer/SelectedGraphicsAPI.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESDeviceTestSupport.h"
#include "Tests/TestFolders.h"
#include "Tools/PlayerDataBuilder/BuiltinShaders.h"

#include <GLES3/gl32.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace BuiltinComputeShadersTests
{
class BuiltinComputeShaders : public GLESComputeDeviceTest
{
protected:
    // The linked program's work-group size, or none with the log when it does not compile or link.
    struct Linked
    {
        std::vector<GLint> groupSize;
        std::string log;
    };
    static Linked Link(const std::string& text)
    {
        Linked linked;
        const GLuint shader = glCreateShader(GL_COMPUTE_SHADER);
        const char* source = text.c_str();
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        GLint ok = 0;
        glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
        char log[1024] = {};
        if (ok == 0)
        {
            glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
            linked.log = log;
            glDeleteShader(shader);
            return linked;
        }
        const GLuint program = glCreateProgram();
        glAttachShader(program, shader);
        glLinkProgram(program);
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (ok != 0)
        {
            linked.groupSize.assign(3, 0);
            glGetProgramiv(program, GL_COMPUTE_WORK_GROUP_SIZE, linked.groupSize.data());
        }
        else
        {
            glGetProgramInfoLog(program, sizeof(log), nullptr, log);
            linked.log = log;
        }
        glDeleteProgram(program);
        glDeleteShader(shader);
        return linked;
    }
};

TEST_F(BuiltinComputeShaders, EveryKernelPassesTheCheckerAndLinksOnMesaWithSixtyFourVerticesAGroup)
{
    const std::vector<BuiltinComputeShaderSource>& sources = GetBuiltinComputeShaderSources();
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_STREQ(sources[0].resourceName, "Internal-Skinning.compute");
    EXPECT_EQ(sources[0].kernels.size(), 16u);
    EXPECT_STREQ(sources[1].resourceName, "Internal-BlendShape.compute");
    EXPECT_EQ(sources[1].kernels.size(), 3u);
    struct Names
    {
        const char* buffers[4];
        const char* values[3];
    };
    const Names names[2] = {{{"inMatrices", "inVertices", "inSkin", "outVertices"}, {"g_VertCount"}},
                            {{"inOutMeshVertices", "inBlendShapeVertices"}, {"g_FirstVert", "g_VertCount", "g_Weight"}}};
    for (size_t s = 0; s < sources.size(); ++s)
    {
        for (size_t k = 0; k < sources[s].kernels.size(); ++k)
        {
            SCOPED_TRACE(std::string(sources[s].resourceName) + " kernel " + std::to_string(k));
            const std::string& text = sources[s].kernels[k];
            std::string error;
            EXPECT_TRUE(ValidateGlslComputeSource(text, &error)) << error;
            const Linked linked = Link(text);
            ASSERT_EQ(linked.groupSize.size(), 3u) << linked.log;
            EXPECT_EQ(linked.groupSize[0], 64);
            EXPECT_EQ(linked.groupSize[1], 1);
            EXPECT_EQ(linked.groupSize[2], 1);
            for (const char* buffer : names[s].buffers)
                if (buffer != nullptr)
                    EXPECT_NE(text.find(std::string("buffer ") + buffer + " "), std::string::npos) << buffer;
            for (const char* value : names[s].values)
                if (value != nullptr)
                    EXPECT_NE(text.find(std::string(" ") + value + ";"), std::string::npos) << value;
        }
    }
    // The kernel order: the bone count, then normals (bit 0 of the low two bits) and tangents.
    EXPECT_NE(sources[0].kernels[9].find("#define BONES 2\n#define SKIN_NORMALS"), std::string::npos);
    EXPECT_EQ(sources[0].kernels[9].find("SKIN_TANGENTS 1"), std::string::npos);
    EXPECT_NE(sources[0].kernels[6].find("#define BONES 1\n#define SKIN_TANGENTS 1"), std::string::npos);
    EXPECT_NE(sources[1].kernels[2].find("#define SHAPE_NORMALS 1\n#define SHAPE_TANGENTS 1"), std::string::npos);

    std::string error;
    EXPECT_FALSE(ValidateGlslComputeSource("#version 310 es\nlayout(local_size_x = 64) in;\nvoid main() { nope; }\n",
                                           &error));
    EXPECT_FALSE(error.empty());
}
// With a folder to remember acceptances in, the checker passes a text it accepted before without
// running again (here with no validator on the path), and a text it refused is refused each time.
TEST(BuiltinShaderCheck, RemembersOnlyTheTextsTheValidatorAccepted)
{
    const ScopedTestFolder folder("shader-checks");
    const std::string cache = folder / "accepted";
    const std::string path = getenv("PATH") != nullptr ? getenv("PATH") : "";
    const auto markers = [&]
    {
        std::error_code error;
        size_t count = 0;
        for (auto it = std::filesystem::directory_iterator(cache, error); !error && it != std::filesystem::directory_iterator();
             it.increment(error))
            ++count;
        return count;
    };
    const std::string good = "#version 310 es\nlayout(local_size_x = 64) in;\nvoid main() {}\n";
    const std::string broken = "#version 310 es\nlayout(local_size_x = 64) in;\nvoid main() { nope; }\n";
    ASSERT_EQ(setenv("QUARN_SHADER_CHECK_CACHE", cache.c_str(), 1), 0);
    std::string error;
    EXPECT_TRUE(ValidateGlslComputeSource(good, &error)) << error;
    EXPECT_EQ(markers(), 1u);
    EXPECT_FALSE(ValidateGlslComputeSource(broken, &error));
    EXPECT_FALSE(ValidateGlslComputeSource(broken, &error));
    EXPECT_EQ(markers(), 1u) << "a refused text is not remembered";

    ASSERT_EQ(setenv("PATH", (folder / "no-tools").c_str(), 1), 0);
    EXPECT_TRUE(ValidateGlslComputeSource(good, &error)) << "the accepted text is passed from its marker";
    EXPECT_FALSE(ValidateGlslComputeSource(good + "// another text\n", &error)) << "a new text needs the validator";
    setenv("PATH", path.c_str(), 1);
    unsetenv("QUARN_SHADER_CHECK_CACHE");
    EXPECT_FALSE(ValidateGlslComputeSource(broken, &error));
}
} // namespace BuiltinComputeShadersTests
