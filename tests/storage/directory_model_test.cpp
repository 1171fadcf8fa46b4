#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include <tsu/utf8.h>
#include <vorn/errors/exception.h>
#include <vorn/errors/file_exception.h>
#include <vorn/storage/storage_exception.h>
#include <vorn/storage/storage_scheme.h>
#include <vorn/text/compare.h>

#include "storage_fixture.h"
#include "support/clocks.h"

// A model of compound storages, written from the rules of the format and of the storage handle alone, and driven beside
// the library over seeded random sequences.

namespace vorn::test {
namespace {

struct NoCase {
  bool operator()(const WString& a, const WString& b) const { return compare_nocase(a, b) < 0; }
};

/// A storage format as a handle serves it: whether kStorageUnbuffered gives the bare element, and whether a prefix
/// comes first.
struct Format {
  const char* name;
  GUID clsid;
  bool unbufferedBit;
  bool prefixed;
};

constexpr Format kFormats[] = {
    {"oxstg", kStorage32FileClsid, false, false},
    {"oxstg64", kStorage64FileClsid, true, false},
    {"oxstg32-64", kStorage3264FileClsid, true, true},
};

/// The prefix of every "oxstg32-64" storage here.
constexpr std::string_view kPrefix = "PFX";

char16_t upper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c; }

/// The name mask: one pass from the left without backtracking; a '*' stops at the name's last '.', and one mask
/// character beyond the end of the name is forgiven.
bool mask_matches(std::u16string_view name, std::u16string_view mask) {
  const size_t lastDot = name.rfind(u'.');
  size_t i = 0;
  size_t k = 0;
  while (k < mask.size() && i < name.size()) {
    const char16_t m = mask[k];
    if (m == u'*') {
      k + 1 < mask.size() && i == lastDot ? ++k : ++i;
    } else if (m == u'?' || (m == u'.' ? name[i] == u'.' : upper(m) == upper(name[i]))) {
      ++i;
      ++k;
    } else {
      return false;
    }
  }
  if (i < name.size()) return false;
  if (mask.size() - k <= 1) return true;
  const std::u16string_view rest = mask.substr(k + 1);
  return rest == u".*" || rest == u"*";
}

bool has_wildcards(std::u16string_view mask) { return mask.find_first_of(u"*?") != std::u16string_view::npos; }

struct ModelStorage;

/// An element holds bytes, or a storage of its own.
struct ModelElement {
  WString name;
  std::string bytes;
  std::shared_ptr<ModelStorage> storage;
};

/// The elements of one storage, in the order of their names: every storage here is made empty, so it stays sorted.
struct ModelStorage {
  const Format* format = &kFormats[1];
  /// Whether its streams take byte-range locks: a storage in a disk file does, one in an element doesn't.
  bool locks = true;
  std::map<WString, ModelElement, NoCase> elements;

  ModelElement* find(const WString& name) {
    const auto it = elements.find(name);
    return it == elements.end() ? nullptr : &it->second;
  }

  /// What list() gives for a mask: a mask without wildcards names one element in its own case; one with a literal
  /// prefix walks from the prefix while names begin with it, so a name shorter than the prefix that the mask forgives
  /// is not listed.
  std::vector<const ModelElement*> matching(std::u16string_view mask) const {
    const std::u16string_view prefix = mask.substr(0, std::min(mask.find_first_of(u"*?"), mask.size()));
    std::vector<const ModelElement*> result;
    for (const auto& [name, element] : elements) {
      const bool listed = !has_wildcards(mask) ? compare_nocase(name, mask) == 0
                                               : name.size() >= prefix.size() &&
                                                     compare_nocase(name.substr(0, prefix.size()), prefix) == 0 &&
                                                     mask_matches(name, mask);
      if (listed) result.push_back(&element);
    }
    return result;
  }

  /// Removes what a mask matches, or the element it names, but the busy ones; true when one was busy.
  bool remove(std::u16string_view mask, const std::function<bool(const WString&)>& busy) {
    bool refused = false;
    std::erase_if(elements, [&](const auto& element) {
      const bool matches =
          has_wildcards(mask) ? mask_matches(element.first, mask) : compare_nocase(element.first, mask) == 0;
      if (!matches) return false;
      refused = refused || busy(element.first);
      return !busy(element.first);
    });
    return refused;
  }

  void rename(const WString& from, const WString& to) {
    auto node = elements.extract(from);
    node.key() = to;
    node.mapped().name = to;
    elements.insert(std::move(node));
  }
};

/// A stream that the model has open on an element of the storage at `level`.
struct ModelStream {
  size_t level;
  WString name;
  uint32_t mode;
  bool buffered;
  uint64_t position = 0;

