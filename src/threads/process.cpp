#include <utility>

#include <vorn/scom/events.h>
#include <vorn/scom/scom_process.h>
#include <vorn/threads/process.h>

#include "threads/slots.h"
#include "threads/thread_group.h"

namespace vorn {

Process::Process(SCOM_Module* module) : module_(module), threads_(std::make_shared<ThreadGroup>()) {}

Process::~Process() {
  while (data_) term();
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
  endThreads();
  releaseProcess();
}

void Process::shutdown() noexcept {
  if (!leaveLevel()) return;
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
  if (IEventService* events = current_event_service()) events->fire(kProcessEndEvent, nullptr, current_process());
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

  State outcome = kEndedEarly;
  try {
    init();
    outcome = runAndCatch();
    term();
  } catch (...) {
    leave(kEndedEarly);
    throw;
  }
  leave(outcome);
}

ProcessThread::ProcessThread(SCOM_ProcessData* data) : servedData_(data) { threads_->open(); }

ProcessThread::~ProcessThread() {
  threads_->close();
  if (!servedData_) {
    threads_->awaitEnd();  // They point at this object.
    return;
  }

  // The destroying thread may be anywhere, so it enters the process in order to end this object's share of it.
  Process visitor;
  visitor.init(servedData_.get());
  servedData_.reset();
  visitor.endThreads();
  threads_->awaitEnd();
  visitor.releaseProcess();
}

void ProcessThread::doStart() { startForOwnProcess(Schedule::kOnce); }

void ProcessThread::doStartTimer() { startForOwnProcess(Schedule::kTimer); }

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
