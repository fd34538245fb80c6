#include "core/string/ustring.h"

#include "tests/core/string/ustring_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace test_ustring_url {

using ustring_test_support::code_points;
using ustring_test_support::text;

struct UrlCase {
	const char32_t *url;
	Error error;
	const char32_t *scheme;
	const char32_t *host;
	int port;
	const char32_t *path;
	const char32_t *fragment;
};

TEST(StringUrl, ParseUrl) {
	const UrlCase cases[] = {
		{ U"wss://Node7:8080/a/b?q=1#top", OK, U"wss://", U"node7", 8080, U"/a/b?q=1", U"top" },
		{ U"wss://user@Node7:8080/a/b?q=1#top", OK, U"wss://", U"node7", 8080, U"/a/b?q=1", U"top" },
		{ U"HTTPS://Example.COM", OK, U"https://", U"example.com", 0, U"", U"" },
		{ U"node7", OK, U"", U"node7", 0, U"", U"" },
		{ U"ftp+x://h/p", OK, U"ftp+x://", U"h", 0, U"/p", U"" },
		// The space is no scheme character; "a b:" leaves an empty port text.
		{ U"a b://h", ERR_INVALID_PARAMETER, U"", U"a b", 0, U"//h", U"" },
		{ U"://x", OK, U"://", U"x", 0, U"", U"" },
		{ U"wss://", ERR_INVALID_PARAMETER, U"wss://", U"", 0, U"", U"" },
		{ U"[::1]:443/x", OK, U"", U"::1", 443, U"/x", U"" },
		{ U"https://[FE80::1]/", OK, U"https://", U"fe80::1", 0, U"/", U"" },
		{ U"[::1]junk", OK, U"", U"::1", 0, U"", U"" },
		{ U"[::1", ERR_INVALID_PARAMETER, U"", U"", 0, U"", U"" },
		{ U"::1", ERR_INVALID_PARAMETER, U"", U"", 0, U"", U"" },
		{ U"node7:0", ERR_INVALID_PARAMETER, U"", U"node7", 0, U"", U"" },
		{ U"node7:65536", ERR_INVALID_PARAMETER, U"", U"node7", 65536, U"", U"" },
		{ U"node7:abc", ERR_INVALID_PARAMETER, U"", U"node7", 0, U"", U"" },
		{ U"node7:65535", OK, U"", U"node7", 65535, U"", U"" },
		{ U"node7:+80", OK, U"", U"node7", 80, U"", U"" },
		{ U"node7:-80", ERR_INVALID_PARAMETER, U"", U"node7", -80, U"", U"" },
		// Ports are checked on their full value: 2^32 + 80 must not pass as 80.
		{ U"node7:4294967376", ERR_INVALID_PARAMETER, U"", U"node7", 2147483647, U"", U"" },
		{ U"node7:99999999999999999999999", ERR_INVALID_PARAMETER, U"", U"node7", 2147483647, U"", U"" },
		{ U"#frag/with/slash", ERR_INVALID_PARAMETER, U"", U"", 0, U"", U"frag/with/slash" },
		{ U"h:1#a#b", OK, U"", U"h", 1, U"", U"a#b" },
	};
	for (const UrlCase &c : cases) {
		String scheme = "stale", host = "stale", path = "stale", fragment = "stale";
		int port = -1;
		const Error err = text(c.url).parse_url(scheme, host, port, path, fragment);
		const std::string url = String(c.url).utf8().get_data();
		EXPECT_EQ(err, c.error) << url;
		EXPECT_EQ(code_points(scheme), std::u32string(c.scheme)) << url;
		EXPECT_EQ(code_points(host), std::u32string(c.host)) << url;
		EXPECT_EQ(port, c.port) << url;
		EXPECT_EQ(code_points(path), std::u32string(c.path)) << url;
		EXPECT_EQ(code_points(fragment), std::u32string(c.fragment)) << url;
	}
}

} // namespace test_ustring_url
