// Executor: paged input, position tests, spans, the error list and the tree
// stack.
//
// Invariants: input value k lives in table slot (k / 32 - first_page_) at
// page slot k % 32 while that page is buffered; every page slot below
// filled_ that is still buffered holds the value read from the source;
// pages past the filled ones hold nulls.
#include "runtime/xpat/xpat_executor.h"

#include <cstdio>
#include <cstring>

#include "runtime/text/identifiers.h"
#include "runtime/core/memory.h"
#include "runtime/text/string_value.h"
#include "runtime/text/text_object.h"
#include "runtime/xpat/tree_node.h"

HostClassRecord class_record_Executor;

namespace {
// The byte size of one page of PAGE_SLOTS values; allocation and every free use it, so the sizes
// always agree.
constexpr std::size_t PAGE_BYTES = Executor::PAGE_SLOTS * sizeof(ScriptValue);

// Characters compare by their text: one-character strings made by different
// sources may use different string forms.
bool same_value(const ScriptValue& a, const ScriptValue& b) {
  // Values that are raw-equal match at once; otherwise only two strings can still match, and then
  // only by their text.
  if (ScriptValue::raw_equal(a, b)) return true;
  return a.is_string() && b.is_string() && string_view_of(a) == string_view_of(b);
}
}  // namespace

// Built once for all executors. The collector's visit and release hooks go through the owner
// pointer to the virtual methods, so subclass overrides run.
const OpsTable Executor::ops_ = [] {
  OpsTable t = make_ops_table(&class_record_Executor, TYPE_OBJECT, sizeof(ExecutorObject), true, Executor::free_object);
  t.visit_children = Executor::visit_object;
  t.release_members = Executor::release_object;
  return t;
}();

// --- life ---------------------------------------------------------------------

Executor::Executor(const ScriptValue& source_name)
    : tree_(new_tree_node()),
      source_name_(source_name),
      lf_(ScriptString::make("\n", 1)),
      cr_(ScriptString::make("\r", 1)) {
  object_.init(&ops_, nullptr);
  // The back pointer lets from_value and the static hooks get from the script object to the
  // Executor.
  object_.owner = this;
  // One page exists from the start, so the first peek has a slot to fill at page index 0.
  add_page();
}

// Buffered values were released with the members; only the memory is left.
Executor::~Executor() {
  // The destructor frees only memory: the match state, each page and the page table.
  destroy_match_state(match_state_);
  for (uint32_t i = 0; i < page_count_; ++i) runtime_free(pages_[i], PAGE_BYTES);
  if (page_capacity_) runtime_free(pages_, page_capacity_ * sizeof(ScriptValue*));
}

void* Executor::allocate(std::size_t size) { return runtime_alloc(size); }

ScriptValue Executor::adopt() { return ScriptValue::adopt(&object_); }

ScriptValue Executor::make(const ScriptValue& source_name) { return create<Executor>(source_name); }

Executor* Executor::from_value(const ScriptValue& value) {
  // Only a value whose ops are this class's table is an executor; any other value gives null.
  if (value.type() != TYPE_OBJECT || value.object()->ops != &ops_) return nullptr;
  return static_cast<ExecutorObject*>(value.object())->owner;
}

// The base class supplies nothing, so a plain executor's peek always ends in undefined.
int32_t Executor::read_values(ScriptValue*, int32_t) { return 0; }

void Executor::free_object(ObjectHeader* object) {
  Executor* e = static_cast<ExecutorObject*>(object)->owner;
  // The size is read before the destructor runs; create sets it to sizeof the subclass, which may
  // be larger than Executor.
  std::size_t size = e->allocation_size_;
  e->~Executor();
  runtime_free(e, size);
}

void Executor::visit_object(ObjectHeader* object, int delta) {
  static_cast<ExecutorObject*>(object)->owner->visit_children(delta);
}

void Executor::release_object(ObjectHeader* object) { static_cast<ExecutorObject*>(object)->owner->release_members(); }

