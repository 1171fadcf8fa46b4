/*
 * Connects the script's methods and properties of the value list to ValueList. The argument
 * readers turn raw script arguments into checked C++ values, the static functions of
 * ValueListScript check positions and offsets and then call the list, and the type table at the
 * end binds them to their English and Russian names. Dialog methods share one dialogs object per
 * list, created on first need, and come in three forms: modal, with a callback, and with a
 * promise.
 */
#include <optional>

#include <vorn/collections/array.h>
#include <vorn/errors/exceptions.h>
#include <vorn/formatted/formatted_string.h>
#include <vorn/numeric/numeric.h>
#include <vorn/objects/type_description.h>
#include <vorn/presentation/picture_value.h>
#include <vorn/resources/texts.h>
#include <vorn/scom/instances.h>
#include <vorn/script/arguments.h>
#include <vorn/script/async_result.h>
#include <vorn/script/enumeration.h>

#include "lists/value_list_object.h"

namespace vorn {
namespace {

constexpr Term kItemTerm{u"Item", u"Элемент"};
constexpr Term kTitleTerm{u"Title", u"Заголовок"};
constexpr Term kCheckMarkTerm{u"CheckMark", u"Пометка"};

// Functions rather than values, because the constexpr parameters below cannot hold a text that is
// loaded at run time.
Value choose_title() { return load_own_wstring("IDS_VLUI_FORM_TTL"); }
Value check_title() { return load_own_wstring("IDS_VLUI_FORM_TTL_CH"); }

constexpr Parameter kCallback = required({u"CallbackDescriptionOnClose", u"ОписаниеОповещенияОЗакрытии"});
constexpr Parameter kChooseTitle = optional(kTitleTerm, kStringTypeId, choose_title);
constexpr Parameter kCheckTitle = optional(kTitleTerm, kStringTypeId, check_title);
constexpr Parameter kPreselected = optional(kItemTerm, kValueListItemTypeId);
constexpr Parameter kDirection = optional({u"Direction", u"Направление"}, kSortDirectionTypeId);
constexpr Parameter kIndex = required({u"Index", u"Индекс"}, kNumberTypeId);
constexpr Parameter kNewValue = optional(kValueListItemValue);
constexpr Parameter kRepresentation =
    optional({u"Representation", u"Представление"}, {kStringTypeId, kFormattedStringTypeId}, u"");
constexpr Parameter kNewCheckMark = optional(kCheckMarkTerm, kBooleanTypeId, int32_t{0});
constexpr Parameter kNewPicture = optional({u"Picture", u"Картинка"}, kPictureTypeId);
// Shared by Delete and Move, which take either a position or the item itself; ItemOrNumber reads
// it.
constexpr Parameter kListItem = required(kItemTerm, {kNumberTypeId, kValueListItemTypeId});

/// The integer part of `number` when it lies from `least` to `most`.
std::optional<int64_t> whole_within(const Numeric& number, int64_t least, int64_t most) {
  // The bounds are one wider and exclusive, because the fraction is cut off afterwards. For 0 to
  // 4, 4.9 passes and gives 4, and -0.5 passes and gives 0, while 5 and -1 are refused. Callers
  // that must not take -0.5 test the sign first.
  if (number <= Numeric(least) - Numeric(1) || number >= Numeric(most) + Numeric(1)) return std::nullopt;
  return static_cast<int64_t>(number);
}

bool is_undefined(const GenericValue& value) { return value.type().getTypeCode() == TypeCode::Undefined; }

using Number = Converted<Numeric>;
using Direction = std::optional<Enumerated<kSortDirectionTypeId, SortDirection>>;

/// The title of a dialog that chooses an item: any value with a text, but not Undefined. One that checks items reads
/// its title as an optional Converted<WString>, which Undefined leaves empty.
struct ChooseTitle {
  WString text;
};

using CheckTitle = std::optional<Converted<WString>>;

WString text_of(const CheckTitle& title) { return title ? title->value : WString(); }

/// The presentation of a new item: the mark-up of a formatted string, or any value with a text.
struct NewPresentation {
  bool formatted = false;
  WString text;
};

/// The check mark of a new item, as a Number.
struct NewCheckMark {
  CheckState state = kNotChecked;
};

/// The Item argument of Delete and Move: a Number, or an item of a list.
struct ItemOrNumber {
  std::optional<Numeric> number;
  ItemPtr item;
};

}  // namespace

// An explicit specialization has to stand in a namespace that encloses its template, so the
// unnamed namespace is closed around these readers.
template <>
struct ArgumentReader<ChooseTitle> {
  static ChooseTitle read(const Arguments& args, size_t index) {
    // Undefined is refused by hand before the conversion to text is tried.
    if (is_undefined(*args[index])) parameter_type_mismatch(index);
    return {ArgumentReader<Converted<WString>>::read(args, index)};
  }
};

template <>
struct ArgumentReader<NewPresentation> {
  static NewPresentation read(const Arguments& args, size_t index) {
    NewPresentation presentation;
    // Mark-up is asked for first, so that a formatted string is not flattened to plain text by the
    // conversion that follows.
    presentation.formatted = markup_of(*args[index], presentation.text);
    if (!presentation.formatted) presentation.text = ArgumentReader<Converted<WString>>::read(args, index);
    return presentation;
  }
};

template <>
struct ArgumentReader<NewCheckMark> {
  static NewCheckMark read(const Arguments& args, size_t index) {
    const Numeric check = ArgumentReader<Number>::read(args, index);
    const auto state = static_cast<uint32_t>(static_cast<uint64_t>(check));
    // The check precedes the cast to CheckState, so no number above kChecked becomes a state. The
    // error speaks of a wrong value, not of a wrong type.
    if (state > kChecked) parameter_value_mismatch(index);
    return {static_cast<CheckState>(state)};
  }
};

template <>
struct ArgumentReader<ItemOrNumber> {
  static ItemOrNumber read(const Arguments& args, size_t index) {
    // The type decides, without conversion: the number 1 is a position, but the string "1" goes to
    // the item reader below.
    if (args[index]->type().getTypeCode() == TypeCode::Number) return {ArgumentReader<Numeric>::read(args, index), {}};
    return {std::nullopt, ArgumentReader<Object<IValueListItem>>::read(args, index)};
  }
};

namespace {

/// Ends a dialog call, however it went.
class DialogCall {
 public:
  explicit DialogCall(IValueListDialogs& dialogs) noexcept : dialogs_(dialogs) {}
  // Runs when the call returns or throws. For the forms with a callback that is when the dialog
  // has been started, not necessarily when the user has answered.
  ~DialogCall() { dialogs_.finish(); }
  DialogCall(const DialogCall&) = delete;
  DialogCall& operator=(const DialogCall&) = delete;

