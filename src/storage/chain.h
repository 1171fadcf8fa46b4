#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <optional>
#include <utility>

#include <halvo/unordered_map.h>
#include <halvo/unordered_set.h>
#include <halvo/vector.h>
#include <vorn/base/io/file.h>
#include <vorn/base/strings.h>
#include <vorn/calendar/date.h>
#include <vorn/errors/exception.h>

#include "storage/format.h"

// Block chains: the byte streams of a storage file. A chain is used under its storage's mutex.

namespace vorn::storage {

/// Bytes read from or meant for a chain; they grow with the file, so they count against the thread's limits.
using Bytes = halvo::Vector<char>;

/// What the chains of one storage share: the file, the head of its free list and its length as last set, and whether
/// the storage holds the file for a change, so that a chain may mend on file what an interruption left.
struct ChainHost {
  IFileEx* file = nullptr;
  uint64_t freeHead = UINT64_MAX;
  uint64_t fileLength = 0;
  bool mends = false;
  /// Set for a change until its first directory write, which calls it first: it tells other handles of the change
  /// before anything of it reaches the file.
  std::function<void()> beforeDirectoryWrite;

  void seekTo(uint64_t offset) const {
    if (file->seek(static_cast<int64_t>(offset), SeekOrigin::Begin) != offset) chain_error(ChainError::Io);
  }
  void readAt(uint64_t offset, void* buffer, size_t count) const {
    seekTo(offset);
    if (read_fully(file, buffer, count) != count) chain_error(ChainError::Io);
  }
  void writeAt(uint64_t offset, const void* buffer, size_t count) const {
    seekTo(offset);
    file->write(buffer, count);
  }
  uint64_t size() const { return file->seek(0, SeekOrigin::End); }
};

template <class F>
class Chain {
 public:
  using Header = BlockHeader<F>;
  static constexpr uint64_t kNone = F::kNone;
  static constexpr uint64_t kFillPiece = 10240;
  /// A new block takes the chain's minimum size only up to this, so that the header's block size alone never makes a
  /// file large: each new block adds at most this much beyond the data that asked for it.
  static constexpr uint64_t kRoundingBound = 1 << 20;

  struct Block {
    uint64_t offset;
    uint64_t size;
  };

  /// An existing chain, whose block list load() reads; or a new one with the head none.
  Chain(ChainHost& host, uint64_t head, uint64_t minimumBlock) : host_(&host), head_(head), minimum_(minimumBlock) {}

  uint64_t head() const noexcept { return head_; }
  uint64_t length() const noexcept { return length_; }
  uint64_t position() const noexcept { return position_; }
  const halvo::Vector<Block>& blocks() const noexcept { return blocks_; }
  /// Where the block that holds the stream's byte `position` begins in the stream; 0 without blocks.
  uint64_t blockStart(uint64_t position) const { return starts_.empty() ? 0 : starts_[indexOf(position)]; }

  /// Reads the block headers. A loop raises ChainError 3; a malformed header or a block past the end of the file
  /// raises 2, and so does a block in `taken`, the blocks of other chains, which the chain's blocks then join.
  ///
  /// What an interrupted change leaves is read as what the chain still holds whole: a block marked free ends the chain
  /// before it, so that a chain whose first block is marked free holds nothing and has no head, and a length beyond
  /// the blocks counts what they hold. While the storage holds its file for a change, the chain mends that on file at
  /// once, as far as the file can be written; otherwise its first change does.
  void load(halvo::UnorderedSet<uint64_t>* taken = nullptr) {
    clear();
    if (head_ == kNone) return;
    const uint64_t hostSize = host_->size();
    for (uint64_t offset = head_; offset != kNone;) {
      if (taken && taken->contains(offset)) chain_error(ChainError::Malformed);
      if (visited_.contains(offset)) chain_error(ChainError::Loop);
      const bool first = blocks_.empty();
      const Header header = readHeader(offset, first);
      if (header.length == kNone) {
        if (first) head_ = kNone;
        tailToMend_ = !first;
        break;
      }
      if (first) length_ = header.length;
      checkExtent(offset, header.size, hostSize);
      append({offset, header.size});
      offset = header.next;
    }
    if (length_ > capacity_) {
      length_ = capacity_;
      lengthToMend_ = true;
    }
    if (taken) taken->insert(visited_.begin(), visited_.end());
    if (host_->mends) tryMend();
  }

