#include <cstring>

#include <vorn/base/com/implements.h>
#include <vorn/editor/label_data.h>
#include <vorn/errors/exceptions.h>

#include "fuzzer.h"
#include "support/files.h"

// The input is a stored label record, whole or cut short.
int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vorn;
  const auto file = make<test::ModelFile>(fuzz::as_bytes(data, size));
  LabelData label;
  try {
    label.deserialize(file.get());
  } catch (const IllegalStateException&) {
    fuzz::require(size < LabelData::kRecordSize);
    return 0;
  }
  // The text is terminated within its field and hashes as it reads; the record reads back as it was written.
  fuzz::require(std::strlen(label.getLabel()) < LabelData::kTextSize);
  fuzz::require(label == LabelData(label.getLabelType(), label.getLabel(), label.line, label.column, label.getOffset(),
                                   label.getOffsetStr()));
  const auto copy = make<test::ModelFile>();
  label.serialize(copy.get());
  copy->position = 0;
  LabelData again;
  again.deserialize(copy.get());
  fuzz::require(again == label);
  return 0;
}
