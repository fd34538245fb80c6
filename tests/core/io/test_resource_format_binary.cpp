#include "core/io/resource_format_binary.h"

#include "core/io/file_access_compressed.h"
#include "core/io/missing_resource.h"
#include "core/io/resource_format_binary_tags.h"
#include "core/object/class_db.h"
#include "core/object/worker_thread_pool.h"
#include "core/os/thread.h"

#include "tests/core/io/io_test_support.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace ResourceFormatBinaryTags;

namespace {

using Bytes = std::vector<uint8_t>;

class BinaryTestResource : public Resource {
	OVCLASS(BinaryTestResource, Resource);

	int64_t number = 7;
	Variant value;
	Ref<Resource> child;
	Array ints;

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("set_number", "number"), &BinaryTestResource::set_number);
		ClassDB::bind_method(D_METHOD("get_number"), &BinaryTestResource::get_number);
		ClassDB::bind_method(D_METHOD("set_value", "value"), &BinaryTestResource::set_value);
		ClassDB::bind_method(D_METHOD("get_value"), &BinaryTestResource::get_value);
		ClassDB::bind_method(D_METHOD("set_child", "child"), &BinaryTestResource::set_child);
		ClassDB::bind_method(D_METHOD("get_child"), &BinaryTestResource::get_child);
		ClassDB::bind_method(D_METHOD("set_ints", "ints"), &BinaryTestResource::set_ints);
		ClassDB::bind_method(D_METHOD("get_ints"), &BinaryTestResource::get_ints);
		ADD_PROPERTY(PropertyInfo(Variant::INT, "number"), "set_number", "get_number");
		ADD_PROPERTY(PropertyInfo(Variant::NIL, "value", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT), "set_value", "get_value");
		ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "child", PROPERTY_HINT_RESOURCE_TYPE, "Resource"), "set_child", "get_child");
		ADD_PROPERTY(PropertyInfo(Variant::ARRAY, "ints"), "set_ints", "get_ints");
	}

public:
	void set_number(int64_t p_number) { number = p_number; }
	int64_t get_number() const { return number; }
	void set_value(const Variant &p_value) { value = p_value; }
	Variant get_value() const { return value; }
	void set_child(const Ref<Resource> &p_child) { child = p_child; }
	Ref<Resource> get_child() const { return child; }
	void set_ints(const Array &p_ints) { ints = p_ints; }
	Array get_ints() const { return ints; }

	BinaryTestResource() { ints.set_typed(Variant::INT, StringName(), Variant()); }
};

class BinaryTestNotAResource : public RefCounted {
	OVCLASS(BinaryTestNotAResource, RefCounted);

public:
	static inline int made = 0;
	BinaryTestNotAResource() { made++; }
};

// The bytes of a file, numbers in either byte order.
struct FileBytes {
	Bytes bytes;
	bool big_endian = false;

	void number(uint64_t p_value, int p_size) {
		for (int i = 0; i < p_size; i++) {
			const int shift = big_endian ? (p_size - 1 - i) * 8 : i * 8;
			bytes.push_back(uint8_t(p_value >> shift));
		}
	}
	void u16(uint16_t p_value) { number(p_value, 2); }
	void u32(uint32_t p_value) { number(p_value, 4); }
	void u64(uint64_t p_value) { number(p_value, 8); }
	void f32(float p_value) {
		uint32_t bits;
		memcpy(&bits, &p_value, 4);
		u32(bits);
	}
	void f64(double p_value) {
		uint64_t bits;
		memcpy(&bits, &p_value, 8);
		u64(bits);
	}
	void raw(const char *p_text) { bytes.insert(bytes.end(), p_text, p_text + strlen(p_text)); }
	// A text string: the length with its terminating zero, then the bytes and the zero.
	void text(const char *p_text) {
		u32(uint32_t(strlen(p_text) + 1));
		raw(p_text);
		bytes.push_back(0);
	}
	size_t here() const { return bytes.size(); }
	void patch_u64(size_t p_at, uint64_t p_value) {
		FileBytes patch;
		patch.big_endian = big_endian;
		patch.u64(p_value);
		std::copy(patch.bytes.begin(), patch.bytes.end(), bytes.begin() + p_at);
	}

	// A string table, no external resources, and an internal table of p_paths whose offsets are
	// written as 0; answers where each offset is, for patch_u64 once the body is placed.
	std::vector<size_t> tables(std::initializer_list<const char *> p_strings, std::initializer_list<const char *> p_paths) {
		u32(uint32_t(p_strings.size()));
		for (const char *name : p_strings) {
			text(name);
		}
		u32(0);
		u32(uint32_t(p_paths.size()));
		std::vector<size_t> offsets;
		for (const char *internal_path : p_paths) {
			text(internal_path);
			offsets.push_back(here());
			u64(0);
		}
		return offsets;
	}

	// Everything up to and including the reserved words; the byte-order word is little-endian.
	void header(const char *p_type, uint32_t p_flags, uint64_t p_uid = uint64_t(-1), uint32_t p_format = 6, uint32_t p_major = 4) {
		raw("RSRC");
		const bool big = big_endian;
		big_endian = false;
		u32(big ? 1 : 0);
		big_endian = big;
		u32(0);
		u32(p_major);
		u32(4);
		u32(p_format);
		text(p_type);
		u64(0);
		u32(p_flags);
		u64(p_uid);
		for (int i = 0; i < 11; i++) {
			u32(0);
		}
	}
};

class ResourceFormatBinaryTest : public io_test::FileTest {
protected:
	Ref<ResourceFormatLoaderBinary> loader;
	Ref<ResourceFormatSaverBinary> saver;

