/*
 * Checks the machine queries at two depths. The text parsers get fixed samples, so their results
 * do not depend on the host, while the system queries are compared with /proc, /sys and each
 * other. Tests of time put their own clock in place first. The forced low-memory flag and the
 * processor mask belong to the whole process, so the tests that change them put them back before
 * ending.
 */
#include "platform/machine/machine.h"

#include <bit>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include <tsu/utf8.h>
#include <vorn/host/machine/machine.h>
#include <vorn/locale/locale.h>

#include "platform/clock.h"
#include "support/clocks.h"
#include "support/printers.h"
#include "support/process_test.h"

namespace vorn::test {
namespace {

// Returns the line without its newline, or an empty string when the file can't be opened, so a
// caller has to check for empty before relying on the text.
std::string first_line(const char* path) {
  std::ifstream file(path);
  std::string line;
  std::getline(file, line);
  return line;
}

// A key must match whole: NAM is absent even though NAME starts with it. A key with nothing after
// the separator yields an empty string, distinct from the nullopt of a missing key. Quotes of
// either kind are stripped.
TEST(MachineTextTest, ReadsKeysOfSystemFiles) {
  constexpr std::string_view kOsRelease =
      "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"
      "ID=debian\nEMPTY=\nQUOTE='x'\n";
  EXPECT_EQ(platform::key_value(kOsRelease, "PRETTY_NAME", '='), "Debian GNU/Linux 12 (bookworm)");
  EXPECT_EQ(platform::key_value(kOsRelease, "ID", '='), "debian");
  EXPECT_EQ(platform::key_value(kOsRelease, "EMPTY", '='), "");
  EXPECT_EQ(platform::key_value(kOsRelease, "QUOTE", '='), "x");
  EXPECT_EQ(platform::key_value(kOsRelease, "NAM", '='), std::nullopt);

  constexpr std::string_view kMeminfo = "MemTotal:       16318276 kB\nMemAvailable:    9000 kB\nHugePages_Total:  3\n";
  // The kB suffix multiplies by 1024; a line without a unit, such as HugePages_Total, is returned
  // as the bare number.
  EXPECT_EQ(platform::meminfo_bytes(kMeminfo, "MemTotal"), 16318276ull * 1024);
  EXPECT_EQ(platform::meminfo_bytes(kMeminfo, "HugePages_Total"), 3u);
  EXPECT_EQ(platform::meminfo_bytes(kMeminfo, "MemFree"), std::nullopt);
  EXPECT_EQ(platform::meminfo_bytes("MemTotal: lots kB", "MemTotal"), std::nullopt);
}

TEST(MachineTextTest, DescribesTheFirstProcessor) {
  constexpr std::string_view kTwo =
      "processor\t: 0\nvendor_id\t: GenuineIntel\nmodel name\t: Intel(R) Xeon(R) CPU @ 2.20GHz\ncpu MHz\t\t: "
      "2199.998\n\nprocessor\t: 1\nvendor_id\t: Other\ncpu MHz\t\t: 1.0\n";
  // Only the first processor's block counts, and the frequency is cut rather than rounded:
  // 2199.998 becomes 2199. Parts that are missing or not numeric are left out together with their
  // separating space.
  EXPECT_EQ(platform::processor_description(kTwo), "GenuineIntel Intel(R) Xeon(R) CPU @ 2.20GHz 2199 MHz");
  EXPECT_EQ(platform::processor_description("processor : 0\nmodel name : Neoverse\n"), "Neoverse");
  EXPECT_EQ(platform::processor_description("cpu MHz : fast\nvendor_id : V\n"), "V");
  EXPECT_EQ(platform::processor_description(""), "");
}

TEST(MachineTextTest, CountsCpuLists) {
  struct List {
    const char* text;
    std::optional<uint32_t> count;
    uint64_t mask;
  };
  // In 0-3,8,10-11 the ranges give 4 + 1 + 2 = 7 processors and the bits 0xF + 0x100 + 0xC00 =
  // 0xD0F. The mask has room for processors 0 to 63, so 62-65 counts four but sets two bits. The
  // last range would hold 2^32 processors, one more than uint32_t can express, and is refused.
  const List cases[] = {
      {"0\n", 1, 0x1},
      {"0-3,8,10-11", 7, 0xD0F},
      {"62-65", 4, 0xC000000000000000},
      {"3-1", std::nullopt, 0},
      {"", std::nullopt, 0},
      {"0,", std::nullopt, 0},
      {"a-b", std::nullopt, 0},
      {"0-4294967295", std::nullopt, 0},
  };
  for (const List& list : cases) {
    EXPECT_EQ(platform::cpu_list_count(list.text), list.count) << list.text;
    EXPECT_EQ(platform::cpu_list_mask(list.text).value_or(0), list.mask) << list.text;
  }
}

TEST(MachineTest, DescribesThisSystem) {
  EXPECT_EQ(detect_win_ver(), WinVer::Latest);
  EXPECT_EQ(static_cast<uint32_t>(detect_win_ver()), 12u);
  EXPECT_EQ(get_win_sp_number(), 0);
  EXPECT_FALSE(is_windows_xp_supported());

  const std::string description = tsu::to_utf8(get_os_descr()).c_str();
  const std::string kernel = first_line("/proc/sys/kernel/osrelease");
  ASSERT_FALSE(kernel.empty());
  EXPECT_TRUE(description.ends_with(" " + kernel) || description == kernel) << description;
  // Equal addresses show that repeated calls return a reference to one stored string.
  EXPECT_EQ(&get_os_descr(), &get_os_descr());

  EXPECT_GE(get_processor_cores(), 1u);
  EXPECT_GE(get_logical_processor_cores(), get_processor_cores());
  EXPECT_EQ(get_logical_processor_cores(), platform::cpu_list_count(first_line("/sys/devices/system/cpu/online")));

  EXPECT_TRUE(get_app_path().starts_with(u"/"));
  EXPECT_EQ(get_app_name(), u"host_test");
  EXPECT_EQ(get_system_locale_name(), WString(Locale::moduleDefault().name()));
}

TEST(MachineTest, MeasuresMemory) {
  const uint64_t physical = total_physical_memory();
  EXPECT_GT(physical, 0u);
  EXPECT_LE(available_physical_memory(), physical);
  EXPECT_GT(total_virtual_memory(), physical / 2);
  EXPECT_LT(available_virtual_memory(), total_virtual_memory());

  // A total is kept for ten seconds.
  SkippedSleeps clock;
  // Read again under the replaced clock, so that this value and the one after the sleep are timed
  // by the same clock.
  const uint64_t virtualTotal = total_virtual_memory();
  platform::clock().sleep(9000);
  EXPECT_EQ(total_virtual_memory(), virtualTotal);
  EXPECT_EQ(total_physical_memory(), physical);
}

TEST(MachineTest, LowMemoryCanBeForced) {
  EXPECT_FALSE(is_low_memory());  // the test machine has more than 64 MiB free
  set_is_low_memory(true);
  EXPECT_TRUE(is_low_memory());
  // The flag outlives the test, so leaving it on would make later tests in this process see low
  // memory.
  set_is_low_memory(false);
  EXPECT_FALSE(is_low_memory());
}

// Time stands still until a test assigns the field, which makes exact results possible.
struct FixedClock final : platform::Clock {
  uint64_t monotonicNanoseconds() const noexcept override { return nanoseconds; }
  uint64_t nanoseconds = 0;
};

TEST(MachineTest, ClocksCountFromTheMonotonicClock) {
  FixedClock fixed;
  // Declared after the clock it refers to, so it is destroyed first.
  const platform::ThreadClockOverride override(fixed);
  // A day and a bit, far past the 5.1 hours at which a nanosecond count times a million leaves 64 bits.
  fixed.nanoseconds = 86'400'123'456'789;
  EXPECT_EQ(get_microseconds(), 86'400'123'456u);
  EXPECT_EQ(get_nanoseconds(), 86'400'123u);  // thousandths of a second
  fixed.nanoseconds = UINT64_MAX;
  // The largest count shows that the conversion neither multiplies nor rounds up before dividing,
  // as either would wrap around.
  EXPECT_EQ(get_microseconds(), UINT64_MAX / 1000);
}

TEST(MachineTest, LimitsTheProcessToCores) {
  const uint32_t cores = get_processor_cores();
  const uint32_t logical = get_logical_processor_cores();
  uint32_t error = 0;
  const uint64_t system = platform::system_processor_mask(error);
  ASSERT_NE(system, 0u);
  const uint64_t before = platform::process_processor_mask(error);

  uint64_t seen = 0;
  std::atomic<bool> done = false;
  // Linux keeps affinity per thread, so a thread started before the limit shows whether it reaches
  // existing threads too. It touches seen and error only after done is set, and the main thread
  // uses them again only after join, so neither needs a lock.
  std::thread older([&] {
    while (!done.load()) std::this_thread::yield();
    seen = platform::process_processor_mask(error);
  });

  ASSERT_TRUE(set_processor_affinity(1));
  const uint64_t limited = platform::process_processor_mask(error);
  // Limiting to one core keeps both of its logical processors where there are more logical
  // processors than cores: with 4 cores and 8 logical processors, two bits remain, starting at the
  // lowest one the system offers. When there is no more than one core's worth to begin with, the
  // mask stays as it was.
  const uint32_t perCore = cores < logical ? 2 : 1;
  if (static_cast<uint32_t>(std::popcount(system)) > perCore && logical > perCore) {
    EXPECT_EQ(std::popcount(limited), static_cast<int>(perCore));
    EXPECT_EQ(std::countr_zero(limited), std::countr_zero(system));
  } else {
    EXPECT_EQ(limited, before);
  }
  done = true;
  older.join();
  EXPECT_EQ(seen, limited);  // a thread that was running before

  // Asking for more cores than exist succeeds but changes nothing, so it does not lift the earlier
  // limit. Zero does, which also gives later tests every processor back.
  EXPECT_TRUE(set_processor_affinity(1000));
  EXPECT_EQ(platform::process_processor_mask(error), limited);
  ASSERT_TRUE(set_processor_affinity(0));
  EXPECT_EQ(platform::process_processor_mask(error), system);
}

TEST(MachineTest, LoadsALibraryOnFirstUseOnly) {
  // A failed load gives null on each call, and unloading after it is harmless.
  ModuleLoader missing(u"libvorn-missing-library.so");
  EXPECT_EQ(missing.handle(), nullptr);
  EXPECT_EQ(missing.handle(), nullptr);
  missing.unload();
  EXPECT_EQ(missing.handle(), nullptr);

  ModuleLoader c(u"libc.so.6");
  void* const handle = c.handle();
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(c.handle(), handle);
  {
    const ModuleLoader copy(c);  // its own load: destroying it keeps the library loaded for `c`
  }
  EXPECT_EQ(c.handle(), handle);
  ModuleLoader assigned(u"libvorn-missing-library.so");
  assigned = c;
  // Assignment replaces the missing library's name with that of c, so the handle is now found.
  EXPECT_EQ(assigned.handle(), handle);
  c.unload();
  EXPECT_EQ(assigned.handle(), handle);
  // After unload() the next handle() loads the library again, and the loader returns the same
  // handle because the library is still in the process.
  EXPECT_EQ(c.handle(), handle);
}

}  // namespace
}  // namespace vorn::test
