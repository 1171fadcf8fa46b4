/*
 * Writes and reads composite identifiers, as text and as stream records. Both forms hold the code
 * and add the GUID only if there is one; in text a colon precedes it, and a slash separates the
 * identifiers of a list.
 */
#include <vorn/base/com/guid_forms.h>
#include <vorn/base/io/list_stream.h>
#include <vorn/text/number_text.h>
#include <vorn/text/split.h>
#include <vorn/values/composite_id.h>

namespace vorn {
namespace {

constexpr char16_t kGuidMark = u':';
constexpr std::u16string_view kSeparator = u"/";

/// Of an identifier with a short code and a GUID, and its separator.
constexpr size_t kUsualTextLength = kGuidTextLength + 5;

void append_text(const CompositeID& id, WString& text) {
  string_lto(id.id(), text);
  if (id.emptyUUID()) return;
  char16_t digits[kGuidTextLength + 1];
  text += kGuidMark;
  text += to_string(id.uuid(), digits);
}

}  // namespace

void CompositeID::serialize(ListOutStream& out) const {
  out.putRecord([&] {
    out.put(code_);
    if (!emptyUUID_) out.put(uuid());
  });
}

void CompositeID::deserialize(ListInStream& in) {
  in.getRecord([&] {
    const auto code = in.next<int32_t>();
    // The comma is the only sign that a GUID follows, matching serialize(), which leaves it out
    // when the identifier has none.
    const bool hasGuid = in.getComma();
    *this = CompositeID(code, hasGuid ? in.next<GUID>() : kNullGuid);
    // Set here so that a GUID present in the record counts as present even if it is null.
    if (hasGuid && code != 0) emptyUUID_ = false;
  });
}

WString to_string(const CompositeID& id) {
  WString text;
  append_text(id, text);
  return text;
}

bool from_string(const WString& text, CompositeID& id) {
  const char16_t* end = nullptr;
  const int32_t code = string_tol(text.c_str(), &end);
  const std::u16string_view rest(end, text.c_str() + text.size());
  GUID uuid;
  // After the number there may be nothing, or a colon and a valid GUID; "12x" is refused, and `id`
  // is then left unchanged.
  if (!rest.empty() && !(rest.front() == kGuidMark && from_string(rest.substr(1), uuid))) return false;
  id = CompositeID(code, uuid);
  return true;
}

WString to_string(const halvo::Vector<CompositeID>& ids) {
  WString text;
  text.reserve(ids.size() * kUsualTextLength);
  for (const CompositeID& id : ids) {
    if (!text.empty()) text += kSeparator;
    append_text(id, text);
  }
  return text;
}

bool from_string(const WString& text, halvo::Vector<CompositeID>& ids) {
  ids.clear();
  for (const WString& piece : string_tokenize(text, kSeparator)) {
    CompositeID id;
    // On failure `ids` already holds the pieces before the bad one.
    if (!from_string(piece, id)) return false;
    ids.push_back(id);
  }
  return true;
}

}  // namespace vorn
