#pragma once

#include <bit>
#include <compare>
#include <cstdint>

#include <halvo/vector.h>
#include <vorn/base/com/guid.h>
#include <vorn/base/strings.h>

namespace vorn {

class ListInStream;
class ListOutStream;

/// Names an item of a collection that has two sources: the platform's own items are plain numbers, and those of an
/// application carry a GUID as well.
class VORN_API CompositeID {
 public:
  constexpr CompositeID() noexcept = default;
  constexpr explicit CompositeID(int32_t code) noexcept : code_(code) {}
  /// The null GUID counts as none.
  constexpr explicit CompositeID(const GUID& uuid) noexcept : CompositeID(0, uuid) {}
  constexpr CompositeID(int32_t code, const GUID& uuid) noexcept
      : code_(code), uuid_(std::bit_cast<UuidWords>(uuid)), emptyUUID_(uuid == kNullGuid) {}

  constexpr int32_t id() const noexcept { return code_; }
  /// The null GUID if there is none.
  constexpr GUID uuid() const noexcept { return std::bit_cast<GUID>(uuid_); }
  constexpr bool emptyUUID() const noexcept { return emptyUUID_; }

  constexpr bool operator==(const CompositeID&) const noexcept = default;

  /// Whether this is that number, without a GUID.
  constexpr bool operator==(int32_t code) const noexcept { return emptyUUID_ && code_ == code; }

  /// By code, then by GUID; an identifier without one comes first.
  constexpr std::strong_ordering operator<=>(const CompositeID& other) const noexcept {
    if (code_ != other.code_) return code_ <=> other.code_;
    if (emptyUUID_ != other.emptyUUID_) return other.emptyUUID_ <=> emptyUUID_;
    return uuid() <=> other.uuid();
  }

  constexpr int32_t hash() const noexcept {
    return static_cast<int32_t>(uuid().Data1 * 5 + static_cast<uint32_t>(code_));
  }

  /// The list {code} or {code, GUID}.
  void serialize(ListOutStream& out) const;

  /// Unlike the constructor, keeps a null GUID beside a code other than 0, so that it is written back. Further items
  /// are skipped.
  void deserialize(ListInStream& in);

 private:
  // The GUID is kept in four plain words, which the compiler builds and copies in registers; an array among the
  // members would send every new identifier through the stack.
  struct UuidWords {
    uint32_t first = 0, second = 0, third = 0, fourth = 0;

    constexpr bool operator==(const UuidWords&) const noexcept = default;
  };

  int32_t code_ = 0;
  UuidWords uuid_;
  bool emptyUUID_ = true;
};

inline constexpr CompositeID kNullCompositeID;

/// "7", or "7:" and the GUID.
VORN_API WString to_string(const CompositeID& id);

/// The code may follow white space, may be missing (0), and wraps around; what follows a GUID is not looked at. On
/// failure `id` stays as it was.
VORN_API bool from_string(const WString& text, CompositeID& id);

/// The identifiers, joined by '/'.
VORN_API WString to_string(const halvo::Vector<CompositeID>& ids);

/// Skips empty pieces. On failure `ids` holds those before the bad one.
VORN_API bool from_string(const WString& text, halvo::Vector<CompositeID>& ids);

}  // namespace vorn

template <>
struct std::hash<vorn::CompositeID> {
  size_t operator()(const vorn::CompositeID& id) const noexcept { return static_cast<uint32_t>(id.hash()); }
};
