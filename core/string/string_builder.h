#pragma once

// Collects pieces of text and joins them once. Appending only records a piece; as_string
// allocates the result at its final length and copies the pieces in order, instead of copying
// the growing text at every step as repeated String concatenation would.

#include "core/string/ustring.h"
#include "core/templates/local_vector.h"

class StringBuilder {
	// The longest text the builder makes: the largest length the 32-bit positions of String
	// can address.
	static constexpr uint32_t MAX_LENGTH = INT32_MAX;
	// The most pieces it records, so that the piece lists can always grow together.
	static constexpr uint32_t MAX_PARTS = INT32_MAX;

	uint32_t total_length = 0;
	LocalVector<String> string_parts;
	// Only the pointers are kept: the C strings must stay valid and unchanged until as_string
	// has run.
	LocalVector<const char *> c_string_parts;
	// One entry per append: -1 for the next String piece, otherwise the byte length of the next
	// C-string piece.
	LocalVector<int32_t> part_order;

	bool _can_append(int64_t p_length) const;

public:
	// An empty String is ignored. A piece that would take the text past the largest length is
	// refused with a report and the builder is left as it was.
	StringBuilder &append(const String &p_string);
	// Latin-1 bytes, one code point each; an empty C string is recorded with length 0.
	StringBuilder &append(const char *p_cstring);

	// Everything appended so far; the builder is unchanged and can go on collecting.
	String as_string() const;
};
