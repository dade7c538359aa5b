// The player's graphics start-up in child players on a copy of the sample: the rendering API the
// build's list chooses reaches the device's creation, "-nographics" runs on the null device, and a
// choice that finds no API stops the start-up; the sample runs its frames on the OpenGL ES device.
#include "Classes/Tests/PlayerProcessSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace PlayerStartupTests
{
TEST(PlayerProcess, CreatesTheDeviceTheBuildsGraphicsAPIListAsksForOrStopsWithoutOne)
{
    struct Case
    {
        const char* name;
        const char* builderOptions;
        const char* playerOptions;
        int exitCode;
        const char* expected[3];
    };
    const Case cases[] = {
        {"the sample's list [11, 8]", "", "", 0,
         {"Rendering API: OpenGL ES 3\n", "Graphics device: OpenGL ES 3, threading mode ", "-> applicationWillTerminate()"}},
        {"OpenGL ES 2 first", "-graphics-apis 8,11", "", 0,
         {"Rendering API: OpenGL ES 2\n", "Graphics device: OpenGL ES 2, threading mode ", "Run summary: 1 frames"}},
        {"-nographics", "", "-nographics", 0,
         {"Rendering API: none chosen (-nographics)\n", "Graphics device: Null, threading mode ",
          "-> applicationWillTerminate()"}},
        // Metal has no device on this host: the choice finds no API.
        {"no API", "-graphics-apis 16", "", 1,
         {"No rendering API could be created", "Rendering API: none\n", "\n   gfx intialization failed\n"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        InstalledPlayer player;
        ASSERT_TRUE(player.Install(PlayerData::Built, c.builderOptions));

        const ProcessResult result =
            RunCommand(player.Command() + " " + c.playerOptions + " -frames 1");

        EXPECT_EQ(result.exitCode, c.exitCode) << result.output;
        for (const char* text : c.expected)
            EXPECT_NE(result.output.find(text), std::string::npos) << text << "\n" << result.output;
        if (c.exitCode != 0)
            EXPECT_EQ(result.output.find("Graphics device: "), std::string::npos) << result.output;
    }
}
TEST(PlayerProcess, RunsOneHundredTwentyFramesOnTheOpenGLESDeviceWithoutAGLError)
{
    InstalledPlayer player;
    ASSERT_TRUE(player.Install(PlayerData::Built, ""));

    const ProcessResult result = RunCommand(player.Command() + " -frames 120");

    EXPECT_EQ(result.exitCode, 0) << result.output;
    const char* const startUp =
        "OPENGL LOG: Creating OpenGL ES 3.0 graphics device ; Context level  <OpenGL ES 3.0> ; Context handle ";
    const size_t at = result.output.find(startUp);
    ASSERT_NE(at, std::string::npos) << result.output;
    EXPECT_EQ(result.output.find(startUp, at + 1), std::string::npos) << "printed once\n" << result.output;
    for (const char* text : {"Graphics device: OpenGL ES 3, threading mode ", "Run summary: 120 frames"})
        EXPECT_NE(result.output.find(text), std::string::npos) << text << "\n" << result.output;
    for (const char* text : {"OPENGL NATIVE PLUG-IN ERROR", "OpenGL Error", "EGL error", "GL_INVALID"})
        EXPECT_EQ(result.output.find(text), std::string::npos) << text << "\n" << result.output;
}
} // namespace PlayerStartupTests
