#pragma once
// Renders slowly while nothing happens and fast while the player interacts: high for startHoldSeconds of
// game time after start, for inputHoldSeconds of real time after each input, while any BeginHigh request
// is open, and until the latest HoldHigh time; low otherwise. With vSync off at start it sets
// Application.targetFrameRate; with vSync on and vSyncMode set it halves the rate by vSync count 2 (and
// leaves everything alone when vSync started above 1); with vSync on and vSyncMode 0 it switches vSync off
// for the low rate. disableOnWeb turns it off on the library's web platform. The static operations act on
// the scene's governor (an error is logged when there is none). Main thread.
#include "Libraries/StandardScripts/Singletons/SingletonMonoBehaviour.h"
#include "ScriptAPI/Core/Vector3.h"

namespace Ostrevan
{
class FrameRateGovernor : public SingletonMonoBehaviour<FrameRateGovernor>
{
    SCRIPT_CLASS(FrameRateGovernor, SingletonMonoBehaviour<FrameRateGovernor>)

public:
    static bool IsHigh();
    static void BeginHigh();
    // Without an open request: a warning, and the count stays 0.
    static void EndHigh();
    static void HoldHigh(float seconds);
    static void HoldHighRealtime(float seconds);

    void Apply(bool high);

    int32_t highFrameRate = 60;
    int32_t lowFrameRate = 30;
    int32_t vSyncMode = 1;
    bool disableOnWeb = false;
    bool wakeOnInput = true;
    bool wakeOnMouseMove = false;
    float inputHoldSeconds = 3.0f;
    float startHoldSeconds = 5.0f;
    bool logChanges = false;

    float highUntilTime = 0.0f;
    float highUntilRealtime = 0.0f;
    bool isHigh = true;
    int32_t requestCount = 0;
    QuarnEngine::Vector3 lastPointerPosition{};
    int32_t startVSyncCount = 0;
    int32_t enabledState = -1; // -1 undecided, 1 enabled, 0 disabled

private:
    void Start();
    void Update();
    // Coming back to the game updates at once rather than on the next frame.
    void OnApplicationFocus(bool focused);
    void Govern();
    bool IsGoverning();
    bool WakingInput();
    SCRIPT_HIDDEN void LogChange(const char* text, int32_t value);
};
} // namespace Ostrevan
