/*
 * Implements the script's list item: a value with its presentation, check mark, picture and ID,
 * which tells the list that owns it about changes. A new value is first fitted to the owner's
 * value type and available values, then reported. When a text is wanted, the item looks at its own
 * presentation, then at the matching available value, then at the value itself. The free functions
 * after the class build items, renew them for reuse, and read the value, deletion mark and warning
 * that an item may carry inside a Structure.
 */
#include <typeinfo>
#include <utility>

#include <vorn/base/io/list_stream.h>
#include <vorn/base/io/persistence.h>
#include <vorn/collections/structure.h>
#include <vorn/errors/exception_object.h>
#include <vorn/formatted/formatted_string.h>
#include <vorn/lists/value_list.h>
#include <vorn/presentation/picture_value.h>
#include <vorn/resources/texts.h>
#include <vorn/scom/instances.h>
#include <vorn/script/arguments.h>
#include <vorn/script/script_class.h>
#include <vorn/text/characters.h>
#include <vorn/threads/leaks.h>
#include <vorn/values/format.h>
#include <vorn/values/primitives.h>
#include <vorn/values/type_domain.h>
#include <vorn/values/typed_value.h>

#include "lists/list_owner.h"

namespace vorn {
namespace {

// True for an empty text as well, since the loop then finds nothing to object to.
bool is_blank(std::u16string_view text) {
  for (const char16_t c : text) {
    if (!is_space(c)) return false;
  }
  return true;
}

TypeCode code_of(const Value& value) { return value._getIValue()->getIType()->getTypeCode(); }

class ValueListItem final : public ScriptObject<ValueListItem, IValueListItem, IPersistentObject> {
 public:
  static const TypeTable kType;

  // The value is fitted before the report, so whoever hears of the change reads the value that the
  // item really keeps, not the one passed in.
  void setValue(const GenericValue& value) override {
    value_.assign(value);
    adjustToOwner();
    reportChange();
  }
  // Hands out the stored value itself. A write through this reference skips both the fitting and
  // the report that setValue() does.
  Value& getValue() override { return value_; }

  void setPresentation(const WString& text) override { change(presentation_, text); }
  const WString& getPresentation() override { return presentation_; }
  void setFormatted(bool formatted) override { change(formatted_, formatted); }
  bool isFormatted() override { return formatted_; }
  void setFormattedText(const WString& markup) override { change(formattedText_, markup); }
  const WString& getFormattedText() override { return formattedText_; }
  void setCheckState(CheckState state) override { change(checkState_, static_cast<uint8_t>(state)); }
  CheckState getCheckState() override { return static_cast<CheckState>(checkState_); }
  void setID(int32_t id) override { change(id_, id); }
  int32_t getID() override { return id_; }

  void setPicture(const OxPicture& picture) override {
    if (picture.kind == OxPicture::Empty) {
      picture_ = nullptr;
    } else {
      // An existing holder is changed in place, so a script that got it from the Picture property
      // sees the new picture too. An empty picture drops the holder instead of emptying it.
      InterfacePtr<IPictureValue> holder = picture_ ? picture_ : create_picture_value();
      if (holder) holder->setPicture(picture);
      picture_ = std::move(holder);
    }
    reportChange();
  }

  void getPicture(OxPicture& out) override {
    out = OxPicture();
    if (picture_) picture_->getPicture(out);
  }

  // Joins the item to a list: the value is fitted to that list by setOwner(), then the ID is
  // stored. Neither step reports a change.
  void attach(IValueList* owner, int32_t id) override {
    setOwner(owner);
    if (owner_ == owner) id_ = id;
  }

  void setOwner(IValueList* owner) override {
    // Setting the same owner again does not fit the value again. A null owner detaches the item
    // and leaves its value as it is.
    if (owner == owner_) return;
    owner_ = owner;
    adjustToOwner();
  }

