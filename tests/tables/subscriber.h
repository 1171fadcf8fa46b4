/*
 * Appends the name of each callback to one vector in call order, so that a test can compare a
 * whole sequence at once. The arguments are dropped: changes to two different cells both read
 * "cellChanged". The vector is never emptied here, so a test that measures one step clears it
 * first.
 */
#pragma once

#include <string>
#include <vector>

#include <vorn/base/com/implements.h>
#include <vorn/tables/data_source_sinks.h>

namespace vorn::test {

/// Records what a table or tree tells, one word per notification.
class Subscriber final : public Implements<Subscriber, IOxDataSourceSink> {
 public:
  std::vector<std::string> heard;

  void lineAdded(IOxBookmark*) override { heard.emplace_back("lineAdded"); }
  void lineDeleted(IOxBookmark*) override { heard.emplace_back("lineDeleted"); }
  void lineChanged(IOxBookmark*) override { heard.emplace_back("lineChanged"); }
  void cellChanged(IOxBookmark*, int32_t) override { heard.emplace_back("cellChanged"); }
  void dataChanged() override { heard.emplace_back("dataChanged"); }
  void columnAdded(int32_t) override { heard.emplace_back("columnAdded"); }
  void columnDeleted(int32_t) override { heard.emplace_back("columnDeleted"); }
  void columnChanged(int32_t) override { heard.emplace_back("columnChanged"); }
  void columnsChanged() override { heard.emplace_back("columnsChanged"); }
};

}  // namespace vorn::test
