#include "core/variant/variant.h"

#include "core/object/class_db.h"
#include "core/object/ref_counted.h"
#include "core/templates/hashfuncs.h"
#include "core/variant/variant_callable.h"
#include "core/variant/variant_internal.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

const double dispatch_nan = std::numeric_limits<double>::quiet_NaN();

std::string dispatch_text(const Variant &p_value) {
	if (p_value.get_type() != Variant::STRING) {
		return "<" + std::string(Variant::get_type_name(p_value.get_type()).utf8().get_data()) + ">";
	}
	return VariantInternal::get_string(&p_value)->utf8().get_data();
}

// Runs the iteration protocol the way a loop does and collects the values it hands out.
struct DispatchLoop {
	std::vector<Variant> values;
	bool valid = true;
};

DispatchLoop dispatch_iterate(const Variant &p_value) {
	DispatchLoop loop;
	Variant iter;
	bool valid = true;
	bool more = p_value.iter_init(iter, valid);
	while (valid && more && loop.values.size() < 100) {
		loop.values.push_back(p_value.iter_get(iter, valid));
		if (!valid) {
			break;
		}
		more = p_value.iter_next(iter, valid);
	}
	loop.valid = valid;
	return loop;
}

class DispatchTestObject : public Object {
	OVCLASS(DispatchTestObject, Object);
};

// An object that iterates 0, 10, 20 through the three script iterator methods, or, when told to,
// breaks the protocol by changing the size of the array it is handed.
class DispatchTestIterable : public Object {
	OVCLASS(DispatchTestIterable, Object);

	int speed = 4;

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("_iter_init", "iter"), &DispatchTestIterable::_iter_init);
		ClassDB::bind_method(D_METHOD("_iter_next", "iter"), &DispatchTestIterable::_iter_next);
		ClassDB::bind_method(D_METHOD("_iter_get", "iter"), &DispatchTestIterable::_iter_get);
		ClassDB::bind_method(D_METHOD("set_speed", "speed"), &DispatchTestIterable::set_speed);
		ClassDB::bind_method(D_METHOD("get_speed"), &DispatchTestIterable::get_speed);
		ADD_PROPERTY(PropertyInfo(Variant::INT, "speed"), "set_speed", "get_speed");
	}

public:
	bool break_protocol = false;

	bool _iter_init(Array p_iter) {
		p_iter[0] = 0;
		return true;
	}
	bool _iter_next(Array p_iter) {
		if (break_protocol) {
			p_iter.push_back(1);
		}
		p_iter[0] = int64_t(p_iter[0]) + 1;
		return int64_t(p_iter[0]) < 3;
	}
	int64_t _iter_get(const Variant &p_iter) { return int64_t(p_iter) * 10; }
	void set_speed(int p_speed) { speed = p_speed; }
	int get_speed() const { return speed; }

	static void register_once() {
		static const bool registered = (ClassDB::register_class<DispatchTestIterable>(), true);
		(void)registered;
	}
};

class DispatchTestRef : public RefCounted {
	OVCLASS(DispatchTestRef, RefCounted);
};

} // namespace

/* Construction. */

TEST(VariantDispatchConstruct, NoArgumentsGiveEachTypesDefault) {
	for (int i = 0; i < Variant::VARIANT_MAX; i++) {
		Variant value = "previous";
		Callable::CallError ce;
		ce.error = Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL;
		Variant::construct(Variant::Type(i), value, nullptr, 0, ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_OK) << i;
		EXPECT_EQ(value.get_type(), Variant::Type(i)) << i;
		// Every default is its type's zero: identities, opaque black, empty text and containers.
		EXPECT_TRUE(value.is_zero()) << i;
	}
}

