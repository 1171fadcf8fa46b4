/*
 * Decides whether the module code that a thread runs may do an unsafe action, and throws when it
 * may not. The guard asks the checker service, or choose_checker() when there is none; the
 * protection settings and the patterns of the configuration file then select a permissive or a
 * strict checker. The strict one weighs the module's security context and the host's permissions
 * and puts its verdict into a CheckResult. The guard alone turns a refusal into an exception,
 * after asking the second-chance service if there is one. The checkers keep no state of their own,
 * while the patterns are shared by all threads under a lock.
 */
#include <atomic>

#include <vorn/base/io/url.h>
#include <vorn/base/sync/lock_guards.h>
#include <vorn/base/sync/mutex.h>
#include <vorn/errors/exception_class.h>
#include <vorn/errors/exception_record.h>
#include <vorn/errors/exceptions.h>
#include <vorn/errors/tech_log.h>
#include <vorn/host/settings/config_files.h>
#include <vorn/host/settings/profile.h>
#include <vorn/host/settings/unsafe_operations.h>
#include <vorn/patterns/regex.h>
#include <vorn/scom/class_map.h>
#include <vorn/scom/instances.h>
#include <vorn/text/split.h>
#include <vorn/text/widen.h>
#include <vorn/threads/environment.h>
#include <vorn/threads/security_context.h>
#include <vorn/threads/thread.h>

#include "resources/own_texts.h"

namespace vorn {
namespace {

constexpr char16_t kBypassKey[] = u"DisableUnsafeActionProtection";
// In milliseconds, as it is compared with differences of get_milliseconds(). An edit of the
// configuration file may go unnoticed for that long.
constexpr uint32_t kRefreshInterval = 60000;

/// The message keys of an action, for a module whose source is known and for one whose isn't.
struct ActionTexts {
  // Goes both into the question to the host and into the exception of a refusal, so the two name
  // the same action.
  UnsafeAction action;
  const char* withSource;
  const char* withoutSource;
};

constexpr ActionTexts kOSExecute{UnsafeAction::OSExecute, "IDS_USER_CHECK_ACTION_OS_EXECUTE",
                                 "IDS_USER_CHECK_ACTION_OS_EXECUTE_NOSOURCE"};
// This action has no subject, so its texts are formatted with one argument less than those for a
// command or a binary.
constexpr ActionTexts kModuleLoad{UnsafeAction::ModuleLoad, "IDS_USER_CHECK_ACTION_MODULE_LOAD",
                                  "IDS_USER_CHECK_ACTION_MODULE_LOAD_NOSOURCE"};
constexpr ActionTexts kAttachBinary{UnsafeAction::AttachBinary, "IDS_USER_CHECK_ACTION_ATTACH_BIN",
                                    "IDS_USER_CHECK_ACTION_ATTACH_BIN_NOSOURCE"};
constexpr ActionTexts kUserManagement{UnsafeAction::UserManagement, "IDS_USER_CHECK_ACTION_USR_MGMT",
                                      "IDS_USER_CHECK_ACTION_USR_MGMT_NOSOURCE"};

/// The context of the code that the calling thread runs; a thread without one is not guarded.
ExecModuleSecurityContext own_context() {
  const Thread* thread = current_thread();
  const ExecModuleSecurityContext* context = thread ? thread->getExecModuleSecurityContext() : nullptr;
  // The caller gets a copy, so its check doesn't hold on to the thread's own object while services
  // are asked. Without a thread or a context the copy keeps its default values.
  ExecModuleSecurityContext copy;
  if (context) {
    copy.protection = context->protection;
    copy.moduleIdentity = context->moduleIdentity;
    copy.sourceUrl = context->sourceUrl;
    copy.moduleName = context->moduleName;
    copy.scope = context->scope;
  }
  return copy;
}

// Without a permissions service nothing is permitted here, so a guarded context is then refused.
bool permitted(const ExecModuleSecurityContext& context, UnsafeAction action) {
  IUnsafeOperationPermissions* permissions = current_service<IUnsafeOperationPermissions>();
  return permissions && permissions->isPermitted(context.moduleIdentity, action);
}

/// Refuses the action with the text for `context`; `subject` is the binary or the command, if the action has one.
void refuse(const ExecModuleSecurityContext& context, const ActionTexts& texts, const WString* subject,
            CheckResult& result) {
  const URL source = URL::prepareURL(context.sourceUrl, true);
  // Only the schemes "file" and "sfile" count as a known source. A module from anywhere else, or
  // with an empty URL, gets the text that names the module alone.
  const std::u16string_view scheme = source.view(URL::Scheme);
  WString text;
  if (!scheme.empty() && (scheme == u"file" || scheme == u"sfile")) {
    const WString shown = source.securePresentation();
    // The text behind each key must take the arguments that its action passes: with a source, the
    // module's name, the source and then the subject, if there is one; without a source, the same
    // less the second.
    text = subject ? format_own_wstring(texts.withSource, context.moduleName.c_str(), shown.c_str(), subject->c_str())
                   : format_own_wstring(texts.withSource, context.moduleName.c_str(), shown.c_str());
  } else {
    text = subject ? format_own_wstring(texts.withoutSource, context.moduleName.c_str(), subject->c_str())
                   : format_own_wstring(texts.withoutSource, context.moduleName.c_str());
  }
  // The result changes only once the text is built, so a failure in formatting leaves it as it
  // was. The exception is stored, not thrown: the guard may still let the action go on.
  result.allowed = false;
  result.refusal = InteractiveSecurityException(context.moduleIdentity, texts.action, std::move(text));
}

class StrictChecker final : public ImplementsOwned<StrictChecker, IUnsafeOperationChecker> {
 public:
  void checkModuleLoad(const ExecModuleSecurityContext& module, CheckResult& result) override {
    // Judges the context that the caller passes in; the other checks judge the context of the
    // running thread.
    check(module, kModuleLoad, nullptr, result);
  }

