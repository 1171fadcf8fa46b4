/*
 * Gives scripts the columns of a value table or value tree, as single column objects and as a
 * collection. One template flag picks the type names and IDs, so tables and trees share the same
 * code. A column object holds no column data: it keeps the table and a column ID, and reads or
 * rewrites the table's record on each call, so separate objects for one column agree. The
 * collection checks script arguments and passes the change on to the table. A default-built column
 * or collection is bound to no table, and its members test for that before they reach for one.
 */
#include <cstdint>

#include <vorn/objects/type_description.h>
#include <vorn/script/arguments.h>
#include <vorn/script/context_bases.h>
#include <vorn/script/context_info.h>
#include <vorn/script/enumerator.h>
#include <vorn/script/script_class.h>
#include <vorn/tables/value_tree.h>

#include "tables/table_arguments.h"
#include "tables/table_objects.h"

namespace vorn {
namespace {

constexpr Term kNameTerm{u"Name", u"Имя"};
constexpr Term kTypeTerm{u"Type", u"Тип"};
constexpr Term kTitleTerm{u"Title", u"Заголовок"};
constexpr Term kWidthTerm{u"Width", u"Ширина"};
constexpr Term kColumnTerm{u"Column", u"Колонка"};
constexpr Term kIndexTerm{u"Index", u"Индекс"};
// Does two jobs: the position of an enumerator whose walk has ended, and the index that a column
// bound to no table reports.
constexpr uint32_t kEnded = 0xFFFFFFFF;

// Passed by address as a default below, because a type description is created by a call at run
// time and can't be a constant inside a constexpr parameter.
Value empty_type_description() { return Value(create_type_domain_val({})); }

// These four defaults are shared by Add and Insert. They only describe the arguments; insertAt
// reads the values by position, so their order in the method table has to match the order there.
constexpr Parameter kNameParameter = optional(kNameTerm, kStringTypeId, u"");
constexpr Parameter kTypeParameter = optional(kTypeTerm, kTypeDescriptionTypeId, &empty_type_description);
constexpr Parameter kTitleParameter = optional(kTitleTerm, kStringTypeId, u"");
constexpr Parameter kWidthParameter = optional(kWidthTerm, kNumberTypeId, 0);

/// Combines two identities into one hash.
int32_t combined_hash(const void* owner, int32_t id) {
  const auto address = reinterpret_cast<uintptr_t>(owner);
  // The high half of the address is folded into the low half, and the arithmetic is unsigned so
  // that overflow wraps. For address 0x200001000 and ID 5: the fold gives 0x1002, which is 4098,
  // times 31 is 127038, plus 5 is 127043.
  return static_cast<int32_t>(static_cast<uint32_t>(address ^ (address >> 32)) * 31U + static_cast<uint32_t>(id));
}

/// The script types of the columns of a table (`Tree` false) or of a tree.
template <bool Tree>
struct ColumnTypes {
  static constexpr Term kColumnName =
      Tree ? Term{u"ValueTreeColumn", u"КолонкаДереваЗначений"} : Term{u"ValueTableColumn", u"КолонкаТаблицыЗначений"};
  static constexpr GUID kColumn = Tree ? kValueTreeColumnTypeId : kValueTableColumnTypeId;
  static constexpr const char* kColumnText =
      Tree ? "IDS_TYPE_PRESENTATION_VALUETREECOLUMN" : "IDS_TYPE_PRESENTATION_VTCOLUMN";
  static constexpr Term kCollectionName = Tree
                                              ? Term{u"ValueTreeColumnCollection", u"КоллекцияКолонокДереваЗначений"}
                                              : Term{u"ValueTableColumnCollection", u"КоллекцияКолонокТаблицыЗначений"};
  static constexpr GUID kCollection = Tree ? kValueTreeColumnCollectionTypeId : kValueTableColumnCollectionTypeId;
  static constexpr const char* kCollectionText =
      Tree ? "IDS_TYPE_PRESENTATION_VALUETREECOLUMNCOLLECTION" : "IDS_TYPE_PRESENTATION_VTCOLUMNCOLLECTION";
  /// What Delete is described to take; it takes a name too.
  static constexpr TypeSet kDeleted =
      Tree ? TypeSet{kNumberTypeId, kColumn} : TypeSet{kNumberTypeId, kColumn, kStringTypeId};
};

/// One column of a table, named by its ID. A tree's column shows its second name in every script language.
template <bool Tree>
class TableColumn final : public ScriptObject<TableColumn<Tree>, IVTColumn> {
  using ScriptObject = vorn::ScriptObject<TableColumn<Tree>, IVTColumn>;