 private:
  IValueListDialogs& dialogs_;
};

[[noreturn]] void throw_no_dialogs() { throw ContextException(load_own_wstring("IDS_DISP_E_VLUI_CANT_INIT")); }

/// The promise of an asynchronous dialog call; without its class the dialog can't be called.
InterfacePtr<IAsyncResult> async_result() {
  InterfacePtr<IAsyncResult> result = create_async_result_object();
  if (!result) throw_no_dialogs();
  return result;
}

}  // namespace

/// The script's methods and properties of the list.
struct ValueListScript {
  static ItemPtr dialogItem(const GenericValue& value) { return query_value_list_item(value.getIValue()); }

  // Gives the list's dialogs, creating them from the first class registered for the category. An
  // object set earlier through setDialogs() is used as it is.
  static IValueListDialogs& dialogs(ValueList& list) {
    if (!list.dialogs_) {
      SCOM_Process* process = current_process();
      // Without a current process there are no classes, which ends in the same error as a category
      // that has none.
      const halvo::Vector<GUID> classes =
          process ? process->classesOfCategory(IValueListDialogs::kIid) : halvo::Vector<GUID>();
      InterfacePtr<IValueListDialogs> dialogs;
      if (!classes.empty()) dialogs = create_instance<IValueListDialogs>(process, classes.front());
      if (!dialogs) throw_no_dialogs();
      dialogs->setList(&list);
      // Stored last, so a failure above leaves the list without dialogs and the next call tries
      // again.
      list.dialogs_ = std::move(dialogs);
    }
    return *list.dialogs_;
  }

