#include <map>
#include <random>
#include <string>

#include <gmock/gmock.h>

#include <tsu/utf8.h>
#include <vorn/errors/file_exception.h>
#include <vorn/storage/storage_exception.h>
#include <vorn/text/compare.h>

#include "storage_fixture.h"
#include "support/clocks.h"

namespace vorn::test {
namespace {

struct NoCase {
  bool operator()(const WString& a, const WString& b) const { return compare_nocase(a, b) < 0; }
};

/// One step of a random walk over a storage's directory.
struct Step {
  enum Kind { Create, Remove, Rename, RemoveMatching } kind;
  WString name;
  WString other;
  std::string bytes;
};

Step random_step(std::mt19937& random) {
  const auto name = [&] {
    WString text(random() % 2 ? u"n" : u"N");
    for (const char c : std::to_string(random() % 300)) text.push_back(static_cast<char16_t>(c));
    return text;
  };
  const uint32_t pick = random() % 20;
  const auto kind = pick < 11   ? Step::Create
                    : pick < 17 ? Step::Remove
                    : pick < 19 ? Step::Rename
                                : Step::RemoveMatching;
  return {kind, name(), name(), std::string(random() % 40, static_cast<char>('a' + random() % 26))};
}

/// Runs a step on a storage and on the model of its elements; a step that the storage refuses leaves both.
void apply(IStorageFile* storage, std::map<WString, std::string, NoCase>& model, const Step& step) {
  switch (step.kind) {
    case Step::Create:
      StorageTest::put(storage, step.name, step.bytes);
      // An element that exists keeps the case of its name.
      model[step.name] = step.bytes;
      return;
    case Step::Remove:
      storage->remove(step.name.c_str());
      model.erase(step.name);
      return;
    case Step::Rename:
      if (!model.contains(step.name) || model.contains(step.other)) return;
      storage->rename(step.name, step.other);
      model[step.other] = model[step.name];
      model.erase(step.name);
      return;
    case Step::RemoveMatching: {
      const WString mask = step.name.substr(0, 2) + u"*";
      storage->remove(mask.c_str());
      std::erase_if(model, [&](const auto& element) {
        return compare_nocase(element.first.substr(0, 2), mask.substr(0, 2)) == 0;
      });
      return;
    }
  }
}

std::vector<std::pair<WString, std::string>> listing(IStorageFile* storage) {
  std::vector<std::pair<WString, std::string>> elements;
  for (const StorageElementInfo& info : storage->list(u"*"))
    elements.emplace_back(info.name, StorageTest::get(storage, info.name));
  return elements;
}

/// A handle that lives through the whole walk keeps the directory in memory; one opened afresh for every step reads it
/// from the file each time. Both must list what the model holds and leave the same bytes in their files.
TEST(DirectoryWalk, KeepsTheStoredBytesOfAStorageReadAfreshAtEveryStep) {
  const TestProcess process;
  const StoppedClock clock(1'700'000'000'000);
  for (const uint32_t seed : {1u, 2u, 3u}) {
    std::mt19937 random(seed);
    const auto kept = make<ModelFile>();
    const auto afresh = make<ModelFile>();
    const auto storage = StorageTest::handle();
    storage->create(kept.get(), kStorageCreate, 64);
    StorageTest::handle()->create(afresh.get(), kStorageCreate, 64);
    std::map<WString, std::string, NoCase> model;
    for (int i = 0; i < 600; ++i) {
      const Step step = random_step(random);
      std::map<WString, std::string, NoCase> before = model;
      apply(storage.get(), model, step);
      const auto reopened = StorageTest::handle();
      reopened->open(afresh.get(), 0);
      apply(reopened.get(), before, step);
      ASSERT_EQ(kept->bytes, afresh->bytes) << "seed " << seed << ", step " << i;
    }
    const std::vector<std::pair<WString, std::string>> expected(model.begin(), model.end());
    EXPECT_EQ(listing(storage.get()), expected) << "seed " << seed;
    const auto reread = StorageTest::handle();
    reread->open(make<ModelFile>(kept->bytes).get(), 0);
    EXPECT_EQ(listing(reread.get()), expected) << "seed " << seed;
  }
}

}  // namespace
}  // namespace vorn::test
