#pragma once
// What the online services read of the project's settings, which load above them: the player
// settings publish the product identifier as they wake, the build settings the build identifier and
// whether the player is a debug build. Until then both identifiers are zero and no build is known.
// Main thread.
#include "Runtime/Utilities/GUID.h"

struct ConnectProjectIdentity
{
    GUID productGUID;
    GUID buildGUID;
    bool debugBuild = false;
    bool hasBuildSettings = false;
};

void SetConnectProductGUID(const GUID& productGUID);
void SetConnectBuildFacts(const GUID& buildGUID, bool debugBuild);
// Forgets both (the settings were unloaded, or a test starts afresh).
void ResetConnectProjectIdentity();
const ConnectProjectIdentity& GetConnectProjectIdentity();

// The form the online services send identifiers in: 32 lower-case hexadecimal digits, each of the
// four words most significant digit first.
core::string ConnectGuidText(const GUID& guid);
