#pragma once

// Callables that call a native member function (or a static function) directly, without the
// method being bound in the class registry. Two such callables are the same callable when they
// hold the same bytes of identity: for a member, the instance pointer, the instance's object id
// and the member pointer; for a static function, the function pointer. The shared base keeps a
// pointer to those bytes inside the derived record and a hash computed from them once.

#include "core/object/object.h"
#include "core/variant/binder_common.h"
#include "core/variant/callable.h"

class CallableCustomMethodPointerBase : public CallableCustom {
public:
	// Calls the function, its instance (if any) already known to be alive.
	typedef void (*CallOnLiveFunc)(const CallableCustomMethodPointerBase *p_self, const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error);

private:
	uint32_t *identity_words = nullptr;
	uint32_t identity_word_count = 0;
	uint32_t identity_hash = 0;

	// Kept beside the identity block so that the shared code can check and call without knowing the
	// derived type: the instance's id (0 for a function that needs none) and the call past that check.
	ObjectID instance_id;
	CallOnLiveFunc call_on_live = nullptr;

protected:
	// Called once by each constructor after the identity block is filled.
	void _setup(uint32_t *p_base_ptr, uint32_t p_ptr_size, ObjectID p_instance_id, CallOnLiveFunc p_call_on_live);

	// Refuses a call whose argument count differs from the function's, so that no argument past
	// those given is read.
	static bool _check_argument_count(int p_argcount, int p_expected, Callable::CallError &r_call_error);

	// Calls with the arguments converted as the binders' `call` path converts them.
	template <typename R, typename... P, typename O, typename M>
	static _FORCE_INLINE_ void _invoke(O *p_instance, M p_method, const Variant **p_arguments, Variant &r_return_value) {
		if constexpr (std::is_void_v<R>) {
			binder_invoke<BinderReadVariant, P...>(p_instance, p_method, p_arguments, std::index_sequence_for<P...>());
		} else {
			r_return_value = binder_result_to_variant<binder_value_t<R>>(binder_invoke<BinderReadVariant, P...>(p_instance, p_method, p_arguments, std::index_sequence_for<P...>()));
		}
	}

public:
	static bool compare_equal(const CallableCustom *p_a, const CallableCustom *p_b);
	static bool compare_less(const CallableCustom *p_a, const CallableCustom *p_b);

	// The record when it is one of this family, else null. Lets a caller that checks validity and
	// then calls (signal emission) look the instance up once for both.
	static const CallableCustomMethodPointerBase *from_custom(const CallableCustom *p_custom);

	// Whether the instance still exists; a function without an instance is always there.
	_FORCE_INLINE_ bool is_instance_alive() const {
		return instance_id.is_null() || ObjectDB::get_instance(instance_id) != nullptr;
	}
	// What call() does once is_instance_alive() has answered true, without asking again.
	_FORCE_INLINE_ void call_on_live_instance(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const {
		call_on_live(this, p_arguments, p_argcount, r_return_value, r_call_error);
	}

	virtual bool is_valid() const override;
	virtual uint32_t hash() const override;
	virtual String get_as_text() const override;
	virtual CompareEqualFunc get_compare_equal_func() const override;
	virtual CompareLessFunc get_compare_less_func() const override;
	virtual StringName get_method() const override;
};

template <typename T, typename M, typename R, typename... P>
class CallableCustomMethodPointer : public CallableCustomMethodPointerBase {
	struct Data {
		T *instance;
		uint64_t object_id;
		M method;
	} data;

	static_assert(sizeof(Data) % 4 == 0, "The identity block is a whole number of 32-bit words.");

public:
	virtual ObjectID get_object() const override {
		if (ObjectDB::get_instance(ObjectID(data.object_id)) == nullptr) {
			return ObjectID();
		}
		return ObjectID(data.object_id);
	}

	virtual int get_argument_count(bool &r_is_valid) const override {
		r_is_valid = true;
		return sizeof...(P);
	}