  bool reads() const { return mode & kOpenRead; }
  bool writes() const { return mode & kOpenWrite; }
};

/// What an operation ends with: done, or the class and code of what it raised.
struct Outcome {
  enum Kind { Done, File, Storage } kind = Done;
  int32_t code = 0;

  bool operator==(const Outcome&) const = default;
  static Outcome file(FileError error) { return {File, static_cast<int32_t>(error)}; }
  static Outcome storage(StorageError error) { return {Storage, static_cast<int32_t>(error)}; }
};

std::string describe(const Outcome& outcome) {
  static constexpr const char* kKinds[] = {"done", "FileException", "StorageException"};
  return std::string(kKinds[outcome.kind]) + (outcome.kind == Outcome::Done ? "" : " " + std::to_string(outcome.code));
}

template <class Action>
Outcome outcome_of(Action action) {
  try {
    action();
    return {};
  } catch (const FileException& e) {
    return Outcome::file(e.reason());
  } catch (const StorageException& e) {
    return Outcome::storage(e.reason());
  }
}

// What the header of the storage handle documents as refused, in one place. Each gives the refusal, or Done.
namespace refusals {

/// Sharing-state bits: 8 someone reads, 16 someone writes, 0x100 nobody denies reading, 0x200 nobody denies writing.
uint32_t state_of(const std::vector<ModelStream>& streams) {
  uint32_t state = kShareReadWrite;
  for (const ModelStream& stream : streams) {
    if (stream.reads()) state |= kOpenRead;
    if (stream.writes()) state |= kOpenWrite;
    if (!(stream.mode & kShareRead)) state &= ~uint32_t{kShareRead};
    if (!(stream.mode & kShareWrite)) state &= ~uint32_t{kShareWrite};
  }
  return state;
}

bool sharing_refused(uint32_t request, uint32_t state) {
  return !(request & kOpenReadWrite) || ((request & kOpenRead) && !(state & kShareRead)) ||
         ((request & kOpenWrite) && !(state & kShareWrite)) || (!(request & kShareRead) && (state & kOpenRead)) ||
         (!(request & kShareWrite) && (state & kOpenWrite));
}

/// The lock groups that a new stream asks for: every group when it is the element's first, else the groups that it
/// is the first of its kind in. 0x300 asks for nothing.
uint32_t lock_mask(const std::vector<ModelStream>& open, uint32_t mode) {
  if (open.empty()) return mode | 0x1000;
  uint32_t mask = kShareReadWrite;
  const auto first = [&](auto has) { return std::ranges::none_of(open, has); };
  if ((mode & kOpenRead) && first([](const ModelStream& s) { return s.reads(); })) mask |= kOpenRead;
  if ((mode & kOpenWrite) && first([](const ModelStream& s) { return s.writes(); })) mask |= kOpenWrite;
  if (!(mode & kShareRead) && first([](const ModelStream& s) { return !(s.mode & kShareRead); })) mask &= ~kShareRead;
  if (!(mode & kShareWrite) && first([](const ModelStream& s) { return !(s.mode & kShareWrite); })) {
    mask &= ~kShareWrite;
  }
  return mask;
}

/// A missing element: kOpenRead and kOpenReadWrite find nothing; the modes that write create it; others are refused.
Outcome create(uint32_t mode) {
  switch (mode & (kOpenReadWrite | kOpenKeep | kOpenTruncate)) {
    case kOpenRead:
    case kOpenReadWrite:
      return Outcome::file(FileError::FileNotFound);
    case kOpenWrite:
    case kOpenWrite | kOpenKeep:
    case kOpenWrite | kOpenTruncate:
    case kOpenReadWrite | kOpenKeep:
    case kOpenReadWrite | kOpenTruncate:
      return {};
    default:
      return Outcome::file(FileError::Failure);
  }
}

/// An existing element opens with any mode but one that empties it without writing. The streams of an element share
/// it as their share bits allow; where the storage takes locks, a stream checks the groups that it asks for against
/// every holder, its own process's streams included.
Outcome open(bool exists, bool locks, const std::vector<ModelStream>& others, uint32_t mode) {
  if (!exists) return create(mode);
  if ((mode & kOpenTruncate) && !(mode & kOpenWrite)) return Outcome::file(FileError::Access);
  const uint32_t state = state_of(others);
  if (!others.empty() && sharing_refused(mode, state)) return Outcome::file(FileError::Sharing);
  const uint32_t mask = lock_mask(others, mode);
  if (locks && mask != kShareReadWrite && sharing_refused(mask, state)) return Outcome::file(FileError::Sharing);
  return {};
}

Outcome read(const ModelStream& stream) { return stream.reads() ? Outcome{} : Outcome::file(FileError::Access); }

/// A write or a cut needs kOpenWrite, whatever stands in front of the element.
Outcome write(const ModelStream& stream) { return stream.writes() ? Outcome{} : Outcome::file(FileError::Access); }

/// kOpenWrite alone without a share bit can only append: a write where the element holds bytes is not promised.
bool promised(const ModelStream& stream, uint64_t length) {
  return !(stream.buffered && stream.writes() && !stream.reads()) || stream.position >= length;
}

/// An element that a stream of this process holds, or another process's, stays: the first raises Access.
Outcome remove(bool busy) { return busy ? Outcome::file(FileError::Access) : Outcome{}; }

Outcome rename(bool exists, bool targetExists, bool busy) {
  if (!exists) return Outcome::storage(StorageError::FileNotFound);
  if (targetExists) return Outcome::storage(StorageError::IsDestination);
  return busy ? Outcome::file(FileError::Access) : Outcome{};
}

/// The second handle reads with kOpenRead | kShareReadWrite: a stream that doesn't share reading keeps it out, where
/// the locks tell it.
Outcome secondRead(bool locks, const std::vector<ModelStream>& holders) {
  const bool denied = std::ranges::any_of(holders, [](const ModelStream& s) { return !(s.mode & kShareRead); });
  return locks && denied ? Outcome::file(FileError::Sharing) : Outcome{};
}

}  // namespace refusals

/// The library beside the model: a storage in a disk file, storages nested in its elements down to three more levels,
/// streams on their elements, and a second handle on the file that walks it after every step.
class Driver {
 public:
  static constexpr size_t kLevels = 4;

