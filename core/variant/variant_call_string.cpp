// The built-in methods of String and StringName. A StringName offers every method of String that is
// not static, run on its text; each is registered right after the String method of the same name.

#include "core/variant/variant_call_binder.h"

static int64_t func_String_length(const String *p_self) {
	return p_self->length();
}

// Registers a String method and the same method on the text of a StringName.
template <auto M>
static void bind_string_method(const char *p_name, const Vector<Variant> &p_defaults = Vector<Variant>()) {
	bind_builtin_method<M>(p_name, p_defaults);
	bind_builtin_method<M, BuiltinBaseStringNameText>(p_name, p_defaults);
}

void _VariantCall::register_string_methods() {
	bind_string_method<&String::casecmp_to>("casecmp_to");
	bind_string_method<&func_String_length>("length");
	bind_string_method<&String::substr>("substr", { -1 });
	bind_string_method<static_cast<int (String::*)(const String &, int) const>(&String::find)>("find", { 0 });

	bind_builtin_static_method<&String::num>(Variant::STRING, "num", { -1 });
}
