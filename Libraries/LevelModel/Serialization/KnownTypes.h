#pragma once
// The serializer's known-type table: each message, enumeration and pair type of the level model has a
// fixed key 0 to 37, which the stored documents never name but the serializer's key operations take.
// Key 4 is unused: its entry is reserved (no type answers it). Fixed at compile time, so the table needs
// no construction and any thread reads it.
#include "Libraries/LevelModel/Messages/BridgeMessages.h"
#include "Libraries/LevelModel/Messages/LevelDocumentMessages.h"
#include "Libraries/LevelModel/Messages/ModelEnumerations.h"
#include "Libraries/LevelModel/Messages/PackedSegment.h"
#include "Libraries/LevelModel/Messages/PropertyBagMessage.h"
#include "Libraries/LevelModel/Messages/SaveDataMessages.h"
#include "Libraries/LevelModel/Messages/ValueMessages.h"
#include "Libraries/LevelModel/Messages/VectorMessages.h"

#include <cstdint>
#include <type_traits>
#include <utility>

namespace KolvaneProtocolBuffersModel::KnownTypes
{
constexpr int32_t kKeyCount = 38;

// A key without a class.
struct Reserved
{
};

template <int32_t Key> struct TypeOfKey
{
    using Type = Reserved;
};
#define KOLVANE_KNOWN_TYPE(key, type)                                                                                 \
    template <> struct TypeOfKey<key>                                                                                  \
    {                                                                                                                  \
        using Type = type;                                                                                             \
    };
KOLVANE_KNOWN_TYPE(0, UInt16Message)
KOLVANE_KNOWN_TYPE(1, Vector2Message)
KOLVANE_KNOWN_TYPE(2, Vector3Message)
KOLVANE_KNOWN_TYPE(3, Vector4Message)
KOLVANE_KNOWN_TYPE(5, BridgeModelMessage)
KOLVANE_KNOWN_TYPE(6, LegacyBridgeModelMessage)
KOLVANE_KNOWN_TYPE(7, BridgeFileHeaderMessage)
KOLVANE_KNOWN_TYPE(8, PackedSegment)
KOLVANE_KNOWN_TYPE(9, LegacySegmentMessage)
KOLVANE_KNOWN_TYPE(10, LevelProgressMessage)
KOLVANE_KNOWN_TYPE(11, LevelDocumentMessage)
KOLVANE_KNOWN_TYPE(12, LevelFileHeaderMessage)
KOLVANE_KNOWN_TYPE(13, ObjectStateMessage)
KOLVANE_KNOWN_TYPE(14, ObjectStateListMessage)
KOLVANE_KNOWN_TYPE(15, NamedFlagMessage)
KOLVANE_KNOWN_TYPE(16, SceneNodeMessage)
KOLVANE_KNOWN_TYPE(17, ComponentMessage)
KOLVANE_KNOWN_TYPE(18, ComponentFieldMessage)
KOLVANE_KNOWN_TYPE(19, SettingsMessage)
KOLVANE_KNOWN_TYPE(20, PropertyBagMessage)
KOLVANE_KNOWN_TYPE(21, ModelRootMessage)
KOLVANE_KNOWN_TYPE(22, SaveFileHeaderMessage)
KOLVANE_KNOWN_TYPE(23, SavedBridgeMessage)
KOLVANE_KNOWN_TYPE(24, StatisticsMessage)
KOLVANE_KNOWN_TYPE(25, NameListMessage)
KOLVANE_KNOWN_TYPE(26, NamedOptionMessage)
KOLVANE_KNOWN_TYPE(27, ShiftState)
KOLVANE_KNOWN_TYPE(28, BridgeFormatVersion)
KOLVANE_KNOWN_TYPE(29, SegmentKind)
KOLVANE_KNOWN_TYPE(30, SegmentMode)
KOLVANE_KNOWN_TYPE(31, LevelProgressState)
KOLVANE_KNOWN_TYPE(32, LevelFileFormatVersion)
KOLVANE_KNOWN_TYPE(33, StringStringPair)
KOLVANE_KNOWN_TYPE(34, StringBoolPair)
KOLVANE_KNOWN_TYPE(35, StringIntPair)
KOLVANE_KNOWN_TYPE(36, StringFloatPair)
KOLVANE_KNOWN_TYPE(37, SaveFileFormatVersion)
#undef KOLVANE_KNOWN_TYPE

// Value types (the 16-bit value, the enumerations, the pairs) travel boxed through the key operations;
// every other known type is a message class.
template <class T> constexpr bool kIsMessageClass = std::is_base_of_v<System::Object, T>;

// Calls visit(std::type_identity<T>{}) with the key's type (Reserved for reserved keys); nothing for a
// key outside 0 to 37.
template <class Visit> void VisitKey(int32_t key, Visit&& visit)
{
    // The fold stops at the key's type; its value (whether one matched) is not needed.
    [&]<int32_t... Keys>(std::integer_sequence<int32_t, Keys...>) {
        static_cast<void>(
            ((key == Keys ? (visit(std::type_identity<typename TypeOfKey<Keys>::Type>{}), true) : false) || ...));
    }(std::make_integer_sequence<int32_t, kKeyCount>{});
}

// The enumerations' members are contiguous ranges.
template <class E> struct MemberRange;
template <> struct MemberRange<ShiftState> { static constexpr int32_t kFirst = 0, kLast = 1; };
template <> struct MemberRange<BridgeFormatVersion> { static constexpr int32_t kFirst = 1, kLast = 4; };
template <> struct MemberRange<SegmentKind> { static constexpr int32_t kFirst = 0, kLast = 3; };
template <> struct MemberRange<SegmentMode> { static constexpr int32_t kFirst = 0, kLast = 2; };
template <> struct MemberRange<LevelProgressState> { static constexpr int32_t kFirst = 0, kLast = 2; };
template <> struct MemberRange<LevelFileFormatVersion> { static constexpr int32_t kFirst = 1, kLast = 1; };
template <> struct MemberRange<SaveFileFormatVersion> { static constexpr int32_t kFirst = 1, kLast = 4; };

template <class E> constexpr bool IsMember(int32_t number)
{
    return number >= MemberRange<E>::kFirst && number <= MemberRange<E>::kLast;
}
} // namespace KolvaneProtocolBuffersModel::KnownTypes
