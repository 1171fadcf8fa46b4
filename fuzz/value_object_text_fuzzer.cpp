#include <vorn/base/com/guid_forms.h>
#include <vorn/buffers/base64.h>
#include <vorn/buffers/hex.h>
#include <vorn/errors/exceptions.h>
#include <vorn/objects/binary_data.h>

#include "fuzzer.h"
#include "support/script.h"
#include "support/test_process.h"
#include "support/text_streams.h"

// The input is a text that scripts and other modules turn into binary data or a UUID.
namespace vorn {
namespace {

CString bytes_of(IBinaryDataValue& value) {
  CString bytes;
  value.getBytes(bytes);
  fuzz::require(bytes.size() == value.size());
  return bytes;
}

/// Hexadecimal text is read as far as it goes; what it gave reads back from its own text form.
void check_hex(const std::u16string& text) {
  const InterfacePtr<IBinaryDataValue> value = create_binary_data_val(text.c_str());
  if (!value) return;
  const CString bytes = bytes_of(*value);
  WString shown;
  bin_hex(bytes.view(), shown);
  const InterfacePtr<IBinaryDataValue> again = create_binary_data_val(shown.c_str());
  fuzz::require(again && bytes_of(*again) == bytes);
}

/// The value of base64 text holds what the plain decoder gives, and hashes as the same bytes in memory do.
void check_base64(const std::u16string& text) {
  const InterfacePtr<IBinaryDataValue> value = create_binary_data_val(test::reader_of(WString(text)).get());
  CString decoded;
  const bool valid = decode_base64(test::reader_of(WString(text)).get(), decoded);
  fuzz::require(bool{value} == valid);
  if (!value) return;
  fuzz::require(bytes_of(*value) == decoded);
  const Value fromFile(value);
  const Value inMemory(create_binary_data_val(decoded.data(), decoded.size()));
  fuzz::require(fromFile.equals(inMemory) && fromFile.hashCode() == inMemory.hashCode());
}

/// A UUID of a text is refused, or shows the text's first 36 characters as a GUID does.
void check_uuid(const std::u16string& text) {
  Value uuid;
  try {
    uuid = test::construct(u"UUID", {Value(WString(text))});
  } catch (const CtorException&) {
    GUID guid;
    fuzz::require(text.size() < 36 || !from_string(std::u16string_view(text).substr(0, 36), guid));
    return;
  }
  GUID guid;
  fuzz::require(from_string(std::u16string_view(text).substr(0, 36), guid));
  fuzz::require(to_string(uuid) == to_string(guid));
}

}  // namespace
}  // namespace vorn

int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const vorn::test::TestProcess process;
  const std::u16string text = vorn::fuzz::as_text(data, size);
  vorn::check_hex(text);
  vorn::check_base64(text);
  vorn::check_uuid(text);
  return 0;
}
