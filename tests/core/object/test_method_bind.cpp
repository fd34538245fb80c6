#include "core/object/method_bind.h"

#include "core/object/class_db.h"
#include "core/object/ref_counted.h"
#include "core/variant/variant_internal.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

enum MethodBindTestMode {
	METHOD_BIND_TEST_MODE_A = 1,
	METHOD_BIND_TEST_MODE_B = 5,
};

} // namespace

VARIANT_ENUM_CAST(MethodBindTestMode)

namespace {

// One method per kind of parameter and result the binders convert.
class MethodBindTester : public Object {
	OVCLASS(MethodBindTester, Object);

public:
	int touches = 0;
	Object *last_object = reinterpret_cast<Object *>(uintptr_t(1));

	void touch() { touches++; }
	int64_t digits(int p_a, int64_t p_b, int p_c) { return p_a * 100 + p_b * 10 + p_c; }
	String join(const String &p_a, const StringName &p_b) const { return p_a + "|" + String(p_b); }
	float half(float p_value) const { return p_value * 0.5f; }
	MethodBindTester *same(MethodBindTester *p_object) {
		last_object = p_object;
		return p_object;
	}
	Ref<RefCounted> keep(const Ref<RefCounted> &p_ref) { return p_ref; }
	MethodBindTestMode flip(MethodBindTestMode p_mode) { return p_mode == METHOD_BIND_TEST_MODE_A ? METHOD_BIND_TEST_MODE_B : METHOD_BIND_TEST_MODE_A; }
	Variant echo(const Variant &p_value) { return p_value; }
	Transform2D shifted(const Transform2D &p_transform, const Vector2 &p_by) const { return Transform2D(p_transform[0], p_transform[1], p_transform[2] + p_by); }
	PackedInt32Array first_squares(int p_count) const {
		PackedInt32Array out;
		for (int i = 0; i < p_count; i++) {
			out.push_back(i * i);
		}
		return out;
	}
	static int64_t twice(int64_t p_value) { return p_value * 2; }
	static void nothing() {}

	Variant count_args(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
		r_error.error = Callable::CallError::CALL_OK;
		return p_argcount;
	}
	void vararg_void(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
		touches += p_argcount;
	}

	// Retired signatures of digits, kept for old callers.
	int64_t _digits_bind_compat_1(int p_a) { return p_a; }
	int64_t _digits_bind_compat_2(int p_a, int p_b) { return p_a + p_b; }

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("touch"), &MethodBindTester::touch);
		ClassDB::bind_method(D_METHOD("digits", "a", "b", "c"), &MethodBindTester::digits, DEFVAL(8), DEFVAL(9));
		ClassDB::bind_method(D_METHOD("join", "a", "b"), &MethodBindTester::join);
		ClassDB::bind_method(D_METHOD("half", "value"), &MethodBindTester::half);
		ClassDB::bind_method(D_METHOD("same", "object"), &MethodBindTester::same);
		ClassDB::bind_method(D_METHOD("keep", "ref"), &MethodBindTester::keep);
		ClassDB::bind_method(D_METHOD("flip", "mode"), &MethodBindTester::flip);
		ClassDB::bind_method(D_METHOD("echo", "value"), &MethodBindTester::echo);
		ClassDB::bind_method(D_METHOD("shifted", "transform", "by"), &MethodBindTester::shifted);
		ClassDB::bind_method(D_METHOD("first_squares", "count"), &MethodBindTester::first_squares);
		ClassDB::bind_static_method("MethodBindTester", D_METHOD("twice", "value"), &MethodBindTester::twice);
		ClassDB::bind_static_method("MethodBindTester", D_METHOD("nothing"), &MethodBindTester::nothing);
		ClassDB::bind_vararg_method(METHOD_FLAGS_DEFAULT, "count_args", &MethodBindTester::count_args, MethodInfo("count_args", PropertyInfo(Variant::INT, "first")));
		ClassDB::bind_vararg_method(METHOD_FLAGS_DEFAULT, "vararg_void", &MethodBindTester::vararg_void);
	}

	static void _bind_compatibility_methods() {
		ClassDB::bind_compatibility_method(D_METHOD("digits", "a"), &MethodBindTester::_digits_bind_compat_1);
		ClassDB::bind_compatibility_method(D_METHOD("digits", "a", "b"), &MethodBindTester::_digits_bind_compat_2);
	}
};

