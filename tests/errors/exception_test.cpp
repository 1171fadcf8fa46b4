#include <algorithm>
#include <thread>
#include <vector>

#include <gmock/gmock.h>

#include <vorn/errors/deferred_exception.h>
#include <vorn/errors/exception_class.h>
#include <vorn/errors/exceptions.h>
#include <vorn/errors/file_exception.h>
#include <vorn/errors/io_exception.h>
#include <vorn/errors/lse_helper.h>
#include <vorn/text/split.h>
#include <vorn/threads/current.h>

#include "support/allocation_watch.h"
#include "support/process_test.h"

namespace vorn {
namespace {

using testing::Property;
using testing::Throws;

using ExceptionTest = test::ProcessTest;

class LinkException : public ExceptionOf<LinkException, RemotingException> {
 public:
  static constexpr GUID kClsid = "5be3b0f4-61a7-4c0e-9a55-0d3c7a1e82b6"_guid;
  using ExceptionOf::ExceptionOf;
};
const ExceptionClass<LinkException> kLinkExceptionClass;

class UnregisteredException : public ExceptionOf<UnregisteredException> {
 public:
  static constexpr GUID kClsid = "c1d0a7e2-39b4-4f68-8e21-74f5b09c6d13"_guid;
};

TEST_F(ExceptionTest, KeepsItsClassAndReasonThroughItsObject) {
  const IOException original(IOError::NoSource);
  const auto object = static_cast<const Exception&>(original).object();
  object->setDescr(u"changed");
  EXPECT_THAT([&] { object->rethrow(); }, Throws<IOException>(AllOf(Property(&IOException::reason, IOError::NoSource),
                                                                    Property(&Exception::descr, u"changed"))));
}

TEST_F(ExceptionTest, OfAnotherModuleMayExtendAnyClass) {
  const auto object = LinkException(u"down").object();
  EXPECT_EQ(object->exception()->clsid(), LinkException::kClsid);
  EXPECT_THROW(object->rethrow(), LinkException);
  EXPECT_THROW(object->rethrow(), RemotingException);
  EXPECT_EQ(UnregisteredException().object(), nullptr);
}

TEST_F(ExceptionTest, KnowsItsRealClassAfterCopiesMovesAndSlices) {
  const FileException whole(FileError::Lock, URL(), u"a detail that is too long to lie inside its string");
  FileException copy = whole;
  const FileException moved = std::move(copy);
  EXPECT_EQ(moved.as<FileException>(), &moved);

  const auto sliced = std::make_unique<Exception>(whole);
  Exception assigned;
  assigned = whole;
  for (const Exception* root : {sliced.get(), &assigned}) {
    EXPECT_EQ(root->clsid(), FileException::kClsid);
    const auto object = root->object();
    const auto* carried = object->exception()->as<FileException>();
    ASSERT_NE(carried, nullptr);
    EXPECT_EQ(carried->descr(), whole.descr());
    EXPECT_EQ(carried->reason(), FileError::None);
  }
}

TEST_F(ExceptionTest, MayBeReplacedByItsOwnCause) {
  const auto object = IOException(IOError::NoSource, {}, IOException(IOError::NoTarget).object().get()).object();
  const Exception* cause = object->exception()->inner()->exception();
  object->assign(*cause);
  EXPECT_EQ(object->exception()->as<IOException>()->reason(), IOError::NoTarget);
  EXPECT_EQ(object->exception()->inner(), nullptr);
}

TEST_F(ExceptionTest, IsFoundDownTheChainOfCauses) {
  const auto first = IOException().object();
  const CancelOperationException second(CancelOperationException::Reason{5}, CtorException(first.get()));
  EXPECT_EQ(get_exception_object(second.object().get(), IOException::kClsid), first);
  EXPECT_EQ(get_exception_object(second.object().get(), FileException::kClsid), nullptr);
  EXPECT_EQ(get_exception_object(nullptr, IOException::kClsid), nullptr);
}

TEST_F(ExceptionTest, OfAContextHasACategoryOnlyWithoutACause) {
  const auto fresh = create_exception_object(ContextException::kClsid);
  EXPECT_EQ(fresh->exception()->categories(), 1 << 6);
  EXPECT_EQ(fresh->exception()->uiHelperUUID(), kStandardErrorUiHelper);
  EXPECT_EQ(ContextException(u"text", fresh.get()).categories(), 0);
  EXPECT_EQ(ContextException(u"text", fresh.get()).uiHelperUUID(), kNullGuid);
}

TEST_F(ExceptionTest, IsCountedOnTheThreadThatCreatedIt) {
  const ExceptionsCount* count = current_ecxeptions_count();
  {
    const Exception first;
    Exception second;
    EXPECT_EQ(count->refcount(), 3);
    std::thread([&] {
      EXPECT_EQ(current_ecxeptions_count(), nullptr);
      Exception elsewhere;
      elsewhere = first;
      EXPECT_EQ(count->refcount(), 4);
      second = Exception();
    }).join();
    EXPECT_EQ(count->refcount(), 2);
  }
  EXPECT_EQ(count->refcount(), 1);
}

TEST_F(ExceptionTest, CapturesTheStackUnlessItHasACauseOrAStackText) {
  EXPECT_TRUE(Exception().creationStackTrace().starts_with(u"unknown:0x0000000000000000 "));
  EXPECT_EQ(Exception(u"", Exception().object().get()).creationStackTrace(), u"");
  EXPECT_EQ(Exception(u"", nullptr, kNullGuid, {}, u"given").creationStackTrace(), u"given");
}

TEST_F(ExceptionTest, LeavesOutNoFrameOfTheRaisingCode) {
  const auto depth = std::ssize(get_stack_trace(0, 100));
  for (const Exception& raised : {Exception(u"text"), Exception(WString()), Exception(CtorException()),
                                  Exception(IOException()), Exception(LinkException())}) {
    EXPECT_GE(std::ranges::count(raised.creationStackTrace(), u' '), depth);
  }
}

using TraceEntries = halvo::Vector<WString>;

/// This function's own stack, and the trace of each root constructor made here, as text entries.
[[gnu::noinline]] std::vector<TraceEntries> traces_made_here() {
  const auto entries = [](const WString& text) { return string_split(text, u" "); };
  std::vector<TraceEntries> traces{entries(print_stack_trace(get_stack_trace(0, 100)))};
  for (const Exception& raised : {Exception(u"text"), Exception(WString(u"text")),
                                  Exception(u"text", nullptr, kNullGuid, Exception::categoryOf(1))}) {
    traces.push_back(entries(raised.creationStackTrace()));
  }
  asm volatile("" ::: "memory");  // Keeps this frame from being replaced by a tail call.
  return traces;
}

TEST_F(ExceptionTest, ATraceStartsInTheRaisingFunction) {
  // Only the first entries lie at different places in the raising function; from its caller on, the stacks agree.
  const std::vector<TraceEntries> traces = traces_made_here();
  const TraceEntries callers(traces[0].begin() + 1, traces[0].end());
  for (const TraceEntries& trace : traces) {
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(TraceEntries(trace.begin() + 1, trace.end()), callers);
  }
}

TEST_F(ExceptionTest, FromTheServerSwapsStacksAndDropsLocalCategories) {
  Exception arrived(u"", nullptr, kNullGuid, Exception::categoryOf({1, 2, 3}), u"far");
  arrived.setOnClientFromServer();
  arrived.setOnClientFromServer();
  EXPECT_EQ(arrived.serverStackTrace(), u"far");
  EXPECT_TRUE(arrived.creationStackTrace().starts_with(u"unknown:"));
  EXPECT_EQ(arrived.categories(), 0b100);

  Exception pinned(u"", nullptr, kNullGuid, Exception::categoryOf({1, 3, 7, 24}));
  pinned.setOnClientFromServer();
  EXPECT_EQ(pinned.categories(), 0b1000'1010);
}

TEST_F(ExceptionTest, ScopesNestAndBelongToTheirThread) {
  {
    const LSEHelper outer;
    { const LSEHelper inner; }
    EXPECT_TRUE(LSEHelper::expected());
    std::thread([] {
      EXPECT_FALSE(LSEHelper::expected());
      const LSEHelper outsideAnyThread;
      EXPECT_TRUE(LSEHelper::expected());
    }).join();
  }
  EXPECT_FALSE(LSEHelper::expected());
}

TEST(DeferredException, TheFirstOneWinsAndIsRaisedOnce) {
  for (const int value : {1, 2}) {
    try {
      throw value;
    } catch (...) {
      defer_exception();
    }
  }
  EXPECT_TRUE(have_deferred_exception());
  EXPECT_THAT(raise_deferred_exception, Throws<int>(1));
  EXPECT_FALSE(have_deferred_exception());
  EXPECT_NO_THROW(raise_deferred_exception());
}

[[gnu::noinline]] void trace_at_depth(int depth, uint64_t skip, uint64_t count, StackTrace& trace, uint64_t& caller) {
  if (depth == 0) {
    trace = get_stack_trace(skip, count);
    caller = reinterpret_cast<uintptr_t>(__builtin_return_address(0));
  } else {
    trace_at_depth(depth - 1, skip, count, trace, caller);
  }
  asm volatile("" ::: "memory");  // Keeps the recursion from becoming a loop.
}

TEST(StackTrace, SkipsAndLimitsFramesAtAnyDepth) {
  StackTrace trace;
  uint64_t caller = 0;
  for (const uint64_t count : {0U, 1U, 128U, 129U, 500U}) {
    trace_at_depth(600, 1, count, trace, caller);
    EXPECT_EQ(trace, StackTrace(count, caller));
  }
  trace_at_depth(600, 0, UINT64_MAX, trace, caller);
  EXPECT_GT(trace.size(), 600U);
  EXPECT_TRUE(get_stack_trace(UINT64_MAX, 5).empty());

  const test::AllocationWatch failFirst(0);
  EXPECT_TRUE(get_stack_trace(0, 5).empty());
}

}  // namespace
}  // namespace vorn