	void SetUp() override {
		io_test::FileTest::SetUp();
		ClassDB::register_class<Resource>();
		ClassDB::register_class<MissingResource>();
		ClassDB::register_class<BinaryTestResource>();
		ClassDB::register_class<BinaryTestNotAResource>();
		loader.instantiate();
		saver.instantiate();
		ResourceLoader::add_resource_format_loader(loader);
		ResourceSaver::add_resource_format_saver(saver);
	}

	void TearDown() override {
		ResourceLoader::remove_resource_format_loader(loader);
		ResourceSaver::remove_resource_format_saver(saver);
		ResourceLoader::set_create_missing_resources_if_class_unavailable(false);
		io_test::FileTest::TearDown();
	}

	Ref<Resource> load_file(const char *p_name, const Bytes &p_bytes, Error *r_error = nullptr) {
		io_test::write_bytes(native(p_name), p_bytes);
		Error err = FAILED;
		Ref<Resource> res = loader->load(path(p_name), "", &err, false, nullptr, ResourceFormatLoader::CACHE_MODE_IGNORE);
		if (r_error) {
			*r_error = err;
		}
		return res;
	}
};

// The body of a BinaryTestResource whose "value" holds p_value (already encoded).
void body_with_value(FileBytes &b, const std::function<void(FileBytes &)> &p_value) {
	b.text("BinaryTestResource");
	b.u32(1);
	b.u32(0); // Name 0 of the string table: "value".
	p_value(b);
}

// A file of one BinaryTestResource whose "value" property is p_value, with the given flags. Body
// offsets count from p_origin: 4 for a stream that goes into a compressed file without its magic.
Bytes single_value_file(const std::function<void(FileBytes &)> &p_value, bool p_big_endian = false, uint32_t p_flags = 3, uint64_t p_origin = 0) {
	FileBytes b;
	b.big_endian = p_big_endian;
	b.header("BinaryTestResource", p_flags);
	const std::vector<size_t> offsets = b.tables({ "value" }, { "local://main" });
	b.patch_u64(offsets[0], b.here() - p_origin);
	body_with_value(b, p_value);
	b.raw("RSRC");
	return b.bytes;
}

} // namespace

// A file built here byte by byte: two internal resources, the first used by the second, and values
// of every kind of tag.
TEST_F(ResourceFormatBinaryTest, LoadsAFileBuiltByHand) {
	FileBytes b;
	b.header("BinaryTestResource", FORMAT_FLAG_NAMED_SCENE_IDS | FORMAT_FLAG_UIDS);
	const std::vector<size_t> offsets = b.tables({ "number", "value", "child" }, { "local://sub_1", "local://main" });

	b.patch_u64(offsets[0], b.here());
	b.text("BinaryTestResource");
	b.u32(1);
	b.u32(0);
	b.u32(VARIANT_INT64);
	b.u64(uint64_t(-5000000000ll));

	b.patch_u64(offsets[1], b.here());
	b.text("BinaryTestResource");
	b.u32(3);
	b.u32(2);
	b.u32(VARIANT_OBJECT);
	b.u32(OBJECT_INTERNAL_RESOURCE);
	b.u32(0);
	b.u32(0);
	b.u32(VARIANT_INT);
	b.u32(uint32_t(-3));
	b.u32(1);
	b.u32(VARIANT_ARRAY);
	b.u32(6 | 0x80000000); // Bit 31 of a count means nothing.
	b.u32(VARIANT_TRANSFORM2D);
	for (float c : { 1.f, 2.f, 3.f, 4.f, 5.f, 6.f }) {
		b.f32(c);
	}
	b.u32(VARIANT_NODE_PATH);
	b.u16(2);
	b.u16(0x8001);
	b.u32(0);              // "number" from the string table,
	b.u32(0x80000000 | 2); // an inline name,
	b.raw("a");
	b.bytes.push_back(0);
	b.u32(0x80000000 | 2);
	b.raw("b");
	b.bytes.push_back(0);
	b.u32(VARIANT_PACKED_BYTE_ARRAY);
	b.u32(5);
	b.bytes.insert(b.bytes.end(), { 1, 2, 3, 4, 5, 0, 0, 0 });
	b.u32(VARIANT_DICTIONARY);
	b.u32(1);
	b.u32(VARIANT_STRING_NAME);
	b.text("key");
	b.u32(VARIANT_DOUBLE);
	b.f64(0.1);
	b.u32(VARIANT_RID);
	b.u32(0xFFFFFFFF);
	b.u32(VARIANT_PACKED_STRING_ARRAY);
	b.u32(2);
	b.text("x");
	b.u32(0); // A length of 0 is the empty string as well.
	b.raw("RSRC");

	Error err = FAILED;
	Ref<BinaryTestResource> res = load_file("hand.res", b.bytes, &err);
	ASSERT_EQ(err, OK);
	ASSERT_TRUE(res.is_valid());
	EXPECT_EQ(res->get_number(), -3);
	Ref<BinaryTestResource> sub = res->get_child();
	ASSERT_TRUE(sub.is_valid());
	EXPECT_EQ(sub->get_number(), -5000000000ll);
	EXPECT_EQ(sub->get_scene_unique_id(), "sub_1");

	const Array values = res->get_value();
	ASSERT_EQ(values.size(), 6);
	EXPECT_EQ(values[0], Variant(Transform2D(1, 2, 3, 4, 5, 6)));
	EXPECT_EQ(values[1], Variant(NodePath(Vector<StringName>({ "number", "a" }), Vector<StringName>({ "b" }), true)));
	EXPECT_EQ(values[2], Variant(PackedByteArray({ 1, 2, 3, 4, 5 })));
	EXPECT_EQ(Dictionary(values[3])[StringName("key")], Variant(0.1));
	EXPECT_EQ(values[4], Variant(int64_t(0xFFFFFFFF)));
	EXPECT_EQ(values[5], Variant(PackedStringArray({ "x", "" })));
}

