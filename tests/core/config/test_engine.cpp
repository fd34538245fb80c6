#include "core/config/engine.h"

#include "core/config/engine_credits.h"
#include "core/core_globals.h"
#include "core/string/print_string.h"

#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// Plays start-up's part: the header flag is cleared for "--no-header".
struct EngineTestAccess {
	static void set_print_header_enabled(Engine &p_engine, bool p_enabled) { p_engine.print_header_enabled = p_enabled; }
};

namespace test_engine {

std::string utf8_of(const Variant &p_value) {
	return String(p_value).utf8().get_data();
}

std::vector<std::string> keys_of(const Dictionary &p_dict) {
	std::vector<std::string> keys;
	for (const Variant &key : p_dict.keys()) {
		keys.push_back(utf8_of(key));
	}
	return keys;
}

TEST(Engine, TheOneEngineIsTheSingletonWhileItLives) {
	EXPECT_EQ(Engine::get_singleton(), nullptr);
	{
		Engine engine;
		EXPECT_EQ(Engine::get_singleton(), &engine);
		EXPECT_EQ(engine.get_physics_ticks_per_second(), 60);
		EXPECT_EQ(engine.get_max_physics_steps_per_frame(), 8);
		EXPECT_EQ(engine.get_physics_jitter_fix(), 0.5);
		EXPECT_EQ(engine.get_frames_per_second(), 1.0);
		EXPECT_EQ(engine.get_max_fps(), 0);
		EXPECT_EQ(engine.get_time_scale(), 1.0);
		EXPECT_EQ(engine.get_gpu_index(), -1);
		EXPECT_EQ(engine.get_frames_drawn(), 0u);
		EXPECT_EQ(engine.get_architecture_name(), "x86_64");
		EXPECT_TRUE(engine.get_shader_cache_path().is_empty());
		EXPECT_FALSE(engine.is_in_physics_frame());
		EXPECT_EQ(engine.get_physics_frames(), 0u);
		EXPECT_EQ(engine.get_process_frames(), 0u);

		engine.increment_frames_drawn();
		engine.increment_frames_drawn();
		EXPECT_EQ(engine.get_frames_drawn(), 2u);
	}
	EXPECT_EQ(Engine::get_singleton(), nullptr);
}

TEST(Engine, SettersRefuseOrClampOutOfRangeValues) {
	struct Case {
		const char *what;
		std::function<void(Engine &)> set;
		std::function<double(const Engine &)> get;
		double expected;
		const char *refusal; // The failed condition, when the value is refused.
	};
	const Case cases[] = {
		{ "ticks 0 is refused", [](Engine &e) { e.set_physics_ticks_per_second(0); }, [](const Engine &e) { return e.get_physics_ticks_per_second(); }, 60, "Condition \"p_ips <= 0\" is true." },
		{ "ticks -3 is refused", [](Engine &e) { e.set_physics_ticks_per_second(-3); }, [](const Engine &e) { return e.get_physics_ticks_per_second(); }, 60, "Condition \"p_ips <= 0\" is true." },
		{ "ticks 1 is kept", [](Engine &e) { e.set_physics_ticks_per_second(1); }, [](const Engine &e) { return e.get_physics_ticks_per_second(); }, 1, nullptr },
		{ "steps -1 is refused", [](Engine &e) { e.set_max_physics_steps_per_frame(-1); }, [](const Engine &e) { return e.get_max_physics_steps_per_frame(); }, 8, "Condition \"p_max_physics_steps <= 0\" is true." },
		{ "steps 3 is kept", [](Engine &e) { e.set_max_physics_steps_per_frame(3); }, [](const Engine &e) { return e.get_max_physics_steps_per_frame(); }, 3, nullptr },
		{ "negative jitter fix becomes 0", [](Engine &e) { e.set_physics_jitter_fix(-0.2); }, [](const Engine &e) { return e.get_physics_jitter_fix(); }, 0, nullptr },
		{ "jitter fix 2.5 is kept", [](Engine &e) { e.set_physics_jitter_fix(2.5); }, [](const Engine &e) { return e.get_physics_jitter_fix(); }, 2.5, nullptr },
		{ "negative fps cap becomes 0", [](Engine &e) { e.set_max_fps(-5); }, [](const Engine &e) { return e.get_max_fps(); }, 0, nullptr },
		{ "fps cap 144 is kept", [](Engine &e) { e.set_max_fps(144); }, [](const Engine &e) { return e.get_max_fps(); }, 144, nullptr },
		{ "latency 0 becomes 1", [](Engine &e) { e.set_audio_output_latency(0); }, [](const Engine &e) { return e.get_audio_output_latency(); }, 1, nullptr },
		{ "latency 1 stays 1", [](Engine &e) { e.set_audio_output_latency(1); }, [](const Engine &e) { return e.get_audio_output_latency(); }, 1, nullptr },
		{ "latency 2 is kept", [](Engine &e) { e.set_audio_output_latency(2); }, [](const Engine &e) { return e.get_audio_output_latency(); }, 2, nullptr },
		{ "time scale is not validated", [](Engine &e) { e.set_time_scale(-4.0); }, [](const Engine &e) { return e.get_time_scale(); }, -4.0, nullptr },
		{ "frame delay is not validated", [](Engine &e) { e.set_frame_delay(4000000000u); }, [](const Engine &e) { return e.get_frame_delay(); }, 4000000000.0, nullptr },
	};
	for (const Case &c : cases) {
		Engine engine;
		ReportCapture capture;
		c.set(engine);
		EXPECT_EQ(c.get(engine), c.expected) << c.what;
		if (c.refusal) {
			ASSERT_EQ(capture.count(), 1u) << c.what;
			EXPECT_EQ(capture.reports[0].error, c.refusal) << c.what;
			EXPECT_EQ(capture.reports[0].file, "core/config/engine.cpp") << c.what;
		} else {
			EXPECT_EQ(capture.count(), 0u) << c.what;
		}
	}
}

TEST(Engine, RefusalsCarryTheirMessages) {
	Engine engine;
	ReportCapture capture;
	engine.set_physics_ticks_per_second(0);
	engine.set_max_physics_steps_per_frame(0);
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[0].message, "Engine iterations per second must be greater than 0.");
	EXPECT_EQ(capture.reports[1].message, "Maximum number of physics steps per frame must be greater than 0.");
}

