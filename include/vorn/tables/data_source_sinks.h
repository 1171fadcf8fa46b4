#pragma once

#include <cstdint>

#include <vorn/base/com/unknown.h>

namespace vorn {

/// A line of a table or tree as the user interface holds it. One object stands for one line while anyone holds it;
/// it keeps the line alive, and reads nothing once the line was deleted.
struct IOxBookmark : IUnknown {
  static constexpr GUID kIid = "379295bf-7fc0-4b26-9b8b-b14505719edc"_guid;
};

/// What a subscriber of a table or tree is told, on the thread that makes the change. A value list tells the first
/// five, with `dataChanged` for a reset.
struct IOxDataSourceSink : IUnknown {
  static constexpr GUID kIid = "dcbe4f34-ab08-4f40-b9f4-d4c4192a36ec"_guid;

  virtual void lineAdded(IOxBookmark* line) = 0;
  virtual void lineDeleted(IOxBookmark* line) = 0;
  virtual void lineChanged(IOxBookmark* line) = 0;
  virtual void cellChanged(IOxBookmark* line, int32_t columnID) = 0;
  /// The lines changed wholesale.
  virtual void dataChanged() = 0;
  virtual void columnAdded(int32_t columnID) = 0;
  virtual void columnDeleted(int32_t columnID) = 0;
  virtual void columnChanged(int32_t columnID) = 0;
  /// The set or the order of the columns changed.
  virtual void columnsChanged() = 0;
};

/// Answered by subscribers that follow the editing of a line as well.
struct IOxDataSourceEditSink : IUnknown {
  static constexpr GUID kIid = "c5ac0bc3-06b2-4060-a6cf-b5803b8721dc"_guid;

  virtual void lineEditStarted(IOxBookmark* line) = 0;
  virtual void lineEditFinished(IOxBookmark* line, bool cancelled) = 0;
};

}  // namespace vorn