  // The common part of the three ways to choose an item. The modal form returns the choice; the
  // others pass a callback, and their callers ignore the result.
  static Value choose(ValueList& list, const WString& title, const GenericValue& preselected, GenericValue* callback,
                      bool modal) {
    IValueListDialogs& dialog = dialogs(list);
    // Set up before beginModal(), so that finish() also runs if that call or the choice throws.
    const DialogCall call(dialog);
    if (modal) dialog.beginModal();
    const ItemPtr given = dialogItem(preselected);
    // Carries the preselected item in and the chosen one out. `given` keeps the preselected item
    // alive during the call.
    IValueListItem* item = given.get();
    // No choice gives an empty value, not an error.
    if (!dialog.chooseItem(&item, title, 0, callback)) return {};
    return Value(InterfacePtr<IValueListItem>(item));
  }

  // Works as choose() does, but the marks are made on the list's items and the result is a plain
  // yes or no.
  static bool check(ValueList& list, const WString& title, GenericValue* callback, bool modal) {
    IValueListDialogs& dialog = dialogs(list);
    const DialogCall call(dialog);
    if (modal) dialog.beginModal();
    return dialog.checkItems(title, 0, 0, callback);
  }

  /// Whose validity only the list's dialogs can tell.
  static void requireCallback(ValueList& list, GenericValue& callback) {
    // Position 0 is the callback in both Show methods; the error names that parameter. Checked
    // before the dialog is opened.
    if (!dialogs(list).isCallbackValid(&callback)) parameter_type_mismatch(0);
  }

  static Value chooseItem(ValueList& list, const ChooseTitle& title, const GenericValue& preselected) {
    return choose(list, title.text, preselected, nullptr, true);
  }

  static void showChooseItem(ValueList& list, GenericValue& callback, const ChooseTitle& title,
                             const GenericValue& preselected) {
    requireCallback(list, callback);
    choose(list, title.text, preselected, &callback, false);
  }

  static Value chooseItemAsync(ValueList& list, const ChooseTitle& title, const GenericValue& preselected) {
    // Called for its effect: if no dialogs can be had, the error reaches the script at once,
    // before a promise has been made.
    dialogs(list);
    const InterfacePtr<IAsyncResult> result = async_result();
    Value callback = result->callback(true);
    choose(list, title.text, preselected, &callback, false);
    return Value(result);
  }

  static bool checkItems(ValueList& list, const CheckTitle& title) {
    return check(list, text_of(title), nullptr, true);
  }

  static void showCheckItems(ValueList& list, GenericValue& callback, const CheckTitle& title) {
    requireCallback(list, callback);
    check(list, text_of(title), &callback, false);
  }

  static Value checkItemsAsync(ValueList& list, const CheckTitle& title) {
    // As in chooseItemAsync(), a lack of dialogs is an immediate error rather than a matter for
    // the promise.
    dialogs(list);
    const InterfacePtr<IAsyncResult> result = async_result();
    Value callback = result->callback(true);
    check(list, text_of(title), &callback, false);
    return Value(result);
  }

  // A value that is not found gives an empty value, so the script can test the result without
  // catching an error.
  static Value findByValue(ValueList& list, const GenericValue& value) {
    const int32_t index = list.indexOfValue(value);
    return index < 0 ? Value() : Value(list.items_[static_cast<size_t>(index)]);
  }

  static Value findByID(ValueList& list, const Number& number) {
    // A number that no ID can have is simply not found: 3000000000 exceeds INT32_MAX and gives an
    // empty value. A fraction is cut off, so 7.5 looks for 7.
    const std::optional<int64_t> id = whole_within(number, INT32_MIN, INT32_MAX);
    const ItemPtr item = id ? list.findByID(static_cast<int32_t>(*id)) : nullptr;
    return item ? Value(item) : Value();
  }

  /// Whether a sort goes down; Undefined goes up. Read only when there is something to sort, since a list of fewer
  /// than two items takes any direction.
  static bool descending(const Arguments& args) {
    const Direction direction = read_argument<Direction>(args, 0);
    return direction && direction->value == SortDirection::Desc;
  }

  static void sortByValue(ValueList& list, Arguments& args) {
    // The size is tested first because descending() reads the argument and may refuse it.
    if (list.items_.size() >= 2) list.sortByValue(descending(args));
  }

