#include <vorn/base/io/list_stream.h>
#include <vorn/presentation/border.h>

#include "presentation/values/key_fields.h"

namespace vorn {

namespace {

/// What borders and lines differ in.
template <class Value>
struct Traits;

template <>
struct Traits<OxBorder> {
  static constexpr uint32_t kVersion = 3;
  static constexpr uint32_t kAttributes = kBorderType | kBorderWidth;
  static constexpr bool kNullClassIsControlBorder = true;

  static int32_t& size(BorderDescr& descr) noexcept { return descr.width; }
  static int32_t size(const BorderDescr& descr) noexcept { return descr.width; }
  static uint32_t absoluteHash(const BorderDescr& descr) noexcept {
    return (static_cast<uint32_t>(descr.type) * 4) ^ (static_cast<uint32_t>(descr.width) << 17);
  }
  static void putGap(ListOutStream&, const BorderDescr&) {}
  static void getGap(ListInStream&, BorderDescr&, uint32_t) {}
};

template <>
struct Traits<OxLine> {
  static constexpr uint32_t kVersion = 4;
  static constexpr uint32_t kAttributes = kBorderType | kBorderWidth | kLineGap;
  static constexpr bool kNullClassIsControlBorder = false;

  static int32_t& size(LineDescr& descr) noexcept { return descr.thickness; }
  static int32_t size(const LineDescr& descr) noexcept { return descr.thickness; }
  static uint32_t absoluteHash(const LineDescr& descr) noexcept {
    const auto gap = static_cast<uint32_t>(descr.gap);
    return (((gap << 8) ^ static_cast<uint32_t>(descr.thickness)) << 17) ^ (static_cast<uint32_t>(descr.type) * 4);
  }
  static void putGap(ListOutStream& out, const LineDescr& descr) { out.put(static_cast<uint32_t>(descr.gap)); }
  static void getGap(ListInStream& in, LineDescr& descr, uint32_t version) {
    if (version >= 4) descr.gap = static_cast<int32_t>(in.next<uint32_t>());
  }
};

template <class Value>
int32_t attribute(const Value& value, uint32_t bit) noexcept {
  switch (bit) {
    case kBorderType:
      return value.descr.type;
    case kBorderWidth:
      return Traits<Value>::size(value.descr);
    default:
      if constexpr (requires { value.descr.gap; }) return value.descr.gap;
      return 0;
  }
}

/// The attribute bits of `bits` in which the two values differ.
template <class Value>
uint32_t differing(const Value& a, const Value& b, uint32_t bits) noexcept {
  uint32_t result = 0;
  for (uint32_t bit = 1; bit <= kLineGap; bit <<= 1) {
    if ((bits & Traits<Value>::kAttributes & bit) != 0 && attribute(a, bit) != attribute(b, bit)) result |= bit;
  }
  return result;
}

const GUID& effective_class(const GUID& id, bool nullIsControlBorder) noexcept {
  return nullIsControlBorder && id == kNullGuid ? kControlBorderClassId : id;
}

template <class Value>
bool equal(const Value& a, const Value& b) noexcept {
  if (a.kind != b.kind) return false;
  if (a.kind == kBorderAbsolute) {
    constexpr bool kNullIsControl = Traits<Value>::kNullClassIsControlBorder;
    return differing(a, b, Traits<Value>::kAttributes) == 0 &&
           effective_class(a.descr.classID, kNullIsControl) == effective_class(b.descr.classID, kNullIsControl);
  }
  return a.id == b.id && a.mask == b.mask && differing(a, b, a.mask) == 0;
}

template <class Value>
int32_t hash_of(const Value& value) noexcept {
  if (value.kind == kBorderAbsolute) return static_cast<int32_t>(Traits<Value>::absoluteHash(value.descr));
  uint32_t h = (static_cast<uint32_t>(value.id.hash()) * 4) ^ (value.mask << 7) ^ static_cast<uint32_t>(value.kind);
  constexpr int kShifts[] = {9, 21, 29};
  for (int i = 0; i < 3; ++i) {
    const uint32_t bit = 1U << i;
    if ((value.mask & Traits<Value>::kAttributes & bit) != 0) {
      h ^= static_cast<uint32_t>(attribute(value, bit)) << kShifts[i];
    }
  }
  return static_cast<int32_t>(h);
}

template <class Value>
void add_fields(KeyHasher& hash, const Value& value) noexcept {
  hash.addInteger(static_cast<uint32_t>(value.kind));
  uint32_t compared = Traits<Value>::kAttributes;
  if (value.kind == kBorderAbsolute) {
    hash.addGuid(effective_class(value.descr.classID, Traits<Value>::kNullClassIsControlBorder));
  } else {
    hash.addId(value.id).addInteger(value.mask);
    compared &= value.mask;
  }
  for (uint32_t bit = 1; bit <= kLineGap; bit <<= 1) {
    if ((compared & bit) != 0) hash.addInteger(static_cast<uint32_t>(attribute(value, bit)));
  }
}

template <class Value>
void put(ListOutStream& out, const Value& value) {
  out.putVersionedRecord(Traits<Value>::kVersion, [&] {
    out.put(value.kind);
    value.id.serialize(out);
    out.put(value.descr.type);
    out.put(static_cast<uint32_t>(Traits<Value>::size(value.descr)));
    out.put(value.mask);
    if (value.kind == kBorderAbsolute) out.put(value.descr.classID);
    Traits<Value>::putGap(out, value.descr);
  });
}

template <class Value>
void get(ListInStream& in, Value& value) {
  in.getVersionedRecord([&](uint32_t version) {
    in.get(value.kind);
    if (version < 3) {
      value.id = CompositeID(in.next<int32_t>());
    } else {
      value.id.deserialize(in);
    }
    in.get(value.descr.type);
    if (version == 0) in.next<bool>();
    Traits<Value>::size(value.descr) = static_cast<int32_t>(in.next<uint32_t>());
    in.get(value.mask);
    if (version >= 2 && value.kind == kBorderAbsolute) {
      in.get(value.descr.classID);
    } else {
      value.descr.classID = kControlBorderClassId;
    }
    Traits<Value>::getGap(in, value.descr, version);
  });
}

template <class Value>
uint32_t diff(const Value& a, const Value& b) noexcept {
  uint32_t result = 0;
  if (a.kind != b.kind) {
    result = kBorderKindDiffers | kBorderIdDiffers;
  } else if (a.id != b.id) {
    result = kBorderIdDiffers;
  }
  constexpr uint32_t kAll = Traits<Value>::kAttributes;
  if (a.kind == kBorderAbsolute && b.kind == kBorderAbsolute) return result | differing(a, b, kAll);
  if (a.kind == kBorderStyleItem && b.kind == kBorderStyleItem) {
    return result | ((a.mask ^ b.mask) & kAll) | differing(a, b, a.mask & b.mask);
  }
  const Value& reference = a.kind == kBorderAbsolute ? a : b;
  const Value& masked = a.kind == kBorderStyleItem ? a : b;
  if (masked.mask == 0) return kBorderKindDiffers | kBorderIdDiffers | kAll;
  return result | (kAll & ~masked.mask) | differing(reference, masked, masked.mask);
}

}  // namespace

bool OxBorder::operator==(const OxBorder& other) const noexcept { return equal(*this, other); }
int32_t OxBorder::hash() const noexcept { return hash_of(*this); }
void OxBorder::serialize(ListOutStream& out) const { put(out, *this); }
void add_key_fields(KeyHasher& hash, const OxBorder& border) noexcept { add_fields(hash, border); }
void OxBorder::deserialize(ListInStream& in) { get(in, *this); }

bool OxLine::operator==(const OxLine& other) const noexcept { return equal(*this, other); }
int32_t OxLine::hash() const noexcept { return hash_of(*this); }
void OxLine::serialize(ListOutStream& out) const { put(out, *this); }
void add_key_fields(KeyHasher& hash, const OxLine& line) noexcept { add_fields(hash, line); }
void OxLine::deserialize(ListInStream& in) { get(in, *this); }

uint32_t borders_diff(const OxBorder& a, const OxBorder& b) { return diff(a, b); }
uint32_t lines_diff(const OxLine& a, const OxLine& b) { return diff(a, b); }

}  // namespace vorn
