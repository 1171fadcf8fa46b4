#include <cstring>

#include <vorn/buffers/base64.h>
#include <vorn/buffers/hex.h>
#include <vorn/buffers/string_buffers.h>
#include <vorn/buffers/string_reader.h>
#include <vorn/objects/object_version.h>

namespace vorn {
namespace {

constexpr ObjectVersion kNullVersion;
constexpr std::u16string_view kHexDigits = u"0123456789abcdef";

std::string_view bytes_of(const ObjectVersion& version) noexcept {
  return {reinterpret_cast<const char*>(version.bytes.data()), version.bytes.size()};
}

}  // namespace

const ObjectVersion& null_object_version() noexcept { return kNullVersion; }

WString to_string(const ObjectVersion& version) {
  WString text;
  text.reserve(2 * ObjectVersion::kSize);
  for (const uint8_t byte : version.bytes) {
    text += kHexDigits[byte >> 4];
    text += kHexDigits[byte & 0xF];
  }
  return text;
}

bool from_string(std::u16string_view text, ObjectVersion& out) noexcept {
  out = kNullVersion;
  if (text.size() != 2 * ObjectVersion::kSize || text.find_first_not_of(kHexDigits) != text.npos) return false;
  for (size_t i = 0; i < ObjectVersion::kSize; ++i) out.bytes[i] = static_cast<uint8_t>(hex_bin(&text[2 * i]));
  return true;
}

CString to_binary(const ObjectVersion& version) { return CString(bytes_of(version)); }

bool from_binary(std::string_view bytes, ObjectVersion& out) noexcept {
  if (bytes.size() < ObjectVersion::kSize) return false;
  std::memcpy(out.bytes.data(), bytes.data(), ObjectVersion::kSize);
  return true;
}

WString encode_base64(const ObjectVersion& version) { return encode_base64(bytes_of(version), kBase64LineLength); }

std::optional<ObjectVersion> decode_base64(const WString& text) {
  ObjectVersion version;
  size_t size = ObjectVersion::kSize;
  const auto reader = create_std_string_buffer(text)->createReader(0);
  if (!decode_base64(reader.get(), version.bytes.data(), size)) return std::nullopt;
  return version;
}

}  // namespace vorn
