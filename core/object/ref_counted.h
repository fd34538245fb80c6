#pragma once

// RefCounted: objects whose lifetime is governed by counting their holders. Ref<T>: the holder, one
// pointer that takes a reference when given an object and deletes the object when it lets go of the
// last one. WeakRef: names an object by id without holding it, so that it neither keeps the object
// alive nor dangles once the object is freed.

#include "core/object/class_db.h"
#include "core/object/object.h"

#include <atomic>

class RefCounted : public Object {
	OVCLASS(RefCounted, Object);

	friend class ObjectDB;
	friend class WeakRef;

	// The number of holders; 0 once the object is being destroyed, after which it can't be taken.
	std::atomic<uint32_t> refcount = { 1 };
	// 1 while the object is fresh: the first init_ref turns the creation reference into its own.
	std::atomic<uint32_t> refcount_init = { 1 };
	// References taken through the script-visible init_ref and reference and not yet given back, so
	// that the script-visible unreference can't drop a count that a Ref or a value holds.
	std::atomic<uint32_t> script_reference_count = { 0 };
	// Releases that may still tell the parties of their step: the last release frees the object only
	// once this is back to 0, so a release from 2 to 1 never reads an object that a concurrent release
	// from 1 to 0 has freed.
	std::atomic<uint32_t> releases_telling = { 0 };

	// Adds one to a count that is not 0 and answers the count it found (0: nothing was added).
	uint32_t _increment_if_alive();
	// Tells the script, the extension and the bindings that a second holder appeared.
	void _notify_reference_gained();

public:
	_FORCE_INLINE_ bool is_referenced() const { return refcount_init.load(std::memory_order_acquire) != 1; }

	// Takes the object for a holder that starts from a raw pointer; false when it can't be taken.
	bool init_ref();
	// Adds a holder; false (and nothing changes) when the count is 0.
	bool reference();
	// Removes a holder; true means the caller must delete the object now.
	bool unreference();
	int get_reference_count() const;

	// The script-visible forms: a script gives back only what it took itself.
	bool _init_ref_bind();
	bool _reference_bind();
	bool _unreference_bind();

	RefCounted();
	~RefCounted() {}
};

template <typename T>
class Ref {
	T *reference = nullptr;

	// Takes p_ref's object (the new reference first, the old one released last).
	_FORCE_INLINE_ void ref(const Ref &p_from) {
		ref_pointer<false>(p_from.reference);
	}

	template <bool Init>
	_FORCE_INLINE_ void ref_pointer(T *p_refcounted) {
		if (p_refcounted == reference) {
			return;
		}

		// Taking the new object first keeps alive an object that only the old one holds.
		T *old = reference;
		reference = p_refcounted;
		if (reference) {
			if constexpr (Init) {
				if (!reference->init_ref()) {
					reference = nullptr;
				}
			} else {
				if (!reference->reference()) {
					reference = nullptr;
				}
			}
		}

		if (old && old->unreference()) {
			memdelete(static_cast<RefCounted *>(old));
		}
	}

public:
	_FORCE_INLINE_ bool operator==(const T *p_ptr) const { return reference == p_ptr; }
	_FORCE_INLINE_ bool operator!=(const T *p_ptr) const { return reference != p_ptr; }
	_FORCE_INLINE_ bool operator<(const Ref<T> &p_r) const { return reference < p_r.reference; }
	_FORCE_INLINE_ bool operator==(const Ref<T> &p_r) const { return reference == p_r.reference; }
	_FORCE_INLINE_ bool operator!=(const Ref<T> &p_r) const { return reference != p_r.reference; }

	_FORCE_INLINE_ T *operator*() const { return reference; }
	_FORCE_INLINE_ T *operator->() const { return reference; }
	_FORCE_INLINE_ T *ptr() const { return reference; }

	operator Variant() const { return Variant(reference); }

	void operator=(const Ref &p_from) { ref(p_from); }

	void operator=(Ref &&p_from) {
		if (reference == p_from.reference) {
			return;
		}
		unref();
		reference = p_from.reference;
		p_from.reference = nullptr;
	}

	// A holder of another class: its object when that is a T, else nothing.
	template <typename T_Other>
	void operator=(const Ref<T_Other> &p_from) {
		ref_pointer<false>(Object::cast_to<T>(p_from.ptr()));
	}

	// A value: its object when it is still alive and a T, else nothing.
	void operator=(const Variant &p_variant) {
		Object *object = p_variant.get_validated_object();
		if (object == reference) {
			return;
		}
		ref_pointer<false>(Object::cast_to<T>(object));
	}

	// Adopts a raw pointer, as a rule a newly created object.
	template <typename T_Other>
	void reference_ptr(T_Other *p_ptr) {
		ref_pointer<true>(static_cast<T *>(p_ptr));
	}

	Ref(const Ref &p_from) { this->operator=(p_from); }
	Ref(Ref &&p_from) {
		reference = p_from.reference;
		p_from.reference = nullptr;
	}

	template <typename T_Other>
	Ref(const Ref<T_Other> &p_from) { this->operator=(p_from); }

	Ref(T *p_reference) { ref_pointer<true>(p_reference); }

	Ref(const Variant &p_variant) { this->operator=(p_variant); }

	inline bool is_valid() const { return reference != nullptr; }
	inline bool is_null() const { return reference == nullptr; }

	// Releases the held reference, deleting the object at the last one; the holder becomes empty.
	void unref() {
		if (reference) {
			if (reference->unreference()) {
				memdelete(static_cast<RefCounted *>(reference));
			}
			reference = nullptr;
		}
	}

	// Takes a newly created T.
	template <typename... VarArgs>
	void instantiate(VarArgs... p_params) {
		ref(Ref(memnew(T(p_params...))));
	}

	Ref() {}

	~Ref() { unref(); }
};

class WeakRef : public RefCounted {
	OVCLASS(WeakRef, RefCounted);

	ObjectID ref;

public:
	Variant get_ref() const;
	void set_obj(Object *p_object);
	void set_ref(const Ref<RefCounted> &p_ref);

	WeakRef() {}
};
