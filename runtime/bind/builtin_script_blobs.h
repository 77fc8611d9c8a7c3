// The builtin scripts as the library carries them: each class's compiled
// script, serialised and LZSS-compressed. The table itself is generated at
// build time (the embed_scripts tool) and linked in from a library of its
// own, because the tool that makes it is built from this runtime.
#pragma once
#include <cstdint>
#include <span>

struct BuiltinScriptBlob {
  const char* class_name;  // the registration record's name
  const uint8_t* bytes;
  uint32_t size;
};

// Every embedded script, in no particular order.
std::span<const BuiltinScriptBlob> builtin_script_blobs();
// The script of the class registered under `class_name`, or null.
const BuiltinScriptBlob* builtin_script_blob(const char* class_name);
