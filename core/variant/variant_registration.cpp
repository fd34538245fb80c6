// Set-up and tear-down of the per-type tables of values: operators, built-in methods, member access,
// constructors, destructors and utility functions. Every entry point that dispatches on a value's
// type reads these tables, so they are built once at core start-up before any such call, and read
// only afterwards.

#include "core/variant/variant.h"

void Variant::register_types() {
	_register_variant_operators();
	_register_variant_methods();
	_register_variant_setters_getters();
	_register_variant_constructors();
	_register_variant_destructors();
	_register_variant_utility_functions();
}

// The constructor table is kept: values are still built while the rest of the engine shuts down.
void Variant::unregister_types() {
	_unregister_variant_operators();
	_unregister_variant_methods();
	_unregister_variant_setters_getters();
	_unregister_variant_destructors();
	_unregister_variant_utility_functions();
}
