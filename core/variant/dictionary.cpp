// Dictionary: the shared record and its handles, key and value validation, reading and writing,
// the read-only state, listing in insertion order, sorting, merging, assignment between types,
// duplication, equality and hashing.

#include "core/variant/dictionary.h"

#include "core/templates/hash_map.h"
#include "core/variant/container_type_validate.h"
#include "core/variant/container_walk.h"
#include "core/variant/variant.h"
#include "core/variant/variant_internal.h"

#include <atomic>

// The key comparison of the map: value equality (two NaN floats alike), and a String and a
// StringName with the same text are one key. Keys of one of the common types are compared in
// place; the rest go through the general comparison.
struct DictionaryKeyComparator {
	static _FORCE_INLINE_ bool compare(const Variant &p_lhs, const Variant &p_rhs) {
		const Variant::Type type = p_lhs.get_type();
		if (type == p_rhs.get_type()) {
			switch (type) {
				case Variant::INT:
					return *VariantInternal::get_int(&p_lhs) == *VariantInternal::get_int(&p_rhs);
				case Variant::STRING_NAME:
					return *VariantInternal::get_string_name(&p_lhs) == *VariantInternal::get_string_name(&p_rhs);
				case Variant::STRING:
					return *VariantInternal::get_string(&p_lhs) == *VariantInternal::get_string(&p_rhs);
				default:
					break;
			}
		}
		return StringLikeVariantComparator::compare(p_lhs, p_rhs);
	}
};

// The key hash of the map: the value hash, with the common key types hashed in place. A String and a
// StringName of one text hash alike (a name keeps the hash of its text).
struct DictionaryKeyHasher {
	static _FORCE_INLINE_ uint32_t hash(const Variant &p_key) {
		switch (p_key.get_type()) {
			case Variant::INT:
				return hash_one_uint64(uint64_t(*VariantInternal::get_int(&p_key)));
			case Variant::STRING_NAME:
				return VariantInternal::get_string_name(&p_key)->hash();
			case Variant::STRING:
				return VariantInternal::get_string(&p_key)->hash();
			default:
				return p_key.hash();
		}
	}
};

class DictionaryPrivate {
public:
	// The handles that share the record; the last one to let go frees it.
	SafeRefCount refcount;
	// Null while writable. Once set the dictionary is read-only for good, and reads hand out copies
	// through this one scratch value.
	Variant *read_only = nullptr;
	using Map = HashMap<Variant, Variant, DictionaryKeyHasher, DictionaryKeyComparator>;

	// The entries, iterated in the order in which their keys were first inserted.
	Map variant_map;
	ContainerTypeValidate typed_key;
	ContainerTypeValidate typed_value;
	// What index access hands out for a key the key type refuses; made on first need.
	Variant *fallback_value = nullptr;
	// The entry whose key `next` handed out last. Cleared whenever an entry is freed, so it always
	// names a live entry or none; atomic because reads may run on several threads at once.
	std::atomic<Map::Iterator> iteration_hint;

	DictionaryPrivate() { refcount.init(); }

	// Before any entry is freed.
	_FORCE_INLINE_ void forget_iteration() { iteration_hint.store(Map::Iterator(), std::memory_order_relaxed); }
	~DictionaryPrivate() {
		if (read_only) {
			memdelete(read_only);
		}
		if (fallback_value) {
			memdelete(fallback_value);
		}
	}

	// The value a new entry, or a read of an absent key, starts from.
	_FORCE_INLINE_ Variant value_default() const {
		return typed_value.type == Variant::NIL ? Variant() : container_type_default_value(typed_value.type, false);
	}

	Variant &reset_fallback() {
		if (unlikely(fallback_value == nullptr)) {
			fallback_value = memnew(Variant);
		}
		*fallback_value = value_default();
		return *fallback_value;
	}
};

/* Sharing the record. */

void Dictionary::_ref(const Dictionary &p_from) const {
	DictionaryPrivate *from = p_from._p;
	ERR_FAIL_NULL(from);
	// A record whose count reached 0 is being destroyed and must not be taken again.
	if (!from->refcount.ref()) {
		return;
	}
	if (from == _p) {
		from->refcount.unref(); // The handle already had this record; give the extra count back.
		return;
	}
	if (_p) {
		_unref();
	}
	_p = from;
}

