// The xpat Executor: a buffered, position-addressed input of script values
// (one character each when it reads text, one token each in the compiler's
// token reader) with line counting, a tree stack for parsers and a bounded
// error list. Subclasses differ only in where their values come from.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/vm/error.h"
#include "runtime/core/script_object.h"
#include "runtime/core/value.h"

class Executor;
struct MatchState;

// The matcher's part of an executor (captures, match span, memo, backtracking
// stack) lives with the matcher; the executor only owns it.
void visit_match_state(MatchState* state, int delta);
void release_match_state(MatchState* state);
void destroy_match_state(MatchState* state);

// The script-object part of an Executor; the Executor is a native object
// with virtual operations, and its script value refers to this part.
struct ExecutorObject : ScriptObject {
  Executor* owner = nullptr;
};

// A saved input state for backtracking.
struct ExecutorState {
  int32_t line = 1;
  uint32_t position = 0;
  ScriptValue last_read;
};

// One collected error: the "%s:%d:%s" text, and the message key with its
// named arguments for the message renderer.
struct ExecutorError {
  ScriptValue text;
  ScriptValue key;
  int32_t line = 0;
  std::vector<ErrorArg> args;
};

class Executor {
 public:
  static constexpr uint32_t PAGE_SLOTS = 32;
  static constexpr int32_t MAX_ERRORS = 10;

  virtual ~Executor();
  // Fills up to `room` slots (assigning over whatever they held) and
  // returns how many; 0 or less means the input has ended for now.
  virtual int32_t read_values(ScriptValue* slots, int32_t room);

  // Builds an executor of class T in runtime memory and returns its first
  // owning reference.
  template <class T, class... Args>
  static ScriptValue create(Args&&... args) {
    void* memory = allocate(sizeof(T));
    T* made = new (memory) T(static_cast<Args&&>(args)...);
    made->allocation_size_ = sizeof(T);
    return made->adopt();
  }
  // A plain executor with no input.
  static ScriptValue make(const ScriptValue& source_name);
  // The executor behind a value, or null for any other value.
  static Executor* from_value(const ScriptValue& value);
  ScriptValue value() const { return ScriptValue::from_object(const_cast<ExecutorObject*>(&object_)); }

  // --- input ----------------------------------------------------------------
  // The value n places ahead (undefined past the end or before the buffered
  // pages); the address stays valid until the next peek or read.
  const ScriptValue& peek(int32_t n = 0);
  const ScriptValue& read();
  void skip(int32_t n);
  // First byte of the value n ahead (0 at the end or for a non-string).
  int peek_char(int32_t n = 0);
  int read_char();
  bool eat_char(int c);

  bool at_bos() const { return position_ == 0; }
  bool at_eos() { return peek(0).is_undefined(); }
  bool at_bol();
  bool at_eol();
  void skip_eol();
  bool match_span(uint32_t begin, uint32_t end);

  ExecutorState save_state() const { return {line_, position_, last_read_}; }
  void restore_state(const ExecutorState& state);

  void begin_record() { record_start_ = static_cast<int32_t>(position_); }
  ScriptValue end_record();
  bool recording() const { return record_start_ >= 0; }

  // Texts and value lists of spans of the input; values before the first
  // buffered page read as undefined.
  ScriptValue text_between(uint32_t begin, uint32_t end);
  ScriptValue text_to_end(uint32_t from);
  std::vector<ScriptValue> values_between(uint32_t begin, uint32_t end);
  std::vector<ScriptValue> values_to_end(uint32_t from);

  void drop_consumed_pages();

  // --- errors ---------------------------------------------------------------
  // Appends "source:line:message"; line 0 means the current line. At most
  // MAX_ERRORS are kept.
  void add_error(const ScriptValue& message, int32_t line = 0);
  // The same for a message key with its named arguments: the message is
  // the key's text filled from them.
  void add_error(const char* key, std::initializer_list<ErrorArg> args, int32_t line = 0);
  // Appends a value to the error list as it stands: no limit and no
  // "source:line:" form (the pattern error element's list).
  void append_error_value(const ScriptValue& value);
  bool has_errors() const { return !errors_.empty(); }
  int32_t error_count() const { return static_cast<int32_t>(errors_.size()); }
  const ExecutorError& error(int32_t i) const { return errors_[static_cast<std::size_t>(i)]; }

  // --- trees ----------------------------------------------------------------
  const ScriptValue& tree() const { return tree_; }
  // Folds the top n values of the tree stack (bottom first) into a new
  // node with this tag and line, and pushes the node.
  void splice_tree(const ScriptValue& tag, int32_t n, int32_t line);
  void splice_tree_int(int32_t tag, int32_t n) { splice_tree(ScriptValue::from_int(tag), n, line_); }