  // Tries the item's own text, then that of the equal available value, then the text of the value.
  // `shown`, if given, receives the value whose text was used, and stays cleared when the item's
  // own text wins.
  WString& presentationText(WString& out, bool useStructureValue, GenericValue* shown) override {
    out.clear();
    if (shown) shown->clear();
    // An item of the available values may itself have an owner with available values, so the
    // search can come back to this item. The flag ends such a circle with a fixed text instead of
    // endless recursion.
    if (busy_) return out = cycling_text();
    const Reentry guard(busy_);
    out = ownText();
    if (out.empty()) {
      if (const InterfacePtr<IValueListItem> match = availableMatch()) {
        match->presentationText(out, useStructureValue, shown);
      }
    }
    if (out.empty()) out = valueText(useStructureValue, shown);
    return out;
  }

  // Follows the same order as presentationText(), but a formatted presentation comes out as a
  // formatted string with its mark-up kept.
  void presentationValue(GenericValue& out, bool useStructureValue, GenericValue* shown) override {
    if (shown) shown->clear();
    if (busy_) return out.assign(cycling_text());
    const Reentry guard(busy_);
    // The test is on the pure text, so mark-up that holds no visible text counts as no
    // presentation and the search goes on.
    if (!ownText().empty()) return formatted_ ? out.assign(formatted_value(formattedText_)) : out.assign(presentation_);
    if (const InterfacePtr<IValueListItem> match = availableMatch()) {
      match->presentationValue(out, useStructureValue, shown);
      WString text;
      // The match may answer with a formatted string or a plain value. Either is reduced to bare
      // text here just to learn whether it shows anything; `out` itself stays as the match gave
      // it.
      if (markup_of(out, text)) {
        text = pure_text(text);
      } else {
        out.getString(text);
      }
      if (!text.empty()) return;
    }
    out.assign(valueText(useStructureValue, shown));
  }

  // The copy has no owner and keeps the ID -1, so it can be attached to another list.
  InterfacePtr<IValueListItem> copy() override {
    const InterfacePtr<ValueListItem> copy = make<ValueListItem>();
    copy->setIType(getIType());
    copy->setIContextDef(getIContextDef());
    // The fields are written directly rather than through setters, which would fit and report.
    copy->value_ = value_;
    copy->presentation_ = presentation_;
    copy->formatted_ = formatted_;
    copy->formattedText_ = formattedText_;
    copy->checkState_ = checkState_;
    // The picture passes through an OxPicture, so that the copy gets a holder of its own and a
    // later setPicture() on one item leaves the other alone.
    OxPicture picture;
    getPicture(picture);
    if (picture.kind != OxPicture::Empty) copy->setPicture(picture);
    return copy;
  }

  bool getString(WString& out) override {
    presentationText(out, false, nullptr);
    return true;
  }

  const GUID& clsid() override { return kValueListItemClsid; }

  /// See renew_list_item().
  bool renew(const GenericValue& value) {
    // A refusal comes before any field is touched. Renewing needs the caller to be the sole
    // holder, or someone else's item would change under them, and the item must not be in the
    // middle of working out its presentation.
    if (refcount() != 1 || busy_ || detail::leaks_are_tracked()) return false;
    value_.assign(value);
    presentation_.clear();
    formatted_ = false;
    checkState_ = kNotChecked;
    formattedText_.clear();
    picture_ = nullptr;
    // With the owner cleared, a later attach() to the same list passes the comparison in
    // setOwner() and fits the new value.
    owner_ = nullptr;
    id_ = -1;
    return true;
  }

  /// The item's record of docs/formats/collections.md.
  void write(IOutPersistenceStorage* storage) override {
    ListOutStream& out = *storage->listStream();
    // The order of the fields is the format: read() takes them in the same order.
    out.putRecord([&] {
      out.put(std::u16string_view(presentation_));
      out.put(int32_t{checkState_});
      value_.serialize(storage);
      writePicture(storage);
      out.put(id_);
      out.put(formatted_);
      out.put(std::u16string_view(formattedText_));
    });
  }