void Dictionary::_unref() const {
	ERR_FAIL_NULL(_p);
	if (_p->refcount.unref()) {
		memdelete(_p);
	}
	_p = nullptr;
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
	if (unlikely(_p == nullptr)) {
		// The source was being destroyed; a handle always has a record, so it gets a new one.
		_p = memnew(DictionaryPrivate);
	}
}

Dictionary::Dictionary(const Dictionary &p_base, uint32_t p_key_type, const StringName &p_key_class_name, const Variant &p_key_script, uint32_t p_value_type, const StringName &p_value_class_name, const Variant &p_value_script) {
	_p = memnew(DictionaryPrivate);
	set_typed(p_key_type, p_key_class_name, p_key_script, p_value_type, p_value_class_name, p_value_script);
	assign(p_base);
}

Dictionary::Dictionary() {
	_p = memnew(DictionaryPrivate);
}

Dictionary::~Dictionary() {
	_unref();
}

uint64_t Dictionary::id() const {
	return uint64_t(uintptr_t(_p));
}

/* Size and listing. */

int Dictionary::size() const {
	return _p->variant_map.size();
}

bool Dictionary::is_empty() const {
	return _p->variant_map.is_empty();
}

void Dictionary::get_key_list(List<Variant> *p_keys) const {
	for (const KeyValue<Variant, Variant> &E : _p->variant_map) {
		p_keys->push_back(E.key);
	}
}

// The entry at a position of the order, or null outside it. Walks the order: linear.
static const KeyValue<Variant, Variant> *dictionary_entry_at(const DictionaryPrivate *p_record, int p_index) {
	if (p_index < 0 || p_index >= int(p_record->variant_map.size())) {
		return nullptr;
	}
	int index = 0;
	for (const KeyValue<Variant, Variant> &E : p_record->variant_map) {
		if (index == p_index) {
			return &E;
		}
		index++;
	}
	return nullptr;
}

Variant Dictionary::get_key_at_index(int p_index) const {
	const KeyValue<Variant, Variant> *entry = dictionary_entry_at(_p, p_index);
	return entry ? entry->key : Variant();
}

Variant Dictionary::get_value_at_index(int p_index) const {
	const KeyValue<Variant, Variant> *entry = dictionary_entry_at(_p, p_index);
	return entry ? entry->value : Variant();
}

// The keys or the values in order, in a new array typed like them.
static Array dictionary_list(const DictionaryPrivate *p_record, bool p_keys) {
	const ContainerTypeValidate &typed = p_keys ? p_record->typed_key : p_record->typed_value;
	Array varr;
	if (typed.type != Variant::NIL) {
		varr.set_typed(typed.type, typed.class_name, Variant(typed.script));
	}
	if (p_record->variant_map.is_empty()) {
		return varr;
	}
	varr.resize(p_record->variant_map.size());
	int i = 0;
	for (const KeyValue<Variant, Variant> &E : p_record->variant_map) {
		varr[i] = p_keys ? E.key : E.value;
		i++;
	}
	return varr;
}

Array Dictionary::keys() const {
	return dictionary_list(_p, true);
}

Array Dictionary::values() const {
	return dictionary_list(_p, false);
}

const Variant *Dictionary::next(const Variant *p_key) const {
	using MapIterator = DictionaryPrivate::Map::Iterator;
	MapIterator E;
	if (p_key == nullptr) {
		E = _p->variant_map.begin();
	} else {
		// Walking the order hands back the key it gave last: its entry is then known without a lookup.
		const MapIterator last = _p->iteration_hint.load(std::memory_order_relaxed);
		if (last && &last->key == p_key) {
			E = last;
		} else if (likely(_p->typed_key.type == Variant::NIL)) {
			E = _p->variant_map.find(*p_key);
		} else {
			Variant key = *p_key;
			ERR_FAIL_COND_V(!_p->typed_key.validate(key, "next"), nullptr);
			E = _p->variant_map.find(key);
		}
		if (!E) {
			return nullptr;
		}
		++E;
	}
	if (!E) {
		return nullptr;
	}
	_p->iteration_hint.store(E, std::memory_order_relaxed);
	return &E->key;
}