  void checkAttachBinary(const WString& binary, CheckResult& result) override {
    // The condition is spelled out here because check() stops at an unguarded context before it
    // reaches permitted(). With the operands in that order, the host would not be asked about
    // unguarded code.
    const ExecModuleSecurityContext context = own_context();
    // The host hears of every attachment, guarded or not.
    if (permitted(context, kAttachBinary.action) || !context.isGuarded()) return allow(result);
    refuse(context, kAttachBinary, &binary, result);
  }

  void checkOSExecute(const WString& command, CheckResult& result) override {
    check(own_context(), kOSExecute, &command, result);
  }

  void checkUserManagement(CheckResult& result) override { check(own_context(), kUserManagement, nullptr, result); }

 private:
  // Replaces the whole result, so a refusal left from an earlier check doesn't linger. This relies
  // on a default CheckResult meaning "allowed".
  static void allow(CheckResult& result) { result = CheckResult{}; }

  static void check(const ExecModuleSecurityContext& context, const ActionTexts& texts, const WString* subject,
                    CheckResult& result) {
    if (!context.isGuarded() || permitted(context, texts.action)) return allow(result);
    refuse(context, texts, subject, result);
  }
};

// Used when protection is off or the host text matches a pattern. It looks at no context and asks
// no permissions service.
class PermissiveChecker final : public ImplementsOwned<PermissiveChecker, IUnsafeOperationChecker> {
 public:
  void checkModuleLoad(const ExecModuleSecurityContext&, CheckResult& result) override { result = CheckResult{}; }
  void checkAttachBinary(const WString&, CheckResult& result) override { result = CheckResult{}; }
  void checkOSExecute(const WString&, CheckResult& result) override { result = CheckResult{}; }
  void checkUserManagement(CheckResult& result) override { result = CheckResult{}; }
};

/// The patterns of the host texts that go unguarded, read from "conf.cfg" at the first check and again once the
/// interval has passed. Any thread may use them.
class BypassPatterns {
 public:
  bool match(const WString& hostText) {
    // Matches share the lock and run side by side; they wait only while refresh() puts new
    // patterns in.
    SharedLock hold(mutex_);
    for (const WString& pattern : patterns_) {
      // The try stands inside the loop so that a malformed pattern is logged and passed over, and
      // the patterns after it are still tried. Such a pattern is logged again at each match that
      // reaches it.
      try {
        if (matches_pattern(pattern, hostText, kRegexCaseInsensitive)) return true;
      } catch (const RegexException& failure) {
        write_exception_to_techlog(failure);
      }
    }
    return false;
  }

