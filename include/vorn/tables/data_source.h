#pragma once

#include <cstdint>

#include <halvo/vector.h>
#include <vorn/base/com/interface_ptr.h>
#include <vorn/tables/data_source_sinks.h>
#include <vorn/values/type_domain_pattern.h>
#include <vorn/values/value.h>

namespace vorn {

/// The lines and cells of a table or tree as the user interface reads them, by bookmark.
struct IOxDataSource : IUnknown {
  static constexpr GUID kIid = "8e7d2fe9-e045-4032-8cf3-3aac9071ad01"_guid;

  enum SourceType : int32_t { kValueTableSource = 0 };
  enum LinkType : int32_t { kParent = 0, kFirstChild = 1, kLastChild = 2, kPrevious = 3, kNext = 4, kSame = 5 };

  struct LineInfo {
    InterfacePtr<IOxBookmark> bookmark;
    uint32_t level = 0;
    bool hasChildren = false;
  };

  virtual SourceType getSourceType() = 0;
  virtual bool getLineInfo(IOxBookmark* line, LineInfo& info) = 0;
  virtual bool getCellValue(IOxBookmark* line, int32_t columnID, GenericValue& value) = 0;
  virtual InterfacePtr<IOxBookmark> getLinkedBookmark(IOxBookmark* line, LinkType link) = 0;
  virtual bool setPageSize(int32_t size) = 0;
};

/// Editing a line: added or started, its cells written, then finished or cancelled.
struct IOxDataSourceEdit : IOxDataSource {
  using Base = IOxDataSource;
  static constexpr GUID kIid = "798e8dde-2ecc-451a-8ef3-33f22ce4e868"_guid;

  enum AddLineModes : int32_t { kBefore = 0, kAfter = 1 };

  virtual InterfacePtr<IOxBookmark> addLine(IOxBookmark* near, AddLineModes mode, IOxBookmark* unused,
                                            IOxBookmark* parent) = 0;
  virtual bool startEditLine(IOxBookmark* line) = 0;
  virtual InterfacePtr<IOxBookmark> finishEditLine(IOxBookmark* line) = 0;
  virtual bool cancelEditLine(IOxBookmark* line) = 0;
  virtual bool deleteLine(IOxBookmark* line) = 0;
  virtual bool setCellValue(IOxBookmark* line, int32_t columnID, const GenericValue& value) = 0;
};

/// Scrolling through one level by relative position, 0 at the first line and 1 at the last.
struct IOxScrollInfo : IUnknown {
  static constexpr GUID kIid = "8dea7b8b-8c64-4e2c-8f79-eba4e478c40c"_guid;

  virtual int32_t getApproxLinesCnt(IOxBookmark* parent) = 0;
  virtual InterfacePtr<IOxBookmark> getLineByScrollPos(double position, IOxBookmark* parent) = 0;
  virtual double getScrollPos(IOxBookmark* line, IOxBookmark* parent) = 0;
};

/// The top-level lines from one bookmark's to another's, in order.
struct IOxRangeDataSource : IUnknown {
  static constexpr GUID kIid = "458929a9-bedd-48db-98d3-7ae6a0a21dce"_guid;

  virtual bool getBookmarkRange(IOxBookmark* from, IOxBookmark* to,
                                halvo::Vector<InterfacePtr<IOxBookmark>>& range) = 0;
};

/// A column's description: its name in each script language (0 English, 1 Russian), its type, title and width.
struct VTColumnInfo {
  WString names[2];
  TypeDomainPattern type;
  WString title;
  uint32_t width = 0;
};

/// The columns of a table or tree as the user interface shows them.
struct IOxDSColumnInfo : IUnknown {
  static constexpr GUID kIid = "537edca2-e9ed-4595-ab03-a677ae55578d"_guid;

  struct ColumnInfo {
    WString names[2];
    WString title;
    uint32_t width = 0;
    TypeDomainPattern type;
    bool flag = false;
  };

  virtual uint32_t getColumnCount() = 0;
  /// −1 out of range.
  virtual int32_t getColumnId(uint32_t index) = 0;
  virtual bool getColumnInfo(int32_t columnID, ColumnInfo& info) = 0;
};

}  // namespace vorn
