// Bound and unbound callables. Each wrapper level only records its own change to the argument list
// (values appended, or a count of trailing arguments dropped); the work is done by CallableCustomChain,
// which walks the levels of a chain in loops, outermost first, down to the innermost callable that is
// not itself a bind or unbind wrapper.

#include "core/variant/callable_bind.h"

#include "core/variant/array.h"

class CallableCustomChain {
public:
	// One level of a chain as seen from its record: whether it is a bind or an unbind wrapper at all
	// (one virtual call tells), what it wraps, and how many values it appends or arguments it drops.
	struct Level {
		const CallableCustomWrapper *wrapper = nullptr; // Null: not a wrapper.
		bool is_bind = false;
		int count = 0;

		_FORCE_INLINE_ const Callable &inner() const { return wrapper->callable; }
		_FORCE_INLINE_ const Variant *values() const { return static_cast<const CallableCustomBind *>(wrapper)->binds.ptr(); }

		Level() {}
		explicit Level(const CallableCustom *p_record) {
			const CallableCustom::CompareEqualFunc equal = p_record->get_compare_equal_func();
			if (equal == &CallableCustomBind::_equal_func) {
				wrapper = static_cast<const CallableCustomWrapper *>(p_record);
				is_bind = true;
				count = static_cast<const CallableCustomBind *>(p_record)->binds.size();
			} else if (equal == &CallableCustomUnbind::_equal_func) {
				wrapper = static_cast<const CallableCustomWrapper *>(p_record);
				count = static_cast<const CallableCustomUnbind *>(p_record)->argcount;
			}
		}
	};

	// The wrapper record held by a callable, or null when it holds anything else.
	static const CallableCustom *wrapper_in(const Callable &p_callable) {
		if (!p_callable.is_custom()) {
			return nullptr;
		}
		const CallableCustom *record = p_callable.get_custom();
		return Level(record).wrapper;
	}

	// The first callable down the chain that is not a bind or unbind wrapper.
	static const Callable &innermost(const CallableCustomWrapper *p_outer) {
		const Callable *inner = &p_outer->callable;
		while (const CallableCustom *next = wrapper_in(*inner)) {
			inner = &static_cast<const CallableCustomWrapper *>(next)->callable;
		}
		return *inner;
	}

	// Gathers the argument list that the innermost callable receives and makes the call (or the
	// remote call). The outcome is the one of each level calling the next through its callable: an
	// unbind that receives fewer arguments than it drops refuses, and every level below the
	// outermost first refuses a call whose target (the innermost callable) is not valid.
	static Error call(const CallableCustomWrapper *p_outer, bool p_rpc, int p_peer_id, const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) {
		int count = p_argcount;
		int most = p_argcount;
		int depth = 0;
		int refused_depth = -1;
		int refused_count = 0;
		const Callable *inner = nullptr;
		for (const CallableCustom *record = p_outer; record; depth++) {
			const Level level(record);
			if (refused_depth < 0) {
				if (level.is_bind) {
					count += level.count;
					most = MAX(most, count);
				} else if (count < level.count) {
					refused_depth = depth;
					refused_count = level.count;
				} else {
					count -= level.count;
				}
			}
			inner = &level.inner();
			// A refusal at the outermost level comes before any validity check; a later one after.
			record = refused_depth == 0 ? nullptr : wrapper_in(*inner);
		}

		if (refused_depth != 0 && depth > 1 && !p_rpc && !inner->is_valid()) {
			r_call_error.error = Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL;
			r_call_error.argument = 0;
			r_call_error.expected = 0;
			r_return_value = Variant();
			return OK;
		}
		if (refused_depth >= 0) {
			r_call_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
			r_call_error.expected = refused_count;
			return ERR_UNCONFIGURED;
		}

		CallableArgumentList list(most);
		for (int i = 0; i < p_argcount; i++) {
			list[i] = p_arguments[i];
		}
		count = p_argcount;
		for (const CallableCustom *record = p_outer; record;) {
			const Level level(record);
			if (level.is_bind) {
				// The stored values themselves are passed, not copies.
				const Variant *values = level.values();
				for (int i = 0; i < level.count; i++) {
					list[count++] = &values[i];
				}
			} else {
				count -= level.count;
			}
			record = wrapper_in(level.inner());
		}

		if (p_rpc) {
			return inner->rpcp(p_peer_id, count ? list.ptr() : nullptr, count, r_call_error);
		}
		inner->callp(count ? list.ptr() : nullptr, count, r_return_value, r_call_error);
		return OK;
	}