TEST(VariantDispatchConstruct, FirstFittingConstructorRuns) {
	const Variant float_arg = 2.7;
	const Variant int_arg = 3;
	const Variant text_arg = String("4");
	const Variant *float_args[1] = { &float_arg };
	const Variant *int_args[1] = { &int_arg };
	const Variant *text_args[1] = { &text_arg };

	Variant value;
	Callable::CallError ce;
	Variant::construct(Variant::INT, value, float_args, 1, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	ASSERT_EQ(value.get_type(), Variant::INT);
	EXPECT_EQ(*VariantInternal::get_int(&value), 2);

	Variant::construct(Variant::FLOAT, value, int_args, 1, ce);
	ASSERT_EQ(value.get_type(), Variant::FLOAT);
	EXPECT_EQ(*VariantInternal::get_float(&value), 3.0);

	Variant::construct(Variant::VECTOR2I, value, float_args, 1, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND);
	EXPECT_EQ(value.get_type(), Variant::FLOAT) << "the value stays when nothing fits";

	// A String never converts strictly to a number.
	ce = Callable::CallError();
	Variant::construct(Variant::VECTOR2, value, text_args, 1, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND);

	// The own-type conversion takes every type that converts strictly to it.
	const Variant name_arg = StringName("name");
	const Variant *name_args[1] = { &name_arg };
	ce = Callable::CallError();
	Variant::construct(Variant::STRING, value, name_args, 1, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(dispatch_text(value), "name");
	const Variant packed_arg = PackedInt32Array({ 4, 5 });
	const Variant *packed_args[1] = { &packed_arg };
	Variant::construct(Variant::ARRAY, value, packed_args, 1, ce);
	ASSERT_EQ(value.get_type(), Variant::ARRAY);
	EXPECT_EQ(int64_t(VariantInternal::get_array(&value)->get(1)), 5);

	const Variant *two_args[2] = { &int_arg, &int_arg };
	ce = Callable::CallError();
	Variant::construct(Variant::RID, value, two_args, 2, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND);

	ReportCapture capture;
	Variant::construct(Variant::VARIANT_MAX, value, nullptr, 0, ce);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Index p_type = 39 is out of bounds (Variant::VARIANT_MAX = 39).");
}

TEST(VariantDispatchConstruct, NilAndObjectRefuseOtherValues) {
	const Variant nil;
	const Variant number = 5;
	const Variant *nil_args[1] = { &nil };
	const Variant *number_args[1] = { &number };

	Variant value = 1;
	Callable::CallError ce;
	Variant::construct(Variant::NIL, value, number_args, 1, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT);
	EXPECT_EQ(ce.argument, 0);
	EXPECT_EQ(ce.expected, int(Variant::NIL));
	EXPECT_EQ(value.get_type(), Variant::INT) << "a refused argument leaves the value";

	ce = Callable::CallError();
	Variant::construct(Variant::OBJECT, value, nil_args, 1, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(value.get_type(), Variant::OBJECT);

	// An int reaches Object(from: Nil), which refuses it and still gives the null object.
	value = 1;
	Variant::construct(Variant::OBJECT, value, number_args, 1, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT);
	EXPECT_EQ(ce.expected, int(Variant::NIL));
	EXPECT_EQ(value.get_type(), Variant::OBJECT);
	EXPECT_TRUE(value.is_null());

	DispatchTestRef *ref = memnew(DispatchTestRef);
	const Variant held = ref;
	const Variant *object_args[1] = { &held };
	ce = Callable::CallError();
	Variant::construct(Variant::OBJECT, value, object_args, 1, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(ref->get_reference_count(), 2) << "the constructed value holds its own reference";
}

TEST(VariantDispatchConstruct, DestructorTable) {
	for (Variant::Type type : { Variant::NIL, Variant::INT, Variant::VECTOR3, Variant::RID, Variant::OBJECT }) {
		EXPECT_EQ(Variant::get_ptr_destructor(type), nullptr) << type;
	}
	ASSERT_NE(Variant::get_ptr_destructor(Variant::PACKED_VECTOR4_ARRAY), nullptr);

	// Destroying one of two native strings that share a buffer leaves the other one readable.
	alignas(String) uint8_t storage[sizeof(String)];
	String *first = new (storage) String("shared text");
	const String second = *first;
	Variant::get_ptr_destructor(Variant::STRING)(first);
	EXPECT_EQ(second, String("shared text"));

	ReportCapture capture;
	EXPECT_EQ(Variant::get_ptr_destructor(Variant::VARIANT_MAX), nullptr);
	EXPECT_EQ(Variant::get_ptr_destructor(Variant::Type(-1)), nullptr);
	EXPECT_EQ(capture.count(), 2u);
}

/* Calls. */

TEST(VariantDispatchCalls, BuiltinMethodsWithDefaultsAndErrors) {
	Variant vector = Vector2(3, 4);
	const Variant other = Vector2(1, 2);
	const Variant limit = 10;
	const Variant *dot_args[1] = { &other };
	const Variant *limit_args[1] = { &limit };
	Variant result;
	Callable::CallError ce;

	vector.callp("length", nullptr, 0, result, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	ASSERT_EQ(result.get_type(), Variant::FLOAT);
	EXPECT_DOUBLE_EQ(double(result), 5.0);

	vector.callp("dot", dot_args, 1, result, ce);
	EXPECT_DOUBLE_EQ(double(result), 11.0);

	// The missing argument takes the registered default of 1.
	vector.callp("limit_length", nullptr, 0, result, ce);
	EXPECT_FLOAT_EQ(Vector2(result).length(), 1.0f);
	vector.callp("limit_length", limit_args, 1, result, ce);
	EXPECT_FLOAT_EQ(Vector2(result).length(), 5.0f);

	// Extra arguments of a method with fixed parameters are ignored.
	const Variant *extra_args[2] = { &other, &limit };
	vector.callp("dot", extra_args, 2, result, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_DOUBLE_EQ(double(result), 11.0);

	result = 99;
	vector.callp("dot", nullptr, 0, result, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(ce.expected, 1);
	EXPECT_EQ(int64_t(result), 99) << "a refused call runs nothing";

	vector.callp("no_such_method", nullptr, 0, result, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND);
	Variant text = String("abc");
	text.callp("dot", dot_args, 1, result, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND) << "methods belong to one type";
}

TEST(VariantDispatchCalls, StaticCalls) {
	const Variant angle = 0.0;
	const Variant *args[1] = { &angle };
	Variant result;
	Callable::CallError ce;
	Variant::call_static(Variant::VECTOR2, "from_angle", args, 1, result, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(Vector2(result), Vector2(1, 0));

	Variant::call_static(Variant::VECTOR2, "length", nullptr, 0, result, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
	Variant::call_static(Variant::VECTOR2, "no_such_method", nullptr, 0, result, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND);

	// A static method is also reached through a value, whose receiver it ignores.
	Variant vector = Vector2(5, 5);
	vector.callp("from_angle", args, 1, result, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(Vector2(result), Vector2(1, 0));
}

TEST(VariantDispatchCalls, ObjectValuesCallTheirObject) {
	Variant result;
	Callable::CallError ce;
	Variant null_object = (Object *)nullptr;
	null_object.callp("anything", nullptr, 0, result, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);

	DispatchTestObject *object = memnew(DispatchTestObject);
	Variant held = object;
	held.callp("no_such_method", nullptr, 0, result, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND);

	// The freed object is not reached through the stale pointer.
	memdelete(object);
	ce = Callable::CallError();
	held.callp("no_such_method", nullptr, 0, result, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
}

TEST(VariantDispatchCalls, MethodQueries) {
	EXPECT_TRUE(Variant::has_builtin_method(Variant::VECTOR2, "dot"));
	EXPECT_FALSE(Variant::has_builtin_method(Variant::VECTOR2, "Dot"));
	EXPECT_EQ(Variant::get_builtin_method_argument_count(Variant::VECTOR2, "limit_length"), 1);

	// The signature: const, static, vararg, has-return, the result type, the count, the argument types.
	uint32_t expected = hash_murmur3_one_32(1);
	expected = hash_murmur3_one_32(0, expected);
	expected = hash_murmur3_one_32(0, expected);
	expected = hash_murmur3_one_32(1, expected);
	expected = hash_murmur3_one_32(Variant::FLOAT, expected);
	expected = hash_murmur3_one_32(1, expected);
	expected = hash_murmur3_one_32(Variant::VECTOR2, expected);
	EXPECT_EQ(Variant::get_builtin_method_hash(Variant::VECTOR2, "dot"), hash_fmix32(expected));
	EXPECT_NE(Variant::get_builtin_method_hash(Variant::VECTOR2, "dot"), Variant::get_builtin_method_hash(Variant::VECTOR2, "length"));

	bool valid = true;
	const Variant missing = Variant::get_constant_value(Variant::VECTOR2, "NO_SUCH_CONSTANT", &valid);
	EXPECT_FALSE(valid);
	EXPECT_EQ(int64_t(missing), -1);

	ReportCapture capture;
	EXPECT_FALSE(Variant::has_builtin_method(Variant::VARIANT_MAX, "dot"));
	EXPECT_EQ(Variant::get_builtin_method_argument_count(Variant::VECTOR2, "no_such_method"), 0);
	EXPECT_EQ(Variant::get_builtin_method_hash(Variant::VECTOR2, "no_such_method"), 0u);
	EXPECT_EQ(int64_t(Variant::get_constant_value(Variant::VARIANT_MAX, "X", &valid)), 0);
	ASSERT_EQ(capture.count(), 4u);
	EXPECT_EQ(capture.reports[0].function, "has_builtin_method");
	EXPECT_EQ(capture.reports[1].error, "Parameter \"method\" is null.");
	EXPECT_EQ(capture.reports[2].function, "get_builtin_method_hash");
	EXPECT_EQ(capture.reports[3].function, "get_constant_value");
}

TEST(VariantDispatchCalls, UtilityFunctionsByName) {
	const Variant nil;
	const Variant number = 5;
	const Variant *one_arg[1] = { &nil };
	const Variant *two_args[2] = { &nil, &nil };
	const Variant *number_arg[1] = { &number };
	Variant result;
	Callable::CallError ce;

	Variant::call_utility_function("weakref", &result, two_args, 2, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS);
	EXPECT_EQ(ce.expected, 1);
	EXPECT_EQ(result.get_type(), Variant::NIL) << "a refused count calls nothing";
	Variant::call_utility_function("weakref", &result, nullptr, 0, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);

	Variant::call_utility_function("weakref", &result, number_arg, 1, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT);
	EXPECT_EQ(ce.expected, int(Variant::OBJECT));

	Variant::call_utility_function("weakref", &result, one_arg, 1, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	WeakRef *empty = Object::cast_to<WeakRef>(result.get_validated_object());
	ASSERT_NE(empty, nullptr);
	EXPECT_EQ(empty->get_ref().get_type(), Variant::NIL);

	DispatchTestRef *ref = memnew(DispatchTestRef);
	Variant held = ref;
	const Variant *ref_arg[1] = { &held };
	Variant::call_utility_function("weakref", &result, ref_arg, 1, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	WeakRef *weak = Object::cast_to<WeakRef>(result.get_validated_object());
	ASSERT_NE(weak, nullptr);
	EXPECT_EQ(weak->get_ref().get_validated_object(), ref);
	EXPECT_EQ(ref->get_reference_count(), 1) << "a weak reference holds no reference";
	held = Variant();
	EXPECT_EQ(weak->get_ref().get_type(), Variant::NIL);

	Variant::call_utility_function("no_such_function", &result, one_arg, 1, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND);
	EXPECT_EQ(ce.expected, 0);

	EXPECT_TRUE(Variant::has_utility_function("weakref"));
	EXPECT_EQ(Variant::get_utility_function_argument_count("weakref"), 1);
	EXPECT_EQ(Variant::get_utility_function_argument_type("weakref", 0), Variant::NIL);
	EXPECT_TRUE(Variant::has_utility_function_return_value("weakref"));
	EXPECT_FALSE(Variant::is_utility_function_vararg("weakref"));
	EXPECT_FALSE(Variant::has_utility_function("no_such_function"));
	EXPECT_EQ(Variant::get_utility_function_argument_count("no_such_function"), 0);
	EXPECT_FALSE(Variant::has_utility_function_return_value("no_such_function"));
}

/* Member and index access. */

TEST(VariantDispatchAccess, NamedMembersOfVectors) {
	bool valid = false;
	const Variant vector = Vector2(1, 2);
	const Variant x = vector.get_named("x", valid);
	EXPECT_TRUE(valid);
	ASSERT_EQ(x.get_type(), Variant::FLOAT);
	EXPECT_EQ(double(x), 1.0);

	vector.get_named("X", valid);
	EXPECT_FALSE(valid) << "names match exactly";
	vector.get_named("z", valid);
	EXPECT_FALSE(valid);

	struct Case {
		Variant value;
		int32_t expected;
	};
	const Case cases[] = { { 2.7, 2 }, { -2.7, -2 }, { int64_t(4294967301), 5 }, { dispatch_nan, INT32_MIN } };
	for (const Case &c : cases) {
		Variant vector_i = Vector2i();
		vector_i.set_named("y", c.value, valid);
		EXPECT_TRUE(valid);
		EXPECT_EQ(VariantInternal::get_vector2i(&vector_i)->y, c.expected);
	}
	Variant vector_i = Vector2i(4, 4);
	vector_i.set_named("y", String("7"), valid);
	EXPECT_FALSE(valid);
	EXPECT_EQ(*VariantInternal::get_vector2i(&vector_i), Vector2i(4, 4));

	Variant number = 5;
	number.set_named("x", 1, valid);
	EXPECT_FALSE(valid);
}

TEST(VariantDispatchAccess, SetAndGetByIndexName) {
	Variant vector = Vector4(1, 2, 3, 4);
	bool valid = false;
	Variant::VariantSetError set_error = Variant::SET_INDEX_OUT_OF_BOUNDS;
	vector.set(String("w"), 9, &valid, &set_error);
	EXPECT_TRUE(valid);
	EXPECT_EQ(set_error, Variant::SET_OK);
	EXPECT_EQ(VariantInternal::get_vector4(&vector)->w, 9);

	vector.set(StringName("v"), 9, &valid, &set_error);
	EXPECT_FALSE(valid);
	EXPECT_EQ(set_error, Variant::SET_NAME_FAILED);

	Variant::VariantGetError get_error = Variant::GET_OK;
	const Variant z = vector.get(StringName("z"), &valid, &get_error);
	EXPECT_TRUE(valid);
	EXPECT_EQ(double(z), 3.0);
	vector.get(String("q"), &valid, &get_error);
	EXPECT_FALSE(valid);
	EXPECT_EQ(get_error, Variant::GET_NAME_FAILED);

	// An index of no usable type is invalid, without a result code.
	vector.set(Vector2(), 1, &valid, &set_error);
	EXPECT_FALSE(valid);
	EXPECT_EQ(set_error, Variant::SET_OK);
	Variant number = 3;
	number.set(0, 1, &valid, &set_error);
	EXPECT_FALSE(valid);
	EXPECT_EQ(set_error, Variant::SET_OK) << "a type without index access is not out of bounds";
}

TEST(VariantDispatchAccess, StringCharacters) {
	struct Case {
		const char *what;
		Variant index;
		const char *expected;
	};
	const Variant text = String("abc");
	const Case cases[] = {
		{ "first", 0, "a" },
		{ "from the end", -1, "c" },
		{ "the first from the end", -3, "a" },
		{ "a float index is truncated", 1.9, "b" },
		{ "past the end", 3, nullptr },
		{ "before the start", -4, nullptr },
	};
	for (const Case &c : cases) {
		bool valid = false;
		Variant::VariantGetError error = Variant::GET_OK;
		const Variant character = text.get(c.index, &valid, &error);
		if (c.expected) {
			EXPECT_TRUE(valid) << c.what;
			EXPECT_EQ(dispatch_text(character), c.expected) << c.what;
		} else {
			EXPECT_FALSE(valid) << c.what;
			EXPECT_EQ(error, Variant::GET_INDEX_OUT_OF_BOUNDS) << c.what;
			EXPECT_EQ(character.get_type(), Variant::NIL) << c.what;
		}
	}

	Variant edited = String("abc");
	const String shared = *VariantInternal::get_string(&edited);
	bool valid = false;
	edited.set(0, String("xyz"), &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(dispatch_text(edited), "xbc");
	EXPECT_EQ(shared, String("abc")) << "a string sharing the buffer keeps its text";
	edited.set(1, String(), &valid);
	EXPECT_EQ(dispatch_text(edited), "xc");

	Variant::VariantSetError error = Variant::SET_OK;
	edited.set(99, 5, &valid, &error);
	EXPECT_FALSE(valid);
	EXPECT_EQ(error, Variant::SET_OK) << "the value's type is tested before the index";
}

TEST(VariantDispatchAccess, PackedArrayElements) {
	PackedByteArray bytes;
	bytes.resize_zeroed(2);
	Variant byte_value = bytes;
	const Variant shared_holder = byte_value;
	bool valid = false;
	byte_value.set(0, 300, &valid);
	EXPECT_TRUE(valid);
	byte_value.set(-1, -1.5, &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(int64_t(byte_value.get(0)), 44);
	EXPECT_EQ(int64_t(shared_holder.get(1)), 255) << "copies of a value share its holder";
	EXPECT_EQ(bytes[0], 0) << "a vector sharing the buffer keeps its elements";

	Variant floats = PackedFloat32Array({ 0.0f });
	floats.set(0, 0.1, &valid);
	const Variant element = floats.get(0);
	ASSERT_EQ(element.get_type(), Variant::FLOAT);
	EXPECT_EQ(double(element), double(0.1f)) << "rounded to 32 bits and widened exactly";

	Variant::VariantSetError error = Variant::SET_OK;
	Variant vectors = PackedVector2Array({ Vector2() });
	vectors.set(7, Vector3(), &valid, &error);
	EXPECT_FALSE(valid);
	EXPECT_EQ(error, Variant::SET_OK) << "an element of another type is refused before the index";

	Variant ints = PackedInt32Array();
	ints.set(0, 1, &valid, &error);
	EXPECT_FALSE(valid);
	EXPECT_EQ(error, Variant::SET_INDEX_OUT_OF_BOUNDS);
	ints = PackedInt32Array({ 1 });
	ints.set(0, String("2"), &valid, &error);
	EXPECT_FALSE(valid);
	EXPECT_EQ(error, Variant::SET_OK);

	Variant strings = PackedStringArray({ "a", "b" });
	EXPECT_EQ(dispatch_text(strings.get(-2)), "a");
}

TEST(VariantDispatchAccess, ArraysByIndex) {
	Array elements;
	elements.push_back(1);
	elements.push_back(2);
	elements.push_back(3);
	Variant value = elements;
	bool valid = false;
	Variant::VariantSetError error = Variant::SET_OK;
	value.set(5, 9, &valid, &error);
	EXPECT_FALSE(valid);
	EXPECT_EQ(error, Variant::SET_INDEX_OUT_OF_BOUNDS);
	value.set(-1, 9, &valid, &error);
	EXPECT_TRUE(valid);
	EXPECT_EQ(int64_t(elements[2]), 9) << "the index counts from the end, and the array is shared";

	Variant::VariantGetError get_error = Variant::GET_OK;
	EXPECT_EQ(int64_t(value.get(-3, &valid, &get_error)), 1);
	value.get(3, &valid, &get_error);
	EXPECT_FALSE(valid);
	EXPECT_EQ(get_error, Variant::GET_INDEX_OUT_OF_BOUNDS);

	elements.make_read_only();
	value.set(0, 5, &valid, &error);
	EXPECT_FALSE(valid);
	EXPECT_EQ(error, Variant::SET_OK) << "a read-only array refuses every write, and not as out of bounds";
	EXPECT_EQ(int64_t(value.get(0)), 1) << "and still reads";
}

TEST(VariantDispatchAccess, DictionariesByKeyAndName) {
	Dictionary entries;
	entries["speed"] = 3;
	entries[7] = "seven";
	Variant value = entries;

	// Every index of a dictionary is a key, whatever its type.
	bool valid = false;
	Variant::VariantGetError get_error = Variant::GET_OK;
	EXPECT_EQ(dispatch_text(value.get(7, &valid, &get_error)), "seven");
	EXPECT_TRUE(valid);
	value.get(8, &valid, &get_error);
	EXPECT_FALSE(valid);
	EXPECT_EQ(get_error, Variant::GET_KEY_FAILED);
	value.set(Vector2(1, 2), "new", &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(entries.size(), 3);

	// Names find String keys of the same text, and are looked up as keys only.
	EXPECT_EQ(int64_t(value.get_named("speed", valid)), 3);
	EXPECT_TRUE(valid);
	const Variant missing = value.get_named("size", valid);
	EXPECT_FALSE(valid);
	EXPECT_EQ(missing.get_type(), Variant::NIL);
	value.set_named("added", 1, valid);
	EXPECT_TRUE(valid);
	EXPECT_TRUE(entries.has(StringName("added")));

	entries.make_read_only();
	Variant::VariantSetError set_error = Variant::SET_OK;
	value.set("speed", 4, &valid, &set_error);
	EXPECT_FALSE(valid);
	EXPECT_EQ(set_error, Variant::SET_KEY_FAILED);
	// The result code tells the failure also without a validity flag.
	set_error = Variant::SET_OK;
	value.set("speed", 4, nullptr, &set_error);
	EXPECT_EQ(set_error, Variant::SET_KEY_FAILED);
	EXPECT_EQ(int64_t(entries["speed"]), 3);
}

TEST(VariantDispatchAccess, ObjectsByPropertyName) {
	DispatchTestIterable::register_once();
	DispatchTestIterable *object = memnew(DispatchTestIterable);
	Variant value = object;
	bool valid = false;
	EXPECT_EQ(int64_t(value.get_named("speed", valid)), 4);
	EXPECT_TRUE(valid);
	value.set(StringName("speed"), 6, &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(object->get_speed(), 6);
	// A key that is not a name reaches the object and is refused there.
	Variant::VariantGetError get_error = Variant::GET_OK;
	value.get(0, &valid, &get_error);
	EXPECT_FALSE(valid);
	EXPECT_EQ(get_error, Variant::GET_KEY_FAILED);

	memdelete(object);
	const Variant result = value.get_named("speed", valid);
	EXPECT_FALSE(valid);
	EXPECT_EQ(dispatch_text(result), "Instance base is null.");
	value.set_named("speed", 1, valid);
	EXPECT_FALSE(valid);
	value.get("speed", &valid);
	EXPECT_FALSE(valid);
}

TEST(VariantDispatchAccess, BuiltinMethodsReadAsCallables) {
	const Variant vector = Vector2(3, 4);
	bool valid = false;
	const Variant method = vector.get_named("length", valid);
	EXPECT_TRUE(valid);
	ASSERT_EQ(method.get_type(), Variant::CALLABLE);
	const Callable callable = method;
	EXPECT_EQ(String(callable), String("Vector2::length (Callable)"));
	EXPECT_TRUE(callable.is_valid());
	EXPECT_TRUE(callable.get_object_id().is_null());
	EXPECT_EQ(String(callable.get_method()), String("length"));
	bool count_valid = false;
	EXPECT_EQ(callable.get_argument_count(&count_valid), 0);
	EXPECT_TRUE(count_valid);
	EXPECT_DOUBLE_EQ(double(callable.call()), 5.0);

	// Equal values and one method give equal callables; the hash is the value's and the signature's.
	const Callable same = Variant(Vector2(3, 4)).get_named("length", valid);
	const Callable other = Variant(Vector2(1, 0)).get_named("length", valid);
	EXPECT_TRUE(callable == same);
	EXPECT_EQ(callable.hash(), same.hash());
	EXPECT_FALSE(callable == other);
	const uint32_t method_hash = Variant::get_builtin_method_hash(Variant::VECTOR2, "length");
	EXPECT_EQ(callable.hash(), hash_murmur3_one_32(0, hash_murmur3_one_32(method_hash, vector.hash())));

	// A method the type lacks still makes a callable (its signature hash reports and counts 0), which
	// is not valid and fails its call.
	ReportCapture capture;
	const Callable missing(memnew(VariantCallable(vector, "no_such_method")));
	EXPECT_FALSE(missing.is_valid());
	EXPECT_EQ(missing.get_argument_count(&count_valid), 0);
	EXPECT_FALSE(count_valid);
	Variant result;
	Callable::CallError ce;
	missing.callp(nullptr, 0, result, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL) << "an invalid custom callable is not called";
	missing.get_custom()->call(nullptr, 0, result, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND);
}

/* Iteration. */

TEST(VariantDispatchIteration, RangesAndSequences) {
	struct Case {
		const char *what;
		Variant value;
		std::vector<double> expected;
	};
	const Case cases[] = {
		{ "an int counts from 0", 3, { 0, 1, 2 } },
		{ "zero", 0, {} },
		{ "a negative int", -2, {} },
		{ "a float counts whole steps below it", 2.5, { 0, 1, 2 } },
		{ "a Vector2 from x to y", Vector2(1, 3.5), { 1, 2, 3 } },
		{ "an empty Vector2 range", Vector2(3, 3), {} },
		{ "a Vector2i from x to y", Vector2i(-2, 1), { -2, -1, 0 } },
		{ "a Vector3 by steps", Vector3(0, 10, 3), { 0, 3, 6, 9 } },
		{ "a Vector3 downwards", Vector3(10, 0, -3), { 10, 7, 4, 1 } },
		{ "a Vector3 stepping away", Vector3(0, 10, -1), {} },
		{ "a Vector3 of no length", Vector3(5, 5, 1), {} },
		{ "a Vector3i by steps", Vector3i(0, 10, 3), { 0, 3, 6, 9 } },
		{ "a Vector3i downwards", Vector3i(10, 0, -3), { 10, 7, 4, 1 } },
		{ "a Vector3i with no step", Vector3i(0, 10, 0), {} },
		{ "bytes as ints", PackedByteArray({ 255, 1 }), { 255, 1 } },
		{ "32-bit ints", PackedInt32Array({ -7 }), { -7 } },
		{ "64-bit ints", PackedInt64Array({ int64_t(1) << 40 }), { double(int64_t(1) << 40) } },
		{ "32-bit floats widened", PackedFloat32Array({ 0.5f, 1.25f }), { 0.5, 1.25 } },
		{ "an empty packed array", PackedFloat64Array(), {} },
	};
	for (const Case &c : cases) {
		const DispatchLoop loop = dispatch_iterate(c.value);
		EXPECT_TRUE(loop.valid) << c.what;
		ASSERT_EQ(loop.values.size(), c.expected.size()) << c.what;
		for (size_t i = 0; i < c.expected.size(); i++) {
			const Variant::Type type = loop.values[i].get_type();
			EXPECT_TRUE(type == Variant::INT || type == Variant::FLOAT) << c.what;
			EXPECT_EQ(double(loop.values[i]), c.expected[i]) << c.what << " at " << i;
		}
	}
	// Integer ranges hand out ints, float ranges floats.
	EXPECT_EQ(dispatch_iterate(3).values[0].get_type(), Variant::INT);
	EXPECT_EQ(dispatch_iterate(Vector3i(0, 2, 1)).values[1].get_type(), Variant::INT);
	EXPECT_EQ(dispatch_iterate(Vector2(0, 2)).values[1].get_type(), Variant::FLOAT);
	EXPECT_EQ(dispatch_iterate(PackedByteArray({ 1 })).values[0].get_type(), Variant::INT);
}

TEST(VariantDispatchIteration, TextAndElementsOfTheirOwnTypes) {
	const DispatchLoop text = dispatch_iterate(String::utf8("h\xc3\xa9!"));
	ASSERT_EQ(text.values.size(), 3u);
	EXPECT_EQ(dispatch_text(text.values[1]), "\xc3\xa9");
	EXPECT_TRUE(dispatch_iterate(String()).values.empty());

	const DispatchLoop strings = dispatch_iterate(PackedStringArray({ "a", "bc" }));
	ASSERT_EQ(strings.values.size(), 2u);
	EXPECT_EQ(dispatch_text(strings.values[1]), "bc");

	const DispatchLoop colors = dispatch_iterate(PackedColorArray({ Color(1, 0, 0) }));
	ASSERT_EQ(colors.values.size(), 1u);
	EXPECT_EQ(Color(colors.values[0]), Color(1, 0, 0));

	const DispatchLoop vectors = dispatch_iterate(PackedVector4Array({ Vector4(1, 2, 3, 4) }));
	ASSERT_EQ(vectors.values.size(), 1u);
	EXPECT_EQ(Vector4(vectors.values[0]), Vector4(1, 2, 3, 4));
}

TEST(VariantDispatchIteration, ContainersAndScriptIterators) {
	Array array;
	array.push_back(1);
	array.push_back("two");
	const DispatchLoop elements = dispatch_iterate(array);
	ASSERT_EQ(elements.values.size(), 2u);
	EXPECT_EQ(dispatch_text(elements.values[1]), "two");
	EXPECT_TRUE(dispatch_iterate(Array()).values.empty());

	// A dictionary gives its keys in insertion order.
	Dictionary dictionary;
	dictionary[3] = "c";
	dictionary["a"] = 1;
	dictionary[Vector2(1, 1)] = 2;
	const DispatchLoop keys = dispatch_iterate(dictionary);
	ASSERT_EQ(keys.values.size(), 3u);
	EXPECT_EQ(int64_t(keys.values[0]), 3);
	EXPECT_EQ(dispatch_text(keys.values[1]), "a");
	EXPECT_EQ(Vector2(keys.values[2]), Vector2(1, 1));
	EXPECT_TRUE(dispatch_iterate(Dictionary()).values.empty());

	DispatchTestIterable::register_once();
	DispatchTestIterable *iterable = memnew(DispatchTestIterable);
	const Variant value = iterable;
	const DispatchLoop scripted = dispatch_iterate(value);
	EXPECT_TRUE(scripted.valid);
	ASSERT_EQ(scripted.values.size(), 3u);
	EXPECT_EQ(int64_t(scripted.values[2]), 20);

	// Changing the size of the array handed to the iterator ends the loop as invalid.
	iterable->break_protocol = true;
	const DispatchLoop broken = dispatch_iterate(value);
	EXPECT_FALSE(broken.valid);
	EXPECT_EQ(broken.values.size(), 1u);

	// An object without the methods fails the call; a freed one is never reached.
	DispatchTestObject *plain = memnew(DispatchTestObject);
	EXPECT_FALSE(dispatch_iterate(Variant(plain)).valid);
	memdelete(plain);
	memdelete(iterable);
	Variant iter;
	bool valid = true;
	EXPECT_FALSE(value.iter_init(iter, valid));
	EXPECT_FALSE(valid);
	valid = true;
	EXPECT_EQ(value.iter_get(0, valid).get_type(), Variant::NIL);
	EXPECT_FALSE(valid);
}

TEST(VariantDispatchIteration, NotIterable) {
	for (const Variant &value : { Variant(true), Variant(Color()), Variant(NodePath("a")), Variant(), Variant(Rect2()) }) {
		Variant iter;
		bool valid = true;
		EXPECT_FALSE(value.iter_init(iter, valid));
		EXPECT_FALSE(valid) << Variant::get_type_name(value.get_type()).utf8().get_data();
		valid = true;
		EXPECT_FALSE(value.iter_next(iter, valid));
		EXPECT_FALSE(valid);
		valid = true;
		EXPECT_EQ(value.iter_get(iter, valid).get_type(), Variant::NIL);
		EXPECT_FALSE(valid);
	}

	// An iterator that no loop produced reads as invalid, never outside the value.
	bool valid = true;
	EXPECT_EQ(Variant(String("ab")).iter_get(5, valid).get_type(), Variant::NIL);
	EXPECT_FALSE(valid);
	valid = true;
	Variant(PackedInt32Array({ 1 })).iter_get(-1, valid);
	EXPECT_FALSE(valid);
}