void Executor::visit_children(int delta) {
  gc_visit_value(delta, tree_);
  for (const ExecutorError& e : errors_) {
    gc_visit_value(delta, e.text);
    gc_visit_value(delta, e.key);
    for (const ErrorArg& a : e.args) gc_visit_value(delta, a.value);
  }
  gc_visit_value(delta, source_name_);
  gc_visit_value(delta, lf_);
  gc_visit_value(delta, cr_);
  gc_visit_value(delta, last_read_);
  // Every slot of every buffered page is reported, including unfilled ones.
  for (uint32_t p = 0; p < page_count_; ++p)
    for (uint32_t i = 0; i < PAGE_SLOTS; ++i) gc_visit_value(delta, pages_[p][i]);
  visit_match_state(match_state_, delta);
}

void Executor::release_members() {
  tree_.reset();
  errors_.clear();
  source_name_.reset();
  lf_.reset();
  cr_.reset();
  last_read_.reset();
  for (uint32_t p = 0; p < page_count_; ++p)
    for (uint32_t i = 0; i < PAGE_SLOTS; ++i) pages_[p][i].reset();
  release_match_state(match_state_);
}

// --- paged input ------------------------------------------------------------------

void Executor::add_page() {
  if (page_count_ == page_capacity_) {
    // The table grows by half plus four: 0 to 4, then 10, then 19. Old pointers are copied over
    // and the old table is freed.
    uint32_t grown = page_capacity_ + page_capacity_ / 2 + 4;
    auto** table = static_cast<ScriptValue**>(runtime_alloc(grown * sizeof(ScriptValue*)));
    if (page_count_) std::memcpy(table, pages_, page_count_ * sizeof(ScriptValue*));
    if (page_capacity_) runtime_free(pages_, page_capacity_ * sizeof(ScriptValue*));
    pages_ = table;
    page_capacity_ = grown;
  }
  auto* page = static_cast<ScriptValue*>(runtime_alloc(PAGE_BYTES));
  // Zeroed so that unfilled slots hold nulls, as the visit and release loops expect.
  std::memset(static_cast<void*>(page), 0, PAGE_BYTES);
  pages_[page_count_++] = page;
}

ScriptValue* Executor::slot(uint32_t index) const {
  // Page and slot from the index. For example, index 70 with first_page_ 1 gives table slot 1 and
  // page slot 6. The index's page must still be buffered.
  return &pages_[index / PAGE_SLOTS - first_page_][index % PAGE_SLOTS];
}

// A negative n looks back; anything before the buffered pages, or before the
// start, is undefined rather than a wrapped index.
const ScriptValue& Executor::peek(int32_t n) {
  // The sum is computed in 64 bits so that a negative n cannot wrap past zero.
  int64_t target = static_cast<int64_t>(position_) + n;
  if (target < 0) return undefined_value;
  auto b = static_cast<uint64_t>(target);
  while (b >= filled_) {
    // A page is added only when filled_ has reached the end of the last buffered page. For
    // example, with first_page_ 0, one page and filled_ 32, a second page is added.
    if (first_page_ + page_count_ == filled_ / PAGE_SLOTS) add_page();
    // Room is what is left of the current page, so one read never crosses a page boundary.
    int32_t room = static_cast<int32_t>(PAGE_SLOTS - filled_ % PAGE_SLOTS);
    int32_t got = read_values(slot(filled_), room);
    // A source that returns nothing leaves filled_ as it is, so a later peek asks the source
    // again.
    if (got <= 0) return undefined_value;
    // A count above room is clamped, so filled_ never passes the end of the page.
    filled_ += static_cast<uint32_t>(got > room ? room : got);
  }
  // Values already dropped by drop_consumed_pages read as undefined.
  if (b / PAGE_SLOTS < first_page_) return undefined_value;
  return *slot(static_cast<uint32_t>(b));
}

const ScriptValue& Executor::read() {
  // The value is copied into last_read_, so the returned reference outlives later peeks. Only LF
  // advances the line count.
  last_read_ = peek(0);
  if (same_value(last_read_, lf_)) ++line_;
  // The position advances even past the end, which at_eos then reports.
  ++position_;
  return last_read_;
}

void Executor::skip(int32_t n) {
  // Each step goes through read, so lines are counted while skipping.
  for (int32_t i = 0; i < n; ++i) read();
}

int Executor::peek_char(int32_t n) {
  const ScriptValue& v = peek(n);
  if (!v.is_string()) return 0;
  // Only the first byte of the string is returned.
  return static_cast<unsigned char>(string_chars(v)[0]);
}