 public:
  static const TypeTable kType;

  TableColumn() = default;
  // The table is kept as a plain pointer, which doesn't keep it alive by itself. The editing
  // interface is queried from the owner, so the owner has to be set first; when the query gives
  // nothing, the setters do nothing.
  TableColumn(ValueTableBase& table, const int32_t& id) : table_(&table), owner_(table.tableInterface()), id_(id) {
    columns_ = query<IValueTableColumns>(owner_);
  }

  int32_t id() override { return id_; }
  // Asked of the table on every call and not remembered, because the position changes when columns
  // are moved, inserted or deleted while the ID stays.
  uint32_t index() override { return owner_ ? owner_->columnIndex(id_) : kEnded; }
  WString name(int32_t language) override { return owner_ ? owner_->columnCode(id_, language) : WString(); }
  TypeDomainPattern type() override { return described().type; }
  WString title() override { return described().title; }
  uint32_t width() override { return described().width; }
  bool info(VTColumnInfo& info) override { return owner_ && owner_->columnInfo(id_, info); }
  InterfacePtr<IValueTableBaseRO> owner() override { return owner_; }

  void setName(const WString& name) override {
    // Both name slots get the same text, as in insertAt, so a renamed column has no old name left
    // in the other slot.
    edit([&](VTColumnInfo& info) { info.names[0] = info.names[1] = name; });
  }
  void setType(const TypeDomainPattern& type) override {
    edit([&](VTColumnInfo& info) { info.type = type; });
  }
  void setTitle(const WString& title) override {
    edit([&](VTColumnInfo& info) { info.title = title; });
  }
  void setWidth(uint32_t width) override {
    edit([&](VTColumnInfo& info) { info.width = width; });
  }
  void setInfo(const VTColumnInfo& info) override {
    // Replaces the whole record with the caller's, unlike the setters above, which read the
    // current record and change one field. The name isn't checked here; assignName checks it for
    // scripts.
    if (columns_) columns_->setColumnInfo(id_, info);
  }

  bool isEqual(IValue* other) override {
    // Identity comes first, so that an unbound column still equals itself. Otherwise two objects
    // are equal when they have the same owner and column ID, even if they were made by separate
    // calls.
    if (other == this) return true;
    const auto column = query<IVTColumnRO>(other);
    return column && owner_ && column->owner().get() == owner_.get() && column->id() == id_;
  }

  // Built from the same owner and ID that isEqual compares, so equal columns have equal hashes.
  // Change the two together.
  int32_t hashCode() override { return owner_ ? combined_hash(owner_.get(), id_) : 0; }

  /// ValueType is read-only to scripts, but native callers may set it.
  bool setPropVal(int32_t prop, const GenericValue& value) override {
    // The property table gives ValueType no setter, so that one property is caught here before the
    // general path; the others go on to the setters in the table.
    if (prop != kValueTypeProperty) return ScriptObject::setPropVal(prop, value);
    const auto type = query<ITypeDomainPatternValue>(value.getIValue());
    if (!type) property_type_mismatch();
    setType(type->getPattern());
    return true;
  }

 private:
  // The position of ValueType in the properties of kType below: Name is 0, ValueType 1, Title 2,
  // Width 3. Reordering that list means changing this number.
  static constexpr int32_t kValueTypeProperty = 1;

  // When the column is unbound, the record comes back as default-constructed, so type(), title()
  // and width() need no check of their own.
  VTColumnInfo described() {
    VTColumnInfo info;
    if (owner_) owner_->columnInfo(id_, info);
    return info;
  }

  /// Changes the column's record, if the table still has the column.
  void edit(auto change) {
    // The current record is read first so that the fields that `change` leaves alone are written
    // back as they were.
    VTColumnInfo info;
    if (!columns_ || !columns_->columnInfo(id_, info)) return;
    change(info);
    columns_->setColumnInfo(id_, info);
  }

