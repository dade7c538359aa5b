/*
 * Answers the engine's request for light data by passing the lights and an output array to a
 * replaceable handler. The default handler turns each light into a LightDataGI: RecordOf switches
 * on the component's type, has LightExtraction fill the matching description, and copies that into
 * the flat record. The current and default handlers are shared static state, set up lazily, so
 * each entry point that touches them calls InitializeHandlers first.
 */
#include "ScriptAPI/Core/Lightmapping.h"

#include "ScriptAPI/Core/Transform.h"

namespace QuarnEngine::Experimental::GlobalIllumination
{
using ScriptRuntime::Ref;

namespace
{
// Leaves lightType, falloffKind and the placement fields alone; the caller has to set those that
// its kind needs.
template <class Description> void CopyCommon(const Description& description, LightDataGI& record)
{
    record.lightInstanceID = description.lightInstanceID;
    record.directColor = description.directColor;
    record.indirectColor = description.indirectColor;
    record.bakeMode = description.bakeMode;
    record.castsShadows = description.castsShadows;
}

// Placed lights: where they are, which way they face, how far they reach, and their falloff.
template <class Description> void CopyPlaced(const Description& description, LightDataGI& record)
{
    CopyCommon(description, record);
    record.orientation = description.orientation;
    record.position = description.position;
    record.range = description.range;
    record.falloffKind = description.falloffKind;
}

// Area lights: placed, with their one size as the first shape value.
template <class Description, auto Size> LightDataGI AreaRecord(const Ref<QuarnEngine::Light>& light, LightType type)
{
    // Size is a pointer to member fixed at compile time: width for rectangles, radius for discs.
    // One body thus serves both description types.
    Description description{};
    LightExtraction::Extract(light, description);
    LightDataGI record{};
    CopyPlaced(description, record);
    record.shapeA = description.*Size;
    record.lightType = type;
    return record;
}

LightDataGI RecordOf(const Ref<QuarnEngine::Light>& light)
{
    if (light == nullptr)
        ScriptRuntime::ThrowNullReference();
    // Zeroed, so fields that a branch does not mention reach the engine as 0, such as the cone
    // angles of a point light.
    LightDataGI record{};
    switch (light->get_type())
    {
        case QuarnEngine::LightType::Spot:
        {
            SpotLightDesc spot{};
            LightExtraction::Extract(light, spot);
            CopyPlaced(spot, record);
            record.coneAngle = spot.coneAngle;
            record.innerConeAngle = spot.innerConeAngle;
            record.shapeA = spot.sphereRadius;
            // The unqualified LightType is the GI enum, whose numbers differ: Spot is 0 on the
            // component but 2 here. The kinds are mapped case by case because a cast would
            // mislabel them.
            record.lightType = LightType::Spot;
            return record;
        }
        case QuarnEngine::LightType::Directional:
        {
            DirectionalLightDesc directional{};
            LightExtraction::Extract(light, directional);
            CopyCommon(directional, record);
            // The record has no direction field, so the direction is stored as a rotation facing
            // along it, with +Y as the up hint. Position and range stay 0.
            record.orientation = Quaternion::LookRotation(directional.direction, Vector3{0.0f, 1.0f, 0.0f});
            record.shapeA = directional.penumbraWidth;
            record.lightType = LightType::Directional;
            // Must be set explicitly: the directional description has no falloff, and the zeroed
            // value would read as InverseSquared.
            record.falloffKind = FalloffType::Undefined;
            return record;
        }
        case QuarnEngine::LightType::Point:
        {
            PointLightDesc point{};
            LightExtraction::Extract(light, point);
            CopyCommon(point, record);
            // A point light has no facing, but a zeroed quaternion is not a valid rotation, so
            // identity is stored.
            record.orientation = Quaternion::get_identity();
            record.position = point.position;
            record.range = point.range;
            record.shapeA = point.sphereRadius;
            record.lightType = LightType::Point;
            record.falloffKind = point.falloffKind;
            return record;
        }
        // Also takes lights typed Area, which has the same value, 3.
        case QuarnEngine::LightType::Rectangle:
            return AreaRecord<RectangleLightDesc, &RectangleLightDesc::width>(light, LightType::Rectangle);
        case QuarnEngine::LightType::Disc:
            return AreaRecord<DiscLightDesc, &DiscLightDesc::radius>(light, LightType::Disc);
    }
    // Reached only for a type no case names. The zeroed lightType reads as Directional, so
    // NotBaked is what tells such a record apart.
    record.lightInstanceID = light->GetInstanceID();
    record.bakeMode = LightMode::NotBaked;
    return record;
}
} // namespace

void Lightmapping::InitializeHandlers()
{
    // The default handler doubles as the "already set up" flag. Without this return, every later
    // call would put the default back over a handler installed by SetDelegate.
    if (defaultHandler != nullptr)
        return;
    defaultHandler = RequestHandler::Static<&Lightmapping::DefaultRequestLights>();
    currentHandler = defaultHandler;
}

void Lightmapping::SetDelegate(Ref<RequestHandler> handler)
{
    // Has to run before the assignment: a first set-up happening afterwards would overwrite the
    // new handler with the default.
    InitializeHandlers();
    // Null selects the default handler, the same outcome as ResetDelegate.
    currentHandler = handler != nullptr ? handler : defaultHandler;
}

Ref<Lightmapping::RequestHandler> Lightmapping::GetDelegate()
{
    InitializeHandlers();
    return currentHandler;
}

void Lightmapping::ResetDelegate()
{
    InitializeHandlers();
    currentHandler = defaultHandler;
}

void Lightmapping::RequestLights(Ref<System::Array<QuarnEngine::Light>> lights, void* outputPtr, int32_t outputCount)
{
    InitializeHandlers();
    // outputPtr must point to room for outputCount records of 88 bytes each; three lights need 264
    // bytes.
    const auto output = Quarn::Collections::NativeArray<LightDataGI>::ConvertExistingDataToNativeArray(
        outputPtr, outputCount, Quarn::Collections::Allocator::None);
    if (currentHandler == nullptr)
        ScriptRuntime::ThrowNullReference();
    currentHandler->Invoke(lights, output);
}

void Lightmapping::DefaultRequestLights(Ref<System::Array<QuarnEngine::Light>> requests,
                                        Quarn::Collections::NativeArray<LightDataGI> lightsOutput)
{
    if (requests == nullptr)
        ScriptRuntime::ThrowNullReference();
    // The loop is bounded by the number of requests, so the output needs at least that many slots.
    // Record i belongs to light i.
    const int32_t count = requests->Length();
    // A null entry raises from RecordOf in mid-loop, leaving the records before it already
    // written.
    for (int32_t i = 0; i < count; ++i)
        lightsOutput.set_Item(i, RecordOf((*requests)[i]));
}
} // namespace QuarnEngine::Experimental::GlobalIllumination