  size_t read(void* buffer, size_t count) {
    if (position_ >= length_) return 0;
    count = static_cast<size_t>(std::min<uint64_t>(count, length_ - position_));
    auto* bytes = static_cast<char*>(buffer);
    for (size_t done = 0, i = indexOf(position_); done < count; ++i) {
      const uint64_t inBlock = position_ - starts_[i];
      if (inBlock >= blocks_[i].size) continue;
      const auto piece = static_cast<size_t>(std::min<uint64_t>(blocks_[i].size - inBlock, count - done));
      host_->readAt(blocks_[i].offset + Header::kSize + inBlock, bytes + done, piece);
      done += piece;
      position_ += piece;
    }
    return count;
  }

  /// Writes at the cursor: over the chain's own blocks, then into blocks of the free list, then at the end of the file.
  /// A cursor past the length first fills the gap. The caller keeps the position below the format's limit.
  void write(const void* buffer, size_t count) {
    if (count == 0) return;
    mend();
    if (position_ > length_) {
      const uint64_t target = position_;
      setLength(target);
    }
    const auto* bytes = static_cast<const char*>(buffer);
    const uint64_t lengthBefore = length_;
    const uint64_t headBefore = head_;
    size_t done = 0;
    const auto put = [&](size_t i, uint64_t inBlock, size_t piece) {
      host_->writeAt(blocks_[i].offset + Header::kSize + inBlock, bytes + done, piece);
      done += piece;
      position_ += piece;
      length_ = std::max(length_, position_);
    };
    for (size_t i = indexOf(position_); done < count && position_ < capacity_; ++i) {
      const uint64_t inBlock = position_ - starts_[i];
      if (inBlock >= blocks_[i].size) continue;
      put(i, inBlock, static_cast<size_t>(std::min<uint64_t>(blocks_[i].size - inBlock, count - done)));
    }
    while (done < count && host_->freeHead != kNone) {
      const uint64_t offset = host_->freeHead;
      if (visited_.contains(offset)) chain_error(ChainError::Loop);
      const Header free = readHeader(offset);
      // A block that isn't marked free was taken by a change that ended before the file's header got the new head:
      // the rest of the list is no longer known, and stays unused.
      if (free.length != kNone) {
        host_->freeHead = kNone;
        break;
      }
      checkExtent(offset, free.size, host_->size());
      // The block is no longer marked free before it joins the chain, so that an interruption leaves it in no chain,
      // and the free list's head on a block that isn't free; a failure to link it marks it free again.
      writeHeader(offset, {0, free.size, kNone});
      try {
        link(offset);
      } catch (...) {
        giveBack(offset, free);
        throw;
      }
      append({offset, free.size});
      host_->freeHead = free.next;
      put(blocks_.size() - 1, 0, static_cast<size_t>(std::min<uint64_t>(free.size, count - done)));
    }
    if (done < count) appendAtEnd(bytes + done, count - done);
    // An overwrite within the stream leaves the recorded length as it is.
    if (length_ != lengthBefore || head_ != headBefore) writeLength();
  }

  /// Moves the cursor without growing the stream: a read there gives nothing, a write fills the gap first.
  void place(uint64_t position) noexcept { position_ = position; }

  /// Moves the cursor; a position past the length grows the stream to it.
  void seek(uint64_t position) {
    if (position > length_) setLength(position);
    position_ = position;
  }

  /// Grows the stream with the fill text, or gives the blocks that lie wholly past `length` to the free list. The
  /// cursor ends at the new length.
  void setLength(uint64_t length) {
    if (length != length_) mend();
    if (length > length_) {
      grow(length);
    } else if (length < length_) {
      shrink(length);
    }
    position_ = length;
  }

  /// Reads a whole stream of at most `limit` bytes from its start; a longer one raises ChainError 1.
  Bytes readAll(uint64_t limit) {
    if (length_ >= limit) chain_error(ChainError::Io);
    Bytes bytes(static_cast<size_t>(length_));
    position_ = 0;
    read(bytes.data(), bytes.size());
    return bytes;
  }

  /// Replaces the whole stream.
  void rewrite(const Bytes& bytes) {
    position_ = 0;
    write(bytes.data(), bytes.size());
    setLength(bytes.size());
  }

 private:
  void clear() {
    blocks_.clear();
    starts_.clear();
    visited_.clear();
    capacity_ = length_ = position_ = 0;
    tailToMend_ = lengthToMend_ = false;
  }

