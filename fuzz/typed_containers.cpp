// Interprets the input as a sequence of operations on one typed Array and one typed Dictionary and
// checks every result, every report count and the whole contents after each step against a plain
// model: a std::vector of values for the array, a std::vector of key/value pairs in insertion order
// for the dictionary. Values are Nil, small integers, floats, and Strings and StringNames over a few
// short texts, so conversions, String/StringName keys, refusals and the read-only state all occur.
//
// Input layout: byte 0 chooses the array's element type, bytes 1 and 2 the dictionary's key and
// value types; the rest is a stream of operations, each an opcode byte followed by its operands.

#include "core/error/error_macros.h"
#include "core/string/string_name.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"
#include "fuzz/fuzz_quiet.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
	fuzz_quiet_engine();
	StringName::setup();
	Variant::register_types(); // The operator tables that order values.
	return 0;
}

/* Input. */

struct FuzzTypedReader {
	const uint8_t *data;
	size_t size;
	size_t pos = 0;

	bool at_end() const { return pos >= size; }
	uint8_t byte() { return pos < size ? data[pos++] : 0; }
	// A number in [p_min, p_max].
	int range(int p_min, int p_max) { return p_min + int(byte() % uint32_t(p_max - p_min + 1)); }
};

/* The model of a value. */

struct FuzzTypedValue {
	Variant::Type type = Variant::NIL;
	int64_t i = 0;
	double f = 0;
	std::string s;

	bool is_text() const { return type == Variant::STRING || type == Variant::STRING_NAME; }
};

// Plain value equality (what removal by value uses): same type, same contents.
static bool fuzz_typed_same(const FuzzTypedValue &p_a, const FuzzTypedValue &p_b) {
	if (p_a.type != p_b.type) {
		return false;
	}
	switch (p_a.type) {
		case Variant::INT:
			return p_a.i == p_b.i;
		case Variant::FLOAT:
			return p_a.f == p_b.f;
		case Variant::STRING:
		case Variant::STRING_NAME:
			return p_a.s == p_b.s;
		default:
			return true;
	}
}

// The equality of searches and dictionary keys: also a String and a StringName of the same text.
static bool fuzz_typed_like(const FuzzTypedValue &p_a, const FuzzTypedValue &p_b) {
	if (p_a.is_text() && p_b.is_text()) {
		return p_a.s == p_b.s;
	}
	return fuzz_typed_same(p_a, p_b);
}

static const char *const fuzz_typed_texts[] = { "", "a", "b", "ab", "ba" };
static const int64_t fuzz_typed_ints[] = { -3, -1, 0, 1, 2, 3, 7, 16777217 };

static FuzzTypedValue fuzz_typed_read_value(FuzzTypedReader &p_reader) {
	const uint8_t b = p_reader.byte();
	FuzzTypedValue v;
	switch (b % 5) {
		case 0:
			break;
		case 1:
			v.type = Variant::INT;
			v.i = fuzz_typed_ints[(b / 5) % 8];
			break;
		case 2:
			v.type = Variant::FLOAT;
			v.f = double(int((b / 5) % 9) - 4) / 4.0;
			break;
		case 3:
			v.type = Variant::STRING;
			v.s = fuzz_typed_texts[(b / 5) % 5];
			break;
		default:
			v.type = Variant::STRING_NAME;
			v.s = fuzz_typed_texts[(b / 5) % 5];
			break;
	}
	return v;
}

static Variant fuzz_typed_to_variant(const FuzzTypedValue &p_value) {
	switch (p_value.type) {
		case Variant::INT:
			return p_value.i;
		case Variant::FLOAT:
			return p_value.f;
		case Variant::STRING:
			return String::utf8(p_value.s.c_str());
		case Variant::STRING_NAME:
			return StringName(String::utf8(p_value.s.c_str()));
		default:
			return Variant();
	}
}

static bool fuzz_typed_matches(const Variant &p_actual, const FuzzTypedValue &p_expected) {
	if (p_actual.get_type() != p_expected.type) {
		return false;
	}
	switch (p_expected.type) {
		case Variant::INT:
			return int64_t(p_actual) == p_expected.i;
		case Variant::FLOAT:
			return double(p_actual) == p_expected.f;
		case Variant::STRING:
		case Variant::STRING_NAME:
			return std::string(String(p_actual).utf8().get_data()) == p_expected.s;
		default:
			return true;
	}
}