	// The bound and unbound counts of the whole chain, and with r_arguments its bound values in the
	// order the innermost callable receives them. Folded from the innermost level outwards: a bind of
	// N values over u unbound arguments keeps its first max(0, N - u) values, placed before the ones
	// bound further in, and cancels min(N, u) of the unbound count.
	static void fold(const CallableCustomWrapper *p_outer, int &r_bound, int &r_unbound, Vector<Variant> *r_arguments) {
		LocalVector<Level> levels;
		for (const CallableCustom *record = p_outer; record;) {
			levels.push_back(Level(record));
			record = wrapper_in(levels[levels.size() - 1].inner());
		}
		const Callable &base = innermost(p_outer);
		int bound = base.get_bound_arguments_count();
		int unbound = base.get_unbound_arguments_count();

		// A single bind over a callable with nothing bound or unbound answers its own values, sharing
		// their buffer.
		if (r_arguments && levels.size() == 1 && bound == 0 && unbound == 0 && levels[0].is_bind) {
			r_bound = levels[0].count;
			r_unbound = 0;
			*r_arguments = static_cast<const CallableCustomBind *>(p_outer)->binds;
			return;
		}

		// Each level puts its surviving values in front of the list, so the list is gathered back to
		// front and turned round at the end.
		Vector<Variant> base_values;
		LocalVector<const Variant *> reversed;
		if (r_arguments) {
			base.get_bound_arguments_ref(base_values);
			for (int i = base_values.size() - 1; i >= 0; i--) {
				reversed.push_back(&base_values[i]);
			}
		}
		for (int i = int(levels.size()) - 1; i >= 0; i--) {
			const Level &level = levels[i];
			if (!level.is_bind) {
				unbound += level.count;
				continue;
			}
			const int kept = MAX(0, level.count - unbound);
			if (r_arguments) {
				const Variant *values = level.values();
				for (int j = kept - 1; j >= 0; j--) {
					reversed.push_back(&values[j]);
				}
			}
			bound += kept;
			unbound = MAX(0, unbound - level.count);
		}
		r_bound = bound;
		r_unbound = unbound;
		if (r_arguments) {
			r_arguments->resize(reversed.size());
			Variant *out = r_arguments->ptrw();
			for (uint32_t i = 0; i < reversed.size(); i++) {
				out[i] = *reversed[reversed.size() - 1 - i];
			}
		}
	}

	static int argument_count(const CallableCustomWrapper *p_outer, bool &r_is_valid) {
		bool valid = false;
		int count = innermost(p_outer).get_argument_count(&valid);
		if (!valid) {
			r_is_valid = false;
			return 0;
		}
		// Not clamped: binding more values than the target takes gives a negative count.
		for (const CallableCustom *record = p_outer; record;) {
			const Level level(record);
			count += level.is_bind ? -level.count : level.count;
			record = wrapper_in(level.inner());
		}
		r_is_valid = true;
		return count;
	}

	// Equality of two wrappers of one class: the same count at every level they share, and wrapped
	// callables that are equal where the two chains stop being alike.
	static bool equal(const CallableCustom *p_a, const CallableCustom *p_b) {
		while (true) {
			const Level level_a(p_a);
			const Level level_b(p_b);
			if (level_a.count != level_b.count) {
				return false;
			}
			const Callable &inner_a = level_a.inner();
			const Callable &inner_b = level_b.inner();
			const CallableCustom *next_a = wrapper_in(inner_a);
			const CallableCustom *next_b = wrapper_in(inner_b);
			if (next_a && next_b && next_a != next_b && next_a->get_compare_equal_func() == next_b->get_compare_equal_func()) {
				p_a = next_a;
				p_b = next_b;
				continue;
			}
			return inner_a == inner_b;
		}
	}

	// Ordering of two wrappers of one class: by the wrapped callables first, then by the count. Over
	// a whole chain that makes the innermost difference the deciding one.
	static bool less(const CallableCustom *p_a, const CallableCustom *p_b) {
		int deepest_difference = 0; // -1: a has the smaller count there, 1: b has.
		while (true) {
			const Level level_a(p_a);
			const Level level_b(p_b);
			if (level_a.count != level_b.count) {
				deepest_difference = level_a.count < level_b.count ? -1 : 1;
			}
			const Callable &inner_a = level_a.inner();
			const Callable &inner_b = level_b.inner();
			const CallableCustom *next_a = wrapper_in(inner_a);
			const CallableCustom *next_b = wrapper_in(inner_b);
			if (next_a && next_b && next_a != next_b && next_a->get_compare_less_func() == next_b->get_compare_less_func()) {
				p_a = next_a;
				p_b = next_b;
				continue;
			}
			if (inner_a < inner_b) {
				return true;
			}
			if (inner_b < inner_a) {
				return false;
			}
			return deepest_difference < 0;
		}
	}

