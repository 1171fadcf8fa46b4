// Holds every script type of a process to the rules that all of them share. A new type needs no change here,
// unless it stays out of the category of all types.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include <tsu/utf8.h>
#include <vorn/base/com/guid_forms.h>
#include <vorn/errors/exception.h>
#include <vorn/objects/composite_id_value.h>
#include <vorn/objects/fixed_collection.h>
#include <vorn/objects/string_pair.h>
#include <vorn/script/arguments.h>
#include <vorn/script/context_info.h>
#include <vorn/script/enumeration.h>
#include <vorn/text/letter_case.h>

#include "support/process_test.h"
#include "support/scratch_folder.h"
#include "support/script.h"

namespace vorn::test {
namespace {

/// Some constructors take any number.
constexpr uint32_t kMostConstructorArguments = 10;

/// The registrar has no list of the types outside the category.
constexpr GUID kUnlistedTypes[] = {kCompositeIDTypeId, kStringPairTypeId, kFixedCollectionTypeId};

std::string shown(std::u16string_view text) { return testing::PrintToString(WString(text)); }

/// A name as the list of members writes it; "-" for none.
std::string utf8(const char16_t* name) { return name ? tsu::to_utf8(name).c_str() : "-"; }

/// The lines of a definition's members: their numbers, both names, and what a call may do with them.
void write_members(IContextDef& def, std::ostream& out) {
  for (int32_t prop = 0; prop < def.getNProps(); ++prop) {
    out << "  property " << prop << ' ' << utf8(def.getPropName(prop, kEnglish)) << ' '
        << utf8(def.getPropName(prop, kRussian)) << (def.isPropReadable(prop) ? " read" : "")
        << (def.isPropWritable(prop) ? " write" : "") << '\n';
  }
  for (int32_t method = 0; method < def.getNMethods(); ++method) {
    out << "  method " << method << ' ' << utf8(def.getMethodName(method, kEnglish)) << ' '
        << utf8(def.getMethodName(method, kRussian)) << " (" << def.getNParams(method);
    // Which parameters may be left out is as much a part of the call as their count.
    for (int32_t param = 0; param < def.getNParams(method); ++param) {
      Value value;
      if (def.getParamDefValue(method, param, &value)) out << ' ' << param << '?';
    }
    out << ')' << (def.hasRetVal(method) ? " function" : " procedure") << '\n';
  }
}

/// The stored number of each item of an enumeration, in the order of its properties.
void write_items(IEnumValType& type, const GUID& id, std::ostream& out) {
  std::vector<Value> items;
  if (const auto factory = type.enumValFactory()) factory->getValues(items);
  out << "  numbers";
  for (const Value& item : items) out << ' ' << get_enum(item, id);
  out << '\n';
}

/// Anything but an exception of the family escapes, and fails the test.
void attempt(const auto& action) {
  try {
    action();
  } catch (const Exception& exception) {
    EXPECT_TRUE(!exception.descr().empty() || exception.inner()) << "a refusal gives no reason";
  }
}

class EveryTypeTest : public ProcessTest {
 protected:
  void forEachType(const auto& check) {
    halvo::Vector<GUID> ids = registrar().classesOfCategory(IType::kIid);
    ASSERT_FALSE(ids.empty());
    ids.insert(ids.end(), std::begin(kUnlistedTypes), std::end(kUnlistedTypes));
    for (const GUID& id : ids) {
      const Type type(id);
      SCOPED_TRACE(shown(WString::viewOf(type.getTypeString(kEnglish))));
      check(id, type);
    }
  }

  /// Passes `call` lists of that length in which every basic value comes first, and every one fills the rest.
  void withArguments(size_t count, const auto& call) const {
    for (const Value& first : basicValues) {
      for (const Value& rest : basicValues) {
        std::vector<Value> values(count, rest);
        if (count > 0) values.front() = first;
        ArgumentList args(std::move(values));
        attempt([&] { call(args); });
        if (count < 2) break;
      }
      if (count < 1) break;
    }
  }

  /// The default value, and the last that each count of arguments constructs.
  std::vector<Value> samplesOf(const Type& type) const {
    std::vector<Value> samples{type.createIValue()};
    for (uint32_t count = 0; count <= kMostConstructorArguments; ++count) {
      if (!type.hasCtor(count)) continue;
      Value& sample = samples.emplace_back();
      withArguments(count, [&](Arguments& args) { sample = type.ctor(args); });
    }
    return samples;
  }

  void useMembers(IContext_& context) const {
    Value result;
    for (int32_t prop = 0; prop < context.getNProps(); ++prop) {
      if (context.isPropReadable(prop)) attempt([&] { context.getPropVal(prop, result); });
      if (context.isPropWritable(prop)) withArguments(1, [&](Arguments& args) { context.setPropVal(prop, *args[0]); });
    }
    for (int32_t method = 0; method < context.getNMethods(); ++method) {
      SCOPED_TRACE(shown(context.getMethodName(method, kEnglish)));
      for (int32_t count = context.getNParams(method); count >= 0; --count) {
        withArguments(count, [&](Arguments& args) {
          context.call(method, nullptr, args);
          if (context.hasRetVal(method)) context.call(method, &result, args);
        });
        if (count > 0 && !context.getParamDefValue(method, count - 1, &result)) break;
      }
    }
  }

