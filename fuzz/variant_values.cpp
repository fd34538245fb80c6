// Builds values of many types from the fuzz bytes, including arrays and dictionaries that hold each other and
// themselves, and checks what hash maps and containers rely on: every value equals itself and its copies,
// equal values hash alike, hashing is repeatable, ordering finishes and is antisymmetric, a deep duplicate
// of a value without cycles equals the original, and the text form of every value finishes.

#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"
#include "fuzz/fuzz_support.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

// Self-containing values report their depth limit on every walk; those reports are expected here.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
	fuzz_quiet_engine();
	StringName::setup();
	return 0;
}

// At most this many containers and elements per container: small enough that a value whose containers share
// sub-containers without a cycle (whose text and duplicate are legitimately exponential in size) stays small.
static constexpr int FUZZ_VARIANT_MAX_CONTAINERS = 5;
static constexpr int FUZZ_VARIANT_MAX_ELEMENTS = 5;
static constexpr int FUZZ_VARIANT_MAX_VALUES = 12;
// At most this many references to containers in all: the text and the duplicate of a value grow with the
// number of paths through its containers, which otherwise reaches millions (and seconds per input) long
// before it finds anything new.
static constexpr int FUZZ_VARIANT_MAX_REFERENCES = 10;

struct FuzzVariantReader : FuzzByteReader {
	bool at_end() const { return pos >= size; }
	String text() {
		const int length = byte() % 6;
		String s;
		for (int i = 0; i < length; i++) {
			// A small alphabet makes equal texts, and so equal keys, likely.
			s += char32_t("ab\"\n\\\xe9"[byte() % 6] & 0xFF);
		}
		return s;
	}
};

struct FuzzVariantState {
	Array arrays[FUZZ_VARIANT_MAX_CONTAINERS];
	Dictionary dictionaries[FUZZ_VARIANT_MAX_CONTAINERS];
	int array_count = 0;
	int dictionary_count = 0;
	int references = 0;
	// Container edges for the cycle test: index < MAX for arrays, MAX + i for dictionaries.
	bool edge[FUZZ_VARIANT_MAX_CONTAINERS * 2][FUZZ_VARIANT_MAX_CONTAINERS * 2] = {};
	// Elements inside containers compare floats without the NaN rule, so a NaN float anywhere makes a
	// duplicate unequal to its original by design.
	bool has_nan_float = false;
};

// A value of any kind; p_owner is the container it goes into (-1 for none), and keys get no containers: a
// container key changed after insertion would no longer be found by its hash.
static Variant fuzz_variant_leaf(FuzzVariantReader &r, FuzzVariantState &s, int p_owner, bool p_is_key = false) {
	switch (r.byte() % (p_is_key ? 20 : 22)) {
		case 0:
			return Variant();
		case 1:
			return Variant(bool(r.byte() & 1));
		case 2:
			return Variant(int64_t(int8_t(r.byte())));
		case 3: {
			const double value = r.raw<double>();
			s.has_nan_float = s.has_nan_float || std::isnan(value);
			return Variant(value);
		}
		case 4:
			return Variant((r.byte() & 1) ? -0.0 : 0.0);
		case 5:
			return Variant(r.text());
		case 6:
			return Variant(StringName(r.text()));
		case 7:
			return Variant(NodePath(r.text()));
		case 8:
			return Variant(Vector2(r.raw<float>(), r.raw<float>()));
		case 9:
			return Variant(Vector3i(int8_t(r.byte()), int8_t(r.byte()), int8_t(r.byte())));
		case 10:
			return Variant(Color(r.raw<float>(), r.raw<float>(), r.raw<float>(), r.raw<float>()));
		case 11:
			return Variant(RID::from_uint64(r.byte()));
		case 12: {
			PackedByteArray bytes;
			const int count = r.byte() % 7;
			for (int i = 0; i < count; i++) {
				bytes.push_back(r.byte());
			}
			return Variant(bytes);
		}
		case 13: {
			PackedInt32Array ints;
			const int count = r.byte() % 4;
			for (int i = 0; i < count; i++) {
				ints.push_back(r.raw<int32_t>());
			}
			return Variant(ints);
		}
		case 14: {
			PackedFloat32Array floats;
			const int count = r.byte() % 4;
			for (int i = 0; i < count; i++) {
				floats.push_back(r.raw<float>());
			}
			return Variant(floats);
		}
		case 15: {
			PackedFloat64Array doubles;
			const int count = r.byte() % 4;
			for (int i = 0; i < count; i++) {
				doubles.push_back(r.raw<double>());
			}
			return Variant(doubles);
		}
		case 16: {
			PackedStringArray strings;
			const int count = r.byte() % 4;
			for (int i = 0; i < count; i++) {
				strings.push_back(r.text());
			}
			return Variant(strings);
		}
		case 17: {
			PackedVector3Array vectors;
			const int count = r.byte() % 3;
			for (int i = 0; i < count; i++) {
				vectors.push_back(Vector3(r.raw<float>(), r.raw<float>(), r.raw<float>()));
			}
			return Variant(vectors);
		}
		case 18:
			return Variant(Transform2D(r.raw<float>(), r.raw<float>(), r.raw<float>(), r.raw<float>(), r.raw<float>(), r.raw<float>()));
		case 19:
			return Variant(Basis(Vector3(r.raw<float>(), 0, 1), Vector3(), Vector3(0, r.raw<float>(), 0)));
		case 20: {
			const int index = r.byte() % FUZZ_VARIANT_MAX_CONTAINERS;
			if (index >= s.array_count || s.references++ >= FUZZ_VARIANT_MAX_REFERENCES) {
				return Variant();
			}
			if (p_owner >= 0) {
				s.edge[p_owner][index] = true;
			}
			return Variant(s.arrays[index]);
		}
		default: {
			const int index = r.byte() % FUZZ_VARIANT_MAX_CONTAINERS;
			if (index >= s.dictionary_count || s.references++ >= FUZZ_VARIANT_MAX_REFERENCES) {
				return Variant();
			}
			if (p_owner >= 0) {
				s.edge[p_owner][FUZZ_VARIANT_MAX_CONTAINERS + index] = true;
			}
			return Variant(s.dictionaries[index]);
		}
	}
}

