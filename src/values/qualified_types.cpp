/*
 * Keeps a sorted set of type GUIDs, with the qualifiers of those types, in a reference-counted
 * record. Changes go through edit(), which first gives this object a record of its own, so copies
 * that share one aren't affected. Lookups rely on the order of the types, which insertion and
 * union both keep.
 */
#include <algorithm>
#include <iterator>

#include <tsu/immortal.h>
#include <vorn/values/primitives.h>
#include <vorn/values/qualified_types.h>

namespace vorn {
namespace {

template <class Record>
constinit const tsu::Immortal<Record> kEmptyRecord;

}  // namespace

constinit const QualifiedTypes::Record& QualifiedTypes::kEmpty = *kEmptyRecord<Record>;

void QualifiedTypes::Record::forgetDomain() noexcept {
  // The exchange hands the old pointer to a single caller, so the cache's reference is released
  // once.
  if (Record* old = domain.exchange(nullptr)) IntrusiveRefcount<Record>::release(old);
}

QualifiedTypes::Record& QualifiedTypes::edit() {
  if (record_ && record_->refcount() == 1) {
    // The cached domain was resolved from the contents that are about to change.
    record_->forgetDomain();
  } else {
    record_ = SharedPtr<Record>::make(record());
  }
  return *record_;
}

bool QualifiedTypes::holds(const GUID& type) const noexcept {
  // Nearly every set is so small that a scan beats a search.
  constexpr size_t kMaxScanned = 8;
  return size() <= kMaxScanned ? std::find(begin(), end(), type) != end() : std::binary_search(begin(), end(), type);
}

void QualifiedTypes::insert(const GUID& type) {
  // Tested before edit(), so that a duplicate doesn't copy a shared record.
  if (holds(type)) return;
  auto& types = edit().types;
  types.insert(std::ranges::lower_bound(types, type), type);
}

void QualifiedTypes::foldQualifiers(const QualifiedTypes& source, const GUID& type) {
  const auto fold = [&]<class Q>(Q Qualifiers::*member) {
    // A copy, because edit() may replace the record that `source` shares.
    const Q theirs = source.record().qualifiers.*member;
    Q& ours = edit().qualifiers.*member;
    ours = holds(type) ? Q::merge(ours, theirs) : theirs;
  };
  if (type == kNumberTypeId) fold(&Qualifiers::numeric);
  if (type == kStringTypeId) fold(&Qualifiers::string);
  if (type == kDateTypeId) fold(&Qualifiers::date);
  if (type == kBinaryDataTypeId) fold(&Qualifiers::binary);
}

void QualifiedTypes::unite(const QualifiedTypes& other) {
  halvo::Vector<GUID> united;
  std::ranges::set_union(*this, other, std::back_inserter(united));
  edit();
  // Folding comes before the new types move in: holds() must still see the old set to choose
  // between merging and copying.
  for (const GUID& type : other) foldQualifiers(other, type);
  record_->types = std::move(united);
}

}  // namespace vorn
