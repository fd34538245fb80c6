#include "core/io/file_access.h"

#include "core/object/method_bind.h"
#include "core/variant/variant.h"

#include "tests/core/io/io_test_support.h"
#include "tests/report_capture.h"

namespace test_file_access_bind {

using namespace io_test;

class FileAccessBindTest : public FileTest {
protected:
	void SetUp() override {
		FileTest::SetUp();
		ClassDB::register_abstract_class<FileAccess>();
	}

	static Variant call_static(const char *p_method, const Vector<Variant> &p_args) {
		MethodBind *bind = ClassDB::get_method("FileAccess", p_method);
		EXPECT_NE(bind, nullptr) << p_method;
		if (!bind) {
			return Variant();
		}
		Vector<const Variant *> ptrs;
		for (const Variant &v : p_args) {
			ptrs.push_back(&v);
		}
		Callable::CallError ce;
		return bind->call(nullptr, ptrs.ptrw(), ptrs.size(), ce);
	}
};

// The signature of the retired store_8: a method taking one byte and giving nothing.
class StoreByteProbe : public Object {
	OVCLASS(StoreByteProbe, Object);

public:
	void probe(uint8_t p_value) {}
};

TEST_F(FileAccessBindTest, ScriptsOpenThroughTheStaticMethods) {
	EXPECT_TRUE(call_static("open", { path("missing"), FileAccess::READ }).is_null());
	EXPECT_EQ((int64_t)call_static("get_open_error", {}), ERR_FILE_NOT_FOUND);

	Ref<FileAccess> f = call_static("open", { path("s.bin"), FileAccess::WRITE_READ });
	ASSERT_TRUE(f.is_valid());
	EXPECT_EQ((int64_t)call_static("get_open_error", {}), OK);

	// Values reach the native types as scripts expect: bytes keep their low bits.
	EXPECT_EQ(f->call("store_8", 300), Variant(true));
	f->call("store_8", -1);
	f->call("store_64", (int64_t)INT64_MIN);
	f->call("seek", 0);
	EXPECT_EQ((int64_t)f->call("get_8"), 44);
	EXPECT_EQ((int64_t)f->call("get_8"), 255);
	EXPECT_EQ((int64_t)f->call("get_64"), INT64_MIN);
	EXPECT_EQ(f->call("store_buffer", PackedByteArray()), Variant(true));
	EXPECT_EQ(f->call("get_length"), Variant(10));
	f->call("seek_end");
	EXPECT_EQ((int64_t)f->call("get_position"), 10);

	// A temporary file with the mode only.
	Ref<FileAccess> temp = call_static("create_temp", { FileAccess::WRITE });
	ASSERT_TRUE(temp.is_valid());
	EXPECT_EQ(temp->get_path_absolute().get_base_dir(), os.temp_dir);
}

TEST_F(FileAccessBindTest, RetiredSignaturesAreReachedByTheirHash) {
	StoreByteProbe::initialize_class();
	MethodBind *probe = create_method_binder(&StoreByteProbe::probe);
	const uint32_t old_hash = probe->get_hash();
	memdelete(probe);

	MethodBind *current = ClassDB::get_method("FileAccess", "store_8");
	ASSERT_NE(current, nullptr);
	EXPECT_NE(current->get_hash(), old_hash);

	bool exists = false;
	bool deprecated = false;
	MethodBind *compat = ClassDB::get_method_with_compatibility("FileAccess", "store_8", old_hash, &exists, &deprecated);
	ASSERT_NE(compat, nullptr);
	EXPECT_TRUE(exists);
	EXPECT_TRUE(deprecated);

	Ref<FileAccess> f = FileAccess::open(path("c.bin"), FileAccess::WRITE_READ);
	const Variant arg = 7;
	const Variant *args[1] = { &arg };
	Callable::CallError ce;
	EXPECT_TRUE(compat->call(f.ptr(), args, 1, ce).is_null());
	f->seek(0);
	EXPECT_EQ(f->get_8(), 7);
}

TEST_F(FileAccessBindTest, ValuesStoreAndReadThroughTheScriptMethods) {
	Ref<FileAccess> f = FileAccess::open(path("var.bin"), FileAccess::WRITE_READ);
	ASSERT_TRUE(f.is_valid());
	MethodBind *store = ClassDB::get_method("FileAccess", "store_var");
	MethodBind *get = ClassDB::get_method("FileAccess", "get_var");
	ASSERT_NE(store, nullptr);
	ASSERT_NE(get, nullptr);
	const Variant value = Vector3(1, 2, 3);
	const Variant *args[1] = { &value };
	Callable::CallError ce;
	EXPECT_EQ(store->call(f.ptr(), args, 1, ce), Variant(true));
	f->seek(0);
	EXPECT_EQ(get->call(f.ptr(), nullptr, 0, ce), value);
}

} // namespace test_file_access_bind