// Numbers in a big-endian file are big-endian everywhere, packed arrays included, and a file flagged
// for doubles stores every real as one.
TEST_F(ResourceFormatBinaryTest, ReadsBigEndianFilesAndDoubleReals) {
	const Bytes big = single_value_file([](FileBytes &b) {
		b.u32(VARIANT_ARRAY);
		b.u32(3);
		b.u32(VARIANT_PACKED_INT32_ARRAY);
		b.u32(2);
		b.u32(0x01020304);
		b.u32(uint32_t(-2));
		b.u32(VARIANT_VECTOR3);
		b.f32(1.5f);
		b.f32(-2);
		b.f32(8);
		b.u32(VARIANT_PACKED_VECTOR2_ARRAY);
		b.u32(1);
		b.f32(3);
		b.f32(4);
	},
	        true);
	EXPECT_EQ(big[4], 1); // The byte-order word stays little-endian.
	EXPECT_EQ(big[5], 0);
	Error err = FAILED;
	Ref<BinaryTestResource> res = load_file("big.res", big, &err);
	ASSERT_EQ(err, OK);
	const Array values = res->get_value();
	ASSERT_EQ(values.size(), 3);
	EXPECT_EQ(values[0], Variant(PackedInt32Array({ 0x01020304, -2 })));
	EXPECT_EQ(values[1], Variant(Vector3(1.5, -2, 8)));
	EXPECT_EQ(values[2], Variant(PackedVector2Array({ Vector2(3, 4) })));

	const Bytes doubles = single_value_file([](FileBytes &b) {
		b.u32(VARIANT_ARRAY);
		b.u32(3);
		b.u32(VARIANT_VECTOR2);
		b.f64(0.25);
		b.f64(-1);
		b.u32(VARIANT_FLOAT);
		b.f64(2.5);
		b.u32(VARIANT_COLOR); // Colours stay 32-bit.
		for (float c : { 1.f, 0.5f, 0.f, 1.f }) {
			b.f32(c);
		}
	},
	        false, 3 | FORMAT_FLAG_REAL_T_IS_DOUBLE);
	res = load_file("doubles.res", doubles, &err);
	ASSERT_EQ(err, OK);
	const Array reals = res->get_value();
	ASSERT_EQ(reals.size(), 3);
	EXPECT_EQ(reals[0], Variant(Vector2(0.25, -1)));
	EXPECT_EQ(reals[1], Variant(2.5));
	EXPECT_EQ(reals[2], Variant(Color(1, 0.5, 0, 1)));
}

// A compressed file holds the same stream, without its own magic, behind "RSCC".
TEST_F(ResourceFormatBinaryTest, ReadsCompressedFiles) {
	Bytes plain = single_value_file([](FileBytes &b) {
		b.u32(VARIANT_STRING);
		b.text("compressed");
	},
	        false, 3, 4);
	{
		Ref<FileAccessCompressed> writer;
		writer.instantiate();
		writer->configure("RSCC", Compression::MODE_ZSTD, 4096);
		Ref<FileAccess> base = FileAccess::open(path("packed.res"), FileAccess::WRITE);
		ASSERT_TRUE(base.is_valid());
		ASSERT_EQ(writer->open_for_writing(base), OK);
		writer->store_buffer(plain.data() + 4, plain.size() - 4);
		writer->close();
	}
	const Bytes on_disk = io_test::read_bytes(native("packed.res"));
	ASSERT_GE(on_disk.size(), 4u);
	EXPECT_EQ(std::string(on_disk.begin(), on_disk.begin() + 4), "RSCC");
	Error err = FAILED;
	Ref<BinaryTestResource> res = loader->load(path("packed.res"), "", &err, false, nullptr, ResourceFormatLoader::CACHE_MODE_IGNORE);
	ASSERT_EQ(err, OK);
	EXPECT_EQ(res->get_value(), Variant("compressed"));
}

// Files of older writers: internal resources named "path::number" and referred to by that number,
// node paths of format 2 with one subname more than stored, and external references inline by path.
TEST_F(ResourceFormatBinaryTest, ReadsOlderReferenceForms) {
	Ref<BinaryTestResource> outside;
	outside.instantiate();
	outside->set_number(42);
	ASSERT_EQ(ResourceSaver::save(outside, path("outside.res")), OK);

	FileBytes b;
	const String file = path("old.res");
	b.header("BinaryTestResource", 0, 0x1234, 2);
	const std::string main_path = file.utf8().get_data();
	const std::string sub_path = main_path + "::3";
	const std::vector<size_t> offsets = b.tables({ "child", "value" }, { sub_path.c_str(), main_path.c_str() });
	b.patch_u64(offsets[0], b.here());
	b.text("BinaryTestResource");
	b.u32(1);
	b.u32(0);
	b.u32(VARIANT_OBJECT);
	b.u32(OBJECT_EXTERNAL_RESOURCE);
	b.text("BinaryTestResource");
	b.text("outside.res"); // Relative to the file's folder.
	b.patch_u64(offsets[1], b.here());
	b.text("BinaryTestResource");
	b.u32(2);
	b.u32(0);
	b.u32(VARIANT_OBJECT);
	b.u32(OBJECT_INTERNAL_RESOURCE);
	b.u32(3);
	b.u32(1);
	b.u32(VARIANT_NODE_PATH);
	b.u16(1);
	b.u16(0); // Format 2: one subname although none is stored as counted.
	b.u32(0x80000000 | 2);
	b.raw("n");
	b.bytes.push_back(0);
	b.u32(0x80000000 | 2);
	b.raw("s");
	b.bytes.push_back(0);
	b.raw("RSRC");

	io_test::write_bytes(native("old.res"), b.bytes);
	EXPECT_EQ(loader->get_resource_uid(file), ResourceUID::INVALID_ID); // No UID flag: the field means nothing.
	Error err = FAILED;
	Ref<BinaryTestResource> res = loader->load(file, "", &err, false, nullptr, ResourceFormatLoader::CACHE_MODE_IGNORE);
	ASSERT_EQ(err, OK);
	EXPECT_EQ(res->get_value(), Variant(NodePath(Vector<StringName>({ "n" }), Vector<StringName>({ "s" }), false)));
	Ref<BinaryTestResource> sub = res->get_child();
	ASSERT_TRUE(sub.is_valid());
	Ref<BinaryTestResource> loaded_outside = sub->get_child();
	ASSERT_TRUE(loaded_outside.is_valid());
	EXPECT_EQ(loaded_outside->get_number(), 42);
}

