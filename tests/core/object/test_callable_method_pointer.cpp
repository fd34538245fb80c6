#include "core/object/callable_method_pointer.h"

#include "core/object/class_db.h"
#include "core/variant/variant_internal.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class CallablePointerTarget : public Object {
	OVCLASS(CallablePointerTarget, Object);

public:
	int64_t total = 0;

	void add(int64_t p_value) { total += p_value; }
	int64_t scaled(int64_t p_value, int p_factor) const { return p_value * p_factor; }
	String describe() const { return "target"; }
};

int64_t callable_pointer_test_negate(int64_t p_value) {
	return -p_value;
}

int64_t callable_pointer_test_square(int64_t p_value) {
	return p_value * p_value;
}

Variant callable_pointer_test_call(const Callable &p_callable, std::vector<Variant> p_args, Callable::CallError &r_error) {
	std::vector<const Variant *> ptrs;
	for (const Variant &arg : p_args) {
		ptrs.push_back(&arg);
	}
	Variant ret;
	p_callable.callp(ptrs.empty() ? nullptr : ptrs.data(), int(ptrs.size()), ret, r_error);
	return ret;
}

TEST(CallableMethodPointer, CallsTheMemberWithConvertedArguments) {
	CallablePointerTarget *target = memnew(CallablePointerTarget);
	const Callable add = callable_mp(target, &CallablePointerTarget::add);
	const Callable scaled = callable_mp(target, &CallablePointerTarget::scaled);

	Callable::CallError error;
	callable_pointer_test_call(add, { Variant(5) }, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	callable_pointer_test_call(add, { Variant("2") }, error);
	EXPECT_EQ(target->total, 7);
	EXPECT_EQ(int64_t(callable_pointer_test_call(scaled, { Variant(6), Variant(7) }, error)), 42);

	EXPECT_EQ(add.get_object(), target);
	EXPECT_EQ(add.get_object_id(), target->get_instance_id());
	bool valid = false;
	EXPECT_EQ(scaled.get_argument_count(&valid), 2);
	EXPECT_TRUE(valid);
	EXPECT_EQ(String(add), String()); // No text form.
	memdelete(target);
}

TEST(CallableMethodPointer, ArgumentCountsThatDifferAreRefused) {
	CallablePointerTarget *target = memnew(CallablePointerTarget);
	const Callable scaled = callable_mp(target, &CallablePointerTarget::scaled);
	Callable::CallError error;
	const Variant few = callable_pointer_test_call(scaled, { Variant(6) }, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(error.expected, 2);
	EXPECT_EQ(few.get_type(), Variant::NIL);
	callable_pointer_test_call(scaled, { Variant(1), Variant(2), Variant(3) }, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS);
	EXPECT_EQ(error.expected, 2);
	memdelete(target);
}

TEST(CallableMethodPointer, EqualityAndHashFollowObjectAndMember) {
	CallablePointerTarget *a = memnew(CallablePointerTarget);
	CallablePointerTarget *b = memnew(CallablePointerTarget);
	const Callable a_add = callable_mp(a, &CallablePointerTarget::add);
	const Callable a_add_again = callable_mp(a, &CallablePointerTarget::add);
	const Callable b_add = callable_mp(b, &CallablePointerTarget::add);
	const Callable a_scaled = callable_mp(a, &CallablePointerTarget::scaled);

	EXPECT_TRUE(a_add == a_add_again);
	EXPECT_EQ(a_add.hash(), a_add_again.hash());
	EXPECT_FALSE(a_add == b_add);
	EXPECT_FALSE(a_add == a_scaled);
	EXPECT_NE(a_add.hash(), b_add.hash());
	EXPECT_TRUE((a_add < b_add) != (b_add < a_add));

	// A static function's identity is two words, a member's eight: fewer words order first.
	const Callable negate = callable_mp_static(&callable_pointer_test_negate);
	EXPECT_TRUE(negate < a_add);
	EXPECT_FALSE(a_add < negate);
	EXPECT_TRUE(negate == callable_mp_static(&callable_pointer_test_negate));
	EXPECT_FALSE(negate == callable_mp_static(&callable_pointer_test_square));
	memdelete(a);
	memdelete(b);
}

TEST(CallableMethodPointer, HashIsTheMurmurStepChainOverTheIdentityWords) {
	// Recomputes the hash of a static callable from the function pointer's two words.
	int64_t (*function)(int64_t) = &callable_pointer_test_negate;
	uint32_t words[2];
	memcpy(words, &function, sizeof(words));
	uint32_t h = 0x7F07C65;
	for (uint32_t k : words) {
		k *= 0xCC9E2D51;
		k = (k << 15) | (k >> 17);
		k *= 0x1B873593;
		h ^= k;
		h = (h << 13) | (h >> 19);
		h = h * 5 + 0xE6546B64;
	}
	EXPECT_EQ(callable_mp_static(&callable_pointer_test_negate).hash(), h);
}

TEST(CallableMethodPointer, AFreedObjectIsReportedAndNothingIsTouched) {
	CallablePointerTarget *target = memnew(CallablePointerTarget);
	const uint64_t id = target->get_instance_id();
	const Callable add = callable_mp(target, &CallablePointerTarget::add);
	const Callable again = callable_mp(target, &CallablePointerTarget::add);
	memdelete(target);

	// Comparison still works on the stored identity.
	EXPECT_TRUE(add == again);
	EXPECT_TRUE(add.get_custom()->get_object().is_null());

	ReportCapture capture;
	const Variant arg = 1;
	const Variant *args[] = { &arg };
	Variant ret = "kept";
	Callable::CallError error;
	error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_CONST;
	add.get_custom()->call(args, 1, ret, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_METHOD_NOT_CONST);
	ASSERT_EQ(ret.get_type(), Variant::STRING);
	EXPECT_EQ(*VariantInternal::get_string(&ret), String("kept"));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].function, "call");
	EXPECT_EQ(capture.reports[0].error, "Parameter \"ObjectDB::get_instance(ObjectID(data.object_id))\" is null.");
	EXPECT_EQ(capture.reports[0].message, "Invalid Object id '" + std::to_string(id) + "', can't call method.");
}

TEST(CallableMethodPointer, StaticFunctionsAreAlwaysCallable) {
	const Callable negate = callable_mp_static(&callable_pointer_test_negate);
	EXPECT_TRUE(negate.is_valid());
	Callable::CallError error;
	EXPECT_EQ(int64_t(callable_pointer_test_call(negate, { Variant(5) }, error)), -5);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
}

} // namespace
