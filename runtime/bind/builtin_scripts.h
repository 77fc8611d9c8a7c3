// The extra callbacks that give builtin classes the members written as
// scripts: the class's embedded script is loaded and run the first time a
// lookup on the class misses among its native members.
#pragma once

struct Class;

// Loads and runs the script embedded for `klass`, if there is one. Members
// the class already has are kept, and an exception pending when the lookup
// got here is pending again afterwards. A script that raises (no room left
// at the call limit) is a failed binding: the class stays as it was and the
// error is the lookup's.
void attach_builtin_script(Class* klass);

// Iterator's: its script, then a forwarder on Iterable for each of its
// members but "p" and "each", so every iterable answers them through "each".
void attach_iterator_script(Class* iterator);
