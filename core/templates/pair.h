#pragma once

// Plain two-value records: `Pair` for any two values, and `KeyValue`, the entry record of the keyed
// containers, whose key cannot change while it sits in a container.

#include "core/typedefs.h"

template <typename F, typename S>
struct Pair {
	F first;
	S second;

	Pair() :
			first(),
			second() {}

	Pair(const F &p_first, const S &p_second) :
			first(p_first),
			second(p_second) {}

	bool operator==(const Pair &p_other) const { return first == p_other.first && second == p_other.second; }
	bool operator!=(const Pair &p_other) const { return !(*this == p_other); }
};

template <typename K, typename V>
struct KeyValue {
	const K key;
	V value;

	KeyValue(const K &p_key, const V &p_value) :
			key(p_key),
			value(p_value) {}

	KeyValue(const K &p_key, V &&p_value) :
			key(p_key),
			value(std::move(p_value)) {}

	KeyValue(K &&p_key, const V &p_value) :
			key(std::move(p_key)),
			value(p_value) {}

	KeyValue(K &&p_key, V &&p_value) :
			key(std::move(p_key)),
			value(std::move(p_value)) {}

	// Moves the value only: the key is const, so relocating an entry copies it.
	KeyValue(KeyValue &&p_other) :
			key(p_other.key),
			value(std::move(p_other.value)) {}

	KeyValue(const KeyValue &p_other) = default;
	KeyValue &operator=(const KeyValue &) = delete;

	bool operator==(const KeyValue &p_other) const { return key == p_other.key && value == p_other.value; }
	bool operator!=(const KeyValue &p_other) const { return !(*this == p_other); }
};
