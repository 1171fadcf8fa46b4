/*
 * Exercises the columns, names, rows, loading and notifications of ValueTableBase through a small
 * concrete table. TestTable writes notifications as text into `heard` and hands out TestRow and
 * TestColumn objects, which hold no cells or names of their own and call back into the table.
 * LevelSource shows one level of a table's tree as a source to load from. Two tests apply seeded
 * random changes to a table and to std::map models side by side and compare them; the last one
 * refuses one allocation after another. TestTable never empties `heard`, so tests clear it before
 * the steps that they measure.
 */
#include <algorithm>
#include <array>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <vorn/base/com/implements.h>
#include <vorn/script/value_bases.h>
#include <vorn/tables/value_table_base.h>
#include <vorn/tables/value_table_vorn.h>
#include <vorn/text/characters.h>

#include "support/allocation_watch.h"
#include "support/printers.h"
#include "support/process_test.h"
#include "support/type_patterns.h"
#include "tables/test_row.h"

namespace vorn::test {
namespace {

/// The type of the column objects, for a script value that names a column.
struct ColumnType final : ImplementsOwned<ColumnType, ObjectTypeVorn> {
  static constexpr GUID kId = "5c7a1801-0000-4000-8000-000000000001"_guid;

  // One object serves the whole process, made on first use; column objects hand out its address as
  // their type.
  static ColumnType& instance() {
    static ColumnType type;
    return type;
  }
  const GUID& getCLSID() override { return kId; }
  InterfacePtr<IValue> createIValue() override { return create_null_value(); }
};

/// A column that reads and writes through its table's chain.
class TestColumn final : public Implements<TestColumn, IVTColumnRO, ObjectValueVorn> {
 public:
  IType* getIType() override { return &ColumnType::instance(); }

  // Just the table and the ID are kept, and each question goes to the table anew. A column object
  // therefore follows renames and moves made after it was created, and its smart pointer holds on
  // to the table.
  TestColumn(IValueTableColumns* table, int32_t id) : table_(table), id_(id) {}

  int32_t id() override { return id_; }
  uint32_t index() override { return table_->columnIndex(id_); }
  WString name(int32_t language) override { return table_->columnCode(id_, language); }
  TypeDomainPattern type() override { return described().type; }
  WString title() override { return described().title; }
  uint32_t width() override { return described().width; }
  bool info(VTColumnInfo& info) override { return table_->columnInfo(id_, info); }
  InterfacePtr<IValueTableBaseRO> owner() override { return table_.get(); }
  void setName(const WString& name) override {
    // The whole description is read, changed in one field and written back, because setColumnInfo
    // takes all fields at once. Starting from an empty description would wipe the type.
    VTColumnInfo info = described();
    // One name is set for both languages, so an earlier second name is replaced as well.
    info.names[0] = info.names[1] = name;
    setInfo(info);
  }
  void setType(const TypeDomainPattern& type) override {
    VTColumnInfo info = described();
    info.type = type;
    setInfo(info);
  }
  void setTitle(const WString&) override {}
  void setWidth(uint32_t) override {}
  void setInfo(const VTColumnInfo& info) override { table_->setColumnInfo(id_, info); }

 private:
  VTColumnInfo described() {
    VTColumnInfo info;
    // The answer is not looked at, so nothing here tells the caller that the table lacks this
    // column.
    table_->columnInfo(id_, info);
    return info;
  }

  InterfacePtr<IValueTableColumns> table_;
  int32_t id_;
};

/// A table that records what it tells its subscribers, one line of text per notification.
class TestTable final : public Implements<TestTable, ValueTableChainOf<TestTable, IValueTableColumns>>,
                        public ValueTableBase {
 public:
  TestTable() = default;
  // The columns and rows are copied, but the COM part starts fresh and `heard` starts empty: a
  // copy has its own reference count and none of the source's notifications.
  TestTable(const TestTable& source) : Implements(), ValueTableBase(source) {}

  std::vector<std::string> heard;

  void notifyAddLine(IOxBookmark*) override { heard.push_back("add"); }
  void notifyDeleteLine(IOxBookmark*) override { heard.push_back("delete"); }
  void notifyChangeLine(IOxBookmark*) override { heard.push_back("line"); }
  void notifyChangeCell(IOxBookmark*, int32_t) override { heard.push_back("cell"); }
  void notifyChangeAll() override { heard.push_back("all"); }
  void notifyAddColumn(int32_t id) override { heard.push_back("add " + std::to_string(id)); }
  void notifyDeleteColumn(int32_t id) override { heard.push_back("delete " + std::to_string(id)); }
  void notifyChangeColumn(int32_t id) override { heard.push_back("column " + std::to_string(id)); }
  void notifyChangeColumns() override { heard.push_back("columns"); }
  // The start and finish of an edit leave no trace in `heard`, so expected sequences do not
  // mention them.
  void notifyStartEditLine(IOxBookmark*) override {}
  void notifyFinishEditLine(IOxBookmark*, bool) override {}
  // A new row object is made for each request, with this table as its owner; two rows over the
  // same line are equal in content, not in address.
  InterfacePtr<IVTRowRO> createRow(const LineIterator& line) override { return make<TestRow>(*this, line, this); }
  InterfacePtr<IVTColumnRO> createColumn(const int32_t& columnID) override { return make<TestColumn>(this, columnID); }
  IValueTableBaseRO* tableInterface() override { return this; }
};

/// One level of a table's tree as a source of lines: the children of `parent`, or the top level. Its rows after
/// `failAt` cannot be read.
class LevelSource final : public Implements<LevelSource, IValueTableBaseRO> {
 public:
  // A default-constructed iterator as `parent` means the top level. The default `failAt` is the
  // largest 32-bit value, so no row fails unless a test asks for it.
  LevelSource(TestTable& table, const LineIterator& parent, uint32_t failAt = 0xFFFFFFFF)
      : table_(&table), parent_(parent), failAt_(failAt) {}

