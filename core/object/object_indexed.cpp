// Object's nested properties: a path of names reads a member of a member of a property, and writing
// one changes the innermost value in a copy and writes every enclosing value back, up to the
// property itself (values such as vectors are held by value, so the change must travel up).

#include "core/object/object.h"

#include "core/templates/local_vector.h"

void Object::set_indexed(const Vector<StringName> &p_names, const Variant &p_value, bool *r_valid) {
	if (p_names.is_empty()) {
		if (r_valid) {
			*r_valid = false;
		}
		return;
	}
	if (p_names.size() == 1) {
		set(p_names[0], p_value, r_valid);
		return;
	}

	bool valid_local = false;
	bool &valid = r_valid ? *r_valid : valid_local;

	// The value of every level of the path, outermost first.
	LocalVector<Variant> value_stack;
	value_stack.push_back(get(p_names[0], &valid));
	if (!valid) {
		return;
	}

	for (int i = 1; i < p_names.size() - 1; i++) {
		value_stack.push_back(value_stack[value_stack.size() - 1].get_named(p_names[i], valid));
		if (!valid) {
			return;
		}
	}

	value_stack.push_back(p_value);

	// Each level is written into the one that holds it, from the innermost out.
	for (int i = p_names.size() - 1; i > 0; i--) {
		const uint32_t top = value_stack.size() - 1;
		value_stack[top - 1].set_named(p_names[i], value_stack[top], valid);
		value_stack.resize(top);
		if (!valid) {
			return;
		}
	}

	set(p_names[0], value_stack[0], &valid);
	value_stack.resize(0);
}

Variant Object::get_indexed(const Vector<StringName> &p_names, bool *r_valid) const {
	if (p_names.is_empty()) {
		if (r_valid) {
			*r_valid = false;
		}
		return Variant();
	}

	bool valid = false;
	Variant current = get(p_names[0], &valid);
	for (int i = 1; valid && i < p_names.size(); i++) {
		current = current.get_named(p_names[i], valid);
	}

	if (r_valid) {
		*r_valid = valid;
	}
	return current;
}

void Object::_set_indexed_bind(const NodePath &p_name, const Variant &p_value) {
	set_indexed(p_name.get_as_property_path().get_subnames(), p_value);
}

Variant Object::_get_indexed_bind(const NodePath &p_name) const {
	return get_indexed(p_name.get_as_property_path().get_subnames());
}
