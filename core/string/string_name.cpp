#include "core/string/string_name.h"

#include "core/core_globals.h"
#include "core/os/memory.h"
#include "core/string/print_string.h"
#include "core/variant/variant.h"

#include <cstring>

StringName::_Data *StringName::_table[StringName::STRING_TABLE_LEN] = {};
uint32_t StringName::_record_count = 0;

// A String against a C string read as Latin-1 (each byte one code point), the way names are made
// from C strings. String's own C-string comparison is for ASCII only, and would keep a name made
// from a Latin-1 C string from ever being found again by its own text.
static bool _string_name_latin1_equals(const String &p_str, const char *p_cstr) {
	const char32_t *s = p_str.get_data();
	const uint8_t *c = (const uint8_t *)p_cstr;
	while (*s && *s == *c) {
		s++;
		c++;
	}
	return *s == 0 && *c == 0;
}

/*************************************************************************/
/* The table                                                             */
/*************************************************************************/

void StringName::setup() {
	ERR_FAIL_COND(configured);
	MutexLock lock(mutex);
	// The table is already empty: it starts zeroed and cleanup() unlinks every record.
	_record_count = 0;
	configured = true;
}

void StringName::cleanup() {
	MutexLock lock(mutex);
	const bool verbose = is_print_verbose_enabled();
	uint32_t lost_strings = 0;
	for (uint32_t i = 0; i < STRING_TABLE_LEN; i++) {
		while (_table[i]) {
			_Data *d = _table[i];
			// Static names are held in static storage until exit; any other reference is a leak.
			const uint32_t static_count = d->static_count.load();
			const uint32_t refcount = d->refcount.get();
			if (static_count != refcount) {
				lost_strings++;
				if (verbose) {
					__print_line(vformat("Orphan StringName: %s (static: %d, total: %d)", d->get_name(), static_count, refcount));
				}
			}
			_table[i] = d->next;
			_free_record(d);
		}
	}
	if (lost_strings && verbose) {
		__print_line(vformat("StringName: %d unclaimed string names at exit.", lost_strings));
	}
	configured = false;
}

uint32_t StringName::get_record_count() {
	MutexLock lock(mutex);
	return _record_count;
}

uint32_t StringName::get_empty_hash() {
	static const uint32_t empty_hash = String().hash();
	return empty_hash;
}

StringName::_Data *StringName::_find_or_create(const char *p_cstr, const String *p_str, bool p_cstr_static, uint32_t p_hash, bool p_static) {
	const uint32_t idx = p_hash & STRING_TABLE_MASK;

	MutexLock lock(mutex);
	for (_Data *d = _table[idx]; d; d = d->next) {
		if (d->hash != p_hash) {
			continue;
		}
		bool same;
		if (p_str) {
			same = d->cname ? _string_name_latin1_equals(*p_str, d->cname) : d->name == *p_str;
		} else {
			same = d->cname ? strcmp(d->cname, p_cstr) == 0 : _string_name_latin1_equals(d->name, p_cstr);
		}
		if (!same) {
			continue;
		}
		if (d->refcount.ref()) {
			if (p_static) {
				d->static_count.fetch_add(1);
			}
			return d;
		}
		// Its count already fell to 0: the releaser waits for the lock to unlink it. Newer records
		// sit in front, so no live record for this text follows; make a fresh one beside it.
		break;
	}

	_Data *d = memnew(_Data);
	d->refcount.init();
	d->static_count.store(p_static ? 1 : 0);
	if (p_str) {
		d->name = *p_str;
	} else if (p_cstr_static) {
		d->cname = p_cstr;
	} else {
		d->name = String(p_cstr);
	}
	d->hash = p_hash;
	d->idx = idx;
	d->next = _table[idx];
	if (d->next) {
		d->next->prev = d;
	}
	_table[idx] = d;
	_record_count++;
	return d;
}

void StringName::_free_record(_Data *p_data) {
	memdelete(p_data);
	_record_count--;
}

void StringName::unref() {
	ERR_FAIL_COND(!configured);

	if (_data && _data->refcount.unref()) {
		String leaked_static;
		{
			MutexLock lock(mutex);
			if (CoreGlobals::leak_reporting_enabled && _data->static_count.load() > 0) {
				leaked_static = _data->get_name();
			}
			bool corrupt = false;
			if (_data->prev) {
				_data->prev->next = _data->next;
			} else {
				corrupt = _table[_data->idx] != _data;
				_table[_data->idx] = _data->next;
			}
			if (_data->next) {
				_data->next->prev = _data->prev;
			}
			_free_record(_data);
			if (corrupt) {
				ERR_PRINT("BUG!");
			}
		}
		// Reported outside the table lock: the report takes the global lock, which registration
		// holds while it makes names.
		if (!leaked_static.is_empty()) {
			ERR_PRINT("BUG: Unreferenced static string to 0: " + leaked_static);
		}
	}
	_data = nullptr;
}