  static WString text_of(const GenericValue& value) {
    WString text;
    if (!value.getString(text)) property_type_mismatch();
    return text;
  }

  WString shownName() { return name(Tree ? kRussian : current_script_language()); }
  Value valueType() { return Value(create_type_domain_val(type())); }
  uint32_t shownWidth() { return width(); }

  void assignName(const GenericValue& value) {
    const WString name = text_of(value);
    // The column's own ID goes with the name, where insertAt passes -1 for a column that doesn't
    // exist yet. The check precedes setName, so a refused name leaves the record untouched.
    if (table_ && !table_->checkNewCode(id_, name)) throw_context_text("IDS_VT_COLUMNCODE_ERROR");
    setName(name);
  }

  void assignTitle(const GenericValue& value) { setTitle(text_of(value)); }

  void assignWidth(const GenericValue& value) {
    Numeric number;
    if (!value.getNumeric(number)) property_type_mismatch();
    setWidth(static_cast<uint32_t>(number));
  }

  // Null in an unbound column. Used only to check a new name; everything else goes through the two
  // interfaces.
  ValueTableBase* table_ = nullptr;
  InterfacePtr<IValueTableBaseRO> owner_;
  InterfacePtr<IValueTableColumns> columns_;
  // -1 stands for no column, as it does in the ID lookups of the collection below.
  int32_t id_ = -1;
};

// The order of the properties is their numbering, on which kValueTypeProperty depends. The getters
// and setters named here are the script's way in, with type and name checks that the native
// setters skip.
template <bool Tree>
constinit const TypeTable TableColumn<Tree>::kType{
    .name = ColumnTypes<Tree>::kColumnName,
    .id = ColumnTypes<Tree>::kColumn,
    .presentation = ColumnTypes<Tree>::kColumnText,
    .properties = {{kNameTerm, kStringTypeId, getter<&TableColumn::shownName>, setter<&TableColumn::assignName>},
                   {{u"ValueType", u"ТипЗначения"}, kTypeDescriptionTypeId, getter<&TableColumn::valueType>},
                   {kTitleTerm, kStringTypeId, getter<&TableColumn::title>, setter<&TableColumn::assignTitle>},
                   {kWidthTerm, kNumberTypeId, getter<&TableColumn::shownWidth>, setter<&TableColumn::assignWidth>}},
};

const ScriptClass<TableColumn<false>> kTableColumnClass;
const ScriptClass<TableColumn<true>> kTreeColumnClass;

/// Walks a collection by position, seeing the elements added and deleted meanwhile.
class ListEnumerator final : public Implements<ListEnumerator, IEnumValue> {
 public:
  explicit ListEnumerator(IValueCollection* list, uint32_t position = 0) : list_(list), position_(position) {}

  // The copy starts at the current position and then moves by itself. A copy of an ended walk is
  // ended too.
  bool clone(IEnumValue** out) override {
    *out = make<ListEnumerator>(list_.get(), position_).detach();
    return true;
  }

  bool next(GenericValue& out) override {
    if (position_ == kEnded) return false;
    // The count is read again at every step, so elements added before the end is reached are still
    // visited. Once the end is met the walk stays ended, even if the list grows, until reset().
    if (position_ >= list_->count()) {
      position_ = kEnded;
      return false;
    }
    // Only a position is remembered. If A of A, B, C is handed out and then deleted, the position
    // is 1 in the list B, C, so the next element is C and B is passed over.
    out.assign(list_->get(position_++));
    return true;
  }

  bool reset() override {
    position_ = 0;
    return true;
  }

  bool skip(uint32_t count) override {
    // No wrap: a skip past the end ends the walk, and an ended walk stays ended.
    if (position_ == kEnded) return false;
    // Summed in 64 bits: from position 3, a skip of 0xFFFFFFFF would wrap to 2 in 32 bits. Landing
    // exactly on the count also ends the walk: in a list of 5, skipping 2 from position 3 returns
    // false.
    const uint64_t target = uint64_t{position_} + count;
    if (target >= list_->count()) {
      position_ = kEnded;
      return false;
    }
    position_ = static_cast<uint32_t>(target);
    return true;
  }

