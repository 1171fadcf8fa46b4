/*
 * Connects SCOM_ProcessData, which owns the SCOM_ProcessImpl, and a set of free functions to that
 * implementation. Functions that work on the current process do nothing, or return null or a
 * default, when the thread has none.
 */
#include <vorn/scom/process_data.h>
#include <vorn/threads/current.h>

#include "scom/process_impl.h"

namespace vorn {
namespace {

SCOM_ProcessImpl* current_impl() noexcept { return SCOM_ProcessImpl::of(current_process()); }

}  // namespace

SCOM_ProcessData::SCOM_ProcessData() : impl_(std::make_unique<SCOM_ProcessImpl>(*this)) {}

SCOM_ProcessData::~SCOM_ProcessData() { releaseComponentLoader(); }

SCOM_Process* SCOM_ProcessData::process() const noexcept { return impl_.get(); }

SCOM_ClassRegistrar* SCOM_ProcessData::registrar() const noexcept { return impl_.get(); }

void SCOM_ProcessData::shutdown() noexcept { impl_->shutdown(); }

void SCOM_ProcessData::releaseComponentLoader() noexcept {
  // Must come first, because shutting down still needs the loader to detach the libraries. After
  // an earlier shutdown() this call returns at once.
  impl_->shutdown();
  impl_->releaseComponentLoader();
}

SCOM_ProcessData* current_process_data() noexcept {
  SCOM_ProcessImpl* process = current_impl();
  return process ? &process->owner() : nullptr;
}

void revoke_SCOM_class(const GUID& clsid) {
  if (SCOM_ProcessImpl* process = current_impl()) process->revokeClass(clsid);
}

void rewrite_SCOM_class_factory(const GUID& clsid, IClassFactory* factory) {
  if (SCOM_ProcessImpl* process = current_impl()) process->rewriteFactory(clsid, factory);
}

// While the caller keeps the result, the loader isn't destroyed and so doesn't free its libraries,
// even after the process has dropped its own reference.
std::shared_ptr<void> hold_component_libraries(SCOM_Process* process) noexcept {
  return process ? SCOM_ProcessImpl::of(process)->componentLoader() : nullptr;
}

std::optional<LoadedModule> find_loaded_module(uintptr_t address) {
  SCOM_ProcessImpl* process = current_impl();
  // This copy keeps the loader alive during the search if another thread releases it.
  const auto loader = process ? process->componentLoader() : nullptr;
  return loader ? loader->findModule(address) : std::nullopt;
}

int32_t compatibility_version(SCOM_Process* process) noexcept {
  return process ? SCOM_ProcessImpl::of(process)->compatibilityVersion() : kDefaultCompatibilityVersion;
}

int32_t compatibility_version() noexcept { return compatibility_version(current_process()); }

void set_compatibility_version(SCOM_Process& process, int32_t version) noexcept {
  SCOM_ProcessImpl::of(&process)->setCompatibilityVersion(version);
}

}  // namespace vorn
