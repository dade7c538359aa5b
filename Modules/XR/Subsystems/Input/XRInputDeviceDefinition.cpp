/*
 * Validates what a provider says about its device, stores it, and later reads typed values out of
 * the device's state bytes. Setters and feature adders check first and store last, so a refusal
 * leaves the definition as it was. Usages tie the two halves together: their names are hashed when
 * added and again when searched, giving a feature index that the read functions turn into a
 * checked offset in the state.
 */
#include "Modules/XR/Subsystems/Input/XRInputDeviceDefinition.h"

#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/LogAssert.h"

#include <xxhash.h>

#include <cstring>

namespace XRInputDeviceDefinitionCpp
{
// Adding and searching must hash with the same seed, or no usage would be found. The ids also
// leave in the capabilities JSON, so a new value changes what its readers see.
constexpr uint32_t kUsageSeed = 0x8f37154bu;
constexpr const char* kFile = "Modules/XR/Subsystems/Input/XRInputDeviceDefinition";

XRInputStatus Refuse(const char* message)
{
    LogWithMode(kModeWarningNoStackTrace, message, kFile, 0);
    return XRInputStatus::InvalidArgument;
}

// Reuses the warning and swaps the status for the index sentinel, as the feature adders answer
// with an index.
uint32_t RefuseFeature(const char* message)
{
    Refuse(message);
    return kXRInvalidFeatureIndex;
}

// The null test comes first because strlen needs a string. A name of 127 characters passes, one of
// 128 fails, and an empty one is accepted.
bool IsValidName(const char* name)
{
    return name != nullptr && std::strlen(name) <= kXRInputMaxNameLength;
}

uint32_t AppendFeature(dynamic_array<XRInputFeature>& features, const char* name, int32_t type, int32_t customSize)
{
    XRInputFeature& feature = features.emplace_back();
    feature.m_Name.assign(name);
    feature.m_Type = type;
    feature.m_CustomSize = customSize;
    // The index is the position in the array: the first feature gets 0, the next 1.
    return static_cast<uint32_t>(features.size() - 1);
}

// The read's bytes at the feature's offset, or null when the feature cannot be read as that type.
const uint8_t* FeatureBytes(const XRInputDevice& device, int32_t index, XRInputFeatureType type, size_t size)
{
    // The offsets live in a separate array that need not be as long as the features, so both
    // lengths are checked.
    if (index < 0 || static_cast<size_t>(index) >= device.m_Features.size() ||
        static_cast<size_t>(index) >= device.m_FeatureOffsets.size())
        return nullptr;
    if (device.m_Features[index].m_Type != static_cast<int32_t>(type))
        return nullptr;
    const size_t offset = device.m_FeatureOffsets[index];
    // Subtracting avoids an overflowing sum, and testing the offset first keeps the subtraction
    // from wrapping. With 10 state bytes, a 4-byte read at offset 6 leaves exactly 4 and passes;
    // at offset 8 only 2 remain and it fails.
    if (offset > device.m_State.size() || device.m_State.size() - offset < size)
        return nullptr;
    return device.m_State.data() + offset;
}
} // namespace XRInputDeviceDefinitionCpp

// Hashes the characters without the terminator, so upper and lower case count as different. The
// name must not be null.
uint32_t XRInputUsageId(const char* name)
{
    return XXH32(name, std::strlen(name), XRInputDeviceDefinitionCpp::kUsageSeed);
}

XRInputFeatureUsage MakeXRInputFeatureUsage(const char* name)
{
    XRInputFeatureUsage usage;
    usage.m_Name = core::string(name, kMemVR);
    usage.m_Id = XRInputUsageId(name);
    return usage;
}

XRInputStatus QuarnXRInputDeviceDefinition::SetName(const char* name)
{
    if (!XRInputDeviceDefinitionCpp::IsValidName(name))
        return XRInputDeviceDefinitionCpp::Refuse(
            "XRInput Plugin SDK: XRInputDeviceDefinition::SetName Failed. deviceName was invalid.");
    m_Name.assign(name);
    return XRInputStatus::Success;
}

// Cast to unsigned, -1 becomes 4294967295, so one comparison covers both ends and roles 0 to 7 get
// through.
XRInputStatus QuarnXRInputDeviceDefinition::SetRole(int32_t role)
{
    // Negative roles fail too: the role is an unsigned number for the provider.
    if (static_cast<uint32_t>(role) >= static_cast<uint32_t>(XRInputDeviceRole::Count))
        return XRInputDeviceDefinitionCpp::Refuse("XRInput Plugin SDK: XRInputDeviceDefinition::SetRole Failed. "
                                                  "deviceRole was out of range. See QuarnXRInputDeviceRole.");
    m_Role = role;
    return XRInputStatus::Success;
}

XRInputStatus QuarnXRInputDeviceDefinition::SetManufacturer(const char* manufacturer)
{
    if (!XRInputDeviceDefinitionCpp::IsValidName(manufacturer))
        return XRInputDeviceDefinitionCpp::Refuse(
            "XRInput Plugin SDK: XRInputDeviceDefinition::SetManufacturer Failed. manufacturer was invalid.");
    m_Manufacturer.assign(manufacturer);
    return XRInputStatus::Success;
}

XRInputStatus QuarnXRInputDeviceDefinition::SetSerialNumber(const char* serialNumber)
{
    if (!XRInputDeviceDefinitionCpp::IsValidName(serialNumber))
        return XRInputDeviceDefinitionCpp::Refuse(
            "XRInput Plugin SDK: XRInputDeviceDefinition::SetSerialNumber Failed. serialNumber was invalid.");
    m_Serial.assign(serialNumber);
    return XRInputStatus::Success;
}

