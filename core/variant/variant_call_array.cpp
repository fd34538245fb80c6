// The built-in methods of Array. All but two bind the Array operation of the same name; "get" and
// "set" have bodies of their own here, which accept only 0 <= index < size (a negative index is not
// counted from the end) and report any other index.

#include "core/variant/variant_call_binder.h"

#include <climits>

static Variant func_Array_get(const Array *p_instance, int64_t p_index) {
	ERR_FAIL_INDEX_V(p_index, p_instance->size(), Variant());
	return p_instance->get(int(p_index));
}

// The array's own set refuses a read-only array and converts or refuses the value of a typed one.
static void func_Array_set(Array *p_instance, int64_t p_index, const Variant &p_value) {
	ERR_FAIL_INDEX(p_index, p_instance->size());
	p_instance->set(int(p_index), p_value);
}

// In the order the method list shows.
void _VariantCall::register_array_methods() {
	bind_builtin_method<&Array::size>("size");
	bind_builtin_method<&Array::is_empty>("is_empty");
	bind_builtin_method<&Array::clear>("clear");
	bind_builtin_method<&Array::hash>("hash");
	bind_builtin_method<&Array::assign>("assign");
	bind_builtin_method<&func_Array_get>("get");
	bind_builtin_method<&func_Array_set>("set");
	bind_builtin_method<&Array::push_back>("push_back");
	bind_builtin_method<&Array::push_front>("push_front");
	bind_builtin_method<&Array::append>("append");
	bind_builtin_method<&Array::append_array>("append_array");
	bind_builtin_method<&Array::resize>("resize");
	bind_builtin_method<&Array::insert>("insert");
	bind_builtin_method<&Array::remove_at>("remove_at");
	bind_builtin_method<&Array::fill>("fill");
	bind_builtin_method<&Array::erase>("erase");
	bind_builtin_method<&Array::front>("front");
	bind_builtin_method<&Array::back>("back");
	bind_builtin_method<&Array::pick_random>("pick_random");
	bind_builtin_method<&Array::find>("find", { 0 });
	bind_builtin_method<&Array::find_custom>("find_custom", { 0 });
	bind_builtin_method<&Array::rfind>("rfind", { -1 });
	bind_builtin_method<&Array::rfind_custom>("rfind_custom", { -1 });
	bind_builtin_method<&Array::count>("count");
	bind_builtin_method<&Array::has>("has");
	bind_builtin_method<&Array::pop_back>("pop_back");
	bind_builtin_method<&Array::pop_front>("pop_front");
	bind_builtin_method<&Array::pop_at>("pop_at");
	bind_builtin_method<&Array::sort>("sort");
	bind_builtin_method<&Array::sort_custom>("sort_custom");
	bind_builtin_method<&Array::shuffle>("shuffle");
	bind_builtin_method<&Array::bsearch>("bsearch", { true });
	bind_builtin_method<&Array::bsearch_custom>("bsearch_custom", { true });
	bind_builtin_method<&Array::reverse>("reverse");
	bind_builtin_method<&Array::duplicate>("duplicate", { false });
	bind_builtin_method<&Array::slice>("slice", { INT_MAX, 1, false });
	bind_builtin_method<&Array::filter>("filter");
	bind_builtin_method<&Array::map>("map");
	bind_builtin_method<&Array::reduce>("reduce", { Variant() });
	bind_builtin_method<&Array::any>("any");
	bind_builtin_method<&Array::all>("all");
	bind_builtin_method<&Array::max>("max");
	bind_builtin_method<&Array::min>("min");
	bind_builtin_method<&Array::is_typed>("is_typed");
	bind_builtin_method<&Array::is_same_typed>("is_same_typed");
	bind_builtin_method<&Array::get_typed_builtin>("get_typed_builtin");
	bind_builtin_method<&Array::get_typed_class_name>("get_typed_class_name");
	bind_builtin_method<&Array::get_typed_script>("get_typed_script");
	bind_builtin_method<&Array::make_read_only>("make_read_only");
	bind_builtin_method<&Array::is_read_only>("is_read_only");
}