TEST(Engine, SingletonRegistryKeepsTheFirstNameAndTheOrder) {
	Engine engine;
	Object a, b, c, other;
	engine.add_singleton(Engine::Singleton("A", &a));
	engine.add_singleton(Engine::Singleton("B", &b, "BClass"));
	Engine::Singleton user("C", &c);
	user.user_created = true;
	engine.add_singleton(user);

	ReportCapture capture;
	engine.add_singleton(Engine::Singleton("B", &other));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"singleton_ptrs.has(p_singleton.name)\" is true.");
	EXPECT_EQ(capture.reports[0].message, "Can't register singleton 'B' because it already exists.");
	EXPECT_EQ(engine.get_singleton_object("B"), &b);

	EXPECT_FALSE(engine.is_singleton_user_created("A"));
	EXPECT_TRUE(engine.is_singleton_user_created("C"));
	EXPECT_EQ(capture.count(), 1u);

	engine.remove_singleton("A");
	EXPECT_FALSE(engine.has_singleton("A"));
	EXPECT_TRUE(engine.has_singleton("B"));
	List<Engine::Singleton> listed;
	engine.get_singletons(&listed);
	ASSERT_EQ(listed.size(), 2);
	EXPECT_EQ(listed.front()->get().name, StringName("B"));
	EXPECT_EQ(listed.front()->get().class_name, StringName("BClass"));
	EXPECT_FALSE(listed.front()->get().user_created);
	EXPECT_EQ(listed.back()->get().name, StringName("C"));
	EXPECT_EQ(listed.back()->get().object, &c);
	EXPECT_TRUE(listed.back()->get().user_created);

	// The name is free again once removed.
	engine.add_singleton(Engine::Singleton("A", &other));
	EXPECT_EQ(engine.get_singleton_object("A"), &other);
	EXPECT_EQ(capture.count(), 1u);
}

TEST(Engine, UnknownSingletonNamesAreReported) {
	Engine engine;
	ReportCapture capture;
	EXPECT_EQ(engine.get_singleton_object("Missing"), nullptr);
	EXPECT_FALSE(engine.is_singleton_user_created("Missing"));
	engine.remove_singleton("Missing");
	ASSERT_EQ(capture.count(), 3u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"!E\" is true. Returning: nullptr");
	EXPECT_EQ(capture.reports[0].message, "Failed to retrieve non-existent singleton 'Missing'.");
	EXPECT_EQ(capture.reports[1].error, "Condition \"!singleton_ptrs.has(p_name)\" is true. Returning: false");
	EXPECT_EQ(capture.reports[2].error, "Condition \"!singleton_ptrs.has(p_name)\" is true.");
}

struct EnginePrintCapture {
	std::vector<std::pair<std::string, bool>> lines; // Text and whether it was rich.
	PrintHandlerList handler;

	static void _record(void *p_self, const String &p_string, bool p_error, bool p_rich) {
		((EnginePrintCapture *)p_self)->lines.emplace_back(p_string.utf8().get_data(), p_rich);
	}
	EnginePrintCapture() {
		handler.printfunc = &_record;
		handler.userdata = this;
		add_print_handler(&handler);
	}
	~EnginePrintCapture() { remove_print_handler(&handler); }
};

TEST(Engine, HeaderLinesFollowTheHeaderFlag) {
	Engine engine;
	EnginePrintCapture prints;
	engine.print_header("Orvid run-time");
	engine.print_header_rich("[b]bold[/b]");
	ASSERT_EQ(prints.lines.size(), 2u);
	EXPECT_EQ(prints.lines[0], std::make_pair(std::string("Orvid run-time"), false));
	EXPECT_TRUE(prints.lines[1].second);

	EngineTestAccess::set_print_header_enabled(engine, false);
	engine.print_header("hidden");
	engine.print_header_rich("hidden");
	EXPECT_EQ(prints.lines.size(), 2u);
}

