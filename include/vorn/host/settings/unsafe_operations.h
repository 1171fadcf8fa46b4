#pragma once

#include <cstdint>

#include <tsu/export.h>
#include <vorn/base/com/interface_ptr.h>
#include <vorn/base/strings.h>
#include <vorn/errors/exception.h>

// Unsafe operations of the code that a thread runs: loading a module, attaching a binary component, running a command
// of the system, managing users. Each asks the guard first, which lets it go on or throws InteractiveSecurityException.
//
//     if (auto* guard = current_service<IUnsafeOperationGuard>()) guard->checkOSExecute(command);
//
// A thread's ExecModuleSecurityContext says whether its code is guarded. The host may switch the protection off, may
// have permitted an action to a module already, and may ask the user for a second chance. Protection is off, too, for
// the host texts that match a pattern of "DisableUnsafeActionProtection" in "conf.cfg": regular expressions separated
// by ';', matched whole and in any letter case, and read again at most once a minute.

namespace vorn {

struct ExecModuleSecurityContext;

/// The kinds of unsafe action.
enum class UnsafeAction : uint32_t {
  OSExecute = 1,
  ModuleLoad = 2,
  AttachBinary = 4,
  UserManagement = 8,
};

/// A refused action. Its stored form is in docs/formats/exceptions.md.
class VORN_API InteractiveSecurityException : public ExceptionOf<InteractiveSecurityException> {
 public:
  static constexpr GUID kClsid = "330cdbe8-ffef-47e5-b574-38a1ba2368a6"_guid;

  InteractiveSecurityException() = default;
  /// Made by a check.
  InteractiveSecurityException(CString moduleIdentity, UnsafeAction action, WString descr,
                               const Categories& categories = {});

  const CString& moduleIdentity() const noexcept { return moduleIdentity_; }
  UnsafeAction action() const noexcept { return action_; }
  bool madeByCheck() const noexcept { return madeByCheck_; }

  void serialize(IOutPersistenceStorage* storage) const;
  void deserialize(IInPersistenceStorage* storage);

 private:
  CString moduleIdentity_;
  UnsafeAction action_ = UnsafeAction{};
  bool madeByCheck_ = false;
};

/// What a check found; the exception is default-constructed when the action is allowed.
struct CheckResult {
  bool allowed = true;
  InteractiveSecurityException refusal;
};

/// Answers whether an action may go on.
struct VORN_API IUnsafeOperationChecker : IUnknown {
  static constexpr GUID kIid = "8176da3e-4526-4497-ae6b-6a53a0c576a9"_guid;

  virtual void checkModuleLoad(const ExecModuleSecurityContext& module, CheckResult& result) = 0;
  virtual void checkAttachBinary(const WString& binary, CheckResult& result) = 0;
  virtual void checkOSExecute(const WString& command, CheckResult& result) = 0;
  virtual void checkUserManagement(CheckResult& result) = 0;
};

/// Returns when an action may go on, after the host's second chance; throws InteractiveSecurityException, or
/// ContextException when the host stops the operation.
struct VORN_API IUnsafeOperationGuard : IUnknown {
  static constexpr GUID kIid = "87158c5d-f621-4721-a098-230e32f2e2e0"_guid;

  virtual void checkModuleLoad(const ExecModuleSecurityContext& module) = 0;
  virtual void checkAttachBinary(const WString& binary) = 0;
  virtual void checkOSExecute(const WString& command) = 0;
  virtual void checkUserManagement() = 0;
};

inline constexpr GUID kUnsafeOperationCheckerServiceClsid = "ea556458-a4da-48aa-95ac-b914d8dc4cd2"_guid;
inline constexpr GUID kUnsafeOperationGuardClsid = "9d227505-c887-443c-9cfc-abd15f88ec46"_guid;

/// The host's switch of the protection. Without this service, protection is on and the host text is empty.
struct VORN_API IUnsafeProtectionSettings : IUnknown {
  static constexpr GUID kIid = "c26790fd-2324-4020-92b7-99d2d49eddd9"_guid;

  struct State {
    WString hostText;  ///< Matched against the patterns of "conf.cfg".
    bool enabled = true;
  };

  virtual void getState(State& state) = 0;
};

/// What the host has permitted already. Without this service nothing is.
struct VORN_API IUnsafeOperationPermissions : IUnknown {
  static constexpr GUID kIid = "e1899e7d-f7a0-49f9-80f2-af403954997a"_guid;

  /// Operations that only the host uses.
  virtual void reserved1() {}
  virtual void reserved2() {}

  virtual bool isPermitted(const CString& moduleIdentity, UnsafeAction action) = 0;
};

/// The host's answers to a refused action: refuse, stop the operation, or anything else to allow it.
inline constexpr int32_t kSecondChanceRefuse = 0;
inline constexpr int32_t kSecondChanceStop = 2;

/// Asks the user about a refused action.
struct VORN_API IUnsafeOperationSecondChance : IUnknown {
  static constexpr GUID kIid = "c44549b9-66cc-43ad-8f00-245b14d70a81"_guid;

  virtual int32_t ask(const InteractiveSecurityException& refusal) = 0;
};

/// The script type through which code says whether it wants warnings before unsafe actions.
VORN_API extern const char16_t* const kUnsafeActionProtectionDescriptionTypeString;
/// Its older name, which is accepted as well.
VORN_API extern const char16_t* const kUnsafeActionProtectionDescriptionTypeStringOld;

inline constexpr GUID kUnsafeOperationProtectionDescriptionTypeId = "f1285ac1-e3c6-4536-8f9c-b2a97889600c"_guid;
inline constexpr GUID kUnsafeOperationProtectionDescriptionClsid = "45df84da-1515-4592-8378-a1a9ab00d033"_guid;

/// The native side of an UnsafeOperationProtectionDescription.
struct VORN_API IUnsafeOperationProtectionDescription : IUnknown {
  static constexpr GUID kIid = "2d7c06d3-13b8-423d-8f48-edb88e0b9e3e"_guid;

  virtual bool warnings() = 0;
  virtual void setWarnings(bool warnings) = 0;
};

}  // namespace vorn