void StringName::assign_static_unique_class_name(StringName *p_name, const char *p_text) {
	MutexLock lock(mutex);
	if (!p_name->_data) {
		*p_name = StringName(p_text, true);
	}
}

const StringName &StaticNameCache::_make(const char *p_text) {
	MutexLock lock(StringName::mutex);
	if (!published.load(std::memory_order_relaxed)) {
		StringName::assign_static_unique_class_name(&name, p_text);
		// Asked before the table is set up, the name stays empty and is made on a later call.
		if (!name.is_empty()) {
			published.store(&name, std::memory_order_release);
		}
	}
	return name;
}

/*************************************************************************/
/* Construction and assignment                                           */
/*************************************************************************/

StringName::StringName(const char *p_name, bool p_static) {
	ERR_FAIL_COND(!configured);
	if (!p_name || p_name[0] == 0) {
		return;
	}
	_data = _find_or_create(p_name, nullptr, false, String::hash(p_name), p_static);
}

StringName::StringName(const String &p_name, bool p_static) {
	ERR_FAIL_COND(!configured);
	if (p_name.is_empty()) {
		return;
	}
	_data = _find_or_create(nullptr, &p_name, false, p_name.hash(), p_static);
}

StringName::StringName(const StaticCString &p_static_string, bool p_static) {
	ERR_FAIL_COND(!configured);
	ERR_FAIL_COND(!p_static_string.ptr || !p_static_string.ptr[0]);
	_data = _find_or_create(p_static_string.ptr, nullptr, true, String::hash(p_static_string.ptr), p_static);
}

StringName::StringName(const StringName &p_name) {
	ERR_FAIL_COND(!configured);
	_take(p_name._data);
}

StringName::StringName(StringName &&p_name) {
	ERR_FAIL_COND(!configured);
	_data = p_name._data;
	p_name._data = nullptr;
}

StringName &StringName::operator=(const StringName &p_name) {
	if (_data == p_name._data) {
		return *this;
	}
	unref();
	// After cleanup() the source's record is gone too: take nothing from it.
	if (likely(configured)) {
		_take(p_name._data);
	}
	return *this;
}

StringName &StringName::operator=(StringName &&p_name) {
	if (this == &p_name) {
		return *this;
	}
	unref();
	if (likely(configured)) {
		_data = p_name._data;
		p_name._data = nullptr;
	}
	return *this;
}

StringName _scs_create(const char *p_text, bool p_static) {
	if (!p_text || p_text[0] == 0) {
		return StringName();
	}
	return StringName(StaticCString::create(p_text), p_static);
}

/*************************************************************************/
/* Text                                                                  */
/*************************************************************************/

StringName::operator String() const {
	return _data ? _data->get_name() : String();
}

char32_t StringName::_char_at(const _Data *p_data, int64_t p_index) {
	if (!p_data) {
		return 0;
	}
	return p_data->cname ? (uint8_t)p_data->cname[p_index] : p_data->name.get_data()[p_index];
}

bool StringName::AlphCompare::compare(const StringName &p_a, const StringName &p_b) {
	if (p_a._data == p_b._data) {
		return false;
	}
	// Both texts end in 0, and the walk stops at the first difference, so neither is read past its end.
	for (int64_t i = 0;; i++) {
		const char32_t a = _char_at(p_a._data, i);
		const char32_t b = _char_at(p_b._data, i);
		if (a != b) {
			return a < b;
		}
		if (a == 0) {
			return false;
		}
	}
}

bool StringName::operator==(const String &p_text) const {
	if (!_data) {
		return p_text.is_empty();
	}
	return _data->cname ? _string_name_latin1_equals(p_text, _data->cname) : _data->name == p_text;
}

bool StringName::operator==(const char *p_text) const {
	if (!_data) {
		return !p_text || p_text[0] == 0;
	}
	if (!p_text) {
		return is_empty();
	}
	return _data->cname ? strcmp(_data->cname, p_text) == 0 : _string_name_latin1_equals(_data->name, p_text);
}

bool operator==(const String &p_text, const StringName &p_name) {
	return p_name == p_text;
}

bool operator!=(const String &p_text, const StringName &p_name) {
	return !(p_name == p_text);
}

bool operator==(const char *p_text, const StringName &p_name) {
	return p_name == p_text;
}

bool operator!=(const char *p_text, const StringName &p_name) {
	return !(p_name == p_text);
}