  void append(Block block) {
    if (capacity_ + block.size < capacity_) chain_error(ChainError::Malformed);
    blocks_.push_back(block);
    starts_.push_back(capacity_);
    visited_.insert(block.offset);
    capacity_ += block.size;
  }

  /// The block that holds `position`: the last one that starts at or before it.
  size_t indexOf(uint64_t position) const {
    const auto after = std::upper_bound(starts_.begin(), starts_.end(), position);
    return after == starts_.begin() ? 0 : static_cast<size_t>(after - starts_.begin() - 1);
  }

  Header readHeader(uint64_t offset, bool withLength = true) const {
    char text[Header::kSize];
    host_->readAt(offset, text, sizeof text);
    return Header::parse(text, withLength);
  }

  /// A block's data area may end anywhere up to the end of the file; its header bytes don't count.
  static void checkExtent(uint64_t offset, uint64_t size, uint64_t hostSize) {
    if (size > hostSize || offset > hostSize - size) chain_error(ChainError::Malformed);
  }

  void writeHeader(uint64_t offset, const Header& header) const {
    const auto text = header.text();
    host_->writeAt(offset, text.data(), text.size());
  }

  void writeField(uint64_t offset, unsigned field, uint64_t value) const {
    char digits[F::kDigits];
    Header::formatField(value, digits);
    host_->writeAt(offset + Header::fieldOffset(field), digits, sizeof digits);
  }

  /// The block joins the chain before its own header is written.
  void link(uint64_t offset) {
    if (blocks_.empty()) {
      head_ = offset;
    } else {
      writeField(blocks_.back().offset, 3, offset);
    }
  }

  /// Marks a block that was taken from the free list free again; what that meets gives way to the failure that asked
  /// for it, and the block stays out of use.
  void giveBack(uint64_t offset, const Header& free) const noexcept {
    try {
      writeHeader(offset, free);
    } catch (...) {
      // The failure in hand says more.
    }
  }

  /// Writes over what load() read past: the chain ends at its last block, and its first block counts what its blocks
  /// hold.
  void mend() {
    if (tailToMend_) {
      writeField(blocks_.back().offset, 3, kNone);
      tailToMend_ = false;
    }
    if (lengthToMend_) {
      writeLength();
      lengthToMend_ = false;
    }
  }

  /// The same where the file may refuse: a file open for reading is read as it is, and mended by a later writer.
  void tryMend() noexcept {
    try {
      mend();
    } catch (const Exception&) {
      // The first change of the chain tries again.
    } catch (const ChainError&) {
      // Likewise.
    }
  }

  void writeLength() const {
    if (!blocks_.empty()) writeField(blocks_.front().offset, 1, length_);
  }

  /// Grows the last block in place when it ends the file, else adds a block there. A new block starts with the size 0
  /// and gets its size once the file has room for it, so that an interrupted write leaves a file that loads. A failure
  /// to grow the file, or a file that would pass the format's range, records the length of what was written before it
  /// is raised; a failed growth also puts the file's size back.
  void appendAtEnd(const char* bytes, size_t count) {
    const uint64_t hostSize = host_->size();
    if (hostSize > F::kHostLimit) chain_error(ChainError::Overflow);
    const bool inPlace = !blocks_.empty() && blocks_.back().offset + Header::kSize + blocks_.back().size == hostSize;
    const uint64_t rounding = std::min(minimum_, kRoundingBound);
    const uint64_t blockSize = inPlace ? count : std::max<uint64_t>(count, rounding);
    const uint64_t growth = inPlace ? blockSize : Header::kSize + blockSize;
    if (growth > F::kHostLimit - hostSize) {
      writeLength();
      chain_error(ChainError::Overflow);
    }
    // A block that the data fill gets them before its size: they extend the file themselves.
    const bool dataFirst = !inPlace && blockSize == count;
    try {
      if (!inPlace) writeHeader(hostSize, {0, 0, kNone});
      if (dataFirst) {
        host_->writeAt(hostSize + Header::kSize, bytes, count);
      } else {
        host_->seekTo(hostSize + growth);
        host_->file->setEOF();
      }
    } catch (const Exception&) {
      const std::exception_ptr failure = std::current_exception();
      host_->seekTo(hostSize);
      host_->file->setEOF();
      writeLength();
      std::rethrow_exception(failure);
    }
    if (inPlace) {
      Block& last = blocks_.back();
      writeField(last.offset, 2, last.size + count);
      last.size += count;
      capacity_ += count;
    } else {
      link(hostSize);
      writeField(hostSize, 2, blockSize);
      append({hostSize, blockSize});
    }
    const Block& last = blocks_.back();
    if (!dataFirst) host_->writeAt(last.offset + Header::kSize + (position_ - starts_.back()), bytes, count);
    position_ += count;
    length_ = std::max(length_, position_);
    host_->fileLength = last.offset + Header::kSize + last.size;
  }

