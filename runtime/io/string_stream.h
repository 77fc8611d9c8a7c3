// StringStream: reads the bytes of a string it keeps alive. It cannot be
// written to.
#pragma once
#include "runtime/io/pointer_stream.h"

extern HostClassRecord class_record_StringStream;

class StringStream : public PointerStream {
 public:
  // Null, undefined and false read as the empty string.
  explicit StringStream(const ScriptValue& text);

  const ScriptValue& to_s() const { return text_; }

  void release_resources() override;
  void visit_values(int delta) override;

 private:
  // A small string keeps its bytes in the value itself, so the stream's
  // block points into this member, which never moves.
  ScriptValue text_;
};

ScriptValue new_string_stream(const ScriptValue& text);
