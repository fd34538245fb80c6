// The built-in methods of Dictionary. Each binds the Dictionary operation of the same name; the
// dictionary is shared by reference, so the methods that are not const change it for every holder.

#include "core/variant/variant_call_binder.h"

// In the order the method list shows.
void _VariantCall::register_dictionary_methods() {
	bind_builtin_method<&Dictionary::size>("size");
	bind_builtin_method<&Dictionary::is_empty>("is_empty");
	bind_builtin_method<&Dictionary::clear>("clear");
	bind_builtin_method<&Dictionary::assign>("assign");
	bind_builtin_method<&Dictionary::sort>("sort");
	bind_builtin_method<&Dictionary::merge>("merge", { false });
	bind_builtin_method<&Dictionary::merged>("merged", { false });
	bind_builtin_method<&Dictionary::has>("has");
	bind_builtin_method<&Dictionary::has_all>("has_all");
	bind_builtin_method<&Dictionary::find_key>("find_key");
	bind_builtin_method<&Dictionary::erase>("erase");
	bind_builtin_method<&Dictionary::hash>("hash");
	bind_builtin_method<&Dictionary::keys>("keys");
	bind_builtin_method<&Dictionary::values>("values");
	bind_builtin_method<&Dictionary::duplicate>("duplicate", { false });
	bind_builtin_method<&Dictionary::get>("get", { Variant() });
	bind_builtin_method<&Dictionary::get_or_add>("get_or_add", { Variant() });
	bind_builtin_method<&Dictionary::set>("set");
	bind_builtin_method<&Dictionary::is_typed>("is_typed");
	bind_builtin_method<&Dictionary::is_typed_key>("is_typed_key");
	bind_builtin_method<&Dictionary::is_typed_value>("is_typed_value");
	bind_builtin_method<&Dictionary::is_same_typed>("is_same_typed");
	bind_builtin_method<&Dictionary::is_same_typed_key>("is_same_typed_key");
	bind_builtin_method<&Dictionary::is_same_typed_value>("is_same_typed_value");
	bind_builtin_method<&Dictionary::get_typed_key_builtin>("get_typed_key_builtin");
	bind_builtin_method<&Dictionary::get_typed_value_builtin>("get_typed_value_builtin");
	bind_builtin_method<&Dictionary::get_typed_key_class_name>("get_typed_key_class_name");
	bind_builtin_method<&Dictionary::get_typed_value_class_name>("get_typed_value_class_name");
	bind_builtin_method<&Dictionary::get_typed_key_script>("get_typed_key_script");
	bind_builtin_method<&Dictionary::get_typed_value_script>("get_typed_value_script");
	bind_builtin_method<&Dictionary::make_read_only>("make_read_only");
	bind_builtin_method<&Dictionary::is_read_only>("is_read_only");
	bind_builtin_method<&Dictionary::recursive_equal>("recursive_equal");
}
