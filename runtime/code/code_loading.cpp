/*
 * Holds the one installed set of compile-and-load entries; each install copies a whole set over
 * it.
 */
#include "runtime/code/code_loading.h"

namespace {
CodeLoading installed;
}

const CodeLoading& code_loading() { return installed; }
void install_code_loading(const CodeLoading& entries) { installed = entries; }
