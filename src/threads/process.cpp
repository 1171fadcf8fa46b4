#include <utility>

#include <vorn/scom/events.h>
#include <vorn/scom/scom_process.h>
#include <vorn/threads/process.h>

#include "threads/slots.h"
#include "threads/thread_group.h"

namespace vorn {
namespace {

void announce_end() {
  if (IEventService* events = current_event_service()) events->fire(kProcessEndEvent, nullptr, current_process());
}

void announce_end_nothrow() noexcept {
  try {
    announce_end();
  } catch (...) {
    // The caller has nobody to tell, and a recipient's failure must not keep the process from ending.
  }
}

}  // namespace

Process::Process(SCOM_Module* module) : module_(module), threads_(std::make_shared<ThreadGroup>()) {}

Process::~Process() {
  if (!data_) return;
  while (outer_.size() > 1) restoreOuter();
  announce_end_nothrow();
  endThreads();
  releaseProcess();
}

void Process::init(SCOM_ProcessData* data) {
  if (data_ && data_ != data) throw ProcessInitException();

  CountedPtr<SCOM_ProcessData> installed = data ? CountedPtr(data) : CountedPtr<SCOM_ProcessData>::make();
  outer_.push_back({threadSlots.thread, threadSlots.process});
  data_ = std::move(installed);
  rootProcess_ = this;
  threadSlots.thread = this;
  threadSlots.process = data_->process();

  if (!data) data_->populate(module_);
  threads_->open();
}

void Process::term() {
  if (!leaveLevel()) return;
  announce_end();
  endThreads();
  releaseProcess();
}

void Process::shutdown() noexcept {
  if (!leaveLevel()) return;
  announce_end_nothrow();
  endThreads();
  data_->shutdown();
  destroyThreadState();
  data_->releaseComponentLoader();
  releaseProcess();
}

bool Process::leaveLevel() noexcept {
  if (outer_.size() <= 1) return static_cast<bool>(data_);
  restoreOuter();
  return false;
}

void Process::endThreads() {
  threads_->close();
  threads_->awaitEnd();
}

void Process::releaseProcess() noexcept {
  data_.reset();
  rootProcess_ = nullptr;
  restoreOuter();
}

void Process::restoreOuter() noexcept {
  threadSlots.thread = outer_.back().thread;
  threadSlots.process = outer_.back().process;
  outer_.pop_back();
}

void Process::doStart() {
  State expected = kNew;
  if (current_process() || !state_.compare_exchange_strong(expected, kRunning)) return;

  try {
    init();
    state_ = runAndCatch();  // Before the wait for the threads, which may be watching for it.
    term();
  } catch (...) {
    leave(kEndedEarly);
    throw;
  }
  leave(state_);
}

ProcessThread::ProcessThread(SCOM_ProcessData* data) : servedData_(data) { threads_->open(); }

ProcessThread::~ProcessThread() {
  if (servedData_) {
    endShareOfProcess();
  } else {
    endThreads();  // They point at this object.
  }

  // A runner drops its thread with the process still current, and nothing keeps that process alive any more.
  if (threadSlots.thread == this) threadSlots.process = nullptr;
}

void ProcessThread::endShareOfProcess() {
  threads_->close();

  // The destroying thread may be anywhere, so it enters the process first.
  Process visitor;
  visitor.init(servedData_.get());
  servedData_.reset();
  announce_end_nothrow();
  visitor.endThreads();
  endThreads();
  destroyThreadState();
  visitor.releaseProcess();
}

void ProcessThread::doStart() { startForOwnProcess(Schedule::Once); }

void ProcessThread::doStartTimer() { startForOwnProcess(Schedule::Timer); }

void ProcessThread::startForOwnProcess(Schedule schedule) {
  SharedPtr<Thread> self;  // Outlasts the lock: the body may be over before this call is.
  const ExclusiveLock lock(mutex_);
  if (state_ != kNew) return;
  if (!servedData_) {
    refuse();
    return;
  }
  self = this;
  becomeRunning(this);
  handToRunner(servedData_->process(), schedule);
}

void ProcessThread::releaseProcessData() noexcept { servedData_.reset(); }

}  // namespace vorn