static void fuzz_typed_expect(bool p_condition) {
	if (!p_condition) {
		abort();
	}
}

static const Variant::Type fuzz_typed_types[] = { Variant::NIL, Variant::INT, Variant::FLOAT, Variant::STRING, Variant::STRING_NAME };

// The typed-container rules: whether a value of a container of p_type takes p_value, and as what.
static bool fuzz_typed_validate(Variant::Type p_type, FuzzTypedValue &r_value) {
	if (p_type == Variant::NIL || p_type == r_value.type) {
		return true;
	}
	if (p_type == Variant::FLOAT && r_value.type == Variant::INT) {
		r_value.f = double(float(r_value.i)); // Through single precision.
		r_value.type = Variant::FLOAT;
		return true;
	}
	if ((p_type == Variant::STRING && r_value.type == Variant::STRING_NAME) || (p_type == Variant::STRING_NAME && r_value.type == Variant::STRING)) {
		r_value.type = p_type;
		return true;
	}
	return false;
}

static FuzzTypedValue fuzz_typed_default(Variant::Type p_type) {
	FuzzTypedValue v;
	v.type = p_type;
	return v; // 0, 0.0 and empty texts; Nil for untyped.
}

// The natural order where the model knows it: numbers among numbers, texts of one type among
// themselves. Returns false when the pair is outside those.
static bool fuzz_typed_order_known(const FuzzTypedValue &p_a, const FuzzTypedValue &p_b) {
	const bool a_number = p_a.type == Variant::INT || p_a.type == Variant::FLOAT;
	const bool b_number = p_b.type == Variant::INT || p_b.type == Variant::FLOAT;
	return (a_number && b_number) || (p_a.type == Variant::STRING && p_b.type == Variant::STRING);
}

static bool fuzz_typed_less(const FuzzTypedValue &p_a, const FuzzTypedValue &p_b) {
	if (p_a.type == Variant::STRING) {
		return p_a.s < p_b.s; // The texts are ASCII: byte order is code point order.
	}
	const double a = p_a.type == Variant::INT ? double(p_a.i) : p_a.f;
	const double b = p_b.type == Variant::INT ? double(p_b.i) : p_b.f;
	return a < b;
}

/* Report counting. */

static int fuzz_typed_reports = 0;

static void fuzz_typed_count_report(void *p_self, const char *p_function, const char *p_file, int p_line, const char *p_error, const char *p_message, bool p_editor_notify, ErrorHandlerType p_type) {
	fuzz_typed_reports++;
}

// Runs one operation and checks that it made exactly the expected number of reports.
template <typename F>
static void fuzz_typed_reporting(int p_expected_reports, F p_operation) {
	fuzz_typed_reports = 0;
	p_operation();
	fuzz_typed_expect(fuzz_typed_reports == p_expected_reports);
}

/* The array. */

struct FuzzTypedArrayModel {
	Variant::Type type = Variant::NIL;
	bool read_only = false;
	std::vector<FuzzTypedValue> elements;
};

static void fuzz_typed_check_array(const Array &p_array, const FuzzTypedArrayModel &p_model) {
	fuzz_typed_expect(p_array.size() == int(p_model.elements.size()));
	fuzz_typed_expect(p_array.is_read_only() == p_model.read_only);
	for (size_t i = 0; i < p_model.elements.size(); i++) {
		fuzz_typed_expect(fuzz_typed_matches(p_array[int(i)], p_model.elements[i]));
	}
}

static int fuzz_typed_model_find(const FuzzTypedArrayModel &p_model, const FuzzTypedValue &p_value, int p_from) {
	for (int i = p_from; i < int(p_model.elements.size()); i++) {
		if (fuzz_typed_like(p_model.elements[size_t(i)], p_value)) {
			return i;
		}
	}
	return -1;
}

