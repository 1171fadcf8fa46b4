#include <utility>

#include <tsu/thread_cached_pool.h>
#include <tsu/thread_exit.h>

namespace tsu::detail {
namespace {

/// Where one thread keeps its object of one pool.
struct Cell {
  const IdleObjects* pool;
  Cell* next;
  IdleObjects::Object object{nullptr, nullptr};
};

/// The cells of the thread, the newest first. Exit callbacks run in that order too, so each ends the first cell.
constinit thread_local Cell* threadCells = nullptr;

void end_newest_cell() { delete std::exchange(threadCells, threadCells->next); }

Cell& thread_cell(const IdleObjects* pool) {
  for (Cell* cell = threadCells; cell; cell = cell->next) {
    if (cell->pool == pool) return *cell;
  }
  std::unique_ptr<Cell> cell(new Cell{pool, threadCells});
  add_thread_exit_callback(end_newest_cell);
  threadCells = cell.release();
  return *threadCells;
}

}  // namespace

void* IdleObjects::take() {
  if (Object& own = thread_cell(this).object) return own.release();
  const std::lock_guard lock(mutex_);
  if (shared_.empty()) return nullptr;
  void* const object = shared_.back().release();
  shared_.pop_back();
  return object;
}

void IdleObjects::put(Object object) {
  if (Object& own = thread_cell(this).object; !own) {
    own = std::move(object);
    return;
  }
  const std::lock_guard lock(mutex_);
  shared_.push_back(std::move(object));
}

}  // namespace tsu::detail
