#include "core/error/error_list.h"

#include <gtest/gtest.h>

TEST(ErrorList, NamesAreIndexedByCode) {
	struct Case {
		int code;
		const char *text;
	} cases[] = {
		{ OK, "OK" },
		{ FAILED, "Failed" },
		{ ERR_FILE_NOT_FOUND, "File not found" },
		{ ERR_FILE_UNRECOGNIZED, "File unrecognized" },
		{ ERR_FILE_CORRUPT, "File corrupt" },
		{ ERR_FILE_MISSING_DEPENDENCIES, "Missing dependencies for file" },
		{ ERR_FILE_EOF, "End of file" },
		{ ERR_INVALID_DATA, "Invalid data" },
		{ ERR_INVALID_PARAMETER, "Invalid parameter" },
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