class MethodBindTesterChild : public MethodBindTester {
	OVCLASS(MethodBindTesterChild, MethodBindTester);
};

// An unrelated class, for object arguments of the wrong class.
class MethodBindStranger : public Object {
	OVCLASS(MethodBindStranger, Object);
};

class MethodBindTest : public testing::Test {
protected:
	static void SetUpTestSuite() {
		ClassDB::register_class<MethodBindTester>();
		ClassDB::register_class<MethodBindTesterChild>();
		ClassDB::register_class<MethodBindStranger>();
	}

	MethodBindTester *object = nullptr;

	void SetUp() override { object = memnew(MethodBindTester); }
	void TearDown() override { memdelete(object); }

	static MethodBind *bind(const char *p_name) {
		MethodBind *method = ClassDB::get_method("MethodBindTester", p_name);
		EXPECT_NE(method, nullptr) << p_name;
		return method;
	}

	Variant call(const char *p_name, std::vector<Variant> p_args, Callable::CallError &r_error) {
		std::vector<const Variant *> ptrs;
		for (const Variant &arg : p_args) {
			ptrs.push_back(&arg);
		}
		return bind(p_name)->call(object, ptrs.empty() ? nullptr : ptrs.data(), int(ptrs.size()), r_error);
	}
};

// The same call through the three paths: values converted, values read in place, native values.
struct MethodBindPathCase {
	const char *method;
	std::vector<Variant> args; // Exactly the parameter types, as validated_call requires.
	Variant result_of_type;    // A value of the result type, overwritten by validated_call.
	std::function<Variant(MethodBind *, Object *)> ptr_path;
	Variant expected;
};

TEST_F(MethodBindTest, CallValidatedCallAndPtrcallGiveTheSameResults) {
	Ref<RefCounted> counted;
	counted.instantiate();
	MethodBindTester *other = memnew(MethodBindTester);
	const Transform2D transform(1, 2, 3, 4, 5, 6);
	PackedInt32Array squares;
	squares.push_back(0);
	squares.push_back(1);
	squares.push_back(4);

	{
		std::vector<MethodBindPathCase> cases = {
			{ "digits", { Variant(int64_t(1)), Variant(int64_t(2)), Variant(int64_t(3)) }, Variant(int64_t(0)),
					[](MethodBind *m, Object *o) {
						int64_t a = 1, b = 2, c = 3, ret = 0;
						const void *args[] = { &a, &b, &c };
						m->ptrcall(o, args, &ret);
						return Variant(ret);
					},
					Variant(int64_t(123)) },
			{ "join", { Variant(String("left")), Variant(StringName("right")) }, Variant(String()),
					[](MethodBind *m, Object *o) {
						String a = "left";
						StringName b = "right";
						String ret;
						const void *args[] = { &a, &b };
						m->ptrcall(o, args, &ret);
						return Variant(ret);
					},
					Variant(String("left|right")) },
			{ "half", { Variant(3.0) }, Variant(0.0),
					[](MethodBind *m, Object *o) {
						double a = 3.0;
						// A 32-bit float result is written as a 64-bit float: the guard word must change.
						double ret = -1.0;
						const void *args[] = { &a };
						m->ptrcall(o, args, &ret);
						return Variant(ret);
					},
					Variant(1.5) },
			{ "flip", { Variant(int64_t(METHOD_BIND_TEST_MODE_A)) }, Variant(int64_t(0)),
					[](MethodBind *m, Object *o) {
						int64_t a = METHOD_BIND_TEST_MODE_A, ret = 0;
						const void *args[] = { &a };
						m->ptrcall(o, args, &ret);
						return Variant(ret);
					},
					Variant(int64_t(METHOD_BIND_TEST_MODE_B)) },
			{ "echo", { Variant(Vector2(1, 2)) }, Variant(),
					[](MethodBind *m, Object *o) {
						Variant a = Vector2(1, 2), ret;
						const void *args[] = { &a };
						m->ptrcall(o, args, &ret);
						return ret;
					},
					Variant(Vector2(1, 2)) },
			{ "shifted", { Variant(transform), Variant(Vector2(10, 20)) }, Variant(Transform2D()),
					[transform](MethodBind *m, Object *o) {
						Transform2D a = transform, ret;
						Vector2 b(10, 20);
						const void *args[] = { &a, &b };
						m->ptrcall(o, args, &ret);
						return Variant(ret);
					},
					Variant(Transform2D(1, 2, 3, 4, 15, 26)) },
			// A packed array result is written into the array of the result's shared holder.
			{ "first_squares", { Variant(int64_t(3)) }, Variant(PackedInt32Array()),
					[](MethodBind *m, Object *o) {
						int64_t a = 3;
						PackedInt32Array ret;
						const void *args[] = { &a };
						m->ptrcall(o, args, &ret);
						return Variant(ret);
					},
					Variant(squares) },
			{ "same", { Variant(other) }, Variant((Object *)nullptr),
					[other](MethodBind *m, Object *o) {
						Object *a = other;
						Object *ret = nullptr;
						const void *args[] = { &a };
						m->ptrcall(o, args, &ret);
						return Variant(ret);
					},
					Variant(other) },
			{ "keep", { Variant(counted) }, Variant((Object *)nullptr),
					[counted](MethodBind *m, Object *o) {
						RefCounted *a = counted.ptr();
						Ref<RefCounted> ret;
						const void *args[] = { &a };
						m->ptrcall(o, args, &ret);
						return Variant(ret);
					},
					Variant(counted) },
			{ "twice", { Variant(int64_t(21)) }, Variant(int64_t(0)),
					[](MethodBind *m, Object *o) {
						int64_t a = 21, ret = 0;
						const void *args[] = { &a };
						m->ptrcall(nullptr, args, &ret);
						return Variant(ret);
					},
					Variant(int64_t(42)) },
		};

		for (const MethodBindPathCase &c : cases) {
			SCOPED_TRACE(c.method);
			MethodBind *method = bind(c.method);
			ASSERT_NE(method, nullptr);

			std::vector<const Variant *> ptrs;
			for (const Variant &arg : c.args) {
				ptrs.push_back(&arg);
			}
			Callable::CallError error;
			error.error = Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL;
			const Variant by_call = method->call(object, ptrs.data(), int(ptrs.size()), error);
			EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
			EXPECT_EQ(by_call.get_type(), c.expected.get_type());
			EXPECT_TRUE(by_call == c.expected) << String(by_call).utf8().get_data();

			Variant by_validated = c.result_of_type;
			method->validated_call(object, ptrs.data(), &by_validated);
			EXPECT_EQ(by_validated.get_type(), c.expected.get_type());
			EXPECT_TRUE(by_validated == c.expected) << String(by_validated).utf8().get_data();

			const Variant by_ptr = c.ptr_path(method, object);
			EXPECT_TRUE(by_ptr == c.expected) << String(by_ptr).utf8().get_data();
		}
	}
	EXPECT_EQ(counted->get_reference_count(), 1); // Every path released what it took.
	memdelete(other);
}