TEST_F(ResourceFormatBinaryTest, RefusesDamagedFiles) {
	auto value_file = [](std::function<void(FileBytes &)> p_value) { return single_value_file(p_value); };
	Bytes too_new;
	{
		FileBytes b;
		b.header("BinaryTestResource", 3, uint64_t(-1), 7);
		too_new = b.bytes;
	}
	Bytes wrong_magic = single_value_file([](FileBytes &b) { b.u32(VARIANT_NIL); });
	wrong_magic[0] = 'X';
	Bytes truncated = single_value_file([](FileBytes &b) { b.u32(VARIANT_NIL); });
	truncated.resize(70);
	Bytes huge_strings;
	{
		FileBytes b;
		b.header("BinaryTestResource", 3);
		b.u32(0x7FFFFFFF);
		huge_strings = b.bytes;
	}
	struct Case {
		const char *what;
		Bytes bytes;
		Error error;
	} cases[] = {
		{ "format version 7", too_new, ERR_FILE_UNRECOGNIZED },
		{ "wrong magic", wrong_magic, ERR_FILE_UNRECOGNIZED },
		{ "tables cut short", truncated, ERR_FILE_CORRUPT },
		{ "string count beyond the file", huge_strings, ERR_FILE_CORRUPT },
		{ "invalid tag", value_file([](FileBytes &b) { b.u32(19); }), ERR_FILE_CORRUPT },
		{ "invalid object kind", value_file([](FileBytes &b) { b.u32(VARIANT_OBJECT); b.u32(9); }), ERR_FILE_CORRUPT },
		{ "array count beyond the file", value_file([](FileBytes &b) { b.u32(VARIANT_ARRAY); b.u32(0x7FFFFFF0); }), ERR_FILE_CORRUPT },
		{ "packed count beyond the file", value_file([](FileBytes &b) { b.u32(VARIANT_PACKED_FLOAT64_ARRAY); b.u32(0x20000000); }), ERR_FILE_CORRUPT },
		{ "text length beyond the file", value_file([](FileBytes &b) { b.u32(VARIANT_STRING); b.u32(0xFFFFFFF0); }), ERR_FILE_CORRUPT },
		{ "name beyond the string table", value_file([](FileBytes &b) { b.u32(VARIANT_NODE_PATH); b.u16(1); b.u16(0); b.u32(99); }), ERR_FILE_CORRUPT },
		{ "internal index outside the table", value_file([](FileBytes &b) { b.u32(VARIANT_OBJECT); b.u32(OBJECT_INTERNAL_RESOURCE); b.u32(5); }), ERR_PARSE_ERROR },
	};
	for (const Case &c : cases) {
		Error err = OK;
		EXPECT_TRUE(load_file("bad.res", c.bytes, &err).is_null()) << c.what;
		EXPECT_EQ(err, c.error) << c.what;
	}

	// Arrays nested past the limit fail instead of exhausting the stack.
	const Bytes deep = value_file([](FileBytes &b) {
		for (int i = 0; i < 1100; i++) {
			b.u32(VARIANT_ARRAY);
			b.u32(1);
		}
		b.u32(VARIANT_NIL);
	});
	Error err = OK;
	EXPECT_TRUE(load_file("deep.res", deep, &err).is_null());
	EXPECT_EQ(err, ERR_FILE_CORRUPT);

	// The version refusal reports on load but not when only the type is asked for.
	io_test::write_bytes(native("new.res"), too_new);
	ReportCapture reports;
	EXPECT_EQ(loader->get_resource_type(path("new.res")), String());
	EXPECT_EQ(reports.count(), 0u);
}

TEST_F(ResourceFormatBinaryTest, CreatesOnlyResourcesFromClassNames) {
	FileBytes b;
	b.header("BinaryTestNotAResource", 3);
	const std::vector<size_t> offsets = b.tables({}, { "local://x" });
	b.patch_u64(offsets[0], b.here());
	b.text("BinaryTestNotAResource");
	b.u32(0);
	b.raw("RSRC");
	BinaryTestNotAResource::made = 0;
	Error err = OK;
	EXPECT_TRUE(load_file("object.res", b.bytes, &err).is_null());
	EXPECT_EQ(err, ERR_FILE_CORRUPT);
	EXPECT_EQ(BinaryTestNotAResource::made, 0);

	// A class that does not exist fails, or with placeholders on becomes a MissingResource.
	Bytes unknown = b.bytes;
	const std::string from = "BinaryTestNotAResource";
	const std::string to = "NoSuchResourceClass123";
	for (size_t at = 0; (at = std::string(unknown.begin(), unknown.end()).find(from, at)) != std::string::npos; at += from.size()) {
		std::copy(to.begin(), to.end(), unknown.begin() + at);
	}
	EXPECT_TRUE(load_file("unknown.res", unknown, &err).is_null());
	EXPECT_EQ(err, ERR_FILE_CORRUPT);
	ResourceLoader::set_create_missing_resources_if_class_unavailable(true);
	Ref<MissingResource> missing = load_file("unknown.res", unknown, &err);
	ASSERT_EQ(err, OK);
	ASSERT_TRUE(missing.is_valid());
	EXPECT_EQ(missing->get_original_class(), "NoSuchResourceClass123");
}

