/*
 * Presents the result of a search in a real folder as one below an alias. URLs are translated in
 * both directions: the found one into its "sfile" form on the way out, and one to be compared into
 * its "file" form on the way in. Sizes, attributes and times pass through, and each setter first
 * checks whether the current entry may be written.
 */
#include "files/schemes/aliased_status.h"

#include <utility>

#include <vorn/calendar/date.h>

#include "files/schemes/alias_paths.h"

namespace vorn {
namespace {

class AliasedStatus final : public Implements<AliasedStatus, IFileStat, IFileStatMatch, IFileStatTimes> {
 public:
  AliasedStatus(InterfacePtr<IFileStat> found, AliasRecord record, InterfacePtr<SafeFileScheme> scheme)
      : found_(std::move(found)), record_(std::move(record)), scheme_(std::move(scheme)) {}

  URL url() override { return alias_url_of(found_->url(), record_); }
  // The given URL is looked up through the scheme and not in the status's own record, since it
  // needn't lie under the same alias.
  bool describes(const URL& url) override { return match_->describes(scheme_->recordOf(url).fileURL); }
  bool next() override { return found_->next(); }

  uint64_t size() override { return found_->size(); }
  uint32_t attributes() override { return found_->attributes(); }
  Date creationTime() override { return found_->creationTime(); }
  Date modificationTime() override { return found_->modificationTime(); }
  Date creationTimeUTC() override { return times_->creationTimeUTC(); }
  Date modificationTimeUTC() override { return times_->modificationTimeUTC(); }
  Date creationTimeLocal() override { return times_->creationTimeLocal(); }
  Date modificationTimeLocal() override { return times_->modificationTimeLocal(); }

  // Here and in the setters below, a refusal returns false before the file is touched.
  bool setAttributes(uint32_t attributes) override { return mayWrite() && found_->setAttributes(attributes); }
  bool setCreationTime(const Date& time) override { return mayWrite() && found_->setCreationTime(time); }
  bool setModificationTime(const Date& time) override { return mayWrite() && found_->setModificationTime(time); }
  bool setCreationTimeUTC(const Date& time) override { return mayWrite() && times_->setCreationTimeUTC(time); }
  bool setModificationTimeUTC(const Date& time) override { return mayWrite() && times_->setModificationTimeUTC(time); }
  bool setCreationTimeLocal(const Date& time) override { return mayWrite() && times_->setCreationTimeLocal(time); }
  bool setModificationTimeLocal(const Date& time) override {
    return mayWrite() && times_->setModificationTimeLocal(time);
  }

 private:
  /// A search reports ".." too, and links, either of which may lead out of the alias.
  bool mayWrite() const {
    // The flag comes first, so links are resolved only where writing is allowed at all. Follow
    // judges a link by its target. The answer can't be kept between calls, because next moves on
    // to another entry.
    return record_.writeAllowed && stays_in_alias(found_->url(), record_, platform::Links::Follow);
  }

  const InterfacePtr<IFileStat> found_;
  // This interface and the next are used without a test for null, so the result passed in has to
  // offer both.
  const InterfacePtr<IFileStatMatch> match_ = query<IFileStatMatch>(found_);
  const InterfacePtr<IFileStatTimes> times_ = query<IFileStatTimes>(found_);
  const AliasRecord record_;
  const InterfacePtr<SafeFileScheme> scheme_;
};

}  // namespace

InterfacePtr<IFileStat> create_aliased_status(InterfacePtr<IFileStat> found, AliasRecord record,
                                              InterfacePtr<SafeFileScheme> scheme) {
  return make<AliasedStatus>(std::move(found), std::move(record), std::move(scheme));
}

}  // namespace vorn