TEST_F(MethodBindTest, MissingTrailingArgumentsComeFromTheDefaultsOfTheLastParameters) {
	Callable::CallError error;
	EXPECT_EQ(int64_t(call("digits", { Variant(1), Variant(2), Variant(3) }, error)), 123);
	EXPECT_EQ(int64_t(call("digits", { Variant(1), Variant(2) }, error)), 129);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(int64_t(call("digits", { Variant(1) }, error)), 189);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
}

TEST_F(MethodBindTest, TooFewArgumentsAreRefusedWithTheExpectedCount) {
	struct Case {
		const char *method;
		std::vector<Variant> args;
		int expected;
	};
	const std::vector<Case> cases = {
		{ "digits", {}, 3 }, // Two defaults cannot make up for three missing arguments.
		{ "join", { Variant("only") }, 2 },
		{ "half", {}, 1 },
		{ "twice", {}, 1 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.method);
		Callable::CallError error;
		const Variant ret = call(c.method, c.args, error);
		EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
		EXPECT_EQ(error.expected, c.expected);
		EXPECT_EQ(ret.get_type(), Variant::NIL);
	}

	// A negative count is refused too.
	Callable::CallError error;
	bind("digits")->call(object, nullptr, -1, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
}

TEST_F(MethodBindTest, ExtraArgumentsAreIgnored) {
	Callable::CallError error;
	EXPECT_EQ(int64_t(call("digits", { Variant(1), Variant(2), Variant(3), Variant(4) }, error)), 123);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	call("touch", { Variant(1) }, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(object->touches, 1);
}

TEST_F(MethodBindTest, ValuesOfOtherTypesConvertWithoutError) {
	Callable::CallError error;
	// Text to integer, float to integer (truncated), integer to text.
	EXPECT_EQ(int64_t(call("digits", { Variant("4"), Variant(5.9), Variant(true) }, error)), 451);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	// Integer to text, text to name; a value with no rule gives the type's default (the empty name).
	EXPECT_EQ(String(call("join", { Variant(7), Variant("eight") }, error)), String("7|eight"));
	EXPECT_EQ(String(call("join", { Variant("seven"), Variant(8) }, error)), String("seven|"));
}

TEST_F(MethodBindTest, ObjectArgumentsOfTheWrongClassOrFreedArriveAsNull) {
	Callable::CallError error;
	MethodBindStranger *stranger = memnew(MethodBindStranger);
	call("same", { Variant(stranger) }, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(object->last_object, nullptr);

	MethodBindTesterChild *child = memnew(MethodBindTesterChild);
	call("same", { Variant(child) }, error);
	EXPECT_EQ(object->last_object, child);

	// A value naming an object that has since been freed never reaches the method as a pointer.
	const Variant stale = Variant(child);
	memdelete(child);
	call("same", { stale }, error);
	EXPECT_EQ(object->last_object, nullptr);

	call("same", { Variant(42) }, error);
	EXPECT_EQ(object->last_object, nullptr);
	memdelete(stranger);
}

TEST_F(MethodBindTest, HandleResultsAreObjectValuesEvenWhenEmpty) {
	Callable::CallError error;
	const Variant empty = call("keep", { Variant() }, error);
	EXPECT_EQ(empty.get_type(), Variant::OBJECT);
	EXPECT_EQ(empty.get_validated_object(), nullptr);

	// A value holding an object of another class gives an empty handle.
	const Variant other = call("keep", { Variant(object) }, error);
	EXPECT_EQ(other.get_type(), Variant::OBJECT);
	EXPECT_EQ(other.get_validated_object(), nullptr);

	// A null argument pointer on the native path is an empty handle.
	Ref<RefCounted> ret;
	ret.instantiate();
	const void *args[] = { nullptr };
	bind("keep")->ptrcall(object, args, &ret);
	EXPECT_TRUE(ret.is_null());
}

TEST_F(MethodBindTest, RecordedSignature) {
	struct Case {
		const char *method;
		std::vector<Variant::Type> types; // Result first.
		bool is_const;
		bool is_static;
		bool has_return;
	};
	const std::vector<Case> cases = {
		{ "touch", { Variant::NIL }, false, false, false },
		{ "digits", { Variant::INT, Variant::INT, Variant::INT, Variant::INT }, false, false, true },
		{ "join", { Variant::STRING, Variant::STRING, Variant::STRING_NAME }, true, false, true },
		{ "half", { Variant::FLOAT, Variant::FLOAT }, true, false, true },
		{ "same", { Variant::OBJECT, Variant::OBJECT }, false, false, true },
		{ "echo", { Variant::NIL, Variant::NIL }, false, false, true },
		{ "shifted", { Variant::TRANSFORM2D, Variant::TRANSFORM2D, Variant::VECTOR2 }, true, false, true },
		{ "first_squares", { Variant::PACKED_INT32_ARRAY, Variant::INT }, true, false, true },
		{ "twice", { Variant::INT, Variant::INT }, false, true, true },
		{ "nothing", { Variant::NIL }, false, true, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.method);
		MethodBind *method = bind(c.method);
		ASSERT_NE(method, nullptr);
		const int argc = int(c.types.size()) - 1;
		EXPECT_EQ(method->get_argument_count(), argc);
		for (int i = -1; i < argc; i++) {
			EXPECT_EQ(method->get_argument_type(i), c.types[i + 1]) << i;
		}
		EXPECT_EQ(method->is_const(), c.is_const);
		EXPECT_EQ(method->is_static(), c.is_static);
		EXPECT_EQ(method->has_return(), c.has_return);
		EXPECT_FALSE(method->is_vararg());
		EXPECT_EQ(method->get_instance_class(), StringName("MethodBindTester"));
	}
}

TEST_F(MethodBindTest, ArgumentDescriptions) {
	const PropertyInfo same_arg = bind("same")->get_argument_info(0);
	EXPECT_EQ(same_arg.type, Variant::OBJECT);
	EXPECT_EQ(String(same_arg.class_name), String("MethodBindTester"));

	const PropertyInfo keep_ret = bind("keep")->get_return_info();
	EXPECT_EQ(keep_ret.hint, PROPERTY_HINT_RESOURCE_TYPE);
	EXPECT_EQ(keep_ret.hint_string, String("RefCounted"));
	EXPECT_EQ(String(keep_ret.class_name), String("RefCounted"));

	const PropertyInfo flip_arg = bind("flip")->get_argument_info(0);
	EXPECT_EQ(flip_arg.type, Variant::INT);
	EXPECT_EQ(flip_arg.usage, uint32_t(PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_CLASS_IS_ENUM));
	EXPECT_EQ(String(flip_arg.class_name), String("MethodBindTestMode"));

	// Any value and no value differ only by the nil-is-variant mark.
	EXPECT_EQ(bind("echo")->get_argument_info(0).usage, 0x20006u);
	EXPECT_EQ(bind("touch")->get_return_info().type, Variant::NIL);
	EXPECT_EQ(bind("touch")->get_return_info().usage, 6u);

	// Asking for an argument that does not exist is an index error.
	ReportCapture capture;
	const PropertyInfo none = bind("touch")->get_argument_info(0);
	EXPECT_EQ(none.type, Variant::NIL);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Index p_argument = 0 is out of bounds (get_argument_count() = 0).");
}

TEST_F(MethodBindTest, VarargBinders) {
	MethodBind *count = bind("count_args");
	ASSERT_NE(count, nullptr);
	EXPECT_TRUE(count->is_vararg());
	EXPECT_TRUE(count->has_return());
	EXPECT_EQ(count->get_argument_count(), 1);
	EXPECT_EQ(count->get_argument_info(0).name, String("first"));

	Callable::CallError error;
	EXPECT_EQ(int64_t(call("count_args", { Variant(), Variant(), Variant() }, error)), 3);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	call("vararg_void", { Variant(), Variant() }, error);
	EXPECT_EQ(object->touches, 2);

	MethodInfo info;
	ASSERT_TRUE(ClassDB::get_method_info("MethodBindTester", "count_args", &info));
	EXPECT_TRUE(info.flags & METHOD_FLAG_VARARG);

	ReportCapture capture;
	Variant ret = 7;
	count->validated_call(object, nullptr, &ret);
	count->ptrcall(object, nullptr, &ret);
	EXPECT_EQ(int64_t(ret), 7);
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[0].error, "Method/function failed.");
	EXPECT_EQ(capture.reports[0].message, "Validated call can't be used with vararg methods. This is a bug.");
	EXPECT_EQ(capture.reports[0].function, "validated_call");
	EXPECT_EQ(capture.reports[1].message, "ptrcall can't be used with vararg methods. This is a bug.");
	EXPECT_EQ(capture.reports[1].function, "ptrcall");
}

// Exposes the protected description of arguments past the documented ones.
struct MethodBindVarargProbe : public MethodBindVarArgT<MethodBindTester> {
	MethodBindVarargProbe() :
			MethodBindVarArgT<MethodBindTester>(&MethodBindTester::vararg_void, MethodInfo("probe"), true) {}
	PropertyInfo describe(int p_arg) const { return _gen_argument_type_info(p_arg); }
};

TEST_F(MethodBindTest, VarargArgumentsPastTheDescriptionAreAnyValue) {
	MethodBindVarargProbe probe;
	const PropertyInfo third = probe.describe(3);
	EXPECT_EQ(third.name, String("arg_3"));
	EXPECT_EQ(third.type, Variant::NIL);
	EXPECT_EQ(third.usage, 0x20006u);
	EXPECT_EQ(probe.describe(-1).usage, 6u); // No result.
}

TEST_F(MethodBindTest, SignatureHashIgnoresTheNameButNotTheTypes) {
	MethodBind *touch = bind("touch");
	MethodBind *nothing = bind("nothing");
	// The static flag and the name do not enter the hash.
	EXPECT_EQ(touch->get_hash(), nothing->get_hash());
	EXPECT_EQ(touch->get_hash(), 0xBFDD6D64u);
	// A result and arguments change it.
	EXPECT_NE(bind("digits")->get_hash(), touch->get_hash());
	EXPECT_NE(bind("digits")->get_hash(), bind("twice")->get_hash());
}

// ---- The registry's method tables. ----

TEST_F(MethodBindTest, BindingANameTwiceKeepsTheFirstBinder) {
	MethodBind *first = ClassDB::get_method("MethodBindTester", "touch");
	ReportCapture capture;
	EXPECT_EQ(ClassDB::bind_method(D_METHOD("touch"), &MethodBindTester::touch), nullptr);
	EXPECT_EQ(ClassDB::bind_vararg_method(METHOD_FLAGS_DEFAULT, "touch", &MethodBindTester::count_args), nullptr);
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[0].error, "Method/function failed. Returning: nullptr");
	EXPECT_EQ(capture.reports[0].message, "Method already bound 'MethodBindTester::touch'.");
	EXPECT_EQ(capture.reports[1].message, "Method already bound: 'MethodBindTester::touch'.");
	EXPECT_EQ(ClassDB::get_method("MethodBindTester", "touch"), first);
}

TEST_F(MethodBindTest, BindersOfUnregisteredClassesAreRefused) {
	ReportCapture capture;
	MethodBind *orphan = create_method_binder(&MethodBindTester::touch);
	orphan->set_instance_class("MethodBindNowhere");
	EXPECT_EQ(ClassDB::bind_methodfi(METHOD_FLAGS_DEFAULT, orphan, false, "orphan", nullptr, 0), nullptr);
	EXPECT_EQ(ClassDB::bind_methodfi(METHOD_FLAGS_DEFAULT, nullptr, false, "orphan", nullptr, 0), nullptr);
	ClassDB::bind_method_custom("MethodBindNowhere", create_method_binder(&MethodBindTester::touch));
	ASSERT_EQ(capture.count(), 3u);
	EXPECT_EQ(capture.reports[0].message, "Couldn't bind method 'orphan' for instance 'MethodBindNowhere'.");
	EXPECT_EQ(capture.reports[1].error, "Parameter \"p_bind\" is null.");
	EXPECT_EQ(capture.reports[2].error, "Method/function failed.");
	EXPECT_EQ(capture.reports[2].message, "Couldn't bind custom method '' for instance 'MethodBindNowhere'.");
	for (const ReportCapture::Report &report : capture.reports) {
		EXPECT_EQ(report.file, "core/object/class_db_methods.cpp");
	}
}

TEST_F(MethodBindTest, InheritedMethodsAndNoInheritance) {
	EXPECT_TRUE(ClassDB::has_method("MethodBindTesterChild", "digits"));
	EXPECT_FALSE(ClassDB::has_method("MethodBindTesterChild", "digits", true));
	EXPECT_EQ(ClassDB::get_method("MethodBindTesterChild", "digits"), bind("digits"));
	MethodInfo info;
	EXPECT_TRUE(ClassDB::get_method_info("MethodBindTesterChild", "digits", &info));
	EXPECT_FALSE(ClassDB::get_method_info("MethodBindTesterChild", "digits", &info, true));
	bool valid = false;
	EXPECT_EQ(ClassDB::get_method_argument_count("MethodBindTesterChild", "digits", &valid), 3);
	EXPECT_TRUE(valid);
	EXPECT_EQ(ClassDB::get_method_argument_count("MethodBindTesterChild", "digits", &valid, true), 0);
	EXPECT_FALSE(valid);

	List<MethodInfo> own;
	ClassDB::get_method_list("MethodBindTesterChild", &own, true);
	EXPECT_EQ(own.size(), 0);
	List<MethodInfo> all;
	ClassDB::get_method_list("MethodBindTesterChild", &all);
	ASSERT_GT(all.size(), 2);
	// Binding order within the class.
	EXPECT_EQ(all.front()->get().name, String("touch"));
	EXPECT_EQ(all.front()->next()->get().name, String("digits"));
}

TEST_F(MethodBindTest, MethodDescriptions) {
	MethodInfo info;
	ASSERT_TRUE(ClassDB::get_method_info("MethodBindTester", "digits", &info));
	EXPECT_EQ(info.name, String("digits"));
	EXPECT_EQ(info.id, bind("digits")->get_method_id());
	EXPECT_EQ(info.arguments.size(), 3);
	EXPECT_EQ(info.return_val.type, Variant::INT);
	// The defaults of arguments 1 and 2.
	ASSERT_EQ(info.default_arguments.size(), 2);
	EXPECT_EQ(int(info.default_arguments[0]), 8);
	EXPECT_EQ(int(info.default_arguments[1]), 9);
	EXPECT_EQ(info.flags, uint32_t(METHOD_FLAG_NORMAL));

	ASSERT_TRUE(ClassDB::get_method_info("MethodBindTester", "join", &info));
	EXPECT_EQ(info.flags, uint32_t(METHOD_FLAG_NORMAL | METHOD_FLAG_CONST));
	ASSERT_TRUE(ClassDB::get_method_info("MethodBindTester", "twice", &info));
	EXPECT_EQ(info.flags, uint32_t(METHOD_FLAG_NORMAL | METHOD_FLAG_STATIC));

	ClassDB::set_method_flags("MethodBindTester", "join", METHOD_FLAG_EDITOR);
	ASSERT_TRUE(ClassDB::get_method_info("MethodBindTester", "join", &info));
	EXPECT_EQ(info.flags, uint32_t(METHOD_FLAG_EDITOR | METHOD_FLAG_CONST));
	ClassDB::set_method_flags("MethodBindTester", "join", METHOD_FLAGS_DEFAULT);

	ReportCapture capture;
	ClassDB::set_method_flags("MethodBindNowhere", "join", 0);
	ClassDB::set_method_flags("MethodBindTesterChild", "join", 0); // Not its own method.
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[0].error, "Parameter \"check\" is null.");
	EXPECT_EQ(capture.reports[1].error, "Condition \"!check->method_map.has(p_method)\" is true.");
}

