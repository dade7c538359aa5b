// The light and camera animation bindings: which names bind, the setters' clamps and switches, the
// shadow values written into a private record, the physical camera's read-only field of view, and the
// registration with an animation module.
#include "Runtime/Camera/CameraAnimationBinding.h"
#include "Runtime/LightData/LightAnimationBinding.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/LightData/Light.h"
#include "Runtime/LightData/LightManager.h"

#include <cmath>
#include <memory>
#include <type_traits>
#include <vector>

using Binding = LightAnimationBinding::Binding;
// Both bindings share one interface type, which lets a single deleter and one pair of Set and Get
// helpers serve lights and cameras alike.
static_assert(std::is_same_v<Binding, CameraAnimationBinding::Binding>);

namespace LightCameraAnimationBindingsTestsLocal
{
// The null entry ends the list, as the array is passed without a length.
const char* const kAnimatedLightComponents[] = {"Transform", "Light", nullptr};

// Bindings are given back under the animation memory label, which the default deleter of
// unique_ptr would not do.
struct LightCameraBindingDeleter
{
    void operator()(Binding* binding) const { QUARN_DELETE(binding, kMemAnimation); }
};
using LightCameraBindingPtr = std::unique_ptr<Binding, LightCameraBindingDeleter>;

// Notes registrations and removals in call order. It stores the binding pointers without deleting
// them, so the code that made them has to dispose of them.
class LightCameraRecordingModule : public IAnimationModule
{
public:
    void RegisterBinding(const TypeRecord* classType, int32_t bindingKind, IAnimationBinding* binding) override
    {
        registered.push_back({classType, bindingKind, binding});
    }
    void UnregisterBinding(int32_t bindingKind) override { unregistered.push_back(bindingKind); }
    struct Entry
    {
        const TypeRecord* type;
        int32_t kind;
        IAnimationBinding* binding;
    };
    std::vector<Entry> registered;
    std::vector<int32_t> unregistered;
};

class LightCameraAnimationBindingsTest : public CameraTest
{
protected:
    Light& MakeLight()
    {
        GameObject& gameObject = CreateActiveGameObjectWithComponents("light", kAnimatedLightComponents);
        m_Made.push_back(&gameObject);
        Light& light = *gameObject.QueryComponent<Light>();
        light.SetType(LightType::kSpot);
        return light;
    }
    // Looks the name up as a float curve and writes through the index found. A failed ASSERT_GE
    // leaves only this helper, so an unknown name is reported and the setter is never called with
    // -1, but the calling test goes on.
    void Set(Binding& binding, Object& target, const char* name, float value)
    {
        const int32_t index = binding.FindAttribute(name, false);
        ASSERT_GE(index, 0) << name;
        binding.SetFloatValue(target, index, value);
    }
    // Does not check the index, so use it only with names known to bind.
    float Get(Binding& binding, Object& target, const char* name)
    {
        return binding.GetFloatValue(target, binding.FindAttribute(name, false));
    }
};
} // namespace LightCameraAnimationBindingsTestsLocal
using namespace LightCameraAnimationBindingsTestsLocal;