// A property stored untyped takes the typing of the property it is set on.
TEST_F(ResourceFormatBinaryTest, TypedPropertiesReceiveTypedCopies) {
	FileBytes b;
	b.header("BinaryTestResource", 3);
	const std::vector<size_t> offsets = b.tables({ "ints" }, { "local://main" });
	b.patch_u64(offsets[0], b.here());
	b.text("BinaryTestResource");
	b.u32(1);
	b.u32(0);
	b.u32(VARIANT_ARRAY);
	b.u32(2);
	b.u32(VARIANT_INT);
	b.u32(1);
	b.u32(VARIANT_INT);
	b.u32(2);
	b.raw("RSRC");
	Error err = FAILED;
	Ref<BinaryTestResource> res = load_file("typed.res", b.bytes, &err);
	ASSERT_EQ(err, OK);
	EXPECT_EQ(res->get_ints().get_typed_builtin(), uint32_t(Variant::INT));
	EXPECT_EQ(res->get_ints().size(), 2);
}

// The saver's bytes: the header, the tag chosen for each number, padding, node paths, the end magic.
TEST_F(ResourceFormatBinaryTest, SavesTheDocumentedBytes) {
	Ref<BinaryTestResource> res;
	res.instantiate();
	Array values;
	values.push_back(int64_t(2147483647));
	values.push_back(int64_t(2147483648ll));
	values.push_back(2.5);
	values.push_back(1.1);
	values.push_back(PackedByteArray({ 1, 2, 3, 4, 5 }));
	values.push_back(NodePath("/root/a:b"));
	res->set_value(values);
	ASSERT_EQ(ResourceSaver::save(res, path("saved.res")), OK);
	const Bytes bytes = io_test::read_bytes(native("saved.res"));

	FileBytes expected_start;
	expected_start.raw("RSRC");
	for (uint32_t word : { 0u, 0u, 4u, 4u, 6u }) {
		expected_start.u32(word);
	}
	expected_start.text("BinaryTestResource");
	expected_start.u64(0);
	expected_start.u32(3); // Named scene ids and UIDs.
	ASSERT_GT(bytes.size(), expected_start.bytes.size());
	EXPECT_TRUE(std::equal(expected_start.bytes.begin(), expected_start.bytes.end(), bytes.begin()));
	EXPECT_EQ(std::string(bytes.end() - 4, bytes.end()), "RSRC");

	FileBytes value;
	value.u32(VARIANT_ARRAY);
	value.u32(6);
	value.u32(VARIANT_INT);
	value.u32(2147483647);
	value.u32(VARIANT_INT64);
	value.u64(2147483648ull);
	value.u32(VARIANT_FLOAT);
	value.f32(2.5f);
	value.u32(VARIANT_DOUBLE);
	value.f64(1.1);
	value.u32(VARIANT_PACKED_BYTE_ARRAY);
	value.u32(5);
	value.bytes.insert(value.bytes.end(), { 1, 2, 3, 4, 5, 0, 0, 0 });
	value.u32(VARIANT_NODE_PATH);
	value.u16(2);
	value.u16(0x8001);
	const std::string file(bytes.begin(), bytes.end());
	EXPECT_NE(file.find(std::string(value.bytes.begin(), value.bytes.end())), std::string::npos);

	// "number" is at its default of 7: its name is in the string table, its value is not written. Any
	// other value adds its name index, tag and number: 12 bytes.
	EXPECT_NE(file.find(std::string("number")), std::string::npos);
	res->set_number(8);
	ASSERT_EQ(ResourceSaver::save(res, path("eight.res")), OK);
	EXPECT_EQ(io_test::read_bytes(native("eight.res")).size(), bytes.size() + 12);
	res->set_number(7);
	Ref<BinaryTestResource> back = ResourceLoader::load(path("saved.res"), "", ResourceFormatLoader::CACHE_MODE_IGNORE);
	ASSERT_TRUE(back.is_valid());
	EXPECT_EQ(back->get_number(), 7);
	EXPECT_EQ(back->get_value(), Variant(values));
}

