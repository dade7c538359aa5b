#pragma once
// An XR input device as its provider describes it: the definition a provider fills through the
// setters (each checks its argument and logs an "XRInput Plugin SDK" warning when it refuses), and
// the device record a subsystem hands the listeners, with the device's state bytes and the typed
// reads of its features. Main thread.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

enum class XRInputFeatureType : int32_t
{
    Invalid = -1,
    Custom = 0, // opaque bytes of a declared size
    Button = 1, // one byte, non-zero when pressed
    Axis1D = 3, // one 32-bit float
    Axis2D = 4, // two 32-bit floats
};

// Valid roles are 0 to 7; the listeners give meaning to these.
enum class XRInputDeviceRole : int32_t
{
    Unknown = -1,
    Generic = 1, // a headset or another device of its own kind
    LeftHanded = 2,
    RightHanded = 3,
    TrackedDeviceA = 4,
    TrackedDeviceB = 5,
    TrackedDeviceC = 6,
    Count = 8,
};

// A setter's answer.
enum class XRInputStatus : int32_t
{
    Success = 0,
    InvalidArgument = 2,
};

constexpr uint32_t kXRInvalidFeatureIndex = 0xffffffffu;
constexpr size_t kXRInputMaxNameLength = 127;
constexpr int32_t kXRInputMaxCustomFeatureSize = 128;

// The usage id: the name's xxHash32 with the usages' seed; usages match by id alone.
uint32_t XRInputUsageId(const char* name);

struct XRInputFeatureUsage
{
    core::string m_Name;
    uint32_t m_Id = 0;
};
XRInputFeatureUsage MakeXRInputFeatureUsage(const char* name);

struct XRInputFeature
{
    core::string m_Name;
    int32_t m_Type = 0;
    dynamic_array<XRInputFeatureUsage> m_Usages{kMemVR};
    int32_t m_CustomSize = -1; // bytes of a custom feature; -1 for the others
};

// The provider-facing table; its slot order is the plug-in contract.
class IQuarnXRInputDeviceDefinition
{
public:
    virtual XRInputStatus SetName(const char* name) = 0;
    virtual XRInputStatus SetRole(int32_t role) = 0;
    virtual XRInputStatus SetManufacturer(const char* manufacturer) = 0;
    virtual XRInputStatus SetSerialNumber(const char* serialNumber) = 0;
    virtual XRInputStatus SetCanQueryForDeviceStateAtTime(bool canQuery) = 0;
    virtual uint32_t AddFeature(const char* name, int32_t type) = 0;
    virtual uint32_t AddCustomFeature(const char* name, int32_t size) = 0;
    virtual uint32_t AddFeatureWithUsage(const char* name, int32_t type, const char* usage) = 0;
    virtual XRInputStatus AddFeatureUsage(uint32_t featureIndex, const char* usage) = 0;

protected:
    ~IQuarnXRInputDeviceDefinition() = default;
};

// Copies are deep: every string and array gets its own storage under the source's labels.
class QuarnXRInputDeviceDefinition : public IQuarnXRInputDeviceDefinition
{
public:
    QuarnXRInputDeviceDefinition() = default;
    QuarnXRInputDeviceDefinition(const QuarnXRInputDeviceDefinition& other) = default;
    QuarnXRInputDeviceDefinition& operator=(const QuarnXRInputDeviceDefinition& other) = default;
    virtual ~QuarnXRInputDeviceDefinition() = default;

    // A refused call changes nothing and answers InvalidArgument (the feature adders: the invalid
    // index); names must be given and shorter than 128 characters.
    XRInputStatus SetName(const char* name) override;
    XRInputStatus SetRole(int32_t role) override;
    XRInputStatus SetManufacturer(const char* manufacturer) override;
    XRInputStatus SetSerialNumber(const char* serialNumber) override;
    XRInputStatus SetCanQueryForDeviceStateAtTime(bool canQuery) override;
    // The new feature's index; types Custom and Invalid are refused.
    uint32_t AddFeature(const char* name, int32_t type) override;
    // A custom feature of at most 128 bytes.
    uint32_t AddCustomFeature(const char* name, int32_t size) override;
    uint32_t AddFeatureWithUsage(const char* name, int32_t type, const char* usage) override;
    // Silent InvalidArgument for an index past the features.
    XRInputStatus AddFeatureUsage(uint32_t featureIndex, const char* usage) override;

    // The definition alone, with the can-query flag cleared (what is kept of a disconnected device).
    void CopyDefinitionFrom(const QuarnXRInputDeviceDefinition& other);

    core::string m_Name{kMemVR};
    core::string m_Manufacturer{kMemVR};
    core::string m_Serial{kMemVR};
    int32_t m_Role = static_cast<int32_t>(XRInputDeviceRole::Unknown);
    bool m_CanQueryForDeviceStateAtTime = false;
    uint64_t m_DeviceId = 0; // high half: the owning subsystem's registry index; low half: its number there
    dynamic_array<XRInputFeature> m_Features{kMemVR};
};

// A connected device: its definition, then its state bytes and each feature's offset into them.
class XRInputDevice : public QuarnXRInputDeviceDefinition
{
public:
    dynamic_array<uint8_t> m_State{kMemVR};
    dynamic_array<uint32_t> m_FeatureOffsets{kMemVR};
};

// The first feature, in order, with a usage of the name's id; -1 when none.
int32_t FindFeatureByUsage(const XRInputDevice& device, const char* usage);
// The feature's type; Invalid past the features.
int32_t GetFeatureType(const XRInputDevice& device, int32_t index);
// False, the output untouched, unless the index is below the features and the offsets, the feature
// has the read's type and its bytes lie inside the state.
bool ReadButton(const XRInputDevice& device, int32_t index, bool& value);
bool ReadAxis1D(const XRInputDevice& device, int32_t index, float& value);
bool ReadAxis2D(const XRInputDevice& device, int32_t index, float& x, float& y);
