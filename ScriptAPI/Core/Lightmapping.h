#pragma once
// QuarnEngine.Experimental.GlobalIllumination.Lightmapping: how the realtime GI side gets its lights.
// The engine calls RequestLights by name with the scene's lights and a buffer of as many LightDataGI
// records; the current handler fills them. Scripts may replace the handler; the built-in one converts
// each light by its type (LightExtraction). Main thread, inside the engine's call.
#include "ScriptAPI/Core/Collections/NativeArray.h"
#include "ScriptAPI/Core/Light.h"
#include "ScriptAPI/Core/LightExtraction.h"
#include "StandIns/ScriptRuntime/Delegate.h"

#include <cstdint>

namespace QuarnEngine::Experimental::GlobalIllumination
{
class Lightmapping final : public System::Object
{
    SCRIPT_CLASS(Lightmapping, System::Object)

public:
    // The lights asked for and one record to fill per light.
    using RequestHandler = System::Action<ScriptRuntime::Ref<System::Array<QuarnEngine::Light>>,
                                          Quarn::Collections::NativeArray<LightDataGI>>;

    // The handler from now on; null puts the built-in one back.
    static void SetDelegate(ScriptRuntime::Ref<RequestHandler> handler);
    static ScriptRuntime::Ref<RequestHandler> GetDelegate();
    static void ResetDelegate();
    // The output buffer of outputCount records, viewed without owning it, handed to the current
    // handler; NullReferenceException when there is none.
    static void RequestLights(ScriptRuntime::Ref<System::Array<QuarnEngine::Light>> lights, void* outputPtr,
                              int32_t outputCount);
    // The built-in handler: one record per light by its type; a light of a type GI does not know gets
    // its instance id and LightMode::NotBaked only. The engine passes at least as many records as
    // lights; a shorter output raises IndexOutOfRangeException at the first light past its end.
    static void DefaultRequestLights(ScriptRuntime::Ref<System::Array<QuarnEngine::Light>> requests,
                                     Quarn::Collections::NativeArray<LightDataGI> lightsOutput);

    // Made with the built-in handler on first use.
    static inline ScriptRuntime::Ref<RequestHandler> defaultHandler;
    static inline ScriptRuntime::Ref<RequestHandler> currentHandler;

private:
    static void InitializeHandlers();
};
} // namespace QuarnEngine::Experimental::GlobalIllumination
