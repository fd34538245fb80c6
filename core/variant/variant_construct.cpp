// The constructor registry: its storage, the first-fit construction entry point and the registration of
// each type's argument-less constructor and conversion from its own type.

#include "core/variant/variant_construct.h"

LocalVector<VariantConstructors::ConstructorRecord> VariantConstructors::construct_data[Variant::VARIANT_MAX];

// Each type's argument-less constructor (index 0) and its conversion from a value of its own type
// (index 1), in type order.
template <typename T>
static void _variant_construct_add_default_and_copy() {
	VariantConstructors::add_constructor<VariantConstructNoArgs<T>>(Vector<String>());
	VariantConstructors::add_constructor<VariantConstructor<T, T>>({ "from" });
}

void Variant::_register_variant_constructors() {
	VariantConstructors::add_constructor<VariantConstructNoArgsNil>(Vector<String>());
	VariantConstructors::add_constructor<VariantConstructorNil>({ "from" });

	_variant_construct_add_default_and_copy<bool>();
	_variant_construct_add_default_and_copy<int64_t>();
	_variant_construct_add_default_and_copy<double>();
	_variant_construct_add_default_and_copy<String>();
	_variant_construct_add_default_and_copy<Vector2>();
	_variant_construct_add_default_and_copy<Vector2i>();
	_variant_construct_add_default_and_copy<Rect2>();
	_variant_construct_add_default_and_copy<Rect2i>();
	_variant_construct_add_default_and_copy<Vector3>();
	_variant_construct_add_default_and_copy<Vector3i>();
	_variant_construct_add_default_and_copy<Transform2D>();
	_variant_construct_add_default_and_copy<Vector4>();
	_variant_construct_add_default_and_copy<Vector4i>();
	_variant_construct_add_default_and_copy<Plane>();
	_variant_construct_add_default_and_copy<Quaternion>();
	_variant_construct_add_default_and_copy<::AABB>();
	_variant_construct_add_default_and_copy<Basis>();
	_variant_construct_add_default_and_copy<Transform3D>();
	_variant_construct_add_default_and_copy<Projection>();
	_variant_construct_add_default_and_copy<Color>();
	_variant_construct_add_default_and_copy<StringName>();
	_variant_construct_add_default_and_copy<NodePath>();
	_variant_construct_add_default_and_copy<::RID>();

	VariantConstructors::add_constructor<VariantConstructNoArgsObject>(Vector<String>());
	VariantConstructors::add_constructor<VariantConstructorObject>({ "from" });
	VariantConstructors::add_constructor<VariantConstructorNilObject>({ "from" });

	_variant_construct_add_default_and_copy<Callable>();
	_variant_construct_add_default_and_copy<Signal>();
	_variant_construct_add_default_and_copy<Dictionary>();
	_variant_construct_add_default_and_copy<Array>();
	_variant_construct_add_default_and_copy<PackedByteArray>();
	_variant_construct_add_default_and_copy<PackedInt32Array>();
	_variant_construct_add_default_and_copy<PackedInt64Array>();
	_variant_construct_add_default_and_copy<PackedFloat32Array>();
	_variant_construct_add_default_and_copy<PackedFloat64Array>();
	_variant_construct_add_default_and_copy<PackedStringArray>();
	_variant_construct_add_default_and_copy<PackedVector2Array>();
	_variant_construct_add_default_and_copy<PackedVector3Array>();
	_variant_construct_add_default_and_copy<PackedColorArray>();
	_variant_construct_add_default_and_copy<PackedVector4Array>();
}

// The first constructor of the type whose argument count matches and whose every argument type accepts
// the given value's type (strictly) runs; its order in the list decides between several that fit.
void Variant::construct(Variant::Type p_type, Variant &base, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	ERR_FAIL_INDEX(p_type, Variant::VARIANT_MAX);

	const LocalVector<VariantConstructors::ConstructorRecord> &constructors = VariantConstructors::construct_data[p_type];
	for (uint32_t i = 0; i < constructors.size(); i++) {
		const VariantConstructors::ConstructorRecord &record = constructors[i];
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
		if (!arguments_fit) {
			continue;
		}
		record.construct(base, p_args, r_error);
		return;
	}
	r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND;
}
