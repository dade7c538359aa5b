#include "Modules/QuarnConnect/ConnectProjectIdentity.h"

namespace ConnectProjectIdentityCpp
{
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
    ConnectProjectIdentityCpp::Identity() = ConnectProjectIdentity();
}

const ConnectProjectIdentity& GetConnectProjectIdentity()
{
    return ConnectProjectIdentityCpp::Identity();
}