  // --- state ----------------------------------------------------------------
  uint32_t position() const { return position_; }
  int32_t line() const { return line_; }
  const ScriptValue& last_read() const { return last_read_; }
  const ScriptValue& source_name() const { return source_name_; }
  uint32_t first_page() const { return first_page_; }
  uint32_t page_count() const { return page_count_; }
  // Made on first use; released with the executor.
  MatchState*& match_state_slot() { return match_state_; }

 protected:
  explicit Executor(const ScriptValue& source_name);
  // The references this executor holds, for the collector; subclasses add
  // theirs and call the base.
  virtual void visit_children(int delta);
  // Drops every held reference (the object is being destroyed).
  virtual void release_members();

 private:
  static void* allocate(std::size_t size);
  ScriptValue adopt();
  ScriptValue* slot(uint32_t index) const;
  void add_page();
  void record_error(const ScriptValue& key, const ScriptValue& message, std::initializer_list<ErrorArg> args,
                    int32_t line);
  void append_span_text(uint32_t begin, uint32_t end);

  static void free_object(ObjectHeader* object);
  static void visit_object(ObjectHeader* object, int delta);
  static void release_object(ObjectHeader* object);
  static const OpsTable ops_;

  ExecutorObject object_;
  std::size_t allocation_size_ = 0;
  ScriptValue tree_;
  std::vector<ExecutorError> errors_;
  ScriptValue source_name_;
  ScriptValue lf_;
  ScriptValue cr_;
  std::string capture_buffer_;
  ScriptValue** pages_ = nullptr;
  uint32_t page_count_ = 0;
  uint32_t page_capacity_ = 0;
  uint32_t position_ = 0;
  uint32_t filled_ = 0;
  uint32_t first_page_ = 0;
  int32_t line_ = 1;
  int32_t record_start_ = -1;
  ScriptValue last_read_;
  MatchState* match_state_ = nullptr;
};

// Where a StreamExecutor's characters come from: a stream, or text in
// memory. Each call fills up to `room` slots with one-character strings.
class CharSource {
 public:
  virtual ~CharSource();
  virtual int32_t read_chars(ScriptValue* slots, int32_t room) = 0;
  virtual void visit(int /*delta*/) {}
  virtual void release() {}
};

// Characters of a text held in memory, split by the runtime's character
// code library.
class TextCharSource : public CharSource {
 public:
  explicit TextCharSource(std::string_view text) : text_(text) {}
  int32_t read_chars(ScriptValue* slots, int32_t room) override;

 private:
  std::string text_;
  std::size_t offset_ = 0;
};

class StreamExecutor : public Executor {
 public:
  // Takes ownership of the source (made with `new`).
  static ScriptValue make(CharSource* source, const ScriptValue& source_name);
  static ScriptValue make_from_text(std::string_view text, const ScriptValue& source_name);
  ~StreamExecutor() override;
  int32_t read_values(ScriptValue* slots, int32_t room) override;

  StreamExecutor(CharSource* source, const ScriptValue& source_name);

 protected:
  void visit_children(int delta) override;
  void release_members() override;

 private:
  CharSource* source_;
};

// An iteration an IteratorExecutor draws from: first() starts it, next()
// steps it; each gives the next value, or false at the end. The script
// iteration protocol plugs in here once calls into scripts exist.
class ValueIteration {
 public:
  virtual ~ValueIteration();
  virtual bool step(bool first, ScriptValue& out) = 0;
  virtual void visit(int /*delta*/) {}
  virtual void release() {}
};

// Iterates a fixed list of values.
class ValueListIteration : public ValueIteration {
 public:
  explicit ValueListIteration(std::vector<ScriptValue> values) : values_(std::move(values)) {}
  bool step(bool first, ScriptValue& out) override;
  void visit(int delta) override;
  void release() override { values_.clear(); }

 private:
  std::vector<ScriptValue> values_;
  std::size_t next_ = 0;
};

class IteratorExecutor : public Executor {
 public:
  // Takes ownership of the iteration (made with `new`); null is an empty
  // input.
  static ScriptValue make(ValueIteration* iteration, const ScriptValue& source_name);
  ~IteratorExecutor() override;
  int32_t read_values(ScriptValue* slots, int32_t room) override;

  IteratorExecutor(ValueIteration* iteration, const ScriptValue& source_name);

 protected:
  void visit_children(int delta) override;
  void release_members() override;

 private:
  ValueIteration* iteration_;
  bool first_step_ = true;
};
