#pragma once

// The characters of one token or key while the text notation's readers collect them: 64 in place,
// then on the heap, doubling. Byte streams collect char (UTF-8 bytes), string streams char32_t.

#include "core/os/memory.h"
#include "core/string/ustring.h"
#include "core/typedefs.h"

#include <cstring>

template <typename C>
struct VariantTokenText {
	C local[64];
	C *data = local;
	uint32_t size = 0;
	uint32_t capacity = 64;

	_FORCE_INLINE_ void push(C p_char) {
		if (unlikely(size == capacity)) {
			grow();
		}
		data[size++] = p_char;
	}

	void grow() {
		const uint32_t new_capacity = capacity * 2;
		C *grown = (C *)memalloc(new_capacity * sizeof(C));
		memcpy(grown, data, size * sizeof(C));
		if (data != local) {
			memfree(data);
		}
		data = grown;
		capacity = new_capacity;
	}

	VariantTokenText() {}
	VariantTokenText(const VariantTokenText &) = delete;
	VariantTokenText &operator=(const VariantTokenText &) = delete;
	~VariantTokenText() {
		if (data != local) {
			memfree(data);
		}
	}
};

// The collected text as a String: UTF-8 bytes are decoded, code points validated, with the usual
// reports for what cannot be represented.
inline String variant_token_text_decode(const VariantTokenText<char> &p_text) {
	String text;
	if (p_text.size > 0) {
		text.parse_utf8(p_text.data, p_text.size);
	}
	return text;
}

inline String variant_token_text_decode(const VariantTokenText<char32_t> &p_text) {
	String text;
	text.parse_utf32(StrRange<char32_t>(p_text.data, p_text.size));
	return text;
}