  void read(IInPersistenceStorage* storage) override {
    ListInStream& in = *storage->listStream();
    in.getRecord([&] {
      in.get(presentation_);
      checkState_ = static_cast<uint8_t>(in.next<int32_t>());
      Value value;
      GenericValue::deserialize(storage, value);
      value_ = std::move(value);
      readPicture(storage);
      // Reset before the optional fields, so that a record that ends early does not leave the
      // formatting the item had before.
      formatted_ = false;
      formattedText_.clear();
      // The fields from here on may be missing. A record that stops after the ID, for example,
      // leaves the item unformatted.
      if (!in.getComma()) return;
      in.get(id_);
      if (!in.getComma()) return;
      in.get(formatted_);
      if (!in.getComma()) return;
      in.get(formattedText_);
    });
  }

 private:
  /// Property Presentation.
  void presentationProperty(GenericValue& out) {
    if (formatted_) return out.assign(formatted_value(formattedText_));
    out.assign(presentation_);
  }

  void setPresentationProperty(const GenericValue& value) {
    WString markup;
    // Each branch clears the other form, so a plain and a formatted presentation never remain side
    // by side after this setter.
    if (markup_of(value, markup)) {
      presentation_.clear();
      formattedText_ = std::move(markup);
      formatted_ = true;
    } else {
      WString text;
      // A value without a text is refused before the item has changed.
      if (!value.getString(text)) property_type_mismatch();
      presentation_ = std::move(text);
      formattedText_.clear();
      formatted_ = false;
    }
    reportChange();
  }

  bool checked() const { return checkState_ == kChecked; }

  void setChecked(const GenericValue& value) {
    bool check = false;
    if (!value.getBoolean(check)) property_type_mismatch();
    setCheckState(check ? kChecked : kNotChecked);
  }

  void pictureProperty(GenericValue& out) {
    if (picture_) return out.assign(picture_);
    // A picture made for an empty property is not kept by the item, so changing it has no effect
    // on the item until it is assigned back.
    out.assign(create_picture_value());
  }

  void setPictureProperty(const GenericValue& value) {
    InterfacePtr<IPictureValue> picture = query_picture_value(value.getIValue());
    if (!picture) property_type_mismatch();
    picture_ = std::move(picture);
    reportChange();
  }

  int32_t id() const { return id_; }

  template <class T, class U>
  void change(T& field, U&& value) {
    // Stored first, so that the owner reads the new state when it hears of the change. Equal
    // values are reported too.
    field = std::forward<U>(value);
    reportChange();
  }

  void reportChange() {
    if (const InterfacePtr<IValueListOwner> owner = query<IValueListOwner>(owner_)) owner->itemChanged(this);
  }

  void adjustToOwner() {
    if (!owner_) return;
    // A list without a value type takes every value as it is.
    if (const TypeDomainPattern type = owner_->valueType(); !type.empty()) {
      // Conversion comes first, because the search in the available values below has to compare
      // the converted value.
      TypedValue typed{TypeDomain(type)};
      typed.assign(value_);
      value_.assign(typed);
    }
    if (IValueList* available = owner_->availableValues(); available && available->indexOfValue(value_) < 0) {
      // A value that is not among the available ones is dropped rather than refused, so setValue()
      // does not fail for it.
      value_.clear();
    }
  }

  WString ownText() const { return formatted_ ? pure_text(formattedText_) : presentation_; }

  /// The available value that equals this item's value.
  InterfacePtr<IValueListItem> availableMatch() {
    IValueList* available = owner_ ? owner_->availableValues() : nullptr;
    if (!available) return nullptr;
    const int32_t index = available->indexOfValue(value_);
    return index < 0 ? nullptr : available->get(static_cast<uint64_t>(index));
  }

