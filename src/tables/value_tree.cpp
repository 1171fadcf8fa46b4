#include <algorithm>
#include <cstdint>

#include <halvo/vector.h>
#include <vorn/base/io/list_stream.h>
#include <vorn/base/io/persistence.h>
#include <vorn/errors/exception_object.h>
#include <vorn/scom/instances.h>
#include <vorn/script/arguments.h>
#include <vorn/script/connection_point.h>
#include <vorn/script/script_class.h>
#include <vorn/tables/value_table.h>
#include <vorn/tables/value_table_line.h>
#include <vorn/tables/value_tree.h>
#include <vorn/threads/leaks.h>

#include "tables/column_list.h"
#include "tables/data_source_of.h"
#include "tables/notifying_table.h"
#include "tables/table_arguments.h"
#include "tables/table_objects.h"
#include "tables/tree_objects.h"

namespace vorn {
namespace {

/// The places of a line from the top level down: its index there, then its ancestors' children's indexes.
halvo::Vector<uint32_t> path_of(const LineIterator& line) {
  halvo::Vector<uint32_t> path;
  for (LineIterator at = line; at.line(); at = at.line()->parent()) path.push_back(at.line()->index());
  std::ranges::reverse(path);
  return path;
}

/// The script's tree of values: the columns of a table, whose rows may each have rows of their own. It tells its
/// subscribers of every change while notifications are not locked.
class ValueTree final : public ScriptObject<ValueTree, ICopyableValue, ValueTableChainOf<ValueTree, IValueTreeChain>,
                                            DataSourceOf<ValueTree>, ConnectionPoints<IOxDataSourceSink>,
                                            INotificationLock, IPersistentObject>,
                        public NotifyingTable<ValueTree> {
 public:
  static const TypeTable kType;

  ValueTree() = default;
  /// The same columns and rows at every level, without subscribers.
  ValueTree(const ValueTree& source) : ScriptObject(source), NotifyingTable(source) {}

  InterfacePtr<IUnknown> copy() override {
    const InterfacePtr<ICopyableValue> copy = make<ValueTree>(*this);
    return InterfacePtr<IUnknown>(copy.get());
  }

  InterfacePtr<IVTRowRO> createRow(const LineIterator& line) override { return make_tree_row(*this, line, rowType_); }
  InterfacePtr<IVTColumnRO> createColumn(const int32_t& columnID) override { return make_tree_column(*this, columnID); }
  IValueTableBaseRO* tableInterface() override { return this; }

  INotificationLock** lock() override {
    lockNotification(true);
    return new INotificationLock*(this);
  }
  void lockNotification(bool lock) override { ValueTableDS::lockNotification(lock); }

  /// The rows from one bookmark's to another's in tree order: each row, then its children, then its next sibling.
  /// Either bookmark may come first. False for a bookmark that names no row of this tree.
  bool IOxRangeDataSource_getBookmarkRange(IOxBookmark* from, IOxBookmark* to,
                                           halvo::Vector<InterfacePtr<IOxBookmark>>& range) {
    LineIterator first;
    LineIterator last;
    if (!getKey(from, first) || !getKey(to, last)) return false;
    // An ancestor's path is a prefix of its descendants', so it comes first.
    if (std::ranges::lexicographical_compare(path_of(last), path_of(first))) std::swap(first, last);
    range.clear();
    for (LineIterator at = first;;) {
      range.push_back(getBookmark(at));
      if (at.line() == last.line()) return true;
      if (at.line()->hasChild()) {
        at = at.line()->children()->line(0);
        continue;
      }
      while (at.line() && at.line()->index() + 1 >= at.page()->size()) at = at.line()->parent();
      if (!at.line()) return false;
      at = at.page()->line(at.line()->index() + 1);
    }
  }

  const GUID& clsid() override { return kValueTreeClassId; }

  /// The body of docs/formats/tables.md, version 1.
  void write(IOutPersistenceStorage* storage) override {
    ListOutStream& out = *storage->listStream();
    out.putVersionedRecord(kBodyVersion, [&] {
      write_column_list(out, *this);
      table().serialize(storage);
    });
  }

  /// Reads a body of any version, replacing the columns and rows.
  void read(IInPersistenceStorage* storage) override {
    IValueTableColumns_deleteAllColumns();
    forgetLines();
    ListInStream& in = *storage->listStream();
    in.getRecord([&] {
      const auto version = in.next<uint32_t>();
      const ColumnRecords records = read_column_list(in, false, version != 0);
      try {
        table().deserialize(storage);
      } catch (...) {
        // The record may fail after its lines, where the engine keeps what it read: without their descriptions
        // they must go.
        table().clearColumns();
        throw;
      }
      adoptColumnRecords(records);
    });
    notifyChangeColumns();
    notifyChangeAll();
  }

 private:
  friend class NotifyingTable<ValueTree>;

  static constexpr uint32_t kBodyVersion = 1;

  Value columnsValue() { return Value(make_tree_column_collection(*this)); }
  InterfacePtr<IValueTreeRowCollection> rowsValue() { return make_tree_level(*this, nullptr); }

  Value copyValue() {
    const auto copied = query<IValueTreeChain>(copy());
    return copied ? Value(copied) : Value();
  }

  Value chooseRow(const std::optional<Converted<WString>>& title, const ItemOrPosition<IVTRow>& initial) {
    return choose_row(*this, title, initial);
  }

  IType* rowType_ = nullptr;
  [[no_unique_address]] LeaksCounter leaks_{u"ValueTree", u"ДеревоЗначений"};
};

constinit const TypeTable ValueTree::kType{
    .name = {u"ValueTree", u"ДеревоЗначений"},
    .id = kValueTreeTypeId,
    .instanceId = kValueTreeClassId,
    .presentation = "IDS_TYPE_PRESENTATION_VALUETREE",
    .constructors = {kDefaultConstructor},
    .properties = {{{u"Columns", u"Колонки"}, kValueTreeColumnCollectionTypeId, getter<&ValueTree::columnsValue>},
                   {{u"Rows", u"Строки"}, kValueTreeRowCollectionTypeId, getter<&ValueTree::rowsValue>}},
    .methods = {{{u"Copy", u"Скопировать"}, function<&ValueTree::copyValue>, {}, kValueTreeTypeId},
                {{u"ChooseRow", u"ВыбратьСтроку"},
                 function<&ValueTree::chooseRow>,
                 {optional({u"Title", u"Заголовок"}, kStringTypeId),
                  optional({u"InitialRow", u"НачальнаяСтрока"}, kValueTreeRowTypeId, 0)},
                 kValueTreeRowTypeId}},
};

const ScriptClass<ValueTree> kValueTreeClass;

/// Tells that property 1, Rows, of the tree and of its rows gives child rows.
class ValueTreeChildRowsProvider final
    : public ImplementsAggregatable<ValueTreeChildRowsProvider, IChildRowsPropertyProvider> {
 public:
  void getChildRowsProperties(ChildRowsProperties& properties) override {
    constexpr int32_t kRowsProperty = 1;
    for (const GUID& type : {kValueTreeTypeId, kValueTreeRowTypeId}) {
      properties.try_emplace(type, halvo::Vector<int32_t>{kRowsProperty});
    }
  }
};

const ClassEntry<ValueTreeChildRowsProvider> kChildRowsProviderClass{
    kValueTreeChildRowsProviderClassId, ClassTraits{.categories = {kChildRowsPropertyCategory}}};

}  // namespace

InterfacePtr<IValueTreeChain> create_value_tree() { return create_instance<IValueTreeChain>(kValueTreeClassId); }

}  // namespace vorn
