/*
 * Writes an ELF core of a process by means of ptrace, and starts programs that may trace this one.
 * write_core_dump stops the threads, lays the crash's registers over theirs, reads the mappings,
 * chooses the memory and writes the file in one forward pass. Its state is in CoreDumpBuffers, and
 * the order matters: choosing memory needs registers and mappings, and the headers need all the
 * sizes. write_own_core_dump does this in a forked helper, since a process can't trace its own
 * threads. TracerGate holds a child back until it has been named the tracer.
 */
#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>

#include <dirent.h>
#include <elf.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/procfs.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <ucontext.h>
#include <unistd.h>

#include "platform/console/control_signals.h"
#include "platform/crash/core_dump.h"
#include "platform/system_error.h"

extern char** environ;

namespace vorn::platform {

namespace {

// Fixed limits, because nothing can be allocated during a dump. Threads and mappings beyond them
// are left out of the core, and longer text is cut off.
constexpr size_t kMaxThreads = 4096;
constexpr size_t kMaxMappings = 16384;
constexpr size_t kMapsBytes = size_t{4} << 20;
constexpr size_t kCopyBytes = size_t{1} << 16;
constexpr size_t kAuxvBytes = 4096;
constexpr size_t kDirentBytes = 16384;
/// Below the stack pointer, what a leaf function may use without moving it.
constexpr uint64_t kRedZone = 128;
constexpr uint64_t kPage = 4096;
/// Rounds in which threads that appear while the others are stopped are caught too.
constexpr int kAttachRounds = 4;

#if defined(__x86_64__)
constexpr uint16_t kMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr uint16_t kMachine = EM_AARCH64;
#endif

// One line of the maps text. `name` points into CoreDumpBuffers::maps and has no terminator of its
// own, so it is used with nameLength and holds only until that text is read anew. A dumpEnd of 0
// marks a mapping that gets no segment.
struct Mapping {
  uint64_t start = 0;
  uint64_t end = 0;
  uint64_t offset = 0;
  bool readable = false;
  bool writable = false;
  bool executable = false;
  const char* name = nullptr;  ///< In the maps text; empty for an anonymous mapping.
  size_t nameLength = 0;
  uint64_t dumpStart = 0;  ///< Where the dumped part begins; dumpEnd() == dumpStart when nothing is dumped.
  uint64_t dumpEnd = 0;
};

struct ThreadRecord {
  pid_t id = 0;
  user_regs_struct registers{};
};

}  // namespace

// The state of one dump, so two dumps can't use it at the same time. It can be used again:
// attach_all, parse_maps and write_core_dump set the counts and lengths anew.
struct CoreDumpBuffers {
  char maps[kMapsBytes];
  Mapping mappings[kMaxMappings];
  ThreadRecord threads[kMaxThreads];
  char copy[kCopyBytes];
  char auxv[kAuxvBytes];
  char dirents[kDirentBytes];
  size_t mappingCount;
  size_t threadCount;
  size_t auxvLength;
  uint32_t helperError;
};

namespace {

/// The number's decimal digits after `prefix`, terminated.
void numbered_path(char* out, const char* prefix, uint32_t number, const char* suffix) {
  char digits[16];
  size_t count = 0;
  // The digits come out last first: 407 is stored as 7, 0, 4 and copied backwards below. The do
  // loop gives 0 its one digit.
  do {
    digits[count++] = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number != 0);
  while (*prefix) *out++ = *prefix++;
  while (count) *out++ = digits[--count];
  while (*suffix) *out++ = *suffix++;
  *out = 0;
}

/// Reads the whole file into `buffer`; its length, or -1.
ssize_t read_whole(const char* path, char* buffer, size_t capacity) {
  const int file = open(path, O_RDONLY | O_CLOEXEC);
  if (file < 0) return -1;
  size_t length = 0;
  // A file under /proc may come in pieces, so the loop reads until it gets 0 bytes. A full buffer
  // or a read that fails also ends the text, with what has come so far; -1 stands for a failed
  // open alone.
  while (length < capacity) {
    const ssize_t got = read(file, buffer + length, capacity - length);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    length += static_cast<size_t>(got);
  }
  close(file);
  return static_cast<ssize_t>(length);
}

bool write_all(int file, const void* data, size_t length) {
  const auto* bytes = static_cast<const char*>(data);
  // A length of 0 succeeds without a call, which the notes rely on when they need no padding.
  // Short writes go on with the rest.
  while (length != 0) {
    const ssize_t done = write(file, bytes, length);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;
    bytes += done;
    length -= static_cast<size_t>(done);
  }
  return true;
}

/// A pipe at which a forked child waits, before it reads this process or runs a program, until this process has named
/// it as the one process that may trace it: where the system lets a process trace only its descendants and those
/// named so, no other process of the user may trace this one meanwhile. Allocates nothing and takes no lock, so a
/// signal handler may use it.
class TracerGate {
 public:
  TracerGate() = default;
  TracerGate(const TracerGate&) = delete;
  TracerGate& operator=(const TracerGate&) = delete;