// Whether a cycle of containers can be reached from container p_node.
static bool fuzz_variant_reaches_cycle(const FuzzVariantState &s, int p_node, uint8_t *p_marks) {
	if (p_marks[p_node] == 1) {
		return true;
	}
	if (p_marks[p_node] == 2) {
		return false;
	}
	p_marks[p_node] = 1;
	for (int next = 0; next < FUZZ_VARIANT_MAX_CONTAINERS * 2; next++) {
		if (s.edge[p_node][next] && fuzz_variant_reaches_cycle(s, next, p_marks)) {
			return true;
		}
	}
	p_marks[p_node] = 2;
	return false;
}

static void fuzz_variant_check_self(const Variant &p_value) {
	const Variant copy = p_value;
	if (!(p_value == p_value) || !(copy == p_value) || !copy.identity_compare(p_value)) {
		abort();
	}
	const uint32_t h = p_value.hash();
	if (h != p_value.hash() || h != copy.hash()) {
		abort();
	}
	const String text = p_value.stringify();
	if (text != copy.stringify()) {
		abort();
	}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	FuzzVariantReader r = { { p_data, p_size } };
	FuzzVariantState s;
	s.array_count = 1 + r.byte() % FUZZ_VARIANT_MAX_CONTAINERS;
	s.dictionary_count = r.byte() % (FUZZ_VARIANT_MAX_CONTAINERS + 1);

	// Fill the containers; they may refer to each other and to themselves.
	for (int i = 0; i < s.array_count; i++) {
		const int count = r.byte() % (FUZZ_VARIANT_MAX_ELEMENTS + 1);
		for (int e = 0; e < count; e++) {
			s.arrays[i].push_back(fuzz_variant_leaf(r, s, i));
		}
	}
	for (int i = 0; i < s.dictionary_count; i++) {
		const int count = r.byte() % (FUZZ_VARIANT_MAX_ELEMENTS + 1);
		for (int e = 0; e < count; e++) {
			const Variant key = fuzz_variant_leaf(r, s, FUZZ_VARIANT_MAX_CONTAINERS + i, true);
			s.dictionaries[i][key] = fuzz_variant_leaf(r, s, FUZZ_VARIANT_MAX_CONTAINERS + i);
		}
	}

	Variant values[FUZZ_VARIANT_MAX_VALUES];
	int value_count = 0;
	for (int i = 0; i < s.array_count; i++) {
		values[value_count++] = s.arrays[i];
	}
	for (int i = 0; i < s.dictionary_count && value_count < FUZZ_VARIANT_MAX_VALUES; i++) {
		values[value_count++] = s.dictionaries[i];
	}
	while (value_count < FUZZ_VARIANT_MAX_VALUES && !r.at_end()) {
		values[value_count++] = fuzz_variant_leaf(r, s, -1);
	}

	for (int i = 0; i < value_count; i++) {
		fuzz_variant_check_self(values[i]);
		for (int j = 0; j < value_count; j++) {
			if (values[i] == values[j] && values[i].hash() != values[j].hash()) {
				abort();
			}
			// Ordering finishes, also through cycles, and never puts each before the other.
			if (values[i] < values[j] && values[j] < values[i]) {
				abort();
			}
		}
	}

	// Deep duplicates of containers outside cycles equal their originals and hash alike.
	if (!s.has_nan_float) {
		for (int i = 0; i < s.array_count + s.dictionary_count; i++) {
			const int node = i < s.array_count ? i : FUZZ_VARIANT_MAX_CONTAINERS + (i - s.array_count);
			uint8_t marks[FUZZ_VARIANT_MAX_CONTAINERS * 2] = {};
			if (fuzz_variant_reaches_cycle(s, node, marks)) {
				continue;
			}
			const Variant original = i < s.array_count ? Variant(s.arrays[i]) : Variant(s.dictionaries[i - s.array_count]);
			const Variant duplicate = i < s.array_count ? Variant(s.arrays[i].duplicate(true)) : Variant(s.dictionaries[i - s.array_count].duplicate(true));
			if (!(duplicate == original) || duplicate.hash() != original.hash() || duplicate.identity_compare(original)) {
				abort();
			}
			if (duplicate.stringify() != original.stringify()) {
				abort();
			}
		}
	}

	// Break the cycles so that every record is freed.
	for (int i = 0; i < s.array_count; i++) {
		s.arrays[i].clear();
	}
	for (int i = 0; i < s.dictionary_count; i++) {
		s.dictionaries[i].clear();
	}
	return 0;
}