int Executor::read_char() {
  const ScriptValue& v = read();
  if (!v.is_string()) return 0;
  return static_cast<unsigned char>(string_chars(v)[0]);
}

bool Executor::eat_char(int c) {
  if (peek_char(0) != c) return false;
  read();
  return true;
}

// Reading past the end moves the position beyond the filled input; pages are
// only released up to the one that the next value will be stored in.
void Executor::drop_consumed_pages() {
  // The position is clamped to filled_, so the page about to be refilled is kept.
  uint32_t position_page = (position_ < filled_ ? position_ : filled_) / PAGE_SLOTS;
  // Nothing is dropped while a record is open, because end_record must still read from
  // record_start_.
  if (record_start_ >= 0 || position_page <= first_page_) return;
  // For example, first_page_ 0 and position 70 give position_page 2, so two pages are consumed.
  uint32_t consumed = position_page - first_page_;
  if (consumed > page_count_) consumed = page_count_;
  // Rotate: the consumed pages go to the end, emptied, for later refills.
  ScriptValue* moved[64];
  // The work goes in batches of 64, the size of moved. Front pages are emptied, the rest shift
  // down and the emptied pages go to the end. page_count_ stays the same, so those pages serve
  // later indices.
  for (uint32_t done = 0; done < consumed;) {
    uint32_t batch = consumed - done < 64 ? consumed - done : 64;
    for (uint32_t i = 0; i < batch; ++i) {
      moved[i] = pages_[i];
      for (uint32_t s = 0; s < PAGE_SLOTS; ++s) moved[i][s].reset();
    }
    std::memmove(pages_, pages_ + batch, (page_count_ - batch) * sizeof(ScriptValue*));
    std::memcpy(pages_ + page_count_ - batch, moved, batch * sizeof(ScriptValue*));
    done += batch;
  }
  first_page_ = position_page;
}

// --- position tests -----------------------------------------------------------

bool Executor::at_bol() {
  if (position_ == 0) return true;
  // Looking back may hit a dropped page; undefined then means "not at a line start".
  const ScriptValue& before = peek(-1);
  return same_value(before, lf_) || same_value(before, cr_);
}

bool Executor::at_eol() {
  const ScriptValue& next = peek(0);
  return same_value(next, cr_) || same_value(next, lf_);
}

void Executor::skip_eol() {
  // CR LF is skipped as one line end; a lone CR or a lone LF is skipped on its own.
  if (same_value(peek(0), cr_)) {
    read();
    if (same_value(peek(0), lf_)) read();
  } else if (same_value(peek(0), lf_)) {
    read();
  }
}

// Tests whether the input at the position repeats the earlier span [begin, end), and consumes it
// if so. An empty or reversed span always matches.
bool Executor::match_span(uint32_t begin, uint32_t end) {
  if (end <= begin) return true;
  int64_t base = static_cast<int64_t>(position_);
  for (uint32_t k = begin; k < end; ++k) {
    // Copied by value, because the next peek may invalidate the reference.
    ScriptValue earlier = peek(static_cast<int32_t>(static_cast<int64_t>(k) - base));
    if (!same_value(earlier, peek(static_cast<int32_t>(k - begin)))) return false;
  }
  skip(static_cast<int32_t>(end - begin));
  return true;
}

void Executor::restore_state(const ExecutorState& state) {
  // Only the line, position and last value are restored; buffered pages and filled_ stay as they
  // are.
  line_ = state.line;
  position_ = state.position;
  last_read_ = state.last_read;
}

// --- spans ------------------------------------------------------------------------

// Values are read through peek relative to the position, so spans may reach
// into input not read yet.
void Executor::append_span_text(uint32_t begin, uint32_t end) {
  int64_t base = static_cast<int64_t>(position_);
  for (uint32_t k = begin; k < end; ++k) {
    const ScriptValue& v = peek(static_cast<int32_t>(static_cast<int64_t>(k) - base));
    // Strings add their text and ints their decimal form. Undefined and null add their names, and
    // any other type adds nothing.
    if (v.is_string()) {
      capture_buffer_.append(string_view_of(v));
    } else if (v.is_int()) {
      capture_buffer_.append(std::to_string(v.int_bits()));
    } else if (v.is_undefined()) {
      capture_buffer_.append("undefined");
    } else if (v.is_null()) {
      capture_buffer_.append("null");
    }
  }
}

