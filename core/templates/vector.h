#pragma once

// The engine's general array: a value-semantics sequence stored in a CowData buffer, so copies
// share the buffer until one of them writes. The packed arrays of the value type are vectors.

#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/templates/cowdata.h"
#include "core/templates/sort_array.h"

#include <initializer_list>

template <typename T>
class Vector;

template <typename T>
class VectorWriteProxy {
public:
	// Writable element access that first makes the buffer private. This object has no data: it is
	// the first member of its Vector and so lives at the vector's address.
	_FORCE_INLINE_ T &operator[](typename CowData<T>::Size p_index) {
		CRASH_BAD_INDEX(p_index, ((Vector<T> *)(this))->_cowdata.size());
		return ((Vector<T> *)(this))->_cowdata.ptrw()[p_index];
	}
};

template <typename T>
class Vector {
	friend class VectorWriteProxy<T>;

public:
	typedef typename CowData<T>::Size Size;

	[[no_unique_address]] VectorWriteProxy<T> write;

private:
	CowData<T> _cowdata;

public:
	// Forwarded to the buffer unchanged.
	_FORCE_INLINE_ Size size() const { return _cowdata.size(); }
	_FORCE_INLINE_ bool is_empty() const { return _cowdata.is_empty(); }
	_FORCE_INLINE_ const T *ptr() const { return _cowdata.ptr(); }
	_FORCE_INLINE_ T *ptrw() { return _cowdata.ptrw(); }
	_FORCE_INLINE_ Error resize(Size p_size) { return _cowdata.resize(p_size); }
	_FORCE_INLINE_ Error resize_zeroed(Size p_size) { return _cowdata.template resize<true>(p_size); }
	_FORCE_INLINE_ const T &get(Size p_index) const { return _cowdata.get(p_index); }
	_FORCE_INLINE_ void set(Size p_index, const T &p_elem) { _cowdata.set(p_index, p_elem); }
	_FORCE_INLINE_ Error insert(Size p_pos, const T &p_val) { return _cowdata.insert(p_pos, p_val); }
	_FORCE_INLINE_ void remove_at(Size p_index) { _cowdata.remove_at(p_index); }
	_FORCE_INLINE_ Size find(const T &p_val, Size p_from = 0) const { return _cowdata.find(p_val, p_from); }
	_FORCE_INLINE_ void clear() { _cowdata.clear(); }

	_FORCE_INLINE_ const T &operator[](Size p_index) const { return _cowdata.get(p_index); }

	bool push_back(const T &p_elem);
	_FORCE_INLINE_ bool append(const T &p_elem) { return push_back(p_elem); }
	void append_array(Vector<T> p_other);

	void fill(const T &p_elem);
	_FORCE_INLINE_ bool has(const T &p_val) const { return find(p_val) != -1; }
	Size count(const T &p_val) const;
	Size rfind(const T &p_val, Size p_from = -1) const;
	Size bsearch(const T &p_value, bool p_before) { return bsearch_custom<_DefaultComparator<T>>(p_value, p_before); }
	// Searches a vector sorted by a caller's order.
	template <typename Comparator>
	Size bsearch_custom(const T &p_value, bool p_before);

	Vector<T> slice(Size p_begin, Size p_end = INT64_MAX) const;
	void reverse();

	void sort() { sort_custom<_DefaultComparator<T>>(); }

	// Sorts by a caller's order. Validate makes the sort report an inconsistent comparator.
	template <typename Comparator, bool Validate = false, typename... Args>
	void sort_custom(Args &&...p_args) {
		const Size len = _cowdata.size();
		if (len == 0) {
			return;
		}
		T *data = ptrw();
		SortArray<T, Comparator, Validate> sorter { std::forward<Args>(p_args)... };
		sorter.sort(data, len);
	}

	_FORCE_INLINE_ Vector<T> duplicate() const { return *this; }
	Vector<uint8_t> to_byte_array() const;

	bool operator==(const Vector<T> &p_other) const;
	_FORCE_INLINE_ bool operator!=(const Vector<T> &p_other) const { return !operator==(p_other); }

	// Iteration for range-based loops. The mutable iterator makes the buffer private once.
	_FORCE_INLINE_ const T *begin() const { return ptr(); }
	_FORCE_INLINE_ const T *end() const { return ptr() + size(); }
	_FORCE_INLINE_ T *begin() { return is_empty() ? nullptr : ptrw(); }
	_FORCE_INLINE_ T *end() { return is_empty() ? nullptr : ptrw() + size(); }

	_FORCE_INLINE_ Vector() {}
	Vector(std::initializer_list<T> p_init);
	_FORCE_INLINE_ Vector(const Vector &p_from) = default;
	_FORCE_INLINE_ Vector(Vector &&p_from) = default;
	_FORCE_INLINE_ Vector &operator=(const Vector &p_from) = default;
	_FORCE_INLINE_ Vector &operator=(Vector &&p_from) = default;
	_FORCE_INLINE_ ~Vector() {}
};

template <typename T>
bool Vector<T>::push_back(const T &p_elem) {
	if (likely(_cowdata._append_in_place(p_elem))) {
		return false;
	}
	if (unlikely(_cowdata._holds_address(&p_elem))) {
		// Growing may move the block that holds the value.
		const T copy = p_elem;
		return push_back(copy);
	}
	Error err = resize(size() + 1);
	ERR_FAIL_COND_V(err, true);
	set(size() - 1, p_elem);
	return false;
}