Variant Dictionary::find_key(const Variant &p_value) const {
	Variant value = p_value;
	ERR_FAIL_COND_V(!_p->typed_value.validate(value, "find_key"), Variant());
	for (const KeyValue<Variant, Variant> &E : _p->variant_map) {
		if (E.value == value) {
			return E.key;
		}
	}
	return Variant();
}

/* Reading. */

// Index access once the key has passed the key type: a copy on a read-only dictionary, else the
// stored value, added with the value type's default when absent.
static Variant &dictionary_index(DictionaryPrivate *p_record, const Variant &p_key) {
	if (unlikely(p_record->read_only)) {
		// Nothing is added: a read hands out a copy, and writes through it never reach the entries.
		if (const Variant *found = p_record->variant_map.getptr(p_key)) {
			*p_record->read_only = *found;
		} else {
			*p_record->read_only = p_record->value_default();
		}
		return *p_record->read_only;
	}
	if (Variant *found = p_record->variant_map.getptr(p_key)) {
		return *found;
	}
	auto E = p_record->variant_map.insert(p_key, p_record->value_default());
	if (unlikely(!E)) {
		// The map has refused to grow past its largest table (and said so): no entry to hand out.
		return p_record->reset_fallback();
	}
	return E->value;
}

Variant &Dictionary::operator[](const Variant &p_key) {
	if (likely(_p->typed_key.type == Variant::NIL)) {
		return dictionary_index(_p, p_key); // Every key passes unchanged: no copy needed.
	}
	Variant key = p_key;
	if (unlikely(!_p->typed_key.validate(key, "use `operator[]`"))) {
		// A write through this reference lands in the scratch value and is lost at the next reset.
		return _p->reset_fallback();
	}
	return dictionary_index(_p, key);
}

// A lookup in a dictionary typed by its keys: the key is first converted to the key type, and r_valid
// tells whether it could be. Out of line, so that the lookups of untyped dictionaries, which only
// call it, need no stack frame for a converted key.
static _NO_INLINE_ Variant *dictionary_find_typed_key(DictionaryPrivate *p_record, const Variant &p_key, const char *p_operation, bool &r_valid) {
	Variant key = p_key;
	r_valid = p_record->typed_key.validate(key, p_operation);
	return r_valid ? p_record->variant_map.getptr(key) : nullptr;
}

const Variant &Dictionary::operator[](const Variant &p_key) const {
	// A const read never adds an entry: an absent key reads as Nil, on any dictionary.
	static const Variant absent;
	const Variant *found;
	if (likely(_p->typed_key.type == Variant::NIL)) {
		found = _p->variant_map.getptr(p_key);
	} else {
		bool valid = false;
		found = dictionary_find_typed_key(_p, p_key, "use `operator[]`", valid);
		if (unlikely(!valid)) {
			return _p->reset_fallback();
		}
	}
	return found ? *found : absent;
}

const Variant *Dictionary::getptr(const Variant &p_key) const {
	if (likely(_p->typed_key.type == Variant::NIL)) {
		return _p->variant_map.getptr(p_key);
	}
	bool valid = false;
	return dictionary_find_typed_key(_p, p_key, "getptr", valid);
}

Variant *Dictionary::getptr(const Variant &p_key) {
	Variant *found;
	if (likely(_p->typed_key.type == Variant::NIL)) {
		found = _p->variant_map.getptr(p_key);
	} else {
		bool valid = false;
		found = dictionary_find_typed_key(_p, p_key, "getptr", valid);
	}
	if (unlikely(found && _p->read_only)) {
		*_p->read_only = *found;
		return _p->read_only;
	}
	return found;
}

Variant Dictionary::get_valid(const Variant &p_key) const {
	Variant key = p_key;
	ERR_FAIL_COND_V(!_p->typed_key.validate(key, "get_valid"), Variant());
	const Variant *found = _p->variant_map.getptr(key);
	return found ? *found : Variant();
}

