// Script members of the range and iteration classes, and the range
// operators of the value classes, as binders for the builtin-class table.
#pragma once
#include "runtime/object/class.h"

void bind_range_members(Class* klass);
void bind_int_range_members(Class* klass);
void bind_float_range_members(Class* klass);
void bind_ch_range_members(Class* klass);
void bind_range_constructor(Class* klass);
void bind_int_range_constructor(Class* klass);
void bind_float_range_constructor(Class* klass);
void bind_ch_range_constructor(Class* klass);

void bind_int_range_iter_members(Class* klass);
void bind_ch_range_iter_members(Class* klass);
void bind_zip_members(Class* klass);
void bind_zip_constructor(Class* klass);

// `Iterator`'s native members; its extra step gives `Iterable` a forwarder
// for every `Iterator` member but "p" and "each". `Iterable`'s binding runs
// `Iterator`'s first, so the forwarders exist before any lookup on it.
void bind_iterator_members(Class* klass);
void define_iterable_forwarders(Class* iterator);
void bind_iterable_members(Class* klass);

// "op_range" and "op_in" of Int and Float, "op_range" of String.
void bind_int_range_operators(Class* klass);
void bind_float_range_operators(Class* klass);
void bind_string_range_operators(Class* klass);