  Driver(const Format& format, uint32_t seed, std::function<InterfacePtr<IFileEx>()> host, URL hostURL, URL prefix)
      : random_(seed), host_(std::move(host)), hostURL_(std::move(hostURL)), prefix_(std::move(prefix)) {
    levels_.push_back({std::make_shared<ModelStorage>(ModelStorage{&format, true, {}}), handleOf(format), host_()});
    levels_[0].handle->create(levels_[0].host.get(), kStorageCreate, 64);
    second_ = handleOf(format);
    second_->open(hostURL_.content(), kOpenRead | kShareReadWrite);
  }

  ~Driver() { closeFrom(0); }

  /// One random step, then the walk of the second handle: the first disagreement with the model, or nothing.
  std::string step() {
    static constexpr std::pair<int, std::string (Driver::*)()> kSteps[] = {
        {20, &Driver::openStream}, {9, &Driver::closeStream}, {12, &Driver::read},        {15, &Driver::write},
        {8, &Driver::seek},        {4, &Driver::cut},         {3, &Driver::flush},        {7, &Driver::list},
        {5, &Driver::remove},      {5, &Driver::rename},      {5, &Driver::nest},         {3, &Driver::closeLevel},
        {1, &Driver::reopen},      {2, &Driver::copy},        {1, &Driver::failedCreate},
    };
    int total = 0;
    for (const auto& step : kSteps) total += step.first;
    int pick = static_cast<int>(random_() % total);
    for (const auto& [weight, action] : kSteps) {
      if ((pick -= weight) >= 0) continue;
      if (std::string difference = (this->*action)(); !difference.empty()) return difference;
      break;
    }
    return walk();
  }

  /// The steps done so far, the latest last.
  const std::vector<std::string>& trace() const { return trace_; }

 private:
  struct Level {
    std::shared_ptr<ModelStorage> model;
    InterfacePtr<IStorageFile> handle;
    /// The disk file, or the stream on the element of the level above that holds the storage.
    InterfacePtr<IFileEx> host;
    WString element;
    uint32_t elementMode = 0;
  };

  struct Stream {
    ModelStream model;
    InterfacePtr<IFileEx> file;
  };

  InterfacePtr<IStorageFile> handleOf(const Format& format) const {
    auto handle = create_instance<IStorageFile>(format.clsid);
    if (format.prefixed) query<IStoragePrefix>(handle)->setPrefixURL(prefix_);
    return handle;
  }

  // Random choices: few names, so that they meet; modes of every kind; small writes and a few past a buffer.
  WString name() {
    static constexpr const char16_t* kNames[] = {u"a", u"A", u"b", u"ab", u"aB", u"abc", u"a.x", u"b.x", u"c", u"cd"};
    return kNames[random_() % std::size(kNames)];
  }
  WString mask() {
    static constexpr const char16_t* kMasks[] = {u"*", u"a*", u"A*", u"?", u"??", u"*.x", u"a?", u"ab*", u"*b", u"c*"};
    return random_() % 3 == 0 ? name() : WString(kMasks[random_() % std::size(kMasks)]);
  }
  uint32_t mode() {
    static constexpr uint32_t kAccess[] = {0, kOpenRead, kOpenWrite, kOpenReadWrite, kOpenReadWrite, kOpenWrite};
    static constexpr uint32_t kDisposition[] = {0, 0, kOpenKeep, kOpenTruncate, kOpenKeep | kOpenTruncate};
    static constexpr uint32_t kShares[] = {0, 0, kShareRead, kShareWrite, kShareReadWrite};
    return kAccess[random_() % std::size(kAccess)] | kDisposition[random_() % std::size(kDisposition)] |
           kShares[random_() % std::size(kShares)] | (random_() % 4 == 0 ? kStorageUnbuffered : 0);
  }
  size_t count() {
    static constexpr size_t kScales[] = {8, 40, 700, 9000};
    return 1 + random_() % kScales[random_() % std::size(kScales)];
  }

