#pragma once

#include <concepts>
#include <type_traits>

#include <vorn/script/connection_point.h>
#include <vorn/tables/data_source_sinks.h>
#include <vorn/tables/value_table_base.h>

namespace vorn {

/// A table or tree object that passes every change notification to each of its subscribers in turn, on the thread
/// that made the change, while notifications are not locked. `Self` derives from this class and from
/// `ConnectionPoints<IOxDataSourceSink>`, and befriends this class; edit notifications reach the subscribers that also
/// answer IOxDataSourceEditSink.
template <class Self>
class NotifyingTable : public ValueTableBase {
 public:
  NotifyingTable() = default;
  /// The same columns and lines, without subscribers.
  NotifyingTable(const NotifyingTable& source) : ValueTableBase(source) {}

  void notifyAddLine(IOxBookmark* line) override { tell<&IOxDataSourceSink::lineAdded>(line); }
  void notifyDeleteLine(IOxBookmark* line) override { tell<&IOxDataSourceSink::lineDeleted>(line); }
  void notifyChangeLine(IOxBookmark* line) override { tell<&IOxDataSourceSink::lineChanged>(line); }
  void notifyChangeCell(IOxBookmark* line, int32_t columnID) override {
    tell<&IOxDataSourceSink::cellChanged>(line, columnID);
  }
  void notifyChangeAll() override { tell<&IOxDataSourceSink::dataChanged>(); }
  void notifyAddColumn(int32_t columnID) override { tell<&IOxDataSourceSink::columnAdded>(columnID); }
  void notifyDeleteColumn(int32_t columnID) override { tell<&IOxDataSourceSink::columnDeleted>(columnID); }
  void notifyChangeColumn(int32_t columnID) override { tell<&IOxDataSourceSink::columnChanged>(columnID); }
  void notifyChangeColumns() override { tell<&IOxDataSourceSink::columnsChanged>(); }
  void notifyStartEditLine(IOxBookmark* line) override { tell<&IOxDataSourceEditSink::lineEditStarted>(line); }
  void notifyFinishEditLine(IOxBookmark* line, bool cancelled) override {
    tell<&IOxDataSourceEditSink::lineEditFinished>(line, cancelled);
  }

 private:
  template <auto Operation, class... Args>
  void tell(Args... args) {
    if (notificationLocked()) return;
    using Sink = std::remove_pointer_t<decltype(sink_of(Operation))>;
    static_cast<Self&>(*this).template connectionPoint<IOxDataSourceSink>().template forEachSink<IOxDataSourceSink>(
        [&](IOxDataSourceSink& subscriber) {
          if constexpr (std::same_as<Sink, IOxDataSourceSink>) {
            (subscriber.*Operation)(args...);
          } else if (const auto sink = query<Sink>(&subscriber)) {
            (sink.get()->*Operation)(args...);
          }
        });
  }

  template <class Sink, class... Args>
  static Sink* sink_of(void (Sink::*)(Args...));
};

}  // namespace vorn