  uint32_t columnCount() override { return table_->columnCount(); }
  InterfacePtr<IVTColumnRO> column(const int32_t&) override { return {}; }
  InterfacePtr<IVTColumnRO> columnAt(uint32_t) override { return {}; }
  bool columnInfo(const int32_t&, VTColumnInfo&) override { return false; }
  bool isColumnWritable(const int32_t&) override { return true; }
  uint32_t columnIndex(const int32_t& columnID) override { return table_->columnIndex(columnID); }
  int32_t columnID(std::u16string_view name) override { return table_->columnID(name); }
  int32_t columnID(uint32_t index) override { return table_->columnID(index); }
  WString columnCode(const int32_t&, int32_t) override { return {}; }
  // The count includes the rows that cannot be read, so a load learns of the failure in the middle
  // of its work and not before it starts.
  uint32_t getRowCount() override { return table_->baseGetRowCount(parent_); }
  InterfacePtr<IVTRowRO> row(uint32_t index) override {
    if (index >= failAt_) throw std::runtime_error("unreadable");
    return table_->baseRow(parent_, index);
  }
  const Value& getValue(uint32_t row, const int32_t& columnID) override {
    return table_->baseGetValue(parent_, row, columnID);
  }
  const Value& getValueAt(uint32_t row, uint32_t index) override { return table_->baseGetValueAt(parent_, row, index); }
  InterfacePtr<IOxBookmark> rowBookmarkAt(uint32_t) override { return {}; }
  InterfacePtr<IVTRowRO> findValue(const GenericValue&, std::span<const int32_t>, bool) override { return {}; }
  InterfacePtr<IValueArray> findRows(std::span<const VTFindParam>, bool) override { return {}; }
  Value columnTotal(const int32_t&, bool) override { return {}; }

 private:
  InterfacePtr<TestTable> table_;
  LineIterator parent_;
  uint32_t failAt_;
};

// Index 0 is the English name and index 1 the Russian one; an empty text means no name in that
// language. Title and width keep their defaults.
VTColumnInfo described(std::u16string_view english, std::u16string_view russian = {}, TypeDomainPattern type = {}) {
  VTColumnInfo info;
  info.names[0] = WString(english);
  info.names[1] = WString(russian);
  info.type = std::move(type);
  return info;
}

class ValueTableBaseTest : public ProcessTest {
 protected:
  int32_t add(std::u16string_view english, std::u16string_view russian = {}) {
    // An ID of -1 lets the table choose the next one.
    return table->addColumn(described(english, russian), -1)->id();
  }

  /// The texts of the cells of column 0, row by row.
  std::vector<std::u16string> column0() {
    std::vector<std::u16string> cells;
    for (uint32_t i = 0; i < table->getRowCount(); ++i) {
      WString text;
      // The text starts empty for each row and the call's answer is ignored, so an Undefined cell
      // shows as an empty string.
      table->getValueAt(i, 0).getString(text);
      cells.emplace_back(text.view());
    }
    return cells;
  }

  void fill(std::initializer_list<int> cells) {
    // Writes go to index 0, so the test must have added a column first.
    for (const int cell : cells) table->addRow()->setValueAt(0, Value(cell));
  }