TEST_F(MethodBindTest, RetiredSignaturesAreFoundByTheirHash) {
	MethodBind *current = bind("digits");
	const ClassDB::ClassInfo *record = ClassDB::classes.getptr("MethodBindTester");
	ASSERT_NE(record, nullptr);
	const LocalVector<MethodBind *> *retired = record->compatibility_method_map.getptr("digits");
	ASSERT_NE(retired, nullptr);
	ASSERT_EQ(retired->size(), 2u);
	EXPECT_EQ((*retired)[0]->get_argument_count(), 1);
	EXPECT_EQ((*retired)[1]->get_argument_count(), 2);

	bool exists = false;
	bool deprecated = false;
	EXPECT_EQ(ClassDB::get_method_with_compatibility("MethodBindTesterChild", "digits", current->get_hash(), &exists, &deprecated), current);
	EXPECT_TRUE(exists);
	EXPECT_FALSE(deprecated);

	EXPECT_EQ(ClassDB::get_method_with_compatibility("MethodBindTester", "digits", (*retired)[1]->get_hash(), &exists, &deprecated), (*retired)[1]);
	EXPECT_TRUE(deprecated);

	exists = false;
	EXPECT_EQ(ClassDB::get_method_with_compatibility("MethodBindTester", "digits", 12345, &exists, nullptr), nullptr);
	EXPECT_TRUE(exists);
	exists = false;
	EXPECT_EQ(ClassDB::get_method_with_compatibility("MethodBindTester", "nowhere", 12345, &exists, nullptr), nullptr);
	EXPECT_FALSE(exists);

	// The current binder is the one calls reach.
	Callable::CallError error;
	EXPECT_EQ(int64_t(call("digits", { Variant(1) }, error)), 189);
}

