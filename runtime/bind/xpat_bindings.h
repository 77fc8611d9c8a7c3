// The script members of the pattern classes: Element, the executors, the
// xpat namespace's native part and TreeNode.
#pragma once

struct Class;

void bind_element_members(Class* klass);
void bind_element_constructor(Class* klass);
void bind_xpat_members(Class* klass);
void bind_executor_members(Class* klass);
void bind_executor_constructor(Class* klass);
void bind_stream_executor_constructor(Class* klass);
void bind_iterator_executor_constructor(Class* klass);
void bind_tree_node_members(Class* klass);