Variant Dictionary::get(const Variant &p_key, const Variant &p_default) const {
	if (likely(_p->typed_key.type == Variant::NIL)) {
		const Variant *found = _p->variant_map.getptr(p_key);
		return found ? *found : p_default;
	}
	Variant key = p_key;
	ERR_FAIL_COND_V(!_p->typed_key.validate(key, "get"), p_default);
	const Variant *found = _p->variant_map.getptr(key);
	return found ? *found : p_default;
}

Variant Dictionary::get_or_add(const Variant &p_key, const Variant &p_default) {
	Variant key = p_key;
	ERR_FAIL_COND_V(!_p->typed_key.validate(key, "get"), p_default);
	if (const Variant *found = getptr(key)) {
		return *found;
	}
	Variant value = p_default;
	ERR_FAIL_COND_V(!_p->typed_value.validate(value, "add"), value);
	// On a read-only dictionary this lands in the scratch value: nothing is added.
	operator[](key) = value;
	return value;
}

bool Dictionary::has(const Variant &p_key) const {
	if (likely(_p->typed_key.type == Variant::NIL)) {
		return _p->variant_map.has(p_key);
	}
	Variant key = p_key;
	ERR_FAIL_COND_V(!_p->typed_key.validate(key, "use 'has'"), false);
	return _p->variant_map.has(key);
}

bool Dictionary::has_all(const Array &p_keys) const {
	for (int i = 0; i < p_keys.size(); i++) {
		Variant key = p_keys[i];
		ERR_FAIL_COND_V(!_p->typed_key.validate(key, "use 'has_all'"), false);
		if (!has(key)) {
			return false;
		}
	}
	return true;
}

/* Writing. */

bool Dictionary::set(const Variant &p_key, const Variant &p_value) {
	ERR_FAIL_COND_V_MSG(_p->read_only, false, "Dictionary is in read-only state.");
	if (likely(_p->typed_key.type == Variant::NIL && _p->typed_value.type == Variant::NIL)) {
		return bool(_p->variant_map.insert(p_key, p_value));
	}
	Variant key = p_key;
	ERR_FAIL_COND_V(!_p->typed_key.validate(key, "set"), false);
	Variant value = p_value;
	ERR_FAIL_COND_V(!_p->typed_value.validate(value, "set"), false);
	// An existing key keeps its place and the form in which it was first inserted.
	return bool(_p->variant_map.insert(key, std::move(value)));
}

bool Dictionary::erase(const Variant &p_key) {
	if (likely(_p->typed_key.type == Variant::NIL)) {
		ERR_FAIL_COND_V_MSG(_p->read_only, false, "Dictionary is in read-only state.");
		_p->forget_iteration();
		return _p->variant_map.erase(p_key);
	}
	Variant key = p_key;
	ERR_FAIL_COND_V(!_p->typed_key.validate(key, "erase"), false);
	ERR_FAIL_COND_V_MSG(_p->read_only, false, "Dictionary is in read-only state.");
	_p->forget_iteration();
	return _p->variant_map.erase(key);
}

void Dictionary::clear() {
	ERR_FAIL_COND_MSG(_p->read_only, "Dictionary is in read-only state.");
	_p->forget_iteration();
	_p->variant_map.clear();
}

// The key order of `sort`: the value less-than, and "not less" for pairs it cannot compare.
bool _hashmap_variant_less_than(const Variant &p_left, const Variant &p_right) {
	bool valid = false;
	Variant res;
	Variant::evaluate(Variant::OP_LESS, p_left, p_right, res, valid);
	if (!valid) {
		return false;
	}
	return res.booleanize();
}

struct DictionaryKeyLess {
	_FORCE_INLINE_ bool operator()(const Variant &p_left, const Variant &p_right) const {
		return _hashmap_variant_less_than(p_left, p_right);
	}
};

void Dictionary::sort() {
	ERR_FAIL_COND_MSG(_p->read_only, "Dictionary is in read-only state.");
	_p->variant_map.sort_by_key_stable(DictionaryKeyLess());
}

