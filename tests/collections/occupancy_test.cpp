/*
 * Compares Occupancy, which records which places hold an entry, with a vector of flags over random
 * steps. After each change every count and place is checked again, so a wrong count shows up at
 * the step that caused it.
 */
#include "collections/occupancy.h"

#include <cstddef>
#include <random>
#include <vector>

#include <gtest/gtest.h>

namespace vorn {
namespace {

/// Checks every count and every place of `occupancy` against the flags of a plain vector.
void expect_same(const Occupancy& occupancy, const std::vector<bool>& model) {
  ASSERT_EQ(occupancy.places(), model.size());
  size_t entries = 0;
  for (size_t place = 0; place < model.size(); ++place) {
    // before() counts the held places in front, and placeOf() is its inverse for held ones. For
    // the flags 1 0 1, before(2) is 1 and placeOf(1) is 2.
    ASSERT_EQ(occupancy.before(place), entries) << place;
    ASSERT_EQ(occupancy.holds(place), model[place]) << place;
    if (model[place]) {
      ASSERT_EQ(occupancy.placeOf(entries), place) << entries;
      ++entries;
    }
  }
  ASSERT_EQ(occupancy.before(model.size()), entries);
}

TEST(OccupancyTest, CountsAndPlacesFollowAPlainVectorOverRandomSteps) {
  std::mt19937 random(23);
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    Occupancy occupancy;
    std::vector<bool> model;
    const size_t first = random() % 40;
    occupancy.fill(first);
    model.assign(first, true);
    for (int step = 0; step < 300; ++step) {
      const uint32_t choice = random() % 10;
      if (choice < 4 || model.empty()) {
        // Room is reserved before each push, while fill() above needs no such call.
        occupancy.reserveOne();
        occupancy.push();
        model.push_back(true);
      } else if (choice < 5) {
        // The last place may already be vacant, so pop() has to handle both states.
        occupancy.pop();
        model.pop_back();
      } else {
        const size_t place = random() % model.size();
        if (!model[place]) continue;
        // Only a held place is vacated; it stops counting as an entry, but places() keeps its
        // size.
        occupancy.vacate(place);
        model[place] = false;
      }
      expect_same(occupancy, model);
    }
    occupancy.clear();
    expect_same(occupancy, {});
  }
}

}  // namespace
}  // namespace vorn
