/*
 * Keeps one process-wide identity record that the setters fill, the reset clears and the getter
 * hands out read-only, and writes a GUID as text.
 */
#include "Modules/QuarnConnect/ConnectProjectIdentity.h"

#include "Runtime/LogSink/Format.h"

namespace ConnectProjectIdentityCpp
{
// Built on the first call, so a caller running during static initialisation still gets a
// constructed record.
ConnectProjectIdentity& Identity()
{
    static ConnectProjectIdentity s_Identity;
    return s_Identity;
}
} // namespace ConnectProjectIdentityCpp

void SetConnectProductGUID(const GUID& productGUID)
{
    ConnectProjectIdentityCpp::Identity().productGUID = productGUID;
}

void SetConnectBuildFacts(const GUID& buildGUID, bool debugBuild)
{
    ConnectProjectIdentity& identity = ConnectProjectIdentityCpp::Identity();
    identity.buildGUID = buildGUID;
    identity.debugBuild = debugBuild;
    identity.hasBuildSettings = true;
}

void ResetConnectProjectIdentity()
{
    // Assigns in place, so a reference taken earlier from the getter stays valid and now shows the
    // defaults.
    ConnectProjectIdentityCpp::Identity() = ConnectProjectIdentity();
}

const ConnectProjectIdentity& GetConnectProjectIdentity()
{
    return ConnectProjectIdentityCpp::Identity();
}

core::string ConnectGuidText(const GUID& guid)
{
    return Format("%08x%08x%08x%08x", guid.data[0], guid.data[1], guid.data[2], guid.data[3]);
}
