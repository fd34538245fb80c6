// The shared record of an Array and the handle's share of it: creation, sharing, release and the
// queries that identify the record.

#include "core/variant/array.h"

#include "core/templates/safe_refcount.h"
#include "core/templates/vector.h"
#include "core/variant/variant.h"

class ArrayPrivate {
public:
	SafeRefCount refcount;
	Vector<Variant> array;
	// Present once the array is read-only: the scratch copy that element access hands out.
	Variant *read_only = nullptr;
};

void Array::_ref(const Array &p_from) const {
	ArrayPrivate *_fp = p_from._p;

	ERR_FAIL_NULL(_fp); // Should NOT happen.

	if (_fp == _p) {
		return; // Whatever it is, nothing to do here move along.
	}

	// A record whose count already fell to 0 is being destroyed and must not be revived.
	bool success = _fp->refcount.ref();
	ERR_FAIL_COND(!success);

	_unref();

	_p = _fp;
}

void Array::_unref() const {
	if (!_p) {
		return;
	}

	if (_p->refcount.unref()) {
		if (_p->read_only) {
			memdelete(_p->read_only);
		}
		memdelete(_p);
	}
	_p = nullptr;
}

int Array::size() const {
	return _p->array.size();
}

bool Array::is_empty() const {
	return _p->array.is_empty();
}

uint64_t Array::id() const {
	return uint64_t(uintptr_t(_p));
}

bool Array::is_same_instance(const Array &p_other) const {
	return _p == p_other._p;
}

bool Array::is_read_only() const {
	return _p->read_only != nullptr;
}

Array &Array::operator=(const Array &p_array) {
	if (this == &p_array) {
		return *this;
	}
	_ref(p_array);
	return *this;
}

Array::Array(const Array &p_from) {
	_p = nullptr;
	_ref(p_from);
}

Array::Array() {
	_p = memnew(ArrayPrivate);
	_p->refcount.init();
}

Array::~Array() {
	_unref();
}