void Dictionary::merge(const Dictionary &p_dictionary, bool p_overwrite) {
	ERR_FAIL_COND_MSG(_p->read_only, "Dictionary is in read-only state.");
	// Walking a share of the other's record keeps it alive even when it is this dictionary.
	const Dictionary other = p_dictionary;
	for (const KeyValue<Variant, Variant> &E : other._p->variant_map) {
		Variant key = E.key;
		Variant value = E.value;
		ERR_FAIL_COND(!_p->typed_key.validate(key, "merge"));
		ERR_FAIL_COND(!_p->typed_value.validate(value, "merge"));
		if (p_overwrite || !_p->variant_map.has(key)) {
			operator[](key) = value;
		}
	}
}

Dictionary Dictionary::merged(const Dictionary &p_dictionary, bool p_overwrite) const {
	Dictionary ret = duplicate();
	ret.merge(p_dictionary, p_overwrite);
	return ret;
}

/* Typing and assignment. */

void Dictionary::set_typed(const ContainerType &p_key_type, const ContainerType &p_value_type) {
	set_typed(p_key_type.builtin_type, p_key_type.class_name, Variant(p_key_type.script), p_value_type.builtin_type, p_value_type.class_name, Variant(p_value_type.script));
}

void Dictionary::set_typed(uint32_t p_key_type, const StringName &p_key_class_name, const Variant &p_key_script, uint32_t p_value_type, const StringName &p_value_class_name, const Variant &p_value_script) {
	ERR_FAIL_COND_MSG(_p->read_only, "Dictionary is in read-only state.");
	ERR_FAIL_COND_MSG(_p->variant_map.size() > 0, "Type can only be set when dictionary is empty.");
	ERR_FAIL_COND_MSG(_p->refcount.get() > 1, "Type can only be set when dictionary has no more than one user.");
	ERR_FAIL_COND_MSG(_p->typed_key.type != Variant::NIL || _p->typed_value.type != Variant::NIL, "Type can only be set once.");
	ERR_FAIL_COND_MSG((p_key_class_name != StringName() && p_key_type != Variant::OBJECT) || (p_value_class_name != StringName() && p_value_type != Variant::OBJECT), "Class names can only be set for type OBJECT.");
	// A value that holds no Script (or a freed one) counts as no script.
	const Ref<Script> key_script = p_key_script;
	ERR_FAIL_COND_MSG(key_script.is_valid() && p_key_class_name == StringName(), "Script class can only be set together with base class name.");
	const Ref<Script> value_script = p_value_script;
	ERR_FAIL_COND_MSG(value_script.is_valid() && p_value_class_name == StringName(), "Script class can only be set together with base class name.");
	// Type numbers come from scripts and files; one past the last type would index the type tables.
	ERR_FAIL_UNSIGNED_INDEX(p_key_type, uint32_t(Variant::VARIANT_MAX));
	ERR_FAIL_UNSIGNED_INDEX(p_value_type, uint32_t(Variant::VARIANT_MAX));

	_p->typed_key.type = Variant::Type(p_key_type);
	_p->typed_key.class_name = p_key_class_name;
	_p->typed_key.script = key_script;
	_p->typed_key.where = "TypedDictionary.Key";

	_p->typed_value.type = Variant::Type(p_value_type);
	_p->typed_value.class_name = p_value_class_name;
	_p->typed_value.script = value_script;
	_p->typed_value.where = "TypedDictionary.Value";
}

bool Dictionary::is_typed() const {
	return is_typed_key() || is_typed_value();
}

bool Dictionary::is_typed_key() const {
	return _p->typed_key.type != Variant::NIL;
}

bool Dictionary::is_typed_value() const {
	return _p->typed_value.type != Variant::NIL;
}

bool Dictionary::is_same_typed(const Dictionary &p_other) const {
	return is_same_typed_key(p_other) && is_same_typed_value(p_other);
}

bool Dictionary::is_same_typed_key(const Dictionary &p_other) const {
	return _p->typed_key == p_other._p->typed_key;
}

bool Dictionary::is_same_typed_value(const Dictionary &p_other) const {
	return _p->typed_value == p_other._p->typed_value;
}

