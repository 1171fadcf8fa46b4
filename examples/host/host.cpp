// A tour of the library: from a script call to a file and back.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <tsu/utf8.h>
#include <vorn/base/com/guid_forms.h>
#include <vorn/base/com/uuid.h>
#include <vorn/base/io/file_system.h>
#include <vorn/base/io/url.h>
#include <vorn/errors/exceptions.h>
#include <vorn/files/storages.h>
#include <vorn/formatted/fmt_string.h>
#include <vorn/host/settings/profile.h>
#include <vorn/locale/locale.h>
#include <vorn/presentation/color.h>
#include <vorn/scom/folders.h>
#include <vorn/scom/stream_adapter.h>
#include <vorn/storage/compound_persistence.h>
#include <vorn/threads/process.h>
#include <vorn/values/format.h>

#include "script_calls.h"

using namespace vorn;

namespace {

void show(std::u16string_view text) { std::printf("  %s\n", tsu::to_utf8(text).c_str()); }

/// Every type and member answers to its English and its Russian name, in any letter case.
Value make_order() {
  Value order = script::construct(u"Array");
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

/// A value is stored as a list text in a file of its own, or in a compound storage file with its binary parts apart.
template <class Adapter>
struct StorageForm {
  GUID out;
  GUID in;
};

constexpr StorageForm<IStreamAdapter> kListFile{kOutPersistenceStorageClsid, kInPersistenceStorageClsid};
constexpr StorageForm<ICompoundStreamAdapter> kCompoundFile{kCompoundOutPersistenceStorageClsid,
                                                            kCompoundInPersistenceStorageClsid};

template <class Adapter>
void save(const Value& value, const URL& url, const StorageForm<Adapter>& form) {
  const auto storage = create_instance<Adapter>(form.out);
  storage->open(url);
  value.serialize(query<IOutPersistenceStorage>(storage).get());
  storage->close();
}

template <class Adapter>
Value load(const URL& url, const StorageForm<Adapter>& form) {
  const auto storage = create_instance<Adapter>(form.in);
  storage->open(url);
  Value value;
  Value::deserialize(query<IInPersistenceStorage>(storage).get(), value);
  return value;
}

WString temporary_path(std::u16string_view name) { return get_temp_dir() + name + u"-" + to_string(create_UUID()); }

/// Formatted text keeps runs of text with their fonts and colours, and writes them as one string of mark-up.
void show_in_red(const WString& label, const Value& amount) {
  const auto text = create_simple_fmt_string(label + to_string(amount), /*literalAmpersands=*/true);
  const Color red(Color::Absolute, CompositeID(0x0000CC));
  WString markup;
  text->getRange(label.size(), text->getLength())
      ->applyAttributes(nullptr, &red, nullptr, nullptr, -1)
      ->toMarkup(markup);
  show(markup);
}

/// A ValueTable of sales, folded into one row for each item with the sums added up.
Value make_sales() {
  Value sales = script::construct(u"ValueTable");
  const Value columns = script::property(sales, u"Columns");
  script::call(columns, u"Add", {u"Item"});
  script::call(columns, u"Добавить", {u"Sum"});
  for (const auto& [item, sum] : {std::pair{u"Tea", "5.99"}, {u"Сахар", "0.30"}, {u"Tea", "11.98"}}) {
    const Value row = script::call(sales, u"Add");
    script::set_property(row, u"Item", item);
    script::set_property(row, u"Sum", Numeric::parse(sum));
  }
  script::call(sales, u"GroupBy", {u"Item", u"Sum"});
  return sales;
}

void show_sales(const Value& sales) {
  script::for_each(sales, [](const Value& row) {
    show(to_string(script::property(row, u"Item")) + u": " + to_string(script::property(row, u"Sum")));
  });
  show_in_red(u"Total: ", script::call(sales, u"Итог", {u"Sum"}));
}

/// A profile keeps settings in a tree of folders; releasing it saves it.
void remember_locale(const URL& url) {
  constexpr GUID kTourSettings = "e2a6c9d1-4b57-4f0e-9c38-71d5a0b4e6f2"_guid;
  open_specific_profile(url, kTourSettings)->setValue(u"Till/Locale", kTourSettings, Value(u"de_DE"));
  WString locale;
  open_specific_profile(url, kTourSettings)->readValue(u"till/locale", locale);
  show(u"Till/Locale = " + locale);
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
  const URL url(u"file", temporary_path(u"order"));
  save(order, url, kListFile);
  show_order(load(url, kListFile));
  file_system().remove(url);

  std::puts("A ValueTable grouped by item and totalled, kept in a compound storage file, its total in red mark-up:");
  const URL storage(u"file", temporary_path(u"sales"));
  save(make_sales(), storage, kCompoundFile);
  show_sales(load(storage, kCompoundFile));
  file_system().remove(storage);

  std::puts("A setting stored in a profile and read back:");
  const WString profile = temporary_path(u"settings");
  remember_locale(URL(u"file", profile));
  for (const WString& path : {profile, profile + u"~"}) file_system().remove(URL(u"file", path));  // and its lock file

  std::puts("A wrong argument, in both languages:");
  show_wrong_argument(u"en");
  show_wrong_argument(u"ru");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    // It takes no arguments: --help says how to run it, and any other is a misuse, which exits with 2.
    const bool help = std::strcmp(argv[1], "--help") == 0;
    if (!help) std::fprintf(stderr, "%s: unknown argument '%s'\n", argv[0], argv[1]);
    std::fprintf(help ? stdout : stderr, "usage: %s\nA tour of the library; it writes files and removes them.\n",
                 argv[0]);
    return help ? EXIT_SUCCESS : 2;
  }
  Process process;  // Its destructor ends what init() starts.
  try {
    process.init();
    tour();
  } catch (const Exception& error) {
    std::fprintf(stderr, "%s\n", tsu::to_utf8(error.descr()).c_str());
    return EXIT_FAILURE;
  }
}