TEST_F(LightCameraAnimationBindingsTest, ListedNamesBindAndOthersOrReferenceCurvesDoNot)
{
    LightCameraBindingPtr light(LightAnimationBinding::CreateBinding());
    LightCameraBindingPtr camera(CameraAnimationBinding::CreateBinding());
    EXPECT_EQ(light->GetCount(), 14);
    EXPECT_EQ(camera->GetCount(), 2);
    // The order matters: a name's position here is the attribute index it must bind to, so
    // m_DrawHalo is 5 and m_ColorTemperature is 13.
    const char* const lightNames[] = {"m_Color.r", "m_Color.g", "m_Color.b", "m_Color.a", "m_CookieSize",
                                      "m_DrawHalo", "m_Intensity", "m_Range", "m_Shadows.m_Strength",
                                      "m_Shadows.m_Bias", "m_Shadows.m_NormalBias", "m_Shadows.m_NearPlane",
                                      "m_SpotAngle", "m_ColorTemperature"};
    for (int32_t i = 0; i < 14; ++i)
    {
        EXPECT_EQ(light->FindAttribute(lightNames[i], false), i) << lightNames[i];
        EXPECT_EQ(light->FindAttribute(lightNames[i], true), -1) << lightNames[i] << " as a reference curve";
    }
    // The two on-off attributes report "bool" although their values travel as floats like the
    // rest.
    EXPECT_STREQ(light->GetValueType(5), "bool");
    EXPECT_STREQ(light->GetValueType(13), "bool");
    EXPECT_STREQ(light->GetValueType(6), "float");
    EXPECT_EQ(light->FindAttribute("m_BounceIntensity", false), -1);
    // Each binding must reject the other's names, here a camera name on the light and further down
    // a light name on the camera.
    EXPECT_EQ(light->FindAttribute("field of view", false), -1);
    EXPECT_EQ(camera->FindAttribute("field of view", false), 0);
    EXPECT_EQ(camera->FindAttribute("m_FocalLength", false), 1);
    EXPECT_EQ(camera->FindAttribute("m_FocalLength", true), -1);
    EXPECT_EQ(camera->FindAttribute("m_Intensity", false), -1);
}

TEST_F(LightCameraAnimationBindingsTest, LightSettersApplyTheLightsClampsAndSwitches)
{
    LightCameraBindingPtr binding(LightAnimationBinding::CreateBinding());
    Light& light = MakeLight();
    struct Case
    {
        const char* name;
        float value;
        float stored;
    };
    // The switches go by magnitude: 0.0005 counts as off, while 0.5 and -0.5 both count as on and
    // read back as 1. A range of -3 is raised to 0 and a spot angle of 200 is cut to 179; the
    // other values come back unchanged.
    const Case cases[] = {
        {"m_DrawHalo", 0.0005f, 0.0f}, {"m_DrawHalo", 0.5f, 1.0f},   {"m_DrawHalo", -0.5f, 1.0f},
        {"m_Range", -3.0f, 0.0f},      {"m_Range", 4.0f, 4.0f},      {"m_SpotAngle", 200.0f, 179.0f},
        {"m_SpotAngle", 45.0f, 45.0f}, {"m_Intensity", 2.5f, 2.5f},  {"m_CookieSize", 3.0f, 3.0f},
        {"m_Color.g", 0.25f, 0.25f},   {"m_Color.a", 0.5f, 0.5f},    {"m_ColorTemperature", 0.0005f, 0.0f},
        {"m_ColorTemperature", 2.0f, 1.0f}, {"m_Shadows.m_Strength", 0.4f, 0.4f},
        {"m_Shadows.m_Bias", 0.2f, 0.2f},   {"m_Shadows.m_NormalBias", 0.6f, 0.6f},
        {"m_Shadows.m_NearPlane", 0.3f, 0.3f},
    };
    // All cases write to the same light, so the last value given to each attribute is still there
    // for the checks after the loop.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.name << " = " << c.value);
        Set(*binding, light, c.name, c.value);
        EXPECT_FLOAT_EQ(Get(*binding, light, c.name), c.stored);
    }
    // These reads go to the light itself rather than through the binding, so a getter and setter
    // that agreed on the wrong field would still be noticed.
    EXPECT_FLOAT_EQ(light.GetShadows().m_Strength, 0.4f);
    EXPECT_FLOAT_EQ(light.GetLightData().m_ColorTemperature, 1.0f);
    EXPECT_FLOAT_EQ(light.GetColor().g, 0.25f);
    EXPECT_FLOAT_EQ(light.GetColor().r, 1.0f) << "only the animated channel changes";
}

