#include "runtime/core/value_array.h"

#include <cstring>
#include <new>

#include "runtime/core/memory.h"

// Values move bitwise: they hold no pointers into themselves.
void ValueArray::reserve(int32_t wanted) {
  if (wanted <= capacity) return;
  int32_t grown = grown_capacity(count, capacity, wanted - count);
  // The whole old block moves, slots past count included: they hold no
  // values, and a reallocation need not know where the live part ends.
  auto* block =
      static_cast<ScriptValue*>(capacity ? container_realloc(data, std::size_t(capacity) * sizeof(ScriptValue),
                                                             std::size_t(grown) * sizeof(ScriptValue))
                                         : container_alloc(std::size_t(grown) * sizeof(ScriptValue)));
  data = block;
  capacity = grown;
}

void ValueArray::init_nulls(int32_t n) {
  init();
  if (n > 0) grow_by(n);
}

ScriptValue* ValueArray::grow_by(int32_t n) {
  reserve(count + n);
  ScriptValue* first = data + count;
  std::memset(static_cast<void*>(first), 0, std::size_t(n) * sizeof(ScriptValue));
  count += n;
  return first;
}

void ValueArray::push_back(const ScriptValue& value) {
  // Copy first: the value may live in the storage that growing frees.
  ScriptValue copy = value;
  grow_by(1)->take(copy);
}

void ValueArray::resize(int32_t n) {
  if (n > count) {
    grow_by(n - count);
    return;
  }
  while (count > n) data[--count].reset();
}

void ValueArray::clear() {
  ScriptValue* old = data;
  int32_t old_count = count, old_capacity = capacity;
  init();
  // The values are no longer reachable from here: each is released, none rewritten.
  for (int32_t i = 0; i < old_count; ++i) old[i].release();
  if (old_capacity) container_free(old, std::size_t(old_capacity) * sizeof(ScriptValue));
}

namespace {
void fill_undefined(ScriptValue* first, int32_t n) {
  for (int32_t i = 0; i < n; ++i) first[i].copy_bits(undefined_value);
}

// Holds values taken out of an array until the array is consistent again,
// then releases them. Small batches (the common single pop) stay on the
// stack, in room that is only ever filled with the values' bits: made as
// values, its eight slots cost a pop more than the pop itself.
class DroppedValues {
 public:
  DroppedValues(const ScriptValue* first, int32_t n) : n_(n) {
    void* room = n <= LOCAL ? static_cast<void*>(local_) : runtime_alloc(bytes());
    std::memcpy(room, static_cast<const void*>(first), bytes());
    block_ = static_cast<ScriptValue*>(room);
  }
  ~DroppedValues() {
    for (int32_t i = 0; i < n_; ++i) block_[i].release();
    if (static_cast<void*>(block_) != static_cast<void*>(local_)) runtime_free(block_, bytes());
  }
  DroppedValues(const DroppedValues&) = delete;
  DroppedValues& operator=(const DroppedValues&) = delete;

 private:
  static constexpr int32_t LOCAL = 8;
  std::size_t bytes() const { return std::size_t(n_) * sizeof(ScriptValue); }
  int32_t n_;
  ScriptValue* block_;
  alignas(ScriptValue) unsigned char local_[LOCAL * sizeof(ScriptValue)];
};
}  // namespace

void ValueArray::init_undefined(int32_t n) {
  init();
  upsize(n);
}

// Exact-size storage: a copy is usually kept as it is.
void ValueArray::init_from(const ScriptValue* first, const ScriptValue* last) {
  init();
  auto n = static_cast<int32_t>(last - first);
  if (n <= 0) return;
  auto* block = static_cast<ScriptValue*>(container_alloc(std::size_t(n) * sizeof(ScriptValue)));
  for (int32_t i = 0; i < n; ++i) new (&block[i]) ScriptValue(first[i]);
  data = block;
  count = capacity = n;
}

void ValueArray::upsize(int32_t n) {
  if (n <= 0) return;
  reserve(count + n);
  fill_undefined(data + count, n);
  count += n;
}

// The count drops before each release, so a release that reaches back into
// this array (a finaliser, say) never sees a dead element.
void ValueArray::downsize(int32_t n) {
  for (; n > 0 && count > 0; --n) {
    ScriptValue dropped;
    dropped.copy_bits(data[--count]);
  }
}

void ValueArray::resize_undefined(int32_t n) {
  if (n > count)
    upsize(n - count);
  else
    downsize(count - n);
}

// The erased values leave the array before they are released, for the same
// reason as in downsize.
void ValueArray::erase(int32_t at, int32_t n) {
  if (n <= 0) return;
  DroppedValues dropped(data + at, n);
  std::memmove(static_cast<void*>(data + at), data + at + n, std::size_t(count - at - n) * sizeof(ScriptValue));
  count -= n;
}

// The value is copied before growing: it may be one of this array's own
// elements, whose storage the growth frees.
void ValueArray::insert(int32_t at, const ScriptValue& value) {
  // Appending with room to spare moves and frees nothing, so the value can
  // be copied straight into place.
  if (at == count && count < capacity) {
    new (&data[count]) ScriptValue(value);
    ++count;
    return;
  }
  ScriptValue copy = value;
  reserve(count + 1);
  if (at < count)
    std::memmove(static_cast<void*>(data + at + 1), data + at, std::size_t(count - at) * sizeof(ScriptValue));
  data[at].copy_bits(copy);
  copy.copy_bits(null_value);
  ++count;
}

void ValueArray::clear_elements() { downsize(count); }

// References are added to the sources before the destinations are released,
// so a value moved onto a slot that held its only other reference survives.
void ValueArray::copy_within(int32_t to, int32_t from, int32_t n) {
  if (n <= 0 || to == from) return;
  for (int32_t i = 0; i < n; ++i) data[from + i].retain();
  DroppedValues dropped(data + to, n);
  std::memmove(static_cast<void*>(data + to), data + from, std::size_t(n) * sizeof(ScriptValue));
}