  void grow(uint64_t length) {
    static constexpr char kFill[] = "<-UNINITIALIZED->";
    Bytes fill(kFillPiece);
    for (size_t i = 0; i < fill.size(); ++i) fill[i] = kFill[i % (sizeof kFill - 1)];
    position_ = length_;
    while (length_ < length) write(fill.data(), static_cast<size_t>(std::min<uint64_t>(length - length_, kFillPiece)));
  }

  /// The new length is written first, and each block leaves the chain before it is marked free, so that an interrupted
  /// cut leaves a chain that holds more than its length, and blocks that belong to nothing. Freed blocks enter the
  /// free list in chain order, in front of the blocks that were free before.
  void shrink(uint64_t length) {
    const size_t keep = length == 0 ? 0 : indexOf(length - 1) + 1;
    if (!blocks_.empty()) writeField(blocks_.front().offset, 1, length);
    length_ = length;
    while (blocks_.size() > keep) {
      const Block last = blocks_.back();
      if (blocks_.size() == 1) {
        head_ = kNone;
      } else {
        writeField(blocks_[blocks_.size() - 2].offset, 3, kNone);
      }
      blocks_.pop_back();
      starts_.pop_back();
      visited_.erase(last.offset);
      capacity_ -= last.size;
      writeField(last.offset, 3, host_->freeHead);
      writeField(last.offset, 1, kNone);
      host_->freeHead = last.offset;
    }
  }

  ChainHost* host_;
  uint64_t head_;
  uint64_t minimum_;
  uint64_t length_ = 0;
  uint64_t position_ = 0;
  uint64_t capacity_ = 0;
  /// What load() found an interruption to have left: the last block names a block that is marked free, or the first
  /// block counts more than the blocks hold.
  bool tailToMend_ = false;
  bool lengthToMend_ = false;
  halvo::Vector<Block> blocks_;
  halvo::Vector<uint64_t> starts_;
  halvo::UnorderedSet<uint64_t> visited_;
};

/// The element header record: two times, the attributes and the name, then four zero bytes.
struct ElementRecord {
  static constexpr uint64_t kFixedSize = 24;
  static constexpr uint64_t kLimit = 65536;
  /// The longest name whose record a reader accepts.
  static constexpr size_t kMaxName = (kLimit - 1 - kFixedSize) / 2;

  Date created;
  Date modified;
  uint32_t attributes = 0;
  WString name;

  template <class F>
  static std::optional<ElementRecord> read(Chain<F>& chain) {
    if (chain.length() >= kLimit) chain_error(ChainError::Io);
    if (chain.length() < kFixedSize) return std::nullopt;
    const Bytes bytes = chain.readAll(kLimit);
    const auto time = [&](size_t at) {
      const auto ticks = get_le<int64_t>(bytes.data() + at);
      return Date(ticks <= 0 ? 0 : std::min<uint64_t>(static_cast<uint64_t>(ticks), Date::kMaxTicks));
    };
    ElementRecord record{time(0), time(8), get_le<uint32_t>(bytes.data() + 16), {}};
    const size_t units = (bytes.size() - 20) / 2 - 2;
    record.name.resize(units);
    for (size_t i = 0; i < units; ++i) record.name[i] = get_le<char16_t>(bytes.data() + 20 + 2 * i);
    return record;
  }

  template <class F>
  void write(Chain<F>& chain) const {
    Bytes bytes(kFixedSize + 2 * name.size(), 0);
    put_le(bytes.data(), created.getTicks());
    put_le(bytes.data() + 8, modified.getTicks());
    put_le(bytes.data() + 16, attributes);
    for (size_t i = 0; i < name.size(); ++i) put_le(bytes.data() + 20 + 2 * i, name[i]);
    chain.rewrite(bytes);
  }
};

/// The records and stream lengths of one pass over a directory, each chain read once. Two elements' chains never
/// share a block, so a chain that runs into the blocks of another is malformed; a head met again, as an entry that an
/// interrupted change left twice, gives what was read before. So a pass costs one read of each block of the file
/// however its entries point into each other's chains. It holds while the pass changes no chain.
template <class F>
class ChainPass {
 public:
  explicit ChainPass(ChainHost& host) : host_(host) {}

