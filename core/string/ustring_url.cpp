#include "core/error/error_list.h"
#include "core/string/char_utils.h"
#include "core/string/ustring.h"

// A forgiving URL splitter for web requests: scheme, host, port, path (with its query) and
// fragment. Nothing is percent-decoded and the host's characters are not checked; a missing scheme
// or port is left for the caller to decide.

Error String::parse_url(String &r_scheme, String &r_host, int &r_port, String &r_path, String &r_fragment) const {
	String base = *this;
	r_scheme = "";
	r_host = "";
	r_port = 0;
	r_path = "";
	r_fragment = "";

	// A scheme is made of letters, digits, "+", "-" and "."; anything else before "://" means
	// there is none.
	int pos = base.find("://");
	if (pos != -1) {
		bool is_scheme = true;
		for (int i = 0; i < pos && is_scheme; i++) {
			const char32_t c = base[i];
			is_scheme = is_ascii_alphabet_char(c) || is_digit(c) || c == '+' || c == '-' || c == '.';
		}
		if (is_scheme) {
			r_scheme = base.substr(0, pos + 3).to_lower();
			base = base.substr(pos + 3);
		}
	}

	pos = base.find_char('#');
	if (pos != -1) {
		r_fragment = base.substr(pos + 1);
		base = base.substr(0, pos);
	}
	pos = base.find_char('/');
	if (pos != -1) {
		r_path = base.substr(pos);
		base = base.substr(0, pos);
	}
	// The user information is dropped.
	pos = base.find_char('@');
	if (pos != -1) {
		base = base.substr(pos + 1);
	}

	if (base.begins_with("[")) {
		// A bracketed IPv6 host; whatever follows the port is ignored.
		const int end = base.rfind_char(']');
		if (end == -1) {
			return ERR_INVALID_PARAMETER;
		}
		r_host = base.substr(1, end - 1);
		base = base.substr(end + 1);
	} else {
		if (base.count(":") > 1) {
			return ERR_INVALID_PARAMETER; // An IPv6 host needs its brackets.
		}
		pos = base.rfind_char(':');
		if (pos == -1) {
			r_host = base;
			base = "";
		} else {
			r_host = base.substr(0, pos);
			base = base.substr(pos);
		}
	}
	if (r_host.is_empty()) {
		return ERR_INVALID_PARAMETER;
	}
	r_host = r_host.to_lower();

	if (base.begins_with(":")) {
		base = base.substr(1);
		if (!base.is_valid_int()) {
			return ERR_INVALID_PARAMETER;
		}
		// Read in 64 bits and saturated, so that a port past the int range can never wrap into
		// the valid range.
		const int64_t port = String::to_int(base.ptr(), base.length(), true);
		r_port = (int)CLAMP(port, (int64_t)INT32_MIN, (int64_t)INT32_MAX);
		if (port < 1 || port > 65535) {
			return ERR_INVALID_PARAMETER;
		}
	}
	return OK;
}