  InterfacePtr<TestTable> table = make<TestTable>();
};

TEST_F(ValueTableBaseTest, ColumnsAreFoundByEitherNameInAnyCase) {
  const int32_t price = add(u"Price", u"Цена");
  const int32_t quantity = add(u"", u"Количество");
  const int32_t unnamed = add(u"");
  EXPECT_EQ(table->columnID(u"PRICE"), price);
  EXPECT_EQ(table->columnID(u"price"), price);
  EXPECT_EQ(table->columnID(u"ЦЕНА"), price);
  EXPECT_EQ(table->columnID(u"количество"), quantity);
  EXPECT_EQ(table->columnID(u"Cost"), -1);

  EXPECT_EQ(table->columnCount(), 3u);
  // The unnamed column counts as a column but has no place among the named ones, which are
  // numbered from 0 by themselves.
  EXPECT_EQ(table->namedColumnsCount(), 2u);
  EXPECT_EQ(table->namedColumnID(1), quantity);
  EXPECT_EQ(table->namedColumnID(2), -1);
  // A column without an English name answers with its Russian one, and the other way round below
  // for "Sum". Language 2 does not exist and gives null.
  EXPECT_EQ(std::u16string_view(table->namedColumnCode(1, 0)), u"Количество");
  EXPECT_EQ(table->namedColumnCode(1, 2), nullptr);
  EXPECT_EQ(table->namedColumnPos(u"КОЛИЧЕСТВО"), 1);
  EXPECT_EQ(table->columnCode(price, 1), u"Цена");
  EXPECT_EQ(table->columnCode(add(u"Sum"), 1), u"Sum");
  EXPECT_EQ(table->columnCode(12345, 0), u"");
  EXPECT_EQ(table->columnIndex(unnamed), 2u);

  // A column may take its own name again in another case. The refusals are for a name that another
  // column has and for one that begins with a digit; an empty name is allowed.
  EXPECT_TRUE(table->checkNewCode(price, u"PRICE"));
  EXPECT_FALSE(table->checkNewCode(unnamed, u"pRiCe"));
  EXPECT_FALSE(table->checkNewCode(unnamed, u"1st"));
  EXPECT_TRUE(table->checkNewCode(unnamed, u""));
  EXPECT_TRUE(table->checkNewCode(unnamed, u"Cost"));

  // Another case of the same names, and the English name moved to the Russian side.
  table->setColumnInfo(price, described(u"PRICE", u"ЦЕНА"));
  // The Russian name is now also the English one, in another case. The two sides of one column may
  // match without counting as a repeated name.
  table->setColumnInfo(quantity, described(u"Количество", u"КОЛИЧЕСТВО"));
  for (const std::u16string_view name : {u"price", u"цена"}) {
    EXPECT_EQ(table->columnID(name), price);
    EXPECT_EQ(table->namedColumnPos(name), 0);
  }
  EXPECT_EQ(table->columnID(u"количество"), quantity);
  EXPECT_EQ(table->namedColumnPos(u"количество"), 1);
}

TEST_F(ValueTableBaseTest, NamedColumnsFollowAPlainMapByIDThroughEveryChange) {
  std::mt19937 random(29);
  const auto pick = [&](uint32_t count) { return static_cast<uint32_t>(random() % count); };
  // A column's names say its ID, so that no two columns share one: English, Russian, both or neither.
  const auto names = [&](int32_t id) -> std::pair<std::u16string, std::u16string> {
    // For ID 12 the names are "N12" and "Н12", the second with the Cyrillic letter; substr(1)
    // drops the Latin one and keeps the digits.
    const std::string digits = std::to_string(id);
    const std::u16string number = u"N" + std::u16string(digits.begin(), digits.end());
    switch (pick(4)) {
      case 0:
        return {number, {}};
      case 1:
        return {{}, u"Н" + number.substr(1)};
      case 2:
        return {number, u"Н" + number.substr(1)};
      default:
        return {};
    }
  };
  std::map<int32_t, std::pair<std::u16string, std::u16string>> model;  // the named columns
  for (int step = 0; step < 600; ++step) {
    SCOPED_TRACE(step);
    const uint32_t count = table->columnCount();
    const int32_t some = count > 0 ? table->columnID(pick(count)) : -1;
    const uint32_t choice = pick(20);
    const auto enter = [&](int32_t id, std::pair<std::u16string, std::u16string> given) {
      // The old entry goes first, and a new one is made only if there is a name. A column that
      // loses both names thus leaves the model, as it must leave the table's named columns.
      model.erase(id);
      if (!given.first.empty() || !given.second.empty()) model[id] = std::move(given);
    };
    if (choice < 6 || count == 0) {
      // New IDs from the engine come in order; a given one may fall anywhere.
      const int32_t wanted = choice % 2 == 0 ? static_cast<int32_t>(1 + pick(400)) : -1;
      // An ID already in use would add nothing, so it is replaced by -1 and the insertion always
      // yields a column.
      const int32_t id = wanted != -1 && table->columnIndex(wanted) != 0xFFFFFFFF ? -1 : wanted;
      // The ID that the table will choose is not known yet. 1000 + step stands in for it in the
      // names and lies above the IDs asked for, which end at 400.
      const auto given = names(id == -1 ? 1000 + step : id);
      const InterfacePtr<IVTColumnRO> added =
          table->insertColumn(pick(count + 1), described(given.first, given.second), id);
      ASSERT_TRUE(added);
      // The names were made for the ID asked for; say the real one for an engine's ID.
      const auto real = names(added->id());
      table->setColumnInfo(added->id(), described(real.first, real.second));
      enter(added->id(), real);
    } else if (choice < 10) {
      const auto given = names(some);
      table->setColumnInfo(some, described(given.first, given.second));
      enter(some, given);
    } else if (choice < 11) {
      // From the highest ID down, so that each enters before those named just now; each is found at once.
      std::vector<int32_t> unnamed;
      // The IDs are collected before the first renaming, so that the loop below works through a
      // fixed list in descending order.
      for (uint32_t index = 0; index < count; ++index) {
        if (!model.contains(table->columnID(index))) unnamed.push_back(table->columnID(index));
      }
      std::ranges::sort(unnamed, std::greater<>());
      for (const int32_t id : unnamed) {
        const std::string digits = std::to_string(id);
        const std::u16string name = u"N" + std::u16string(digits.begin(), digits.end());
        table->setColumnInfo(id, described(name, {}));
        enter(id, {name, {}});
        // The map is sorted by ID, so the distance to the entry is the place expected among the
        // named columns. Asking after each naming forces the table to keep the order right between
        // the insertions, not just at the end.
        ASSERT_EQ(table->namedColumnPos(name), std::distance(model.begin(), model.find(id)));
      }
    } else if (choice < 15) {
      table->deleteColumn(some);
      model.erase(some);
    } else if (choice < 17) {
      const uint32_t kept = pick(count + 3);
      // The model is updated first, because the table can no longer tell the IDs of the columns
      // once they are cut off. `kept` may exceed `count` by up to two; those new columns have no
      // names and do not enter the model.
      for (uint32_t index = kept; index < count; ++index) model.erase(table->columnID(index));
      table->setColumnCount(kept);
    } else if (choice < 19) {
      // The copy replaces the table, so later steps change the copy and would show names or order
      // lost in copying.
      table = make<TestTable>(*table);
    } else if (pick(4) == 0) {
      table->deleteAllColumns();
      model.clear();
    }
    ASSERT_EQ(table->namedColumnsCount(), model.size());
    int32_t n = 0;
    for (const auto& [id, given] : model) {
      // Named columns come by ascending ID, whatever their index in the table; the map walks in
      // the same order.
      ASSERT_EQ(table->namedColumnID(n), id);
      const std::u16string english = given.first.empty() ? given.second : given.first;
      const std::u16string russian = given.second.empty() ? given.first : given.second;
      ASSERT_EQ(std::u16string_view(table->namedColumnCode(n, 0)), english);
      ASSERT_EQ(std::u16string_view(table->namedColumnCode(n, 1)), russian);
      std::u16string lowered = english;
      // Lowering the first letter is enough, as the rest is digits. The model holds no column
      // without names and `english` falls back to the Russian one, so there is a first letter.
      lowered[0] = to_lower(lowered[0]);
      ASSERT_EQ(table->namedColumnPos(lowered), n);
      ASSERT_EQ(table->namedColumnPos(russian), n);
      ++n;
    }
    ASSERT_EQ(table->namedColumnID(n), -1);
    ASSERT_EQ(table->namedColumnCode(n, 0), nullptr);
    ASSERT_EQ(table->namedColumnPos(u"N0"), -1);
  }
}

TEST_F(ValueTableBaseTest, SharedNamesFollowAPlainModelThroughEveryChange) {
  std::mt19937 random(31);
  const auto pick = [&](uint32_t count) { return static_cast<uint32_t>(random() % count); };
  // Few names, so that columns often share one; each is written in several letter cases, in either language.
  const std::vector<std::vector<std::u16string>> spellings = {
      {u"Price", u"PRICE", u"price", u"pRICE"}, {u"Total", u"TOTAL", u"total"}, {u"Code", u"CODE", u"cOdE"},
      {u"Цена", u"ЦЕНА", u"цена", u"цЕНа"},     {u"Ёлка", u"ЁЛКА", u"ёлка"},    {u"Итог", u"ИТОГ", u"итоГ"},
  };
  constexpr int kNoName = -1;
  /// A column's two names, each a number into `spellings` and the spelling that it was given.
  struct Names {
    // Two names of kNoName make an unnamed column, which stays in `columns` but has no place among
    // the named ones.
    int name[2] = {kNoName, kNoName};
    std::u16string text[2];
  };
  const auto anyNames = [&] {
    Names names;
    for (int language = 0; language < 2; ++language) {
      if (pick(language == 0 ? 4 : 2) == 0) continue;
      names.name[language] = static_cast<int>(pick(spellings.size()));
      // Just the first two spellings of a name are ever given to a column. The others, such as
      // "pRICE", serve for lookups, so a search cannot succeed by an exact match alone.
      names.text[language] = spellings[names.name[language]][pick(2)];
    }
    return names;
  };
  const auto described_as = [](const Names& names) { return described(names.text[0], names.text[1]); };

  // The model: every column's names, and which column each name finds.
  std::map<int32_t, Names> columns;
  // Keyed by the number of the name, not by its spelling, because "Price" and "PRICE" are one name
  // and must find one column.
  std::map<int, int32_t> holders;
  const auto enter = [&](int32_t id, const Names& names) {
    for (const int name : names.name) {
      // try_emplace leaves an existing holder in place: when column 7 has "Price" and column 3 is
      // inserted with it too, lookups still find 7.
      if (name != kNoName) holders.try_emplace(name, id);
    }
  };
  const auto drop = [&](int32_t id) {
    // The dropped column's names become free and are not passed on to another column that shares
    // them; such a name finds nothing until a column enters it again.
    std::erase_if(holders, [&](const auto& holder) { return holder.second == id; });
    columns.erase(id);
  };

  const auto change = [&] {
    const uint32_t count = table->columnCount();
    const int32_t some = count > 0 ? table->columnID(pick(count)) : -1;
    const uint32_t choice = pick(24);
    if (choice < 7 || count == 0) {
      // A given ID may be below those of the columns that already have its names.
      const int32_t wanted = choice % 2 == 0 ? static_cast<int32_t>(1 + pick(300)) : -1;
      const Names names = anyNames();
      const InterfacePtr<IVTColumnRO> added = table->insertColumn(pick(count + 1), described_as(names), wanted);
      // Insertion fails in one case alone, when the ID asked for is in use. A repeated name does
      // not prevent it.
      EXPECT_EQ(!added, wanted != -1 && columns.contains(wanted));
      if (added) {
        columns[added->id()] = names;
        enter(added->id(), names);
      }
    } else if (choice < 12) {
      // A name that another column has changes nothing.
      const Names names = anyNames();
      // One name held by another column refuses the whole change, even if the other name is free.
      // This also hits a column inserted with a repeated name: it cannot be given that name again
      // while the first holder keeps it. An absent name has no holder and never counts as taken.
      const bool taken = std::ranges::any_of(names.name, [&](int name) {
        const auto holder = holders.find(name);
        return holder != holders.end() && holder->second != some;
      });
      table->setColumnInfo(some, described_as(names));
      if (!taken) {
        // Dropping first frees the column's old names, so that entering the new ones cannot leave
        // a stale holder.
        drop(some);
        columns[some] = names;
        enter(some, names);
      }
    } else if (choice < 15) {
      table->deleteColumn(some);
      drop(some);
    } else if (choice < 17) {
      // The second argument is a distance, not a target index: with four columns it runs from -2
      // to 3, so some moves reach past an end. IDs and names stay as they are, hence no change to
      // the model.
      table->moveColumn(some, static_cast<int32_t>(pick(count + 2)) - static_cast<int32_t>(count / 2));
    } else if (choice < 18) {
      const uint32_t kept = pick(count + 3);
      for (uint32_t index = kept; index < count; ++index) drop(table->columnID(index));
      table->setColumnCount(kept);
      // Unlike the model of the test before, this one lists unnamed columns too, so the ones that
      // a growth adds must be entered with the IDs that the table gave them.
      for (uint32_t index = count; index < kept; ++index) columns[table->columnID(index)] = Names();
    } else if (choice < 20) {
      // A copy enters the names by ascending ID.
      table = make<TestTable>(*table);
      // Holders are worked out anew, because a copy forgets who had a name first. If 7 held
      // "Price" before 3 got it too, the copy finds 3.
      holders.clear();
      for (const auto& [id, names] : columns) enter(id, names);
    } else if (choice < 22) {
      // Read back as a body stores them, with one name for both languages, in any order of the records.
      std::vector<std::pair<int32_t, VTColumnInfo>> records;
      for (auto& [id, names] : columns) {
        // `names` is a reference into the model, so the model changes with the records. A column
        // that had just a Russian name ends up with none.
        names.name[1] = names.name[0];
        names.text[1] = names.text[0];
        records.emplace_back(id, described_as(names));
      }
      std::shuffle(records.begin(), records.end(), random);
      table->adoptColumnRecords(records);
      holders.clear();
      // The first record with a name becomes its holder, so the names are entered in the shuffled
      // order and not by ID.
      for (const auto& record : records) enter(record.first, columns[record.first]);
    } else if (pick(3) == 0) {
      table->deleteAllColumns();
      columns.clear();
      holders.clear();
    }
  };

  for (int step = 0; step < 1500; ++step) {
    SCOPED_TRACE(step);
    // Several changes between two reads, so that columns entered out of ID order meet the next change unread.
    for (uint32_t changes = 1 + pick(3); changes > 0; --changes) change();
    const int32_t some = table->columnCount() > 0 ? table->columnID(pick(table->columnCount())) : -1;
    ASSERT_EQ(table->columnCount(), columns.size());
    int32_t place = 0;
    std::map<int32_t, int32_t> places;
    for (const auto& [id, names] : columns) {
      if (names.name[0] == kNoName && names.name[1] == kNoName) continue;
      ASSERT_EQ(table->namedColumnID(place), id);
      for (int language = 0; language < 2; ++language) {
        const std::u16string& own = names.text[language];
        ASSERT_EQ(std::u16string_view(table->namedColumnCode(place, language)),
                  own.empty() ? names.text[1 - language] : own);
      }
      // Places count named columns only: with IDs 2, 5 and 9 and no name for 5, the places are 0
      // for 2 and 1 for 9.
      places[id] = place++;
    }
    ASSERT_EQ(table->namedColumnsCount(), static_cast<uint32_t>(place));
    ASSERT_EQ(table->namedColumnID(place), -1);
    for (int name = 0; name < static_cast<int>(spellings.size()); ++name) {
      const auto holder = holders.find(name);
      for (const std::u16string& spelling : spellings[name]) {
        // Each spelling must lead to the same holder, including the ones that no column was ever
        // given.
        ASSERT_EQ(table->columnID(spelling), holder == holders.end() ? -1 : holder->second);
        ASSERT_EQ(table->namedColumnPos(spelling), holder == holders.end() ? -1 : places.at(holder->second));
        // A name may be taken by `some` if nobody holds it or `some` itself does. A column that
        // merely shares the name with an earlier holder is refused.
        ASSERT_EQ(table->checkNewCode(some, spelling), holder == holders.end() || holder->second == some);
      }
    }
  }
}

TEST_F(ValueTableBaseTest, NewNamesAreCheckedBeforeAnyChanges) {
  struct Case {
    const char16_t* before[2];
    const char16_t* after[2];
    // Names that must find the changed column afterwards, and then those that must find none. In
    // the first case "C" is free but "Other" is not, so "C" may not have been entered by the time
    // the change is refused.
    std::vector<std::u16string> found;
    std::vector<std::u16string> gone;
  };
  const Case cases[] = {
      {{u"A", u"B"}, {u"C", u"Other"}, {u"A", u"B"}, {u"C"}},  // name 1 is another column's
      {{u"A", u"A"}, {u"A", u"B"}, {u"A", u"B"}, {}},
      {{u"A", u"B"}, {u"C", u"C"}, {u"C"}, {u"A", u"B"}},
      {{u"A", u"B"}, {u"", u""}, {}, {u"A", u"B"}},
  };
  for (const Case& c : cases) {
    table = make<TestTable>();
    add(u"Other");
    const int32_t id = add(c.before[0], c.before[1]);
    table->heard.clear();
    table->setColumnInfo(id, described(c.after[0], c.after[1]));
    for (const auto& name : c.found) EXPECT_EQ(table->columnID(name), id) << std::string(name.begin(), name.end());
    for (const auto& name : c.gone) EXPECT_EQ(table->columnID(name), -1) << std::string(name.begin(), name.end());
    // "Other" is always one of the named columns; the changed column is the second unless it lost
    // both its names.
    EXPECT_EQ(table->namedColumnsCount(), c.found.empty() ? 1u : 2u);
  }
  table->setColumnInfo(12345, described(u"X"));
  EXPECT_EQ(table->columnID(u"X"), -1);
}

TEST_F(ValueTableBaseTest, ARenamedOrRetypedColumnTellsItsSubscribers) {
  const int32_t id = add(u"Amount");
  add(u"Other");
  table->addRow()->setValueAt(0, Value(u"12.345"));
  table->heard.clear();

  // Refused, since another column has the name, and so it tells nothing; the single notification
  // expected below comes from the next line.
  table->setColumnInfo(id, described(u"Other"));
  table->setColumnInfo(id, described(u"Total"));
  EXPECT_EQ(table->heard, (std::vector<std::string>{"column " + std::to_string(id)}));
  table->setColumnInfo(id, described(u"Total", u"", pattern_of(uR"({"N",5,2,0})")));
  // The new type converts the cells already there: the text "12.345" becomes a number rounded to
  // two decimals. As cells have changed, the last notification is "all" and not the column's own.
  EXPECT_TRUE(table->getValue(0, id).equals(Numeric::parse("12.35")));
  EXPECT_EQ(table->heard.back(), "all");
  VTColumnInfo info;
  ASSERT_TRUE(table->columnInfo(id, info));
  EXPECT_EQ(info.names[0], u"Total");
  EXPECT_FALSE(table->columnInfo(12345, info));
}

TEST_F(ValueTableBaseTest, ARepeatedNameStaysWithItsFirstColumnWhenTheOtherGoes) {
  const int32_t first = add(u"Name");
  // Adding accepts a name in use, where renaming would refuse it. The name goes on finding the
  // first column, while this one is found by its second name.
  const int32_t second = add(u"NAME", u"Имя");
  const int32_t third = add(u"name");
  EXPECT_EQ(table->columnID(u"Name"), first);
  EXPECT_EQ(table->columnID(u"Имя"), second);
  table->deleteColumn(second);
  // Two columns are left already, so this must not disturb the name that both share.
  table->setColumnCount(2);
  EXPECT_EQ(table->columnID(u"name"), first);
  EXPECT_EQ(table->columnID(u"Имя"), -1);
  // Giving up the shared name may not take it away from the column that holds it.
  table->setColumnInfo(third, described(u"Third"));
  EXPECT_EQ(table->columnID(u"name"), first);
}

TEST_F(ValueTableBaseTest, ColumnCountsGrowWithUnnamedColumnsAndShrinkWithTheirNames) {
  add(u"A");
  table->setColumnCount(3);
  EXPECT_EQ(table->columnCount(), 3u);
  EXPECT_EQ(table->namedColumnsCount(), 1u);
  VTColumnInfo info;
  EXPECT_TRUE(table->columnInfo(table->columnID(2u), info));
  EXPECT_TRUE(info.names[0].empty());
  table->setColumnCount(0);
  EXPECT_EQ(table->columnID(u"A"), -1);
  EXPECT_EQ(table->namedColumnsCount(), 0u);
  // The first ID of a new table is 0. A change of the count tells "columns" once, however many
  // columns it adds or removes.
  EXPECT_EQ(table->heard, (std::vector<std::string>{"add 0", "columns", "columns"}));
}

TEST_F(ValueTableBaseTest, ColumnsAreDeletedAndMovedWithTheirNotifications) {
  const int32_t a = add(u"A");
  const int32_t b = add(u"B");
  fill({1, 2});
  table->heard.clear();
  table->moveColumn(a, 0);
  table->moveColumn(12345, 1);
  // Moves by one place from index 0 to 1. The three moves above make two notifications in all, and
  // an ID that the table lacks leaves the order alone.
  table->moveColumn(a, 1);
  EXPECT_EQ(table->columnIndex(a), 1u);
  table->deleteColumn(12345);
  table->deleteColumn(b);
  // Without its last column the table keeps no rows either, so "all" follows the deletion.
  table->deleteColumn(a);
  EXPECT_EQ(table->getRowCount(), 0u);
  EXPECT_EQ(table->columnID(u"A"), -1);
  EXPECT_EQ(table->heard, (std::vector<std::string>{"columns", "columns", "delete " + std::to_string(b),
                                                    "delete " + std::to_string(a), "all"}));

  add(u"C");
  fill({1});
  table->heard.clear();
  table->deleteAllColumns();
  // The second call finds nothing to delete and must stay silent; the two calls together tell one
  // pair of notifications.
  table->deleteAllColumns();
  EXPECT_EQ(table->heard, (std::vector<std::string>{"columns", "all"}));
  EXPECT_EQ(table->columnID(u"C"), -1);
  EXPECT_EQ(table->getRowCount(), 0u);
}

TEST_F(ValueTableBaseTest, AColumnIDInUseAddsNothing) {
  const int32_t id = add(u"A");
  table->heard.clear();
  EXPECT_FALSE(table->addColumn(described(u"B"), id));
  EXPECT_EQ(table->columnCode(id, 0), u"A");
  EXPECT_EQ(table->columnCount(), 1u);
  EXPECT_TRUE(table->heard.empty());
  // An index beyond the end puts the column last: 99 becomes 1, behind the only other column.
  EXPECT_EQ(table->insertColumn(99, described(u"C"), 40)->index(), 1u);
}

TEST_F(ValueTableBaseTest, ScriptValuesNameColumnsByIndexNameOrObject) {
  add(u"A");
  const int32_t b = add(u"B");
  const InterfacePtr<TestTable> other = make<TestTable>();
  other->addColumn(described(u"A"), -1);
  const InterfacePtr<IVTColumnRO> own = table->column(b);
  // This column stands first in its own table, just as "A" does here, so a lookup by ID or name
  // alone would wrongly find one. It must be refused because its owner is another table.
  const InterfacePtr<IVTColumnRO> foreign = other->columnAt(0);

  using Error = ValueTableBase::ColumnIDByValueError;
  // Numbers are cut toward zero, so 1.9 means index 1 and -0.5 means index 0. 4294967296 is 2 to
  // the 32nd and would become index 0 if it were cut to 32 bits. A Boolean is no column at all,
  // rather than index 1.
  const struct {
    Value value;
    Error error;
    int32_t id;
  } cases[] = {
      {Value(Numeric::parse("1.9")), ValueTableBase::kColumnFound, b},
      {Value(Numeric::parse("-0.5")), ValueTableBase::kColumnFound, 0},
      {Value(2), ValueTableBase::kNoSuchColumn, -1},
      {Value(-1), ValueTableBase::kNoSuchColumn, -1},
      {Value(Numeric::parse("4294967296")), ValueTableBase::kNoSuchColumn, -1},
      {Value(u"b"), ValueTableBase::kColumnFound, b},
      {Value(u"C"), ValueTableBase::kNoSuchColumn, -1},
      {Value(true), ValueTableBase::kNotAColumn, -1},
      {Value(query<IValue>(own).get()), ValueTableBase::kColumnFound, b},
      {Value(query<IValue>(foreign).get()), ValueTableBase::kNoSuchColumn, -1},
  };
  for (const auto& c : cases) {
    // A value that no case expects, so that the check also proves that a failed lookup writes -1
    // instead of leaving the variable alone.
    int32_t id = 77;
    EXPECT_EQ(table->columnIDByValue(&c.value, id), c.error);
    EXPECT_EQ(id, c.id);
  }
}

TEST_F(ValueTableBaseTest, RowsOfTheChainAreTheTopLevel) {
  const int32_t id = add(u"A");
  fill({5});
  EXPECT_TRUE(table->getValue(0, id).equals(5));
  // Reading past the last row gives Undefined, while writing there answers false and adds no row,
  // as the count at the end confirms.
  EXPECT_TRUE(table->getValue(1, id).equals(Value()));
  EXPECT_TRUE(table->getValueAt(1, 0).equals(Value()));
  EXPECT_FALSE(table->setValue(1, id, Value(1)));
  EXPECT_FALSE(table->setValueAt(1, 0, Value(1)));
  EXPECT_TRUE(table->setValue(0, id, Value(6)));
  EXPECT_EQ(table->row(0)->owner().get(), static_cast<IValueTableBaseRO*>(table.get()));
  EXPECT_FALSE(table->row(1));
  EXPECT_EQ(table->getRowCount(), 1u);
}

TEST_F(ValueTableBaseTest, ACopyHasItsOwnDescriptions) {
  const int32_t id = add(u"A", u"Б");
  fill({1, 2});
  const InterfacePtr<TestTable> copy = make<TestTable>(*table);
  // The ID is the same in both tables, so descriptions shared between them would show up as a
  // renamed column in the source.
  copy->setColumnInfo(id, described(u"C"));
  EXPECT_EQ(table->columnID(u"б"), id);
  EXPECT_EQ(copy->columnID(u"c"), id);
  EXPECT_EQ(copy->columnID(u"б"), -1);
  EXPECT_EQ(copy->getRowCount(), 2u);
  EXPECT_TRUE(copy->getValue(1, id).equals(2));
}

TEST_F(ValueTableBaseTest, LinesAreLoadedFromAnotherTableAsFarAsBothHaveColumns) {
  add(u"A");
  fill({9});
  const InterfacePtr<TestTable> other = make<TestTable>();
  other->addColumn(described(u"X"), -1);
  other->addColumn(described(u"Y"), -1);
  for (int i = 1; i <= 3; ++i) {
    other->addRow()->setValueAt(0, Value(i));
    other->row(i - 1)->setValueAt(1, Value(-i));
  }
  table->heard.clear();
  // This load type does not bring the rows, so the 9 has to survive the call.
  table->loadFrom(other.get(), static_cast<VTLoadTypes>(1));
  EXPECT_EQ(column0(), (std::vector<std::u16string>{u"9"}));
  // The loaded rows replace the 9 instead of following it. The source's second column has no
  // counterpart here, and its cells are left out.
  table->loadFrom(other.get(), kVTLoadValues);
  EXPECT_EQ(column0(), (std::vector<std::u16string>{u"1", u"2", u"3"}));
  EXPECT_FALSE(table->notificationLocked());
  EXPECT_EQ(table->heard.back(), "all");
}

TEST_F(ValueTableBaseTest, ATableOrALevelOfItsTreeIsLoadedFromItself) {
  add(u"A");
  fill({1, 2});
  // Source and target are one table, so its rows must be taken before the old ones go; clearing
  // first would leave nothing to load.
  table->loadFrom(table.get(), kVTLoadValues);
  EXPECT_EQ(column0(), (std::vector<std::u16string>{u"1", u"2"}));

  const LineIterator first = table->table().line(0);
  for (const int cell : {10, 20, 30}) table->baseAddRow(first)->setValueAt(0, Value(cell));
  const InterfacePtr<LevelSource> children = make<LevelSource>(*table, first);
  // The source's lines hang below a top-level line that this load replaces, so they have to be
  // read before their parent is gone.
  table->loadFrom(children.get(), kVTLoadValues);
  EXPECT_EQ(column0(), (std::vector<std::u16string>{u"10", u"20", u"30"}));

  const LineIterator parent = table->table().line(2);
  const InterfacePtr<LevelSource> top = make<LevelSource>(*table, LineIterator());
  // The top level is loaded below its own third line. The parent is part of what is copied, yet it
  // must end with exactly three children, as many as the level had at the start.
  table->baseLoadFrom(parent, top.get(), kVTLoadValues);
  EXPECT_EQ(table->baseGetRowCount(parent), 3u);
  EXPECT_TRUE(table->baseGetValueAt(parent, 2, 0).equals(30));
}

TEST_F(ValueTableBaseTest, ASourceThatFailsLeavesNotificationsUnlocked) {
  add(u"A");
  const InterfacePtr<TestTable> other = make<TestTable>();
  other->addColumn(described(u"A"), -1);
  for (int i = 0; i < 3; ++i) other->addRow()->setValueAt(0, Value(i));
  // Row 0 can be read and row 1 throws, so the load breaks off after one good row.
  const InterfacePtr<LevelSource> failing = make<LevelSource>(*other, LineIterator(), 1);
  table->heard.clear();
  EXPECT_THROW(table->loadFrom(failing.get(), kVTLoadValues), std::runtime_error);
  // A lock left behind would silence the table for good, so it has to be released on the way out
  // of the exception as well.
  EXPECT_FALSE(table->notificationLocked());
  EXPECT_EQ(table->heard.back(), "all");
  // Nothing is rolled back: the first row is loaded, the second was added but never filled, and
  // the third was not reached.
  EXPECT_EQ(column0(), (std::vector<std::u16string>{u"0", u""}));
}

/// Everything that a caller can read of a table's columns: for each column in order its ID, index, value position,
/// names and cells; then the named columns in their order with what their names find.
std::string columns_of(TestTable& table) {
  std::string text;
  const auto utf8_of = [](const WString& name) { return utf8(name.view()); };
  // The mapping between indexes and value positions is read from the table underneath, because a
  // broken one might not show in the cells alone.
  ColumnOrder& order = *table.table().columnOrder();
  for (uint32_t index = 0; index < table.columnCount(); ++index) {
    const int32_t id = table.columnID(index);
    const uint32_t position = order.positionAt(index);
    // A row of the text reads ID, "@", index, "/", value position, both names, then the cells. An
    // added "!" means that the position does not lead back to its index.
    text += std::to_string(id) + "@" + std::to_string(table.columnIndex(id)) + "/" + std::to_string(position) +
            (order.indexAtPosition(position) == index ? "" : "!") + " " + utf8_of(table.columnCode(id, 0)) + "|" +
            utf8_of(table.columnCode(id, 1)) + ":";
    for (uint32_t row = 0; row < table.getRowCount(); ++row) {
      WString cell;
      table.getValueAt(row, index).getString(cell);
      text += " " + utf8_of(cell);
    }
    text += "\n";
  }
  for (int32_t n = 0; n < static_cast<int32_t>(table.namedColumnsCount()); ++n) {
    const int32_t id = table.namedColumnID(n);
    VTColumnInfo info;
    table.columnInfo(id, info);
    text += std::to_string(id);
    for (const WString& name : info.names) {
      text +=
          " " + std::to_string(table.columnID(name.view())) + "/" + std::to_string(table.namedColumnPos(name.view()));
    }
    text += "\n";
  }
  // Names that the changes below try to give. A refused change that had already entered one would
  // show here, even when no column lists it.
  for (const std::u16string_view name : {u"Zeta", u"Эта", u"Theta", u"Тета", u"Iota", u"йота"}) {
    text += std::to_string(table.columnID(name)) + " ";
  }
  return text;
}

TEST_F(ValueTableBaseTest, AColumnChangeThatRunsOutOfMemoryLeavesTheColumnsAsTheyWere) {
  // Named in either language or both, in any case, and unnamed; each cell says its column and row.
  const auto made = [] {
    const InterfacePtr<TestTable> made = make<TestTable>();
    const std::pair<std::u16string_view, std::u16string_view> names[] = {
        {u"Alpha", u"Альфа"}, {u"", u"Бета"}, {u"", u""}, {u"Gamma", u""}, {u"Delta", u"DELTA"}, {u"", u""}};
    for (const auto& [english, russian] : names) made->addColumn(described(english, russian), -1);
    // From IDs 0 to 5 the move gives 1, 2, 3, 0, 4, 5, and the deletion takes out 3. With the
    // insertion in front, index and value position no longer run in step, which a half-made change
    // could otherwise hide.
    made->moveColumn(made->columnID(0u), 3);
    made->deleteColumn(made->columnID(2u));
    made->insertColumn(0, described(u"Epsilon"), -1);
    for (int row = 0; row < 3; ++row) {
      const InterfacePtr<IVTRowRO> line = made->addRow();
      for (uint32_t index = 0; index < made->columnCount(); ++index) {
        // Column 4 in row 2 holds 42, so a cell that ends up in the wrong column or row can be
        // recognized.
        made->setValueAt(static_cast<uint32_t>(row), index, Value(made->columnID(index) * 10 + row));
      }
    }
    made->heard.clear();
    return made;
  };
  using Change = std::function<void(TestTable&)>;
  const std::pair<const char*, Change> changes[] = {
      {"insert first", [](TestTable& t) { t.insertColumn(0, described(u"Zeta", u"Дзета"), -1); }},
      {"insert in the middle", [](TestTable& t) { t.insertColumn(3, described(u"", u"Эта"), -1); }},
      {"add unnamed", [](TestTable& t) { t.addColumn(described(u""), -1); }},
      {"delete first", [](TestTable& t) { t.deleteColumn(t.columnID(0u)); }},
      {"delete in the middle", [](TestTable& t) { t.deleteColumn(t.columnID(2u)); }},
      {"delete last", [](TestTable& t) { t.deleteColumn(t.columnID(t.columnCount() - 1)); }},
      {"move", [](TestTable& t) { t.moveColumn(t.columnID(0u), 4); }},
      {"name", [](TestTable& t) { t.setColumnInfo(t.columnID(5u), described(u"Theta", u"Тета")); }},
      {"rename", [](TestTable& t) { t.setColumnInfo(t.columnID(0u), described(u"Iota", u"Йота")); }},
      {"unname", [](TestTable& t) { t.setColumnInfo(t.columnID(u"Альфа"), described(u"")); }},
      {"recase", [](TestTable& t) { t.setColumnInfo(t.columnID(u"Alpha"), described(u"ALPHA", u"АЛЬФА")); }},
      {"retype",
       [](TestTable& t) {
         t.setColumnInfo(t.columnID(u"Delta"), described(u"Delta", u"", pattern_of(uR"({"N",5,0,0})")));
       }},
      {"grow", [](TestTable& t) { t.setColumnCount(8); }},
      {"shrink", [](TestTable& t) { t.setColumnCount(2); }},
      {"copy", [](TestTable& t) { make<TestTable>(t)->deleteColumn(t.columnID(0u)); }},
  };
  for (const auto& [what, change] : changes) {
    SCOPED_TRACE(what);
    // Whatever the first use of each type makes stays for the process.
    change(*made());
    // Refuses the first allocation of the change, then the second on a fresh table, and so on,
    // until the change gets through without meeting the refusal.
    for (uint64_t failAt = 0;; ++failAt) {
      SCOPED_TRACE(failAt);
      const InterfacePtr<TestTable> table = made();
      // Taken before the watch starts, since building the table and this text allocates too and
      // would use up the count.
      const std::string before = columns_of(*table);
      bool refused = false;
      {
        const AllocationWatch watch(failAt);
        try {
          change(*table);
        } catch (const std::bad_alloc&) {
          refused = true;
        }
        // Both directions matter: a refusal must reach the caller as bad_alloc and not be
        // swallowed, and no bad_alloc may come without one.
        ASSERT_EQ(refused, watch.hasFailed());
      }
      if (!refused) break;
      // Subscribers may hear of a change only once it can no longer fail.
      EXPECT_TRUE(table->heard.empty());
      // A growth keeps the columns that it added before; they are whole, and they go again as they came.
      if (std::string_view(what) == "grow") table->setColumnCount(6);
      const std::string after = columns_of(*table);
      EXPECT_EQ(after, before);
      // One difference is enough for this change, as later failure points would mostly repeat the
      // message; the loop goes on with the next change.
      if (after != before) break;
    }
  }
}

}  // namespace
}  // namespace vorn::test
