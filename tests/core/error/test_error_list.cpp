#include "core/error/error_list.h"

#include <gtest/gtest.h>

TEST(ErrorList, NamesAreIndexedByCode) {
	// Every code's text, in code order.
	const char *const texts[] = { "OK", "Failed", "Unavailable", "Unconfigured", "Unauthorized", "Parameter out of range", "Out of memory", "File not found", "File: Bad drive", "File: Bad path", "File: Permission denied", "File already in use", "Can't open file", "Can't write file", "Can't read file", "File unrecognized", "File corrupt", "Missing dependencies for file", "End of file", "Can't open", "Can't create", "Query failed", "Already in use", "Locked", "Timeout", "Can't connect", "Can't resolve", "Connection error", "Can't acquire resource", "Can't fork", "Invalid data", "Invalid parameter", "Already exists", "Does not exist", "Can't read database", "Can't write database", "Compilation failed", "Method not found", "Link failed", "Script failed", "Cyclic link detected", "Invalid declaration", "Duplicate symbol", "Parse error", "Busy", "Skip", "Help", "Bug" };
	static_assert(sizeof(texts) / sizeof(texts[0]) == ERR_PRINTER_ON_FIRE);
	for (int code = 0; code < ERR_PRINTER_ON_FIRE; code++) {
		EXPECT_STREQ(error_name(code), texts[code]) << "code " << code;
	}
	struct Case {
		int code;
		const char *text;
	} cases[] = {
		{ ERR_FILE_NOT_FOUND, "File not found" },
		{ ERR_FILE_EOF, "End of file" },
		{ ERR_CANT_FORK, "Can't fork" },
		{ ERR_PARSE_ERROR, "Parse error" },
		{ ERR_PRINTER_ON_FIRE, "Printer on fire" },
		{ -1, "(invalid error code)" },
		{ 49, "(invalid error code)" },
	};
	for (const Case &c : cases) {
		EXPECT_STREQ(error_name(c.code), c.text) << "code " << c.code;
	}
	EXPECT_EQ(ERR_BUSY, 44);
	EXPECT_EQ(ERR_HELP, 46);
	EXPECT_EQ(ERR_MAX, 49);
}
