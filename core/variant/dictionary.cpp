// The shared record of a Dictionary and the handle's share of it: creation, sharing, release and the
// queries that identify the record.

#include "core/variant/dictionary.h"

#include "core/templates/hash_map.h"
#include "core/templates/safe_refcount.h"
#include "core/variant/variant.h"

class DictionaryPrivate {
public:
	SafeRefCount refcount;
	// Present once the dictionary is read-only: the scratch copy that reads hand out.
	Variant *read_only = nullptr;
	HashMap<Variant, Variant, VariantHasher, StringLikeVariantComparator> variant_map;
	// Handed out by index access when the key is refused; created on first need.
	Variant *fallback_value = nullptr;

	~DictionaryPrivate() {
		if (read_only) {
			memdelete(read_only);
		}
		if (fallback_value) {
			memdelete(fallback_value);
		}
	}
};

void Dictionary::_ref(const Dictionary &p_from) const {
	// The count is taken first: a record that is being destroyed can't be taken again.
	if (unlikely(!p_from._p || !p_from._p->refcount.ref())) {
		return;
	}

	// Already sharing the record: give the extra count back.
	if (p_from._p == _p) {
		_p->refcount.unref();
		return;
	}

	if (_p) {
		_unref();
	}
	_p = p_from._p;
}

void Dictionary::_unref() const {
	ERR_FAIL_NULL(_p);
	if (_p->refcount.unref()) {
		memdelete(_p);
	}
	_p = nullptr;
}

int Dictionary::size() const {
	return _p->variant_map.size();
}

bool Dictionary::is_empty() const {
	return !_p->variant_map.size();
}

bool Dictionary::is_read_only() const {
	return _p->read_only != nullptr;
}

uint64_t Dictionary::id() const {
	return uint64_t(uintptr_t(_p));
}

Dictionary &Dictionary::operator=(const Dictionary &p_dictionary) {
	if (this == &p_dictionary) {
		return *this;
	}
	_ref(p_dictionary);
	return *this;
}

Dictionary::Dictionary(const Dictionary &p_from) {
	_p = nullptr;
	_ref(p_from);
}

Dictionary::Dictionary() {
	_p = memnew(DictionaryPrivate);
	_p->refcount.init();
}

Dictionary::~Dictionary() {
	_unref();
}
