#include "core/string/node_path.h"

#include "core/os/memory.h"

#include <algorithm>

/*************************************************************************/
/* Sharing                                                               */
/*************************************************************************/

void NodePath::_unref() {
	if (data && data->refcount.unref()) {
		memdelete(data);
	}
	data = nullptr;
}

void NodePath::_take(const NodePath &p_path) {
	// A record whose count already fell to 0 is being destroyed: the copy stays empty.
	if (p_path.data && p_path.data->refcount.ref()) {
		data = p_path.data;
	}
}

void NodePath::_make_private() {
	if (!data || data->refcount.get() == 1) {
		return;
	}
	Data *own = memnew(Data);
	own->refcount.init();
	own->path = data->path;
	own->subpath = data->subpath;
	own->absolute = data->absolute;
	_unref();
	data = own;
}

void NodePath::_clear_caches() {
	data->hash_cache_valid.store(false, std::memory_order_relaxed);
	data->concatenated_path = StringName();
	data->concatenated_subpath = StringName();
}

NodePath::NodePath(const NodePath &p_path) {
	_take(p_path);
}

NodePath &NodePath::operator=(const NodePath &p_path) {
	if (this == &p_path) {
		return *this;
	}
	_unref();
	_take(p_path);
	return *this;
}

NodePath &NodePath::operator=(NodePath &&p_path) {
	if (this == &p_path) {
		return *this;
	}
	_unref();
	data = p_path.data;
	p_path.data = nullptr;
	return *this;
}

NodePath::~NodePath() {
	_unref();
}

/*************************************************************************/
/* Construction                                                          */
/*************************************************************************/

NodePath::NodePath(const Vector<StringName> &p_path, bool p_absolute) {
	if (p_path.is_empty() && !p_absolute) {
		return;
	}
	data = memnew(Data);
	data->refcount.init();
	data->absolute = p_absolute;
	data->path = p_path;
}

NodePath::NodePath(const Vector<StringName> &p_path, const Vector<StringName> &p_subpath, bool p_absolute) {
	if (p_path.is_empty() && p_subpath.is_empty() && !p_absolute) {
		return;
	}
	data = memnew(Data);
	data->refcount.init();
	data->absolute = p_absolute;
	data->path = p_path;
	data->subpath = p_subpath;
}

NodePath::NodePath(const String &p_path) {
	if (p_path.is_empty()) {
		return;
	}
	const char32_t *text = p_path.get_data();
	const int64_t len = p_path.length();
	const bool absolute = text[0] == '/';

	// Subnames: everything after the first ":", split at each further ":". Only a trailing ":" may
	// leave an empty subname, and it is dropped.
	int64_t node_end = len;
	Vector<StringName> subpath;
	for (int64_t i = 0; i < len; i++) {
		if (text[i] != ':') {
			continue;
		}
		node_end = i;
		int64_t from = i + 1;
		for (int64_t j = from; j <= len; j++) {
			if (j < len && text[j] != ':') {
				continue;
			}
			if (j == from) {
				if (j == len) {
					break;
				}
				ERR_FAIL_MSG("Invalid NodePath '" + p_path + "'.");
			}
			String subname;
			subname.copy_from_unchecked(text + from, j - from);
			subpath.push_back(StringName(subname));
			from = j + 1;
		}
		break;
	}

	// Names: runs of characters other than "/"; repeated and trailing slashes add nothing.
	const int64_t names_from = absolute ? 1 : 0;
	int64_t name_count = 0;
	for (int64_t i = names_from; i < node_end; i++) {
		if (text[i] != '/' && (i == names_from || text[i - 1] == '/')) {
			name_count++;
		}
	}

	if (name_count == 0 && !absolute && subpath.is_empty()) {
		return;
	}

	data = memnew(Data);
	data->refcount.init();
	data->absolute = absolute;
	data->subpath = subpath;
	if (name_count == 0) {
		return;
	}

	data->path.resize(name_count);
	StringName *names = data->path.ptrw();
	int64_t filled = 0;
	int64_t i = names_from;
	while (i < node_end) {
		if (text[i] == '/') {
			i++;
			continue;
		}
		const int64_t from = i;
		while (i < node_end && text[i] != '/') {
			i++;
		}
		String name;
		name.copy_from_unchecked(text + from, i - from);
		names[filled++] = StringName(name);
	}
}

/*************************************************************************/
/* Queries                                                               */
/*************************************************************************/

int NodePath::get_name_count() const {
	return data ? (int)data->path.size() : 0;
}

StringName NodePath::get_name(int p_idx) const {
	ERR_FAIL_NULL_V(data, StringName());
	ERR_FAIL_INDEX_V(p_idx, data->path.size(), StringName());
	return data->path[p_idx];
}

int NodePath::get_subname_count() const {
	return data ? (int)data->subpath.size() : 0;
}

StringName NodePath::get_subname(int p_idx) const {
	ERR_FAIL_NULL_V(data, StringName());
	ERR_FAIL_INDEX_V(p_idx, data->subpath.size(), StringName());
	return data->subpath[p_idx];
}

Vector<StringName> NodePath::get_names() const {
	return data ? data->path : Vector<StringName>();
}

Vector<StringName> NodePath::get_subnames() const {
	return data ? data->subpath : Vector<StringName>();
}

String NodePath::_join(const Vector<StringName> &p_names, char32_t p_separator) {
	String joined;
	for (int64_t i = 0; i < p_names.size(); i++) {
		if (i > 0) {
			joined += p_separator;
		}
		joined += String(p_names[i]);
	}
	return joined;
}