  std::string note(std::string text) {
    trace_.push_back(std::move(text));
    return {};
  }

  static std::string name8(const WString& name) { return std::string(tsu::to_utf8(name).c_str()); }

  static std::string differ(const std::string& what, const Outcome& model, const Outcome& library) {
    if (model == library) return {};
    return what + ": the model says " + describe(model) + ", the library " + describe(library);
  }

  /// The streams of this process on an element: those opened here, and the one that holds a storage nested in it.
  std::vector<ModelStream> streamsOn(size_t level, const WString& element) const {
    std::vector<ModelStream> result;
    for (const Stream& stream : streams_) {
      if (stream.model.level == level && compare_nocase(stream.model.name, element) == 0)
        result.push_back(stream.model);
    }
    if (level + 1 < levels_.size() && compare_nocase(levels_[level + 1].element, element) == 0) {
      result.push_back({level, element, levels_[level + 1].elementMode, false});
    }
    return result;
  }

  bool busy(size_t level, const WString& element) const { return !streamsOn(level, element).empty(); }

  /// Whether the file holds what the model says an element holds: not while a buffer in front of it may hold more, and
  /// never for a storage.
  bool sizeKnown(size_t level, const ModelElement& element) const {
    if (element.storage) return false;
    return std::ranges::none_of(streamsOn(level, element.name),
                                [](const ModelStream& s) { return s.buffered && s.writes(); });
  }

  bool buffered(const Format& format, uint32_t mode) const {
    return !(mode & kShareReadWrite) && !(format.unbufferedBit && (mode & kStorageUnbuffered));
  }

  size_t anyLevel() { return random_() % levels_.size(); }

  /// Opens a stream with any mode. A stream that would write beside others, or beside which another writes, is
  /// closed at once: the model holds one content for an element, and streams see each other's blocks only as far as
  /// they have loaded them.
  std::string openStream() {
    const size_t level = anyLevel();
    Level& at = levels_[level];
    const WString element = name();
    const uint32_t request = mode();
    ModelElement* found = at.model->find(element);
    const std::vector<ModelStream> others = streamsOn(level, element);
    const Outcome expected = refusals::open(found != nullptr, at.model->locks, others, request);
    // A storage is not opened as bytes, and what others read is not cut.
    if (expected == Outcome{} && found && (found->storage || (!others.empty() && (request & kOpenTruncate)))) return {};
    note("open " + std::to_string(level) + " " + name8(element) + " mode " + std::to_string(request));
    InterfacePtr<IFile> file;
    const Outcome actual = outcome_of([&] { file = at.handle->openElement(element, request); });
    if (std::string difference = differ("open", expected, actual); !difference.empty()) return difference;
    if (actual != Outcome{}) return {};
    if (!found) found = &(at.model->elements[element] = ModelElement{element, {}, nullptr});
    if (request & kOpenTruncate) found->bytes.clear();
    ModelStream stream{level, element, request, buffered(*at.model->format, request)};
    if (request & kOpenKeep) stream.position = found->bytes.size();
    const bool sharesWriting = std::ranges::any_of(others, [](const ModelStream& s) { return s.writes(); });
    if (!others.empty() && (stream.writes() || sharesWriting)) return {};
    streams_.push_back({stream, query<IFileEx>(file)});
    return {};
  }

  Stream* anyStream() { return streams_.empty() ? nullptr : &streams_[random_() % streams_.size()]; }

  ModelElement& elementOf(const Stream& stream) { return *levels_[stream.model.level].model->find(stream.model.name); }

  std::string closeStream() {
    if (streams_.empty()) return {};
    const size_t index = random_() % streams_.size();
    note("close stream " + name8(streams_[index].model.name));
    streams_.erase(streams_.begin() + static_cast<ptrdiff_t>(index));
    return {};
  }

