#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <strings.h>

#include <tsu/utf8.h>
#include <vorn/host/settings/profile.h>
#include <vorn/scom/instances.h>
#include <vorn/values/value.h>

#include "host/profile_fixture.h"

namespace vorn::test {
namespace {

constexpr GUID kSource = "2b7f1c90-4e3d-4a58-8c61-9d0e2f3a4b01"_guid;

/// A plain tree of what a profile should hold: names in the letters they were made with, in the order they came.
struct Model {
  std::vector<std::pair<std::string, std::string>> values;
  std::vector<std::pair<std::string, Model>> folders;

  template <class Items>
  static auto find(Items& items, const std::string& name) {
    return std::ranges::find_if(items,
                                [&](const auto& item) { return strcasecmp(item.first.c_str(), name.c_str()) == 0; });
  }

  Model* folder(const std::vector<std::string>& path, size_t depth, bool make) {
    Model* at = this;
    for (size_t level = 0; level < depth; ++level) {
      auto found = find(at->folders, path[level]);
      if (found == at->folders.end()) {
        if (!make) return nullptr;
        at->folders.emplace_back(path[level], Model());
        found = std::prev(at->folders.end());
      }
      at = &found->second;
    }
    return at;
  }

  void setValue(const std::vector<std::string>& path, const std::string& text) {
    Model* parent = folder(path, path.size() - 1, true);
    const auto found = find(parent->values, path.back());
    if (found == parent->values.end()) {
      parent->values.emplace_back(path.back(), text);
    } else {
      found->second = text;
    }
  }

  void deleteValue(const std::vector<std::string>& path) {
    if (Model* parent = folder(path, path.size() - 1, false)) {
      if (const auto found = find(parent->values, path.back()); found != parent->values.end())
        parent->values.erase(found);
    }
  }

  void deleteFolder(const std::vector<std::string>& path) {
    if (Model* parent = folder(path, path.size() - 1, false)) {
      if (const auto found = find(parent->folders, path.back()); found != parent->folders.end()) {
        parent->folders.erase(found);
      }
    }
  }

  /// Without the folders that hold nothing, which a file doesn't keep.
  Model pruned() const {
    Model kept{values, {}};
    for (const auto& [name, child] : folders) {
      Model inner = child.pruned();
      if (!inner.values.empty() || !inner.folders.empty()) kept.folders.emplace_back(name, std::move(inner));
    }
    return kept;
  }
};

/// The whole tree of a profile folder, in the model's form, through the indexed operations.
Model contents(IProfileFolder& folder) {
  Model model;
  for (uint32_t index = 0; index < folder.getValueCount(); ++index) {
    WString name;
    WString text;
    folder.getValueNameAt(index, name);
    folder.readValueAt(index, text);
    model.values.emplace_back(utf8(name), utf8(text));
  }
  for (uint32_t index = 0; index < folder.getFolderCount(); ++index) {
    const InterfacePtr<IProfileFolder> child = folder.getFolderAt(index);
    model.folders.emplace_back(utf8(child->getName()), contents(*child));
  }
  return model;
}

std::string shown(const Model& model, int indent = 0) {
  std::string text;
  for (const auto& [name, value] : model.values) text += std::string(indent, ' ') + name + "=" + value + "\n";
  for (const auto& [name, child] : model.folders)
    text += std::string(indent, ' ') + name + "/\n" + shown(child, indent + 1);
  return text;
}

class ProfileModelTest : public ProfileFileFixture {
 protected:
  /// A path of one to three names from a small pool, in a random letter case, so that operations meet each other.
  std::vector<std::string> randomPath() {
    static constexpr const char* kNames[] = {"alpha", "Beta",  "gamma", "delta", "eps",    "zeta",
                                             "Eta",   "theta", "iota",  "kappa", "lambda", "mu"};
    std::vector<std::string> path(std::uniform_int_distribution<size_t>(1, 3)(random));
    // The root's lists grow longer than a search, the others mostly don't.
    for (std::string& name : path) {
      name = kNames[std::uniform_int_distribution<size_t>(0, std::size(kNames) - 1)(random)];
      for (char& letter : name) {
        if (random() % 4 == 0) letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
      }
    }
    return path;
  }

  static WString joined(const std::vector<std::string>& path) {
    std::string text;
    for (const std::string& name : path) text += (text.empty() ? "" : "/") + name;
    return tsu::from_utf8(text);
  }

