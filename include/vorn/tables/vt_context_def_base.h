#pragma once

#include <cstdint>

#include <vorn/script/context.h>
#include <vorn/script/context_info.h>
#include <vorn/values/value.h>

namespace vorn {

/// The fourteen methods that a collection of rows offers scripts: Count, IndexOf, Add, Insert, Delete, Clear, Move,
/// Find, FindRows, Total, Sort, LoadColumn, UnloadColumn and Get, numbered so. A type object answers its definition's
/// questions about them through these members and adds its own methods after them.
///
/// The rows of a tree take one parameter more in Find, FindRows, Total and Sort: whether to include subordinate rows,
/// False when omitted.
class VORN_API VTContextDefBase {
 public:
  static constexpr int32_t kMethodCount = 14;

  VTContextDefBase() noexcept = default;
  virtual ~VTContextDefBase() = default;

  /// Whether the rows belong to a tree.
  virtual bool isTree() { return false; }

  int32_t IContextDef_getNMethods() const noexcept { return kMethodCount; }
  /// The Russian name, or the English one for language 0; null for another language or an unknown method.
  const char16_t* IContextDef_getMethodName(int32_t method, int32_t language) const noexcept;
  /// 0 for an unknown method.
  int32_t IContextDef_getNParams(int32_t method);
  /// Assigns the parameter's default to `out`, unless that is null; false when it has none.
  bool IContextDef_getParamDefValue(int32_t method, int32_t param, GenericValue* out);
  bool IContextDef_hasRetVal(int32_t method) const noexcept;
  /// The types of Count, IndexOf and Total (Number) and of FindRows and UnloadColumn (Array). For any other method
  /// only `noType` is set: the owner names the row type of Add, Insert, Find and Get itself.
  void IContextDefExt_getMethodReturnInfo(int32_t method, ContextValueInfo& info) const;

  /// A property's record for a table's or tree's type object: its names from `definition`, each empty when there is
  /// none, and `types`; without them, `noType`.
  static void describeProperty(IContextDefBase& definition, int32_t prop, const TypeDomainPattern* types,
                               ContextValueInfo& info);

 protected:
  VTContextDefBase(const VTContextDefBase&) noexcept = default;
  VTContextDefBase& operator=(const VTContextDefBase&) noexcept = default;
};

}  // namespace vorn