  std::string read() {
    Stream* stream = anyStream();
    if (!stream) return {};
    const std::string& bytes = elementOf(*stream).bytes;
    const size_t asked = count();
    note("read " + name8(stream->model.name) + " " + std::to_string(asked) + " at " +
         std::to_string(stream->model.position));
    std::string got(asked, '\0');
    size_t done = 0;
    const Outcome actual = outcome_of([&] { done = stream->file->read(got.data(), asked); });
    if (std::string difference = differ("read", refusals::read(stream->model), actual); !difference.empty()) {
      return difference;
    }
    if (actual != Outcome{}) return {};
    const uint64_t at = stream->model.position;
    const std::string expected = at < bytes.size() ? bytes.substr(at, asked) : std::string();
    stream->model.position += expected.size();
    got.resize(done);
    return got == expected ? "" : "read gave " + std::to_string(done) + " bytes for " + std::to_string(expected.size());
  }

  std::string write() {
    Stream* stream = anyStream();
    if (!stream) return {};
    std::string& bytes = elementOf(*stream).bytes;
    const Outcome expected = refusals::write(stream->model);
    if (expected == Outcome{} && !refusals::promised(stream->model, bytes.size())) return {};
    const std::string data = random_bytes(count(), static_cast<uint32_t>(random_()));
    note("write " + name8(stream->model.name) + " " + std::to_string(data.size()) + " at " +
         std::to_string(stream->model.position));
    const Outcome actual = outcome_of([&] { write_bytes(stream->file.get(), data); });
    if (std::string difference = differ("write", expected, actual); !difference.empty()) return difference;
    if (actual != Outcome{}) return {};
    const uint64_t at = stream->model.position;
    grow_with_fill(bytes, at);
    bytes.resize(std::max<size_t>(bytes.size(), at + data.size()));
    bytes.replace(at, data.size(), data);
    stream->model.position += data.size();
    return {};
  }

  std::string seek() {
    Stream* stream = anyStream();
    if (!stream) return {};
    const uint64_t length = elementOf(*stream).bytes.size();
    const uint64_t target = random_() % (length + 100);
    static constexpr SeekOrigin kOrigins[] = {SeekOrigin::Begin, SeekOrigin::Current, SeekOrigin::End};
    const SeekOrigin origin = kOrigins[random_() % std::size(kOrigins)];
    const uint64_t from = origin == SeekOrigin::Current ? stream->model.position
                          : origin == SeekOrigin::End   ? length
                                                        : 0;
    note("seek " + name8(stream->model.name) + " to " + std::to_string(target));
    const uint64_t got = stream->file->seek(static_cast<int64_t>(target - from), origin);
    stream->model.position = target;
    return got == target ? "" : "seek gave " + std::to_string(got) + " for " + std::to_string(target);
  }

  std::string cut() {
    Stream* stream = anyStream();
    if (!stream) return {};
    note("cut " + name8(stream->model.name) + " at " + std::to_string(stream->model.position));
    const Outcome actual = outcome_of([&] { stream->file->setEOF(); });
    if (std::string difference = differ("cut", refusals::write(stream->model), actual); !difference.empty()) {
      return difference;
    }
    if (actual != Outcome{}) return {};
    std::string& bytes = elementOf(*stream).bytes;
    grow_with_fill(bytes, stream->model.position);
    bytes.resize(stream->model.position);
    return {};
  }

  std::string flush() {
    Stream* stream = anyStream();
    if (!stream) return {};
    note("flush " + name8(stream->model.name));
    return differ("flush", {}, outcome_of([&] { stream->file->flush(); }));
  }

  /// Compares a listing with the model's elements: names in order, and sizes where the file holds the bytes.
  std::string compareListing(const halvo::Vector<StorageElementInfo>& listed, size_t level, std::u16string_view mask,
                             const std::vector<const ModelElement*>& expected) const {
    if (listed.size() != expected.size()) {
      return "listed " + std::to_string(listed.size()) + " elements for " + std::to_string(expected.size());
    }
    for (size_t i = 0; i < listed.size(); ++i) {
      const WString name = has_wildcards(mask) ? expected[i]->name : WString(mask);
      if (listed[i].name != name) return "listed " + name8(listed[i].name) + " for " + name8(name);
      if (sizeKnown(level, *expected[i]) && listed[i].size != expected[i]->bytes.size()) {
        return "listed " + name8(name) + " with " + std::to_string(listed[i].size) + " bytes for " +
               std::to_string(expected[i]->bytes.size());
      }
    }
    return {};
  }

  std::string list() {
    const size_t level = anyLevel();
    const WString pattern = mask();
    note("list " + std::to_string(level) + " " + name8(pattern));
    halvo::Vector<StorageElementInfo> listed;
    const Outcome actual = outcome_of([&] { listed = levels_[level].handle->list(pattern.c_str()); });
    if (std::string difference = differ("list", {}, actual); !difference.empty()) return difference;
    return compareListing(listed, level, pattern, levels_[level].model->matching(pattern));
  }