  /// The record whose header chain starts at `head`; an empty one when the chain is too short to hold one.
  const ElementRecord& record(uint64_t head) {
    if (const auto found = records_.find(head); found != records_.end()) return found->second;
    Chain<F> chain = load(head);
    return records_.emplace(head, ElementRecord::read(chain).value_or(ElementRecord{})).first->second;
  }

  /// The length of the stream whose chain starts at `head`; 0 for none.
  uint64_t length(uint64_t head) {
    if (head == F::kNone) return 0;
    if (const auto found = lengths_.find(head); found != lengths_.end()) return found->second;
    return lengths_.emplace(head, load(head).length()).first->second;
  }

 private:
  Chain<F> load(uint64_t head) {
    Chain<F> chain(host_, head, 1);
    chain.load(&blocks_);
    return chain;
  }

  ChainHost& host_;
  halvo::UnorderedSet<uint64_t> blocks_;
  halvo::UnorderedMap<uint64_t, ElementRecord> records_;
  halvo::UnorderedMap<uint64_t, uint64_t> lengths_;
};

/// A directory entry: the heads of the element's header, data and third chains.
template <class F>
struct Entry {
  static constexpr uint64_t kSize = F::kEntrySize;
  using Offset = typename F::Offset;

  uint64_t header = F::kNone;
  uint64_t data = F::kNone;
  uint64_t third = F::kNone;

  bool isElement() const noexcept { return header != F::kNone; }

  static Entry parse(const char* bytes) {
    const auto field = [&](size_t i) -> uint64_t {
      const auto value = get_le<Offset>(bytes + i * sizeof(Offset));
      return value == static_cast<Offset>(F::kNone) ? F::kNone : value;
    };
    return Entry{field(0), field(1), field(2)};
  }

  std::array<char, kSize> bytes() const {
    std::array<char, kSize> out;
    put_le(out.data(), static_cast<Offset>(header));
    put_le(out.data() + sizeof(Offset), static_cast<Offset>(data));
    put_le(out.data() + 2 * sizeof(Offset), static_cast<Offset>(third));
    return out;
  }
};

/// The directory's chain with a copy of its stream. Entries are read from the copy; a change edits the copy and then
/// writes the bytes that it moved, in the order in which an interruption leaves an entry twice rather than none.
template <class F>
class DirectoryStream {
 public:
  /// Directory bytes go to the chain in pieces of this size.
  static constexpr size_t kPiece = 1 << 20;

  /// Loads the chain at `head` and copies its stream; false, with nothing copied, when the stream is longer than the
  /// file. A malformed chain raises ChainError.
  bool reset(ChainHost& host, uint64_t head, uint64_t minimum) {
    bytes_.clear();
    stale_ = false;
    host_ = &host;
    chain_.emplace(host, head, minimum);
    chain_->load();
    if (chain_->length() > host.fileLength) return false;
    chain_->place(0);
    Bytes piece(static_cast<size_t>(std::min<uint64_t>(chain_->length(), kPiece)));
    while (const size_t read = chain_->read(piece.data(), piece.size())) {
      bytes_.insert(bytes_.end(), piece.begin(), piece.begin() + static_cast<ptrdiff_t>(read));
    }
    findTwice();
    return true;
  }

  uint64_t length() const noexcept { return bytes_.size(); }
  /// How many changes have been written to the chain: other handles keep a copy too, and must learn of each.
  uint64_t writes() const noexcept { return writes_; }
  /// Whether two entries named one header chain when the stream was last read: an interrupted change leaves an entry
  /// twice. The changes here make no new pair.
  bool holdsTwice() const noexcept { return twice_; }
  const char* data() const noexcept { return bytes_.data(); }
  Chain<F>& chain() noexcept { return *chain_; }

  /// Brings the copy back to what the chain holds when a change failed halfway; raises ChainError while it can't.
  void recover() {
    if (!stale_) return;
    reread();
    stale_ = false;
  }

  /// Writes over [position, position + count), which may reach past the end; a position past the end fills the gap
  /// as the chain fills it.
  void write(uint64_t position, const char* bytes, size_t count) {
    change([&] {
      if (position > bytes_.size()) {
        chain_->seek(position);
        chain_->write(bytes, count);
        return reread();
      }
      if (position + count > bytes_.size()) bytes_.resize(static_cast<size_t>(position + count));
      std::memmove(bytes_.data() + position, bytes, count);
      store(position, position + count, false);
    });
  }