static void fuzz_typed_array_step(FuzzTypedReader &p_reader, Array &p_array, FuzzTypedArrayModel &p_model) {
	std::vector<FuzzTypedValue> &m = p_model.elements;
	const int size = int(m.size());
	const uint8_t op = p_reader.byte() % 16;
	switch (op) {
		case 0:
		case 1: { // push_back, push_front
			FuzzTypedValue v = fuzz_typed_read_value(p_reader);
			const bool ok = !p_model.read_only && fuzz_typed_validate(p_model.type, v);
			fuzz_typed_reporting(ok ? 0 : (p_model.read_only ? 1 : 2), [&] {
				if (op == 0) {
					p_array.push_back(fuzz_typed_to_variant(v));
				} else {
					p_array.push_front(fuzz_typed_to_variant(v));
				}
			});
			if (ok) {
				m.insert(op == 0 ? m.end() : m.begin(), v);
			}
		} break;
		case 2: { // insert
			const int pos = p_reader.range(-1, size + 1);
			const FuzzTypedValue original = fuzz_typed_read_value(p_reader);
			FuzzTypedValue v = original;
			const bool value_ok = fuzz_typed_validate(p_model.type, v);
			Error expected = OK;
			int reports = 0;
			if (p_model.read_only) {
				expected = ERR_LOCKED;
				reports = 1;
			} else if (!value_ok) {
				expected = ERR_INVALID_PARAMETER;
				reports = 2;
			} else if (pos < 0 || pos > size) {
				expected = ERR_INVALID_PARAMETER;
				reports = 1;
			}
			Error err = OK;
			fuzz_typed_reporting(reports, [&] { err = p_array.insert(pos, fuzz_typed_to_variant(original)); });
			fuzz_typed_expect(err == expected);
			if (expected == OK) {
				m.insert(m.begin() + pos, v);
			}
		} break;
		case 3: { // remove_at
			const int pos = p_reader.range(-1, size);
			const bool ok = !p_model.read_only && pos >= 0 && pos < size;
			fuzz_typed_reporting(ok ? 0 : 1, [&] { p_array.remove_at(pos); });
			if (ok) {
				m.erase(m.begin() + pos);
			}
		} break;
		case 4: { // set, inside the array only: outside is a fatal caller error by design
			if (size == 0) {
				break;
			}
			const int pos = p_reader.range(0, size - 1);
			FuzzTypedValue v = fuzz_typed_read_value(p_reader);
			const bool ok = !p_model.read_only && fuzz_typed_validate(p_model.type, v);
			fuzz_typed_reporting(ok ? 0 : (p_model.read_only ? 1 : 2), [&] { p_array.set(pos, fuzz_typed_to_variant(v)); });
			if (ok) {
				m[size_t(pos)] = v;
			}
		} break;
		case 5: { // pop_back, pop_front, pop_at
			const int which = p_reader.range(0, 2);
			const int pos = p_reader.range(-size - 1, size);
			int index = which == 0 ? size - 1 : (which == 1 ? 0 : (pos < 0 ? pos + size : pos));
			const bool ok = !p_model.read_only && size > 0 && index >= 0 && index < size;
			// An empty array pops Nil quietly; only pop_at's bad index and the read-only state report.
			const int reports = p_model.read_only ? 1 : (size > 0 && !ok ? 1 : 0);
			Variant popped;
			fuzz_typed_reporting(reports, [&] { popped = which == 0 ? p_array.pop_back() : (which == 1 ? p_array.pop_front() : p_array.pop_at(pos)); });
			if (ok) {
				fuzz_typed_expect(fuzz_typed_matches(popped, m[size_t(index)]));
				m.erase(m.begin() + index);
			} else {
				fuzz_typed_expect(popped.get_type() == Variant::NIL);
			}
		} break;
		case 6: { // erase: plain equality, first match only
			FuzzTypedValue v = fuzz_typed_read_value(p_reader);
			const bool ok = !p_model.read_only && fuzz_typed_validate(p_model.type, v);
			fuzz_typed_reporting(ok ? 0 : (p_model.read_only ? 1 : 2), [&] { p_array.erase(fuzz_typed_to_variant(v)); });
			if (ok) {
				for (size_t i = 0; i < m.size(); i++) {
					if (fuzz_typed_same(m[i], v)) {
						m.erase(m.begin() + i);
						break;
					}
				}
			}
		} break;
		case 7: { // find, rfind, count, has
			FuzzTypedValue v = fuzz_typed_read_value(p_reader);
			const int from = p_reader.range(-size - 1, size + 1);
			const bool valid = fuzz_typed_validate(p_model.type, v);
			const Variant value = fuzz_typed_to_variant(v);
			// The finds answer an empty array before validating.
			int found = 0;
			fuzz_typed_reporting(valid || size == 0 ? 0 : 2, [&] { found = p_array.find(value, from); });
			fuzz_typed_expect(found == (valid && from >= 0 ? fuzz_typed_model_find(p_model, v, from) : -1));

			int start = from < 0 ? from + size : from;
			if (start < 0 || start >= size) {
				start = size - 1;
			}
			int expected_rfind = -1;
			for (int i = start; valid && i >= 0; i--) {
				if (fuzz_typed_like(m[size_t(i)], v)) {
					expected_rfind = i;
					break;
				}
			}
			fuzz_typed_reporting(valid || size == 0 ? 0 : 2, [&] { found = p_array.rfind(value, from); });
			fuzz_typed_expect(found == expected_rfind);

			int expected_count = 0;
			for (const FuzzTypedValue &e : m) {
				expected_count += (valid && fuzz_typed_like(e, v)) ? 1 : 0;
			}
			fuzz_typed_reporting(valid ? 0 : 2, [&] { found = p_array.count(value); });
			fuzz_typed_expect(found == expected_count);
			bool has = false;
			fuzz_typed_reporting(valid ? 0 : 2, [&] { has = p_array.has(value); });
			fuzz_typed_expect(has == (expected_count > 0));
		} break;
		case 8: { // resize
			const int new_size = p_reader.range(-1, 12);
			const int reports = p_model.read_only || new_size < 0 ? 1 : 0;
			Error err = OK;
			fuzz_typed_reporting(reports, [&] { err = p_array.resize(new_size); });
			fuzz_typed_expect((err == OK) == (reports == 0));
			if (err == OK) {
				m.resize(size_t(new_size), fuzz_typed_default(p_model.type));
			}
		} break;
		case 9: { // fill
			FuzzTypedValue v = fuzz_typed_read_value(p_reader);
			const bool ok = !p_model.read_only && fuzz_typed_validate(p_model.type, v);
			fuzz_typed_reporting(ok ? 0 : (p_model.read_only ? 1 : 2), [&] { p_array.fill(fuzz_typed_to_variant(v)); });
			if (ok) {
				for (FuzzTypedValue &e : m) {
					e = v;
				}
			}
		} break;
		case 10: { // sort: a permutation, in order wherever the model knows the order
			fuzz_typed_reporting(p_model.read_only ? 1 : 0, [&] { p_array.sort(); });
			if (p_model.read_only) {
				break;
			}
			bool known = true;
			for (size_t i = 1; i < m.size(); i++) {
				known = known && fuzz_typed_order_known(m[0], m[i]);
			}
			std::vector<FuzzTypedValue> sorted;
			std::vector<bool> used(m.size(), false);
			for (int i = 0; i < p_array.size(); i++) {
				bool matched = false;
				for (size_t j = 0; j < m.size() && !matched; j++) {
					if (!used[j] && fuzz_typed_matches(p_array[i], m[j])) {
						used[j] = true;
						matched = true;
						sorted.push_back(m[j]);
					}
				}
				fuzz_typed_expect(matched);
			}
			for (size_t i = 1; known && i < sorted.size(); i++) {
				fuzz_typed_expect(!fuzz_typed_less(sorted[i], sorted[i - 1]));
			}
			m = sorted;
			if (known && !m.empty()) {
				// Binary search agrees with a scan on the sorted array.
				FuzzTypedValue v = fuzz_typed_read_value(p_reader);
				if (fuzz_typed_validate(p_model.type, v) && fuzz_typed_order_known(m[0], v)) {
					int before = 0;
					while (before < int(m.size()) && fuzz_typed_less(m[size_t(before)], v)) {
						before++;
					}
					int after = before;
					while (after < int(m.size()) && !fuzz_typed_less(v, m[size_t(after)])) {
						after++;
					}
					fuzz_typed_expect(p_array.bsearch(fuzz_typed_to_variant(v), true) == before);
					fuzz_typed_expect(p_array.bsearch(fuzz_typed_to_variant(v), false) == after);
				}
			}
		} break;
		case 11: { // reverse, clear
			const bool clear = p_reader.byte() & 1;
			fuzz_typed_reporting(p_model.read_only ? 1 : 0, [&] {
				if (clear) {
					p_array.clear();
				} else {
					p_array.reverse();
				}
			});
			if (!p_model.read_only) {
				if (clear) {
					m.clear();
				} else {
					std::reverse(m.begin(), m.end());
				}
			}
		} break;
		case 12: { // duplicate: equal, typed alike, writable and independent
			const Array copy = p_array.duplicate(p_reader.byte() & 1);
			fuzz_typed_expect(copy == p_array && copy.hash() == p_array.hash());
			fuzz_typed_expect(copy.is_same_typed(p_array) && !copy.is_read_only() && !copy.is_same_instance(p_array));
			FuzzTypedArrayModel copy_model = p_model;
			copy_model.read_only = false;
			fuzz_typed_check_array(copy, copy_model);
		} break;
		case 13: { // slice with a non-zero step
			const int begin = p_reader.range(-size - 2, size + 2);
			const int end = p_reader.range(-size - 2, size + 2);
			int step = p_reader.range(-3, 2);
			step = step >= 0 ? step + 1 : step;
			std::vector<FuzzTypedValue> expected;
			const bool empty_quietly = size == 0 || (begin < -size && step < 0) || (begin >= size && step > 0);
			int b = begin < -size ? -size : (begin > size - 1 ? size - 1 : begin);
			b = b < 0 ? b + size : b;
			int e = end < -size - 1 ? -size - 1 : (end > size ? size : end);
			e = e < 0 ? e + size : e;
			const bool refused = !empty_quietly && ((step > 0 && b > e) || (step < 0 && b < e));
			if (!empty_quietly && !refused) {
				for (int i = b; step > 0 ? i < e : i > e; i += step) {
					expected.push_back(m[size_t(i)]);
				}
			}
			Array slice;
			fuzz_typed_reporting(refused ? 1 : 0, [&] { slice = p_array.slice(begin, end, step); });
			FuzzTypedArrayModel slice_model;
			slice_model.type = p_model.type;
			slice_model.elements = expected;
			fuzz_typed_check_array(slice, slice_model);
			fuzz_typed_expect(slice.is_same_typed(p_array));
		} break;
		case 14: { // assign from a shuffled copy of the same type shares without checks
			Array source = p_array.duplicate();
			source.reverse();
			fuzz_typed_reporting(p_model.read_only ? 1 : 0, [&] { p_array.assign(source); });
			if (!p_model.read_only) {
				std::reverse(m.begin(), m.end());
			}
		} break;
		default: { // make read-only, rarely
			if (p_reader.byte() < 16) {
				p_array.make_read_only();
				p_model.read_only = true;
			}
		} break;
	}
	fuzz_typed_check_array(p_array, p_model);
}

