/*
 * Runs NamedList and RemovedNames through seeded random operations and compares them after each
 * step with plain standard containers. ListModel gets the same appends and removals as the list,
 * and expect_same then reads the list by index, by iteration, by name and through its repeat flag.
 * Each operation must reach both sides with the same name and ID, or later comparisons fail too.
 */
#include <algorithm>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/settings/named_list.h"
#include "host/settings/removed_names.h"

namespace vorn::test {
namespace {

using profile::NamedList;
using profile::RemovedNames;

// The `id` tells apart items of equal name, so comparisons go by it. The tests never touch
// `place`.
struct Item : Refcountable<Item> {
  Item(WString name, int id) : name(std::move(name)), id(id) {}

  const WString name;
  const int id;
  uint32_t place = 0;
};

/// Names that differ in letter case alone, and some that don't.
const char16_t* const kNames[] = {u"a", u"A", u"b", u"B", u"ab", u"aB", u"Ab", u"c", u"", u"Д", u"д"};

/// The form in which the model compares names.
std::u16string folded(std::u16string_view name) {
  std::u16string result(name);
  // Folds A to Z and the one Cyrillic capital in kNames, nothing else: a name with another capital
  // needs its letter added here.
  for (char16_t& unit : result) {
    if (unit >= u'A' && unit <= u'Z') unit = static_cast<char16_t>(unit - u'A' + u'a');
    if (unit == u'Д') unit = u'д';
  }
  return result;
}

/// What a named list should be: its items in order, and for each name the item that it finds.
struct ListModel {
  std::vector<std::pair<std::u16string, int>> items;
  // No entry means the name was never appended; an empty one means the item it found has left. An
  // earlier namesake doesn't take over: after a(0) and A(1), removing 1 empties the entry for "a"
  // although 0 is still in `items`.
  std::map<std::u16string, std::optional<int>> finds;