TEST_F(MethodBindTest, VirtualDeclarationsAreOnlyChecked) {
	ReportCapture capture;
	ClassDB::add_virtual_method("MethodBindTester", MethodInfo("_overridable"));
	EXPECT_EQ(capture.count(), 0u);
	EXPECT_FALSE(ClassDB::has_method("MethodBindTester", "_overridable"));
	ClassDB::add_virtual_method("MethodBindNowhere", MethodInfo("_overridable"));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"!classes.has(p_class)\" is true.");
	EXPECT_EQ(capture.reports[0].message, "Request for nonexistent class 'MethodBindNowhere'.");
	EXPECT_EQ(ClassDB::get_virtual_method_compatibility_hashes("MethodBindTester", "_overridable").size(), 0);
}

TEST_F(MethodBindTest, TheDefaultArrayIsOneSharedReadOnlyArray) {
	const Array shared = ClassDB::default_array_arg;
	EXPECT_TRUE(ClassDB::is_default_array_arg(ClassDB::default_array_arg));
	EXPECT_TRUE(ClassDB::is_default_array_arg(shared));
	EXPECT_FALSE(ClassDB::is_default_array_arg(Array()));
	EXPECT_FALSE(ClassDB::is_default_array_arg(Array::create_read_only()));
	EXPECT_TRUE(ClassDB::default_array_arg.is_read_only());
	EXPECT_EQ(ClassDB::default_array_arg.size(), 0);
}

} // namespace