// Sub-resources are written before the resources that use them; every flag changes the file.
TEST_F(ResourceFormatBinaryTest, SavesSubResourcesFirstAndHonoursFlags) {
	Ref<BinaryTestResource> leaf;
	leaf.instantiate();
	leaf->set_number(1);
	Ref<BinaryTestResource> middle;
	middle.instantiate();
	middle->set_number(2);
	middle->set_child(leaf);
	Ref<BinaryTestResource> main;
	main.instantiate();
	main->set_number(3);
	main->set_child(middle);
	main->set_value(leaf); // Used twice, stored once.

	ASSERT_EQ(ResourceSaver::save(main, path("tree.res")), OK);
	Ref<FileAccess> f = FileAccess::open(path("tree.res"), FileAccess::READ);
	ResourceLoaderBinary reader;
	HashSet<StringName> classes;
	reader.get_classes_used(f, &classes);
	EXPECT_EQ(classes.size(), 1u);
	Ref<BinaryTestResource> back = ResourceLoader::load(path("tree.res"), "", ResourceFormatLoader::CACHE_MODE_IGNORE);
	ASSERT_TRUE(back.is_valid());
	Ref<BinaryTestResource> back_middle = back->get_child();
	ASSERT_TRUE(back_middle.is_valid());
	EXPECT_EQ(back_middle->get_number(), 2);
	EXPECT_EQ(Object::cast_to<Resource>(back->get_value()), back_middle->get_child().ptr());

	// The built-in resources got ids of their class name and a generated part, the same on every save.
	const String first_id = leaf->get_scene_unique_id();
	EXPECT_TRUE(first_id.begins_with("BinaryTestResource_"));
	leaf->set_scene_unique_id("");
	middle->set_scene_unique_id("");
	ASSERT_EQ(ResourceSaver::save(main, path("tree.res")), OK);
	EXPECT_EQ(leaf->get_scene_unique_id(), first_id);

	ASSERT_EQ(ResourceSaver::save(main, path("big.res"), ResourceSaver::FLAG_SAVE_BIG_ENDIAN), OK);
	const Bytes big = io_test::read_bytes(native("big.res"));
	EXPECT_EQ(Bytes(big.begin() + 4, big.begin() + 12), (Bytes { 1, 0, 0, 0, 0, 0, 0, 0 }));
	EXPECT_EQ(Bytes(big.begin() + 12, big.begin() + 16), (Bytes { 0, 0, 0, 4 }));

	ASSERT_EQ(ResourceSaver::save(main, path("packed.res"), ResourceSaver::FLAG_COMPRESS), OK);
	const Bytes packed = io_test::read_bytes(native("packed.res"));
	EXPECT_EQ(std::string(packed.begin(), packed.begin() + 4), "RSCC");

	for (const char *name : { "big.res", "packed.res" }) {
		Ref<BinaryTestResource> again = ResourceLoader::load(path(name), "", ResourceFormatLoader::CACHE_MODE_IGNORE);
		ASSERT_TRUE(again.is_valid()) << name;
		EXPECT_EQ(Ref<BinaryTestResource>(again->get_child())->get_number(), 2) << name;
	}

	// An external resource is written by path, relative to the file with FLAG_RELATIVE_PATHS.
	ASSERT_EQ(ResourceSaver::save(leaf, path("leaf.res"), ResourceSaver::FLAG_CHANGE_PATH), OK);
	leaf->set_path(path("leaf.res"));
	ASSERT_EQ(ResourceSaver::save(middle, path("rel.res"), ResourceSaver::FLAG_RELATIVE_PATHS), OK);
	List<String> dependencies;
	loader->get_dependencies(path("rel.res"), &dependencies, true);
	ASSERT_EQ(dependencies.size(), 1);
	EXPECT_EQ(dependencies.front()->get(), "./leaf.res::BinaryTestResource");
	Ref<BinaryTestResource> relative = ResourceLoader::load(path("rel.res"), "", ResourceFormatLoader::CACHE_MODE_IGNORE);
	ASSERT_TRUE(relative.is_valid());
	ASSERT_TRUE(Ref<BinaryTestResource>(relative->get_child()).is_valid());
	EXPECT_EQ(Ref<BinaryTestResource>(relative->get_child())->get_number(), 1);
	leaf->set_path("");
}

// A save that cannot complete leaves the previous file as it was.
TEST_F(ResourceFormatBinaryTest, FailedSavesKeepThePreviousFile) {
	Ref<BinaryTestResource> res;
	res.instantiate();
	res->set_number(1);
	ASSERT_EQ(ResourceSaver::save(res, path("keep.res")), OK);
	const Bytes before = io_test::read_bytes(native("keep.res"));

	Array self;
	self.push_back(self);
	res->set_value(self);
	EXPECT_NE(ResourceSaver::save(res, path("keep.res")), OK);
	EXPECT_EQ(io_test::read_bytes(native("keep.res")), before);
	self.clear();

	// A built-in resource referring back to the file being saved is written as an empty reference.
	Ref<BinaryTestResource> sub;
	sub.instantiate();
	res->set_child(sub);
	res->set_path(path("keep.res"));
	sub->set_child(res);
	res->set_value(Variant());
	{
		ReportCapture reports;
		EXPECT_EQ(ResourceSaver::save(res, path("keep.res")), OK);
		EXPECT_GE(reports.count(), 1u);
	}
	sub->set_child(Ref<Resource>());
	res->set_path("");
}

// Renaming a dependency rewrites the external table and shifts the bodies, which are copied as they are.
TEST_F(ResourceFormatBinaryTest, RenamesDependenciesInPlace) {
	Ref<BinaryTestResource> outside;
	outside.instantiate();
	outside->set_number(5);
	ASSERT_EQ(ResourceSaver::save(outside, path("old_name.res")), OK);
	ASSERT_EQ(ResourceSaver::save(outside, path("a_much_longer_new_name.res")), OK);
	outside->set_path(path("old_name.res"));
	Ref<BinaryTestResource> user;
	user.instantiate();
	user->set_child(outside);
	user->set_number(9);
	for (uint32_t flags : { 0u, uint32_t(ResourceSaver::FLAG_COMPRESS) }) {
		ASSERT_EQ(ResourceSaver::save(user, path("user.res"), flags), OK);
		HashMap<String, String> map;
		map[path("old_name.res")] = path("a_much_longer_new_name.res");
		ASSERT_EQ(loader->rename_dependencies(path("user.res"), map), OK);
		List<String> dependencies;
		loader->get_dependencies(path("user.res"), &dependencies, false);
		ASSERT_EQ(dependencies.size(), 1);
		EXPECT_EQ(dependencies.front()->get(), path("a_much_longer_new_name.res"));
		Ref<BinaryTestResource> back = ResourceLoader::load(path("user.res"), "", ResourceFormatLoader::CACHE_MODE_IGNORE);
		ASSERT_TRUE(back.is_valid()) << flags;
		EXPECT_EQ(back->get_number(), 9);
		EXPECT_EQ(Ref<BinaryTestResource>(back->get_child())->get_number(), 5);
		const Bytes on_disk = io_test::read_bytes(native("user.res"));
		EXPECT_EQ(std::string(on_disk.begin(), on_disk.begin() + 4), flags ? "RSCC" : "RSRC");
	}
	outside->set_path("");
}

