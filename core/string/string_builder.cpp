#include "core/string/string_builder.h"

#include "core/error/error_macros.h"

bool StringBuilder::_can_append(int64_t p_length) const {
	ERR_FAIL_COND_V_MSG(part_order.size() >= MAX_PARTS, false, "The string builder holds too many pieces.");
	ERR_FAIL_COND_V_MSG(p_length > (int64_t)(MAX_LENGTH - total_length), false, "The built text would be too long.");
	return true;
}

StringBuilder &StringBuilder::append(const String &p_string) {
	const int64_t len = p_string.length();
	if (len == 0 || !_can_append(len)) {
		return *this;
	}
	string_parts.push_back(p_string);
	part_order.push_back(-1);
	total_length += (uint32_t)len;
	return *this;
}

StringBuilder &StringBuilder::append(const char *p_cstring) {
	ERR_FAIL_NULL_V(p_cstring, *this);
	const size_t len = strlen(p_cstring);
	// The byte length must fit its 32-bit entry, where a wrapped value could read as -1.
	if (!_can_append(len > (size_t)INT64_MAX ? INT64_MAX : (int64_t)len)) {
		return *this;
	}
	c_string_parts.push_back(p_cstring);
	part_order.push_back((int32_t)len);
	total_length += (uint32_t)len;
	return *this;
}

String StringBuilder::as_string() const {
	if (total_length == 0) {
		return String();
	}
	String ret;
	if (ret.resize((int64_t)total_length + 1) != OK) {
		return String();
	}
	char32_t *dst = ret.ptrw();
	uint32_t next_string = 0;
	uint32_t next_c_string = 0;
	for (const int32_t entry : part_order) {
		if (entry == -1) {
			const String &part = string_parts[next_string++];
			memcpy(dst, part.ptr(), (size_t)part.length() * sizeof(char32_t));
			dst += part.length();
		} else {
			const uint8_t *bytes = (const uint8_t *)c_string_parts[next_c_string++];
			for (int32_t i = 0; i < entry; i++) {
				*dst++ = bytes[i];
			}
		}
	}
	*dst = 0;
	return ret;
}