  void refresh() {
    // The difference is taken in unsigned 32-bit arithmetic: with a last read at 4294967000 and a
    // clock that has wrapped to 500, it is 796, not a huge or negative number.
    const uint32_t now = get_milliseconds();
    // Elapsed time, which the wrapping of the clock doesn't upset.
    if (read_.load(std::memory_order_acquire) && now - lastRead_.load(std::memory_order_relaxed) < kRefreshInterval) {
      return;
    }
    // Stored before the slow read: once there are patterns, threads that arrive meanwhile go on
    // with the old ones instead of reading the file too. Before the first read is complete read_
    // is still false, and each thread that arrives reads the file itself.
    lastRead_.store(now, std::memory_order_relaxed);
    const WString value = get_config_file_data(kPropConfFileName, kBypassKey, current_process());
    // Filled outside the lock, which is then held only for the move into patterns_.
    halvo::Vector<WString> pieces;
    const std::u16string_view rest = trim_view(value);
    for (size_t start = 0;;) {
      const size_t end = rest.find(u';', start);
      // For "ab;cd" the first piece has start 0 and end 2. The second starts at 3 with end at
      // npos, and substr() limits the overlong length to what is left, "cd". Only the value as a
      // whole was trimmed, so blanks next to a semicolon stay in the pieces.
      pieces.emplace_back(rest.substr(start, end - start));
      if (end == std::u16string_view::npos) break;
      start = end + 1;
    }
    {
      ExclusiveLock hold(mutex_);
      patterns_ = std::move(pieces);
    }
    // Set last, and paired with the acquire load above: a thread that sees true may skip the read
    // because patterns have been stored. If the first read throws, the flag stays false and the
    // next check tries again.
    read_.store(true, std::memory_order_release);
  }

 private:
  // Guards patterns_ alone; the two atomics are used without it.
  RWMutex mutex_;
  halvo::Vector<WString> patterns_;
  // The initial 0 is no time of a read; read_ tells whether there has been one.
  std::atomic<uint32_t> lastRead_ = 0;
  std::atomic<bool> read_ = false;
};

StrictChecker& strict_checker() {
  static StrictChecker checker;
  return checker;
}

PermissiveChecker& permissive_checker() {
  static PermissiveChecker checker;
  return checker;
}

// One set for all callers, so the refresh interval is counted once and not for each thread.
BypassPatterns& bypass_patterns() {
  static BypassPatterns patterns;
  return patterns;
}

// The choice is made anew at every check, so a change of the settings works from the next check
// on. The patterns must be refreshed before match(), which never reads the file itself; with
// protection off, the file isn't touched.
IUnsafeOperationChecker& choose_checker() {
  IUnsafeProtectionSettings::State state;
  if (IUnsafeProtectionSettings* settings = current_service<IUnsafeProtectionSettings>()) settings->getState(state);
  if (!state.enabled) return permissive_checker();
  BypassPatterns& patterns = bypass_patterns();
  patterns.refresh();
  // An empty host text is never matched, so even a pattern that accepts everything doesn't lift
  // the protection from it.
  if (!state.hostText.empty() && patterns.match(state.hostText)) return permissive_checker();
  return strict_checker();
}

class UnsafeOperationCheckerService final
    : public ImplementsAggregatable<UnsafeOperationCheckerService, IUnsafeOperationChecker> {
 public:
  void checkModuleLoad(const ExecModuleSecurityContext& module, CheckResult& result) override {
    choose_checker().checkModuleLoad(module, result);
  }
  void checkAttachBinary(const WString& binary, CheckResult& result) override {
    choose_checker().checkAttachBinary(binary, result);
  }
  void checkOSExecute(const WString& command, CheckResult& result) override {
    choose_checker().checkOSExecute(command, result);
  }
  void checkUserManagement(CheckResult& result) override { choose_checker().checkUserManagement(result); }
};

// Turns verdicts into control flow: a method that returns lets the action go on, and a refusal
// leaves it as an exception. It has to be called before the action is carried out.
class UnsafeOperationGuard final : public ImplementsAggregatable<UnsafeOperationGuard, IUnsafeOperationGuard> {
 public:
  void checkModuleLoad(const ExecModuleSecurityContext& module) override {
    guard([&](IUnsafeOperationChecker& checker, CheckResult& result) { checker.checkModuleLoad(module, result); });
  }
  void checkAttachBinary(const WString& binary) override {
    guard([&](IUnsafeOperationChecker& checker, CheckResult& result) { checker.checkAttachBinary(binary, result); });
  }
  void checkOSExecute(const WString& command) override {
    guard([&](IUnsafeOperationChecker& checker, CheckResult& result) { checker.checkOSExecute(command, result); });
  }
  void checkUserManagement() override {
    guard([](IUnsafeOperationChecker& checker, CheckResult& result) { checker.checkUserManagement(result); });
  }