  /// Changes the profile and the model alike, one random operation at a time: setting and deleting values, then
  /// deleting folders, then deleting by index, as far as `kinds` goes.
  void change(IProfile& profile, Model& model, int operations, int kinds) {
    for (int step = 0; step < operations; ++step) {
      const std::vector<std::string> path = randomPath();
      const WString where = joined(path);
      const int kind = static_cast<int>(random() % kinds);
      if (kind <= 1) {
        const std::string text = std::to_string(step);
        profile.setValue(where, kSource, Value(tsu::from_utf8(text)));
        model.setValue(path, text);
      } else if (kind == 2) {
        profile.deleteValue(where);
        model.deleteValue(path);
      } else if (kind == 3) {
        profile.deleteFolder(where);
        model.deleteFolder(path);
      } else if (kind == 4 && profile.getValueCount() != 0) {
        const uint32_t index = static_cast<uint32_t>(random() % profile.getValueCount());
        profile.deleteValueAt(index);
        model.values.erase(model.values.begin() + index);
      } else if (kind == 5 && profile.getFolderCount() != 0) {
        const uint32_t index = static_cast<uint32_t>(random() % profile.getFolderCount());
        profile.deleteFolderAt(index);
        model.folders.erase(model.folders.begin() + index);
      }
      std::string read = "<none>";
      if (WString text; profile.readValue(where, text)) read = utf8(text);
      const Model* parent = model.folder(path, path.size() - 1, false);
      const auto found = parent ? Model::find(parent->values, path.back()) : model.values.end();
      const bool present = parent && found != parent->values.end();
      ASSERT_EQ(read, present ? found->second : "<none>") << utf8(where);
    }
  }

  std::mt19937 random;
};

TEST_F(ProfileModelTest, TheTreeIsWhatAPlainModelOfItsOperationsHolds) {
  for (const uint32_t seed : {1u, 2u, 3u, 4u}) {
    random.seed(seed);
    const auto profile = create_instance<IProfile>(kProfileBaseClsid);
    Model model;
    for (int round = 0; round < 20; ++round) {
      change(*profile, model, 50, 6);
      ASSERT_EQ(shown(contents(*profile)), shown(model)) << "seed " << seed << ", round " << round;
    }
  }
}

TEST_F(ProfileModelTest, WhatIsSavedLoadsAsThePlainModelHoldsIt) {
  for (const uint32_t seed : {5u, 6u, 7u}) {
    random.seed(seed);
    std::filesystem::remove(folder.path("p.prf"));
    Model model;
    for (int round = 0; round < 5; ++round) {
      {
        const auto profile = open_specific_profile(folder.url("p.prf"), kSource);
        ASSERT_EQ(shown(contents(*profile)), shown(model.pruned())) << "seed " << seed << ", round " << round;
        model = model.pruned();
        // A folder deleted and made again takes back, at the save, what the file holds of it; the model leaves that
        // out.
        change(*profile, model, 200, 3);
      }
      const auto again = open_specific_profile(folder.url("p.prf"), kSource);
      ASSERT_EQ(shown(contents(*again)), shown(model.pruned())) << "seed " << seed << ", round " << round;
      again->detachSource(kSource);
    }
  }
}

TEST_F(ProfileModelTest, ANameThatAFileReadStraightInListsTwiceFindsItsLaterValueUntilThatGoes) {
  // Short folders are searched and long ones mapped: both must agree.
  for (const int count : {3, 12}) {
    std::filesystem::remove_all(folder.path("dir"));
    std::filesystem::create_directories(folder.path("dir"));
    const auto writer = source("dir/XXXX.prf");
    writer->openWrite();
    for (int index = 0; index < count; ++index)
      writer->putValue(tsu::from_utf8("v" + std::to_string(index)), Value(index), true);
    writer->putValue(u"v1", Value(100), true);
    writer->commit();

    const auto profile = create_instance<IProfile>(kProfileBaseClsid);
    const auto moving = source("dir/XXXX.prf");
    const WString path = WString(folder.url("dir/XXXX.prf").fullPathName());
    query<IProfileSrcPath>(moving)->setPlaceholders({{static_cast<uint32_t>(path.length() - 8), 4}});
    profile->init(moving.get(), kSource);
    profile->registerSourceKey(u"key", kSource);
    profile->relocateSources(u"key", Value(u"abcd"));

    EXPECT_EQ(profile->getValueCount(), static_cast<uint32_t>(count + 1)) << count;
    EXPECT_EQ(value(*profile, u"V1"), "100") << count;
    profile->deleteValue(u"v1");
    EXPECT_EQ(profile->getValueCount(), static_cast<uint32_t>(count)) << count;
    EXPECT_EQ(value(*profile, u"v1"), "<none>") << count;
    WString second;
    profile->getValueNameAt(1, second);
    EXPECT_EQ(utf8(second), "v1") << count;
    profile->setValue(u"v1", kSource, Value(7));
    EXPECT_EQ(profile->getValueCount(), static_cast<uint32_t>(count + 1)) << count;
    EXPECT_EQ(value(*profile, u"v1"), "7") << count;
    profile->detachSource(kSource);
  }
}

}  // namespace
}  // namespace vorn::test