  /// False, with errno set, when the pipe can't be made.
  bool open() noexcept { return pipe2(ends_, O_CLOEXEC) == 0; }

  /// In the child: true once the parent has named it; false when the parent closed the gate without.
  bool await() noexcept {
    // The child's own copy of the writing end has to go first: while it is open, the read would
    // wait on even after the parent had closed its end.
    close(ends_[1]);
    char go = 0;
    ssize_t got = 0;
    while ((got = read(ends_[0], &go, 1)) < 0 && errno == EINTR) {
    }
    close(ends_[0]);
    return got == 1;
  }

  /// In the parent: names `child` the one tracer of this process and lets it go; with no child (-1), closes the gate.
  /// PR_SET_PTRACER(0) takes the name back.
  void admit(pid_t child) noexcept {
    close(ends_[0]);
    if (child > 0) {
      // Without a security module that restricts tracing this fails, and nothing needs it.
      prctl(PR_SET_PTRACER, static_cast<unsigned long>(child), 0, 0, 0);
      // Sent after the naming, so that the child doesn't try to attach before it is allowed to.
      // This one byte is what makes await() return true.
      write_all(ends_[1], "", 1);
    }
    close(ends_[1]);
  }

 private:
  int ends_[2] = {-1, -1};
};

// Reads lower-case digits, as /proc prints them, and leaves `at` on the first other character for
// the caller to step over. "7f-" gives 7, then 7 * 16 + 15 = 127, and stops at the '-'.
uint64_t hex_number(const char*& at, const char* end) {
  uint64_t value = 0;
  for (; at < end; ++at) {
    const char c = *at;
    const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (digit < 0) break;
    value = value << 4 | static_cast<uint64_t>(digit);
  }
  return value;
}

void skip_field(const char*& at, const char* end) {
  while (at < end && *at != ' ') ++at;
  while (at < end && *at == ' ') ++at;
}

/// Parses lines of /proc/PID/maps: "start-end perms offset dev inode   name".
void parse_maps(CoreDumpBuffers& buffers, size_t length) {
  buffers.mappingCount = 0;
  const char* at = buffers.maps;
  const char* const end = buffers.maps + length;
  while (at < end && buffers.mappingCount < kMaxMappings) {
    const char* lineEnd = static_cast<const char*>(std::memchr(at, '\n', static_cast<size_t>(end - at)));
    if (!lineEnd) lineEnd = end;
    Mapping& mapping = buffers.mappings[buffers.mappingCount];
    mapping = Mapping{};
    mapping.start = hex_number(at, lineEnd);
    if (at < lineEnd && *at == '-') ++at;
    mapping.end = hex_number(at, lineEnd);
    skip_field(at, lineEnd);
    if (lineEnd - at >= 4) {
      mapping.readable = at[0] == 'r';
      mapping.writable = at[1] == 'w';
      mapping.executable = at[2] == 'x';
    }
    skip_field(at, lineEnd);
    mapping.offset = hex_number(at, lineEnd);
    skip_field(at, lineEnd);  // to the device
    skip_field(at, lineEnd);  // to the inode
    skip_field(at, lineEnd);  // to the name
    mapping.name = at;
    mapping.nameLength = static_cast<size_t>(lineEnd - at);
    // The slot is kept only for a range that isn't empty; otherwise the next line overwrites it.
    if (mapping.end > mapping.start) ++buffers.mappingCount;
    at = lineEnd + 1;
  }
}

bool is_named_file(const Mapping& mapping) { return mapping.nameLength != 0 && mapping.name[0] == '/'; }

// The kernel's own pages are matched by their whole name, but devices by its beginning, so a
// shared memory file under /dev/shm counts as special too.
bool is_special(const Mapping& mapping) {
  const std::string_view name(mapping.name, mapping.nameLength);
  return name == "[vvar]" || name == "[vsyscall]" || name.starts_with("/dev/");
}

uint64_t stack_pointer(const user_regs_struct& registers) {
#if defined(__x86_64__)
  return registers.rsp;
#elif defined(__aarch64__)
  return registers.sp;
#endif
}

// Sets the dumped range of each readable mapping: all of it when `type` asks for that, otherwise
// the part that a thread's stack uses. It relies on parse_maps having reset dumpEnd to 0. A mapped
// file left out here is still listed in the NT_FILE note.
void choose_memory(CoreDumpBuffers& buffers, uint32_t type) {
  for (size_t index = 0; index < buffers.mappingCount; ++index) {
    Mapping& mapping = buffers.mappings[index];
    if (!mapping.readable || is_special(mapping)) continue;
    const bool whole =
        (type & kDumpAllMemory) != 0 || ((type & kDumpFileData) != 0 && mapping.writable && is_named_file(mapping));
    if (whole) {
      mapping.dumpStart = mapping.start;
      mapping.dumpEnd = mapping.end;
      continue;
    }
    for (size_t thread = 0; thread < buffers.threadCount; ++thread) {
      const uint64_t sp = stack_pointer(buffers.threads[thread].registers);
      if (sp < mapping.start || sp >= mapping.end) continue;
      // With sp at 0x7ffc12345010 the red zone reaches down to 0x7ffc12344f90, so the dump starts
      // at the page 0x7ffc12344000. The stack grows downwards, so all from there to the mapping's
      // end is kept. When several threads point into one mapping, the lowest start wins.
      const uint64_t from = sp - kRedZone < mapping.start ? mapping.start : (sp - kRedZone) & ~(kPage - 1);
      if (mapping.dumpEnd == 0 || from < mapping.dumpStart) mapping.dumpStart = from;
      mapping.dumpEnd = mapping.end;
    }
  }
}

bool is_attached(const CoreDumpBuffers& buffers, pid_t id) {
  for (size_t index = 0; index < buffers.threadCount; ++index) {
    if (buffers.threads[index].id == id) return true;
  }
  return false;
}

void detach_all(CoreDumpBuffers& buffers) {
  for (size_t index = 0; index < buffers.threadCount; ++index) {
    ptrace(PTRACE_DETACH, buffers.threads[index].id, nullptr, nullptr);
  }
}

/// Stops and registers one thread; false with errno set when it can't be traced.
bool attach(CoreDumpBuffers& buffers, pid_t id) {
  // PTRACE_SEIZE attaches without stopping the thread; PTRACE_INTERRUPT below stops it. The record
  // is made in between, so detach_all covers the thread even if the stop fails.
  if (ptrace(PTRACE_SEIZE, id, nullptr, nullptr) != 0) return false;
  ThreadRecord& record = buffers.threads[buffers.threadCount++];
  record.id = id;
  if (ptrace(PTRACE_INTERRUPT, id, nullptr, nullptr) != 0) return true;  // it has ended meanwhile
  int status = 0;
  // The registers can be read only after the stop has been reported. __WALL covers threads made by
  // clone, which a plain waitpid may pass over.
  while (waitpid(id, &status, __WALL) < 0 && errno == EINTR) {
  }
  iovec registers{&record.registers, sizeof record.registers};
  ptrace(PTRACE_GETREGSET, id, reinterpret_cast<void*>(NT_PRSTATUS), &registers);
  return true;
}

/// Stops every thread of the process. 0 or the error of the first refusal.
uint32_t attach_all(CoreDumpBuffers& buffers, pid_t process) {
  buffers.threadCount = 0;
  char path[64];
  numbered_path(path, "/proc/", static_cast<uint32_t>(process), "/task");
  // Threads that still run can start others while the list is read. A round that finds no new
  // thread ends the search, and the limit keeps a process that goes on starting threads from
  // holding up the dump.
  for (int round = 0; round < kAttachRounds; ++round) {
    const int folder = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return last_error();
    bool found = false;
    for (;;) {
      // The raw call fills the given buffer, where opendir would allocate. Entries differ in
      // length, so d_reclen leads to the next one.
      const long got = syscall(SYS_getdents64, folder, buffers.dirents, kDirentBytes);
      if (got <= 0) break;
      for (long at = 0; at < got;) {
        const auto* entry = reinterpret_cast<const dirent64*>(buffers.dirents + at);
        at += entry->d_reclen;
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
        pid_t id = 0;
        for (const char* digit = entry->d_name; *digit >= '0' && *digit <= '9'; ++digit) id = id * 10 + (*digit - '0');
        if (is_attached(buffers, id) || buffers.threadCount == kMaxThreads) continue;
        found = true;
        // Only a refusal while no thread is held yet counts as the error. Later, a thread that
        // can't be seized is passed over, as it may have ended since it was listed.
        if (!attach(buffers, id) && buffers.threadCount == 0) {
          const uint32_t error = last_error();
          close(folder);
          return error;
        }
      }
    }
    close(folder);
    if (!found) break;
  }
  return 0;
}

/// The registers that a signal's context holds, over those that ptrace read.
void take_context(CoreDumpBuffers& buffers, pid_t process, const CrashedThread& crashed) {
  for (size_t index = 0; index < buffers.threadCount; ++index) {
    ThreadRecord& record = buffers.threads[index];
    if (record.id != static_cast<pid_t>(crashed.id)) continue;
    // The crashed thread changes places with the first, since write_notes gives the signal to
    // record 0 and debuggers take the first thread as the current one.
    if (index != 0) {
      const ThreadRecord first = buffers.threads[0];
      buffers.threads[0] = record;
      record = first;
    }
    if (!crashed.context) return;
    ucontext_t context;
    iovec local{&context, sizeof context};
    iovec remote{const_cast<void*>(crashed.context), sizeof context};
    if (process_vm_readv(process, &local, 1, &remote, 1, 0) != static_cast<ssize_t>(sizeof context)) return;
    // Record 0 is the crashed thread by now, swapped or not. Registers that aren't copied here,
    // such as the segment registers on x86-64, keep the values that ptrace read.
    user_regs_struct& r = buffers.threads[0].registers;
#if defined(__x86_64__)
    const greg_t* g = context.uc_mcontext.gregs;
    r.r8 = g[REG_R8], r.r9 = g[REG_R9], r.r10 = g[REG_R10], r.r11 = g[REG_R11];
    r.r12 = g[REG_R12], r.r13 = g[REG_R13], r.r14 = g[REG_R14], r.r15 = g[REG_R15];
    r.rdi = g[REG_RDI], r.rsi = g[REG_RSI], r.rbp = g[REG_RBP], r.rbx = g[REG_RBX];
    r.rdx = g[REG_RDX], r.rax = g[REG_RAX], r.rcx = g[REG_RCX], r.rsp = g[REG_RSP];
    r.rip = g[REG_RIP], r.eflags = g[REG_EFL];
#elif defined(__aarch64__)
    std::memcpy(r.regs, context.uc_mcontext.regs, sizeof r.regs);
    r.sp = context.uc_mcontext.sp;
    r.pc = context.uc_mcontext.pc;
    r.pstate = context.uc_mcontext.pstate;
#endif
    return;
  }
}

// Four letters and four zeros: the notes state a name length of 5, which counts one terminator,
// and the other three zeros pad the name to a multiple of 4.
constexpr char kNoteName[8] = "CORE";
constexpr size_t kNoteHeader = sizeof(Elf64_Nhdr) + sizeof kNoteName;

constexpr size_t aligned4(size_t length) { return (length + 3) & ~size_t{3}; }

bool write_note(int file, uint32_t type, const void* description, size_t length) {
  const Elf64_Nhdr header{5, static_cast<Elf64_Word>(length), type};
  static constexpr char kZeros[4] = {};
  return write_all(file, &header, sizeof header) && write_all(file, kNoteName, sizeof kNoteName) &&
         write_all(file, description, length) && write_all(file, kZeros, aligned4(length) - length);
}

// Must agree byte for byte with what write_file_note writes. A single mapped file "/bin/cat" takes
// 16 for the head, 24 for its entry and 9 for its terminated name: 49, which aligned4 makes 52.
size_t file_note_length(const CoreDumpBuffers& buffers) {
  size_t length = 2 * sizeof(uint64_t);
  for (size_t index = 0; index < buffers.mappingCount; ++index) {
    const Mapping& mapping = buffers.mappings[index];
    if (is_named_file(mapping)) length += 3 * sizeof(uint64_t) + mapping.nameLength + 1;
  }
  return length;
}

/// The NT_FILE note: the count and page size, (start, end, page offset) of each mapped file, then their names.
bool write_file_note(int file, const CoreDumpBuffers& buffers) {
  const size_t length = file_note_length(buffers);
  uint64_t count = 0;
  for (size_t index = 0; index < buffers.mappingCount; ++index) count += is_named_file(buffers.mappings[index]);
  const Elf64_Nhdr header{5, static_cast<Elf64_Word>(length), NT_FILE};
  const uint64_t head[2] = {count, kPage};
  bool written = write_all(file, &header, sizeof header) && write_all(file, kNoteName, sizeof kNoteName) &&
                 write_all(file, head, sizeof head);
  for (size_t index = 0; written && index < buffers.mappingCount; ++index) {
    const Mapping& mapping = buffers.mappings[index];
    const uint64_t entry[3] = {mapping.start, mapping.end, mapping.offset / kPage};
    if (is_named_file(mapping)) written = write_all(file, entry, sizeof entry);
  }
  // The names need a loop of their own in the same order, since only their order ties them to the
  // entries above.
  for (size_t index = 0; written && index < buffers.mappingCount; ++index) {
    const Mapping& mapping = buffers.mappings[index];
    if (is_named_file(mapping)) written = write_all(file, mapping.name, mapping.nameLength) && write_all(file, "", 1);
  }
  static constexpr char kZeros[4] = {};
  return written && write_all(file, kZeros, aligned4(length) - length);
}

// Fills in the name and command line from /proc. Each read stops one byte short of its zeroed
// field, so the text stays terminated, and a file that can't be opened leaves the field empty.
prpsinfo_t process_info(pid_t process) {
  prpsinfo_t info{};
  info.pr_pid = process;
  info.pr_state = 'R';
  info.pr_sname = 'R';
  char path[64];
  numbered_path(path, "/proc/", static_cast<uint32_t>(process), "/comm");
  const ssize_t name = read_whole(path, info.pr_fname, sizeof info.pr_fname - 1);
  if (name > 0 && info.pr_fname[name - 1] == '\n') info.pr_fname[name - 1] = 0;
  numbered_path(path, "/proc/", static_cast<uint32_t>(process), "/cmdline");
  const ssize_t args = read_whole(path, info.pr_psargs, sizeof info.pr_psargs - 1);
  // Each argument ends in a zero: "ls" and "-l" come as 6 bytes, of which the zero at 2 becomes a
  // space and the one at 5 stays as the end.
  for (ssize_t at = 0; at + 1 < args; ++at) {
    if (info.pr_psargs[at] == 0) info.pr_psargs[at] = ' ';
  }
  return info;
}

// Writes the process's note, a status for each held thread, the auxiliary vector and the file
// list. A note added here has to be counted in notes_length too, or the offsets in the program
// headers no longer hold.
bool write_notes(int file, const CoreDumpBuffers& buffers, pid_t process, int32_t signal) {
  const prpsinfo_t info = process_info(process);
  if (!write_note(file, NT_PRPSINFO, &info, sizeof info)) return false;
  for (size_t index = 0; index < buffers.threadCount; ++index) {
    prstatus_t status{};
    status.pr_pid = buffers.threads[index].id;
    status.pr_ppid = 0;
    status.pr_cursig = static_cast<short>(index == 0 ? signal : 0);
    status.pr_info.si_signo = index == 0 ? signal : 0;
    std::memcpy(&status.pr_reg, &buffers.threads[index].registers, sizeof status.pr_reg);
    if (!write_note(file, NT_PRSTATUS, &status, sizeof status)) return false;
  }
  return write_note(file, NT_AUXV, buffers.auxv, buffers.auxvLength) && write_file_note(file, buffers);
}

// Has to be known in advance, because the program headers with their offsets are written before
// the notes. An empty auxiliary vector still costs its kNoteHeader bytes.
size_t notes_length(const CoreDumpBuffers& buffers) {
  return kNoteHeader + aligned4(sizeof(prpsinfo_t)) +
         buffers.threadCount * (kNoteHeader + aligned4(sizeof(prstatus_t))) + kNoteHeader +
         aligned4(buffers.auxvLength) + kNoteHeader + aligned4(file_note_length(buffers));
}

/// Copies the memory; what can't be read stays zeros, so that the offsets hold.
bool write_memory(int file, CoreDumpBuffers& buffers, pid_t process, const Mapping& mapping) {
  for (uint64_t at = mapping.dumpStart; at < mapping.dumpEnd;) {
    const size_t length = static_cast<size_t>(mapping.dumpEnd - at < kCopyBytes ? mapping.dumpEnd - at : kCopyBytes);
    iovec local{buffers.copy, length};
    iovec remote{reinterpret_cast<void*>(at), length};
    const ssize_t got = process_vm_readv(process, &local, 1, &remote, 1, 0);
    // The rest of the chunk is zeroed, or bytes of an earlier chunk would stand there. After a
    // failure (-1) that is the whole chunk, and the next one is tried on its own.
    if (got < static_cast<ssize_t>(length))
      std::memset(buffers.copy + (got > 0 ? got : 0), 0, length - (got > 0 ? got : 0));
    if (!write_all(file, buffers.copy, length)) return false;
    at += length;
  }
  return true;
}

// Writes the ELF header, program headers, notes, padding and memory in that order without seeking,
// so the offsets are worked out from sizes beforehand. They count from the file's start, where
// `file` has to stand.
bool write_core(int file, CoreDumpBuffers& buffers, pid_t process, int32_t signal) {
  size_t loads = 0;
  for (size_t index = 0; index < buffers.mappingCount; ++index) loads += buffers.mappings[index].dumpEnd != 0;
  const size_t headers = sizeof(Elf64_Ehdr) + (1 + loads) * sizeof(Elf64_Phdr);
  const size_t notes = notes_length(buffers);
  // The segments are aligned to kPage, so the memory starts on a page. With two segments the
  // headers take 64 + 3 * 56 = 232 bytes; 5,000 bytes of notes make that 5,232, and the memory
  // starts at 8,192.
  const uint64_t data = (headers + notes + kPage - 1) & ~(kPage - 1);

  Elf64_Ehdr elf{};
  std::memcpy(elf.e_ident, ELFMAG, SELFMAG);
  elf.e_ident[EI_CLASS] = ELFCLASS64;
  elf.e_ident[EI_DATA] = ELFDATA2LSB;
  elf.e_ident[EI_VERSION] = EV_CURRENT;
  elf.e_ident[EI_OSABI] = ELFOSABI_NONE;
  elf.e_type = ET_CORE;
  elf.e_machine = kMachine;
  elf.e_version = EV_CURRENT;
  elf.e_phoff = sizeof(Elf64_Ehdr);
  elf.e_ehsize = sizeof(Elf64_Ehdr);
  elf.e_phentsize = sizeof(Elf64_Phdr);
  elf.e_phnum = static_cast<Elf64_Half>(1 + loads);
  if (!write_all(file, &elf, sizeof elf)) return false;

  const Elf64_Phdr note{PT_NOTE, 0, headers, 0, 0, notes, 0, 4};
  if (!write_all(file, &note, sizeof note)) return false;
  // The segments follow each other without a gap, so the last loop has to write the same mappings
  // in the same order.
  uint64_t offset = data;
  for (size_t index = 0; index < buffers.mappingCount; ++index) {
    const Mapping& mapping = buffers.mappings[index];
    if (mapping.dumpEnd == 0) continue;
    const uint64_t length = mapping.dumpEnd - mapping.dumpStart;
    const Elf64_Word flags =
        (mapping.readable ? PF_R : 0) | (mapping.writable ? PF_W : 0) | (mapping.executable ? PF_X : 0);
    const Elf64_Phdr load{PT_LOAD, flags, offset, mapping.dumpStart, 0, length, length, kPage};
    if (!write_all(file, &load, sizeof load)) return false;
    offset += length;
  }
  if (!write_notes(file, buffers, process, signal)) return false;
  static constexpr char kZeros[kPage] = {};
  if (!write_all(file, kZeros, data - headers - notes)) return false;
  for (size_t index = 0; index < buffers.mappingCount; ++index) {
    if (buffers.mappings[index].dumpEnd != 0 && !write_memory(file, buffers, process, buffers.mappings[index])) {
      return false;
    }
  }
  return true;
}

}  // namespace

CoreDumpBuffers* create_core_dump_buffers() noexcept {
  // Shared, so that the parent sees what a forked helper writes, above all helperError. The pages
  // take up memory only once they are touched.
  void* memory = mmap(nullptr, sizeof(CoreDumpBuffers), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  return memory == MAP_FAILED ? nullptr : static_cast<CoreDumpBuffers*>(memory);
}

void destroy_core_dump_buffers(CoreDumpBuffers* buffers) noexcept {
  if (buffers) munmap(buffers, sizeof(CoreDumpBuffers));
}

uint32_t write_core_dump(uint32_t id, int file, uint32_t type, const CrashedThread& crashed,
                         CoreDumpBuffers& buffers) noexcept {
  const auto process = static_cast<pid_t>(id);
  if (const uint32_t error = attach_all(buffers, process)) return error;
  // Has to come before choose_memory: the stack kept for the crashed thread is then the one that
  // its context points into, even if its signal handler runs on a separate stack.
  take_context(buffers, process, crashed);
  char path[64];
  numbered_path(path, "/proc/", id, "/maps");
  const ssize_t maps = read_whole(path, buffers.maps, kMapsBytes);
  uint32_t error = maps < 0 ? last_error() : 0;
  if (error == 0) {
    parse_maps(buffers, static_cast<size_t>(maps));
    numbered_path(path, "/proc/", id, "/auxv");
    const ssize_t auxv = read_whole(path, buffers.auxv, kAuxvBytes);
    buffers.auxvLength = auxv > 0 ? static_cast<size_t>(auxv) : 0;
    choose_memory(buffers, type);
    if (!write_core(file, buffers, process, crashed.signal)) error = last_error();
  }
  detach_all(buffers);
  return error;
}

bool read_process_memory(uint32_t id, uint64_t address, void* out, size_t size) noexcept {
  iovec local{out, size};
  iovec remote{reinterpret_cast<void*>(address), size};
  return process_vm_readv(static_cast<pid_t>(id), &local, 1, &remote, 1, 0) == static_cast<ssize_t>(size);
}

bool write_own_core_dump(int file, uint32_t type, const CrashedThread& crashed, CoreDumpBuffers& buffers,
                         uint32_t* error) noexcept {
  TracerGate gate;
  if (!gate.open()) {
    *error = last_error();
    return false;
  }
  const pid_t self = getpid();
  // Stands as the result when the helper ends before it has stored its own, for instance because
  // it was killed.
  buffers.helperError = kErrorInvalidParameter;
  // _Fork runs no fork handlers, which might wait for a lock that the crash left held.
  const pid_t helper = _Fork();
  if (helper == 0) {
    if (gate.await()) buffers.helperError = write_core_dump(static_cast<uint32_t>(self), file, type, crashed, buffers);
    _exit(0);
  }
  if (helper < 0) {
    *error = last_error();
    gate.admit(-1);
    return false;
  }
  gate.admit(helper);
  int status = 0;
  while (waitpid(helper, &status, 0) < 0 && errno == EINTR) {
  }
  prctl(PR_SET_PTRACER, 0, 0, 0, 0);
  *error = buffers.helperError;
  return *error == 0;
}

uint32_t create_private_folders(const char* path) noexcept {
  char folder[PATH_MAX];
  const size_t length = strnlen(path, sizeof folder);
  if (length == sizeof folder) return system_error_from_errno(ENAMETOOLONG);
  std::memcpy(folder, path, length + 1);
  uint32_t error = 0;
  // Cuts the path at each separator in turn and at its end: "/a/b" makes "/a" at 2 and "/a/b" at
  // 4. Starting at 1 passes over the root, and a trailing '/' adds no further step. An empty path
  // makes nothing and gives 0.
  for (size_t end = 1; end <= length; ++end) {
    if (folder[end] != '/' && folder[end] != 0) continue;
    if (folder[end - 1] == '/') continue;  // "//"
    const char kept = folder[end];
    folder[end] = 0;
    error = mkdir(folder, S_IRWXU) == 0 || errno == EEXIST ? 0 : last_error();
    folder[end] = kept;
  }
  return error;
}

bool is_own_regular_file(const char* path) noexcept {
  // O_PATH doesn't open the contents, so a FIFO can't block the call. With O_NOFOLLOW a link is
  // opened itself and then fails the S_ISREG test. Type and owner come from one descriptor, so
  // they belong to the same file.
  const int file = open(path, O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (file < 0) return false;
  struct stat found {};
  const bool own = fstat(file, &found) == 0 && S_ISREG(found.st_mode) && found.st_uid == geteuid();
  close(file);
  return own;
}

}  // namespace vorn::platform

namespace vorn::platform {

namespace {

/// The texts as a null-terminated array, which they must outlive.
std::vector<char*> text_array(const std::vector<std::string>& texts) {
  std::vector<char*> array;
  array.reserve(texts.size() + 1);
  for (const std::string& text : texts) array.push_back(const_cast<char*>(text.c_str()));
  array.push_back(nullptr);
  return array;
}

/// `variables`, then the entries of this process's environment whose names they don't set.
std::vector<std::string> environment_with(const std::vector<std::string>& variables) {
  std::vector<std::string> environment(variables);
  for (char** entry = environ; *entry; ++entry) {
    const std::string_view inherited(*entry);
    const size_t equals = inherited.find('=');
    // The '=' keeps "PATH=" from matching a variable "PATHS=x". Without any '=' the sum wraps to 0
    // and the name is empty, which every string starts with; hence the test for npos, which keeps
    // such an entry.
    const std::string_view name = inherited.substr(0, equals + 1);  // with its '='
    const bool replaced = equals != std::string_view::npos &&
                          std::ranges::any_of(variables, [&](const std::string& set) { return set.starts_with(name); });
    if (!replaced) environment.emplace_back(inherited);
  }
  return environment;
}

/// Resets the handlers that a forked child inherited, so that none of this process's runs in it before it runs its
/// program; what is ignored stays ignored, as a program that this process starts expects.
void default_caught_signals() noexcept {
  for (int number = 1; number < NSIG; ++number) {
    struct sigaction action {};
    if (sigaction(number, nullptr, &action) != 0) continue;
    // The flag is tested first: with SA_SIGINFO the handler is in sa_sigaction, and sa_handler
    // isn't the member to compare.
    const bool caught =
        (action.sa_flags & SA_SIGINFO) != 0 || (action.sa_handler != SIG_DFL && action.sa_handler != SIG_IGN);
    if (!caught) continue;
    action = {};
    action.sa_handler = SIG_DFL;
    sigaction(number, &action, nullptr);
  }
}

/// Starts `path` as spawn_unmasked() does, with an empty signal mask and only the standard descriptors, but lets it
/// run only once it has been named the tracer of this process (TracerGate). 0 or the errno of the failure, the
/// program's own when it couldn't be run. Allocates nothing and takes no lock, so a signal handler may call it.
int spawn_as_tracer(int& child, const char* path, char* const* arguments, char* const* environment) noexcept {
  TracerGate gate;
  if (!gate.open()) return errno;
  // Tells the parent how execve went: on success the writing end closes by itself and the parent
  // reads 0 bytes, on failure it carries the errno.
  int failure[2];
  if (pipe2(failure, O_CLOEXEC) != 0) {
    const int error = errno;
    gate.admit(-1);
    return error;
  }
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  // Blocked across the fork, so that no handler of this process runs in the child before
  // default_caught_signals has reset it.
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  child = _Fork();
  if (child == 0) {
    close(failure[0]);
    default_caught_signals();
    if (gate.await()) {
      // Marks the descriptors instead of closing them, since failure[1] is still needed if execve
      // fails.
      close_range(STDERR_FILENO + 1, ~0U, CLOSE_RANGE_CLOEXEC);
      sigset_t none;
      sigemptyset(&none);
      pthread_sigmask(SIG_SETMASK, &none, nullptr);
      execve(path, arguments, environment);
      const int error = errno;
      write_all(failure[1], &error, sizeof error);
    }
    _exit(127);
  }
  int error = child < 0 ? errno : 0;
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  // While this copy of the writing end is open, the read below would never see the end of the
  // pipe.
  close(failure[1]);
  // Must come before that read, since the child doesn't go on to execve until it has been
  // admitted.
  gate.admit(child);
  if (child > 0) {
    int ran = 0;
    ssize_t got = 0;
    while ((got = read(failure[0], &ran, sizeof ran)) < 0 && errno == EINTR) {
    }
    if (got == sizeof ran) {
      error = ran;
      while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
      }
    }
  }
  close(failure[0]);
  return error;
}

}  // namespace

bool run_program(const std::string& path, const std::vector<std::string>& arguments,
                 const std::vector<std::string>& variables, uint32_t timeout, bool mayTraceUs, uint32_t& error) {
  const std::vector<char*> argv = text_array(arguments);
  // A variable of its own, because envp holds pointers into its strings and they must last until
  // the program has been started.
  const std::vector<std::string> environment = environment_with(variables);
  const std::vector<char*> envp = text_array(environment);
  int child = 0;
  const int failed = mayTraceUs ? spawn_as_tracer(child, path.c_str(), argv.data(), envp.data())
                                : spawn_unmasked(child, path.c_str(), false, argv.data(), envp.data());
  if (failed) {
    if (mayTraceUs) prctl(PR_SET_PTRACER, 0, 0, 0, 0);
    error = system_error_from_errno(failed);
    return false;
  }
  constexpr uint32_t kPoll = 10;
  for (uint32_t waited = 0;; waited += kPoll) {
    int status = 0;
    const pid_t ended = waitpid(child, &status, WNOHANG);
    // `waited` adds up the sleeps: with a timeout of 25 the checks come at 0, 10, 20 and 30, and
    // the last one gives up. A timeout of 0 checks once. The program isn't stopped by a time-out.
    if (ended == child || (ended < 0 && errno != EINTR) || waited >= timeout) break;
    usleep(kPoll * 1000);
  }
  if (mayTraceUs) prctl(PR_SET_PTRACER, 0, 0, 0, 0);
  return true;
}

std::string working_folder() {
  char path[PATH_MAX];
  if (!getcwd(path, sizeof path)) return "/";
  std::string folder(path);
  if (folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace vorn::platform