ScriptValue Executor::text_between(uint32_t begin, uint32_t end) {
  // capture_buffer_ is shared, so each text starts from an empty buffer.
  capture_buffer_.clear();
  append_span_text(begin, end);
  return ScriptString::make(capture_buffer_);
}

ScriptValue Executor::text_to_end(uint32_t from) {
  ExecutorState saved = save_state();
  capture_buffer_.clear();
  // The loop pulls all remaining input into the buffers. The saved state is restored afterwards,
  // so the caller's position is unchanged.
  position_ = from;
  while (!at_eos()) {
    append_span_text(position_, position_ + 1);
    ++position_;
  }
  restore_state(saved);
  return ScriptString::make(capture_buffer_);
}

std::vector<ScriptValue> Executor::values_between(uint32_t begin, uint32_t end) {
  std::vector<ScriptValue> values;
  int64_t base = static_cast<int64_t>(position_);
  for (uint32_t k = begin; k < end; ++k) values.push_back(peek(static_cast<int32_t>(static_cast<int64_t>(k) - base)));
  return values;
}

std::vector<ScriptValue> Executor::values_to_end(uint32_t from) {
  ExecutorState saved = save_state();
  std::vector<ScriptValue> values;
  // read updates line_ and last_read_; restore_state puts both back.
  position_ = from;
  while (!at_eos()) values.push_back(read());
  restore_state(saved);
  return values;
}

ScriptValue Executor::end_record() {
  // Without begin_record this yields the empty string.
  if (record_start_ < 0) return empty_string;
  ScriptValue text = text_between(static_cast<uint32_t>(record_start_), position_);
  // Closing the record lets drop_consumed_pages release pages again.
  record_start_ = -1;
  return text;
}

// --- errors and trees -----------------------------------------------------------

void Executor::add_error(const ScriptValue& message, int32_t line) { record_error(message, message, {}, line); }

// The text carries the rendered message ("t.xylo:3:XCE1001:..."), so the
// list can be shown as it stands; the key and its arguments stay beside it
// for whoever needs to tell the errors apart.
void Executor::add_error(const char* key, std::initializer_list<ErrorArg> args, int32_t line) {
  std::vector<NamedArgument> named;
  for (const ErrorArg& a : args) named.push_back({ScriptIdentifier(a.name), a.value});
  FormatArgumentList arguments({}, named);
  record_error(ScriptString::make(key), render_message(ScriptIdentifier(key), arguments), args, line);
}

void Executor::append_error_value(const ScriptValue& value) {
  ExecutorError e;
  e.text = value;
  e.key = value;
  e.line = line_;
  errors_.push_back(std::move(e));
}

void Executor::record_error(const ScriptValue& key, const ScriptValue& message, std::initializer_list<ErrorArg> args,
                            int32_t line) {
  // Errors past MAX_ERRORS are dropped silently.
  if (errors_.size() >= static_cast<std::size_t>(MAX_ERRORS)) return;
  if (line == 0) line = line_;
  // A non-string source name leaves the prefix empty, for example ":3:message".
  std::string text(source_name_.is_string() ? string_view_of(source_name_) : std::string_view());
  text += ':';
  text += std::to_string(line);
  text += ':';
  if (message.is_string()) text += string_view_of(message);
  ExecutorError e;
  e.text = ScriptString::make(text);
  e.key = key;
  e.line = line;
  e.args.assign(args.begin(), args.end());
  errors_.push_back(std::move(e));
}

void Executor::splice_tree(const ScriptValue& tag, int32_t n, int32_t line) {
  TreeNode* stack = as_tree_node(tree_);
  // A stack shorter than n is grown to n entries, so first is never negative; the added entries
  // become children too.
  if (stack->size() < n) stack->elements.resize(n);
  ScriptValue node_value = new_tree_node(tag, line);
  TreeNode* node = as_tree_node(node_value);
  int32_t first = stack->size() - n;
  ScriptValue* moved = node->elements.grow_by(n);
  // Move the references: the stack shrinks by exactly what the node gains.
  for (int32_t i = 0; i < n; ++i) moved[i].take(stack->elements[first + i]);
  // For example, stack [a b c] with n 2 becomes [a node], where the node's children are b and c.
  stack->elements.resize(first);
  stack->push(node_value);
}