TEST(Engine, PrintSwitchesAreTheGlobalOnes) {
	Engine engine;
	engine.set_print_to_stdout(false);
	engine.set_print_error_messages(false);
	EXPECT_FALSE(CoreGlobals::print_line_enabled);
	EXPECT_FALSE(CoreGlobals::print_error_enabled);
	EXPECT_FALSE(engine.is_printing_to_stdout());
	engine.set_print_to_stdout(true);
	engine.set_print_error_messages(true);
	EXPECT_TRUE(CoreGlobals::print_line_enabled);
	EXPECT_TRUE(engine.is_printing_error_messages());
}

TEST(Engine, VersionRecordLeavesOutAZeroPatch) {
	Engine engine;
	const Dictionary version = engine.get_version_info();
	EXPECT_EQ(keys_of(version), (std::vector<std::string> { "major", "minor", "patch", "hex", "status", "build", "hash", "timestamp", "string" }));
	EXPECT_EQ(int(version["major"]), 4);
	EXPECT_EQ(int(version["minor"]), 4);
	EXPECT_EQ(int(version["patch"]), 0);
	EXPECT_EQ(int(version["hex"]), 0x40400);
	EXPECT_EQ(utf8_of(version["status"]), "stable");
	EXPECT_EQ(utf8_of(version["build"]), "custom_build");
	EXPECT_FALSE(String(version["hash"]).is_empty());
	EXPECT_EQ(int(version["timestamp"]), 0);
	EXPECT_EQ(utf8_of(version["string"]), "4.4-stable (custom_build)");
}

TEST(Engine, CreditRecordsHaveEveryKey) {
	Engine engine;
	EXPECT_EQ(keys_of(engine.get_author_info()), (std::vector<std::string> { "lead_developers", "project_managers", "founders", "developers" }));
	EXPECT_EQ(keys_of(engine.get_donor_info()), (std::vector<std::string> { "patrons", "platinum_sponsors", "gold_sponsors", "silver_sponsors", "diamond_members", "titanium_members", "platinum_members", "gold_members" }));
	for (const Variant &value : engine.get_author_info().values()) {
		EXPECT_EQ(value.get_type(), Variant::ARRAY);
	}
	const Array copyright = engine.get_copyright_info();
	EXPECT_EQ(copyright.size(), COPYRIGHT_INFO_COUNT);
	EXPECT_EQ(copyright.get_typed_builtin(), uint32_t(Variant::DICTIONARY));
	EXPECT_EQ(engine.get_license_info().size(), LICENSE_INFO_COUNT);
}

TEST(EngineCredits, TablesBecomeNestedValues) {
	const char *const names[] = { "Ada", "Zoë", nullptr };
	const Array name_array = engine_credits_names(names);
	ASSERT_EQ(name_array.size(), 2);
	EXPECT_EQ(utf8_of(name_array[1]), "Zoë");
	EXPECT_EQ(engine_credits_names(nullptr).size(), 0);

	const char *const files_a[] = { "core/*", "main/*" };
	const char *const statements_a[] = { "2024, Someone" };
	const char *const files_b[] = { "thirdparty/x/*" };
	const char *const statements_b[] = { "2001, One", "2002, Two" };
	const ComponentCopyrightPart parts[] = {
		{ "MIT", files_a, statements_a, 2, 1 },
		{ "Zlib", files_b, statements_b, 1, 2 },
	};
	const ComponentCopyright components[] = {
		{ "Engine", parts, 2 },
		{ "Empty", nullptr, 0 },
	};
	const Array info = engine_credits_copyright_info(components, 2);
	ASSERT_EQ(info.size(), 2);
	const Dictionary engine_entry = info[0];
	EXPECT_EQ(keys_of(engine_entry), (std::vector<std::string> { "name", "parts" }));
	EXPECT_EQ(utf8_of(engine_entry["name"]), "Engine");
	const Array engine_parts = engine_entry["parts"];
	ASSERT_EQ(engine_parts.size(), 2);
	const Dictionary second_part = engine_parts[1];
	EXPECT_EQ(keys_of(second_part), (std::vector<std::string> { "files", "copyright", "license" }));
	EXPECT_EQ(utf8_of(second_part["license"]), "Zlib");
	const Array statements = second_part["copyright"];
	ASSERT_EQ(statements.size(), 2);
	EXPECT_EQ(utf8_of(statements[1]), "2002, Two");
	EXPECT_EQ(Array(Dictionary(engine_parts[0])["files"]).size(), 2);
	EXPECT_EQ(Array(Dictionary(info[1])["parts"]).size(), 0);

	const EngineLicense licenses[] = { { "MIT", "Permission is hereby granted" }, { "Zlib", "This software is provided" } };
	const Dictionary license_info = engine_credits_license_info(licenses, 2);
	EXPECT_EQ(keys_of(license_info), (std::vector<std::string> { "MIT", "Zlib" }));
	EXPECT_EQ(utf8_of(license_info["Zlib"]), "This software is provided");
}

} // namespace test_engine