  void append(std::u16string_view name, int id) {
    items.emplace_back(name, id);
    finds[folded(name)] = id;
  }
  void remove(size_t index) {
    const auto [name, id] = items[index];
    if (finds[folded(name)] == id) finds[folded(name)].reset();
    items.erase(items.begin() + static_cast<ptrdiff_t>(index));
  }
  bool hasRepeats() const {
    // An item counts as a repeat when its name finds another item or none, so a(0) left alone
    // after A(1) has gone still counts. `at` can't throw, since append makes the entry and remove
    // only empties it.
    return std::ranges::any_of(items, [&](const auto& item) { return finds.at(folded(item.first)) != item.second; });
  }
};

std::vector<int> ids(const ListModel& model) {
  std::vector<int> result;
  for (const auto& item : model.items) result.push_back(item.second);
  return result;
}

void expect_same(const NamedList<Item>& list, const ListModel& model) {
  // A difference in size leaves this function at once, before the loop could index past the
  // model's items.
  ASSERT_EQ(list.size(), model.items.size());
  EXPECT_EQ(list.empty(), model.items.empty());
  for (uint32_t index = 0; index < list.size(); ++index) EXPECT_EQ(list.at(index)->id, model.items[index].second);
  EXPECT_EQ(list.at(list.size()), nullptr);
  std::vector<int> walked;
  for (const SharedPtr<Item>& item : list) walked.push_back(item->id);
  EXPECT_EQ(walked, ids(model));
  for (size_t name = 0; name < std::size(kNames); ++name) {
    const Item* found = list.find(kNames[name]);
    const auto expected = model.finds.find(folded(kNames[name]));
    const std::optional<int> wanted = expected == model.finds.end() ? std::nullopt : expected->second;
    EXPECT_EQ(found ? std::optional<int>(found->id) : std::nullopt, wanted) << "name " << name;
  }
  EXPECT_EQ(list.hasRepeats(), model.hasRepeats());
}

TEST(ProfileNameListsTest, ANamedListFindsWhatAPlainListOfItsItemsFinds) {
  std::mt19937 random(23);
  const auto pick = [&](size_t count) { return static_cast<size_t>(random() % count); };
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    NamedList<Item> list;
    ListModel model;
    int made = 0;
    // Items that have left, which the list no longer holds.
    std::vector<SharedPtr<Item>> gone;
    // Long enough rounds that most lists outgrow a search from the end, leave holes, fill more and close them, and
    // some shrink back.
    const int steps = 20 + static_cast<int>(pick(400));
    for (int step = 0; step < steps; ++step) {
      SCOPED_TRACE(step);
      const size_t choice = pick(40);
      // Of 40 choices, 0 to 21 append, 22 to 37 remove one item, 38 removes an item that has
      // already gone, if there is one, and the rest use removeIf. An empty model must append,
      // because pick(0) would divide by zero.
      if (choice < 22 || model.items.empty()) {
        const char16_t* name = kNames[pick(std::size(kNames))];
        list.append(SharedPtr<Item>::make(WString(name), made));
        model.append(name, made++);
      } else if (choice < 38) {
        // From the front as often as from anywhere.
        const size_t index = choice % 2 == 0 ? 0 : pick(model.items.size());
        // The reference is taken before the removal, so the pointer stays valid for the callback
        // and for a later attempt to remove the same item.
        gone.emplace_back(list.at(static_cast<uint32_t>(index)));
        int retired = -1;
        list.remove(gone.back().get(), [&](Item* item) { retired = item->id; });
        EXPECT_EQ(retired, model.items[index].second);
        model.remove(index);
      } else if (choice < 39 && !gone.empty()) {
        list.remove(gone[pick(gone.size())].get(), [](Item*) { ADD_FAILURE() << "an item that had gone left again"; });
      } else {
        const int divisor = 2 + static_cast<int>(pick(3));
        std::vector<int> retired;
        list.removeIf([&](const Item& item) { return item.id % divisor == 0; },
                      [&](Item* item) { retired.push_back(item->id); });
        std::vector<int> expected;
        // Going backwards keeps the indices still to be visited valid, and inserting in front
        // restores list order: IDs 0, 1, 2, 4 with divisor 2 give 4, then 2 4, then 0 2 4.
        for (size_t index = model.items.size(); index-- > 0;) {
          if (model.items[index].second % divisor == 0) {
            expected.insert(expected.begin(), model.items[index].second);
            model.remove(index);
          }
        }
        EXPECT_EQ(retired, expected);
      }
      expect_same(list, model);
    }
    NamedList<Item> taken;
    taken.takeOver(list);
    EXPECT_TRUE(list.empty());
    expect_same(taken, model);
    std::vector<int> all;
    for (const SharedPtr<Item>& item : taken.takeAll()) all.push_back(item->id);
    EXPECT_EQ(all, ids(model));
    EXPECT_TRUE(taken.empty());
  }
}

TEST(ProfileNameListsTest, RemovedNamesHoldWhatASetOfFoldedNamesHolds) {
  std::mt19937 random(31);
  const auto pick = [&](size_t count) { return static_cast<size_t>(random() % count); };
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    RemovedNames names;
    std::set<std::u16string> model;
    for (int step = 0; step < 40; ++step) {
      SCOPED_TRACE(step);
      const char16_t* name = kNames[pick(std::size(kNames))];
      if (pick(2) == 0) {
        names.insert(WString(name));
        model.insert(folded(name));
      } else {
        EXPECT_EQ(names.take(name), model.erase(folded(name)) == 1);
      }
      EXPECT_EQ(names.empty(), model.empty());
      for (const char16_t* each : kNames) EXPECT_EQ(names.contains(each), model.contains(folded(each)));
      std::set<std::u16string> listed;
      // A name listed twice, even in different letter case, fails the insertion, which the
      // comparison of sets alone would not show.
      for (const WString& each : names) EXPECT_TRUE(listed.insert(folded(each.view())).second);
      EXPECT_EQ(listed, model);
    }
  }
}

}  // namespace
}  // namespace vorn::test