ContainerType Dictionary::get_key_type() const {
	return _p->typed_key.get_container_type();
}

ContainerType Dictionary::get_value_type() const {
	return _p->typed_value.get_container_type();
}

uint32_t Dictionary::get_typed_key_builtin() const {
	return _p->typed_key.type;
}

uint32_t Dictionary::get_typed_value_builtin() const {
	return _p->typed_value.type;
}

StringName Dictionary::get_typed_key_class_name() const {
	return _p->typed_key.class_name;
}

StringName Dictionary::get_typed_value_class_name() const {
	return _p->typed_value.class_name;
}

// Nil when no script is required.
static Variant dictionary_typed_script(const ContainerTypeValidate &p_typed) {
	if (p_typed.script.is_null()) {
		return Variant();
	}
	return Variant(p_typed.script);
}

Variant Dictionary::get_typed_key_script() const {
	return dictionary_typed_script(_p->typed_key);
}

Variant Dictionary::get_typed_value_script() const {
	return dictionary_typed_script(_p->typed_value);
}

// Which stage of an assignment converts: the keys or the values.
struct DictionaryAssignStage {
	const ContainerTypeValidate &typed;
	const ContainerTypeValidate &typed_src;
	bool keys;
};

// Two forms of the refusal exist; the one for types that do not convert closes its quotation
// after the full stop. Callers match both texts, so both stay as they are.
static String dictionary_assign_cannot_message(const DictionaryPrivate *p_from, const DictionaryPrivate *p_to, bool p_unconvertible_form = false) {
	return "Cannot assign contents of \"Dictionary[" + Variant::get_type_name(p_from->typed_key.type) + ", " + Variant::get_type_name(p_from->typed_value.type) + "]\" to \"Dictionary[" + Variant::get_type_name(p_to->typed_key.type) + ", " + Variant::get_type_name(p_to->typed_value.type) + (p_unconvertible_form ? "].\"" : "]\".");
}

// The message for one key or value that cannot be converted; a value names its (converted) key.
static String dictionary_assign_convert_message(const DictionaryAssignStage &p_stage, const Variant *p_key, Variant::Type p_from) {
	if (p_stage.keys) {
		return "Unable to convert key from \"" + Variant::get_type_name(p_from) + "\" to \"" + Variant::get_type_name(p_stage.typed.type) + "\".";
	}
	return "Unable to convert value at key \"" + p_key->stringify() + "\" from \"" + Variant::get_type_name(p_from) + "\" to \"" + Variant::get_type_name(p_stage.typed.type) + "\".";
}

// Fills r_converted with the source's keys (or values) as this dictionary's type takes them; false
// after a report when one of them, or the whole type, cannot be taken. p_keys gives the converted
// keys to name in value messages.
static bool dictionary_assign_convert(const DictionaryAssignStage &p_stage, const DictionaryPrivate *p_from, const DictionaryPrivate *p_to, const LocalVector<const Variant *> &p_source, const LocalVector<Variant> &p_keys, LocalVector<Variant> &r_converted) {
	const ContainerTypeValidate &typed = p_stage.typed;
	const ContainerTypeValidate &typed_src = p_stage.typed_src;
	const uint32_t count = p_source.size();
	r_converted.resize(count);

	if (typed == typed_src || typed.type == Variant::NIL || (typed_src.type == Variant::OBJECT && typed.type == Variant::OBJECT && typed.can_reference(typed_src))) {
		for (uint32_t i = 0; i < count; i++) {
			r_converted[i] = *p_source[i];
		}
		return true;
	}

	const bool check_objects = (typed_src.type == Variant::NIL && typed.type == Variant::OBJECT) || (typed_src.type == Variant::OBJECT && typed.type == Variant::OBJECT && typed_src.can_reference(typed));
	if (check_objects) {
		for (uint32_t i = 0; i < count; i++) {
			const Variant &element = *p_source[i];
			if (element.get_type() != Variant::NIL && (element.get_type() != Variant::OBJECT || !typed.validate_object(element, "assign"))) {
				ERR_FAIL_V_MSG(false, dictionary_assign_convert_message(p_stage, p_keys.is_empty() ? nullptr : &p_keys[i], element.get_type()));
			}
			r_converted[i] = element;
		}
		return true;
	}

	if (typed_src.type == Variant::OBJECT || typed.type == Variant::OBJECT) {
		// Objects never convert to other types, nor other types to objects.
		ERR_FAIL_V_MSG(false, dictionary_assign_cannot_message(p_from, p_to));
	}

	if (typed_src.type != Variant::NIL && !Variant::can_convert_strict(typed_src.type, typed.type)) {
		ERR_FAIL_V_MSG(false, dictionary_assign_cannot_message(p_from, p_to, true));
	}

	for (uint32_t i = 0; i < count; i++) {
		const Variant *element = p_source[i];
		if (element->get_type() == typed.type) {
			r_converted[i] = *element;
			continue;
		}
		if (typed_src.type == Variant::NIL && !Variant::can_convert_strict(element->get_type(), typed.type)) {
			ERR_FAIL_V_MSG(false, dictionary_assign_convert_message(p_stage, p_keys.is_empty() ? nullptr : &p_keys[i], element->get_type()));
		}
		Callable::CallError ce;
		Variant::construct(typed.type, r_converted[i], &element, 1, ce);
		ERR_FAIL_COND_V_MSG(ce.error, false, dictionary_assign_convert_message(p_stage, p_keys.is_empty() ? nullptr : &p_keys[i], element->get_type()));
	}
	return true;
}