  static void sortByPresentation(ValueList& list, Arguments& args) {
    if (list.items_.size() >= 2) list.sortByPresentation(descending(args));
  }

  // Takes the values alone, each at the position of its item; presentations, check marks and
  // pictures are not part of the array.
  static Value unloadValues(ValueList& list) {
    const InterfacePtr<IValueArray> array = create_value_array();
    if (!array) throw std::bad_alloc();
    array->resize(list.items_.size());
    for (size_t index = 0; index < list.items_.size(); ++index) array->set(index, list.items_[index]->getValue());
    return Value(array);
  }

  static void loadValues(ValueList& list, const Object<IValueArray>& array) { list.loadValues(*array); }

  static Value copy(ValueList& list) {
    const InterfacePtr<IValueList> copy = create_value_list();
    if (!copy) throw std::bad_alloc();
    // The type is set while the copy is still empty, so there is nothing to convert and the items
    // arrive in a list that already has its type.
    copy->setValueType(list.valueType_);
    copy->appendCopies(&list);
    return Value(copy);
  }

  static uint64_t count(ValueList& list) { return list.items_.size(); }

  // Add and Insert both end here, with an index that is already known to be valid.
  static Value addItem(ValueList& list, uint64_t index, const GenericValue& value, const NewPresentation& text,
                       NewCheckMark check, const std::optional<Object<IPictureValue>>& picture) {
    OxPicture image;
    // Takes the content of the picture rather than the script's object. Without the argument the
    // image stays empty, and the item gets none.
    if (picture) (*picture)->getPicture(image);
    const ItemPtr item = list.newItem();
    if (text.formatted) {
      item->setFormatted(true);
      item->setFormattedText(text.text);
    } else {
      item->setPresentation(text.text);
    }
    item->setValue(value);
    item->setCheckState(check.state);
    item->setPicture(image);
    // Inserted after everything is set, so the list receives a finished item. `item` keeps its own
    // reference for the returned value.
    list.insert(item.get(), index);
    return Value(item);
  }

  static Value add(ValueList& list, const GenericValue& value, const NewPresentation& text, NewCheckMark check,
                   const std::optional<Object<IPictureValue>>& picture) {
    return addItem(list, list.items_.size(), value, text, check, picture);
  }

  // The index is refused before the item's arguments are read.
  static Value insert(ValueList& list, Arguments& args) {
    const std::optional<int64_t> index =
        whole_within(read_argument<Number>(args, 0), 0, static_cast<int64_t>(list.items_.size()));
    if (!index) throw_bad_index();
    const auto text = read_argument<NewPresentation>(args, 2);
    const auto check = read_argument<NewCheckMark>(args, 3);
    const auto picture = read_argument<std::optional<Object<IPictureValue>>>(args, 4);
    // The value is passed on unread, since it may be of any type.
    return addItem(list, static_cast<uint64_t>(*index), *args[1], text, check, picture);
  }

  /// The position of the Item argument: a Number, or an item of this list.
  static uint64_t position(ValueList& list, const ItemOrNumber& given, bool keepFraction) {
    if (const std::optional<Numeric>& number = given.number) {
      const auto last = static_cast<int64_t>(list.items_.size()) - 1;
      const std::optional<int64_t> index =
          keepFraction && *number < Numeric(0) ? std::nullopt : whole_within(*number, 0, last);
      if (!index) throw_bad_index();
      return static_cast<uint64_t>(*index);
    }
    const int32_t index = list.indexOfItem(given.item.get());
    // An item that is not in this list is a wrong argument, not a bad index.
    if (index < 0) parameter_value_mismatch(0);
    return static_cast<uint64_t>(index);
  }

  static void erase(ValueList& list, const ItemOrNumber& item) { list.remove(position(list, item, false)); }

  static void clear(ValueList& list) {
    // forgetItems() is silent, so refresh() must follow: it drops the cached text and tells the
    // sinks once, when the list is already empty.
    list.forgetItems();
    list.refresh();
  }

