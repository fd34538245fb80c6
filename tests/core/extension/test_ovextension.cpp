#include "tests/allocation_probe.h"

#include "core/config/project_settings.h"
#include "core/crypto/aes_context.h"
#include "core/extension/ovextension.h"
#include "core/extension/ovextension_library_loader.h"
#include "core/io/image.h"
#include "core/extension/ovextension_manager.h"
#include "core/extension/ovextension_special_compat_hashes.h"
#include "core/math/a_star.h"
#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "core/object/script_instance.h"
#include "core/object/script_language.h"
#include "core/object/script_language_extension.h"

#include "tests/core/io/io_test_support.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <string>

namespace {

std::string text(const String &p_string) {
	return p_string.utf8().get_data();
}

bool has_message(const ReportCapture &p_reports, const std::string &p_message) {
	for (const ReportCapture::Report &r : p_reports.reports) {
		if (r.message == p_message || r.error == p_message) {
			return true;
		}
	}
	return false;
}

// The platform's library calls over the system loader, as the macOS layer makes them.
class ExtensionTestOS : public io_test::FileTestOS {
public:
	Error open_dynamic_library(const String &p_path, void *&p_library_handle, void *p_data) override {
		p_library_handle = dlopen(p_path.utf8().get_data(), RTLD_NOW);
		if (!p_library_handle) {
			return ERR_CANT_OPEN;
		}
		OVExtensionData *data = (OVExtensionData *)p_data;
		if (data && data->resolved_path) {
			*data->resolved_path = p_path;
		}
		return OK;
	}
	Error close_dynamic_library(void *p_library_handle) override { return dlclose(p_library_handle) == 0 ? OK : FAILED; }
	Error get_dynamic_library_symbol_handle(void *p_library_handle, const String &p_name, void *&p_symbol_handle, bool p_optional) override {
		p_symbol_handle = dlsym(p_library_handle, p_name.utf8().get_data());
		return p_symbol_handle ? OK : ERR_CANT_RESOLVE;
	}
};

// A scratch project with the demo library's descriptor, the interface table and a manager.
class OVExtensionTest : public testing::Test {
protected:
	ExtensionTestOS os;
	std::string scratch;
	ProjectSettings *settings = nullptr;
	OVExtensionManager *manager = nullptr;

	void SetUp() override {
		io_test::register_unix_drivers();
		// Extension classes are made as their nearest creatable native ancestor.
		ClassDB::register_class<Object>();
		char templ[] = "/tmp/orvid_extension_XXXXXX";
		ASSERT_NE(mkdtemp(templ), nullptr);
		scratch = templ;
		os.temp_dir = String::utf8(scratch.c_str());
		os.user_dir = String::utf8((scratch + "/user").c_str());
		settings = memnew(ProjectSettings);
		write_text("project.orvid", "");
		ASSERT_EQ(settings->setup(String::utf8(scratch.c_str()), "", false, false), OK);
		OVExtension::initialize_ovextensions();
		manager = memnew(OVExtensionManager);
	}
	void TearDown() override {
		memdelete(manager);
		OVExtension::finalize_ovextensions();
		memdelete(settings);
		std::error_code ec;
		std::filesystem::remove_all(scratch, ec);
	}

