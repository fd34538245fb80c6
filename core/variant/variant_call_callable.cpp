// The built-in methods of RID, NodePath, Callable and Signal.

#include "core/variant/variant_call_binder.h"

// Each type's methods in the order its method list shows.
void _VariantCall::register_callable_methods() {
}