  // The item is found before the offset is read.
  static void move(ValueList& list, Arguments& args) {
    const uint64_t from = position(list, read_argument<ItemOrNumber>(args, 0), true);
    // Limiting the offset to 32 bits also keeps the 64-bit sum below from overflowing.
    const std::optional<int64_t> offset = whole_within(read_argument<Number>(args, 1), INT32_MIN, INT32_MAX);
    if (!offset) parameter_value_mismatch(1);
    // An offset of 0, or one such as 0.5 that is cut to 0, ends here without a change for the
    // sinks to hear of.
    if (*offset == 0) return;
    const auto target = static_cast<int64_t>(from) + *offset;
    // The target must be an existing position. In a list of 5, moving from 3 by -3 reaches 0 and
    // is allowed, while moving by 2 would give 5 and is refused.
    if (target < 0 || static_cast<uint64_t>(target) >= list.items_.size()) parameter_value_mismatch(1);
    list.move(from, *offset);
  }

  // An item from elsewhere gives the list's negative index as the answer, where position() would
  // raise an error.
  static int32_t indexOf(ValueList& list, const Object<IValueListItem>& item) { return list.indexOfItem(item.get()); }

  static Value get(ValueList& list, const Number& at) {
    const Numeric& number = at;
    const auto last = static_cast<int64_t>(list.items_.size()) - 1;
    // The sign is tested apart, because whole_within() alone would turn -0.5 into 0. With 2 items,
    // 1.9 gives position 1. In an empty list `last` is -1, and every number is refused.
    const std::optional<int64_t> index = number < Numeric(0) ? std::nullopt : whole_within(number, 0, last);
    if (!index) throw_bad_index();
    return Value(list.items_[static_cast<size_t>(*index)]);
  }

  static void fillChecks(ValueList& list, Converted<bool> checked) {
    // Each new mark is reported to the list, and its sinks may change the list in turn. So the
    // size is read again for each step, and the item is held by a counted pointer while it is
    // being set.
    for (size_t index = 0; index < list.items_.size(); ++index) {
      const ItemPtr item = list.items_[index];
      item->setCheckState(checked ? kChecked : kNotChecked);
    }
  }

  static Value valueType(ValueList& list) { return Value(create_type_domain_val(list.valueType_)); }

  static void setValueType(ValueList& list, const GenericValue& value) {
    const InterfacePtr<ITypeDomainPatternValue> type = query<ITypeDomainPatternValue>(value.getIValue());
    // Refused before the list has changed; the property accepts nothing but a type description.
    if (!type) property_type_mismatch();
    const TypeDomainPattern pattern = type->getPattern();
    list.setValueType(pattern);
    if (list.availableValues_) {
      // The list's subscribers hear of it again once its available values have the type too.
      list.availableValues_->setValueType(pattern);
      list.notifyChange();
    }
  }

  // Gives the list that is in use, not a copy, so changes the script makes to it count for this
  // list as well.
  static Value availableValues(ValueList& list) {
    return list.availableValues_ ? Value(list.availableValues_) : Value();
  }