  /// The text of the value, as the owner's type presents it, or the text for an empty one.
  WString valueText(bool useStructureValue, GenericValue* shown) {
    const bool structureMode = useStructureValue && query_structure(value_._getIValue());
    WString text;
    // For a Structure, the text and `shown` come from its Value field, if it has one.
    Value field;
    if (structureMode && get_list_item_value(this, field)) {
      field.getString(text);
      if (shown) shown->assign(field);
    } else {
      value_.getString(text);
      if (shown) shown->assign(value_);
    }
    if (owner_) {
      // If the owner has a value type, its formatting replaces the text found so far, while
      // `shown` keeps what it was given.
      if (const TypeDomainPattern type = owner_->valueType(); !type.empty()) {
        TypedValue typed{TypeDomain(type)};
        typed.assign(value_);
        text = format(typed);
      }
    }
    // In structure mode a text of spaces counts as empty, so the line below replaces it with the
    // text for an empty value.
    if (structureMode && is_blank(text)) text.clear();
    // An empty string stays an empty text; an empty value of another type gets the resource text.
    if (text.empty() && code_of(value_) != TypeCode::String) text = load_own_wstring("IDS_EMPTY_VALUE_PRESENT");
    return text;
  }

  void writePicture(IOutPersistenceStorage* storage) {
    // Something is written even without a picture, since the ID and the fields after it are found
    // by their place in the record.
    const InterfacePtr<IPictureValue> picture = picture_ ? picture_ : create_picture_value();
    if (const InterfacePtr<IPersistentObject> stored = query<IPersistentObject>(picture)) return stored->write(storage);
    to_storage(storage, OxPicture());
  }

  void readPicture(IInPersistenceStorage* storage) {
    InterfacePtr<IPictureValue> picture = picture_ ? picture_ : create_picture_value();
    OxPicture read;
    if (const InterfacePtr<IPersistentObject> stored = query<IPersistentObject>(picture)) {
      stored->read(storage);
      picture->getPicture(read);
    } else {
      from_storage(storage, read);
    }
    picture_ = read.kind == OxPicture::Empty ? nullptr : std::move(picture);
  }

