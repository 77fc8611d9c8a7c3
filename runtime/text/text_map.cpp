#include "runtime/text/text_map.h"

#include "runtime/text/error_texts.h"
#include "runtime/text/identifiers.h"
#include "runtime/library/map.h"
#include "runtime/core/runtime_roots.h"
#include "runtime/text/string_value.h"

// The texts are constant for the whole run, so the map holds literal strings
// that point into the generated table rather than copies. A runtime that has
// no text map yet gets one here.
void bind_error_messages() {
  ScriptValue& text_map = runtime_roots().text_map;
  if (!map_of(text_map)) text_map = new_map();
  Map* map = map_of(text_map);
  for (const ErrorText& entry : error_texts())
    map->insert(ScriptIdentifier(entry.key), ScriptString::literal(entry.text, entry.length));
}

// Only a Map can be read natively; scripts that replace the text map do so
// through assign_text_map, which keeps it one.
ScriptValue text_map_lookup(const ScriptValue& key) {
  const Map* map = map_of(runtime_roots().text_map);
  if (!map) return undefined_value;
  return map->lookup(key);
}