  static void setAvailableValues(ValueList& list, const GenericValue& value) {
    InterfacePtr<IValueList> available;
    // Undefined takes the available values away. Any other value that is no list is refused while
    // the old ones are still in place.
    if (!is_undefined(value)) {
      available = query_value_list(value.getIValue());
      if (!available) property_type_mismatch();
    }
    // The list is shared with the script, and setValueType() above will change its type too. This
    // step fits no item to it; an item meets the new list when its value is next set.
    list.availableValues_ = std::move(available);
    list.notifyChange();
  }
};

// The order of the parameters here has to match the functions' own parameters. Functions that take
// Arguments, and the errors that name a parameter, use fixed positions: insert() reads 0 to 4,
// move() 0 and 1, and the sorts 0. Adding or moving a parameter means changing those numbers as
// well.
constinit const TypeTable ValueList::kType{
    .name = kValueListTypeString,
    .id = kValueListTypeId,
    .instanceId = kValueListClsid,
    .presentation = "IDS_TYPE_PRESENTATION_VALUELIST",
    .constructors = {kDefaultConstructor},
    .properties =
        {
            {{u"ValueType", u"ТипЗначения"},
             kTypeDescriptionTypeId,
             getter<&ValueListScript::valueType>,
             setter<&ValueListScript::setValueType>},
            {{u"AvailableValues", u"ДоступныеЗначения"},
             kValueListTypeId,
             getter<&ValueListScript::availableValues>,
             setter<&ValueListScript::setAvailableValues>},
        },
    .methods =
        {
            {{u"FindByValue", u"НайтиПоЗначению"},
             function<&ValueListScript::findByValue>,
             {required({u"SoughtValue", u"ИскомоеЗначение"})},
             kValueListItemTypeId},
            {{u"FindByID", u"НайтиПоИдентификатору"},
             function<&ValueListScript::findByID>,
             {required({u"ID", u"Идентификатор"}, kNumberTypeId)},
             kValueListItemTypeId},
            {{u"SortByValue", u"СортироватьПоЗначению"}, procedure<&ValueListScript::sortByValue>, {kDirection}},
            {{u"SortByPresentation", u"СортироватьПоПредставлению"},
             procedure<&ValueListScript::sortByPresentation>,
             {kDirection}},
            {{u"ChooseItem", u"ВыбратьЭлемент"},
             function<&ValueListScript::chooseItem>,
             {kChooseTitle, kPreselected},
             kValueListItemTypeId},
            {{u"ShowChooseItem", u"ПоказатьВыборЭлемента"},
             procedure<&ValueListScript::showChooseItem>,
             {kCallback, kChooseTitle, kPreselected}},
            {{u"ChooseItemAsync", u"ВыбратьЭлементАсинх"},
             function<&ValueListScript::chooseItemAsync>,
             {kChooseTitle, kPreselected},
             kAsyncResultTypeId},
            {{u"CheckItems", u"ОтметитьЭлементы"},
             function<&ValueListScript::checkItems>,
             {kCheckTitle},
             kBooleanTypeId},
            {{u"ShowCheckItems", u"ПоказатьОтметкуЭлементов"},
             procedure<&ValueListScript::showCheckItems>,
             {kCallback, kCheckTitle}},
            {{u"CheckItemsAsync", u"ОтметитьЭлементыАсинх"},
             function<&ValueListScript::checkItemsAsync>,
             {kCheckTitle},
             kAsyncResultTypeId},
            {{u"UnloadValues", u"ВыгрузитьЗначения"}, function<&ValueListScript::unloadValues>, {}, kArrayTypeId},
            {{u"LoadValues", u"ЗагрузитьЗначения"},
             procedure<&ValueListScript::loadValues>,
             {required({u"ArrayOfValues", u"МассивЗначений"}, kArrayTypeId)}},
            {{u"Copy", u"Скопировать"}, function<&ValueListScript::copy>, {}, kValueListTypeId},
            {{u"Count", u"Количество"}, function<&ValueListScript::count>, {}, kNumberTypeId},
            {{u"Add", u"Добавить"},
             function<&ValueListScript::add>,
             {kNewValue, kRepresentation, kNewCheckMark, kNewPicture},
             kValueListItemTypeId},
            {{u"Insert", u"Вставить"},
             function<&ValueListScript::insert>,
             {kIndex, kNewValue, kRepresentation, kNewCheckMark, kNewPicture},
             kValueListItemTypeId},
            {{u"Delete", u"Удалить"}, procedure<&ValueListScript::erase>, {kListItem}},
            {{u"Clear", u"Очистить"}, procedure<&ValueListScript::clear>},
            {{u"Move", u"Сдвинуть"},
             procedure<&ValueListScript::move>,
             {kListItem, required({u"Offset", u"Смещение"}, kNumberTypeId)}},
            {{u"IndexOf", u"Индекс"},
             function<&ValueListScript::indexOf>,
             {required(kItemTerm, kValueListItemTypeId)},
             kNumberTypeId},
            {{u"Get", u"Получить"}, function<&ValueListScript::get>, {kIndex}, kValueListItemTypeId},
            {{u"FillChecks", u"ЗаполнитьПометки"},
             procedure<&ValueListScript::fillChecks>,
             {required(kCheckMarkTerm, kBooleanTypeId)}},
        },
    .isCollection = true,
    .itemTypes = kValueListItemTypeId,
};

const ScriptClass<ValueList> kValueListClass;

}  // namespace vorn
