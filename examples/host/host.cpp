// A tour of the library: from a script call to a file and back.

#include <cstdio>
#include <cstdlib>

#include <tsu/utf8.h>
#include <vorn/base/com/guid_forms.h>
#include <vorn/base/com/uuid.h>
#include <vorn/base/io/file_system.h>
#include <vorn/base/io/url.h>
#include <vorn/errors/exceptions.h>
#include <vorn/files/storages.h>
#include <vorn/locale/locale.h>
#include <vorn/scom/folders.h>
#include <vorn/scom/stream_adapter.h>
#include <vorn/threads/process.h>
#include <vorn/values/format.h>

#include "script_calls.h"

using namespace vorn;

namespace {

void show(std::u16string_view text) { std::printf("  %s\n", tsu::to_utf8(text).c_str()); }

/// Every type and member answers to its English and its Russian name, in any letter case.
Value make_order() {
  const Value order = script::construct(u"Array");
  script::call(order, u"Add",
               {script::construct(u"Structure", {u"Item, Price, Count", u"Tea", Numeric::parse("19.99"), 300})});
  script::call(order, u"Добавить",
               {script::construct(u"Структура", {u"Item, Price, Count", u"Сахар", Numeric::parse("0.1"), 3})});
  return order;
}

/// The type Till comes from the component library.
void show_order(const Value& order) {
  const Value till = script::construct(u"Till");
  script::for_each(order, [&](const Value& line) {
    const Value price = script::property(line, u"Price");
    const Value count = script::property(line, u"Count");
    script::call(till, u"Add", {price, count});
    show(to_string(script::property(line, u"Item")) + u": " + to_string(count) + u" × " + to_string(price));
  });
  const Value total = script::property(till, u"Итог");
  show(u"Total: " + format(total, u"L=en_US; NFD=2") + u" in en_US, " + format(total, u"L=de_DE; NFD=2") +
       u" in de_DE");
}

void save(const Value& value, const URL& url) {
  const auto storage = create_stream_adapter(kOutPersistenceStorageClsid);
  storage->open(url);
  value.serialize(query<IOutPersistenceStorage>(storage).get());
  storage->close();
}

Value load(const URL& url) {
  const auto storage = create_stream_adapter(kInPersistenceStorageClsid);
  storage->open(url);
  Value value;
  Value::deserialize(query<IInPersistenceStorage>(storage).get(), value);
  return value;
}

void show_wrong_argument(std::u16string_view language) {
  current_process()->setResourceLocale(Locale(language));
  try {
    script::call(script::construct(u"Касса"), u"Добавить", {u"free"});
  } catch (const ContextException& error) {
    show(error.descr());
  }
}

void tour() {
  current_process()->loadComponentEx("till");

  std::puts("An Array of Structures, summed by a type from a component library:");
  const Value order = make_order();
  show_order(order);

  std::puts("The same, stored in a file and read back:");
  const URL url(u"file", get_temp_dir() + u"order-" + to_string(create_UUID()));
  save(order, url);
  show_order(load(url));
  file_system().remove(url);

  std::puts("A wrong argument, in both languages:");
  show_wrong_argument(u"en");
  show_wrong_argument(u"ru");
}

}  // namespace

int main() {
  Process process;  // Its destructor ends what init() starts.
  try {
    process.init();
    tour();
  } catch (const Exception& error) {
    std::fprintf(stderr, "%s\n", tsu::to_utf8(error.descr()).c_str());
    return EXIT_FAILURE;
  }
}