/* The dictionary. */

struct FuzzTypedDictionaryModel {
	Variant::Type key_type = Variant::NIL;
	Variant::Type value_type = Variant::NIL;
	bool read_only = false;
	std::vector<std::pair<FuzzTypedValue, FuzzTypedValue>> entries;

	int find(const FuzzTypedValue &p_key) const {
		for (size_t i = 0; i < entries.size(); i++) {
			if (fuzz_typed_like(entries[i].first, p_key)) {
				return int(i);
			}
		}
		return -1;
	}
};

static void fuzz_typed_check_dictionary(const Dictionary &p_dictionary, const FuzzTypedDictionaryModel &p_model) {
	fuzz_typed_expect(p_dictionary.size() == int(p_model.entries.size()));
	fuzz_typed_expect(p_dictionary.is_read_only() == p_model.read_only);
	const Array keys = p_dictionary.keys();
	const Array values = p_dictionary.values();
	fuzz_typed_expect(keys.size() == int(p_model.entries.size()) && values.size() == keys.size());
	const Variant *key = p_dictionary.next(nullptr);
	for (size_t i = 0; i < p_model.entries.size(); i++) {
		fuzz_typed_expect(fuzz_typed_matches(keys[int(i)], p_model.entries[i].first));
		fuzz_typed_expect(fuzz_typed_matches(values[int(i)], p_model.entries[i].second));
		fuzz_typed_expect(key != nullptr && fuzz_typed_matches(*key, p_model.entries[i].first));
		key = p_dictionary.next(key);
	}
	fuzz_typed_expect(key == nullptr);
}