TEST_F(ResourceFormatBinaryTest, SetsTheUidInPlace) {
	Ref<BinaryTestResource> res;
	res.instantiate();
	res->set_number(11);
	for (uint32_t flags : { 0u, uint32_t(ResourceSaver::FLAG_COMPRESS) }) {
		ASSERT_EQ(ResourceSaver::save(res, path("uid.res"), flags), OK);
		EXPECT_EQ(loader->get_resource_uid(path("uid.res")), ResourceUID::INVALID_ID);
		ASSERT_EQ(saver->set_uid(path("uid.res"), 123456789), OK);
		EXPECT_EQ(loader->get_resource_uid(path("uid.res")), 123456789);
		Ref<BinaryTestResource> back = ResourceLoader::load(path("uid.res"), "", ResourceFormatLoader::CACHE_MODE_IGNORE);
		ASSERT_TRUE(back.is_valid());
		EXPECT_EQ(back->get_number(), 11);
	}

	// Format version 0 cannot take a UID; nothing is left behind.
	FileBytes b;
	b.header("BinaryTestResource", 3, uint64_t(-1), 0);
	io_test::write_bytes(native("zero.res"), b.bytes);
	EXPECT_EQ(saver->set_uid(path("zero.res"), 5), ERR_UNAVAILABLE);
	EXPECT_EQ(io_test::read_bytes(native("zero.res")), b.bytes);
	int entries = 0;
	for (const auto &entry : std::filesystem::directory_iterator(scratch)) {
		entries += entry.path().filename().string().rfind("zero.res", 0) == 0 ? 1 : 0;
	}
	EXPECT_EQ(entries, 1);
}

TEST_F(ResourceFormatBinaryTest, ListsDependenciesInTheirTextForms) {
	FileBytes b;
	b.header("BinaryTestResource", 3);
	b.u32(0);
	b.u32(2);
	b.text("Texture2D");
	b.text("res://t.png");
	b.u64(uint64_t(ResourceUID::INVALID_ID));
	b.text("Texture2D");
	b.text("res://u.png");
	b.u64(77);
	b.u32(0);
	io_test::write_bytes(native("deps.res"), b.bytes);
	const String uid_text = ResourceUID::id_to_text(77);

	List<String> with_types;
	loader->get_dependencies(path("deps.res"), &with_types, true);
	ASSERT_EQ(with_types.size(), 2);
	EXPECT_EQ(with_types.front()->get(), "res://t.png::Texture2D");
	EXPECT_EQ(with_types.back()->get(), uid_text + "::Texture2D::res://u.png");
	List<String> without_types;
	loader->get_dependencies(path("deps.res"), &without_types, false);
	EXPECT_EQ(without_types.front()->get(), "res://t.png");
	EXPECT_EQ(without_types.back()->get(), uid_text + "::::res://u.png");

	List<String> extensions;
	loader->get_recognized_extensions_for_type("OVExtension", &extensions);
	EXPECT_TRUE(extensions.is_empty());
}

// REUSE takes cached sub-resources without reading their bodies, REPLACE refills them in place, IGNORE
// leaves the cache alone.
TEST_F(ResourceFormatBinaryTest, CacheModesDecideWhatIsReadAgain) {
	Ref<BinaryTestResource> sub;
	sub.instantiate();
	sub->set_number(1);
	sub->set_scene_unique_id("sub");
	Ref<BinaryTestResource> main;
	main.instantiate();
	main->set_child(sub);
	ASSERT_EQ(ResourceSaver::save(main, path("cache.res")), OK);
	const String sub_path = path("cache.res") + "::sub";

	Ref<BinaryTestResource> cached;
	cached.instantiate();
	cached->set_number(99);
	cached->set_path(sub_path);
	ASSERT_TRUE(ResourceCache::has(sub_path));

	Error err = FAILED;
	Ref<BinaryTestResource> reused = loader->load(path("cache.res"), "", &err, false, nullptr, ResourceFormatLoader::CACHE_MODE_REUSE);
	ASSERT_EQ(err, OK);
	EXPECT_EQ(reused->get_child().ptr(), cached.ptr());
	EXPECT_EQ(cached->get_number(), 99);
	EXPECT_EQ(reused->get_path(), path("cache.res"));

	Ref<BinaryTestResource> replaced = loader->load(path("cache.res"), "", &err, false, nullptr, ResourceFormatLoader::CACHE_MODE_REPLACE);
	ASSERT_EQ(err, OK);
	EXPECT_EQ(replaced->get_child().ptr(), cached.ptr());
	EXPECT_EQ(cached->get_number(), 1);

	Ref<BinaryTestResource> ignored = loader->load(path("cache.res"), "", &err, false, nullptr, ResourceFormatLoader::CACHE_MODE_IGNORE);
	ASSERT_EQ(err, OK);
	EXPECT_NE(ignored->get_child().ptr(), cached.ptr());
	EXPECT_EQ(ignored->get_child()->get_path(), sub_path);
	EXPECT_EQ(ResourceCache::get_ref(sub_path).ptr(), cached.ptr());
	EXPECT_EQ(ignored->get_path(), String());
	cached->set_path("");
	reused->set_path("");
}