 private:
  InterfacePtr<IValueCollection> list_;
  uint32_t position_;
};

/// The columns of a table or tree. Its properties are the named columns; an unbound collection has none and declines
/// every call.
template <bool Tree>
class ColumnCollection final : public ScriptObject<ColumnCollection<Tree>, IVTColumnCollection, IValueCollection,
                                                   IEnumValueSource, ContextDefExtBase> {
  using ScriptObject = vorn::ScriptObject<ColumnCollection<Tree>, IVTColumnCollection, IValueCollection,
                                          IEnumValueSource, ContextDefExtBase>;
  using Types = ColumnTypes<Tree>;

 public:
  static const TypeTable kType;

  ColumnCollection() = default;
  explicit ColumnCollection(ValueTableBase& table) : table_(&table), owner_(table.tableInterface()) {
    columns_ = query<IValueTableColumns>(owner_);
  }

  InterfacePtr<IValueTableBaseRO> owner() override { return owner_; }

  uint64_t count() override { return owner_ ? owner_->columnCount() : 0; }
  Value get(uint64_t index) override {
    // The index is compared at its full 64 bits before it is narrowed, so 0x100000000 gives an
    // empty value and not column 0. Script calls to Get go to columnAt, which raises an error
    // instead.
    return owner_ && index < count() ? Value(owner_->columnAt(static_cast<uint32_t>(index))) : Value();
  }

  void createEnumerator(IEnumValue** out) override {
    *out = owner_ ? enumerate_list(this).detach() : enumerate_table(nullptr, {}, -1).detach();
  }

  bool isEqual(IValue* other) override {
    if (other == this) return true;
    const auto collection = query<IVTColumnCollection>(other);
    // Any two collections over the same table are equal, whichever objects they are; an unbound
    // one equals only itself.
    return collection && owner_ && collection->owner().get() == owner_.get();
  }

  int32_t hashCode() override { return owner_ ? combined_hash(owner_.get(), 0) : 0; }

  IContextDef* getIContextDef() override { return nullptr; }
  // A property number counts among the named columns. It is neither a column position nor an ID,
  // so getPropVal and find turn it into an ID through namedColumnID.
  int32_t getNProps() override { return table_ ? static_cast<int32_t>(table_->namedColumnsCount()) : 0; }
  const char16_t* getPropName(int32_t prop, int32_t alias) override {
    return table_ ? table_->namedColumnCode(prop, alias) : nullptr;
  }
  bool isPropReadable(int32_t /*prop*/) override { return true; }
  // A column can't be replaced by assigning to its name; changes go through the column object that
  // the property returns.
  bool isPropWritable(int32_t /*prop*/) override { return false; }
  int32_t findProp(std::u16string_view name) override { return table_ ? table_->namedColumnPos(name) : -1; }

  bool getPropVal(int32_t prop, GenericValue& out) override {
    const int32_t id = table_ ? table_->namedColumnID(prop) : -1;
    // Also covers the unbound collection, whose ID is -1 here, so the owner is reached only with a
    // table present.
    if (id == -1) return false;
    out.assign(owner_->column(id));
    return true;
  }

  bool setPropVal(int32_t /*prop*/, const GenericValue& /*value*/) override { return false; }

  bool call(int32_t method, GenericValue* result, Arguments& args) override {
    // The methods below use the table and its owner without null checks and rely on this test. Any
    // new route to them needs the same guard.
    return table_ && ScriptObject::call(method, result, args);
  }

  // What development tools learn: a property of type ValueTableColumn for each named column, and the methods as the
  // type describes them.
  bool isCollection() override { return true; }
  void getCollectionItemInfo(ContextValueInfo& info) override { info.types = TypeDomainPattern{Types::kColumn}; }
  void getMethodReturnInfo(int32_t method, ContextValueInfo& info) override {
    // Only the methods are described by the type. The properties differ from table to table, so
    // this object describes those itself.
    if (const auto type = typeDescription()) type->getMethodReturnInfo(method, info);
  }
  int32_t getMethodParamInfos(int32_t method, int32_t variant, ContextVariantInfo* info) override {
    const auto type = typeDescription();
    return type ? type->getMethodParamInfos(method, variant, info) : kNoVariant;
  }

 protected:
  bool getPropTypes(int32_t /*prop*/, TypeDomainPattern& types) override {
    types = TypeDomainPattern{Types::kColumn};
    return true;
  }

 private:
  IContextDefBase& describedDefinition() override { return *this; }
  InterfacePtr<IContextDefExt> typeDescription() { return query<IContextDefExt>(this->getExternalContextDef()); }

  uint64_t columnCount() { return count(); }

  int64_t indexOf(const Object<IVTColumnRO>& column) {
    // A column of another table gives -1, even when its ID also occurs here. The index is widened
    // to 64 bits so that -1 stays distinct from every unsigned index.
    return column->owner().get() == owner_.get() ? int64_t{column->index()} : -1;
  }

  // Appending is inserting at the current count. The description starts at argument 0 here and at
  // argument 1 for Insert, whose first argument is the position.
  InterfacePtr<IVTColumnRO> add(Arguments& args) { return insertAt(owner_->columnCount(), args, 0); }

  InterfacePtr<IVTColumnRO> insert(Arguments& args) {
    const Numeric number = read_argument<Converted<Numeric>>(args, 0);
    // A position outside the columns appends, however far outside it is.
    return insertAt(insert_position(number, owner_->columnCount()), args, 1);
  }

  /// Add's and Insert's description of a column, from the argument `first` on.
  InterfacePtr<IVTColumnRO> insertAt(uint32_t position, Arguments& args, size_t first) {
    // Arguments left out keep the defaults of this record. With `first` 1, as for Insert, the name
    // is argument 1, the type 2, the title 3 and the width 4.
    VTColumnInfo info;
    if (const auto name = read_argument<std::optional<Converted<WString>>>(args, first)) info.names[0] = name->value;
    // An omitted name is checked as well, as an empty one. The table is changed only by the last
    // statement, so a refused name or a bad argument adds no column.
    if (!table_->checkNewCode(-1, info.names[0])) throw_context_text("IDS_VT_COLUMNCODE_ERROR");
    info.names[1] = info.names[0];
    if (const auto type = read_argument<std::optional<Object<ITypeDomainPatternValue>>>(args, first + 1)) {
      info.type = (*type)->getPattern();
    }
    if (const auto title = read_argument<std::optional<Converted<WString>>>(args, first + 2)) info.title = title->value;
    if (const auto width = read_argument<std::optional<Converted<Numeric>>>(args, first + 3)) {
      info.width = static_cast<uint32_t>(width->value);
    }
    return columns_->insertColumn(position, info, -1);
  }

  /// The column that an argument names.
  int32_t columnOf(const ColumnArgument& column) {
    const int32_t id = named_column_argument(*table_, column);
    // The argument's own index is reported, so the error points at the right parameter in both
    // Delete and Move.
    if (id == -1) parameter_value_mismatch(column.index);
    return id;
  }

  void erase(const ColumnArgument& column) { columns_->deleteColumn(columnOf(column)); }

  // The column is sought before the offset is read.
  void move(Arguments& args) {
    const int32_t id = columnOf(read_argument<ColumnArgument>(args, 0));
    // The fraction is dropped toward zero, so -0.5 becomes 0 and moves nothing; rounding down
    // would make it -1.
    const Numeric offset = integer_part(read_argument<Converted<Numeric>>(args, 1));
    // The exact sum, so that no offset wraps into the range.
    const Numeric target = Numeric(owner_->columnIndex(id)) + offset;
    // A target equal to the count is accepted. With 4 columns and the column at 1, offsets from -1
    // to 3 pass, while -2 and 4 are refused. The test comes before the cast to int32_t below, so
    // huge offsets never reach it.
    if (target.sign() < 0 || target.compare(Numeric(owner_->columnCount())) > 0) throw_bad_offset();
    columns_->moveColumn(id, static_cast<int32_t>(offset));
  }

  void clear() { columns_->deleteAllColumns(); }

  InterfacePtr<IVTColumnRO> find(const Converted<WString>& name) {
    // The name is looked up as a property, so Find and access by property name reach the same
    // column. A missing name gives null and no error, unlike a bad index in columnAt.
    const int32_t prop = table_->namedColumnPos(name.value);
    return prop == -1 ? nullptr : owner_->column(table_->namedColumnID(prop));
  }

  InterfacePtr<IVTColumnRO> columnAt(const Converted<Numeric>& number) {
    uint32_t index = 0;
    if (!exact_index(number, owner_->columnCount(), index)) throw_bad_index();
    return owner_->columnAt(index);
  }

  // Null marks an unbound collection. It is set together with the owner in the one constructor
  // that binds, which is why testing either is enough.
  ValueTableBase* table_ = nullptr;
  InterfacePtr<IValueTableBaseRO> owner_;
  InterfacePtr<IValueTableColumns> columns_;
};

// The parameter lists have to keep the order in which the methods read their arguments: insert,
// insertAt and move take them by number, not by name.
template <bool Tree>
constinit const TypeTable ColumnCollection<Tree>::kType{
    .name = Types::kCollectionName,
    .id = Types::kCollection,
    .presentation = Types::kCollectionText,
    .methods =
        {{{u"Count", u"Количество"}, function<&ColumnCollection::columnCount>, {}, kNumberTypeId},
         {{u"IndexOf", u"Индекс"},
          function<&ColumnCollection::indexOf>,
          {required(kColumnTerm, Types::kColumn)},
          kNumberTypeId},
         {{u"Insert", u"Вставить"},
          function<&ColumnCollection::insert>,
          {required(kIndexTerm, kNumberTypeId), kNameParameter, kTypeParameter, kTitleParameter, kWidthParameter},
          Types::kColumn},
         {{u"Add", u"Добавить"},
          function<&ColumnCollection::add>,
          {kNameParameter, kTypeParameter, kTitleParameter, kWidthParameter},
          Types::kColumn},
         {{u"Delete", u"Удалить"}, procedure<&ColumnCollection::erase>, {required(kIndexTerm, Types::kDeleted)}},
         {{u"Move", u"Сдвинуть"},
          procedure<&ColumnCollection::move>,
          {required(kColumnTerm, {kNumberTypeId, Types::kColumn}), required({u"Offset", u"Смещение"}, kNumberTypeId)}},
         {{u"Clear", u"Очистить"}, procedure<&ColumnCollection::clear>},
         {{u"Find", u"Найти"},
          function<&ColumnCollection::find>,
          {required({u"ColumnDescription", u"НаименованиеКолонки"}, kStringTypeId)},
          Types::kColumn},
         {{u"Get", u"Получить"},
          function<&ColumnCollection::columnAt>,
          {required(kIndexTerm, kNumberTypeId)},
          Types::kColumn}},
    .isCollection = true,
    .itemTypes = Types::kColumn,
};

const ScriptClass<ColumnCollection<false>> kColumnCollectionClass;
const ScriptClass<ColumnCollection<true>> kTreeColumnCollectionClass;

}  // namespace

// Makes a new object on each call. Two objects for the same column are still equal and hash alike,
// so callers shouldn't compare them by address.
InterfacePtr<IVTColumnRO> make_table_column(ValueTableBase& table, const int32_t& columnID) {
  return make<TableColumn<false>>(table, columnID);
}

InterfacePtr<IVTColumnRO> make_tree_column(ValueTableBase& tree, const int32_t& columnID) {
  return make<TableColumn<true>>(tree, columnID);
}

InterfacePtr<IValue> make_column_collection(ValueTableBase& table) { return make<ColumnCollection<false>>(table); }

InterfacePtr<IValue> make_tree_column_collection(ValueTableBase& tree) { return make<ColumnCollection<true>>(tree); }

// Starts at the first element. The walk reads the live list and takes no snapshot of it.
InterfacePtr<IEnumValue> enumerate_list(IValueCollection* list) { return make<ListEnumerator>(list); }

// Rounds toward zero. For -2.7 the sign is turned, 2.7 is floored to 2 and the sign is turned
// back, giving -2; a plain floor would give -3.
Numeric integer_part(const Numeric& number) { return number.sign() < 0 ? -(-number).floor() : number.floor(); }

}  // namespace vorn
