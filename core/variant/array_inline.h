#pragma once

// Array's element access and iteration, inlined because the loops that walk arrays spend most of
// their time here. They need the complete value type, so variant.h includes this file at its end;
// the read-only path, which copies into the record's scratch value, stays out of line.

#include "core/variant/array.h"
#include "core/variant/variant.h"

// One test covers both cases that leave the fast path, a read-only array and an index out of
// range (a negative index converts to a huge unsigned one); the out-of-line path handles each
// exactly as the element access itself does, with the same reports.
_FORCE_INLINE_ Variant &Array::operator[](int p_idx) {
	ArrayPrivateElements *elements = _elements();
	if (likely(elements->read_only == nullptr && uint64_t(p_idx) < uint64_t(elements->array.size()))) {
		return elements->array.ptrw()[p_idx];
	}
	return _element_or_report(p_idx);
}

_FORCE_INLINE_ const Variant &Array::operator[](int p_idx) const {
	const ArrayPrivateElements *elements = _elements();
	if (likely(elements->read_only == nullptr && uint64_t(p_idx) < uint64_t(elements->array.size()))) {
		return elements->array.ptr()[p_idx];
	}
	return _const_element_or_report(p_idx);
}

_FORCE_INLINE_ const Variant &Array::get(int p_idx) const {
	return operator[](p_idx);
}

_FORCE_INLINE_ const Variant &Array::ConstIterator::operator*() const {
	if (unlikely(read_only)) {
		*read_only = *element_ptr;
		return *read_only;
	}
	return *element_ptr;
}

_FORCE_INLINE_ const Variant *Array::ConstIterator::operator->() const {
	if (unlikely(read_only)) {
		*read_only = *element_ptr;
		return read_only;
	}
	return element_ptr;
}

_FORCE_INLINE_ Array::ConstIterator &Array::ConstIterator::operator++() {
	element_ptr++;
	return *this;
}

_FORCE_INLINE_ Array::ConstIterator &Array::ConstIterator::operator--() {
	element_ptr--;
	return *this;
}

_FORCE_INLINE_ Variant &Array::Iterator::operator*() const {
	if (unlikely(read_only)) {
		*read_only = *element_ptr;
		return *read_only;
	}
	return *element_ptr;
}

_FORCE_INLINE_ Variant *Array::Iterator::operator->() const {
	if (unlikely(read_only)) {
		*read_only = *element_ptr;
		return read_only;
	}
	return element_ptr;
}

_FORCE_INLINE_ Array::Iterator &Array::Iterator::operator++() {
	element_ptr++;
	return *this;
}

_FORCE_INLINE_ Array::Iterator &Array::Iterator::operator--() {
	element_ptr--;
	return *this;
}

_FORCE_INLINE_ Array::Iterator Array::begin() {
	ArrayPrivateElements *elements = _elements();
	return Iterator(elements->array.ptrw(), elements->read_only);
}

_FORCE_INLINE_ Array::Iterator Array::end() {
	ArrayPrivateElements *elements = _elements();
	return Iterator(elements->array.ptrw() + elements->array.size(), elements->read_only);
}

_FORCE_INLINE_ Array::ConstIterator Array::begin() const {
	const ArrayPrivateElements *elements = _elements();
	return ConstIterator(elements->array.ptr(), elements->read_only);
}

_FORCE_INLINE_ Array::ConstIterator Array::end() const {
	const ArrayPrivateElements *elements = _elements();
	return ConstIterator(elements->array.ptr() + elements->array.size(), elements->read_only);
}
