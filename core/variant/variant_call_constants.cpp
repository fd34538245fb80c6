// The named constants and enumerations of the value types.

#include "core/variant/variant_call.h"

void _VariantCall::register_builtin_constants() {
}
