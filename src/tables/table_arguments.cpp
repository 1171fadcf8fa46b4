#include "tables/table_arguments.h"

#include <vector>

#include <vorn/errors/exceptions.h>
#include <vorn/resources/texts.h>
#include <vorn/scom/instances.h>
#include <vorn/tables/value_table.h>
#include <vorn/text/split.h>

#include "tables/table_objects.h"

namespace vorn {

void throw_context_text(const char* key) { throw ContextException(load_own_wstring(key)); }

void throw_unknown_row(size_t index) { parameter_value_mismatch(index, load_own_wstring("IDS_VT_UNKNOWN_ROW_ERROR")); }

ColumnArgument ArgumentReader<ColumnArgument>::read(const Arguments& args, size_t index) {
  const GenericValue& value = *args[index];
  switch (value.type().getTypeCode()) {
    case TypeCode::Number:
    case TypeCode::String:
      break;
    case TypeCode::Object:
      if (!query<IVTColumnRO>(value.getIValue())) parameter_type_mismatch(index);
      break;
    default:
      parameter_type_mismatch(index);
  }
  return {&value, index};
}

int32_t named_column_argument(ValueTableBase& table, const ColumnArgument& column) {
  int32_t id = -1;
  // The reader has refused what names no column of any table.
  if (table.columnIDByValue(column.value, id) != ValueTableBase::kColumnFound) {
    parameter_value_mismatch(column.index, load_own_wstring("IDS_VT_UNKNOWN_COLUMN_ERROR"));
  }
  return id;
}

int32_t column_argument(ValueTableBase& table, const ColumnArgument& column) {
  const int32_t id = named_column_argument(table, column);
  if (id == -1) throw_context_text("IDS_VT_COLUMNCODE_ERROR");
  return id;
}

halvo::Vector<WString> name_list(std::u16string_view text) {
  halvo::Vector<WString> names;
  for (const WString& piece : string_tokenize(text, u",")) names.emplace_back(trim_view(piece));
  return names;
}

int32_t named_column(ValueTableBase& table, std::u16string_view name) {
  const int32_t id = table.columnIDByCode(name);
  if (id == -1) throw_context_text("IDS_VT_COLUMNCODE_ERROR");
  return id;
}

ColumnIDs named_columns(ValueTableBase& table, std::span<const WString> names) {
  ColumnIDs ids;
  for (const WString& name : names) ids.push_back(named_column(table, name));
  return ids;
}

ColumnIDs listed_columns(ValueTableBase& table, std::u16string_view text) {
  return named_columns(table, name_list(text));
}

Conditions filter_conditions(ValueTableBase& table, IStructureValue& filter, size_t index) {
  PairList pairs;
  filter.listPairs(pairs);
  Conditions conditions;
  for (const auto& pair : pairs) {
    WString name;
    if (!pair->key().getString(name)) parameter_value_mismatch(index);
    conditions.push_back({named_column(table, name), pair->value()});
  }
  return conditions;
}

Value choose_row(ValueTableBase& table, const std::optional<Converted<WString>>& title,
                 const ItemOrPosition<IVTRow>& initialArgument) {
  IValueTableBaseRO* owner = table.tableInterface();
  InterfacePtr<IVTRow> initial = initialArgument.item;
  if (initial && initial->owner().get() != owner) throw_unknown_row(1);
  if (!initial) {
    const Numeric& number = initialArgument.position;
    const uint32_t count = owner->getRowCount();
    uint32_t index = 0;
    if (exact_index(number, count, index)) {
      initial = query<IVTRow>(owner->row(index));
    } else if (!number.isZero()) {
      throw_bad_index();
    }
  }

  SCOM_ClassBundle* process = current_process();
  const halvo::Vector<GUID> services = process ? process->classesOfCategory(kRowChoiceCategory) : halvo::Vector<GUID>();
  const auto service = services.empty() ? nullptr : create_instance<IRowChoice>(services.front());
  Value chosen;
  // A registered service that can't be made chooses nothing, as when there is none.
  if (service) service->chooseRow(chosen, owner, initial.get(), title ? &title->value : nullptr);
  return chosen;
}

}  // namespace vorn
