/*
 * Stores a Color as one record of version, kind and identifier, and reads records of lower
 * versions too.
 */
#include <vorn/base/io/list_stream.h>
#include <vorn/presentation/color.h>

namespace vorn {

namespace {

constexpr uint32_t kColorVersion = 3;

}  // namespace

void Color::serialize(ListOutStream& out) const {
  out.putRecord([&] {
    out.put(kColorVersion);
    out.put(static_cast<int32_t>(kind));
    id.serialize(out);
  });
}

void Color::deserialize(ListInStream& in) {
  in.getRecord([&] {
    const auto version = in.next<uint32_t>();
    // Version 1 holds no kind, so taking one would swallow the colour's number.
    kind = version == 1 ? Absolute : static_cast<ColorKind>(in.next<int32_t>());
    if (version >= 3) {
      id.deserialize(in);
    } else {
      id = CompositeID(in.next<int32_t>());
    }
  });
}

}  // namespace vorn