void Dictionary::assign(const Dictionary &p_dictionary) {
	// Replacing the entries is a change like any other: a read-only dictionary keeps what it holds.
	ERR_FAIL_COND_MSG(_p->read_only, "Dictionary is in read-only state.");
	if (p_dictionary._p == _p) {
		return; // Already holds exactly those entries.
	}

	const DictionaryPrivate *from = p_dictionary._p;
	const bool keys_as_they_are = _p->typed_key == from->typed_key || _p->typed_key.type == Variant::NIL || (from->typed_key.type == Variant::OBJECT && _p->typed_key.type == Variant::OBJECT && _p->typed_key.can_reference(from->typed_key));
	const bool values_as_they_are = _p->typed_value == from->typed_value || _p->typed_value.type == Variant::NIL || (from->typed_value.type == Variant::OBJECT && _p->typed_value.type == Variant::OBJECT && _p->typed_value.can_reference(from->typed_value));

	if (keys_as_they_are && values_as_they_are) {
		_p->forget_iteration();
		_p->variant_map.clear();
		_p->variant_map.reserve(from->variant_map.get_capacity());
		for (const KeyValue<Variant, Variant> &E : from->variant_map) {
			_p->variant_map.insert(E.key, E.value);
		}
		return;
	}

	// Built aside: any refusal leaves this dictionary as it was.
	const uint32_t count = from->variant_map.size();
	LocalVector<const Variant *> source_keys;
	LocalVector<const Variant *> source_values;
	source_keys.reserve(count);
	source_values.reserve(count);
	for (const KeyValue<Variant, Variant> &E : from->variant_map) {
		source_keys.push_back(&E.key);
		source_values.push_back(&E.value);
	}

	LocalVector<Variant> keys;
	LocalVector<Variant> values;
	const LocalVector<Variant> no_keys;
	if (!dictionary_assign_convert({ _p->typed_key, from->typed_key, true }, from, _p, source_keys, no_keys, keys)) {
		return;
	}
	if (!dictionary_assign_convert({ _p->typed_value, from->typed_value, false }, from, _p, source_values, keys, values)) {
		return;
	}

	DictionaryPrivate::Map variant_map(count);
	for (uint32_t i = 0; i < count; i++) {
		// Keys that convert to the same key: the later value wins, the first position stays.
		variant_map.insert(keys[i], values[i]);
	}
	_p->forget_iteration();
	_p->variant_map = std::move(variant_map);
}

/* Read-only state. */

void Dictionary::make_read_only() {
	if (_p->read_only == nullptr) {
		_p->read_only = memnew(Variant);
	}
}

bool Dictionary::is_read_only() const {
	return _p->read_only != nullptr;
}