	// Lets go of the callable a wrapper holds. While this holder is the only one of the next wrapper
	// down, that wrapper's own callable is taken out first, so freeing it has nothing left to free in
	// turn: a long chain is freed level by level in this loop instead of one nested destructor per
	// level.
	static void release(Callable &p_callable) {
		while (const CallableCustom *record = wrapper_in(p_callable)) {
			if (record->get_reference_count() != 1) {
				break;
			}
			// Sole holder: nobody else can reach the record, so its callable may be taken out.
			Callable &inner = const_cast<CallableCustomWrapper *>(static_cast<const CallableCustomWrapper *>(record))->callable;
			Callable next = inner;
			inner = Callable();
			p_callable = next;
		}
		p_callable = Callable();
	}
};

/* The shared operations. */

uint32_t CallableCustomWrapper::hash() const {
	// Neither the bound values nor the dropped count play a part.
	return CallableCustomChain::innermost(this).hash();
}

String CallableCustomWrapper::get_as_text() const {
	return String(CallableCustomChain::innermost(this));
}

bool CallableCustomWrapper::is_valid() const {
	return CallableCustomChain::innermost(this).is_valid();
}

StringName CallableCustomWrapper::get_method() const {
	return CallableCustomChain::innermost(this).get_method();
}

ObjectID CallableCustomWrapper::get_object() const {
	return CallableCustomChain::innermost(this).get_object_id();
}

void CallableCustomWrapper::call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const {
	CallableCustomChain::call(this, false, 0, p_arguments, p_argcount, r_return_value, r_call_error);
}

Error CallableCustomWrapper::rpc(int p_peer_id, const Variant **p_arguments, int p_argcount, Callable::CallError &r_call_error) const {
	Variant unused;
	return CallableCustomChain::call(this, true, p_peer_id, p_arguments, p_argcount, unused, r_call_error);
}

const Callable *CallableCustomWrapper::get_base_comparator() const {
	return CallableCustomChain::innermost(this).get_base_comparator();
}

int CallableCustomWrapper::get_argument_count(bool &r_is_valid) const {
	return CallableCustomChain::argument_count(this, r_is_valid);
}

int CallableCustomWrapper::get_bound_arguments_count() const {
	int bound, unbound;
	CallableCustomChain::fold(this, bound, unbound, nullptr);
	return bound;
}

void CallableCustomWrapper::get_bound_arguments(Vector<Variant> &r_arguments) const {
	int bound, unbound;
	CallableCustomChain::fold(this, bound, unbound, &r_arguments);
}

int CallableCustomWrapper::get_unbound_arguments_count() const {
	int bound, unbound;
	CallableCustomChain::fold(this, bound, unbound, nullptr);
	return unbound;
}

CallableCustomWrapper::CallableCustomWrapper(const Callable &p_callable) :
        callable(p_callable) {
}

CallableCustomWrapper::~CallableCustomWrapper() {
	CallableCustomChain::release(callable);
}

/* CallableCustomBind. */

bool CallableCustomBind::_equal_func(const CallableCustom *p_a, const CallableCustom *p_b) {
	return CallableCustomChain::equal(p_a, p_b);
}

bool CallableCustomBind::_less_func(const CallableCustom *p_a, const CallableCustom *p_b) {
	return CallableCustomChain::less(p_a, p_b);
}

CallableCustom::CompareEqualFunc CallableCustomBind::get_compare_equal_func() const {
	return &_equal_func;
}

CallableCustom::CompareLessFunc CallableCustomBind::get_compare_less_func() const {
	return &_less_func;
}

CallableCustomBind::CallableCustomBind(const Callable &p_callable, const Vector<Variant> &p_binds) :
        CallableCustomWrapper(p_callable), binds(p_binds) {
}

/* CallableCustomUnbind. */

bool CallableCustomUnbind::_equal_func(const CallableCustom *p_a, const CallableCustom *p_b) {
	return CallableCustomChain::equal(p_a, p_b);
}

bool CallableCustomUnbind::_less_func(const CallableCustom *p_a, const CallableCustom *p_b) {
	return CallableCustomChain::less(p_a, p_b);
}

CallableCustom::CompareEqualFunc CallableCustomUnbind::get_compare_equal_func() const {
	return &_equal_func;
}

CallableCustom::CompareLessFunc CallableCustomUnbind::get_compare_less_func() const {
	return &_less_func;
}

CallableCustomUnbind::CallableCustomUnbind(const Callable &p_callable, int p_argcount) :
        CallableCustomWrapper(p_callable), argcount(p_argcount) {
}