  /// Puts `count` bytes in at `position`, moving the rest up.
  void insert(uint64_t position, const char* bytes, size_t count) {
    const Bytes put(bytes, bytes + count);
    const uint64_t end = bytes_.size();
    if (position > end) {
      write(position, put.data(), count);
      return;
    }
    change([&] {
      bytes_.insert(bytes_.begin() + static_cast<ptrdiff_t>(position), put.begin(), put.end());
      // The stream grows first, so that a file that can't grow has lost nothing.
      const uint64_t grown = std::max(end, position + count);
      store(grown, end + count, false);
      store(position + count, grown, true);
      store(position, position + count, false);
    });
  }

  /// Takes out [position, position + count), moving the rest down.
  void erase(uint64_t position, size_t count) {
    const uint64_t end = bytes_.size();
    change([&] {
      bytes_.erase(bytes_.begin() + static_cast<ptrdiff_t>(position),
                   bytes_.begin() + static_cast<ptrdiff_t>(position + count));
      store(position, end - count, false);
      chain_->setLength(end - count);
    });
  }

  /// Moves [from, from + count) to the insertion point `to`, as it is in the stream before the move, moving the bytes
  /// between. An insertion point at or right after the bytes leaves them where they are. The bytes go in at their new
  /// place before they leave the old one, so that an interruption leaves them twice rather than nowhere.
  void move(uint64_t from, uint64_t to, size_t count) {
    if (to >= from && to <= from + count) return;
    const Bytes moved(bytes_.begin() + static_cast<ptrdiff_t>(from),
                      bytes_.begin() + static_cast<ptrdiff_t>(from + count));
    insert(to, moved.data(), count);
    erase(to < from ? from + count : from, count);
  }

  void setLength(uint64_t length) {
    change([&] {
      const bool grows = length > bytes_.size();
      chain_->setLength(length);
      if (grows) return reread();
      bytes_.resize(static_cast<size_t>(length));
    });
  }

 private:
  /// Edits the copy first; when writing the chain then fails, the copy is read again from the chain, whose blocks and
  /// length say what reached the file, or marked stale when even that fails.
  template <class Change>
  void change(Change apply) {
    recover();
    if (host_->beforeDirectoryWrite) std::exchange(host_->beforeDirectoryWrite, nullptr)();
    ++writes_;
    try {
      apply();
    } catch (...) {
      stale_ = true;
      try {
        recover();
      } catch (...) {
        // The failure in hand says more; the next change tries again.
      }
      throw;
    }
  }

  /// Writes the copy's [begin, end) to the chain, in pieces from the start or from the end. Bytes that move up are
  /// written from the end, a block at a time, so that a failed write leaves each entry at its old place or its new.
  void store(uint64_t begin, uint64_t end, bool fromEnd) {
    while (begin < end) {
      const uint64_t from =
          fromEnd ? std::max(end - std::min<uint64_t>(kPiece, end - begin), chain_->blockStart(end - 1)) : 0;
      const auto piece = static_cast<size_t>(fromEnd ? end - std::max(begin, from) : std::min(kPiece, end - begin));
      const uint64_t at = fromEnd ? end - piece : begin;
      chain_->seek(at);
      chain_->write(bytes_.data() + at, piece);
      (fromEnd ? end : begin) = fromEnd ? end - piece : begin + piece;
    }
  }

  void reread() {
    bytes_.resize(static_cast<size_t>(chain_->length()));
    chain_->place(0);
    chain_->read(bytes_.data(), bytes_.size());
    findTwice();
  }

  void findTwice() {
    halvo::Vector<uint64_t> headers;
    for (uint64_t at = 0; at + Entry<F>::kSize <= bytes_.size(); at += Entry<F>::kSize) {
      const Entry<F> entry = Entry<F>::parse(bytes_.data() + at);
      if (entry.isElement()) headers.push_back(entry.header);
    }
    std::sort(headers.begin(), headers.end());
    twice_ = std::adjacent_find(headers.begin(), headers.end()) != headers.end();
  }

  ChainHost* host_ = nullptr;
  std::optional<Chain<F>> chain_;
  Bytes bytes_;
  bool stale_ = false;
  bool twice_ = false;
  uint64_t writes_ = 0;
};

}  // namespace vorn::storage