// The deep modes carry the requested mode to the files a file refers to; the plain ones read those
// through the cache. A cached external resource holds 99 in memory and 5 on disk.
TEST_F(ResourceFormatBinaryTest, DeepCacheModesReachExternalResources) {
	Ref<BinaryTestResource> outside;
	outside.instantiate();
	outside->set_number(5);
	ASSERT_EQ(ResourceSaver::save(outside, path("outside.res")), OK);
	outside->set_path(path("outside.res"));
	Ref<BinaryTestResource> user;
	user.instantiate();
	user->set_child(outside);
	ASSERT_EQ(ResourceSaver::save(user, path("deep.res")), OK);

	struct Case {
		const char *name;
		ResourceFormatLoader::CacheMode mode;
		bool cached_object;
		int number;
	};
	const Case cases[] = {
		{ "ignore", ResourceFormatLoader::CACHE_MODE_IGNORE, true, 99 },
		{ "ignore deep", ResourceFormatLoader::CACHE_MODE_IGNORE_DEEP, false, 5 },
		{ "replace", ResourceFormatLoader::CACHE_MODE_REPLACE, true, 99 },
		{ "replace deep", ResourceFormatLoader::CACHE_MODE_REPLACE_DEEP, true, 5 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		outside->set_number(99);
		Ref<BinaryTestResource> back = ResourceLoader::load(path("deep.res"), "", c.mode);
		ASSERT_TRUE(back.is_valid());
		Ref<BinaryTestResource> child = back->get_child();
		ASSERT_TRUE(child.is_valid());
		EXPECT_EQ(child.ptr() == outside.ptr(), c.cached_object);
		EXPECT_EQ(child->get_number(), c.number);
		EXPECT_EQ(ResourceCache::get_ref(path("outside.res")).ptr(), outside.ptr()) << "the cache keeps its object";
		back->set_path("");
	}

	// The same through a threaded load whose dependencies load as sub-tasks of the pool.
	Thread::make_main_thread();
	WorkerThreadPool *pool = memnew(WorkerThreadPool);
	pool->init(2, 0.3f);
	outside->set_number(99);
	ASSERT_EQ(ResourceLoader::load_threaded_request(path("deep.res"), "", true, ResourceFormatLoader::CACHE_MODE_REPLACE_DEEP), OK);
	Error err = FAILED;
	Ref<BinaryTestResource> threaded = ResourceLoader::load_threaded_get(path("deep.res"), &err);
	EXPECT_EQ(err, OK);
	ASSERT_TRUE(threaded.is_valid());
	EXPECT_EQ(Ref<BinaryTestResource>(threaded->get_child()).ptr(), outside.ptr());
	EXPECT_EQ(outside->get_number(), 5);
	threaded->set_path("");
	threaded.unref();
	ResourceLoader::clear_thread_load_tasks();
	pool->finish();
	memdelete(pool);
	outside->set_path("");
}

// A sub-resource of a class this program lacks is kept aside in "_missing_resources" and written back.
TEST_F(ResourceFormatBinaryTest, MissingResourcesSurviveARoundTrip) {
	FileBytes b;
	b.header("BinaryTestResource", 3);
	const std::vector<size_t> offsets = b.tables({ "child", "flag" }, { "local://gone", "local://main" });
	b.patch_u64(offsets[0], b.here());
	b.text("ClassFromAnotherProgram");
	b.u32(1);
	b.u32(1);
	b.u32(VARIANT_BOOL);
	b.u32(1);
	b.patch_u64(offsets[1], b.here());
	b.text("BinaryTestResource");
	b.u32(1);
	b.u32(0);
	b.u32(VARIANT_OBJECT);
	b.u32(OBJECT_INTERNAL_RESOURCE);
	b.u32(0);
	b.raw("RSRC");

	ResourceLoader::set_create_missing_resources_if_class_unavailable(true);
	Error err = FAILED;
	Ref<BinaryTestResource> res = load_file("missing.res", b.bytes, &err);
	ASSERT_EQ(err, OK);
	EXPECT_TRUE(res->get_child().is_null());
	const Dictionary missing = res->get_meta("_missing_resources", Dictionary());
	Ref<MissingResource> placeholder = missing.get("child", Variant());
	ASSERT_TRUE(placeholder.is_valid());
	EXPECT_EQ(placeholder->get_original_class(), "ClassFromAnotherProgram");
	EXPECT_EQ(placeholder->get("flag"), Variant(true));

	ASSERT_EQ(ResourceSaver::save(res, path("again.res")), OK);
	HashSet<StringName> classes;
	Ref<FileAccess> f = FileAccess::open(path("again.res"), FileAccess::READ);
	ResourceLoaderBinary reader;
	reader.get_classes_used(f, &classes);
	EXPECT_TRUE(classes.has("ClassFromAnotherProgram"));
}

TEST_F(ResourceFormatBinaryTest, SkippedAndNonResPathsAreLeftAlone) {
	Ref<BinaryTestResource> sub;
	sub.instantiate();
	sub->set_number(3);
	Ref<BinaryTestResource> main;
	main.instantiate();
	main->set_child(sub);
	// Outside "res://" no built-in resource takes over a path.
	ASSERT_EQ(ResourceSaver::save(main, path("takeover.res"), ResourceSaver::FLAG_REPLACE_SUBRESOURCE_PATHS), OK);
	EXPECT_EQ(sub->get_path(), String());

	sub->set_meta("_skip_save_", true);
	ASSERT_EQ(ResourceSaver::save(main, path("skip.res")), OK);
	Ref<BinaryTestResource> back = ResourceLoader::load(path("skip.res"), "", ResourceFormatLoader::CACHE_MODE_IGNORE);
	ASSERT_TRUE(back.is_valid());
	EXPECT_TRUE(back->get_child().is_null());
}

// A resource that would hold itself could never be freed: the reference reads as nothing.
TEST_F(ResourceFormatBinaryTest, ASelfReferenceReadsAsNothing) {
	FileBytes b;
	b.header("BinaryTestResource", 3);
	const std::vector<size_t> offsets = b.tables({ "child" }, { "local://loop", "local://main" });
	for (size_t offset : offsets) {
		b.patch_u64(offset, b.here());
		b.text("BinaryTestResource");
		b.u32(1);
		b.u32(0);
		b.u32(VARIANT_OBJECT);
		b.u32(OBJECT_INTERNAL_RESOURCE);
		b.u32(0);
	}
	b.raw("RSRC");
	Error err = FAILED;
	Ref<BinaryTestResource> res = load_file("loop.res", b.bytes, &err);
	ASSERT_EQ(err, OK);
	Ref<BinaryTestResource> sub = res->get_child();
	ASSERT_TRUE(sub.is_valid());
	EXPECT_TRUE(sub->get_child().is_null());
	EXPECT_EQ(sub->get_reference_count(), 2); // This handle and the main resource's property.
}
