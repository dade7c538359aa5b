#pragma once
// The flags the camera input controller reads from the components of the interaction that owns them
// (tutorial permissions, the input gate, the interaction override), kept here as plain components until
// those arrive: a gate that blocks all camera input, an override that lets camera input through while a
// building edit is pending, and the permissions to zoom and to pan. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

namespace Brenvik
{
class CameraInputGate final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(CameraInputGate, Ostrevan::ExtendedBehaviour)

public:
    bool IsSingletonObject() override { return true; }
    bool blocked = false;
};

class CameraInputOverride final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(CameraInputOverride, Ostrevan::ExtendedBehaviour)

public:
    bool IsSingletonObject() override { return true; }
    bool active = false;
};

class CameraPermissions final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(CameraPermissions, Ostrevan::ExtendedBehaviour)

public:
    bool IsSingletonObject() override { return true; }
    bool zoomAllowed = true;
    bool panAllowed = true;
};
} // namespace Brenvik
