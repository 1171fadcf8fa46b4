#include <stdexcept>

#include <vorn/errors/exceptions.h>
#include <vorn/presentation/picture.h>

#include "fuzzer.h"
#include "support/storages.h"
#include "support/test_process.h"

// The input is a binary storage that holds one picture record, with the binary part of an absolute picture. What
// was read must store a record that reads back equal, or with the same URL text.
int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vorn;
  static const test::TestProcess process;

  OxPicture picture;
  try {
    from_storage(test::open_storage(test::StorageForm::Binary, fuzz::as_bytes(data, size)).get(), picture);
  } catch (const Exception&) {
    return 0;
  } catch (const std::invalid_argument&) {
    return 0;
  }
  const std::string stored = test::stored_bytes(
      test::StorageForm::Binary, [&](IOutPersistenceStorage& storage) { to_storage(&storage, picture); });
  OxPicture back;
  from_storage(test::open_storage(test::StorageForm::Binary, stored).get(), back);
  fuzz::require(back.kind != OxPicture::AtUrl || back.url.content() == picture.url.content());
  // A picture of an unknown kind equals none.
  const bool comparable =
      back.kind == OxPicture::Empty || back.kind == OxPicture::Library || back.kind == OxPicture::Absolute;
  fuzz::require(!comparable || back == picture);
  return 0;
}