XRInputStatus QuarnXRInputDeviceDefinition::SetCanQueryForDeviceStateAtTime(bool canQuery)
{
    m_CanQueryForDeviceStateAtTime = canQuery;
    return XRInputStatus::Success;
}

uint32_t QuarnXRInputDeviceDefinition::AddFeature(const char* name, int32_t type)
{
    using namespace XRInputDeviceDefinitionCpp;
    if (type == static_cast<int32_t>(XRInputFeatureType::Custom))
        return RefuseFeature("XRInput Plugin SDK: XRInputDeviceDefinition::AddFeature Failed.  featureType was custom, "
                             "please use AddCustomFeature.");
    if (type == static_cast<int32_t>(XRInputFeatureType::Invalid))
        return RefuseFeature("XRInput Plugin SDK: XRInputDeviceDefinition::AddFeature Failed.  featureType was out of "
                             "range. See QuarnXRInputFeatureType.");
    if (!IsValidName(name))
        return RefuseFeature("XRInput Plugin SDK: XRInputDeviceDefinition::AddFeature Failed. The name was invalid.");
    return AppendFeature(m_Features, name, type, -1);
}

uint32_t QuarnXRInputDeviceDefinition::AddCustomFeature(const char* name, int32_t size)
{
    using namespace XRInputDeviceDefinitionCpp;
    if (size > kXRInputMaxCustomFeatureSize)
        return RefuseFeature(Format("XRInput Plugin SDK: XRInputDeviceDefinition::AddCustomFeature Failed.  Size was "
                                    "too big, max size is %i bytes.",
                                    kXRInputMaxCustomFeatureSize)
                                 .c_str());
    if (!IsValidName(name))
        return RefuseFeature(
            "XRInput Plugin SDK: XRInputDeviceDefinition::AddCustomFeature Failed. The name was invalid.");
    return AppendFeature(m_Features, name, static_cast<int32_t>(XRInputFeatureType::Custom), size);
}

uint32_t QuarnXRInputDeviceDefinition::AddFeatureWithUsage(const char* name, int32_t type, const char* usage)
{
    const uint32_t index = AddFeature(name, type);
    // The usage goes on only when the feature was added, since the invalid index names no feature.
    // A null usage still leaves the feature in place, and its index is returned.
    if (index != kXRInvalidFeatureIndex)
        AddFeatureUsage(index, usage);
    return index;
}

XRInputStatus QuarnXRInputDeviceDefinition::AddFeatureUsage(uint32_t featureIndex, const char* usage)
{
    // A null usage has no name to hash: refused like an index past the features.
    if (featureIndex >= m_Features.size() || usage == nullptr)
        return XRInputStatus::InvalidArgument;
    m_Features[featureIndex].m_Usages.push_back(MakeXRInputFeatureUsage(usage));
    return XRInputStatus::Success;
}

void QuarnXRInputDeviceDefinition::CopyDefinitionFrom(const QuarnXRInputDeviceDefinition& other)
{
    // Copied member by member, so a new field of the definition has to be added here as well. The
    // device id goes along, which lets a kept copy be matched when a device with that id connects.
    m_Name = other.m_Name;
    m_Manufacturer = other.m_Manufacturer;
    m_Serial = other.m_Serial;
    m_Role = other.m_Role;
    m_CanQueryForDeviceStateAtTime = false;
    m_DeviceId = other.m_DeviceId;
    m_Features = other.m_Features;
}

int32_t FindFeatureByUsage(const XRInputDevice& device, const char* usage)
{
    // Hashed once, then compared as integers; names are not compared, so two usages with equal
    // hashes count as one.
    const uint32_t id = XRInputUsageId(usage);
    for (size_t i = 0; i < device.m_Features.size(); ++i)
        for (const XRInputFeatureUsage& candidate : device.m_Features[i].m_Usages)
            if (candidate.m_Id == id)
                return static_cast<int32_t>(i);
    return -1;
}

int32_t GetFeatureType(const XRInputDevice& device, int32_t index)
{
    // A failed usage search gives -1, which can be passed straight in and yields Invalid.
    if (index < 0 || static_cast<size_t>(index) >= device.m_Features.size())
        return static_cast<int32_t>(XRInputFeatureType::Invalid);
    return device.m_Features[index].m_Type;
}

bool ReadButton(const XRInputDevice& device, int32_t index, bool& value)
{
    const uint8_t* bytes = XRInputDeviceDefinitionCpp::FeatureBytes(device, index, XRInputFeatureType::Button, 1);
    if (bytes == nullptr)
        return false;
    value = *bytes != 0;
    return true;
}

bool ReadAxis1D(const XRInputDevice& device, int32_t index, float& value)
{
    const uint8_t* bytes = XRInputDeviceDefinitionCpp::FeatureBytes(device, index, XRInputFeatureType::Axis1D, 4);
    if (bytes == nullptr)
        return false;
    // The offset need not be a multiple of 4, so the float is copied out rather than read through
    // a cast pointer.
    std::memcpy(&value, bytes, sizeof(value));
    return true;
}

bool ReadAxis2D(const XRInputDevice& device, int32_t index, float& x, float& y)
{
    // One check of 8 bytes covers both floats: at offset 12, x comes from bytes 12 to 15 and y
    // from 16 to 19.
    const uint8_t* bytes = XRInputDeviceDefinitionCpp::FeatureBytes(device, index, XRInputFeatureType::Axis2D, 8);
    if (bytes == nullptr)
        return false;
    std::memcpy(&x, bytes, sizeof(x));
    std::memcpy(&y, bytes + sizeof(x), sizeof(y));
    return true;
}
