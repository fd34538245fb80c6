#pragma once

// The bytes of one text line or token while a file reader gathers them: on the stack up to 256 bytes,
// then in a heap buffer that doubles, so ordinary lines cost no allocation.

#include "core/error/error_macros.h"
#include "core/string/ustring.h"
#include "core/templates/vector.h"

class FileAccessLineBuffer {
	static constexpr uint32_t STACK_SIZE = 256;

	uint8_t stack[STACK_SIZE];
	Vector<uint8_t> heap;
	uint8_t *data = stack;
	uint32_t capacity = STACK_SIZE;
	uint32_t written = 0;

	bool grow() {
		ERR_FAIL_COND_V(written >= UINT32_MAX / 2, false);
		const uint32_t new_capacity = next_power_of_2(written + 1);
		if (heap.resize(new_capacity) != OK) {
			return false;
		}
		if (data == stack) {
			memcpy(heap.ptrw(), stack, written);
		}
		data = heap.ptrw();
		capacity = new_capacity;
		return true;
	}

public:
	void push_back(uint8_t p_byte) {
		if (written >= capacity) {
			ERR_FAIL_COND(!grow());
		}
		data[written++] = p_byte;
	}

	String to_utf8() const { return String::utf8((const char *)data, written); }
};