  const std::vector<Value> basicValues{Value(),
                                       create_null_value(),
                                       true,
                                       0,
                                       Numeric::parse("-1.5"),
                                       2,
                                       u"",
                                       u"Name",
                                       Date(),
                                       Date(2024, 5, 15),
                                       Type(TypeCode::Number).getITypeValue()};
};

/// A method may take a text for the name of a file.
class ScratchWorkingFolder {
 public:
  ScratchWorkingFolder() { std::filesystem::current_path(folder_.path()); }
  ~ScratchWorkingFolder() { std::filesystem::current_path(previous_); }

 private:
  std::filesystem::path previous_ = std::filesystem::current_path();
  ScratchFolder folder_;
};

void expect_found_by_every_name(int32_t count, const auto& nameOf, const auto& find) {
  for (int32_t member = 0; member < count; ++member) {
    EXPECT_NE(nameOf(member, kEnglish), nullptr) << member;
    for (int32_t alias = 0; const char16_t* name = nameOf(member, alias); ++alias) {
      EXPECT_EQ(find(to_upper(name)), member) << shown(name);
    }
  }
  EXPECT_EQ(find(u"no such member"), kNoMember);
}

void expect_variants_described(const auto& describe) {
  ContextVariantInfo info;
  for (int32_t variant = 0; variant < describe(0, nullptr); ++variant) EXPECT_EQ(describe(variant, &info), variant);
  for (const ContextParamInfo& param : info.params) EXPECT_FALSE(param.englishName.empty());
}

/// The lines of each type, by the line that names it.
using MemberList = std::map<std::string, std::string>;

MemberList read_member_list(std::istream& in) {
  MemberList types;
  std::string* lines = nullptr;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("type ")) lines = &types[line];
    if (lines) *lines += line + '\n';
  }
  return types;
}

// Scripts and stored data know members by number, so no member of this library's types moves or goes unnoticed.
// After a deliberate change, ./dev members writes the list again.
TEST_F(EveryTypeTest, KeepsTheNumbersOfItsMembers) {
  MemberList now;
  forEachType([&](const GUID& id, const Type& type) {
    if (registrar().classModule(id) != kOwnModuleName) return;
    std::ostringstream text;
    text << "type " << utf8(type.getTypeString(kEnglish)) << ' ' << utf8(type.getTypeString(kRussian)) << ' '
         << to_cstring(id).c_str() << '\n';
    if (const auto def = query<IContextDef>(type.getIType())) write_members(*def, text);
    if (const auto items = query<IEnumValType>(type.getIType())) write_items(*items, id, text);
    std::istringstream lines(text.str());
    now.merge(read_member_list(lines));
  });

  if (std::getenv("VORN_REWRITE_MEMBERS")) {
    std::ofstream file(MEMBERS_FILE, std::ios::binary);
    for (const auto& [name, lines] : now) file << lines;
    GTEST_SKIP() << "wrote " << MEMBERS_FILE;
  }
  std::ifstream file(MEMBERS_FILE, std::ios::binary);
  ASSERT_TRUE(file) << "no " << MEMBERS_FILE << "; ./dev members writes it";
  const MemberList pinned = read_member_list(file);
  for (const auto& [name, lines] : pinned) {
    const auto found = now.find(name);
    if (found == now.end()) {
      ADD_FAILURE() << "gone: " << name;
    } else {
      EXPECT_EQ(found->second, lines) << "changed: " << name;
    }
  }
  for (const auto& [name, lines] : now) EXPECT_TRUE(pinned.contains(name)) << "not pinned: " << name;
  if (HasFailure()) std::cerr << "Add members at the end; after a deliberate change, run ./dev members.\n";
}

TEST_F(EveryTypeTest, IsCreatedByItsIdAndByEachName) {
  forEachType([&](const GUID& id, const Type& type) {
    EXPECT_EQ(type.getCLSID(), id);
    for (const WString& name : registrar().namesOfClass(id)) EXPECT_EQ(Type(to_upper(name)).getCLSID(), id);
  });
}

TEST_F(EveryTypeTest, FindsEveryMemberByEachName) {
  forEachType([](const GUID&, const Type& type) {
    const auto def = query<IContextDef>(type.getIType());
    if (!def) return;
    expect_found_by_every_name(
        def->getNProps(), [&](int32_t prop, int32_t alias) { return def->getPropName(prop, alias); },
        [&](std::u16string_view name) { return def->findProp(name); });
    expect_found_by_every_name(
        def->getNMethods(), [&](int32_t method, int32_t alias) { return def->getMethodName(method, alias); },
        [&](std::u16string_view name) { return def->findMethod(name); });
  });
}

TEST_F(EveryTypeTest, DescribesEveryVariantThatItCounts) {
  forEachType([](const GUID&, const Type& type) {
    const auto def = query<IContextDef>(type.getIType());
    const auto ext = query<IContextDefExt>(def);
    if (!ext) return;
    expect_variants_described(
        [&](int32_t variant, ContextVariantInfo* info) { return ext->getCtrParamInfos(variant, info); });
    for (int32_t method = 0; method < def->getNMethods(); ++method) {
      expect_variants_described(
          [&](int32_t variant, ContextVariantInfo* info) { return ext->getMethodParamInfos(method, variant, info); });
    }
  });
}

TEST_F(EveryTypeTest, TakesOrRefusesEveryBasicValue) {
  const ScratchWorkingFolder folder;
  forEachType([&](const GUID&, const Type& type) {
    for (const Value& sample : samplesOf(type)) {
      EXPECT_TRUE(sample.equals(sample)) << shown(to_string(sample));
      if (const auto context = query_context(sample.getIValue())) useMembers(*context);
    }
  });
}

}  // namespace
}  // namespace vorn::test
