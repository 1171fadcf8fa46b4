#pragma once

#include <cstdint>
#include <string_view>

#include <halvo/vector.h>
#include <vorn/script/context.h>

// Several objects that look like one. A group is filled by one thread, and only then shared.

namespace vorn {

/// Has the properties of its members one after another, and their methods likewise. It asks for their counts every
/// time, so a member that grows shifts the numbers of those after it.
class VORN_API GroupContext : public IContext_ {
 public:
  /// Releases all members.
  void reset() noexcept { members_ = Members(); }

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
  bool getParamDefValue(int32_t method, int32_t param, GenericValue* out) override;
  bool hasRetVal(int32_t method) override;
  int32_t findMethod(std::u16string_view name) override;
  IContextDef* getIContextDef() override { return nullptr; }
  bool getPropVal(int32_t prop, GenericValue& out) override;
  bool setPropVal(int32_t prop, const GenericValue& value) override;
  bool call(int32_t method, GenericValue* result, Arguments& args) override;

 protected:
  /// A member is never null. The last two do nothing for an object that isn't a member.
  void addContext(IContext_* member);
  void removeContext(IContext_* member);
  void changeContext(IContext_* member, IContext_* replacement);

  /// The member, borrowed, that has the number `pos`, which becomes the member's own number. Null past the last one.
  IContext_* findContextByPropPos(int32_t& pos);
  IContext_* findContextByMethodPos(int32_t& pos);

 private:
  using Members = halvo::Vector<InterfacePtr<IContext_>>;

  Members members_;
};

/// A group whose numbering doesn't change, so that it is its own definition.
class VORN_API StableGroupContextBase : public GroupContext {
 public:
  void reset() noexcept;

  int32_t getNProps() override { return propCount_; }
  int32_t getNMethods() override { return methodCount_; }
  IContextDef* getIContextDef() override { return this; }

 protected:
  /// Ignores an object without a definition.
  void addContext(IContext_* member);

  /// `member` must be one, unless it has no definition.
  void removeContext(IContext_* member);

  /// Ignores a replacement without a definition or with other counts.
  void changeContext(IContext_* member, IContext_* replacement);

 private:
  int32_t propCount_ = 0;
  int32_t methodCount_ = 0;
};

/// A context that only shows the members of a definition: none can be read, written or called.
struct VORN_API IDefinitionContext : IUnknown {
  static constexpr GUID kIid = "3dd1618f-c211-42d6-9898-8d5897eb3896"_guid;

  virtual void setContextDef(IContextDef* definition) = 0;
};

/// Fills a context that is a StableGroupContextBase.
struct VORN_API IStableGroupContext : IUnknown {
  static constexpr GUID kIid = "4b460fc7-8b6d-43a3-adf6-e8f06f936165"_guid;

  virtual void addContext(IContext_* member) = 0;
  virtual void removeContext(IContext_* member) = 0;
  virtual void changeContext(IContext_* member, IContext_* replacement) = 0;
};

/// The operations of IContext_ in an object that has no identity or reference count of its own.
struct VORN_API PlainContext {
  virtual int32_t getNProps() = 0;
  virtual const char16_t* getPropName(int32_t prop, int32_t alias) = 0;
  virtual bool isPropReadable(int32_t prop) = 0;
  virtual bool isPropWritable(int32_t prop) = 0;
  virtual int32_t findProp(std::u16string_view name) = 0;
  virtual int32_t getNMethods() = 0;
  virtual const char16_t* getMethodName(int32_t method, int32_t alias) = 0;
  virtual int32_t getNParams(int32_t method) = 0;
  virtual bool isParamIn(int32_t method, int32_t param) = 0;
  virtual bool isParamOut(int32_t method, int32_t param) = 0;
  virtual bool getParamDefValue(int32_t method, int32_t param, GenericValue* out) = 0;
  virtual bool hasRetVal(int32_t method) = 0;
  virtual int32_t findMethod(std::u16string_view name) = 0;
  virtual IContextDef* getIContextDef() = 0;
  virtual bool getPropVal(int32_t prop, GenericValue& out) = 0;
  virtual bool setPropVal(int32_t prop, const GenericValue& value) = 0;
  virtual bool call(int32_t method, GenericValue* result, Arguments& args) = 0;

 protected:
  ~PlainContext() = default;
};

/// Fills a context that has the members of a base, then those of a stable group. Its definition is the base's.
struct VORN_API IBasedGroupContext : IUnknown {
  static constexpr GUID kIid = "5863c19a-72da-4ff1-a800-013c92047961"_guid;

  /// Keeps the pointer, which may be null, and reads its counts once.
  virtual void setBaseContext(PlainContext* base) = 0;

  virtual void addContext(IContext_* member) = 0;
  virtual void removeContext(IContext_* member) = 0;
  virtual void changeContext(IContext_* member, IContext_* replacement) = 0;
};

// Each class answers IContext_ and its own interface, and can be aggregated.
inline constexpr GUID kDefinitionContextClsid = "aa8615eb-2ee0-4ec2-a501-dad7ac1a3e91"_guid;
inline constexpr GUID kStableGroupContextClsid = "5c9c156f-8b89-4872-af0f-6bd87ba356d0"_guid;
inline constexpr GUID kBasedGroupContextClsid = "780daa05-4d0f-4fc3-abce-5f43124990eb"_guid;

}  // namespace vorn