	void write_text(const std::string &p_name, const std::string &p_text) {
		const std::filesystem::path path = scratch + "/" + p_name;
		std::filesystem::create_directories(path.parent_path());
		io_test::write_bytes(path.string(), io_test::bytes_of(p_text));
	}
	void write_descriptor(const std::string &p_name, const std::string &p_minimum, const std::string &p_entry = "demo_library_init") {
		write_text(p_name, "[configuration]\nentry_symbol=\"" + p_entry + "\"\ncompatibility_minimum=\"" + p_minimum + "\"\n[libraries]\nmacos.x86_64=\"" ORVID_TEST_DEMO_EXTENSION "\"\n");
	}
};

TEST_F(OVExtensionTest, ListedLibraryLoadsRegistersAClassAndAnswersInEveryCallForm) {
	write_descriptor("demo.ovextension", "4.1");
	write_descriptor("future.ovextension", "4.5");
	write_text(".orvid/extension_list.cfg", "  res://demo.ovextension \n\nres://future.ovextension\nres://demo.ovextension\n");

	ReportCapture reports;
	manager->load_extensions();
	manager->initialize_extensions(OVExtension::INITIALIZATION_LEVEL_CORE);
	EXPECT_TRUE(has_message(reports, "OVExtension only compatible with Orvid version 4.5.0 or later: res://future.ovextension"));
	EXPECT_TRUE(has_message(reports, "Error loading extension: 'res://future.ovextension'."));
	const PackedStringArray loaded = manager->get_loaded_extensions();
	ASSERT_EQ(loaded.size(), 1) << "a repeated line loads once, a refused one not at all";
	EXPECT_EQ(text(loaded[0]), "res://demo.ovextension");

	ASSERT_TRUE(ClassDB::class_exists("DemoExtensionObject"));
	Object *object = ClassDB::instantiate("DemoExtensionObject");
	ASSERT_NE(object, nullptr);
	MethodBind *bind = ClassDB::get_method("DemoExtensionObject", "add_numbers");
	ASSERT_NE(bind, nullptr);
	EXPECT_EQ(bind->get_argument_count(), 2);
	EXPECT_EQ(bind->get_return_info().type, Variant::INT);

	// The value form, through the object as scripts call it.
	EXPECT_EQ(int64_t(object->call("add_numbers", 2, 3)), 5);
	Callable::CallError error;
	const Variant one = 1;
	const Variant *too_few[] = { &one };
	bind->call(object, too_few, 1, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS) << "the library's call error reaches the caller";

	// The validated form builds its argument pointers on the stack.
	const Variant a = 40, b = 2;
	const Variant *args[] = { &a, &b };
	Variant result;
	{
		AllocationProbe probe;
		bind->validated_call(object, args, &result);
		if (AllocationProbe::available()) {
			EXPECT_EQ(probe.largest(), 0u) << "a validated call allocates nothing";
		}
	}
	EXPECT_EQ(int64_t(result), 42);

	// The pointer form.
	const int64_t x = 7, y = 8;
	const void *ptr_args[] = { &x, &y };
	int64_t sum = 0;
	bind->ptrcall(object, ptr_args, &sum);
	EXPECT_EQ(sum, 15);
	memdelete(object);

	manager->deinitialize_extensions(OVExtension::INITIALIZATION_LEVEL_CORE);
	EXPECT_FALSE(ClassDB::class_exists("DemoExtensionObject")) << "the library unregisters its class at the core level";
	EXPECT_EQ(manager->unload_extension("res://demo.ovextension"), OVExtensionManager::LOAD_STATUS_OK);
	EXPECT_EQ(manager->get_loaded_extensions().size(), 0);
}

TEST_F(OVExtensionTest, LateLoadCatchesUpAndALibraryStillHoldingClassesIsNotClosed) {
	write_descriptor("demo.ovextension", "4.4");
	manager->initialize_extensions(OVExtension::INITIALIZATION_LEVEL_CORE);
	manager->initialize_extensions(OVExtension::INITIALIZATION_LEVEL_SERVERS);
	ASSERT_EQ(manager->load_extension("res://demo.ovextension"), OVExtensionManager::LOAD_STATUS_OK);
	void *handle = dlopen(ORVID_TEST_DEMO_EXTENSION, RTLD_NOW | RTLD_NOLOAD);
	ASSERT_NE(handle, nullptr);
	const int32_t *levels = (const int32_t *)dlsym(handle, "demo_extension_levels_seen");
	ASSERT_NE(levels, nullptr);
	EXPECT_EQ(*levels, 0b11) << "a late load runs the core and servers levels at once";
	EXPECT_EQ(manager->load_extension("res://demo.ovextension"), OVExtensionManager::LOAD_STATUS_ALREADY_LOADED);

	// As a resource, a descriptor path always answers the manager's one object.
	Ref<OVExtensionResourceLoader> resource_loader;
	resource_loader.instantiate();
	EXPECT_EQ(resource_loader->load("res://demo.ovextension", "", nullptr, false, nullptr, ResourceFormatLoader::CACHE_MODE_IGNORE).ptr(), manager->get_extension("res://demo.ovextension").ptr());
	EXPECT_EQ(text(resource_loader->get_resource_type("res://A.OVEXTENSION")), "OVExtension");
	EXPECT_EQ(text(resource_loader->get_resource_type("res://a.cfg")), "");
	Ref<OVExtension> open_library = manager->get_extension("res://demo.ovextension");
	EXPECT_EQ(OVExtensionResourceLoader::load_ovextension_resource("res://other.ovextension", open_library), ERR_ALREADY_IN_USE);

	ReportCapture reports;
	EXPECT_EQ(manager->reload_extension("res://demo.ovextension"), OVExtensionManager::LOAD_STATUS_FAILED);
	EXPECT_TRUE(has_message(reports, "OVExtensions can only be reloaded in an editor build."));
	manager->initialize_extensions(OVExtension::INITIALIZATION_LEVEL_EDITOR);
	EXPECT_TRUE(reports.has_error("Condition \"int32_t(p_level) - 1 != level\" is true.")) << "levels go up one at a time";

	manager->deinitialize_extensions(OVExtension::INITIALIZATION_LEVEL_SERVERS);
	EXPECT_EQ(*levels, 0b11 | (1 << 9));
	manager->deinitialize_extensions(OVExtension::INITIALIZATION_LEVEL_CORE);

	// A class the library leaves registered keeps it loaded: its record and code must stay.
	OVExtensionInterfaceClassdbRegisterExtensionClass4 register_class = (OVExtensionInterfaceClassdbRegisterExtensionClass4)ovextension_get_proc_address("classdb_register_extension_class4");
	OVExtensionInterfaceClassdbUnregisterExtensionClass unregister_class = (OVExtensionInterfaceClassdbUnregisterExtensionClass)ovextension_get_proc_address("classdb_unregister_extension_class");
	const StringName held = "HeldExtensionClass";
	const StringName parent = "Object";
	OVExtensionClassCreationInfo4 info = {};
	info.is_exposed = true;
	Ref<OVExtension> extension = manager->get_extension("res://demo.ovextension");
	register_class(extension.ptr(), &held, &parent, &info);
	ASSERT_TRUE(ClassDB::class_exists(held));
	EXPECT_EQ(manager->unload_extension("res://demo.ovextension"), OVExtensionManager::LOAD_STATUS_FAILED);
	EXPECT_TRUE(manager->is_extension_loaded("res://demo.ovextension"));
	unregister_class(extension.ptr(), &held);
	extension.unref();

	EXPECT_EQ(manager->unload_extension("res://demo.ovextension"), OVExtensionManager::LOAD_STATUS_OK);
	EXPECT_EQ(manager->unload_extension("res://demo.ovextension"), OVExtensionManager::LOAD_STATUS_NOT_LOADED);
	dlclose(handle);
}

TEST_F(OVExtensionTest, EntryFunctionFailureAndScriptLoadsFromUserStorageAreRefused) {
	write_descriptor("refuses.ovextension", "4.1", "demo_library_init_refuses");
	ReportCapture reports;
	EXPECT_EQ(manager->load_extension("res://refuses.ovextension"), OVExtensionManager::LOAD_STATUS_FAILED);
	EXPECT_TRUE(has_message(reports, "OVExtension initialization function 'demo_library_init_refuses' returned an error."));
	EXPECT_FALSE(manager->is_extension_loaded("res://refuses.ovextension"));

	write_descriptor("user/demo.ovextension", "4.1");
	Callable::CallError error;
	const Variant path = "user://demo.ovextension";
	const Variant *args[] = { &path };
	const Variant status = manager->callp("load_extension", args, 1, error);
	EXPECT_EQ(int(status), int(OVExtensionManager::LOAD_STATUS_FAILED));
	EXPECT_FALSE(manager->is_extension_loaded("user://demo.ovextension")) << "native code is never loaded from writable storage";
}

TEST_F(OVExtensionTest, LibraryChoiceFollowsTheMostSpecificFittingKey) {
	struct Case {
		const char *name;
		const char *libraries;
		const char *expected;
	};
	const Case cases[] = {
		{ "more pieces win", "macos=\"a.so\"\nmacos.x86_64=\"b.so\"\n", "res://addons/demo/b.so" },
		{ "earlier key wins a tie", "macos.x86_64=\"a.so\"\nx86_64.macos=\"b.so\"\n", "res://addons/demo/a.so" },
		{ "unknown feature never fits", "macos.linux=\"a.so\"\nmacos=\"b.so\"\n", "res://addons/demo/b.so" },
		{ "an empty piece never fits", "macos..x86_64=\"a.so\"\n", "" },
		{ "absolute paths stay", "macos=\"/lib/c.so\"\n", "/lib/c.so" },
		{ "an empty best value falls to autodetection", "macos=\"a.so\"\nmacos.x86_64=\"\"\n", "" },
	};
	const OVExtensionLibraryLoader::FeatureTest has_feature = [](const String &p_tag) { return p_tag == "macos" || p_tag == "x86_64"; };
	for (const Case &c : cases) {
		Ref<ConfigFile> config;
		config.instantiate();
		ASSERT_EQ(config->parse(String("[libraries]\n") + c.libraries), OK) << c.name;
		EXPECT_EQ(text(OVExtensionLibraryLoader::find_extension_library("res://addons/demo/demo.ovextension", config, has_feature)), c.expected) << c.name;
	}

	// Autodetection scans a folder by file-name prefix; folders are never chosen.
	write_text("bin/libdemo.macos.dylib", "");
	write_text("bin/libdemo.macos.template_release.dylib", "");
	write_text("bin/libdemo.linux.so", "");
	std::filesystem::create_directories(scratch + "/bin/libdemo.macos.x86_64.x");
	Ref<ConfigFile> config;
	config.instantiate();
	ASSERT_EQ(config->parse("[configuration]\nautodetect_library_prefix=\"bin/libdemo\"\n"), OK);
	const OVExtensionLibraryLoader::FeatureTest macos_release = [](const String &p_tag) { return p_tag == "macos" || p_tag == "template_release" || p_tag == "x86_64"; };
	EXPECT_EQ(text(OVExtensionLibraryLoader::find_extension_library(String::utf8((scratch + "/demo.ovextension").c_str()), config, macos_release)), scratch + "/bin/libdemo.macos.template_release.dylib");

	// The first fitting dependency key decides, whatever its number of pieces.
	Ref<ConfigFile> deps;
	deps.instantiate();
	ASSERT_EQ(deps->parse("[dependencies]\nmacos={\"one.so\": \"\"}\nmacos.x86_64={\"two.so\": \"Frameworks\"}\n"), OK);
	const Vector<OVExtensionLibraryLoader::ExtensionDependency> found = OVExtensionLibraryLoader::find_extension_dependencies("res://demo.ovextension", deps, has_feature);
	ASSERT_EQ(found.size(), 1);
	EXPECT_EQ(text(found[0].path), "res://one.so");
}

TEST_F(OVExtensionTest, CompatibilityVersionsAreChecked) {
	struct Case {
		const char *minimum;
		const char *maximum;
		Error expected;
		const char *message;
	};
	const Case cases[] = {
		{ "4.0", nullptr, ERR_INVALID_DATA, "OVExtension's compatibility_minimum (4.0.0) must be at least 4.1.0: res://v.ovextension" },
		{ "3.9.9", nullptr, ERR_INVALID_DATA, "OVExtension's compatibility_minimum (3.9.9) must be at least 4.1.0: res://v.ovextension" },
		{ "4.4.1", nullptr, ERR_INVALID_DATA, "OVExtension only compatible with Orvid version 4.4.1 or later: res://v.ovextension" },
		{ "4.1.-2", nullptr, OK, nullptr },
		{ "4.4", "4.4", OK, nullptr },
		{ "4.1", "4", OK, nullptr },
		{ "4.1", "4.3.9", ERR_INVALID_DATA, "OVExtension only compatible with Orvid version 4.3.9 or earlier: res://v.ovextension" },
	};
	for (const Case &c : cases) {
		std::string descriptor = std::string("[configuration]\nentry_symbol=\"demo_library_init\"\ncompatibility_minimum=\"") + c.minimum + "\"\n";
		if (c.maximum) {
			descriptor += std::string("compatibility_maximum=\"") + c.maximum + "\"\n";
		}
		descriptor += "[libraries]\nmacos=\"demo.so\"\n";
		write_text("v.ovextension", descriptor);
		Ref<OVExtensionLibraryLoader> loader;
		loader.instantiate();
		ReportCapture reports;
		EXPECT_EQ(loader->parse_ovextension_file("res://v.ovextension"), c.expected) << c.minimum;
		if (c.message) {
			EXPECT_TRUE(has_message(reports, c.message)) << c.minimum;
		}
	}
}

TEST_F(OVExtensionTest, ImagePointersReachThePixelBytes) {
	using ImagePtrw = uint8_t *(*)(OVExtensionObjectPtr);
	using ImagePtr = const uint8_t *(*)(OVExtensionObjectPtr);
	const ImagePtrw ptrw = (ImagePtrw)ovextension_get_proc_address("image_ptrw");
	const ImagePtr ptr = (ImagePtr)ovextension_get_proc_address("image_ptr");
	ASSERT_NE(ptrw, nullptr);
	ASSERT_NE(ptr, nullptr);
	const Ref<Image> image = Image::create_empty(2, 1, false, Image::FORMAT_R8);
	const Ref<Image> sharing = image->duplicate();
	EXPECT_EQ(ptr(image.ptr()), sharing->ptr());
	// Writing through the writable pointer leaves the image that shared the bytes as it was.
	ptrw(image.ptr())[1] = 9;
	EXPECT_EQ(image->get_pixel(1, 0).r, 9 / 255.0f);
	EXPECT_EQ(sharing->get_pixel(1, 0).r, 0.0f);
	EXPECT_EQ(ptr(image.ptr()), image->ptr());
}

TEST_F(OVExtensionTest, InterfaceTableAnswersByExactName) {
	OVExtensionInterfaceGetOrvidVersion get_version = (OVExtensionInterfaceGetOrvidVersion)ovextension_get_proc_address("get_orvid_version");
	ASSERT_NE(get_version, nullptr);
	OVExtensionVersionInfo version = {};
	get_version(&version);
	EXPECT_EQ(version.major, 4u);
	EXPECT_EQ(version.minor, 4u);
	EXPECT_EQ(version.patch, 0u);
	EXPECT_STREQ(version.string, "Orvid Engine v4.4.stable.custom_build");
	EXPECT_NE(ovextension_get_proc_address("classdb_register_extension_class4"), nullptr);

	ReportCapture reports;
	EXPECT_EQ(ovextension_get_proc_address("Get_Orvid_Version"), nullptr);
	EXPECT_EQ(ovextension_get_proc_address("variant_new_copy2"), nullptr);
	EXPECT_TRUE(has_message(reports, "Attempt to get non-existent interface function: 'variant_new_copy2'."));

	// Strings read back with their full length and no terminator.
	using StringToUtf8 = OVExtensionInt (*)(OVExtensionConstStringPtr, char *, OVExtensionInt);
	StringToUtf8 to_utf8 = (StringToUtf8)ovextension_get_proc_address("string_to_utf8_chars");
	const String s = String::utf8("h\xC3\xA9llo");
	char buffer[4] = { 'x', 'x', 'x', 'x' };
	EXPECT_EQ(to_utf8(&s, nullptr, 0), 6);
	EXPECT_EQ(to_utf8(&s, buffer, 3), 6);
	EXPECT_EQ(std::string(buffer, 4), "h\xC3\xA9x");

	using NewWithLen2 = OVExtensionInt (*)(OVExtensionUninitializedStringPtr, const char *, OVExtensionInt);
	NewWithLen2 new_with_len = (NewWithLen2)ovextension_get_proc_address("string_new_with_utf8_chars_and_len2");
	String made;
	made.~String();
	EXPECT_EQ(new_with_len(&made, "abc", int64_t(1) << 31), int64_t(ERR_INVALID_PARAMETER)) << "lengths past 2^31 are refused, not narrowed";
	EXPECT_TRUE(made.is_empty());

	// Retired hashes lead one step to the current ones.
	uint32_t current = 1;
	EXPECT_TRUE(OVExtensionSpecialCompatHashes::lookup_current_hash("AESContext", StringName(String("start")), 3167574919u, &current));
	EXPECT_EQ(current, 3122411423u);
	current = 1;
	EXPECT_FALSE(OVExtensionSpecialCompatHashes::lookup_current_hash("AESContext", "start", 3122411423u, &current));
	EXPECT_FALSE(OVExtensionSpecialCompatHashes::lookup_current_hash("Node2D", "start", 3167574919u, &current));
	EXPECT_EQ(current, 1u);
}

int custom_callable_frees = 0;

void count_free(void *p_userdata) {
	custom_callable_frees++;
}

void leave_text_invalid(void *p_userdata, OVExtensionBool *r_is_valid, OVExtensionStringPtr r_out) {}

TEST_F(OVExtensionTest, CustomCallablesHashCompareAndFreeAsTheirRecordSays) {
	using Create = void (*)(OVExtensionUninitializedTypePtr, const OVExtensionCallableCustomInfo *);
	using Create2 = void (*)(OVExtensionUninitializedTypePtr, const OVExtensionCallableCustomInfo2 *);
	using GetUserdata = void *(*)(OVExtensionConstTypePtr, void *);
	Create create = (Create)ovextension_get_proc_address("callable_custom_create");
	Create2 create2 = (Create2)ovextension_get_proc_address("callable_custom_create2");
	GetUserdata get_userdata = (GetUserdata)ovextension_get_proc_address("callable_custom_get_userdata");
	ASSERT_TRUE(create && create2 && get_userdata);

	int token = 0;
	OVExtensionCallableCustomInfo2 info = {};
	info.call_func = (OVExtensionCallableCustomCall)uintptr_t(0x1000);
	info.token = &token;
	info.free_func = count_free;
	info.to_string_func = leave_text_invalid;
	custom_callable_frees = 0;
	{
		alignas(Callable) uint8_t storage[sizeof(Callable)];
		create2(storage, &info);
		Callable &callable = *reinterpret_cast<Callable *>(storage);
		EXPECT_EQ(callable.hash(), 0xAAEDDE62u) << "the unfinalized block hash of the call function and the user data";
		EXPECT_EQ(text(callable.get_custom()->get_as_text()), "<CallableCustom>");
		Callable copy = callable;
		EXPECT_TRUE(copy == callable);
		EXPECT_EQ(get_userdata(&callable, &token), nullptr) << "the user data itself is null here";
		int other_token = 0;
		EXPECT_EQ(get_userdata(&callable, &other_token), nullptr);
		callable.~Callable();
		EXPECT_EQ(custom_callable_frees, 0) << "a copy still holds it";
	}
	EXPECT_EQ(custom_callable_frees, 1) << "the last copy frees it once";

	OVExtensionCallableCustomInfo old = {};
	int data = 0;
	old.callable_userdata = &data;
	old.token = &token;
	alignas(Callable) uint8_t storage[sizeof(Callable)];
	create(storage, &old);
	Callable &callable = *reinterpret_cast<Callable *>(storage);
	EXPECT_FALSE(callable.is_valid()) << "no call function";
	bool valid = true;
	EXPECT_EQ(callable.get_custom()->get_argument_count(valid), 0);
	EXPECT_FALSE(valid);
	EXPECT_EQ(get_userdata(&callable, &token), &data);
	callable.~Callable();
}

struct DemoScriptInstance {
	int notifications = 0;
	int last_notification = 0;
	int frees = 0;
	int language = 0;
};

void demo_instance_call(OVExtensionScriptInstanceDataPtr p_self, OVExtensionConstStringNamePtr p_method, const OVExtensionConstVariantPtr *p_args, OVExtensionInt p_argument_count, OVExtensionVariantPtr r_return, OVExtensionCallError *r_error) {
	*reinterpret_cast<Variant *>(r_return) = int64_t(p_argument_count) * 10;
}
void demo_instance_old_notification(OVExtensionScriptInstanceDataPtr p_instance, int32_t p_what) {
	DemoScriptInstance *data = (DemoScriptInstance *)p_instance;
	data->notifications++;
	data->last_notification = p_what;
}
void demo_instance_free(OVExtensionScriptInstanceDataPtr p_instance) {
	((DemoScriptInstance *)p_instance)->frees++;
}
OVExtensionScriptLanguagePtr demo_instance_language(OVExtensionScriptInstanceDataPtr p_instance) {
	return &((DemoScriptInstance *)p_instance)->language;
}

TEST_F(OVExtensionTest, ExtensionScriptInstancesForwardToTheirRecords) {
	using Create = OVExtensionScriptInstancePtr (*)(const OVExtensionScriptInstanceInfo *, OVExtensionScriptInstanceDataPtr);
	using Create3 = OVExtensionScriptInstancePtr (*)(const OVExtensionScriptInstanceInfo3 *, OVExtensionScriptInstanceDataPtr);
	using GetInstance = OVExtensionScriptInstanceDataPtr (*)(OVExtensionConstObjectPtr, OVExtensionScriptLanguagePtr);
	Create create = (Create)ovextension_get_proc_address("script_instance_create");
	Create3 create3 = (Create3)ovextension_get_proc_address("script_instance_create3");
	GetInstance get_instance = (GetInstance)ovextension_get_proc_address("object_get_script_instance");
	ASSERT_TRUE(create && create3 && get_instance);

	DemoScriptInstance data;
	OVExtensionScriptInstanceInfo old = {};
	old.call_func = demo_instance_call;
	old.notification_func = demo_instance_old_notification;
	old.free_func = demo_instance_free;
	ScriptInstance *instance = (ScriptInstance *)create(&old, &data);
	instance->notification(42, true);
	EXPECT_EQ(data.notifications, 1) << "a version-1 record is notified through its old form";
	EXPECT_EQ(data.last_notification, 42);
	Callable::CallError error;
	const Variant a = 1;
	const Variant *args[] = { &a, &a };
	EXPECT_EQ(int64_t(instance->callp("f", args, 2, error)), 20);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_TRUE(instance->reference_released()) << "without an answer the owner may be freed";
	EXPECT_FALSE(instance->get_script().is_valid());
	memdelete(instance);
	EXPECT_EQ(data.frees, 1);

	OVExtensionScriptInstanceInfo3 info = {};
	info.get_language_func = demo_instance_language;
	Object *owner = memnew(Object);
	owner->set_script_instance((ScriptInstance *)create3(&info, &data));
	EXPECT_EQ(get_instance(owner, &data.language), &data);
	int other_language = 0;
	EXPECT_EQ(get_instance(owner, &other_language), nullptr) << "another language's instance is not handed out";
	memdelete(owner);
}

// A loader the test drives by hand, to walk the library object's levels.
class ScriptedLoader : public OVExtensionLoader {
public:
	Error open_error = OK;
	Error initialize_error = OK;
	bool open = false;
	int closes = 0;
	OVExtensionInitialization record = {};