/* Duplication, equality and hashing. */

Dictionary Dictionary::duplicate(bool p_deep) const {
	return recursive_duplicate(p_deep, 0);
}

Dictionary Dictionary::recursive_duplicate(bool p_deep, int recursion_count) const {
	Dictionary n;
	n._p->typed_key = _p->typed_key;
	n._p->typed_value = _p->typed_value;

	if (recursion_count > CONTAINER_MAX_RECURSION) {
		ERR_PRINT("Max recursion reached");
		return n;
	}

	if (!p_deep) {
		n._p->variant_map.reserve(_p->variant_map.size());
		for (const KeyValue<Variant, Variant> &E : _p->variant_map) {
			n._p->variant_map.insert(E.key, E.value);
		}
		return n;
	}

	ContainerWalk walk(ContainerWalk::KIND_DUPLICATE, _p, nullptr, recursion_count);
	if (const Variant *remembered = walk.get_remembered()) {
		return *remembered;
	}
	// A share of the record keeps the entries in place while they are duplicated.
	const Dictionary source = *this;
	recursion_count++;
	for (const KeyValue<Variant, Variant> &E : source._p->variant_map) {
		Variant value = E.value.recursive_duplicate(true, recursion_count);
		Variant key = E.key.recursive_duplicate(true, recursion_count);
		n._p->variant_map.insert(key, std::move(value));
	}
	walk.remember(n);
	return n;
}

bool Dictionary::operator==(const Dictionary &p_dictionary) const {
	return recursive_equal(p_dictionary, 0);
}

bool Dictionary::operator!=(const Dictionary &p_dictionary) const {
	return !recursive_equal(p_dictionary, 0);
}

bool Dictionary::recursive_equal(const Dictionary &p_dictionary, int recursion_count) const {
	if (_p == p_dictionary._p) {
		return true;
	}
	if (_p->variant_map.size() != p_dictionary._p->variant_map.size()) {
		return false;
	}
	if (recursion_count > CONTAINER_MAX_RECURSION) {
		ERR_PRINT("Max recursion reached");
		return true;
	}

	ContainerWalk walk(ContainerWalk::KIND_EQUAL, _p, p_dictionary._p, recursion_count);
	if (const Variant *remembered = walk.get_remembered()) {
		return *remembered;
	}
	bool equal = true;
	recursion_count++;
	for (const KeyValue<Variant, Variant> &this_E : _p->variant_map) {
		const Variant *other_value = p_dictionary._p->variant_map.getptr(this_E.key);
		if (other_value == nullptr || !this_E.value.hash_compare(*other_value, recursion_count, false)) {
			equal = false;
			break;
		}
	}
	walk.remember(equal);
	return equal;
}

static_assert(hash_murmur3_one_32(Variant::DICTIONARY) == 393116525, "The hash of a dictionary starts from its type number.");

uint32_t Dictionary::hash() const {
	return recursive_hash(0);
}

uint32_t Dictionary::recursive_hash(int recursion_count) const {
	if (recursion_count > CONTAINER_MAX_RECURSION) {
		ERR_PRINT("Max recursion reached");
		return 0;
	}

	ContainerWalk walk(ContainerWalk::KIND_HASH, _p, nullptr, recursion_count);
	if (const Variant *remembered = walk.get_remembered()) {
		return uint32_t(int64_t(*remembered));
	}
	// Each entry hashes on its own and the entry hashes are added up, so the result does not depend
	// on the order of the entries: equal dictionaries (equality ignores the order) hash alike, as a
	// dictionary used as a key needs.
	const uint32_t h = hash_murmur3_one_32(Variant::DICTIONARY);
	uint32_t entries = 0;
	recursion_count++;
	for (const KeyValue<Variant, Variant> &E : _p->variant_map) {
		uint32_t entry = hash_murmur3_one_32(E.key.recursive_hash(recursion_count), h);
		entry = hash_murmur3_one_32(E.value.recursive_hash(recursion_count), entry);
		entries += hash_fmix32(entry);
	}
	const uint32_t result = hash_fmix32(h + entries);
	walk.remember(int64_t(result));
	return result;
}
