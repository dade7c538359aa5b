// The scene's render settings: the ambient intensity's default and its stored form.
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/BaseClasses/Serialize/Tests/ObjectTransferTestSupport.h"
#include "Runtime/BaseClasses/Serialize/TypeTreeIterator.h"

#include <string>
#include <vector>

namespace
{
using RenderSettingsTest = CameraTest;

RenderSettings& MakeSettings()
{
    RenderSettings* settings = Object::Produce<RenderSettings>();
    settings->Reset();
    return *settings;
}
} // namespace

TEST_F(RenderSettingsTest, AmbientIntensityReadsBackWhenRoundTripped)
{
    RenderSettings& source = MakeSettings();
    EXPECT_FLOAT_EQ(source.GetAmbientIntensity(), 1.0f);
    source.SetAmbientIntensity(0.8f);
    ByteBuffer bytes(kMemTempAlloc);
    WriteObject(source, bytes);
    TypeTree tree(kMemTempAlloc);
    GenerateObjectTree(source, tree);
    std::vector<std::string> fields;
    for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
        fields.push_back(std::string(child.Name()) + ":" + child.Type());
    EXPECT_EQ(fields, (std::vector<std::string>{"m_AmbientIntensity:float"}));

    RenderSettings& streamed = MakeSettings();
    EXPECT_EQ(ReadObject(streamed, bytes), bytes.size());
    EXPECT_FLOAT_EQ(streamed.GetAmbientIntensity(), 0.8f);
    streamed.Reset();
    EXPECT_FLOAT_EQ(streamed.GetAmbientIntensity(), 1.0f);
    for (RenderSettings* settings : {&source, &streamed})
        DestroySingleObject(settings);
}
