#include <vorn/errors/exceptions.h>

#include <stdexcept>

#include "fuzzer.h"
#include "support/test_process.h"
#include "support/text_storage.h"

// The input is a root record, whose causes may be of any class of the family.
int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vorn;
  static const auto& process = *new test::TestProcess;
  static_cast<void>(process);
  if (size == 0) return 0;

  Exception exception;
  try {
    exception.deserialize(make<test::TextInStorage>(fuzz::as_text(data, size)).get());
  } catch (const ListStreamException&) {
    return 0;
  } catch (const std::invalid_argument&) {
    return 0;
  }

  // Each link claims whatever class the input named, and must still be safe to copy and write.
  const auto storage = make<test::TextOutStorage>();
  exception.serialize(storage.get());
  fuzz::require(!storage->text().empty());
  for (auto link = exception.object(); link; link = link->exception()->inner()) {
    const auto copy = link->exception()->object();
    fuzz::require(!copy || copy->exception()->descr() == link->exception()->descr());
  }
  return 0;
}
