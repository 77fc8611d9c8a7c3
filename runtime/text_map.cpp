#include "runtime/text_map.h"

#include "runtime/error_texts.h"
#include "runtime/memory.h"
#include "runtime/runtime_start.h"
#include "runtime/script_object.h"
#include "runtime/string_value.h"

// Until the script Map exists, the bound text map is this stand-in: an
// object that answers from the constant CP932 table. It lives in the runtime
// roots like the real map will, so it ends with the runtime and a runtime
// that never bound its messages has none.
namespace {
struct ErrorTextTable : ScriptObject {
    static const OpsTable ops;
};
void free_table(ObjectHeader* object) { runtime_free(object, sizeof(ErrorTextTable)); }
}  // namespace

const OpsTable ErrorTextTable::ops = make_ops_table(nullptr, TYPE_OBJECT, sizeof(ErrorTextTable), true, free_table);

// The one place that fills the text map. Once runtime/map.h offers an
// insert, this makes a Map and inserts every (key, text) pair of
// error_texts() in table order instead.
void bind_error_messages() {
    auto* table = new (runtime_alloc(sizeof(ErrorTextTable))) ErrorTextTable();
    table->init(&ErrorTextTable::ops, nullptr);
    runtime_roots().text_map = ScriptValue::adopt(table);
}

// The texts are constant for the whole run, so they are handed out as
// literal strings that point into the table.
ScriptValue text_map_lookup(const ScriptValue& key) {
    const ScriptValue& map = runtime_roots().text_map;
    if (map.type() != TYPE_OBJECT || map.object()->ops != &ErrorTextTable::ops) return undefined_value;
    const ErrorText* entry = find_error_text(string_view_of(key));
    if (!entry) return undefined_value;
    return ScriptString::literal(entry->text, entry->length);
}
