#include <stdexcept>

#include <vorn/errors/exceptions.h>

#include "fuzzer.h"
#include "support/list_storage.h"
#include "support/test_process.h"

// The input is a root record, whose causes may be of any class of the family.
int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vorn;
  static const test::TestProcess process;

  Exception exception;
  try {
    test::read_text(fuzz::as_text(data, size), [&](IInPersistenceStorage* storage) { exception.deserialize(storage); });
  } catch (const ListStreamException&) {
    return 0;
  } catch (const std::invalid_argument&) {
    return 0;
  }

  // Each link claims whatever class the input named, and must still be safe to copy and write.
  test::serialized(exception);
  for (auto link = exception.object(); link; link = link->exception()->inner()) {
    const auto copy = link->exception()->object();
    fuzz::require(!copy || copy->exception()->descr() == link->exception()->descr());
  }
  return 0;
}
