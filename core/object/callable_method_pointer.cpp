#include "core/object/callable_method_pointer.h"

#include "core/templates/hashfuncs.h"

void CallableCustomMethodPointerBase::_setup(uint32_t *p_base_ptr, uint32_t p_ptr_size, ObjectID p_instance_id, CallOnLiveFunc p_call_on_live) {
	identity_words = p_base_ptr;
	identity_word_count = p_ptr_size / 4;
	instance_id = p_instance_id;
	call_on_live = p_call_on_live;

	// Murmur3 block steps over the words, with no tail step and no final mix.
	uint32_t h = HASH_MURMUR3_SEED;
	for (uint32_t i = 0; i < identity_word_count; i++) {
		h = hash_murmur3_one_32(identity_words[i], h);
	}
	identity_hash = h;
}

bool CallableCustomMethodPointerBase::_check_argument_count(int p_argcount, int p_expected, Callable::CallError &r_call_error) {
	if (p_argcount < p_expected) {
		r_call_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
		r_call_error.expected = p_expected;
		return false;
	}
	if (p_argcount > p_expected) {
		r_call_error.error = Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS;
		r_call_error.expected = p_expected;
		return false;
	}
	return true;
}

bool CallableCustomMethodPointerBase::compare_equal(const CallableCustom *p_a, const CallableCustom *p_b) {
	const CallableCustomMethodPointerBase *a = static_cast<const CallableCustomMethodPointerBase *>(p_a);
	const CallableCustomMethodPointerBase *b = static_cast<const CallableCustomMethodPointerBase *>(p_b);
	if (a->identity_word_count != b->identity_word_count) {
		return false;
	}
	return memcmp(a->identity_words, b->identity_words, a->identity_word_count * 4) == 0;
}

bool CallableCustomMethodPointerBase::compare_less(const CallableCustom *p_a, const CallableCustom *p_b) {
	const CallableCustomMethodPointerBase *a = static_cast<const CallableCustomMethodPointerBase *>(p_a);
	const CallableCustomMethodPointerBase *b = static_cast<const CallableCustomMethodPointerBase *>(p_b);
	if (a->identity_word_count != b->identity_word_count) {
		return a->identity_word_count < b->identity_word_count;
	}
	// Byte order in memory, not the words as numbers.
	return memcmp(a->identity_words, b->identity_words, a->identity_word_count * 4) < 0;
}

const CallableCustomMethodPointerBase *CallableCustomMethodPointerBase::from_custom(const CallableCustom *p_custom) {
	// Every record of this family, and only those, answers the family's comparison.
	if (p_custom->get_compare_equal_func() != &compare_equal) {
		return nullptr;
	}
	return static_cast<const CallableCustomMethodPointerBase *>(p_custom);
}

// One look-up, where the base asks for the object id (a look-up) and then looks that id up again.
bool CallableCustomMethodPointerBase::is_valid() const {
	return is_instance_alive();
}

uint32_t CallableCustomMethodPointerBase::hash() const {
	return identity_hash;
}

String CallableCustomMethodPointerBase::get_as_text() const {
	return String();
}

CallableCustom::CompareEqualFunc CallableCustomMethodPointerBase::get_compare_equal_func() const {
	return compare_equal;
}

CallableCustom::CompareLessFunc CallableCustomMethodPointerBase::get_compare_less_func() const {
	return compare_less;
}

StringName CallableCustomMethodPointerBase::get_method() const {
	return StringName();
}
