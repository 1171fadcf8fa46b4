#pragma once

#include <cstdint>
#include <map>
#include <string_view>

#include <halvo/vector.h>
#include <vorn/automation/com_type.h>
#include <vorn/automation/excepinfo.h>
#include <vorn/errors/exception.h>
#include <vorn/ole/dispatch.h>
#include <vorn/script/context.h>
#include <vorn/text/compare.h>

// The members of an automation object, as a script sees them. The type description numbers its properties and
// methods first; then come the members that an IDispatchEx lists, and last those that a script names and only a look-up
// by name finds. A value class derives from COMContext and supplies the object:
//
//     class Wrapper final : public Implements<Wrapper, IValue, ListedAs<COMContext, IContext_>> {
//       ICOMType* getCOMType() override { return type_.get(); }
//       IDispatch* getDispatch() override { return dispatch_.get(); }
//       ...
//     };
//
// A failed call raises ContextException with the text of its HRESULT; a call stopped because the callee's thread is
// being ended raises ThreadDeath. Like every script value, a context has one caller at a time.

namespace vorn {

struct ICOMTypeRecords;

class VORN_API COMContext : public IContext_ {
 public:
  int32_t getNProps() override;
  const char16_t* getPropName(int32_t prop, int32_t alias) override;
  bool isPropReadable(int32_t prop) override;
  bool isPropWritable(int32_t prop) override;
  int32_t findProp(std::u16string_view name) override;
  int32_t getNMethods() override;
  const char16_t* getMethodName(int32_t method, int32_t alias) override;
  int32_t getNParams(int32_t method) override;
  bool isParamIn(int32_t method, int32_t param) override;
  bool isParamOut(int32_t method, int32_t param) override;
  /// A member that the type doesn't describe takes the missing argument for every parameter.
  bool getParamDefValue(int32_t method, int32_t param, GenericValue* out) override;
  bool hasRetVal(int32_t method) override;
  int32_t findMethod(std::u16string_view name) override;
  /// Null for an object with an IDispatchEx, whose members aren't fixed.
  IContextDef* getIContextDef() override;
  bool getPropVal(int32_t prop, GenericValue& out) override;
  bool setPropVal(int32_t prop, const GenericValue& value) override;
  bool call(int32_t method, GenericValue* result, Arguments& args) override;

  // Borrowed, and each may be null.
  virtual ICOMType* getCOMType() = 0;
  virtual IDispatch* getDispatch() = 0;
  virtual IDispatchEx* getDispatchEx() = 0;
  /// Handed to every value made from what the object gives.
  virtual bool useTypeCache() = 0;

 protected:
  COMContext() = default;
  COMContext(const COMContext&) = default;
  COMContext(COMContext&&) = default;
  COMContext& operator=(const COMContext&) = default;
  COMContext& operator=(COMContext&&) = default;
  ~COMContext() = default;

  /// Lists the members of `ex` once; the count includes the type's.
  int32_t getNPropsEx(IDispatchEx* ex);
  int32_t getNMethodsEx(IDispatchEx* ex);
  /// Whether the type description numbers this DISPID.
  bool searchInType(DISPID id);
  /// Read the type's count while it has none, and list the members of an IDispatchEx once.
  void readPropCache();
  void readMethCache();
  /// Forgets the properties found by name, whose meaning a call may have changed.
  void clearPropCache();
  HRESULT getIDsOfNamesInt(const char16_t* name, DISPID* id);

  // False without an IDispatch, or with `error` set to the text of a failure.
  bool getProperty(DISPID id, VARIANT& result, WString& error);
  bool setProperty(DISPID id, const VARIANT& value, WString& error);
  /// A value that can't be converted gives false with an empty `error`.
  bool getProperty(DISPID id, GenericValue& value, WString& error);
  bool setProperty(DISPID id, VariantParamType* type, const GenericValue& value, WString& error);

  /// Invokes through IDispatchEx when there is one, telling the thread's suspend monitor that the thread may block.
  /// An exception of this platform thrown by the callee becomes DISP_E_EXCEPTION with its description; nothing
  /// escapes.
  HRESULT invokeInt(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* excepinfo, UINT* argErr);
  /// Passes `args` in reverse order, writes back the by-reference ones that the object changed, and converts the
  /// result into `ret` unless that is null.
  bool callMethod(DISPID id, const MethodDesc* desc, GenericValue* ret, Arguments& args, WString& error);
  /// Converts one argument: `passedForm` refers to `valueForm` for a parameter by reference or without a description.
  void putOneParam(GenericValue* value, const ParamDesc* desc, VARIANT& valueForm, VARIANT& passedForm);
  /// The text of a failed invocation, `argNumber` counting from 1. Frees the texts of `excepinfo`.
  void errorHandling(HRESULT hr, EXCEPINFO& excepinfo, UINT argNumber, WString& error);

 private:
  enum Access : uint8_t { kReadable = 1, kWritable = 2 };

  /// A member that the type doesn't describe. Only a property's access is read.
  struct Entry {
    WString name;
    DISPID dispid;
    uint8_t access;
  };
  using Index = std::map<WString, uint32_t, OrderNocase, halvo::Allocator<std::pair<const WString, uint32_t>>>;

  /// The properties or the methods: the type description's `typeCount` first, then the entries, those that an
  /// IDispatchEx listed before those found by name.
  struct Members {
    /// The entry numbered `number`; null for a member of the type or one that doesn't exist.
    const Entry* entry(int32_t number) const;
    /// Enters a member found by name and gives its number.
    int32_t add(Entry found);
    /// Forgets the members found by name.
    void forgetFound();

    halvo::Vector<Entry> entries;
    Index index;
    uint32_t typeCount = 0;
    uint32_t enumeratedCount = 0;
    bool toEnumerate = true;
  };

  /// What tells properties and methods apart; defined with the members.
  struct Kind;
  static const Kind kProperties;
  static const Kind kMethods;

  int32_t countOf(const Kind& kind);
  const char16_t* nameOf(const Kind& kind, int32_t number, int32_t alias);
  int32_t find(const Kind& kind, std::u16string_view name);
  /// Reads how many members of the kind the type describes.
  void countType(const Kind& kind);
  /// Reads the type's count while it has none, and lists the members of an IDispatchEx once.
  Members& read(const Kind& kind);
  /// Whether the type describes member `number`, once the members are read.
  bool described(const Kind& kind, int32_t number);
  /// Lists the members of `ex` once; the count includes the type's.
  int32_t enumerate(const Kind& kind, IDispatchEx* ex);

  /// The description of property `prop`: the type's, or only the DISPID of one found otherwise; false for none.
  bool propertyDesc(int32_t prop, PropDesc& desc);
  /// callMethod that raises a failure as ContextException, and forgets the properties found by name after a call.
  bool callRaising(DISPID id, const MethodDesc* desc, GenericValue* result, Arguments& args);
  /// The type description's definition, counted, or null.
  InterfacePtr<IContextDef> definition();
  /// The records of the type description, which keeps them; null for a description of another module.
  ICOMTypeRecords* records();
  static uint8_t access_of(DWORD properties);

  Members properties_;
  Members methods_;
  /// The description that `records_` belongs to.
  ICOMType* recordsOf_ = nullptr;
  ICOMTypeRecords* records_ = nullptr;
};

}  // namespace vorn