	static void _call_on_live(const CallableCustomMethodPointerBase *p_self, const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) {
		const Data &d = static_cast<const CallableCustomMethodPointer *>(p_self)->data;
		r_call_error.error = Callable::CallError::CALL_OK;
		if (!_check_argument_count(p_argcount, sizeof...(P), r_call_error)) {
			return;
		}
		_invoke<R, P...>(d.instance, d.method, p_arguments, r_return_value);
	}

	virtual void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override {
		ERR_FAIL_NULL_MSG(ObjectDB::get_instance(ObjectID(data.object_id)), "Invalid Object id '" + String::num_uint64(data.object_id) + "', can't call method.");
		_call_on_live(this, p_arguments, p_argcount, r_return_value, r_call_error);
	}

	CallableCustomMethodPointer(T *p_instance, M p_method) {
		// The block is zeroed first so that padding never makes equal callables differ.
		memset(&data, 0, sizeof(Data));
		data.instance = p_instance;
		data.object_id = p_instance->get_instance_id();
		data.method = p_method;
		_setup((uint32_t *)&data, sizeof(Data), ObjectID(data.object_id), &_call_on_live);
	}
};

template <typename R, typename... P>
class CallableCustomStaticMethodPointer : public CallableCustomMethodPointerBase {
	struct Data {
		R(*method)
		(P...);
	} data;

	static_assert(sizeof(Data) % 4 == 0, "The identity block is a whole number of 32-bit words.");

public:
	virtual ObjectID get_object() const override { return ObjectID(); }

	virtual int get_argument_count(bool &r_is_valid) const override {
		r_is_valid = true;
		return sizeof...(P);
	}

	static void _call_on_live(const CallableCustomMethodPointerBase *p_self, const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) {
		r_call_error.error = Callable::CallError::CALL_OK;
		if (!_check_argument_count(p_argcount, sizeof...(P), r_call_error)) {
			return;
		}
		_invoke<R, P...>((Object *)nullptr, static_cast<const CallableCustomStaticMethodPointer *>(p_self)->data.method, p_arguments, r_return_value);
	}

	virtual void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override {
		_call_on_live(this, p_arguments, p_argcount, r_return_value, r_call_error);
	}

	// A function needs no object (id 0): the callable stays valid for the life of the process.
	CallableCustomStaticMethodPointer(R (*p_method)(P...)) {
		memset(&data, 0, sizeof(Data));
		data.method = p_method;
		_setup((uint32_t *)&data, sizeof(Data), ObjectID(), &_call_on_live);
	}
};

// The member may belong to a base class of the instance's class; the instance is then held as a
// pointer to that base.
template <typename T, typename C, typename R, typename... P>
Callable make_method_pointer_callable(T *p_instance, R (C::*p_method)(P...)) {
	static_assert(std::is_base_of_v<C, T> && std::is_base_of_v<Object, C>, "The method belongs to the instance's engine class.");
	typedef CallableCustomMethodPointer<C, R (C::*)(P...), R, P...> CCMP;
	CCMP *ccmp = memnew(CCMP(static_cast<C *>(p_instance), p_method));
	return Callable(ccmp);
}

template <typename T, typename C, typename R, typename... P>
Callable make_method_pointer_callable(T *p_instance, R (C::*p_method)(P...) const) {
	static_assert(std::is_base_of_v<C, T> && std::is_base_of_v<Object, C>, "The method belongs to the instance's engine class.");
	typedef CallableCustomMethodPointer<C, R (C::*)(P...) const, R, P...> CCMP;
	CCMP *ccmp = memnew(CCMP(static_cast<C *>(p_instance), p_method));
	return Callable(ccmp);
}

template <typename R, typename... P>
Callable create_custom_callable_static_function_pointer(R (*p_method)(P...)) {
	typedef CallableCustomStaticMethodPointer<R, P...> CCSMP;
	CCSMP *ccsmp = memnew(CCSMP(p_method));
	return Callable(ccsmp);
}

// A callable of a member function of this object: callable_mp(this, &Class::method).
#define callable_mp(m_instance, m_method) make_method_pointer_callable(m_instance, m_method)
#define callable_mp_static(m_method) create_custom_callable_static_function_pointer(m_method)