template <typename T>
void Vector<T>::append_array(Vector<T> p_other) {
	const Size ds = p_other.size();
	if (ds == 0) {
		return;
	}
	const Size bs = size();
	if (resize(bs + ds) != OK) {
		return;
	}
	// p_other is a holder of its own: appending a vector to itself reads the old buffer.
	T *dst = ptrw();
	const T *src = p_other.ptr();
	for (Size i = 0; i < ds; ++i) {
		dst[bs + i] = src[i];
	}
}

template <typename T>
void Vector<T>::fill(const T &p_elem) {
	if (is_empty()) {
		return;
	}
	const T value = p_elem; // p_elem may be an element of this vector.
	T *p = ptrw();
	for (Size i = 0; i < size(); i++) {
		p[i] = value;
	}
}

template <typename T>
typename Vector<T>::Size Vector<T>::count(const T &p_val) const {
	const Size len = size();
	const T *p = ptr();
	Size amount = 0;
	for (Size i = 0; i < len; i++) {
		if (p[i] == p_val) {
			amount++;
		}
	}
	return amount;
}

template <typename T>
typename Vector<T>::Size Vector<T>::rfind(const T &p_val, Size p_from) const {
	const Size len = size();
	if (p_from < 0) {
		p_from = len + p_from;
	}
	if (p_from < 0 || p_from >= len) {
		p_from = len - 1;
	}
	const T *p = ptr();
	for (Size i = p_from; i >= 0; i--) {
		if (p[i] == p_val) {
			return i;
		}
	}
	return -1;
}

template <typename T>
template <typename Comparator>
typename Vector<T>::Size Vector<T>::bsearch_custom(const T &p_value, bool p_before) {
	const Size len = size();
	if (len == 0) {
		return 0;
	}
	const T *p = ptrw();
	Comparator less;
	Size lo = 0;
	Size hi = len;
	if (p_before) {
		while (lo < hi) {
			const Size mid = lo + (hi - lo) / 2;
			if (less(p[mid], p_value)) {
				lo = mid + 1;
			} else {
				hi = mid;
			}
		}
	} else {
		while (lo < hi) {
			const Size mid = lo + (hi - lo) / 2;
			if (less(p_value, p[mid])) {
				hi = mid;
			} else {
				lo = mid + 1;
			}
		}
	}
	return lo;
}

template <typename T>
Vector<T> Vector<T>::slice(Size p_begin, Size p_end) const {
	Vector<T> result;
	const Size s = size();

	Size begin = CLAMP(p_begin, -s, s);
	if (begin < 0) {
		begin += s;
	}
	Size end = CLAMP(p_end, -s, s);
	if (end < 0) {
		end += s;
	}

	ERR_FAIL_COND_V(begin > end, result);

	const Size result_size = end - begin;
	if (result_size == 0 || result.resize(result_size) != OK) {
		return result;
	}
	const T *src = ptr();
	T *dst = result.ptrw();
	for (Size i = 0; i < result_size; ++i) {
		dst[i] = src[begin + i];
	}
	return result;
}

template <typename T>
void Vector<T>::reverse() {
	const Size s = size();
	if (s < 2) {
		return;
	}
	T *p = ptrw();
	for (Size i = 0; i < s / 2; i++) {
		SWAP(p[i], p[s - 1 - i]);
	}
}

template <typename T>
Vector<uint8_t> Vector<T>::to_byte_array() const {
	Vector<uint8_t> ret;
	if (is_empty()) {
		return ret;
	}
	uint64_t bytes;
	ERR_FAIL_COND_V(__builtin_mul_overflow((uint64_t)size(), (uint64_t)sizeof(T), &bytes) || bytes > (uint64_t)INT64_MAX, ret);
	if (ret.resize((Size)bytes) != OK) {
		return ret;
	}
	memcpy(ret.ptrw(), (const void *)ptr(), bytes);
	return ret;
}

template <typename T>
bool Vector<T>::operator==(const Vector<T> &p_other) const {
	const Size s = size();
	if (s != p_other.size()) {
		return false;
	}
	const T *a = ptr();
	const T *b = p_other.ptr();
	for (Size i = 0; i < s; i++) {
		if (!(a[i] == b[i])) {
			return false;
		}
	}
	return true;
}

template <typename T>
Vector<T>::Vector(std::initializer_list<T> p_init) {
	if (p_init.size() == 0 || resize((Size)p_init.size()) != OK) {
		return;
	}
	T *dst = ptrw();
	Size i = 0;
	for (const T &element : p_init) {
		dst[i++] = element;
	}
}

// The packed arrays of the value type. The text array is declared with String. The math element
// types are only named here: a vector of them needs their headers where it is used.
struct Vector2;
struct Vector3;
struct Vector4;
struct Color;

typedef Vector<uint8_t> PackedByteArray;
typedef Vector<int32_t> PackedInt32Array;
typedef Vector<int64_t> PackedInt64Array;
typedef Vector<float> PackedFloat32Array;
typedef Vector<double> PackedFloat64Array;
typedef Vector<Vector2> PackedVector2Array;
typedef Vector<Vector3> PackedVector3Array;
typedef Vector<Color> PackedColorArray;
typedef Vector<Vector4> PackedVector4Array;
