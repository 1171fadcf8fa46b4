#include <vorn/collections/array.h>
#include <vorn/tables/vt_context_def_base.h>
#include <vorn/values/primitives.h>
#include <vorn/values/term.h>

namespace vorn {

namespace {

enum class Default : uint8_t { kNone, kEmptyString, kFalse, kUndefined };

constexpr int32_t kMostParams = 3;

struct MethodRow {
  Term name;
  /// For the rows of a table, and of a tree.
  int32_t params[2];
  bool returnsValue;
  const GUID* result;
  Default defaults[2][kMostParams];
};

constexpr Default kNo = Default::kNone;

constexpr MethodRow kMethods[VTContextDefBase::kMethodCount] = {
    {{u"Count", u"Количество"}, {0, 0}, true, &kNumberTypeId, {}},
    {{u"IndexOf", u"Индекс"}, {1, 1}, true, &kNumberTypeId, {}},
    {{u"Add", u"Добавить"}, {0, 0}, true, nullptr, {}},
    {{u"Insert", u"Вставить"}, {1, 1}, true, nullptr, {}},
    {{u"Delete", u"Удалить"}, {1, 1}, false, nullptr, {}},
    {{u"Clear", u"Очистить"}, {0, 0}, false, nullptr, {}},
    {{u"Move", u"Сдвинуть"}, {2, 2}, false, nullptr, {}},
    {{u"Find", u"Найти"},
     {2, 3},
     true,
     nullptr,
     {{kNo, Default::kEmptyString, kNo}, {kNo, Default::kEmptyString, Default::kFalse}}},
    {{u"FindRows", u"НайтиСтроки"}, {1, 2}, true, &kArrayTypeId, {{}, {kNo, Default::kFalse}}},
    {{u"Total", u"Итог"}, {1, 2}, true, &kNumberTypeId, {{}, {kNo, Default::kFalse}}},
    {{u"Sort", u"Сортировать"},
     {2, 3},
     false,
     nullptr,
     {{kNo, Default::kUndefined, kNo}, {kNo, Default::kFalse, Default::kUndefined}}},
    {{u"LoadColumn", u"ЗагрузитьКолонку"}, {2, 2}, false, nullptr, {}},
    {{u"UnloadColumn", u"ВыгрузитьКолонку"}, {1, 1}, true, &kArrayTypeId, {}},
    {{u"Get", u"Получить"}, {1, 1}, true, nullptr, {}},
};

const MethodRow* row_of(int32_t method) noexcept {
  return method >= 0 && method < VTContextDefBase::kMethodCount ? &kMethods[method] : nullptr;
}

}  // namespace

const char16_t* VTContextDefBase::IContextDef_getMethodName(int32_t method, int32_t language) const noexcept {
  const MethodRow* row = row_of(method);
  return row ? term_string(row->name, language) : nullptr;
}

int32_t VTContextDefBase::IContextDef_getNParams(int32_t method) {
  const MethodRow* row = row_of(method);
  return row ? row->params[isTree() ? 1 : 0] : 0;
}

bool VTContextDefBase::IContextDef_getParamDefValue(int32_t method, int32_t param, GenericValue* out) {
  const MethodRow* row = row_of(method);
  if (!row || param < 0 || param >= kMostParams) return false;
  const Default value = row->defaults[isTree() ? 1 : 0][param];
  if (value == Default::kNone) return false;
  if (!out) return true;
  switch (value) {
    case Default::kEmptyString:
      out->assign(WString());
      break;
    case Default::kFalse:
      out->assign(false);
      break;
    default:
      out->clear();
      break;
  }
  return true;
}

bool VTContextDefBase::IContextDef_hasRetVal(int32_t method) const noexcept {
  const MethodRow* row = row_of(method);
  return row && row->returnsValue;
}

void VTContextDefBase::IContextDefExt_getMethodReturnInfo(int32_t method, ContextValueInfo& info) const {
  const MethodRow* row = row_of(method);
  if (!row || !row->result) {
    info.noType = true;
    return;
  }
  info.types = TypeDomainPattern(*row->result);
  info.noType = false;
}

void VTContextDefBase::describeProperty(IContextDefBase& definition, int32_t prop, const TypeDomainPattern* types,
                                        ContextValueInfo& info) {
  const char16_t* english = definition.getPropName(prop, kEnglish);
  const char16_t* russian = definition.getPropName(prop, kRussian);
  info.englishName = english ? english : u"";
  info.russianName = russian ? russian : u"";
  info.noType = !types;
  if (types) info.types = *types;
}

}  // namespace vorn
