/*
 * Checks the script collection types from outside, through their type descriptions and through
 * reference counts. The first test turns what each type reports about its constructors and methods
 * into one line of text and compares it with a table. The second nests a value thousands of levels
 * deep in each kind of container and checks that dropping the outermost one lets go of the
 * innermost.
 */
#include <vorn/script/context_info.h>

#include "collection_test.h"

namespace vorn::test {
namespace {

using CollectionTypesTest = ProcessTest;

/// Such as "(Index Value?)" for each variant that `ask(variant, info)` describes.
std::string variants_of(auto ask) {
  std::string text;
  ContextVariantInfo info;
  // A variant exists when `ask` returns the number it was given, so the first other answer ends
  // the list, and five is the cap. `info.clear()` runs before the next question, so parameters
  // don't pile up from one variant to the next.
  for (int32_t variant = 0; variant < 5 && ask(variant, &info) == variant; ++variant, info.clear()) {
    text += '(';
    for (const ContextParamInfo& param : info.params) {
      text += (text.back() == '(' ? "" : " ") + utf8(param.englishName) + (param.required ? "" : "?");
    }
    text += ')';
  }
  return text;
}

TEST_F(CollectionTypesTest, DescribeTheirConstructorsAndMethods) {
  const struct {
    const char16_t* name;
    const char* argumentCounts;
    const char* members;
  } types[] = {
      {u"Массив", "0123",
       "(Array?)(TheNumberOfElements1>,...,<TheNumberOfElementsN?) Count UBound Insert(Index Value?) Add(Value?) "
       "Delete(Index) Clear Get(Index) Set(Index Value) Find(Value?)"},
      {u"ФиксированныйМассив", "1", "(Array) Count UBound Get(Index) Find(Value?)"},
      {u"Соответствие", "01", "(FixedMap?)() Count Insert(Key Value?) Delete(Key) Clear Get(Key)"},
      {u"ФиксированноеСоответствие", "1", "(Map) Count Get(Key)"},
      {u"Структура", "0123",
       "(FixedStructure?)(Key? Values?) Count Insert(Key Value?) Delete(Key) Clear Property(Key ValueFound?)"},
      {u"ФиксированнаяСтруктура", "0123", "(Structure)(Key Values?)() Count Property(Key ValueFound?)"},
      {u"КлючИЗначение", "", ""},
  };
  for (const auto& expected : types) {
    const Type type(expected.name);
    std::string counts;
    // Builds the accepted argument counts as digits: "01" means none or one, and an empty string
    // means that no count from 0 to 3 is accepted.
    for (uint32_t count = 0; count < 4; ++count) counts += type.hasCtor(count) ? std::to_string(count) : "";
    EXPECT_EQ(counts, expected.argumentCounts) << utf8(expected.name);

    const auto definition = query<IContextDef>(type.getIType());
    const auto help = query<IContextDefExt>(type.getIType());
    std::string members = variants_of([&](int32_t n, auto* info) { return help->getCtrParamInfos(n, info); });
    for (int32_t method = 0; method < definition->getNMethods(); ++method) {
      members += ' ' + utf8(definition->getMethodName(method, kEnglish));
      members += variants_of([&](int32_t n, auto* info) { return help->getMethodParamInfos(method, n, info); });
    }
    EXPECT_EQ(members, expected.members);
  }
}

TEST_F(CollectionTypesTest, AChainOfAnyLengthIsReleasedToItsEnd) {
  Value (*const wrappers[])(const Value&) = {
      [](const Value& inner) {
        return array_of({array_of({}), inner});
      },
      [](const Value& inner) {
        return map_of({{inner, 1}});
      },
      [](const Value& inner) {
        return construct(u"Structure", {u"next", inner});
      },
      [](const Value& inner) {
        return items_of(map_of({{1, inner}})).front();
      },
  };
  const Value end = u"end";
  for (const auto wrap : wrappers) {
    Value chain = end;
    for (int32_t i = 0; i < 50'000; ++i) chain = wrap(chain);
    chain.clear();
    end._getIValue()->AddRef();
    // `AddRef` followed by `Release` reads the count without changing it; 1 means that `end` is
    // the only holder left, so all 50,000 levels are gone.
    EXPECT_EQ(end._getIValue()->Release(), 1U);
  }
}

}  // namespace
}  // namespace vorn::test