  std::string remove() {
    const size_t level = anyLevel();
    const WString pattern = mask();
    note("remove " + std::to_string(level) + " " + name8(pattern));
    const bool refused =
        levels_[level].model->remove(pattern, [&](const WString& element) { return busy(level, element); });
    const Outcome actual = outcome_of([&] { levels_[level].handle->remove(pattern.c_str()); });
    return differ("remove", refusals::remove(refused), actual);
  }

  std::string rename() {
    const size_t level = anyLevel();
    ModelStorage& model = *levels_[level].model;
    const WString from = name();
    const WString to = name();
    note("rename " + std::to_string(level) + " " + name8(from) + " " + name8(to));
    const Outcome expected =
        refusals::rename(model.find(from) != nullptr, model.find(to) != nullptr, busy(level, from));
    const Outcome actual = outcome_of([&] { levels_[level].handle->rename(from, to); });
    if (actual == Outcome{}) model.rename(from, to);
    return differ("rename", expected, actual);
  }

  /// Opens or makes a storage in an element of the deepest level, in an element that holds nothing or a storage.
  std::string nest() {
    static constexpr uint32_t kHolding[] = {kOpenReadWrite | kOpenKeep, kOpenReadWrite | kOpenKeep | kShareRead,
                                            kOpenReadWrite | kOpenKeep | kShareReadWrite,
                                            kOpenReadWrite | kOpenKeep | kStorageUnbuffered};
    if (levels_.size() == kLevels) return {};
    const size_t level = levels_.size() - 1;
    ModelStorage& model = *levels_[level].model;
    const WString element = name();
    ModelElement* found = model.find(element);
    if ((found && !found->storage && !found->bytes.empty()) || busy(level, element)) return {};
    const uint32_t holding = kHolding[random_() % std::size(kHolding)];
    const Format& format =
        found && found->storage ? *found->storage->format : kFormats[random_() % std::size(kFormats)];
    // The cache suits an element that nobody else writes meanwhile.
    const uint32_t flags = !(holding & kShareWrite) && random_() % 2 ? uint32_t{kStorageCached} : 0u;
    const bool reopens = found && found->storage;
    note("nest " + std::to_string(level) + " " + name8(element) + " " + format.name + (reopens ? " again" : ""));
    Level nested{nullptr, handleOf(format), nullptr, element, holding};
    const Outcome actual = outcome_of([&] {
      nested.host = query<IFileEx>(levels_[level].handle->openElement(element, holding));
      reopens ? nested.handle->open(nested.host.get(), flags) : nested.handle->create(nested.host.get(), flags, 128);
    });
    if (std::string difference = differ("nest", {}, actual); !difference.empty()) return difference;
    if (!found) found = &(model.elements[element] = ModelElement{element, {}, nullptr});
    if (!found->storage) found->storage = std::make_shared<ModelStorage>(ModelStorage{&format, false, {}});
    nested.model = found->storage;
    levels_.push_back(std::move(nested));
    return {};
  }

  /// Closes the storages from `level` down, each before the element that holds it, and their streams.
  std::string closeFrom(size_t level) {
    std::erase_if(streams_, [&](const Stream& stream) { return stream.model.level >= level; });
    std::string difference;
    while (levels_.size() > level) {
      Level& last = levels_.back();
      if (difference.empty()) difference = differ("close", {}, outcome_of([&] { last.handle->close(); }));
      levels_.pop_back();
    }
    return difference;
  }

  std::string closeLevel() {
    if (levels_.size() < 2) return {};
    const size_t level = 1 + random_() % (levels_.size() - 1);
    note("close level " + std::to_string(level));
    return closeFrom(level);
  }

  /// Closes everything, and opens the storage in the file again.
  std::string reopen() {
    note("reopen");
    const std::shared_ptr<ModelStorage> model = levels_[0].model;
    if (std::string difference = closeFrom(0); !difference.empty()) return difference;
    levels_.push_back({model, handleOf(*model->format), host_()});
    const uint32_t flags = random_() % 2 ? uint32_t{kStorageCached} : 0u;
    return differ("reopen", {}, outcome_of([&] { levels_[0].handle->open(levels_[0].host.get(), flags); }));
  }

  /// A handle asked to make a storage on a file that fails before the storage is made keeps the one it held.
  std::string failedCreate() {
    const size_t level = anyLevel();
    note("failed create " + std::to_string(level));
    const auto failing = make<FaultyFile>(make<ModelFile>(), Faults{.failAt = random_() % 3});
    // The failure reaches the caller as the file's error or as a damaged storage, as the call that met it decides.
    const Outcome actual = outcome_of([&] { levels_[level].handle->create(failing.get(), kStorageCreate, 64); });
    return actual.kind == Outcome::Done ? "failed create: the library made a storage on a file that failed" : "";
  }