	Error open_library(const String &p_path) override {
		open = open_error == OK;
		return open_error;
	}
	Error initialize(OVExtensionInterfaceGetProcAddress p_get_proc_address, const Ref<OVExtension> &p_extension, OVExtensionInitialization *r_initialization) override {
		*r_initialization = record;
		return initialize_error;
	}
	void close_library() override {
		open = false;
		closes++;
	}
	bool is_library_open() const override { return open; }
	bool has_library_changed() const override { return false; }
	bool library_exists() const override { return true; }
};

TEST_F(OVExtensionTest, LibraryObjectStepsLevelsUpAndDown) {
	ReportCapture reports;
	Ref<OVExtension> extension;
	extension.instantiate();
	EXPECT_EQ(extension->open_library("res://x", Ref<OVExtensionLoader>()), FAILED);
	EXPECT_EQ(extension->get_minimum_library_initialization_level(), OVExtension::INITIALIZATION_LEVEL_CORE);

	Ref<ScriptedLoader> missing;
	missing.instantiate();
	missing->open_error = ERR_FILE_NOT_FOUND;
	EXPECT_EQ(extension->open_library("res://x", missing), ERR_FILE_NOT_FOUND);
	EXPECT_TRUE(has_message(reports, "OVExtension dynamic library not found: 'res://x'."));

	Ref<ScriptedLoader> failing;
	failing.instantiate();
	failing->initialize_error = ERR_CANT_RESOLVE;
	EXPECT_EQ(extension->open_library("res://x", failing), ERR_CANT_RESOLVE);
	EXPECT_EQ(failing->closes, 1) << "a failed initialization closes the library again";

	Ref<ScriptedLoader> loader;
	loader.instantiate();
	EXPECT_EQ(extension->open_library("res://x", loader), OK);
	reports.clear();
	extension->initialize_library(OVExtension::INITIALIZATION_LEVEL_SERVERS);
	EXPECT_TRUE(reports.has_error("Parameter \"initialization.initialize\" is null.")) << "the level is taken even without a callback";
	extension->initialize_library(OVExtension::INITIALIZATION_LEVEL_SERVERS);
	EXPECT_TRUE(has_message(reports, "Level '1' must be higher than the current level '1'"));
	extension->deinitialize_library(OVExtension::INITIALIZATION_LEVEL_CORE);
	reports.clear();
	extension->initialize_library(OVExtension::INITIALIZATION_LEVEL_CORE);
	EXPECT_FALSE(has_message(reports, "Level '0' must be higher than the current level '-1'")) << "down to core leaves no level initialized";
	extension.unref();
	EXPECT_EQ(loader->closes, 1) << "releasing an open library object closes it";
}

TEST_F(OVExtensionTest, ALanguageWrittenInCAnswersThroughItsOverrides) {
	ClassDB::register_abstract_class<ScriptLanguage>();
	ClassDB::register_class<ScriptLanguageExtension>(true);
	write_descriptor("demo.ovextension", "4.1");
	ASSERT_EQ(manager->load_extension("res://demo.ovextension"), OVExtensionManager::LOAD_STATUS_OK);
	manager->initialize_extensions(OVExtension::INITIALIZATION_LEVEL_CORE);
	void *handle = dlopen(ORVID_TEST_DEMO_EXTENSION, RTLD_NOW | RTLD_NOLOAD);
	ASSERT_NE(handle, nullptr);
	const int32_t *inits = (const int32_t *)dlsym(handle, "demo_language_inits");
	const uint32_t *name_hash = (const uint32_t *)dlsym(handle, "demo_language_get_name_hash");
	ASSERT_TRUE(inits && name_hash);

	ScriptLanguage *language = Object::cast_to<ScriptLanguage>(ClassDB::instantiate("DemoLanguage"));
	ASSERT_NE(language, nullptr);
	EXPECT_EQ(text(language->get_class()), "DemoLanguage");
	ASSERT_EQ(ScriptServer::register_language(language), OK);
	EXPECT_EQ(text(language->get_name()), "Demo");
	EXPECT_EQ(text(language->get_type()), "DemoScript");
	EXPECT_EQ(text(language->get_extension()), "demo");
	EXPECT_TRUE(language->supports_builtin_mode());
	EXPECT_EQ(language->find_function("f", "code"), 42);
	ScriptServer::init_languages();
	EXPECT_EQ(*inits, 1) << "init passes neither arguments nor a result";
	ScriptServer::finish_languages();

	MethodInfo get_name_signature(PropertyInfo(Variant::STRING, ""), "_get_name");
	get_name_signature.flags = METHOD_FLAG_VIRTUAL | METHOD_FLAG_CONST | METHOD_FLAG_VIRTUAL_REQUIRED;
	EXPECT_EQ(*name_hash, get_name_signature.get_compatibility_hash()) << "the library is asked with the signature's hash";

	EXPECT_EQ(ScriptServer::unregister_language(language), OK);
	memdelete(language);
	manager->deinitialize_extensions(OVExtension::INITIALIZATION_LEVEL_CORE);
	EXPECT_FALSE(ClassDB::class_exists("DemoLanguage"));
	EXPECT_EQ(manager->unload_extension("res://demo.ovextension"), OVExtensionManager::LOAD_STATUS_OK);
	dlclose(handle);
}

TEST(OVExtensionHashes, CurrentMethodHashesMatchTheRetiredHashTable) {
	ClassDB::register_class<Object>();
	ClassDB::register_class<RefCounted>();
	ClassDB::register_class<AESContext>();
	ClassDB::register_class<AStar3D>();
	ClassDB::register_class<AStar2D>();
	struct Case {
		const char *class_name;
		const char *method;
		uint32_t current_hash;
	};
	const Case cases[] = {
		{ "AESContext", "start", 3122411423u },
		{ "AStar2D", "add_point", 4074201818u },
		{ "AStar2D", "connect_points", 3710494224u },
		{ "AStar3D", "add_point", 1038703438u },
		{ "AStar3D", "connect_points", 3710494224u },
	};
	for (const Case &c : cases) {
		MethodBind *bind = ClassDB::get_method(c.class_name, c.method);
		ASSERT_NE(bind, nullptr) << c.class_name << "." << c.method;
		EXPECT_EQ(bind->get_hash(), c.current_hash) << c.class_name << "." << c.method;
	}
}

} // namespace