 private:
  static void guard(auto check) {
    IUnsafeOperationChecker* checker = current_service<IUnsafeOperationChecker>();
    CheckResult result;
    // Without a registered checker service the choice is made directly, so the check takes place
    // either way.
    check(checker ? *checker : choose_checker(), result);
    if (result.allowed) return;
    IUnsafeOperationSecondChance* secondChance = current_service<IUnsafeOperationSecondChance>();
    if (!secondChance) throw result.refusal;
    switch (secondChance->ask(result.refusal)) {
      case kSecondChanceRefuse:
        throw result.refusal;
      case kSecondChanceStop:
        // The refusal itself is dropped here: this exception carries a fixed text, without the
        // module identity or the action.
        throw ContextException(load_own_wstring("IDS_INTERACTIVE_SECURITY_SECOND_CHANCE_EXP"));
      // Any other answer lets the action go on, so a new answer that is meant to refuse needs a
      // case of its own.
      default:
        return;
    }
  }
};

const ExceptionClass<InteractiveSecurityException> kInteractiveSecurityExceptionClass;
const ServiceEntry<UnsafeOperationCheckerService, IUnsafeOperationChecker> kCheckerServiceClass{
    kUnsafeOperationCheckerServiceClsid};
const ServiceEntry<UnsafeOperationGuard, IUnsafeOperationGuard> kGuardClass{kUnsafeOperationGuardClsid};

}  // namespace

InteractiveSecurityException::InteractiveSecurityException(CString moduleIdentity, UnsafeAction action, WString descr,
                                                           const Categories& categories)
    : ExceptionOf(std::move(descr), nullptr, kNullGuid, categories),
      moduleIdentity_(std::move(moduleIdentity)),
      action_(action),
      madeByCheck_(true) {}

// deserialize() must name the same fields in the same order, with the identity as a wide string
// and the action as a 64-bit number.
void InteractiveSecurityException::serialize(IOutPersistenceStorage* storage) const {
  put_exception_record(storage, *this, widen(moduleIdentity_), static_cast<uint64_t>(action_), madeByCheck_);
}

void InteractiveSecurityException::deserialize(IInPersistenceStorage* storage) {
  // The stored types of these two differ from the members', so they come in through locals. If
  // reading throws, moduleIdentity_ and action_ keep their old values.
  WString identity;
  uint64_t action = 0;
  get_exception_record(storage, *this, identity, action, madeByCheck_);
  moduleIdentity_ = narrow(identity);
  action_ = static_cast<UnsafeAction>(action);
}

}  // namespace vorn