  /// A compacted copy of a storage holds what the model holds.
  std::string copy() {
    const size_t level = anyLevel();
    const Format& format = *levels_[level].model->format;
    note("copy " + std::to_string(level));
    const auto target = make<ModelFile>();
    if (std::string difference =
            differ("copy", {}, outcome_of([&] { levels_[level].handle->copyTo(target.get(), 64); }));
        !difference.empty()) {
      return difference;
    }
    const auto copied = handleOf(format);
    if (std::string difference = differ("copy opened", {}, outcome_of([&] { copied->open(target.get(), 0); }));
        !difference.empty()) {
      return difference;
    }
    return walk(*copied, *levels_[level].model, "copy/", false);
  }

  /// The level at which the storage of `model` is open here, if it is.
  std::optional<size_t> levelOf(const ModelStorage* model) const {
    for (size_t level = 0; level < levels_.size(); ++level) {
      if (levels_[level].model.get() == model) return level;
    }
    return std::nullopt;
  }

  /// The second handle lists a storage, reads each element that this process lets it read, and walks each storage in
  /// an element, with a handle of its own. The streams of this process keep it out only from the storage's own file.
  std::string walk(IStorageFile& second, const ModelStorage& model, const std::string& path, bool sameFile) {
    const std::optional<size_t> level = levelOf(&model);
    halvo::Vector<StorageElementInfo> listed;
    if (std::string difference = differ(path + " listed", {}, outcome_of([&] { listed = second.list(u"*"); }));
        !difference.empty()) {
      return difference;
    }
    const std::vector<const ModelElement*> expected = model.matching(u"*");
    if (std::string difference = compareListing(listed, level.value_or(kLevels), u"*", expected); !difference.empty()) {
      return path + " " + difference;
    }
    for (size_t i = 0; i < expected.size(); ++i) {
      if (std::string difference = walkElement(second, model, *expected[i], level, path, sameFile);
          !difference.empty()) {
        return difference;
      }
    }
    return {};
  }

  std::string walkElement(IStorageFile& second, const ModelStorage& model, const ModelElement& element,
                          std::optional<size_t> level, const std::string& path, bool sameFile) {
    const std::string where = path + name8(element.name);
    const std::vector<ModelStream> holders =
        level && sameFile ? streamsOn(*level, element.name) : std::vector<ModelStream>{};
    InterfacePtr<IFileEx> file;
    const Outcome actual =
        outcome_of([&] { file = query<IFileEx>(second.openElement(element.name, kOpenRead | kShareReadWrite)); });
    if (std::string difference = differ(where + " read", refusals::secondRead(model.locks, holders), actual);
        !difference.empty() || actual != Outcome{}) {
      return difference;
    }
    if (element.storage) {
      const auto nested = handleOf(*element.storage->format);
      if (std::string difference = differ(where + " opened", {}, outcome_of([&] { nested->open(file.get(), 0); }));
          !difference.empty()) {
        return difference;
      }
      return walk(*nested, *element.storage, where + "/", sameFile);
    }
    if (!sizeKnown(level.value_or(kLevels), element)) return {};
    const std::string bytes = read_rest(file.get());
    return bytes == element.bytes
               ? ""
               : where + " read " + std::to_string(bytes.size()) + " bytes for " + std::to_string(element.bytes.size());
  }

  std::string walk() { return walk(*second_, *levels_[0].model, "/", true); }