TEST_F(LightCameraAnimationBindingsTest, ShadowValuesAreWrittenIntoAPrivateRecord)
{
    LightCameraBindingPtr binding(LightAnimationBinding::CreateBinding());
    Light& light = MakeLight();
    const SharedLightData* held = &light.GetLightData();
    // The extra reference makes the record shared, which is what forces the copy on the next
    // write. It also keeps the old record alive, so it can still be read after the light has moved
    // to its own.
    held->AddRef();
    Set(*binding, light, "m_Shadows.m_Strength", 0.25f);
    EXPECT_NE(&light.GetLightData(), held) << "a record another holder keeps is copied first";
    EXPECT_FLOAT_EQ(light.GetShadows().m_Strength, 0.25f);
    // The other holder must not see the animated value.
    EXPECT_NE(held->m_Shadows.m_Strength, 0.25f);
    // Pairs with the AddRef above and comes last, because held may not be read afterwards.
    held->Release();
}

TEST_F(LightCameraAnimationBindingsTest, PhysicalCameraFieldOfViewIsDerivedAndNotWritten)
{
    LightCameraBindingPtr binding(CameraAnimationBinding::CreateBinding());
    Camera& camera = MakeCamera("camera");
    // With physical properties not yet switched on, the field of view is a plain stored value and
    // the write takes effect.
    Set(*binding, camera, "field of view", 40.0f);
    EXPECT_FLOAT_EQ(camera.GetFieldOfView(), 40.0f);
    EXPECT_FLOAT_EQ(Get(*binding, camera, "field of view"), 40.0f);
    Set(*binding, camera, "m_FocalLength", 35.0f);
    EXPECT_FLOAT_EQ(camera.GetFocalLength(), 35.0f);

    // From here on the field of view follows from sensor size and focal length.
    camera.SetUsePhysicalProperties(true);
    camera.SetSensorSize(Vector2f(36.0f, 24.0f));
    camera.SetFocalLength(50.0f);
    const float before = camera.GetFieldOfView();
    // The write is dropped without an error, and the value stays as derived.
    Set(*binding, camera, "field of view", 80.0f);
    EXPECT_FLOAT_EQ(camera.GetFieldOfView(), before);
    // Half the sensor height over the focal length is 12 / 50 = 0.24; twice its arctangent is
    // about 0.471 radians, or 26.99 degrees. The last factor turns radians into degrees.
    EXPECT_NEAR(Get(*binding, camera, "field of view"), 2.0f * std::atan(12.0f / 50.0f) * 57.29578f, 1e-3f);
}

TEST_F(LightCameraAnimationBindingsTest, RegistersWithTheAnimationModuleOnlyWhenOneExists)
{
    // The first half depends on starting without a module, so one left set by another test would
    // spoil it.
    ASSERT_EQ(GetAnimationModule(), nullptr);
    LightAnimationBinding::Create();
    CameraAnimationBinding::Create();
    LightCameraRecordingModule module;
    SetAnimationModule(&module);
    // The module is present now, but the Create calls ran without one, so Destroy has nothing to
    // unregister.
    LightAnimationBinding::Destroy();
    CameraAnimationBinding::Destroy();
    EXPECT_TRUE(module.unregistered.empty()) << "nothing was made without a module";

    LightAnimationBinding::Create();
    CameraAnimationBinding::Create();
    // The size is asserted first because the lines below index into the vector. Lights come first
    // as they were created first.
    ASSERT_EQ(module.registered.size(), 2u);
    EXPECT_EQ(module.registered[0].type, Light::GetTypeStatic());
    EXPECT_EQ(module.registered[0].kind, 25);
    EXPECT_EQ(module.registered[1].type, Camera::GetTypeStatic());
    EXPECT_EQ(module.registered[1].kind, 37);
    LightAnimationBinding::Destroy();
    CameraAnimationBinding::Destroy();
    // Removal uses the same kinds as registration, in the order of the Destroy calls.
    EXPECT_EQ(module.unregistered, (std::vector<int32_t>{25, 37}));
    // The module is a local object, so the global pointer to it is cleared before it goes out of
    // scope.
    SetAnimationModule(nullptr);
}
