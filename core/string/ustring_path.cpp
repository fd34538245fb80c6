#include "core/math/math_defs.h"
#include "core/string/char_utils.h"
#include "core/string/ustring.h"

// Path operations on String: classifying, splitting, joining, normalising and relating paths as
// text, without touching any file system. "/" and the backslash are both separators wherever a
// separator is looked for; only simplify_path, path_to and path_to_file rewrite backslashes.

bool String::is_network_share_path() const {
	return begins_with("//") || begins_with("\\\\");
}

bool String::is_absolute_path() const {
	const int64_t len = length();
	if (len == 0) {
		return false;
	}
	const char32_t first = ptr()[0];
	if (first == '/' || first == '\\') {
		return true;
	}
	// A scheme ("res://"), a drive ("C:/" or "C:\") or any other colon before a separator.
	return len > 1 && (find(":/") != -1 || find(":\\") != -1);
}

bool String::is_relative_path() const {
	return !is_absolute_path();
}

bool String::is_resource_file() const {
	return begins_with("res://") && find("::") == -1;
}

// The later of the last "/" and the last backslash, or -1.
static int _ustr_path_last_separator(const String &p_path) {
	return MAX(p_path.rfind_char('/'), p_path.rfind_char('\\'));
}

String String::simplify_path() const {
	String s = *this;
	String drive;

	// The prefix is kept unchanged: a scheme of letters and digits, the two slashes of a network
	// share, a leading separator, or a drive whose colon comes before the first "/".
	const int scheme_end = find("://");
	bool is_scheme = scheme_end > 0;
	for (int i = 0; i < scheme_end && is_scheme; i++) {
		is_scheme = is_ascii_alphabet_char(ptr()[i]) || is_digit(ptr()[i]);
	}
	if (is_scheme) {
		drive = s.substr(0, scheme_end + 3);
		s = s.substr(scheme_end + 3);
	} else if (is_network_share_path()) {
		drive = s.substr(0, 2);
		s = s.substr(2);
	} else if (begins_with("/") || begins_with("\\")) {
		drive = s.substr(0, 1);
		s = s.substr(1);
	} else {
		int p = find(":/");
		if (p == -1) {
			p = find(":\\");
		}
		if (p != -1 && p < find_char('/')) {
			drive = s.substr(0, p + 2);
			s = s.substr(p + 2);
		}
	}

	s = s.replace("\\", "/");
	while (true) {
		const String compact = s.replace("//", "/");
		if (compact == s) {
			break;
		}
		s = compact;
	}

	Vector<String> dirs = s.split("/", false);
	for (int64_t i = 0; i < dirs.size(); i++) {
		const String &d = dirs[i];
		if (d == ".") {
			dirs.remove_at(i);
			i--;
		} else if (d == ".." && i > 0 && dirs[i - 1] != "..") {
			dirs.remove_at(i);
			dirs.remove_at(i - 1);
			i -= 2;
		}
	}

	return drive + String("/").join(dirs);
}

String String::get_base_dir() const {
	// E: where the prefix ends.
	int end = 0;
	const int scheme = find("://");
	int drive = find(":/");
	if (drive == -1) {
		drive = find(":\\");
	}
	if (scheme != -1) {
		end = scheme + 3;
	} else if (drive != -1) {
		end = drive + 2;
	} else {
		int share_end = -1;
		if (is_network_share_path()) {
			// The prefix of a share ends after the separator that follows the share's name.
			int server_end = find("/", 2);
			if (server_end == -1) {
				server_end = find("\\", 2);
			}
			if (server_end != -1) {
				share_end = find("/", server_end + 1);
				if (share_end == -1) {
					share_end = find("\\", server_end + 1);
				}
			}
		}
		if (share_end != -1) {
			end = share_end + 1;
		} else if (begins_with("/")) {
			end = 1;
		}
	}

	const String prefix = substr(0, end);
	const String rest = substr(end);
	const int sep = _ustr_path_last_separator(rest);
	if (sep == -1) {
		return prefix;
	}
	return prefix + rest.substr(0, sep);
}

String String::get_file() const {
	const int sep = _ustr_path_last_separator(*this);
	if (sep == -1) {
		return *this;
	}
	return substr(sep + 1);
}

String String::get_extension() const {
	const int pos = rfind_char('.');
	if (pos < 0 || pos < _ustr_path_last_separator(*this)) {
		return String();
	}
	return substr(pos + 1);
}

String String::get_basename() const {
	const int pos = rfind_char('.');
	if (pos < 0 || pos < _ustr_path_last_separator(*this)) {
		return *this;
	}
	return substr(0, pos);
}

String String::path_join(const String &p_file) const {
	if (is_empty()) {
		return p_file;
	}
	if (ends_with("/") || p_file.begins_with("/")) {
		return *this + p_file;
	}
	return *this + "/" + p_file;
}

// The components of a directory path that begins and ends with "/", between those two; the root
// alone has none.
static Vector<String> _ustr_path_components(const String &p_dir) {
	if (p_dir.length() <= 1) {
		return Vector<String>();
	}
	return p_dir.substr(1, (int)p_dir.length() - 2).split("/");
}

String String::path_to(const String &p_path) const {
	String src = replace("\\", "/");
	String dst = p_path.replace("\\", "/");
	if (!src.ends_with("/")) {
		src += "/";
	}
	if (!dst.ends_with("/")) {
		dst += "/";
	}

	if (src.begins_with("res://") && dst.begins_with("res://")) {
		src = src.replace("res://", "/");
		dst = dst.replace("res://", "/");
	} else if (src.begins_with("user://") && dst.begins_with("user://")) {
		src = src.replace("user://", "/");
		dst = dst.replace("user://", "/");
	} else if (src.begins_with("/") && dst.begins_with("/")) {
		// Both absolute already.
	} else {
		// Different drives or schemes cannot be related.
		const String src_begin = src.substr(0, src.find_char('/'));
		const String dst_begin = dst.substr(0, dst.find_char('/'));
		if (src_begin != dst_begin) {
			return p_path;
		}
		src = src.substr(src_begin.length());
		dst = dst.substr(dst_begin.length());
	}

	const Vector<String> src_dirs = _ustr_path_components(src);
	const Vector<String> dst_dirs = _ustr_path_components(dst);
	int64_t common = 0;
	while (common < src_dirs.size() && common < dst_dirs.size() && src_dirs[common] == dst_dirs[common]) {
		common++;
	}

	String dir = String("../").repeat((int)(src_dirs.size() - common));
	for (int64_t i = common; i < dst_dirs.size(); i++) {
		dir += dst_dirs[i] + "/";
	}
	if (dir.is_empty()) {
		dir = "./";
	}
	return dir;
}

String String::path_to_file(const String &p_path) const {
	const String src = replace("\\", "/");
	const String base_dir = p_path.get_base_dir().replace("\\", "/");
	const String rel = src.path_to(base_dir);
	if (rel == base_dir) {
		return p_path;
	}
	return rel + p_path.get_file();
}