  Value value_;
  WString presentation_;
  bool formatted_ = false;
  bool busy_ = false;
  uint8_t checkState_ = kNotChecked;
  WString formattedText_;
  InterfacePtr<IPictureValue> picture_;
  // Not counted: the list holds its items, and a counted pointer back would keep both alive. The
  // list must detach an item before it goes away itself.
  IValueList* owner_ = nullptr;
  int32_t id_ = -1;
  [[no_unique_address]] LeaksCounter leaks_{kValueListItemTypeString.english, kValueListItemTypeString.russian};
};

// constinit makes the table ready before any dynamic initialiser can read it.
constinit const TypeTable ValueListItem::kType{
    .name = kValueListItemTypeString,
    .id = kValueListItemTypeId,
    .instanceId = kValueListItemClsid,
    .presentation = "IDS_TYPE_PRESENTATION_VALUELISTITEM",
    .properties =
        {
            {kValueListItemValue, {}, getter<&ValueListItem::getValue>, setter<&ValueListItem::setValue>},
            {{u"Presentation", u"Представление"},
             {kStringTypeId, kFormattedStringTypeId},
             getter<&ValueListItem::presentationProperty>,
             setter<&ValueListItem::setPresentationProperty>},
            {{u"Check", u"Пометка"},
             kBooleanTypeId,
             getter<&ValueListItem::checked>,
             setter<&ValueListItem::setChecked>},
            {{u"Picture", u"Картинка"},
             kPictureTypeId,
             getter<&ValueListItem::pictureProperty>,
             setter<&ValueListItem::setPictureProperty>},
        },
    .methods = {{{u"GetID", u"ПолучитьИдентификатор"}, function<&ValueListItem::id>, {}, kNumberTypeId}},
};

const ScriptClass<ValueListItem> kValueListItemClass;

/// The Structure of an item's value, or null.
InterfacePtr<IStructureValue> structure_of(IValueListItem* item) {
  return item ? query_structure(item->getValue()._getIValue()) : nullptr;
}

}  // namespace

// False means the item is untouched and a new one is needed. The null test must come first, as
// typeid on a null object throws.
bool renew_list_item(IValueListItem* item, const GenericValue& value) {
  // The class is final: its objects are those whose dynamic type it is.
  return item && typeid(*item) == typeid(ValueListItem) && static_cast<ValueListItem*>(item)->renew(value);
}

WString cycling_text() { return load_own_wstring("IDS_VL_CYCLING"); }

WString pure_text(const WString& markup) { return get_pure_string(markup); }

Value formatted_value(const WString& markup) { return Value(create_formatted_string(markup)); }

// On false for a value of another type, `markup` is left as it was, and callers then read the
// value as plain text.
bool markup_of(const GenericValue& value, WString& markup) {
  if (value.type().getCLSID() != kFormattedStringTypeId) return false;
  const InterfacePtr<IFormattedStringValue> formatted = query_formatted_string_value(value.getIValue());
  if (!formatted) return false;
  formatted->getText(markup);
  return true;
}

// The item has no owner yet, so the value is stored without fitting, and the fitting happens once
// it is attached.
InterfacePtr<IValueListItem> value_list_item(const Value& value, const WString& presentation, CheckState checkState,
                                             const OxPicture& picture, int32_t id, bool formatted,
                                             const WString& formattedText) {
  InterfacePtr<IValueListItem> item = create_instance<IValueListItem>(kValueListItemClsid);
  if (!item) return nullptr;
  item->setValue(value);
  item->setPresentation(presentation);
  item->setCheckState(checkState);
  item->setPicture(picture);
  item->setID(id);
  item->setFormatted(formatted);
  item->setFormattedText(formattedText);
  return item;
}

// The fields are named in one language, while the getters below search by the whole term. A false
// mark and an empty warning are left out: without either, the Structure has the Value field alone.
InterfacePtr<IValueListItem> value_list_item_structure(int32_t language, const Value& value,
                                                       const WString& presentation, bool deletionMark,
                                                       const WString& warning, const OxPicture& picture, bool formatted,
                                                       const WString& formattedText) {
  if (language != kEnglish && language != kRussian) return nullptr;
  const InterfacePtr<IStructureValue> structure = create_instance<IStructureValue>(kStructureClsid);
  if (!structure) return nullptr;
  const auto name = [language](const Term& term) { return std::u16string_view(term_string(term, language)); };
  structure->insert(name(kValueListItemValue), value);
  if (deletionMark) structure->insert(name(kValueListItemDeletionMark), Value(true));
  if (!warning.empty()) structure->insert(name(kValueListItemWarning), Value(warning));
  return value_list_item(Value(structure), presentation, kNotChecked, picture, -1, formatted, formattedText);
}

// An item whose value is no Structure gives that value itself. For a Structure, false means that
// it has no Value field.
bool get_list_item_value(IValueListItem* item, GenericValue& out) {
  if (!item) return false;
  if (const InterfacePtr<IStructureValue> structure = structure_of(item)) {
    return structure->findByNames(kValueListItemValue, out);
  }
  out.assign(item->getValue());
  return true;
}

// The result tells whether a mark was found, and `out` what it says. Without the field, `out` is
// not written, so the caller should set it beforehand.
bool get_list_item_deletionMark(IValueListItem* item, bool& out) {
  Value mark;
  return get_list_item_named(item, kValueListItemDeletionMark, mark) && mark.getBoolean(out);
}

bool get_list_item_warning(IValueListItem* item, WString& out) {
  Value warning;
  return get_list_item_named(item, kValueListItemWarning, warning) && warning.getString(out);
}

bool get_list_item_named(IValueListItem* item, const Term& name, GenericValue& out) {
  const InterfacePtr<IStructureValue> structure = structure_of(item);
  return structure && structure->findByNames(name, out);
}

}  // namespace vorn