  std::mt19937 random_;
  std::function<InterfacePtr<IFileEx>()> host_;
  URL hostURL_;
  URL prefix_;
  std::vector<Level> levels_;
  std::vector<Stream> streams_;
  InterfacePtr<IStorageFile> second_;
  std::vector<std::string> trace_;
};

class StorageModel : public StorageTest, public testing::WithParamInterface<size_t> {};

INSTANTIATE_TEST_SUITE_P(, StorageModel, testing::Values(0, 1, 2), [](const testing::TestParamInfo<size_t>& info) {
  return std::string(info.param == 0 ? "oxstg" : info.param == 1 ? "oxstg64" : "oxstg3264");
});

/// Streams opened with every mode read, write, seek and cut elements; lists and removals take masks; elements are
/// renamed; storages nest in elements three deep and are closed and opened again. After every step a second handle
/// on the file must find what the model holds.
TEST_P(StorageModel, AgreesWithTheLibraryAndWithASecondHandleAfterEveryStep) {
  constexpr int kSteps = 1000;
  const Format& format = kFormats[GetParam()];
  folder_.write("prefix", kPrefix);
  for (const uint32_t seed : {1u, 2u, 3u}) {
    const std::string file = "s" + std::to_string(seed);
    format.prefixed || format.clsid == kStorage32FileClsid ? unchecked(file) : void(path(file));
    folder_.write(file, "");
    {
      Driver driver(
          format, seed * 3 + static_cast<uint32_t>(GetParam()), [&] { return host(file); }, folder_.url(file),
          folder_.url("prefix"));
      for (int step = 0; step < kSteps; ++step) {
        std::string difference;
        try {
          difference = driver.step();
        } catch (const Exception& e) {
          difference = "raised " + std::string(tsu::to_utf8(e.descr()).c_str());
        }
        if (difference.empty()) continue;
        std::string trace;
        const auto& steps = driver.trace();
        for (size_t i = steps.size() > 12 ? steps.size() - 12 : 0; i < steps.size(); ++i) trace += steps[i] + "\n";
        FAIL() << format.name << ", seed " << seed << ", step " << step << ": " << difference << "\n" << trace;
      }
    }
    const ReaderListing listing = read_with_reader(path(file), format.name, format.prefixed ? kPrefix.size() : 0);
    EXPECT_TRUE(listing.ok) << listing.error;
  }
}

/// One step of a walk over a storage's directory alone.
struct DirectoryStep {
  enum Kind { Create, Remove, Rename, RemoveMatching } kind;
  WString name;
  WString other;
  std::string bytes;
};

DirectoryStep random_directory_step(std::mt19937& random) {
  const auto name = [&] {
    WString text(random() % 2 ? u"n" : u"N");
    for (const char c : std::to_string(random() % 300)) text.push_back(static_cast<char16_t>(c));
    return text;
  };
  const uint32_t pick = random() % 20;
  const auto kind = pick < 11   ? DirectoryStep::Create
                    : pick < 17 ? DirectoryStep::Remove
                    : pick < 19 ? DirectoryStep::Rename
                                : DirectoryStep::RemoveMatching;
  return {kind, name(), name(), std::string(random() % 40, static_cast<char>('a' + random() % 26))};
}

/// Runs a step on a storage and on the model; a step that the storage refuses leaves both.
void apply(IStorageFile* storage, ModelStorage& model, const DirectoryStep& step) {
  const auto never = [](const WString&) { return false; };
  switch (step.kind) {
    case DirectoryStep::Create: {
      StorageTest::put(storage, step.name, step.bytes);
      // An element that exists keeps the case of its name.
      ModelElement& element = model.elements[step.name];
      if (element.name.empty()) element.name = step.name;
      element.bytes = step.bytes;
      return;
    }
    case DirectoryStep::Remove:
      storage->remove(step.name.c_str());
      model.remove(step.name, never);
      return;
    case DirectoryStep::Rename:
      if (!model.find(step.name) || model.find(step.other)) return;
      storage->rename(step.name, step.other);
      model.rename(step.name, step.other);
      return;
    case DirectoryStep::RemoveMatching: {
      const WString mask = step.name.substr(0, 2) + u"*";
      storage->remove(mask.c_str());
      model.remove(mask, never);
      return;
    }
  }
}

std::vector<std::pair<WString, std::string>> listing(IStorageFile* storage) {
  std::vector<std::pair<WString, std::string>> elements;
  for (const StorageElementInfo& info : storage->list(u"*"))
    elements.emplace_back(info.name, StorageTest::get(storage, info.name));
  return elements;
}

std::vector<std::pair<WString, std::string>> listing(const ModelStorage& model) {
  std::vector<std::pair<WString, std::string>> elements;
  for (const auto& [name, element] : model.elements) elements.emplace_back(element.name, element.bytes);
  return elements;
}

/// A handle that lives through the whole walk keeps the directory in memory; one opened afresh for every step reads it
/// from the file each time. Both must list what the model holds and leave the same bytes in their files.
TEST(DirectoryWalk, KeepsTheStoredBytesOfAStorageReadAfreshAtEveryStep) {
  const TestProcess process;
  const StoppedClock clock(1'700'000'000'000);
  for (const uint32_t seed : {1u, 2u, 3u}) {
    std::mt19937 random(seed);
    const auto kept = make<ModelFile>();
    const auto afresh = make<ModelFile>();
    const auto storage = StorageTest::handle();
    storage->create(kept.get(), kStorageCreate, 64);
    StorageTest::handle()->create(afresh.get(), kStorageCreate, 64);
    ModelStorage model;
    for (int i = 0; i < 600; ++i) {
      const DirectoryStep step = random_directory_step(random);
      ModelStorage before = model;
      apply(storage.get(), model, step);
      const auto reopened = StorageTest::handle();
      reopened->open(afresh.get(), 0);
      apply(reopened.get(), before, step);
      ASSERT_EQ(kept->bytes, afresh->bytes) << "seed " << seed << ", step " << i;
    }
    EXPECT_EQ(listing(storage.get()), listing(model)) << "seed " << seed;
    const auto reread = StorageTest::handle();
    reread->open(make<ModelFile>(kept->bytes).get(), 0);
    EXPECT_EQ(listing(reread.get()), listing(model)) << "seed " << seed;
  }
}

}  // namespace
}  // namespace vorn::test
