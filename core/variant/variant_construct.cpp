// The constructor registry: its storage, the first-fit construction entry point and the queries by
// type and index that compiled scripts, the script analyser and native extensions use.

#include "core/variant/variant_construct.h"

#include "core/object/object.h"

LocalVector<VariantConstructors::ConstructorRecord> VariantConstructors::construct_data[Variant::VARIANT_MAX];

// The queries read the lists under this name, so that their reports name the list as it is.
static LocalVector<VariantConstructors::ConstructorRecord> *const construct_data = VariantConstructors::construct_data;

// The first constructor of the type whose argument count matches and whose every argument type accepts
// the given value's type (strictly) runs; its order in the list decides between several that fit. The
// call-error record is the caller's: several constructors leave it as it was on success.
void Variant::construct(Variant::Type p_type, Variant &base, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	ERR_FAIL_INDEX(p_type, Variant::VARIANT_MAX);

	const LocalVector<VariantConstructors::ConstructorRecord> &constructors = construct_data[p_type];
	for (const VariantConstructors::ConstructorRecord &record : constructors) {
		if (record.argument_count != p_argcount) {
			continue;
		}
		bool arguments_fit = true;
		for (int j = 0; j < p_argcount; j++) {
			if (!Variant::can_convert_strict(p_args[j]->get_type(), record.get_argument_type(j))) {
				arguments_fit = false;
				break;
			}
		}
		if (arguments_fit) {
			record.construct(base, p_args, r_error);
			return;
		}
	}
	r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND;
}

int Variant::get_constructor_count(Variant::Type p_type) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, -1);
	return int(construct_data[p_type].size());
}

Variant::ValidatedConstructor Variant::get_validated_constructor(Variant::Type p_type, int p_constructor) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
	ERR_FAIL_INDEX_V(p_constructor, (int)construct_data[p_type].size(), nullptr);
	return construct_data[p_type][p_constructor].validated_construct;
}

Variant::PTRConstructor Variant::get_ptr_constructor(Variant::Type p_type, int p_constructor) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
	ERR_FAIL_INDEX_V(p_constructor, (int)construct_data[p_type].size(), nullptr);
	return construct_data[p_type][p_constructor].ptr_construct;
}

int Variant::get_constructor_argument_count(Variant::Type p_type, int p_constructor) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, -1);
	ERR_FAIL_INDEX_V(p_constructor, (int)construct_data[p_type].size(), -1);
	return construct_data[p_type][p_constructor].argument_count;
}

// An argument index outside the constructor's arguments is reported like a bad constructor index.
Variant::Type Variant::get_constructor_argument_type(Variant::Type p_type, int p_constructor, int p_argument) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, Variant::VARIANT_MAX);
	ERR_FAIL_INDEX_V(p_constructor, (int)construct_data[p_type].size(), Variant::VARIANT_MAX);
	const VariantConstructors::ConstructorRecord &record = construct_data[p_type][p_constructor];
	ERR_FAIL_INDEX_V(p_argument, record.argument_count, Variant::VARIANT_MAX);
	return record.get_argument_type(p_argument);
}

String Variant::get_constructor_argument_name(Variant::Type p_type, int p_constructor, int p_argument) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, String());
	ERR_FAIL_INDEX_V(p_constructor, (int)construct_data[p_type].size(), String());
	const VariantConstructors::ConstructorRecord &record = construct_data[p_type][p_constructor];
	ERR_FAIL_INDEX_V(p_argument, record.argument_count, String());
	return record.arg_names[p_argument];
}

// One entry per constructor in index order, each named after the type, appended to what the list holds.
void Variant::get_constructor_list(Type p_type, List<MethodInfo> *r_list) {
	ERR_FAIL_INDEX(p_type, Variant::VARIANT_MAX);

	const String type_name = get_type_name(p_type);
	for (const VariantConstructors::ConstructorRecord &record : construct_data[p_type]) {
		MethodInfo info(type_name);
		info.return_val = PropertyInfo(p_type, String());
		info.flags = METHOD_FLAG_NORMAL;
		for (int i = 0; i < record.argument_count; i++) {
			info.arguments.push_back(PropertyInfo(record.get_argument_type(i), record.arg_names[i]));
		}
		r_list->push_back(info);
	}
}
