#include "core/string/ustring.h"

#include "tests/core/string/ustring_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test_ustring_path {

using ustring_test_support::code_points;
using ustring_test_support::expect_texts;
using ustring_test_support::text;

struct PairCase {
	const char32_t *from;
	const char32_t *to;
	const char32_t *expected;
};

template <typename F>
void expect_pair_cases(const char *p_operation, const std::vector<PairCase> &p_cases, F p_function) {
	for (const PairCase &c : p_cases) {
		EXPECT_EQ(code_points(p_function(text(c.from), text(c.to))), std::u32string(c.expected)) << p_operation << " from \"" << String(c.from).utf8().get_data() << "\" to \"" << String(c.to).utf8().get_data() << "\"";
	}
}

TEST(StringPath, SimplifyPath) {
	expect_texts("simplify_path",
	        {
	                { U"res://a/./b/../c", U"res://a/c" },
	                { U"/a//b///c/", U"/a/b/c" },
	                { U"a/b/../../..", U".." },
	                { U"../../a", U"../../a" },
	                { U"C:/x/../y", U"C:/y" },
	                { U"user://a\\b", U"user://a/b" },
	                { U"//server/share/../x", U"//server/x" },
	                { U"\\\\server\\share", U"\\\\server/share" },
	                { U"x/./", U"x" },
	                // A scheme with "-" is no scheme, so ":/" makes the prefix.
	                { U"a-b://x/../y", U"a-b:/y" },
	                { U"", U"" },
	                { U"/", U"/" },
	                { U"/..", U"/.." },
	                { U"./a", U"a" },
	                { U"a/b/..", U"a" },
	                { U"\\a\\.\\b", U"\\a/b" },
	                // A drive prefix only counts before the first "/".
	                { U"a/C:/b", U"a/C:/b" },
	                { U"C:\\x\\..\\y", U"C:/y" },
	        },
	        [](const String &s) { return s.simplify_path(); });
}

TEST(StringPath, BaseDirAndFileParts) {
	expect_texts("get_base_dir",
	        {
	                { U"res://a/b.png", U"res://a" },
	                { U"res://b.png", U"res://" },
	                { U"/a", U"/" },
	                { U"a/b", U"a" },
	                { U"file", U"" },
	                { U"//server/share/dir/file", U"//server/share/dir" },
	                { U"//server/share", U"//server" },
	                { U"C:\\dir\\file", U"C:\\dir" },
	                { U"C:/file", U"C:/" },
	                { U"a\\b/c", U"a\\b" },
	        },
	        [](const String &s) { return s.get_base_dir(); });
	expect_texts("get_file",
	        {
	                { U"res://a/b.png", U"b.png" },
	                { U"a\\b", U"b" },
	                { U"file", U"file" },
	                { U"dir/", U"" },
	        },
	        [](const String &s) { return s.get_file(); });
	expect_texts("get_extension",
	        {
	                { U"res://a/b.png", U"png" },
	                { U"a.b/c", U"" },
	                { U"a.b\\c", U"" },
	                { U"a.tar.gz", U"gz" },
	                { U".cfg", U"cfg" },
	                { U"dir/.cfg", U"cfg" },
	                { U"name", U"" },
	                { U"name.", U"" },
	        },
	        [](const String &s) { return s.get_extension(); });
	expect_texts("get_basename",
	        {
	                { U"res://a/b.png", U"res://a/b" },
	                { U"a.b/c", U"a.b/c" },
	                { U"a.tar.gz", U"a.tar" },
	                { U".cfg", U"" },
	        },
	        [](const String &s) { return s.get_basename(); });
}

TEST(StringPath, PathJoin) {
	expect_pair_cases("path_join",
	        {
	                { U"a", U"b", U"a/b" },
	                { U"a/", U"b", U"a/b" },
	                { U"a", U"/b", U"a/b" },
	                { U"", U"b", U"b" },
	                { U"a/", U"/b", U"a//b" },
	                { U"a\\", U"b", U"a\\/b" },
	                { U"a", U"", U"a/" },
	        },
	        [](const String &a, const String &b) { return a.path_join(b); });
}

TEST(StringPath, PathTo) {
	expect_pair_cases("path_to",
	        {
	                { U"res://a/b", U"res://a/c", U"../c/" },
	                { U"res://a/b", U"res://a/b", U"./" },
	                { U"/a/b/c", U"/a", U"../../" },
	                { U"/a", U"/a/b/c", U"b/c/" },
	                { U"C:/a", U"D:/a", U"D:/a" },
	                { U"res://a", U"user://b", U"user://b" },
	                { U"C:\\a\\b", U"C:/a/c", U"../c/" },
	                { U"user://x/", U"user://y/z", U"../y/z/" },
	                // The root has no components: nothing to climb out of.
	                { U"res://", U"res://a", U"a/" },
	                { U"/", U"/a/b", U"a/b/" },
	                { U"/a/b", U"/", U"../../" },
	        },
	        [](const String &a, const String &b) { return a.path_to(b); });
	expect_pair_cases("path_to_file",
	        {
	                { U"res://a/b", U"res://a/c/d.txt", U"../c/d.txt" },
	                { U"C:/a", U"D:/b/x.txt", U"D:/b/x.txt" },
	                { U"res://a", U"res://a/x.txt", U"./x.txt" },
	                { U"C:\\a", U"C:\\a\\b\\x.txt", U"b/x.txt" },
	        },
	        [](const String &a, const String &b) { return a.path_to_file(b); });
}

TEST(StringPath, Classification) {
	struct Classified {
		const char32_t *path;
		bool absolute;
		bool share;
		bool resource_file;
	};
	const Classified cases[] = {
		{ U"/", true, false, false },
		{ U"\\", true, false, false },
		{ U"res://x", true, false, true },
		{ U"res://a.oscn::1", true, false, false },
		{ U"user://x", true, false, false },
		{ U"C:/x", true, false, false },
		{ U"C:\\x", true, false, false },
		{ U"a/b:/c", true, false, false },
		{ U"//server/x", true, true, false },
		{ U"\\\\server\\x", true, true, false },
		{ U"a/b", false, false, false },
		{ U"a", false, false, false },
		{ U"C:", false, false, false },
		{ U"", false, false, false },
	};
	for (const Classified &c : cases) {
		const String path = text(c.path);
		EXPECT_EQ(path.is_absolute_path(), c.absolute) << path.utf8().get_data();
		EXPECT_EQ(path.is_relative_path(), !c.absolute) << path.utf8().get_data();
		EXPECT_EQ(path.is_network_share_path(), c.share) << path.utf8().get_data();
		EXPECT_EQ(path.is_resource_file(), c.resource_file) << path.utf8().get_data();
	}
}

} // namespace test_ustring_path
