#include "core/object/method_bind.h"

// Binders are made while classes register, one thread at a time, so a plain counter suffices.
static int method_bind_last_id = 0;

MethodBind::MethodBind() {
	method_id = method_bind_last_id++;
}

MethodBind::~MethodBind() {
	if (argument_types) {
		memdelete_arr(argument_types);
	}
}

void MethodBind::set_name(const StringName &p_name) {
	name = p_name;
}

StringName MethodBind::get_name() const {
	return name;
}

void MethodBind::set_default_arguments(const Vector<Variant> &p_defargs) {
	default_arguments = p_defargs;
}

bool MethodBind::has_default_argument(int p_arg) const {
	const int idx = p_arg - (argument_count - default_arguments.size());
	return idx >= 0 && idx < default_arguments.size();
}

Variant MethodBind::get_default_argument(int p_arg) const {
	const int idx = p_arg - (argument_count - default_arguments.size());
	if (idx < 0 || idx >= default_arguments.size()) {
		return Variant();
	}
	return default_arguments[idx];
}

void MethodBind::_generate_argument_types(int p_count) {
	argument_count = p_count;
	if (argument_types) {
		memdelete_arr(argument_types);
	}
	Variant::Type *types = memnew_arr(Variant::Type, p_count + 1);
	types[0] = _gen_argument_type(-1);
	for (int i = 0; i < p_count; i++) {
		types[i + 1] = _gen_argument_type(i);
	}
	argument_types = types;
}

Variant::Type MethodBind::get_argument_type(int p_argument) const {
	ERR_FAIL_COND_V(p_argument < -1 || p_argument >= argument_count, Variant::NIL);
	ERR_FAIL_NULL_V(argument_types, Variant::NIL);
	return argument_types[p_argument + 1];
}

PropertyInfo MethodBind::get_argument_info(int p_argument) const {
	ERR_FAIL_INDEX_V(p_argument, get_argument_count(), PropertyInfo());
	return _gen_argument_type_info(p_argument);
}

PropertyInfo MethodBind::get_return_info() const {
	return _gen_argument_type_info(-1);
}

uint32_t MethodBind::get_hash() const {
	MethodInfo mi;
	mi.return_val = get_return_info();
	mi.flags = get_hint_flags();
	if (is_const()) {
		mi.flags |= METHOD_FLAG_CONST;
	}
	if (is_vararg()) {
		mi.flags |= METHOD_FLAG_VARARG;
	}
	if (is_static()) {
		mi.flags |= METHOD_FLAG_STATIC;
	}
	for (int i = 0; i < get_argument_count(); i++) {
		mi.arguments.push_back(get_argument_info(i));
	}
	mi.default_arguments = default_arguments;
	return mi.get_compatibility_hash();
}