StringName NodePath::_concatenated(StringName &r_cache, const Vector<StringName> &p_names, char32_t p_separator) const {
	data->concatenated_lock.lock();
	StringName cached = r_cache;
	data->concatenated_lock.unlock();
	if (!cached.is_empty()) {
		return cached;
	}
	// The name is made with the lock released, since interning takes the name table's lock and may
	// report. Threads that race here make the same name; the first one stored is kept.
	const StringName joined(_join(p_names, p_separator));
	data->concatenated_lock.lock();
	if (r_cache.is_empty()) {
		r_cache = joined;
	}
	cached = r_cache;
	data->concatenated_lock.unlock();
	return cached;
}

StringName NodePath::get_concatenated_names() const {
	ERR_FAIL_NULL_V(data, StringName());
	return _concatenated(data->concatenated_path, data->path, '/');
}

StringName NodePath::get_concatenated_subnames() const {
	ERR_FAIL_NULL_V(data, StringName());
	return _concatenated(data->concatenated_subpath, data->subpath, ':');
}

NodePath::operator String() const {
	if (!data) {
		return String();
	}
	String ret;
	if (data->absolute) {
		ret = "/";
	}
	ret += _join(data->path, '/');
	for (const StringName &subname : data->subpath) {
		ret += ':';
		ret += String(subname);
	}
	return ret;
}

bool NodePath::operator==(const NodePath &p_path) const {
	if (data == p_path.data) {
		return true;
	}
	if (!data || !p_path.data) {
		return false;
	}
	if (data->absolute != p_path.data->absolute) {
		return false;
	}
	// Vector equality compares the names element by element, each by record identity.
	return data->path == p_path.data->path && data->subpath == p_path.data->subpath;
}

void NodePath::_update_hash_cache() const {
	uint32_t h = data->absolute ? 1 : 0;
	for (const StringName &name : data->path) {
		h ^= name.hash();
	}
	for (const StringName &subname : data->subpath) {
		h ^= subname.hash();
	}
	// Two threads may both compute it; they store the same value.
	data->hash_cache.store(h, std::memory_order_relaxed);
	data->hash_cache_valid.store(true, std::memory_order_release);
}

uint32_t NodePath::hash() const {
	if (!data) {
		return 0;
	}
	if (!data->hash_cache_valid.load(std::memory_order_acquire)) {
		_update_hash_cache();
	}
	return data->hash_cache.load(std::memory_order_relaxed);
}

/*************************************************************************/
/* Rearranging                                                           */
/*************************************************************************/

NodePath NodePath::slice(int p_begin, int p_end) const {
	const int name_count = get_name_count();
	const int total_count = name_count + get_subname_count();

	int begin = CLAMP(p_begin, -total_count, total_count);
	if (begin < 0) {
		begin += total_count;
	}
	int end = CLAMP(p_end, -total_count, total_count);
	if (end < 0) {
		end += total_count;
	}

	const Vector<StringName> names = get_names().slice(begin, end);
	const Vector<StringName> subnames = get_subnames().slice(std::max(begin - name_count, 0), std::max(end - name_count, 0));
	return NodePath(names, subnames, is_absolute() && begin == 0);
}

NodePath NodePath::rel_path_to(const NodePath &p_np) const {
	ERR_FAIL_COND_V(!is_absolute(), NodePath());
	ERR_FAIL_COND_V(!p_np.is_absolute(), NodePath());

	const Vector<StringName> &from = data->path;
	const Vector<StringName> &to = p_np.data->path;
	int64_t common = 0;
	while (common < from.size() && common < to.size() && from[common] == to[common]) {
		common++;
	}

	Vector<StringName> relpath;
	const int64_t ups = from.size() - common;
	const int64_t downs = to.size() - common;
	if (ups + downs == 0) {
		relpath.push_back(StringName("."));
	} else {
		relpath.resize(ups + downs);
		StringName *w = relpath.ptrw();
		const StringName up("..");
		for (int64_t i = 0; i < ups; i++) {
			w[i] = up;
		}
		for (int64_t i = 0; i < downs; i++) {
			w[ups + i] = to[common + i];
		}
	}
	return NodePath(relpath, p_np.get_subnames(), false);
}

NodePath NodePath::get_as_property_path() const {
	if (!data || data->path.is_empty()) {
		return *this;
	}
	Vector<StringName> subpath;
	subpath.resize(data->subpath.size() + 1);
	StringName *w = subpath.ptrw();
	w[0] = get_concatenated_names();
	for (int64_t i = 0; i < data->subpath.size(); i++) {
		w[i + 1] = data->subpath[i];
	}
	return NodePath(Vector<StringName>(), subpath, false);
}

void NodePath::simplify() {
	if (!data) {
		return;
	}
	_make_private();
	Vector<StringName> &path = data->path;
	int64_t i = 0;
	while (i < path.size() && path.size() > 1) {
		const StringName &name = path[i];
		if (name == ".") {
			path.remove_at(i);
		} else if (name == ".." && i > 0 && path[i - 1] != "." && path[i - 1] != "..") {
			// "x/..": both go, and the walk resumes at the name that followed them.
			path.remove_at(i - 1);
			path.remove_at(i - 1);
			i--;
			if (path.is_empty()) {
				path.push_back(StringName("."));
				break;
			}
		} else {
			i++;
		}
	}
	_clear_caches();
}

NodePath NodePath::simplified() const {
	NodePath np = *this;
	np.simplify();
	return np;
}

void NodePath::prepend_period() {
	if (!data || data->path.is_empty() || data->path[0] == ".") {
		return;
	}
	_make_private();
	data->path.insert(0, StringName("."));
	_clear_caches();
}
