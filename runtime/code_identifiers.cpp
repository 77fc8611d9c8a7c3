/*
 * Gives a code unit's identifier by index, or undefined when absent.
 */
#include "runtime/code.h"

const ScriptValue& code_identifier(const Code* code, uint32_t index) {
    if (!code || index >= uint32_t(code->identifiers.count)) return undefined_value;
    return code->identifiers[int32_t(index)];
}
