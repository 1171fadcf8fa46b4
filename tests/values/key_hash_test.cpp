#include "values/key_hash.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <numeric>
#include <string>
#include <string_view>
#include <vector>

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

#include <vorn/base/com/implements.h>
#include <vorn/objects/binary_data.h>
#include <vorn/streams/memory_file.h>
#include <vorn/text/compare.h>
#include <vorn/values/binary_data.h>
#include <vorn/values/type.h>
#include <vorn/values/value.h>

#include "support/process_test.h"
#include "values/sip_hash.h"

namespace vorn {
namespace {

using namespace std::literals;
using KeyHashTest = test::ProcessTest;

/// The bytes 0, 1, 2 and so on.
std::vector<std::byte> counting(size_t length) {
  std::vector<std::byte> bytes(length);
  for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<std::byte>(i);
  return bytes;
}

const SipKey kCountingKey = [] {
  const std::vector<std::byte> bytes = counting(16);
  return SipKey::of(std::span<const std::byte, 16>(bytes.data(), 16));
}();

template <class Hash>
uint64_t hash_of(const SipKey& key, std::span<const std::byte> bytes) {
  Hash hash(key);
  hash.addLast(bytes);
  return hash.finish();
}

// The authors' own vectors: key 00 01 ... 0f, messages 00 01 ... of each length.
TEST(SipHashTest, TwoFourGivesThePublishedVectors) {
  using SipHash24 = SipHash<2, 4>;
  EXPECT_EQ(hash_of<SipHash24>(kCountingKey, {}), 0x726fdb47dd0e0e31U);
  EXPECT_EQ(hash_of<SipHash24>(kCountingKey, counting(1)), 0x74f839c593dc67fdU);
  EXPECT_EQ(hash_of<SipHash24>(kCountingKey, counting(15)), 0xa129ca6149be45e5U);
}

// What a script language that keys its dictionaries with SipHash-1-3 gives for these bytes under the zero key.
TEST(SipHashTest, OneThreeAgreesWithAnotherImplementation) {
  const SipKey zero;
  const auto text = [](std::string_view bytes) { return std::as_bytes(std::span(bytes)); };
  EXPECT_EQ(hash_of<SipHash13>(zero, text("a")), 0x407448d2b89b1813U);
  EXPECT_EQ(hash_of<SipHash13>(zero, text("abcdefgh")), 0x3f7b849c0b8e35eaU);
  EXPECT_EQ(hash_of<SipHash13>(zero, counting(15)), 0xf30eb725bb91c9eaU);
  EXPECT_EQ(hash_of<SipHash13>(zero, counting(64)), 0x75e05fd5bbc870c6U);
}

TEST(SipHashTest, TheMessageMayComeWordByWord) {
  const std::vector<std::byte> message = counting(37);
  SipHash13 words(kCountingKey);
  for (size_t at = 0; at + 8 <= message.size(); at += 8) {
    uint64_t word = 0;
    std::memcpy(&word, message.data() + at, sizeof word);
    words.addWord(word);
  }
  words.addLast(std::span(message).last(5));
  EXPECT_EQ(words.finish(), hash_of<SipHash13>(kCountingKey, message));
}

/// The largest number of hashes that fall into one of 4096 buckets by their low bits. Random hashes of a few
/// thousand keys put at most a handful in any bucket.
size_t fullest_bucket(const std::vector<uint64_t>& hashes) {
  constexpr size_t kBuckets = 4096;
  std::vector<size_t> counts(kBuckets);
  for (const uint64_t hash : hashes) ++counts[hash % kBuckets];
  return *std::ranges::max_element(counts);
}

constexpr size_t kCrowd = 2000;
constexpr size_t kMostInABucket = 16;

/// Texts that all share one hash code: blocks of "1a" and "2<", which hash alike.
std::vector<Value> crowded_texts() {
  std::vector<Value> texts;
  for (size_t n = 0; n < kCrowd; ++n) {
    WString text;
    for (size_t bit = 0; bit < 11; ++bit) text += (n >> bit & 1) != 0 ? u"2<" : u"1a";
    texts.emplace_back(text);
  }
  return texts;
}

std::vector<uint64_t> key_hashes(const std::vector<Value>& values) {
  std::vector<uint64_t> hashes;
  for (const Value& value : values) hashes.push_back(key_hash(value));
  return hashes;
}

// Keys that share their hash code, as anyone can make them, still spread over a table's buckets.
TEST_F(KeyHashTest, KeysThatShareTheirHashCodeSpread) {
  std::vector<Value> fractions;  // Their integer part, 0, is their hash code.
  std::vector<Value> instants;   // All within one second.
  for (size_t n = 0; n < kCrowd; ++n) {
    fractions.emplace_back(Numeric(static_cast<int64_t>(n)) / Numeric(int64_t{kCrowd}));
    instants.emplace_back(Date(Date(2024, 5, 1).getTicks() + n));
  }
  for (const std::vector<Value>& keys : {fractions, instants, crowded_texts()}) {
    ASSERT_EQ(keys.front().hashCode(), keys.back().hashCode());
    EXPECT_LE(fullest_bucket(key_hashes(keys)), kMostInABucket);
  }
}

// Their hash code is the sum of their bytes.
TEST_F(KeyHashTest, BinaryDataHashesByItsBytes) {
  std::vector<Value> permutations;
  std::string bytes = "abcdefg";
  do {
    permutations.emplace_back(create_binary_data_val(bytes.data(), bytes.size()));
  } while (std::next_permutation(bytes.begin(), bytes.end()) && permutations.size() < kCrowd);
  ASSERT_EQ(permutations.front().hashCode(), permutations.back().hashCode());
  EXPECT_LE(fullest_bucket(key_hashes(permutations)), kMostInABucket);

  const Value copy(create_binary_data_val("abcdefg", 7));
  ASSERT_TRUE(copy.equals(permutations.front()));
  EXPECT_EQ(key_hash(copy), key_hash(permutations.front()));
  EXPECT_EQ(key_hash(Value(create_binary_data_val("", 0))), key_hash(Value(create_binary_data_val(nullptr, 0))));

  // The same bytes in a file of their own.
  const InterfacePtr<IFileEx> file = create_memory_file();
  file->write("abcdefg", 7);
  file->seek(0, SeekOrigin::Begin);
  const Value inFile(create_binary_data_val_ex(file.get()));
  ASSERT_TRUE(inFile.equals(copy));
  EXPECT_EQ(key_hash(inFile), key_hash(copy));
}

// Data over a mebibyte lies in a file; two bytes swapped keep the byte sum, which is its hash code, anywhere in it.
TEST_F(KeyHashTest, LargeBinaryDataHashesByAllItsBytes) {
  constexpr size_t kLarge = (size_t{1} << 20) + 5;
  std::string bytes(kLarge, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 % 251);
  const auto value = [](const std::string& held) { return Value(create_binary_data_val(held.data(), held.size())); };
  const Value large = value(bytes);
  ASSERT_EQ(query_binary_data_value(large.getIValue())->memoryData(), nullptr);
  EXPECT_EQ(key_hash(large), key_hash(value(bytes)));
  for (const size_t at : {size_t{0}, kLarge / 2, kLarge - 2}) {
    std::string swapped = bytes;
    std::swap(swapped[at], swapped[at + 1]);
    const Value other = value(swapped);
    ASSERT_EQ(other.hashCode(), large.hashCode());
    ASSERT_FALSE(other.equals(large));
    EXPECT_NE(key_hash(other), key_hash(large)) << at;
  }
}

TEST_F(KeyHashTest, EqualValuesHashAlike) {
  const Numeric half = Numeric(1) / Numeric(2);
  const std::vector<std::vector<Value>> alike = {
      {Value(1), Value(Numeric(1)), Value(Numeric(3) - Numeric(2)), Value(half + half)},
      {Value(Numeric::parse("0.5")), Value(half), Value(Numeric::parse("0.50"))},
      {Value(Numeric::parse("1000000000")), Value(Numeric(1'000'000'000)), Value(Numeric(999'999'999) + Numeric(1))},
      {Value(Numeric(0)), Value(Numeric(5) - Numeric(5)), Value(-Numeric(0))},
      {Value(u"Order 7"), Value(WString(u"Order ") + u"7")},
      {Value(Date(2024, 2, 29, 12)), Value(Date(Date(2024, 2, 29).getTicks() + 12ULL * 3600 * 10'000))},
      {Value(true), Value(Numeric(1) == Numeric(1))},
      {Value(), Value()},
  };
  for (size_t set = 0; set < alike.size(); ++set) {
    for (const Value& value : alike[set]) {
      ASSERT_TRUE(value.equals(alike[set].front())) << set;
      EXPECT_EQ(key_hash(value), key_hash(alike[set].front())) << set;
    }
  }
}

// Values that differ in a digit, a unit, a tick, a sign or the place of the point.
TEST_F(KeyHashTest, EveryDigitUnitAndTickCounts) {
  const std::vector<Value> values = {Value(Numeric::parse("1000000000")),
                                     Value(Numeric::parse("1000000001")),
                                     Value(Numeric::parse("1")),
                                     Value(Numeric::parse("0.000000001")),
                                     Value(Numeric::parse("-1")),
                                     Value(Numeric::parse("1000000000000000000")),
                                     Value(Numeric::parse("1.000000001")),
                                     Value(Numeric(0)),
                                     Value(u""),
                                     Value(u"a"),
                                     Value(u"A"),
                                     Value(u"a\0"sv),
                                     Value(u"abcd"),
                                     Value(u"abcde"),
                                     Value(Date(1)),
                                     Value(Date(2)),
                                     Value(Date()),
                                     Value(true),
                                     Value(false),
                                     Value(create_null_value()),
                                     Value()};
  std::vector<uint64_t> hashes = key_hashes(values);
  std::ranges::sort(hashes);
  EXPECT_EQ(std::ranges::adjacent_find(hashes), hashes.end());
}

TEST_F(KeyHashTest, TheOrderAndThePlaceOfEachValueCount) {
  const auto pair_hash = [](const Value& a, const Value& b) { return KeyHasher().add(a).add(b).finish(); };
  EXPECT_NE(pair_hash(Value(1), Value(2)), pair_hash(Value(2), Value(1)));
  EXPECT_NE(pair_hash(Value(u"ab"), Value(u"c")), pair_hash(Value(u"a"), Value(u"bc")));
  EXPECT_NE(pair_hash(Value(u""), Value(u"a")), pair_hash(Value(u"a"), Value(u"")));
  EXPECT_NE(pair_hash(Value(1), Value(2)), key_hash(Value(1)));

  // A part and its remainder.
  std::vector<uint64_t> splits;
  for (int32_t part = 0; part < static_cast<int32_t>(kCrowd); ++part) {
    splits.push_back(pair_hash(Value(part), Value(static_cast<int32_t>(kCrowd) - part)));
  }
  EXPECT_LE(fullest_bucket(splits), kMostInABucket);
}

// A String and a Number keep their hash, which stands for their units or digits within a key of several values too.
TEST_F(KeyHashTest, AValueHashesAlikeWhetherItsHashIsKeptOrNot) {
  const Value text(u"Order 7");
  const uint32_t first = key_hash(text);
  EXPECT_EQ(key_hash(text), first);
  EXPECT_EQ(key_hash(Value(u"Order 7")), first);
  EXPECT_EQ(static_cast<uint32_t>(KeyHasher().addText(u"Order 7").finish()), first);
  EXPECT_EQ(KeyHasher().add(text).add(Value(1)).finish(), KeyHasher().add(Value(u"Order 7")).add(Value(1)).finish());
  EXPECT_EQ(text.hashCode(), hash(std::u16string_view(u"Order 7"))) << "the hash code stays as it was";

  const Numeric fraction = Numeric(7) / Numeric(8);
  EXPECT_EQ(key_hash(Value(fraction)), static_cast<uint32_t>(KeyHasher().addNumber(fraction).finish()));
  EXPECT_EQ(KeyHasher().add(Value(fraction)).finish(), KeyHasher().add(Value(Numeric::parse("0.875"))).finish());
}

/// A value of another class that reports the type of a String or a Number and holds its payload, as another module
/// may make one. This module's values of that type are equal to it.
template <TypeCode Code, class Payload>
struct Lookalike final : Implements<Lookalike<Code, Payload>, IValue> {
  explicit Lookalike(Payload payload) : payload(std::move(payload)) {}

  IType* getIType() override { return Type(Code).getIType(); }
  const void* getDataPtr() override { return &payload; }
  bool getBoolean(bool& /*out*/) override { return false; }
  bool getNumeric(Numeric& /*out*/) override { return false; }
  bool getString(WString& /*out*/) override { return false; }
  bool getDate(Date& /*out*/) override { return false; }
  bool isEqual(IValue* other) override {
    return other == this ||
           (other && other->getIType() == getIType() && payload == *static_cast<const Payload*>(other->getDataPtr()));
  }
  int32_t hashCode() override { return 0; }

  const Payload payload;
};

template <TypeCode Code, class Payload>
Value lookalike(Payload payload) {
  return Value(make<Lookalike<Code, Payload>>(std::move(payload)).get());
}

TEST_F(KeyHashTest, AValueOfAnotherClassHashesAsTheOneItEquals) {
  const std::vector<std::pair<Value, Value>> pairs = {
      {Value(u"Order 7"), lookalike<TypeCode::String>(WString(u"Order 7"))},
      {Value(u""), lookalike<TypeCode::String>(WString())},
      {Value(Numeric::parse("12345678901.25")), lookalike<TypeCode::Number>(Numeric::parse("12345678901.25"))},
      {Value(7), lookalike<TypeCode::Number>(Numeric(7))},
  };
  for (const auto& [ours, theirs] : pairs) {
    ASSERT_TRUE(ours.equals(theirs));
    EXPECT_EQ(key_hash(theirs), key_hash(ours));
    EXPECT_EQ(KeyHasher().add(theirs).add(Value(1)).finish(), KeyHasher().add(ours).add(Value(1)).finish());
  }
  EXPECT_NE(key_hash(lookalike<TypeCode::String>(WString(u"a"))), key_hash(lookalike<TypeCode::String>(WString(u"b"))));
}

/// A value of another class that reports a primitive type but shows no payload.
template <TypeCode Code>
struct Hollow final : Implements<Hollow<Code>, IValue> {
  IType* getIType() override { return Type(Code).getIType(); }
  const void* getDataPtr() override { return nullptr; }
  bool getBoolean(bool& /*out*/) override { return false; }
  bool getNumeric(Numeric& /*out*/) override { return false; }
  bool getString(WString& /*out*/) override { return false; }
  bool getDate(Date& /*out*/) override { return false; }
  bool isEqual(IValue* other) override { return other == this; }
  int32_t hashCode() override { return 0; }
};

TEST_F(KeyHashTest, AValueThatShowsNoPayloadEqualsNoneAndStillHashes) {
  const std::vector<std::pair<Value, Value>> pairs = {
      {Value(u"Order 7"), Value(make<Hollow<TypeCode::String>>().get())},
      {Value(7), Value(make<Hollow<TypeCode::Number>>().get())},
      {Value(true), Value(make<Hollow<TypeCode::Boolean>>().get())},
      {Value(Date(2026, 12, 30)), Value(make<Hollow<TypeCode::Date>>().get())},
  };
  for (const auto& [ours, hollow] : pairs) {
    EXPECT_FALSE(ours.equals(hollow));
    EXPECT_TRUE(hollow.equals(hollow));
    EXPECT_EQ(key_hash(hollow), key_hash(hollow));
  }
}

TEST_F(KeyHashTest, TextsEqualIgnoringCaseHashAlike) {
  for (const auto& [a, b] : {std::pair{u"Field", u"fIELD"}, {u"Ёлка", u"ёЛКА"}, {u"straße", u"STRAßE"}, {u"", u""}}) {
    ASSERT_TRUE(equal_nocase(std::u16string_view(a), b));
    EXPECT_EQ(key_hash_nocase(a), key_hash_nocase(b));
  }
  EXPECT_NE(key_hash_nocase(u"a"), key_hash_nocase(u"b"));
  EXPECT_NE(key_hash_nocase(u"az"), key_hash_nocase(u"c0"));  // They share their hash code.
}

constexpr const char* kChildVariable = "VORN_KEY_HASH_CHILD";

/// Makes the system's cryptographic generator fail for this process from now on, as a kernel without it would.
bool take_the_generator_away() {
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_getrandom, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  const sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

/// Run by the tests below in a process of its own: writes the hash of one key, drawn without a generator when the
/// variable says so.
TEST(KeyHashChild, WritesTheHashOfAKey) {
  const char* mode = std::getenv(kChildVariable);
  if (!mode) GTEST_SKIP() << "runs only in a child that a test starts";
  if (std::string_view(mode) == "nogenerator" && !take_the_generator_away()) return;
  std::printf("hash %u\n", key_hash(Value(u"Order 1")));
}

/// 0 when the child could not run. `prefix` goes before the command, `mode` into the child's variable.
uint32_t hash_in_another_process(const std::string& prefix = "", const std::string& mode = "1") {
  const std::string command = prefix + " env " + std::string(kChildVariable) + "=" + mode + " " +
                              std::filesystem::read_symlink("/proc/self/exe").string() +
                              " --gtest_filter=KeyHashChild.* 2>/dev/null";
  FILE* child = popen(command.c_str(), "r");
  if (!child) return 0;
  std::array<char, 256> line{};
  unsigned hash = 0;
  while (std::fgets(line.data(), static_cast<int>(line.size()), child)) std::sscanf(line.data(), "hash %u", &hash);
  pclose(child);
  return hash;
}

// Nobody can know the hash of a key in advance: each process draws its own key from the system.
TEST_F(KeyHashTest, EachProcessHashesUnderAKeyOfItsOwn) {
  const uint32_t first = hash_in_another_process();
  const uint32_t second = hash_in_another_process();
  ASSERT_NE(first, 0u);
  EXPECT_NE(first, second);
  EXPECT_NE(first, key_hash(Value(u"Order 1")));
}

// Without a generator, and where the loader places everything at the same addresses each time, two processes still
// draw keys of their own.
TEST_F(KeyHashTest, EachProcessHasAKeyOfItsOwnWithoutAGenerator) {
  const std::string fixedAddresses = "setarch -R";
  const uint32_t first = hash_in_another_process(fixedAddresses, "nogenerator");
  if (first == 0) GTEST_SKIP() << "a process can't run without the generator here";
  EXPECT_NE(hash_in_another_process(fixedAddresses, "nogenerator"), first);
}

}  // namespace
}  // namespace vorn
