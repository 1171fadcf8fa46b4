#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <tsu/utf8.h>
#include <vorn/script/table_checks.h>
#include <vorn/text/compare.h>

#include "script/table_registration.h"

namespace vorn {
namespace {

using Problems = std::vector<std::string>;

bool has_english(const Term& term) { return term.english && *term.english; }

std::string shown(const char16_t* name) { return name ? tsu::to_utf8(name).c_str() : std::string(); }

/// The names by which a row is found: both terms and the aliases.
template <class Row>
std::vector<std::u16string_view> names_of(const Row& row) {
  std::vector<std::u16string_view> names;
  for (const char16_t* name : {row.name.english, row.name.russian}) {
    if (name) names.emplace_back(name);
  }
  if constexpr (requires { row.aliases; }) names.insert(names.end(), row.aliases.begin(), row.aliases.end());
  return names;
}

/// The first name that two rows share, or null.
template <class Row>
const char16_t* shared_name(const Row& first, const Row& second) {
  for (const std::u16string_view a : names_of(first)) {
    for (const std::u16string_view b : names_of(second)) {
      if (equal_nocase(a, b)) return a.data();
    }
  }
  return nullptr;
}

template <class Row>
void check_rows(const char* kind, std::initializer_list<Row> rows, Problems& problems) {
  int32_t since = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows.begin()[i];
    const std::string number = std::string(kind) + ' ' + std::to_string(i);
    if (!has_english(row.name)) problems.push_back(number + " has no English name");
    for (size_t j = 0; j < i; ++j) {
      if (const char16_t* name = shared_name(rows.begin()[j], row)) {
        problems.push_back(number + " has the name \"" + shown(name) + "\" of " + kind + ' ' + std::to_string(j));
      }
    }
    if constexpr (requires { row.since; }) {
      if (row.since < since) {
        problems.push_back(number + " is counted from version " + std::to_string(row.since) + " but follows one from " +
                           std::to_string(since));
      }
      since = std::max(since, row.since);
    }
  }
}

template <class Table>
void check_table(const Table& table) noexcept {
#ifdef NDEBUG
  static_cast<void>(table);
#else
  const Problems problems = table_problems(table);
  if (problems.empty()) return;
  std::fprintf(stderr, "vornmod: the table of %s breaks the rules of tables:\n", shown(table.name.english).c_str());
  for (const std::string& problem : problems) std::fprintf(stderr, "  %s\n", problem.c_str());
  std::abort();
#endif
}

}  // namespace

void check_registration(const TypeTable& table) noexcept { check_table(table); }

void check_registration(const EnumerationTable& table) noexcept { check_table(table); }

Problems table_problems(const TypeTable& table) {
  Problems problems;
  if (!has_english(table.name)) problems.emplace_back("the type has no English name");
  if (table.id == kNullGuid) problems.emplace_back("the type has no ID");
  check_rows("property", table.properties, problems);
  check_rows("method", table.methods, problems);
  return problems;
}

Problems table_problems(const EnumerationTable& table) {
  Problems problems;
  if (!has_english(table.name)) problems.emplace_back("the enumeration has no English name");
  if (table.id == kNullGuid || table.factoryTypeId == kNullGuid || table.factoryId == kNullGuid) {
    problems.emplace_back("a class ID of the enumeration is null");
  }
  if (table.id == table.factoryTypeId || table.id == table.factoryId || table.factoryTypeId == table.factoryId) {
    problems.emplace_back("two class IDs of the enumeration are the same");
  }
  if (table.items.size() == 0) problems.emplace_back("the enumeration has no items");
  check_rows("item", table.items, problems);
  // A deprecated item may be an old name of a number; reading that number gives the item before it.
  for (size_t i = 0; i < table.items.size(); ++i) {
    const EnumerationItem& item = table.items.begin()[i];
    for (size_t j = 0; j < i && !item.deprecated; ++j) {
      if (item.number.value == table.items.begin()[j].number.value) {
        problems.push_back("item " + std::to_string(i) + " has the number of item " + std::to_string(j));
      }
    }
  }
  return problems;
}

}  // namespace vorn