static void fuzz_typed_dictionary_step(FuzzTypedReader &p_reader, Dictionary &p_dictionary, FuzzTypedDictionaryModel &p_model) {
	auto &entries = p_model.entries;
	const uint8_t op = p_reader.byte() % 10;
	switch (op) {
		case 0: { // set
			FuzzTypedValue k = fuzz_typed_read_value(p_reader);
			FuzzTypedValue v = fuzz_typed_read_value(p_reader);
			const bool key_ok = fuzz_typed_validate(p_model.key_type, k);
			const bool value_ok = fuzz_typed_validate(p_model.value_type, v);
			const bool ok = !p_model.read_only && key_ok && value_ok;
			bool result = false;
			fuzz_typed_reporting(ok ? 0 : (p_model.read_only ? 1 : 2), [&] { result = p_dictionary.set(fuzz_typed_to_variant(k), fuzz_typed_to_variant(v)); });
			fuzz_typed_expect(result == ok);
			if (ok) {
				const int at = p_model.find(k);
				if (at >= 0) {
					entries[size_t(at)].second = v; // The key keeps its place and first form.
				} else {
					entries.push_back({ k, v });
				}
			}
		} break;
		case 1: { // get, get_valid, has
			FuzzTypedValue k = fuzz_typed_read_value(p_reader);
			const bool key_ok = fuzz_typed_validate(p_model.key_type, k);
			const int at = key_ok ? p_model.find(k) : -1;
			const Variant key = fuzz_typed_to_variant(k);
			Variant got;
			fuzz_typed_reporting(key_ok ? 0 : 2, [&] { got = p_dictionary.get(key, "fallback"); });
			if (at >= 0) {
				fuzz_typed_expect(fuzz_typed_matches(got, entries[size_t(at)].second));
			} else {
				fuzz_typed_expect(got.get_type() == Variant::STRING);
			}
			bool has = false;
			fuzz_typed_reporting(key_ok ? 0 : 2, [&] { has = p_dictionary.has(key); });
			fuzz_typed_expect(has == (at >= 0));
			const Variant *ptr = p_dictionary.getptr(key);
			fuzz_typed_expect((ptr != nullptr) == (at >= 0));
		} break;
		case 2: { // erase: the key is validated before the read-only state is tested
			FuzzTypedValue k = fuzz_typed_read_value(p_reader);
			const bool key_ok = fuzz_typed_validate(p_model.key_type, k);
			const int at = key_ok ? p_model.find(k) : -1;
			const bool removed = key_ok && !p_model.read_only && at >= 0;
			bool result = false;
			fuzz_typed_reporting(!key_ok ? 2 : (p_model.read_only ? 1 : 0), [&] { result = p_dictionary.erase(fuzz_typed_to_variant(k)); });
			fuzz_typed_expect(result == removed);
			if (removed) {
				entries.erase(entries.begin() + at);
			}
		} break;
		case 3: { // index access may add the key with the value type's default
			FuzzTypedValue k = fuzz_typed_read_value(p_reader);
			const bool key_ok = fuzz_typed_validate(p_model.key_type, k);
			const int at = key_ok ? p_model.find(k) : -1;
			Variant read;
			fuzz_typed_reporting(key_ok ? 0 : 1, [&] { read = p_dictionary[fuzz_typed_to_variant(k)]; });
			if (at >= 0) {
				fuzz_typed_expect(fuzz_typed_matches(read, entries[size_t(at)].second));
			} else {
				fuzz_typed_expect(fuzz_typed_matches(read, fuzz_typed_default(p_model.value_type)));
				if (key_ok && !p_model.read_only) {
					entries.push_back({ k, fuzz_typed_default(p_model.value_type) });
				}
			}
			// A const read never adds.
			const Dictionary &constant = p_dictionary;
			const FuzzTypedValue probe = fuzz_typed_read_value(p_reader);
			FuzzTypedValue probe_key = probe;
			const bool probe_ok = fuzz_typed_validate(p_model.key_type, probe_key);
			fuzz_typed_reporting(probe_ok ? 0 : 1, [&] { (void)constant[fuzz_typed_to_variant(probe)]; });
		} break;
		case 4: { // get_or_add
			FuzzTypedValue k = fuzz_typed_read_value(p_reader);
			FuzzTypedValue v = fuzz_typed_read_value(p_reader);
			const bool key_ok = fuzz_typed_validate(p_model.key_type, k);
			const int at = key_ok ? p_model.find(k) : -1;
			const bool value_ok = fuzz_typed_validate(p_model.value_type, v);
			const int reports = (!key_ok || (at < 0 && !value_ok)) ? 2 : 0;
			Variant got;
			fuzz_typed_reporting(reports, [&] { got = p_dictionary.get_or_add(fuzz_typed_to_variant(k), fuzz_typed_to_variant(v)); });
			if (at >= 0) {
				fuzz_typed_expect(fuzz_typed_matches(got, entries[size_t(at)].second));
			} else if (key_ok && value_ok) {
				fuzz_typed_expect(fuzz_typed_matches(got, v));
				if (!p_model.read_only) {
					entries.push_back({ k, v });
				}
			}
		} break;
		case 5: { // clear
			fuzz_typed_reporting(p_model.read_only ? 1 : 0, [&] { p_dictionary.clear(); });
			if (!p_model.read_only) {
				entries.clear();
			}
		} break;
		case 6: { // sort: stable insertion sort where the model knows the order
			bool known = true;
			for (size_t i = 1; i < entries.size(); i++) {
				known = known && fuzz_typed_order_known(entries[0].first, entries[i].first);
			}
			fuzz_typed_reporting(p_model.read_only ? 1 : 0, [&] { p_dictionary.sort(); });
			if (p_model.read_only) {
				break;
			}
			if (known) {
				std::stable_sort(entries.begin(), entries.end(), [](const auto &p_a, const auto &p_b) { return fuzz_typed_less(p_a.first, p_b.first); });
			} else {
				// Keys the order cannot compare: take the new order, after checking it is one.
				std::vector<std::pair<FuzzTypedValue, FuzzTypedValue>> reordered;
				const Array keys = p_dictionary.keys();
				for (int i = 0; i < keys.size(); i++) {
					bool found = false;
					for (const auto &entry : entries) {
						if (fuzz_typed_matches(keys[i], entry.first)) {
							reordered.push_back(entry);
							found = true;
							break;
						}
					}
					fuzz_typed_expect(found);
				}
				entries = reordered;
			}
		} break;
		case 7: { // duplicate: equal, same hash, independent, writable
			const Dictionary copy = p_dictionary.duplicate(p_reader.byte() & 1);
			fuzz_typed_expect(copy == p_dictionary && copy.hash() == p_dictionary.hash());
			fuzz_typed_expect(copy.is_same_typed(p_dictionary) && !copy.is_read_only() && copy.id() != p_dictionary.id());
			FuzzTypedDictionaryModel copy_model = p_model;
			copy_model.read_only = false;
			fuzz_typed_check_dictionary(copy, copy_model);
		} break;
		case 8: { // find_key
			FuzzTypedValue v = fuzz_typed_read_value(p_reader);
			const bool value_ok = fuzz_typed_validate(p_model.value_type, v);
			Variant key;
			fuzz_typed_reporting(value_ok ? 0 : 2, [&] { key = p_dictionary.find_key(fuzz_typed_to_variant(v)); });
			int expected = -1;
			for (size_t i = 0; value_ok && i < entries.size() && expected < 0; i++) {
				// Value equality: a String value does not match a StringName value here.
				if (fuzz_typed_same(entries[i].second, v)) {
					expected = int(i);
				}
			}
			if (expected >= 0) {
				fuzz_typed_expect(fuzz_typed_matches(key, entries[size_t(expected)].first));
			} else {
				fuzz_typed_expect(key.get_type() == Variant::NIL);
			}
		} break;
		default: { // make read-only, rarely
			if (p_reader.byte() < 16) {
				p_dictionary.make_read_only();
				p_model.read_only = true;
			}
		} break;
	}
	fuzz_typed_check_dictionary(p_dictionary, p_model);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	static ErrorHandlerList handler;
	static const bool handler_added = [] {
		handler.errfunc = &fuzz_typed_count_report;
		add_error_handler(&handler);
		return true;
	}();
	(void)handler_added;

	FuzzTypedReader reader { p_data, p_size };
	FuzzTypedArrayModel array_model;
	array_model.type = fuzz_typed_types[reader.byte() % 5];
	FuzzTypedDictionaryModel dictionary_model;
	dictionary_model.key_type = fuzz_typed_types[reader.byte() % 5];
	dictionary_model.value_type = fuzz_typed_types[reader.byte() % 5];

	Array array;
	array.set_typed(array_model.type, StringName(), Variant());
	Dictionary dictionary;
	dictionary.set_typed(dictionary_model.key_type, StringName(), Variant(), dictionary_model.value_type, StringName(), Variant());

	// Bounded so that one input stays quick.
	for (int steps = 0; steps < 256 && !reader.at_end(); steps++) {
		if (reader.byte() & 1) {
			fuzz_typed_array_step(reader, array, array_model);
		} else {
			fuzz_typed_dictionary_step(reader, dictionary, dictionary_model);
		}
	}
	return 0;
}
