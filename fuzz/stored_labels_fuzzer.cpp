#include <vorn/editor/text_manager.h>
#include <vorn/errors/exception.h>

#include "fuzzer.h"
#include "support/list_storage.h"
#include "support/test_process.h"

using namespace vorn;

// The input is the text form of a text's stored labels. Whatever it gives must store and read back alike.
int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const test::TestProcess process;
  const std::u16string stored = fuzz::as_text(data, size);
  const auto store = [](TextManager& text) {
    return test::write_text([&](IOutPersistenceStorage* storage) { text.serializeLabels(storage); });
  };
  const auto read = [](std::u16string_view form, TextManager& text) {
    test::read_text(form, [&](IInPersistenceStorage* storage) { text.deserializeLabels(storage); });
  };

  TextManager first;
  first.load(u"one\ntwo\r\nthree");
  try {
    read(stored, first);
  } catch (const Exception&) {
    return 0;
  }
  const WString once = store(first);
  TextManager second;
  second.load(u"one\ntwo\r\nthree");
  read(once.view(), second);
  fuzz::require(store(second) == once);
  return 0;
}
